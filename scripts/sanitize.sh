#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them (all, or those ctest's arguments select, e.g.
# scripts/sanitize.sh -R 'ZipArchive|PdfMerge'). Slow: a separate build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
"$root/scripts/setup.sh" --tests
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVKA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
"$root/scripts/cups.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
# Font and printing libraries of the system keep caches for the process's life.
export LSAN_OPTIONS="suppressions=$root/bench/fuzz/lsan.supp"
# The crash report test overflows the stack on purpose: its own handler, not
# the sanitizer's, must see the signal.
export ASAN_OPTIONS="handle_segv=0:detect_stack_use_after_return=0"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
