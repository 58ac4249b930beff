#!/bin/sh
# Output a pipe can follow and signals that end the run through the normal shutdown; the phone's
# module search (Lua's own searcher finds nothing from the directory veld-sim was started in).
# usage: test_output.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

# signal_run SIGNAL WANT: a real-time run read through a pipe; the first print must arrive while
# the game runs, and the signal must end it with status WANT after the scene's exit event.
signal_run() {
    # The last run's output must not be read as this run's first print.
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

# Started from the game folder itself, "script.helper" must still not be found.
(cd "$games/modules" && "$sim" --virtual-time --writable "$work/w" --frames 5 . >"$work/out" 2>&1)
grep -qx 'dotted: false' "$work/out" || fail "require \"script.helper\" must fail as on the phone: $(cat "$work/out")"
grep -qx 'slashed: helper' "$work/out" || fail "require \"script/helper\" must load: $(cat "$work/out")"
grep -qx 'io.open: false' "$work/out" || fail "io.open of a relative name must not find the game's files"

finish "veld-sim output"
