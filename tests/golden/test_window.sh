#!/bin/sh
# The window path for real: a scene drawn in an X11 window under Xvfb, its screenshot taken from
# the window before the frame is shown, is the headless frame. The frame is drawn into the
# window's own buffer, which Mesa stores from the top and so rasterises flipped: an edge pixel may
# come out one step apart, and nothing more.
# usage: test_window.sh VELD_SIM VELD_IMGCOMPARE SCENE FRAME OUT_DIR [glx|egl]   (the window's API, glx by default)
set -u
sim=$1 compare=$2 scene=$3 frame=$4 out=$5 api=${6:-glx}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
command -v xvfb-run >/dev/null || { echo "test_window: xvfb-run is missing (scripts/deps.sh installs xvfb)"; exit 1; }
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
log="$out/window.log"
VELD_WINDOW_API=$api VELD_SCENE=$scene xvfb-run -a -s "-screen 0 800x600x24" "$sim" --virtual-time --strict \
    --size 480x320 --frames "$frame" --writable "$writable" --screenshot "$frame:$out/window.png" "$here/game" \
    >"$log" 2>&1 || { cat "$log"; echo "test_window: veld-sim failed in the window"; exit 1; }
through=$(echo "$api" | tr a-z A-Z)
grep -q "drawing in a window of 480 x 320 pixels through $through" "$log" ||
    { cat "$log"; echo "test_window: no window was opened through $through"; exit 1; }
VELD_SCENE=$scene "$sim" --virtual-time --headless --strict --size 480x320 --frames "$frame" --writable "$writable" \
    --screenshot "$frame:$out/headless.png" "$here/game" >"$out/headless.log" 2>&1 ||
    { cat "$out/headless.log"; exit 1; }
"$compare" --tolerance 1 --max-differing 24 --diff "$out/window.diff.png" "$out/headless.png" "$out/window.png"
