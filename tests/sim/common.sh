# Shared by the veld-sim test scripts: $sim, $games, a scratch directory $work, fail and finish.
# usage (in a test): . "$(dirname "$0")/common.sh" "$1"
sim=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
games="$here/games"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# finish NAME: the closing line and the exit status.
finish() {
    [ $failures -eq 0 ] && echo "$1: all cases passed"
    [ $failures -eq 0 ]
    exit $?
}
# wait_for FILE PATTERN SECONDS: true as soon as FILE has a line matching PATTERN.
wait_for() {
    tries=$(($3 * 20))
    while [ $tries -gt 0 ]; do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}
