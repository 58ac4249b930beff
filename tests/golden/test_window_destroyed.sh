#!/bin/sh
# A window that another client destroys (XDestroyWindow, as xdotool windowclose does) ends the run
# as a close does: the normal shutdown, status 0, and no X error on the way out.
# usage: test_window_destroyed.sh VELD_SIM OUT_DIR
set -u
sim=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null || { echo "test_window_destroyed: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
# Through each window path; a minute of real time if the destruction goes unnoticed, while the
# run should end at once.
for api in glx egl; do
    cat >"$out/destroy.sh" <<SCRIPT
VELD_WINDOW_API=$api VELD_SCENE=sprites "$sim" --no-startup-pause --strict --size 480x320 --seconds 60 \\
    --writable "$writable" "$here/game" >"$out/destroy_$api.log" 2>&1 &
game=\$!
window=\$(xdotool search --sync --name "veld-sim: game")
xdotool windowclose "\$window"
wait \$game
echo "status \$?" >>"$out/destroy_$api.log"
SCRIPT
    timeout 50 xvfb-run -a -s "-screen 0 1024x768x24" sh "$out/destroy.sh"
    log="$out/destroy_$api.log"
    grep -q "drawing in a window.*through $(echo $api | tr a-z A-Z)" "$log" ||
        { cat "$log"; echo "test_window_destroyed: no window through $api"; exit 1; }
    grep -q "^status 0$" "$log" && ! grep -q "X Error" "$log" ||
        { cat "$log"; echo "test_window_destroyed: the run through $api did not end cleanly"; exit 1; }
done
