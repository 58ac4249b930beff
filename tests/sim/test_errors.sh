#!/bin/sh
# Honest errors: --strict ends the run with status 3 at the first "[LUA ERROR]" and adds a traceback;
# errors name script files and lines; a game without script/app.lua gets one warning.
# usage: test_errors.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

# run MODE [OPTIONS...]: the errors game with the fault MODE; output in $work/out, status in $status.
run() {
    mode="$1"; shift
    mkdir -p "$work/w" && echo "$mode" >"$work/w/mode"
    "$sim" --virtual-time --writable "$work/w" --frames 20 "$@" "$games/errors" >"$work/out" 2>&1
    status=$?
}

# Without --strict the run goes on and the log line is the runtime's own, with no traceback.
run handler
[ $status -eq 0 ] || fail "handler error without --strict: status $status"
grep -qx '\[LUA ERROR\] script/app.lua:6: attempt to index local .missing. (a nil value)' "$work/out" ||
    fail "handler error: want the file and line in the error: $(grep LUA "$work/out")"
grep -q 'stack traceback' "$work/out" && fail "a traceback without --strict"
grep -q '^tick 6$' "$work/out" || fail "without --strict the game must go on"

run handler --strict
[ $status -eq 3 ] || fail "--strict handler error: status $status, want 3"
grep -q '^tick 4$' "$work/out" && fail "--strict: frames ran after the error's frame"
[ "$(grep -c '^\[LUA ERROR\]' "$work/out")" -eq 1 ] || fail "--strict: want one [LUA ERROR] line"
# The traceback block follows the line: the raising function, then the handler that called it.
sed -n '/^\[LUA ERROR\]/,$p' "$work/out" >"$work/block"
sed -n 2p "$work/block" | grep -q '^    stack traceback:$' || fail "--strict: no traceback under the line: $(cat "$work/block")"
grep -q "^        script/app.lua:6: in function 'inner'$" "$work/block" || fail "--strict: traceback misses inner"
grep -q "^        script/app.lua:12: in function <script/app.lua:8>$" "$work/block" ||
    fail "--strict: traceback misses the tick handler: $(cat "$work/block")"

run argument --strict
[ $status -eq 3 ] || fail "--strict argument error: status $status"
grep -q "^\[LUA ERROR\] script/app.lua:14: error in function 'getSysTick'\.$" "$work/out" ||
    fail "argument error: want the calling script line: $(grep LUA "$work/out")"

# Argument errors raised in another file: the text as it always was, with the caller's file and
# line in front, and under --strict the traceback through that file to the handler.
# mode, operation, argument number, line in values.lua, function there, line in app.lua
for case in "value Color4B 5 5 color 18" "binding setPosition 3 9 position 20"; do
    set -- $case
    mode=$1 op=$2 argument=$3 line=$4 caller=$5 handler=$6
    run "$mode"
    grep -qx "\[LUA ERROR\] script/values.lua:$line: error in function '$op'\." "$work/out" ||
        fail "$mode: want the file and line before the text: $(grep -A1 LUA "$work/out")"
    grep -qx "     argument #$argument is '\[no object\]'; 'number' expected\." "$work/out" ||
        fail "$mode: the text changed: $(grep -A1 LUA "$work/out")"
    run "$mode" --strict
    [ $status -eq 3 ] || fail "--strict $mode: status $status"
    sed -n '/^\[LUA ERROR\]/,$p' "$work/out" >"$work/block"
    sed -n 3p "$work/block" | grep -q '^    stack traceback:$' || fail "--strict $mode: no traceback: $(cat "$work/block")"
    grep -q "^        script/values.lua:$line: in function '$caller'$" "$work/block" ||
        fail "--strict $mode: the traceback misses $caller: $(cat "$work/block")"
    grep -q "^        script/app.lua:$handler: in function <script/app.lua:8>$" "$work/block" ||
        fail "--strict $mode: the traceback misses the handler: $(cat "$work/block")"
done

run module --strict
[ $status -eq 3 ] || fail "--strict error in a module: status $status"
grep -q '^\[LUA ERROR\] script/broken.lua:3: ' "$work/out" || fail "module error: want its file: $(grep LUA "$work/out")"

# A syntax error in app.lua: one line with the file name, and under --strict status 3.
mkdir -p "$work/syntax/script" && printf 'print("before")\nlocal = 1\n' >"$work/syntax/script/app.lua"
"$sim" --virtual-time --strict --writable "$work/w" --frames 5 "$work/syntax" >"$work/out" 2>&1
status=$?
[ $status -eq 3 ] || fail "--strict syntax error: status $status"
grep -q "^\[LUA ERROR\] script/app.lua:2: '<name>' expected near '='$" "$work/out" ||
    fail "syntax error: $(grep LUA "$work/out")"
grep -q '^before$' "$work/out" && fail "a script that does not compile must not run"

# No script/app.lua: one host warning, and the empty game runs to its end.
"$sim" --virtual-time --strict --writable "$work/w" --frames 3 "$games/empty" >"$work/out" 2>&1
status=$?
[ $status -eq 0 ] || fail "empty game under --strict: status $status"
[ "$(grep -c '^veld-sim: warning: .* has no script/app.lua; the game runs empty$' "$work/out")" -eq 1 ] ||
    fail "empty game: want one warning: $(cat "$work/out")"

finish "veld-sim errors"
