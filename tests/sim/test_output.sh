#!/bin/sh
# Output a pipe can follow and signals that end the run through the normal shutdown; the phone's
# module search (Lua's own searcher finds nothing from the directory veld-sim was started in), and
# relative screenshot names taken from there all the same.
# usage: test_output.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

# signal_run SIGNAL WANT: a real-time run read through a pipe; the first print must arrive while
# the game runs, and the signal must end it with status WANT after the scene's exit event.
signal_run() {
    # From an empty log: the reader empties it when it starts, which may be after wait_for looks, and
    # the run before's "first print" would have the signal sent before veld-sim has started (where
    # a background job ignores SIGINT).
    rm -f "$work/out"
    mkfifo "$work/pipe"
    # cat keeps reading after the first line, so the shutdown's prints arrive too
    cat "$work/pipe" >"$work/out" &
    reader=$!
    "$sim" --no-startup-pause --writable "$work/w" --seconds 60 "$games/output" 2>"$work/err" >"$work/pipe" &
    game=$!
    if wait_for "$work/out" '^first print$' 20; then
        kill -s "$1" $game
    else
        fail "$1: the first print did not come through the pipe while the game ran"
        kill -s KILL $game
    fi
    wait $game
    status=$?
    wait $reader
    [ $status -eq "$2" ] || fail "$1: status $status, want $2"
    grep -q '^scene exit$' "$work/out" || fail "$1: the scene did not hear its exit event: $(cat "$work/out")"
    rm -f "$work/pipe"
}
signal_run TERM 143
signal_run INT 130

# A reader that stops after the first line: the run ends through the normal shutdown (as after a
# signal, status 141) instead of dying in the middle of a write, so its trace and record are whole.
{
    "$sim" --virtual-time --writable "$work/w" --frames 100000 --trace "$work/pipe.json" --record "$work/pipe.jsonl" \
        "$games/pipe" 2>"$work/err"
    echo $? >"$work/status"
} | head -1 >"$work/first"
grep -qx "frame [0-9]*" "$work/first" || fail "pipe: the reader saw $(cat "$work/first")"
[ "$(cat "$work/status")" -eq 141 ] || fail "pipe: status $(cat "$work/status"), want 141: $(tail -3 "$work/err")"
jq -se 'length == 1 and (.[0].traceEvents | length > 0)' "$work/pipe.json" >/dev/null || fail "pipe: the trace is not whole JSON"
tail -1 "$work/pipe.jsonl" | grep -q '^{"end":[0-9]*}$' || fail "pipe: the record has no end line: $(tail -1 "$work/pipe.jsonl")"
last=$(tail -1 "$work/pipe.jsonl" | tr -dc 0-9)
[ "$last" -lt 100000 ] || fail "pipe: the run went on to its last frame"
# Every line but the last is a whole call, and the touches come in pairs.
[ $(($(grep -c '"call":"touch"' "$work/pipe.jsonl") % 2)) -eq 0 ] || fail "pipe: a touch pair was cut"

# Relative screenshot names, from a script and from the command line, are taken from the directory
# veld-sim was started in (the game itself runs in "/").
mkdir -p "$work/start/shots"
(cd "$work/start" && LIBGL_ALWAYS_SOFTWARE=1 "$sim" --virtual-time --headless --writable "$work/w" --frames 5 \
    --screenshot 2:shots/from-option.png "$games/screenshot" >"$work/out" 2>&1)
grep -qx 'sim.screenshot: true' "$work/out" || fail "sim.screenshot of a relative name: $(cat "$work/out")"
grep -qx 'sim.screenshot of a .jpg: false' "$work/out" && [ ! -e "$work/start/shots/from-script.jpg" ] &&
    grep -qx 'veld-sim: sim.screenshot("shots/from-script.jpg") not written: screenshots are PNG images; name the file .png' \
        "$work/out" || fail "sim.screenshot of a .jpg: $(grep jpg "$work/out")"
for shot in from-script from-option; do
    [ -s "$work/start/shots/$shot.png" ] || fail "no $shot.png beside the caller: $(ls "$work/start/shots")"
done

# Started from the game folder itself, "script.helper" must still not be found.
(cd "$games/modules" && "$sim" --virtual-time --writable "$work/w" --frames 5 . >"$work/out" 2>&1)
grep -qx 'dotted: false' "$work/out" || fail "require \"script.helper\" must fail as on the phone: $(cat "$work/out")"
grep -qx 'slashed: helper' "$work/out" || fail "require \"script/helper\" must load: $(cat "$work/out")"
grep -qx 'io.open: false' "$work/out" || fail "io.open of a relative name must not find the game's files"

# The programs a game starts get SIGPIPE as programs do (veld-sim catches it for itself, and a
# caught signal is reset in the programs it starts, where an ignored one would stay ignored).
printf '%s\n' 'local f = io.popen("grep ^SigIgn: /proc/self/status"); print(f:read("*l")); f:close()' |
    "$sim" --console --headless --virtual-time --frames 5 --writable "$work/w" "$games/console" >"$work/out" 2>&1
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "$work/out")
[ -n "$ignored" ] && [ $((0x$ignored & 0x1000)) -eq 0 ] ||
    fail "a program the game starts has SIGPIPE ignored: SigIgn ${ignored:-missing}: $(cat "$work/out")"

finish "veld-sim output"
