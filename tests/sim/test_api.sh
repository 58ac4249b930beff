#!/bin/sh
# `veld-sim --api` prints the signature every function is registered with (it fails when one has
# none or one does not read), and docs/api.md documents it: every name the listing has, in
# backticks alone or followed by "(" (`xbuf:create()`, `Point.x`); and in the Call column of its
# tables every argument list of every function, one `Name(list)` for each form, and no other.
# usage: test_api.sh VELD_SIM DOCS_API_MD
. "$(dirname "$0")/common.sh" "$1"
docs="$2"

"$sim" --api >"$work/api" 2>"$work/err" || fail "--api: status $?: $(cat "$work/err")"
# The listing itself: kinds, a class with its operations, arguments and results, the sim module.
while read -r line; do
    grep -qxF "$line" "$work/api" || fail "--api lacks the line: $line"
done <<'EOF'
class     xbuf
method    xbuf:writeString  (xbuf, string, number)
method    ProtoPack:toXBuf  (class ProtoPack, ProtoPack) -> xbuf?
method    Node:addChild  (Node, Node [, number [, number]])
method    Node:getPosition  (Node) -> number, number
method    GBorderViewDelegate:setContentSize  (GBorderViewDelegate, number, number)
method    GBorderViewDelegate:setContentSize  (GBorderViewDelegate, Size)
method    Sequence:create  (class Sequence, FiniteTimeAction...) -> Sequence?
method    Layer:registerScriptTouchHandler  (Layer, function)
call      Point  (number, number) -> Point
field     ListViewProtocol.cell  ListViewCell?
function  sim.touch  (string, number, number, number)
function  sim.quit  ([number])
function  openHttpUrl  (string, ...)
constant  SDK_TYPE_NONE  0
EOF
awk '$2 == "print" || $2 == "string" || $2 == "string.format"' "$work/api" | grep -q . &&
    fail "--api lists the standard library"
[ "$(wc -l <"$work/api")" -gt 300 ] || fail "--api lists only $(wc -l <"$work/api") names"

awk '{print $2 " (" $1 ")"}' "$work/api" | sort -u | while read -r name kind; do
    grep -qF "\`$name\`" "$docs" || grep -qF "\`$name(" "$docs" || echo "$name $kind"
done >"$work/missing"
if [ -s "$work/missing" ]; then
    fail "docs/api.md does not document $(wc -l <"$work/missing") registered names:"
    sed 's/^/    /' "$work/missing"
fi

# The argument errors the conventions quote are what the bindings say, each beside its call.
"$sim" --virtual-time --writable "$work/w" --frames 2 "$games/conventions" >"$work/conventions" 2>&1 ||
    fail "the conventions' game: $(cat "$work/conventions")"
tr '\n' ' ' <"$docs" | tr -s ' ' >"$work/flat"
for want in "star:setPosition(1) => argument #3 is '[no object]'; 'number' expected." \
    "Color4B(1, 2, 3) => argument #5 is '[no object]'; 'number' expected." \
    "p:toXBuf() => argument #1 is 'ProtoPack'; 'ProtoPack' expected."; do
    grep -qxF "$want" "$work/conventions" || fail "the binding does not say $want: $(cat "$work/conventions")"
    grep -qF "\"${want#* => }\"" "$work/flat" || fail "docs/api.md does not quote: ${want#* => }"
    grep -qF "\`${want%% => *}\`" "$work/flat" || fail "docs/api.md does not show the call ${want%% => *}"
done

# Each form as Name(list), the object or class an operation is called on left out as the docs
# leave it out: "(Node, Node [, number])" of Node:addChild is "Node:addChild(Node [, number])".
awk '$1 == "method" || $1 == "function" || $1 == "call" {
    list = $0
    sub(/^[a-z]+ +[^ ]+  \(/, "", list)
    sub(/\)( -> .*)?$/, "", list)
    if ($1 == "method") {
        sub(/^(class )?[A-Za-z_][A-Za-z0-9_]*/, "", list)
        if (substr(list, 1, 4) == " [, ")
            list = "[" substr(list, 5)
        else if (substr(list, 1, 2) == ", ")
            list = substr(list, 3)
    }
    print $2 "(" list ")"
}' "$work/api" | sort -u >"$work/api_forms"
awk -F'|' '/^\| Call \|/ { calls = 1; next } !/^\|/ { calls = 0 } calls && NF > 2 {
    cell = $2
    while (match(cell, /`[A-Za-z_][A-Za-z0-9_.:]*\([^`]*\)`/)) {
        print substr(cell, RSTART + 1, RLENGTH - 2)
        cell = substr(cell, RSTART + RLENGTH)
    }
}' "$docs" | sort -u >"$work/docs_forms"
[ "$(wc -l <"$work/api_forms")" -gt 600 ] || fail "--api has only $(wc -l <"$work/api_forms") argument lists"
comm -23 "$work/api_forms" "$work/docs_forms" >"$work/undocumented"
if [ -s "$work/undocumented" ]; then
    fail "docs/api.md lacks $(wc -l <"$work/undocumented") argument lists of the registered functions:"
    sed 's/^/    /' "$work/undocumented"
fi
comm -13 "$work/api_forms" "$work/docs_forms" >"$work/unregistered"
if [ -s "$work/unregistered" ]; then
    fail "docs/api.md shows $(wc -l <"$work/unregistered") argument lists that no function is registered with:"
    sed 's/^/    /' "$work/unregistered"
fi

finish "veld-sim --api and docs/api.md"
