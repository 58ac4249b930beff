#!/bin/sh
# --console through a pipe: a node's position read, the node moved by a chunk of several lines,
# read again and shown in a screenshot; an error with its traceback, after which the game goes
# on; then the record of the session replayed, with the same output and the same screenshots.
# usage: test_console.sh VELD_SIM VELD_IMGCOMPARE
. "$(dirname "$0")/common.sh" "$1"
compare=$(realpath "$2")

mkfifo "$work/in"
"$sim" --console --headless --no-startup-pause --writable "$work/w" --record "$work/session.jsonl" \
    "$games/console" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
# say LINE... PATTERN: writes the lines and waits for standard output to have a line matching PATTERN.
say() {
    while [ $# -gt 1 ]; do
        printf '%s\n' "$1" >&3
        shift
    done
    wait_for "$work/out" "$1" 20 || fail "no output line matching '$1' after the console's input: $(cat "$work/out" "$work/err")"
}
tab=$(printf '\t')
say '=square:getPosition()' "^20${tab}30\$"
say "sim.screenshot(\"$work/before.png\")" '^true$'
say 'function moveTo(x, y)' '  square:setPosition(x, y)' 'end' 'moveTo(200, 100)' 'square:getPosition()' \
    "^200${tab}100\$"
say "=sim.screenshot(\"$work/moved.png\"), 'after'" "^true${tab}after\$"
say 'square:noSuchMethod()' '=1 + 1' '^2$'
# Bytes of 0x80 and above, UTF-8 and a stray 0xFF, go into the record and come back as they were.
high=$(printf '\345\220\215\377')
say "print(\"bytes\", #\"$high\", \"$high\")" "^bytes${tab}4${tab}"
say 'moveTo(20, 30)' 'print(' '"back"' ')' '^back$'
say "=sim.screenshot(\"$work/back.png\"), 'back shot'" "^true${tab}back shot\$"
printf 'sim.quit(0)\n' >&3
exec 3>&-
wait $pid
status=$?
[ $status -eq 0 ] || fail "the run: status $status: $(cat "$work/err")"

grep -q "^veld-sim: stdin:1: attempt to call method 'noSuchMethod' (a nil value)$" "$work/err" ||
    fail "the error is not printed as lua5.1 prints it: $(cat "$work/err")"
grep -q "^stack traceback:$" "$work/err" && grep -q "stdin:1: in main chunk" "$work/err" ||
    fail "the error has no traceback: $(cat "$work/err")"
[ "$(grep -c 'stdin:' "$work/err")" -eq 2 ] || fail "other errors than the one made: $(cat "$work/err")"
"$compare" "$work/before.png" "$work/moved.png" >/dev/null && fail "the moved square is not in the screenshot"
"$compare" "$work/before.png" "$work/back.png" >/dev/null || fail "the square moved back is not where it was"
grep -qF '"call":"console","args":["return square:getPosition()"]}' "$work/session.jsonl" ||
    fail "the console's chunks are not recorded: $(cat "$work/session.jsonl")"
grep -qF '"args":["function moveTo(x, y)\u000a  square:setPosition(x, y)\u000aend"]}' "$work/session.jsonl" ||
    fail "a chunk of several lines is not recorded whole: $(cat "$work/session.jsonl")"
LC_ALL=C grep -qF "\"args\":[\"return print(\\\"bytes\\\", #\\\"$high\\\", \\\"$high\\\")\"]}" "$work/session.jsonl" ||
    fail "bytes of 0x80 and above are not recorded as they are: $(grep -a bytes "$work/session.jsonl")"

# The replay runs the chunks in their frames: the same output, the same pictures.
for shot in before moved back; do mv "$work/$shot.png" "$work/live-$shot.png"; done
"$sim" --headless --writable "$work/w2" --replay "$work/session.jsonl" "$games/console" </dev/null \
    >"$work/replayed" 2>"$work/replay-err" || fail "the replay: status $?: $(cat "$work/replay-err")"
cmp -s "$work/out" "$work/replayed" || fail "the replay printed otherwise: $(diff "$work/out" "$work/replayed")"
for shot in before moved back; do
    "$compare" "$work/live-$shot.png" "$work/$shot.png" >/dev/null || fail "the replay's $shot.png differs"
done

# A chunk left unfinished at the end of the input says why; the game goes on to its end.
printf 'for i = 1, 3 do\n' | "$sim" --console --headless --virtual-time --frames 5 --writable "$work/w" \
    "$games/console" >"$work/out" 2>"$work/err" || fail "unfinished chunk: status $?"
grep -q "^veld-sim: stdin:1: 'end' expected near '<eof>'$" "$work/err" || fail "unfinished chunk: $(cat "$work/err")"

# A line of more than 1 MiB is dropped whole, its end too (the end alone would read as Lua), and
# the next line runs.
{
    printf 'print("head")'
    head -c 1500000 /dev/zero | tr '\0' ' '
    printf 'print("tail")\nprint("next")\n'
} >"$work/long.lua"
"$sim" --console --headless --virtual-time --frames 60 --writable "$work/w" "$games/console" <"$work/long.lua" \
    >"$work/out" 2>"$work/err" || fail "long line: status $?"
[ "$(grep -c '^veld-sim: console: a line of more than 1 MiB; dropped$' "$work/err")" -eq 1 ] ||
    fail "long line: want one error: $(cat "$work/err")"
grep -q '^next$' "$work/out" || fail "long line: the next line did not run: $(cat "$work/out")"
grep -q -e '^head$' -e '^tail$' "$work/out" && fail "long line: part of the dropped line ran: $(cat "$work/out")"

finish "veld-sim --console"
