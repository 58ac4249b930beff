#!/bin/sh
# veld-sim's command line: errors exit 2 with one line, limits and quit statuses are kept, and a
# broken or missing entry script leaves a running empty game.
# usage: test_cli.sh VELD_SIM
sim=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
games="$here/games"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_usage_error NAME ARGS...: exit status 2 and exactly one line that starts "veld-sim:".
expect_usage_error() {
    name="$1"; shift
    "$sim" "$@" >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 2 ] || fail "$name: status $status, want 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^veld-sim: ' "$work/err" || fail "$name: want one 'veld-sim:' line, got: $(cat "$work/err")"
}
expect_usage_error "missing game folder" --virtual-time "$work/no-such-game"
expect_usage_error "unknown option" --bogus "$games/empty"
for size in 0x10 10 axb 100x 100x200x3 -5x5; do
    expect_usage_error "bad --size $size" --size "$size" "$games/empty"
done
expect_usage_error "bad --frames" --frames -1 "$games/empty"
expect_usage_error "no game" --virtual-time

run() { "$sim" --virtual-time --writable "$work/w" "$@" >"$work/out" 2>&1; }

run --frames 5 "$games/syntax_error"
[ $? -eq 0 ] || fail "syntax error: veld-sim did not exit 0"
[ "$(grep -c '^\[LUA ERROR\] ' "$work/out")" -eq 1 ] || fail "syntax error: want exactly one [LUA ERROR] line: $(cat "$work/out")"
grep -q '^before$' "$work/out" && fail "syntax error: a script that does not compile must not run"

run --frames 5 "$games/empty"
[ $? -eq 0 ] || fail "empty game: veld-sim did not exit 0"
grep -q 'LUA ERROR' "$work/out" && fail "empty game: unexpected error: $(cat "$work/out")"

run --seconds 1 "$games/counting"
[ $? -eq 0 ] || fail "--seconds 1: status not 0"
[ "$(grep '^frame ' "$work/out" | tail -1)" = "frame 24" ] || fail "--seconds 1: want 24 frames, got $(grep '^frame ' "$work/out" | tail -1)"
grep -q '^insertText: true nil$' "$work/out" || fail "sim.insertText with no field: $(grep insertText "$work/out")"
grep -q '^insertText without text: false .*bad argument #1 .*string expected' "$work/out" ||
    fail "sim.insertText without text: $(grep insertText "$work/out")"

run --frames 100 "$games/counting"
status=$?
[ $status -eq 3 ] || fail "sim.quit(3): status $status"
[ "$(grep '^frame ' "$work/out" | tail -1)" = "frame 30" ] || fail "sim.quit: frames ran after the quit frame"
[ -d "$work/w" ] || fail "--writable: directory not created"

[ $failures -eq 0 ] && echo "veld-sim command line: all cases passed"
[ $failures -eq 0 ]
