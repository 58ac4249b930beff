#!/bin/sh
# The example games pass luacheck, with examples/.luacheckrc and the standard veld-sim writes
# (--api=luacheck), without a warning.
# usage: lint_examples.sh VELD_SIM EXAMPLES_DIR
sim=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sim" --api=luacheck >"$work/veld.luacheck.lua" 2>"$work/err" || { echo "FAIL: veld-sim --api=luacheck: status $?: $(cat "$work/err")"; exit 1; }
# dofile in the settings reads from the current directory.
cd "$work" && luacheck --no-color --quiet --config "$examples/.luacheckrc" "$examples" || {
    echo "FAIL: luacheck warns on the examples"
    exit 1
}
echo "lint of the examples: no warning"
