#!/bin/sh
# Start-up to the first line of script/app.lua, without the launch pause, against the plain Lua
# interpreter: the median of 40 runs of each, interleaved.
# usage: startup.sh VELD_SIM
sim="$1"
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/script" "$game/w"
printf '%s\n' 'print(1) os.exit(0)' > "$game/script/app.lua"
now() { date +%s%N; }
ours=""; theirs=""
for _ in $(seq "${STARTUP_RUNS:-40}"); do
    t=$(now); "$sim" --no-startup-pause --headless --writable "$game/w" "$game" >/dev/null 2>&1; ours="$ours $(( $(now) - t ))"
    t=$(now); lua5.1 -e 'print(1)' >/dev/null 2>&1; theirs="$theirs $(( $(now) - t ))"
done
median() { printf '%s\n' $1 | sort -n | sed -n "$(( ${STARTUP_RUNS:-40} / 2 + 1 ))p"; }
a=$(median "$ours"); b=$(median "$theirs")
awk -v a="$a" -v b="$b" 'BEGIN { printf "startup  Veld %6.2f ms   lua5.1 %6.2f ms   ratio %.2f (lower is better)\n", a / 1e6, b / 1e6, a / b }'
