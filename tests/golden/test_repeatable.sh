#!/bin/sh
# The same scene drawn twice headless gives the same pixels, to the bit.
# usage: test_repeatable.sh VELD_SIM VELD_IMGCOMPARE SCENE FRAME OUT_DIR
set -u
sim=$1 compare=$2 scene=$3 frame=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/golden_env.sh"
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT
for run in 1 2; do
    VELD_SCENE=$scene "$sim" --virtual-time --headless --strict --size 480x320 --frames "$frame" \
        --writable "$writable" --screenshot "$frame:$out/repeat-$run.png" "$here/game" >"$out/repeat-$run.log" 2>&1 ||
        { cat "$out/repeat-$run.log"; exit 1; }
done
"$compare" --diff "$out/repeat.diff.png" "$out/repeat-1.png" "$out/repeat-2.png"
