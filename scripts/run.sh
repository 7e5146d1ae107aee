#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavka with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target tavka >/dev/null
exec "${TAVKA_BUILD_DIR:-$root/build}/bin/tavka" "$@"
