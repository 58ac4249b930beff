#!/bin/sh
# Draws one reference scene headless and compares the frame with its reference image; a
# difference image is written beside the frame when they differ.
# usage: run_scene.sh VELD_SIM VELD_IMGCOMPARE SCENE FRAME REFERENCE_DIR OUT_DIR [WxH]
# At the default size of 480x320 the reference is SCENE.png, at another size SCENE_WxH.png.
# With VELD_GOLDEN_UPDATE=1 the frame becomes the scene's reference instead (see docs/design.md).
set -u
sim=$1 compare=$2 scene=$3 frame=$4 references=$5 out=$6 size=${7:-480x320}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
mkdir -p "$out"
name=$scene
[ "$size" = 480x320 ] || name=${scene}_$size
actual="$out/$name.png"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
if ! VELD_SCENE=$scene "$sim" --virtual-time --headless --strict --size "$size" --frames "$frame" \
        --writable "$writable" --screenshot "$frame:$actual" "$here/game" >"$out/$name.log" 2>&1; then
    cat "$out/$name.log"
    echo "run_scene: veld-sim failed on the scene $scene"
    exit 1
fi
if [ "${VELD_GOLDEN_UPDATE:-}" = 1 ]; then
    cp "$actual" "$references/$name.png" && echo "run_scene: $references/$name.png updated"
    exit
fi
"$compare" --tolerance 8 --max-differing 24 --diff "$out/$name.diff.png" "$references/$name.png" "$actual"
