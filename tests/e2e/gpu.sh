#!/usr/bin/env bash
# The GPU path under a virtual X server: SDL's OpenGL renderer on Mesa draws
# a test frame that must match the software renderer's pixels within a small
# tolerance, and a line of complex scripts and emoji draws in its cells.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: gpu.sh <linux build folder>}
program="$build/render_linux_tests"
[[ -x "$program" ]] || { echo "gpu.sh: $program is missing" >&2; exit 1; }

name=gpu.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"
export SDL_VIDEODRIVER=x11

timeout 120 "$program" --gtest_filter='Gpu.*:ComplexText.*' >"$work/out.log" 2>&1
status=$?
(( status == 0 )) || fail "the GPU tests failed (status $status): $(tail -n 30 "$work/out.log")"
# The frame was drawn by the OpenGL renderer, not by SDL's software one.
grep -q "drawing with SDL renderer opengl" "$work/out.log" ||
  fail "the GPU path did not run on OpenGL: $(grep 'drawing with' "$work/out.log")"
echo "gpu.sh: $(grep 'drawing with' "$work/out.log"); frames match the software renderer"
