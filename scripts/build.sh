#!/usr/bin/env bash
# Configures (once) and builds everything into build/ (or $TAVKA_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TAVKA_BUILD_TYPE:-Release}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" "$@"
