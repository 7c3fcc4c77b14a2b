#!/usr/bin/env bash
# The Linux pack's run modes on Linux, from an empty settings folder and
# with an X server present: each says the pack is Windows-only on standard
# error and exits 1 without opening a window.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: packmodes.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "packmodes.sh: $program is missing" >&2; exit 1; }

name=packmodes.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 437 470 "$work/xvfb.log" || fail "$xvfb_problem"
mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11

for mode in "--pack-enable --vmp off --fail" "--pack-enable --vmp on" "--pack-firmware-restart" "--pack-continue"; do
  # shellcheck disable=SC2086
  timeout 60 "$program" $mode >"$work/out.log" 2>"$work/err.log"
  code=$?
  [[ $code -eq 1 ]] || fail "$mode exited $code, not 1"
  grep -qx "tessaloo: The Linux pack is only available on Windows." "$work/err.log" ||
    fail "$mode said: $(cat "$work/err.log")"
  if xdotool search --name Tessaloo >/dev/null 2>&1; then fail "$mode opened a window"; fi
done
# Nothing was written to the empty settings folder.
[[ -z "$(ls -A "$work/settings")" ]] || fail "the settings folder gained $(ls -A "$work/settings")"
echo "$name: ok"
