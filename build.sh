#!/usr/bin/env bash
# Sets up, builds and runs linejoin: `./build.sh run`, `test`, `bench`, `package` or
# `quality [--prose|--documents] [--held-out] [--quick] [--converters LIST] [--failures DIR]`.
# Installs the Debian packages each needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

readonly BUILD=build          # the program, its tests and benchmarks
readonly BUILD_ASAN=build-asan  # the core's tests under AddressSanitizer and UBSan
readonly BUILD_FUZZ=build-fuzz  # the libFuzzer target, where clang is to be had
JOBS=$(nproc)
readonly JOBS

# Debian's Python, for which its python3-* packages install: the module is built for it and its
# tests run on it, whatever other python3 comes first on PATH.
readonly PYTHON=/usr/bin/python3

readonly BASE_PACKAGES=(cmake make g++ qt6-base-dev qt6-translations-l10n fonts-liberation)
# The Python module: pybind11 and the headers of Debian's Python 3.
readonly PYTHON_PACKAGES=(python3 python3-dev pybind11-dev)
# man-db and groff-base render the manual pages; dpkg-dev's dpkg-shlibdeps lets the package test
# build the packages; pkg-config builds a program against the installed library; pytest runs the
# module's tests, and Dask's distributed the cluster of the example's test.
readonly TEST_PACKAGES=(libgtest-dev clang-format clang libclang-rt-14-dev e2fsprogs util-linux python3
  man-db groff-base dpkg-dev binutils pkg-config "${PYTHON_PACKAGES[@]}" python3-pytest python3-dask
  python3-distributed)
readonly BENCH_PACKAGES=(libbenchmark-dev time bc "${PYTHON_PACKAGES[@]}")
# dpkg-dev: dpkg-shlibdeps finds the packages' dependencies; lintian checks the packages.
readonly PACKAGE_PACKAGES=(dpkg-dev binutils gzip lintian "${PYTHON_PACKAGES[@]}")
# The configuration of a build with the Python module, and of one without.
readonly WITH_PYTHON=(-DLINEJOIN_BUILD_PYTHON=ON -DPython3_EXECUTABLE="$PYTHON")
readonly WITHOUT_PYTHON=(-DLINEJOIN_BUILD_PYTHON=OFF)

# The wrappers and baselines of the quality evaluation, and the manuals its prose comes from;
# then the renderers of its documents, the Markdown renderer that checks them, and the packages
# whose manual pages it reads.
readonly QUALITY_PACKAGES=(python3 par coreutils fortunes fortunes-ru debian-faq debian-faq-ru
  maint-guide maint-guide-ru developers-reference developers-reference-ru aptitude-doc-en
  aptitude-doc-ru
  lynx w3m elinks links2 pandoc html2text python3-html2text cmark-gfm man-db groff-base
  util-linux e2fsprogs dpkg-dev gzip time bc make cmake)
# The held-out documents, read only by `quality --held-out`: documentation of packages that
# nothing else here installs, and Russian manual pages.
readonly HELD_OUT_PACKAGES=(debian-history debian-reference-en apt-doc manpages-ru apt dpkg tar
  grep sed findutils)

usage() {
  echo "usage: ./build.sh run | test | bench | package | quality [--prose|--documents] [--held-out] [--quick] [--converters LIST] [--failures DIR]" >&2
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

# run_ctest DIR [ctest options...]: runs the tests of DIR and adds their counts to the totals.
PASSED=0
FAILED=0
SKIPPED=0
run_ctest() {
  local dir=$1 log
  shift
  log=$(mktemp)
  local status=0
  ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" "$@" | tee "$log" || status=$?
  local total failed skipped
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")
  failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  rm -f "$log"
  PASSED=$((PASSED + ${total:-0} - ${failed:-0} - skipped))
  FAILED=$((FAILED + ${failed:-0}))
  SKIPPED=$((SKIPPED + skipped))
  return "$status"
}

run_fuzzer() {
  if ! command -v clang++ >/dev/null; then
    echo "build.sh: clang++ is missing; the fuzzer was not built"
    return
  fi
  configure_and_build "$BUILD_FUZZ" -DCMAKE_CXX_COMPILER=clang++ -DLINEJOIN_FUZZ=ON \
    -DLINEJOIN_BUILD_UI=OFF -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_TESTS=OFF "${WITHOUT_PYTHON[@]}"
  # Compares JoinLines with the byte-at-a-time model on whatever inputs it finds.
  "$BUILD_FUZZ/tests/fuzz/join_lines_fuzzer" -max_total_time=20 -print_final_stats=0 2>&1 | tail -n 1
  # The automatic mode: only white space changes, the cut changes nothing, the model agrees.
  "$BUILD_FUZZ/tests/fuzz/unwrap_fuzzer" -max_total_time=20 -print_final_stats=0 2>&1 | tail -n 1
}

run_tests() {
  ensure_packages "${BASE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  check_format
  run_fuzzer
  configure_and_build "$BUILD_ASAN" -DCMAKE_BUILD_TYPE=Debug -DLINEJOIN_SANITIZE=ON \
    -DLINEJOIN_BUILD_TESTS=ON -DLINEJOIN_BUILD_UI=OFF -DLINEJOIN_BUILD_BENCH=OFF "${WITHOUT_PYTHON[@]}"
  run_ctest "$BUILD_ASAN" -L core
  configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=ON -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_UI=ON \
    "${WITH_PYTHON[@]}"
  run_ctest "$BUILD"
  # The core's tests count twice: once under the sanitizers, once in the Release build.
  echo "tests: $PASSED passed, $FAILED failed, $SKIPPED skipped"
}

# Builds the Debian packages into build/ (the program, liblinejoin-dev and python3-linejoin) and
# checks each with lintian, which fails on errors only.
build_package() {
  ensure_packages "${BASE_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
  configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=OFF -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_UI=ON \
    "${WITH_PYTHON[@]}"
  rm -f "$BUILD"/linejoin_*.deb "$BUILD"/liblinejoin-dev_*.deb "$BUILD"/python3-linejoin_*.deb
  cpack --config "$BUILD/CPackConfig.cmake" -B "$BUILD" >/dev/null
  local root=() deb
  [ "$(id -u)" -ne 0 ] || root=(--allow-root)
  for deb in "$BUILD"/linejoin_*.deb "$BUILD"/liblinejoin-dev_*.deb "$BUILD"/python3-linejoin_*.deb; do
    deb=$(realpath "$deb")
    echo "build.sh: package $deb"
    lintian "${root[@]}" --display-info --pedantic "$deb"
    echo "build.sh: lintian found no error in $deb"
  done
}

case "${1:-}" in
  run)
    ensure_packages "${BASE_PACKAGES[@]}"
    configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=OFF -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_UI=ON \
      "${WITHOUT_PYTHON[@]}"
    exec "$BUILD/ui/linejoin"
    ;;
  test) run_tests ;;
  bench)
    ensure_packages "${BASE_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=OFF -DLINEJOIN_BUILD_BENCH=ON -DLINEJOIN_BUILD_UI=ON \
      "${WITH_PYTHON[@]}"
    bench/run.sh "$BUILD"
    bench/batch.sh "$BUILD"
    "$PYTHON" bench/python_speed.py "$BUILD"
    ;;
  package) build_package ;;
  quality)
    shift
    ensure_packages "${BASE_PACKAGES[@]}" "${QUALITY_PACKAGES[@]}"
    case " $* " in
      *" --held-out "* | *" --held-out-failures "*) ensure_packages "${HELD_OUT_PACKAGES[@]}" ;;
    esac
    configure_and_build "$BUILD" -DLINEJOIN_BUILD_TESTS=OFF -DLINEJOIN_BUILD_BENCH=OFF -DLINEJOIN_BUILD_UI=OFF \
      "${WITHOUT_PYTHON[@]}"
    bench/quality/run.sh "$BUILD" "$@"
    ;;
  *) usage ;;
esac
