#!/usr/bin/env bash
# Fuzzes the file readers with libFuzzer (clang, AddressSanitizer).
# Usage: bench/fuzz.sh [seconds per target, default 300] [target ...]
# Targets: label_data dbase template tsb command range_filter zip pdf_join xlsx ods. Findings go to build-fuzz/findings/<target>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(label_data dbase template tsb command range_filter zip pdf_join xlsx ods)
build="$root/build-fuzz"

"$root/scripts/setup.sh"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed" >&2; exit 1; }
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVKA_BUILD_TESTS=OFF -DTAVKA_BUILD_BENCH=OFF -DTAVKA_BUILD_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
fi
export LSAN_OPTIONS="suppressions=$root/bench/fuzz/lsan.supp"
for target in "${targets[@]}"; do
  cmake --build "$build" --target "tavka_${target}_fuzz" | grep -E "error|warning" || true
  [ -x "$build/bench/fuzz/tavka_${target}_fuzz" ] || { echo "fuzz: tavka_${target}_fuzz did not build" >&2; exit 1; }
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp -n "$root"/bench/fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  echo "== fuzzing $target for $seconds s"
  "$build/bench/fuzz/tavka_${target}_fuzz" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$findings/" "$corpus" 2>&1 | grep -E "DONE|ERROR|SUMMARY|deadly|Test unit written" || true
done
