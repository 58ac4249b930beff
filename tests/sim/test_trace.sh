#!/bin/sh
# --trace: a Chrome trace-event JSON with one span per traced frame and the frame's spans inside.
# usage: test_trace.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

"$sim" --virtual-time --writable "$work/w" --frames 10 --trace "$work/trace.json" --trace-frames 6 \
    "$games/trace" >"$work/out" 2>&1
[ $? -eq 0 ] || fail "status $?: $(cat "$work/out")"
jq -e . "$work/trace.json" >/dev/null || fail "the trace is not JSON"
count() { jq "[.traceEvents[] | select(.name == \"$1\")] | length" "$work/trace.json"; }
[ "$(count frame)" -eq 6 ] || fail "want 6 frame spans (--trace-frames 6), got $(count frame)"
[ "$(jq '[.traceEvents[] | select(.name == "frame") | .args.frame] | join(",")' "$work/trace.json")" = '"1,2,3,4,5,6"' ] ||
    fail "frame spans are not frames 1 to 6"
for span in input "scheduler callbacks" "session dispatch" "tick handlers" "pool drain" "script/app.lua:2" \
    "script/app.lua:3"; do
    [ "$(count "$span")" -gt 0 ] || fail "no \"$span\" span"
done
# Every span lies inside a frame span.
outside=$(jq '[.traceEvents[] | select(.name == "frame")] as $frames |
    [.traceEvents[] | select(.name != "frame") | . as $e |
     select([$frames[] | select(.ts <= $e.ts and $e.ts + $e.dur <= .ts + .dur)] | length == 0)] | length' \
    "$work/trace.json")
[ "$outside" -eq 0 ] || fail "$outside spans lie outside every frame"
[ "$(jq '[.traceEvents[] | select(.ph != "X" or .dur < 0)] | length' "$work/trace.json")" -eq 0 ] ||
    fail "every event is a complete span"

"$sim" --virtual-time --frames 1 --trace "$work/no-such-dir/trace.json" "$games/trace" >"$work/out" 2>&1
status=$?
[ $status -eq 2 ] && [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q '^veld-sim: cannot write the trace ' "$work/out" ||
    fail "an unwritable trace: status $status: $(cat "$work/out")"

finish "veld-sim trace"
