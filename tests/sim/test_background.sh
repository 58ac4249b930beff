#!/bin/sh
# The background under --virtual-time: sim.background(n) comes back by itself after n frames of
# background (recorded and replayed so), background and foreground given together still work (the
# foreground cancels the come-back), and
# a game left in the background waits at the frame rate instead of spinning through frames.
# usage: test_background.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

# run MODE [OPTIONS...]: no frame limit; a run that does not end within a minute is a failure.
run() {
    mkdir -p "$work/w" && echo "$1" >"$work/w/mode"
    shift
    timeout 60 "$sim" --virtual-time --writable "$work/w" "$@" "$games/background" >"$work/out" 2>&1
    status=$?
}

run comeback --record "$work/comeback.jsonl"
[ $status -eq 0 ] || fail "comeback: status $status: $(tail -3 "$work/out")"
grep -qx 'background at frame 4' "$work/out" || fail "comeback: not sent to the background at frame 4"
grep -qx 'foreground at frame 9' "$work/out" || fail "comeback: want back after five frames: $(grep 'ground at frame' "$work/out")"
grep -q '^tick [5-8]$' "$work/out" && fail "comeback: tick handlers ran in the background"
grep -q '^{"frame":4,"call":"background","args":\[5\]}$' "$work/comeback.jsonl" ||
    fail "comeback: the record: $(grep background "$work/comeback.jsonl")"
grep 'ground at frame' "$work/out" >"$work/recorded"
run comeback --replay "$work/comeback.jsonl"
grep 'ground at frame' "$work/out" | cmp -s - "$work/recorded" || fail "comeback: the replay: $(grep 'ground at frame' "$work/out")"

run together
[ $status -eq 0 ] || fail "together: status $status"
[ "$(grep 'ground at frame' "$work/out" | tr '\n' ,)" = "background at frame 4,foreground at frame 4," ] ||
    fail "together: $(grep 'ground at frame' "$work/out")"
grep -qx 'tick 11' "$work/out" || fail "together: the game did not go on"

# Left in the background: frames follow the frame rate (some 24 a second), not the machine's speed.
mkdir -p "$work/w" && echo away >"$work/w/mode"
rm -f "$work/out" # the run before's lines must not be found before this one has started
"$sim" --virtual-time --writable "$work/w" --record "$work/away.jsonl" "$games/background" >"$work/out" 2>&1 &
game=$!
if wait_for "$work/out" '^background at frame 4$' 20; then
    sleep 2
    kill -s TERM $game
else
    fail "away: the game did not go to the background: $(cat "$work/out")"
    kill -s KILL $game
fi
wait $game
status=$?
[ $status -eq 143 ] || fail "away: status $status after SIGTERM, want 143"
last=$(tail -1 "$work/away.jsonl" | tr -dc 0-9)
[ -n "$last" ] && [ "$last" -lt 500 ] || fail "away: $last frames in some 2 s of the background"

finish "veld-sim background"
