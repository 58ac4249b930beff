#!/bin/sh
# sim.screenshot in a window reads the frame already shown (the window keeps its back buffer over
# a swap), and a lost context in a window is made again on the same window: the lost-context
# scene's two screenshots, taken in a window under Xvfb, are its headless screenshot (within one
# step at an edge pixel, as in test_window.sh) and each other.
# usage: test_window_screenshot.sh VELD_SIM VELD_IMGCOMPARE OUT_DIR
set -u
sim=$1 compare=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
command -v xvfb-run >/dev/null || { echo "test_window_screenshot: xvfb-run is missing (scripts/deps.sh installs xvfb)"; exit 1; }
mkdir -p "$out/window" "$out/headless"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
for where in window headless; do
    flag=""
    [ $where = headless ] && flag=--headless
    rm -f "$writable"/*.png
    VELD_SCENE=lost_context xvfb-run -a -s "-screen 0 800x600x24" "$sim" --virtual-time $flag --strict --size 480x320 \
        --frames 20 --writable "$writable" "$here/game" >"$out/$where.log" 2>&1 ||
        { cat "$out/$where.log"; echo "test_window_screenshot: veld-sim failed ($where)"; exit 1; }
    grep -q "^lost context: screenshots taken" "$out/$where.log" ||
        { cat "$out/$where.log"; echo "test_window_screenshot: the scene did not finish ($where)"; exit 1; }
    cp "$writable/before.png" "$writable/after.png" "$out/$where/"
done
grep -q "drawing in a window of 480 x 320 pixels" "$out/window.log" ||
    { cat "$out/window.log"; echo "test_window_screenshot: no window was opened"; exit 1; }
"$compare" --diff "$out/after.diff.png" "$out/window/before.png" "$out/window/after.png" &&
    "$compare" --tolerance 1 --max-differing 24 --diff "$out/before.diff.png" "$out/headless/before.png" \
        "$out/window/before.png"
