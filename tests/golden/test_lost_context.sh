#!/bin/sh
# A frame drawn after the GL context was lost and made again looks as the one before it: the
# scene of script/scenes/lost_context.lua takes both screenshots itself, around sim.loseContext().
# usage: test_lost_context.sh VELD_SIM VELD_IMGCOMPARE OUT_DIR
set -u
sim=$1 compare=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
log="$out/lost_context.log"
VELD_SCENE=lost_context "$sim" --virtual-time --headless --strict --size 480x320 --frames 20 --writable "$writable" \
    "$here/game" >"$log" 2>&1
status=$?
cat "$log"
[ $status -eq 0 ] || { echo "test_lost_context: veld-sim exited with $status"; exit 1; }
grep -q "^lost context: screenshots taken" "$log" || { echo "test_lost_context: the scene did not finish"; exit 1; }
# The new surface is not a new start: the entry script ran once.
[ "$(grep -c "^reference scene lost_context built" "$log")" -eq 1 ] ||
    { echo "test_lost_context: script/app.lua did not run exactly once"; exit 1; }
grep -q "the context was recreated; [1-9][0-9]* textures and [1-9][0-9]* render textures restored" "$log" ||
    { echo "test_lost_context: the renderer did not restore the textures"; exit 1; }
cp "$writable/before.png" "$writable/after.png" "$out/"
"$compare" --diff "$out/lost_context.diff.png" "$out/before.png" "$out/after.png"
