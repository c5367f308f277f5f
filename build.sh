#!/usr/bin/env bash
# Sets up, builds and runs linejoin: `./build.sh run`, `./build.sh test` or `./build.sh bench`.
# Installs the Debian packages each needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

readonly BUILD=build          # the program, its tests and benchmarks
readonly BUILD_ASAN=build-asan  # the core's tests under AddressSanitizer and UBSan
readonly BUILD_FUZZ=build-fuzz  # the libFuzzer target, where clang is to be had
JOBS=$(nproc)
readonly JOBS

readonly BASE_PACKAGES=(cmake make g++ qt6-base-dev fonts-liberation)
readonly TEST_PACKAGES=(libgtest-dev clang-format clang libclang-rt-14-dev e2fsprogs util-linux python3)
readonly BENCH_PACKAGES=(libbenchmark-dev time bc)

usage() {
  echo "usage: ./build.sh run | test | bench" >&2
  exit 2
}

# Installs those of the given packages that are not installed yet.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "build.sh: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# configure DIR [cmake options...]: configures DIR once, then builds it with all cores.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" --parallel "$JOBS"
}

check_format() {
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
  clang-format --dry-run --Werror "${files[@]}"
  echo "build.sh: ${#files[@]} C++ files formatted as .clang-format says"
}

run_tests() {
  ensure_packages "${BASE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  check_format
  configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=ON -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_UI=ON
  ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS"
  configure_and_build "$BUILD_ASAN" -DCMAKE_BUILD_TYPE=Debug -DLINEJOIN_SANITIZE=ON \
    -DLINEJOIN_BUILD_TESTS=ON -DLINEJOIN_BUILD_UI=OFF -DLINEJOIN_BUILD_BENCH=OFF
  ctest --test-dir "$BUILD_ASAN" --output-on-failure --parallel "$JOBS" -L core
  if command -v clang++ >/dev/null; then
    configure_and_build "$BUILD_FUZZ" -DCMAKE_CXX_COMPILER=clang++ -DLINEJOIN_FUZZ=ON \
      -DLINEJOIN_BUILD_UI=OFF -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_TESTS=OFF
    "$BUILD_FUZZ/tests/fuzz/join_lines_fuzzer" -max_total_time=20 -print_final_stats=0 2>&1 | tail -n 2
  else
    echo "build.sh: clang++ is missing; the fuzzer was not built"
  fi
}

case "${1:-}" in
  run)
    ensure_packages "${BASE_PACKAGES[@]}"
    configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=OFF -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_UI=ON
    exec "$BUILD/ui/linejoin"
    ;;
  test) run_tests ;;
  bench)
    ensure_packages "${BASE_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=OFF -DLINEJOIN_BUILD_BENCH=ON -DLINEJOIN_BUILD_UI=ON
    bench/run.sh "$BUILD"
    ;;
  *) usage ;;
esac
