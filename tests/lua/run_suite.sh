#!/bin/sh
# Runs one Lua suite in veld-sim with virtual time and a fresh writable directory.
# Passes when veld-sim exits 0 and the suite printed "lua suite passed".
# usage: run_suite.sh VELD_SIM SUITE_DIR [extra veld-sim options]
sim=$(realpath "$1"); suite=$(realpath "$2"); shift 2
# veld-sim runs games in "/", as the phone does, so the suites find lib/check.lua through LUA_PATH.
LUA_PATH="$(cd "$(dirname "$0")" && pwd)/lib/?.lua;;"
# The suites that start veld-sim or a program beside it find it here: /proc/$PPID/exe names the
# emulator when veld-sim runs under one.
VELD_SIM=$sim
export LUA_PATH VELD_SIM
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
out=$(mktemp)
"$sim" --virtual-time --headless --frames 2400 --writable "$writable" "$@" "$suite" >"$out" 2>&1
status=$?
cat "$out"
if [ $status -ne 0 ]; then echo "run_suite: veld-sim exited with $status"; rm -f "$out"; exit 1; fi
if ! grep -q "^lua suite passed" "$out"; then echo "run_suite: the suite did not finish"; rm -f "$out"; exit 1; fi
rm -f "$out"
