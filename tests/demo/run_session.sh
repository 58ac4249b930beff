#!/bin/sh
# Plays one scripted session of the demo against its server (tools/run_demo.py, headless on
# llvmpipe) with the session's checks of the game's state after every step, then compares the
# screenshots with their references and looks for the demo passwords in every log.
# usage: run_session.sh VELD_SIM VELD_CRYPT VELD_IMGCOMPARE SESSION REFERENCE_DIR OUT_DIR [SHOT...]
# With VELD_GOLDEN_UPDATE=1 the screenshots become the references instead (see docs/design.md).
set -u
sim=$1 crypt=$2 compare=$3 session=$4 references=$5 out=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/tests/golden/golden_env.sh"
rm -rf "$out"
mkdir -p "$out"
if ! python3 "$root/tools/run_demo.py" --sim "$sim" --crypt "$crypt" --out "$out" --session "$session" --headless \
        --startup-runs 0 --checks "${session}_checks" --lua-path "$here/?.lua;$root/tests/lua/lib/?.lua" \
        >"$out/run.txt" 2>&1; then
    cat "$out/run.txt"
    echo "run_session: the $session session failed"
    exit 1
fi
cat "$out/run.txt"
if ! grep -q "^lua suite passed" "$out/run.txt"; then
    echo "run_session: the checks of the $session session did not finish"
    exit 1
fi
# The passwords typed in the sessions never reach a log, in the clear or in any line at all.
if grep -l -e wonderland -e letmein "$out"/*.log; then
    echo "run_session: a password is in the logs above"
    exit 1
fi
status=0
for shot in "$@"; do
    if [ "${VELD_GOLDEN_UPDATE:-}" = 1 ]; then
        cp "$out/$shot.png" "$references/$shot.png" && echo "run_session: $references/$shot.png updated"
    elif ! "$compare" --tolerance 8 --max-differing 24 --diff "$out/$shot.diff.png" "$references/$shot.png" \
            "$out/$shot.png"; then
        status=1
    fi
done
exit $status
