#!/bin/sh
# docs/design.md maps every registered class to its files: each class `veld-sim --api` lists has a
# row of the map's table that names it in backticks, and every core and binding file a row names
# exists (a name without a folder is in the folder of the one before it); every note the index
# of the differences at the top names is a paragraph of the page.
# usage: test_design_map.sh VELD_SIM DESIGN_MD
. "$(dirname "$0")/common.sh" "$1"
design="$2"

"$sim" --api >"$work/api" 2>"$work/err" || fail "--api: status $?: $(cat "$work/err")"
# The map's table alone: the index of the differences above it names classes too.
awk '/^## Where each script name lives/ {on = 1; next} /^## / {on = 0} on' "$design" >"$work/map"
awk '$1 == "class" {print $2}' "$work/api" | while read -r class; do
    grep -q "^| .*\`$class\`.* | " "$work/map" || echo "$class"
done >"$work/missing"
if [ -s "$work/missing" ]; then
    fail "docs/design.md has no row for $(wc -l <"$work/missing") registered classes:"
    sed 's/^/    /' "$work/missing"
fi

root=$(cd "$(dirname "$design")/.." && pwd)
awk '/^\| / && !/^\|---/ && !/^\| Script name/' "$work/map" | awk -F' [|] ' '{print $2; print $3}' |
    while IFS= read -r files; do
        folder=""
        echo "$files" | tr ',' '\n' | while read -r file; do
            case $file in */*) folder=${file%/*} ;; *) file="$folder/$file" ;; esac
            [ -f "$root/$file" ] || echo "$file"
        done
    done >"$work/stale"
if [ -s "$work/stale" ]; then
    fail "docs/design.md's map names $(wc -l <"$work/stale") files that do not exist:"
    sed 's/^/    /' "$work/stale"
fi

# Every note the index of the differences names is a paragraph ("**Name.**" or "**Name (…).**").
awk '/^## Where the runtime differs from the plain reading/ {on = 1; next} /^## / {on = 0}
     on && /^\| \*/' "$design" | awk -F' [|] ' '{print $1}' | grep -o '\*[^*]*\*' | tr -d '*' |
    while IFS= read -r note; do
        grep -qF "**$note.**" "$design" || grep -qF "**$note (" "$design" || echo "$note"
    done >"$work/notes"
if [ -s "$work/notes" ]; then
    fail "docs/design.md's index of the differences names $(wc -l <"$work/notes") notes that are no paragraph:"
    sed 's/^/    /' "$work/notes"
fi

finish "the map of script names in docs/design.md"
