#!/bin/sh
# A resized window: the frame follows the window's size and the design resolution is kept, so the
# frame drawn after xdotool resized the window under Xvfb is the headless frame of that size.
# usage: test_window_resize.sh VELD_SIM VELD_IMGCOMPARE SCENE OUT_DIR
set -u
sim=$1 compare=$2 scene=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null || { echo "test_window_resize: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
# Frames run at 24 a second here: frame 72 is 3 s after the start, long after the resize.
cat >"$out/resize.sh" <<SCRIPT
VELD_SCENE=$scene "$sim" --no-startup-pause --strict --size 480x320 --frames 72 --writable "$writable" \\
    --screenshot "72:$out/resized.png" "$here/game" >"$out/resize.log" 2>&1 &
window=\$(xdotool search --sync --name "veld-sim: game")
xdotool windowsize "\$window" 800 400
wait \$!
SCRIPT
xvfb-run -a -s "-screen 0 1024x768x24" sh "$out/resize.sh" ||
    { cat "$out/resize.log"; echo "test_window_resize: veld-sim failed in the window"; exit 1; }
grep -q "drawing in a window" "$out/resize.log" || { cat "$out/resize.log"; echo "test_window_resize: no window"; exit 1; }
VELD_SCENE=$scene "$sim" --virtual-time --headless --strict --size 800x400 --frames 3 --writable "$writable" \
    --screenshot "3:$out/headless.png" "$here/game" >"$out/headless.log" 2>&1 || { cat "$out/headless.log"; exit 1; }
# Within one step at an edge pixel, as in test_window.sh.
"$compare" --tolerance 1 --max-differing 24 --diff "$out/resize.diff.png" "$out/headless.png" "$out/resized.png"
