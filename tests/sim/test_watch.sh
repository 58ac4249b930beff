#!/bin/sh
# --watch: a saved file restarts the game in place and the new code runs; a file that does not
# compile keeps the old game running; a watched folder that disappears is a warning; under --strict
# an error after a reload waits for the next save; a save that does not compile shows its error on
# the screen until a save that does.
# usage: test_watch.sh VELD_SIM VELD_IMGCOMPARE
. "$(dirname "$0")/common.sh" "$1"
compare=$(realpath "$2")

cp -r "$games/watch" "$work/game"
app="$work/game/script/app.lua"
"$sim" --watch --no-startup-pause --writable "$work/w" --seconds 30 "$work/game" >"$work/out" 2>&1 &
game=$!
wait_for "$work/out" '^running version 1$' 20 || fail "the game did not start: $(cat "$work/out")"

sed -i 's/local version = 1/local version = 2/' "$app"
# Within 300 ms of the save, plus the time the sanitizers take for a whole shutdown and start-up.
wait_for "$work/out" '^version 2$' 5 || fail "the edit did not restart the game: $(cat "$work/out")"
[ "$(grep -c '^veld-sim: script/app.lua changed; the game restarted$' "$work/out")" -eq 1 ] ||
    fail "want one restart line: $(grep veld-sim "$work/out")"

printf 'local version = \n' >"$work/game/script/broken.lua"
wait_for "$work/out" 'broken.lua changed but does not compile; the old game keeps running: script/broken.lua:2:' 5 ||
    fail "a file that does not compile: $(grep veld-sim "$work/out")"
lines=$(grep -c '^running version 2$' "$work/out")
wait_for "$work/out" "^running version 2\$" 1
sleep 1
[ "$(grep -c '^running version 2$' "$work/out")" -gt "$lines" ] || fail "the old game stopped after a refused reload"
grep -q '^version 3$' "$work/out" && fail "a refused reload restarted the game"

rm -rf "$work/game/script"
wait_for "$work/out" '^veld-sim: warning: the watched folder .* is gone; the game goes on as it is$' 5 ||
    fail "a watched folder that disappears: $(grep veld-sim "$work/out")"
kill -s TERM $game
wait $game
status=$?
[ $status -eq 143 ] || fail "status $status after SIGTERM, want 143"

# The compiler's message on the screen over the old game, in place of the error shown before it,
# and gone with the save that compiles; the console raises the error and takes the screenshots.
cp -r "$games/watch" "$work/shown"
mkfifo "$work/in"
"$sim" --watch --console --headless --no-startup-pause --writable "$work/w" --seconds 60 "$work/shown" \
    <"$work/in" >"$work/out" 2>&1 &
game=$!
exec 3>"$work/in"
# shot NAME: one frame later (an error screen is built in the frame after its error), a screenshot
# of the last frame drawn into $work/NAME.png.
shot() {
    printf 'print("before %s")\n' "$1" >&3
    wait_for "$work/out" "^before $1\$" 20 || fail "shown: the console is not answering: $(cat "$work/out")"
    printf 'print(tostring(sim.screenshot("%s")) .. " %s")\n' "$work/$1.png" "$1" >&3
    wait_for "$work/out" "^true $1\$" 20 || fail "shown: no screenshot $1: $(cat "$work/out")"
}
wait_for "$work/out" '^running version 1$' 20 || fail "shown: the game did not start: $(cat "$work/out")"
shot clean
printf '%s\n' 'DirectorExt:registerTickHandle(function() if not raised then raised = true error("raised once") end end)' >&3
wait_for "$work/out" '^\[LUA ERROR\] .*raised once' 5 || fail "shown: the game's error: $(cat "$work/out")"
shot raised
printf 'local broken = \n' >"$work/shown/script/broken.lua"
wait_for "$work/out" 'broken.lua:2: unexpected symbol near' 5 || fail "shown: no refusal: $(cat "$work/out")"
shot refused
printf 'local broken = )\n' >"$work/shown/script/broken.lua"
wait_for "$work/out" 'broken.lua:1: unexpected symbol near' 5 || fail "shown: no second refusal: $(cat "$work/out")"
shot refused_again
printf 'local broken = 1\n' >"$work/shown/script/broken.lua"
wait_for "$work/out" '^veld-sim: script/broken.lua changed; the game restarted$' 5 ||
    fail "shown: the mended save did not restart the game: $(cat "$work/out")"
shot mended
printf 'sim.quit(0)\n' >&3
exec 3>&-
wait $game || fail "shown: status $? at the end: $(cat "$work/out")"
"$compare" "$work/clean.png" "$work/raised.png" >/dev/null && fail "shown: no error screen after the game's error"
"$compare" "$work/raised.png" "$work/refused.png" >/dev/null && fail "shown: a refused save left the older error"
"$compare" "$work/refused.png" "$work/refused_again.png" >/dev/null &&
    fail "shown: the screen kept the older compiler message"
"$compare" "$work/clean.png" "$work/mended.png" >/dev/null || fail "shown: the error screen outlived the mended save"

# --strict with --watch: an error after a reload stops the game under its error screen and waits for
# the next save instead of ending the run; that save brings the game back.
cp -r "$games/watch" "$work/strict"
app="$work/strict/script/app.lua"
# The run in the background empties its log when it starts, which may be after the next wait_for
# looks: the log of the run before must not be there to be found.
rm -f "$work/out"
"$sim" --watch --strict --no-startup-pause --writable "$work/w" --seconds 30 "$work/strict" >"$work/out" 2>&1 &
game=$!
wait_for "$work/out" '^running version 1$' 20 || fail "strict: the game did not start: $(cat "$work/out")"
sed -i 's/local version = 1/local version = 2/; s/then print(/then error("broken " .. version) print(/' "$app"
if wait_for "$work/out" '^\[LUA ERROR\] script/app.lua:4: broken 2$' 5; then
    sleep 1
    kill -0 $game 2>/dev/null || fail "strict: an error after a reload ended the run"
    [ "$(grep -c '^\[LUA ERROR\]' "$work/out")" -eq 1 ] || fail "strict: the stopped game ran on: $(grep LUA "$work/out")"
    sed -n '/^\[LUA ERROR\]/{n;p;}' "$work/out" | grep -q '^    stack traceback:$' || fail "strict: no traceback in the log"
    sed -i 's/local version = 2/local version = 3/; s/error("broken " .. version) //' "$app"
    wait_for "$work/out" '^running version 3$' 5 || fail "strict: the save did not bring the game back: $(cat "$work/out")"
else
    fail "strict: the broken reload: $(cat "$work/out")"
fi
kill -s TERM $game
wait $game
status=$?
[ $status -eq 143 ] || fail "strict: status $status after SIGTERM, want 143"

# Links: two to the folder itself (followed, they would make 2^32 folders of the scan), one to a
# folder outside it, whose files are watched, and one to nothing.
cp -r "$games/watch" "$work/links"
mkdir "$work/shared"
echo 'return 1' >"$work/shared/lib.lua"
ln -s . "$work/links/script/a"
ln -s . "$work/links/script/b"
ln -s "$work/shared" "$work/links/script/shared"
ln -s "$work/nothing" "$work/links/script/dangling"
# More entries than a scan reads, in a folder that sorts after the others.
mkdir "$work/links/script/zz"
(cd "$work/links/script/zz" && seq 10001 | xargs touch)
rm -f "$work/out"
"$sim" --watch --no-startup-pause --writable "$work/w" --seconds 30 "$work/links" >"$work/out" 2>&1 &
game=$!
if wait_for "$work/out" '^running version 1$' 20; then
    grep -q '^veld-sim: warning: script/ holds over 10000 entries, links followed; only 10000 are watched$' "$work/out" || fail "a folder past the scan's bound: $(grep veld-sim "$work/out")"
    echo 'return 2' >"$work/shared/lib.lua"
    wait_for "$work/out" '^veld-sim: script/shared/lib.lua changed; the game restarted$' 5 ||
        fail "a file in a linked folder: $(grep veld-sim "$work/out")"
else
    fail "links: the game did not start: $(cat "$work/out")"
fi
kill -s TERM $game
wait $game

"$sim" --watch --virtual-time --frames 1 "$games/empty" >"$work/out" 2>&1
[ $? -eq 2 ] && grep -q '^veld-sim: --watch: no script folder in ' "$work/out" || fail "--watch without script/: $(cat "$work/out")"

finish "veld-sim watch"
