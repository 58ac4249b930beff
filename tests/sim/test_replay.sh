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
grep -q '"call":"javaText","args":\[1,"hello [0-9]*"\]}$' "$work/session.jsonl" ||
    fail "Java messages are recorded as the call took them: $(grep javaText "$work/session.jsonl")"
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

# Crafted records: every call's arguments are checked against what the call takes, and every
# number against the range it is read into, before the game starts.
header='{"veld-sim":"record","version":1,"game":"replay","clock":1700000000000000}'
many=$(printf ',"a"%.0s' $(seq 200))
while IFS='|' read -r name line message; do
    printf '%s\n%s\n{"end":3}\n' "$header" "$line" >"$work/crafted.jsonl"
    expect_refused "$name" "$work/crafted.jsonl" "^veld-sim: replay file .*crafted.jsonl:2: $message\$"
done <<CASES
200 arguments|{"frame":1,"call":"background","args":[1${many}]}|sim.background takes at most 1 argument, not 201
200 strings|{"frame":1,"call":"touch","args":["began"${many}]}|sim.touch takes 4 arguments, not 201
too few|{"frame":1,"call":"touch","args":["began",1,2]}|sim.touch takes 4 arguments, not 3
a number for a string|{"frame":1,"call":"touch","args":[1,1,2,3]}|argument 1 of sim.touch is not a string
a string for a number|{"frame":1,"call":"javaInt","args":[1,"2"]}|argument 2 of sim.javaInt is not a number
a table|{"frame":1,"call":"insertText","args":[["x"]]}|argument 1 of sim.insertText is not a string
null for a string|{"frame":1,"call":"insertText","args":[null]}|argument 1 of sim.insertText is not a string
a number JSON has not|{"frame":1,"call":"javaInt","args":[1,-inf]}|not a recorded call
a hex number|{"frame":1,"call":"javaInt","args":[1,0x10]}|not a recorded call
a number past a double|{"frame":1,"call":"javaInt","args":[1,1e999]}|not a recorded call
a huge frame|{"frame":1e300,"call":"background","args":[]}|not a recorded call
a huge end|{"end":1e300}|a bad end frame
a console line without its chunk|{"frame":1,"call":"console","args":[]}|a console line takes one string, the chunk it ran
a console line of a number|{"frame":1,"call":"console","args":[5]}|a console line takes one string, the chunk it ran
CASES
printf '{"veld-sim":"record","version":1,"game":"replay","clock":1e300}\n{"end":3}\n' >"$work/clock.jsonl"
expect_refused "a huge clock" "$work/clock.jsonl" '^veld-sim: replay file .*clock.jsonl:1: a bad clock$'
printf '{"veld-sim":"record","version":1,"game":5,"clock":0}\n{"end":3}\n' >"$work/game.jsonl"
expect_refused "a game that is no name" "$work/game.jsonl" '^veld-sim: replay file .*game.jsonl:1: not a veld-sim record$'

# What a record may hold and a call may still refuse: a call this build does not have (whatever
# its arguments) and a number JSON cannot hold (written as null) are warned about and skipped.
{
    echo "$header"
    echo "{\"frame\":1,\"call\":\"shake\",\"args\":[1$many]}"
    echo '{"frame":2,"call":"touch","args":["began",1,null,5]}'
    echo '{"end":3}'
} >"$work/skipped.jsonl"
run --replay "$work/skipped.jsonl"
[ $status -eq 0 ] || fail "skipped calls: status $status: $(cat "$work/out")"
grep -q '^veld-sim: warning: replay line 2: this build has no input call sim.shake$' "$work/out" ||
    fail "an unknown call: $(grep veld-sim "$work/out")"
grep -q '^veld-sim: warning: replay line 3: sim.touch refused its recorded arguments$' "$work/out" ||
    fail "a null number: $(grep veld-sim "$work/out")"

# A call given a number that is not finite took it, and no record can hold it: the call is not
# recorded, with a warning, rather than replayed with an argument it was not given.
printf '%s\n' 'sim.background(0/0)' 'sim.javaInt(1, 1/0)' 'sim.javaInt(1, 5)' |
    "$sim" --console --headless --virtual-time --frames 30 --writable "$work/w" --record "$work/finite.jsonl" \
        "$games/replay" >"$work/out" 2>&1
for call in background javaInt; do
    grep -q "^veld-sim: warning: sim.$call called with a number that is not finite, which a record cannot hold; not recorded\$" \
        "$work/out" || fail "a $call of a number that is not finite: $(grep veld-sim "$work/out")"
done
grep -q null "$work/finite.jsonl" && fail "a number that is not finite is recorded: $(grep null "$work/finite.jsonl")"
grep -q '"call":"javaInt","args":\[1,5\]}$' "$work/finite.jsonl" || fail "the finite call: $(cat "$work/finite.jsonl")"

finish "veld-sim record and replay"
