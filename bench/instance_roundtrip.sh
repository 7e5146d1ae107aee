#!/usr/bin/env bash
# A second start whose text a running instance processes: the time from the
# process start to its exit, for a text that asks for no work.
# Usage: bench/instance_roundtrip.sh [RUNS=50]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-50}"
build="${TAVKA_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" --target tavka >/dev/null
work=$(mktemp -d)
trap 'HOME=$work XDG_RUNTIME_DIR=$work/run "$build/bin/tavka" /CLOSE >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir -p "$work/run" && chmod 700 "$work/run"
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
"$build/bin/tavka" /SILENT >/dev/null 2>&1 &
sleep 1
times=()
for _ in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  "$build/bin/tavka" /NO_SUCH_COMMAND >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "second start round trip over $runs runs (target < 150 ms): median ${sorted[$((runs / 2))]} ms, min ${sorted[0]} ms, max ${sorted[$((runs - 1))]} ms"
