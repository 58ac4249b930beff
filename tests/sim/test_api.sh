#!/bin/sh
# docs/api.md documents every name `veld-sim --api` lists: a name counts as documented when the
# page has it in backticks, alone or followed by "(" (`xbuf:create()`, `Point.x`).
# usage: test_api.sh VELD_SIM DOCS_API_MD
. "$(dirname "$0")/common.sh" "$1"
docs="$2"

"$sim" --api >"$work/api" 2>"$work/err" || fail "--api: status $?: $(cat "$work/err")"
# The listing itself: kinds, a class with its operations, checked arguments, the sim module.
grep -q '^class     xbuf$' "$work/api" || fail "--api lists no class xbuf"
grep -q '^method    xbuf:writeString  (xbuf, string, number)$' "$work/api" || fail "--api: xbuf:writeString's arguments"
grep -q '^method    ProtoPack:toXBuf  (class ProtoPack, ProtoPack)$' "$work/api" || fail "--api: a class-level call"
grep -q '^function  sim.touch  (string' "$work/api" || fail "--api lists no sim.touch"
grep -q '^constant  SDK_TYPE_NONE  0$' "$work/api" || fail "--api: a constant with its value"
grep -q ' print$\| string$' "$work/api" && fail "--api lists the standard library"
[ "$(wc -l <"$work/api")" -gt 300 ] || fail "--api lists only $(wc -l <"$work/api") names"

awk '{print $2 " (" $1 ")"}' "$work/api" | while read -r name kind; do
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

finish "veld-sim --api and docs/api.md"
