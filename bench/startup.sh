#!/bin/bash
# Start-up to the first line of script/app.lua, without the launch pause, against the plain Lua
# interpreter: the median of 40 runs of each, interleaved.
#
# The ratio is taken without a GL driver (EGL finds no vendor, so veld-sim draws with the null
# renderer): on a phone the surface and its context exist before the library is loaded, while
# here Mesa's software driver alone takes longer than all the rest. The second line shows the
# same start-up with the headless context, for reference.
# The clock is bash's own ($EPOCHREALTIME): reading it starts no process, so each figure holds the
# start of the program it times and nothing else.
# usage: startup.sh VELD_SIM
sim="$1"
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/script" "$game/w"
printf '%s\n' 'print(1) os.exit(0)' > "$game/script/app.lua"
runs=${STARTUP_RUNS:-40}
# Microseconds since the epoch, in $now; a function that sets a variable runs in this shell.
stamp() { now=${EPOCHREALTIME/./}; now=$((10#$now)); }
ours=""; theirs=""; drawn=""
for _ in $(seq "$runs"); do
    stamp; t=$now
    __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent "$sim" --no-startup-pause --headless --writable "$game/w" "$game" \
        >/dev/null 2>&1
    stamp; ours="$ours $(( now - t ))"
    stamp; t=$now
    lua5.1 -e 'print(1)' >/dev/null 2>&1
    stamp; theirs="$theirs $(( now - t ))"
    stamp; t=$now
    "$sim" --no-startup-pause --headless --writable "$game/w" "$game" >/dev/null 2>&1
    stamp; drawn="$drawn $(( now - t ))"
done
median() { printf '%s\n' $1 | sort -n | sed -n "$(( runs / 2 + 1 ))p"; }
a=$(median "$ours"); b=$(median "$theirs"); c=$(median "$drawn")
awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN {
    printf "startup  Veld %6.2f ms   lua5.1 %6.2f ms   ratio %.2f (lower is better; no GL driver)\n", a / 1e3, b / 1e3, a / b
    printf "startup  Veld with the headless GL context %6.2f ms\n", c / 1e3 }'
