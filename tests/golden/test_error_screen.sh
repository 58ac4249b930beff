#!/bin/sh
# The error screen: a script error drawn over the game from the next frame on, at 480 x 320 and at
# 960 x 640 pixels, compared with its reference images (VELD_GOLDEN_UPDATE=1 makes them anew), and
# gone five seconds after the last error.
# usage: test_error_screen.sh VELD_SIM VELD_IMGCOMPARE REFERENCE_DIR OUT_DIR
set -u
sim=$1 compare=$2 references=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
failed=0
for size in 480x320 960x640; do
    name=error_screen_$size
    # Not --strict: the game goes on under the screen.
    VELD_SCENE=error_screen "$sim" --virtual-time --headless --size $size --frames 5 --writable "$writable" \
        --screenshot "4:$out/$name.png" "$here/game" >"$out/$name.log" 2>&1 ||
        { cat "$out/$name.log"; echo "test_error_screen: veld-sim failed at $size"; exit 1; }
    [ "$(grep -c '^\[LUA ERROR\] script/scenes/error_screen.lua:14: ' "$out/$name.log")" -eq 2 ] ||
        { cat "$out/$name.log"; echo "test_error_screen: want the error twice in the log"; exit 1; }
    if [ "${VELD_GOLDEN_UPDATE:-}" = 1 ]; then
        cp "$out/$name.png" "$references/$name.png" && echo "test_error_screen: $references/$name.png updated"
        continue
    fi
    "$compare" --tolerance 8 --max-differing 24 --diff "$out/$name.diff.png" "$references/$name.png" \
        "$out/$name.png" || failed=1
done
# Five seconds (120 frames) after the last error the screen goes: the game looks as before it.
VELD_SCENE=error_screen "$sim" --virtual-time --headless --size 480x320 --frames 130 --writable "$writable" \
    --screenshot "2:$out/before.png" --screenshot "130:$out/after.png" "$here/game" >"$out/after.log" 2>&1 ||
    { cat "$out/after.log"; exit 1; }
"$compare" --diff "$out/after.diff.png" "$out/before.png" "$out/after.png" || failed=1
exit $failed
