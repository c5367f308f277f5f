#!/usr/bin/env bash
# Runs a window test as the unprivileged user nobody: as_unprivileged_user.sh PROGRAM ARGS...
# Exits 77 (skipped) where this is not root, whose own run of the suite covers the case, or
# where root cannot switch users.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: not root: the suite's own run is already unprivileged"
  exit 77
fi
if ! command -v setpriv >/dev/null; then
  echo "SKIP: root needs setpriv to become an unprivileged user"
  exit 77
fi
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$1"; then
  echo "SKIP: the unprivileged user cannot reach $1"
  exit 77
fi
# Qt wants a runtime folder and settings of the user's own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown nobody:nogroup "$home"
chmod 0700 "$home"
HOME=$home XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home TMPDIR=$home \
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
