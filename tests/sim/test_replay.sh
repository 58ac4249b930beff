#!/bin/sh
# --record and --replay: a touch-driven session replays to the same end state although the
# game's own driver touches elsewhere each run; bad record files are refused or warned about.
# usage: test_replay.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

run() { "$sim" --virtual-time --writable "$work/w" --frames 200 "$@" "$games/replay" >"$work/out" 2>&1; status=$?; }

run --record "$work/session.jsonl"
[ $status -eq 0 ] || fail "recording run: status $status: $(cat "$work/out")"
recorded=$(grep '^end state: ' "$work/out")
echo "$recorded" | grep -q 'touches 9 .* backgrounds 1$' || fail "recording run: $recorded"
head -1 "$work/session.jsonl" | grep -q '^{"veld-sim":"record","version":1,"game":"replay","clock":[0-9]*}$' ||
    fail "record header: $(head -1 "$work/session.jsonl")"
grep -q '^{"frame":6,"call":"touch","args":\["began",1,[0-9]*,[0-9]*\]}$' "$work/session.jsonl" ||
    fail "a touch of frame 5 is delivered in frame 6: $(sed -n 2p "$work/session.jsonl")"
grep -q '"call":"javaText","args":\[1,"hello [0-9]*"\]' "$work/session.jsonl" || fail "Java messages are recorded"
[ "$(tail -1 "$work/session.jsonl")" = '{"end":60}' ] || fail "record end line: $(tail -1 "$work/session.jsonl")"

run --replay "$work/session.jsonl"
[ $status -eq 0 ] || fail "replay: status $status: $(cat "$work/out")"
[ "$(grep '^end state: ' "$work/out")" = "$recorded" ] || fail "replay: $(grep '^end state' "$work/out"), recorded $recorded"
grep -q '^veld-sim: replaying: input calls from scripts (sim.touch first) are ignored$' "$work/out" ||
    fail "replay: the ignored script input is not said"

# A second live run touches elsewhere, so the replay's equality is not luck.
run
[ "$(grep '^end state: ' "$work/out")" = "$recorded" ] && fail "two live runs ended alike; the test proves nothing"

# A record cut in its last line (a session that crashed) replays what it has, with a warning.
head -c -5 "$work/session.jsonl" >"$work/cut.jsonl"
run --replay "$work/cut.jsonl"
[ $status -eq 0 ] || fail "cut record: status $status"
grep -q '^veld-sim: warning: the replay file .*cut.jsonl ends in a cut line; replaying the [0-9]* calls before it$' \
    "$work/out" || fail "cut record: $(grep veld-sim "$work/out")"

# expect_refused NAME FILE PATTERN: status 2 and one line matching PATTERN.
expect_refused() {
    run --replay "$2"
    [ $status -eq 2 ] && [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "$3" "$work/out" ||
        fail "$1: status $status: $(cat "$work/out")"
}
sed 's/"game":"replay"/"game":"other"/' "$work/session.jsonl" >"$work/other.jsonl"
expect_refused "another game" "$work/other.jsonl" "^veld-sim: replay file .* is a session of the game 'other', not 'replay'$"
{ head -2 "$work/session.jsonl"; echo '{"frame":"x"}'; tail -1 "$work/session.jsonl"; } >"$work/broken.jsonl"
expect_refused "a broken line" "$work/broken.jsonl" '^veld-sim: replay file .*broken.jsonl:3: not a recorded call$'
echo 'not json' >"$work/garbage.jsonl"
expect_refused "not a record" "$work/garbage.jsonl" '^veld-sim: replay file .*garbage.jsonl:1: not a veld-sim record$'
expect_refused "a missing file" "$work/none.jsonl" '^veld-sim: cannot read the replay file '

finish "veld-sim record and replay"
