#!/bin/sh
# veld-sim's command line: errors exit 2 with one line, limits and quit statuses are kept, and a
# broken or missing entry script leaves a running empty game.
# usage: test_cli.sh VELD_SIM VELD_PROTO VELD_CRYPT
sim=$(realpath "$1")
proto=$(realpath "$2")
crypt=$(realpath "$3")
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
expect_usage_error "unknown log group" --log -bogus "$games/empty"
expect_usage_error "mixed log filter" --log lua,-net "$games/empty"
expect_usage_error "--trace-frames without --trace" --trace-frames 3 "$games/empty"
expect_usage_error "--watch with --record" --watch --record "$work/r" "$games/counting"
for shot in 0:"$work/a.png" x:"$work/a.png" -3:"$work/a.png" 5: :"$work/a.png" "3:$work/no-such-folder/a.png" \
    "3:$work" "3:/dev/null/a.png" "3:$work/a.jpg" "3:$work/png"; do
    expect_usage_error "bad --screenshot $shot" --screenshot "$shot" "$games/empty"
done
if [ "$(id -u)" -ne 0 ]; then # root may write anywhere
    mkdir -p "$work/locked" && chmod 500 "$work/locked"
    expect_usage_error "--screenshot into a read-only folder" --screenshot "3:$work/locked/a.png" "$games/empty"
fi
expect_usage_error "--screenshot after the last frame" --frames 4 --screenshot "5:$work/a.png" "$games/empty"
expect_usage_error "--screenshot of a .jpg" --screenshot "3:$work/a.jpg" "$games/empty"
grep -qx "veld-sim: --screenshot writes PNG images; name the file .png: $work/a.jpg" "$work/err" ||
    fail "--screenshot of a .jpg: $(cat "$work/err")"

# --help says what each option does; --version on veld-sim and the tools.
"$sim" --help >"$work/out" 2>&1 || fail "--help: status $?"
for option in --writable --frames --seconds --virtual-time --size --no-startup-pause --headless --screenshot \
    --strict --watch --record --replay --trace --trace-frames --log --console --api --version; do
    grep -q "^  $option" "$work/out" || grep -q "^  --help, $option" "$work/out" || fail "--help does not explain $option"
done
for tool in "$sim" "$proto" "$crypt"; do
    "$tool" --version >"$work/out" 2>&1 && grep -q '^veld-[a-z]* [0-9][0-9.]*$' "$work/out" ||
        fail "$tool --version: $(cat "$work/out")"
done
"$proto" --help >"$work/out" 2>&1 && grep -q 'no size code' "$work/out" || fail "veld-proto --help: status or text"
"$proto" --bogus >"$work/out" 2>&1; [ $? -eq 2 ] || fail "veld-proto with an unknown option must exit 2"
printf '' | "$proto" >"$work/out" 2>&1 || fail "veld-proto on an empty pipe: status $?"
# A stream cut inside a packet names the packet, not its first byte.
printf '\024\001\002\000' | "$proto" >"$work/out" 2>&1
[ $? -eq 1 ] && [ "$(cat "$work/out")" = "veld-proto: the stream ends inside a packet of 21 bytes at offset 0 (4 of them are there)" ] ||
    fail "veld-proto on a cut packet: $(cat "$work/out")"

# --log hides groups in the host's sink: the network thread's lines here.
"$sim" --virtual-time --writable "$work/w" --frames 2 --log -net "$games/counting" >"$work/out" 2>&1
grep -q 'tcp thread' "$work/out" && fail "--log -net: the thread lines are still there"
"$sim" --virtual-time --writable "$work/w" --frames 2 "$games/counting" >"$work/out" 2>&1
grep -q 'tcp thread' "$work/out" || fail "without --log the thread lines are shown"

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
