#!/bin/sh
# docs/design.md maps every registered class to its files: each class `veld-sim --api` lists has a
# row of the map's table that names it in backticks.
# usage: test_design_map.sh VELD_SIM DESIGN_MD
. "$(dirname "$0")/common.sh" "$1"
design="$2"

"$sim" --api >"$work/api" 2>"$work/err" || fail "--api: status $?: $(cat "$work/err")"
awk '$1 == "class" {print $2}' "$work/api" | while read -r class; do
    grep -q "^| .*\`$class\`.* | " "$design" || echo "$class"
done >"$work/missing"
if [ -s "$work/missing" ]; then
    fail "docs/design.md has no row for $(wc -l <"$work/missing") registered classes:"
    sed 's/^/    /' "$work/missing"
fi

finish "the map of script names in docs/design.md"
