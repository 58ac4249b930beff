#!/bin/sh
# --api=luacheck and --api=luals: Lua files that luacheck and Lua accept and that have every name
# --api lists (api_formats.lua); luacheck with the standard names a misspelt runtime function and
# is silent on a script that spells every name right, inherited operations among them.
# usage: test_api_formats.sh VELD_SIM
. "$(dirname "$0")/common.sh" "$1"

for format in "" =luacheck =luals; do
    "$sim" "--api$format" >"$work/api$format" 2>"$work/err" || fail "--api$format: status $?: $(cat "$work/err")"
done
lua5.1 "$here/api_formats.lua" "$work/api" "$work/api=luacheck" "$work/api=luals" || fail "api_formats.lua"
"$sim" --api=lualint >"$work/out" 2>&1
[ $? -eq 2 ] && grep -q '^veld-sim: unknown format for --api: lualint (luacheck or luals)$' "$work/out" ||
    fail "an unknown --api format: $(cat "$work/out")"

# A game with its .luacheckrc as the README gives it.
mkdir -p "$work/game/script"
cp "$work/api=luacheck" "$work/game/veld.luacheck.lua"
printf 'stds.veld = dofile("veld.luacheck.lua")\nstd = "lua51+veld"\n' >"$work/game/.luacheckrc"
cat >"$work/game/script/app.lua" <<'LUA'
local scene = DirectorExt:getMainScene()
local sprite = Sprite:create("images/star.png")
scene:addChild(sprite)
Sprite.setPosition(sprite, getRand(100), 10)
local pack = ProtoPack:create()
ProtoPack:release(pack)
print(tolua.type(sprite), xml.TAG, sim.frame(), ParticleSystemQuad.FOREVER, SDK_TYPE_NONE)
LUA
(cd "$work/game" && luacheck --no-color script) >"$work/lint" 2>&1 || fail "luacheck on right names: $(cat "$work/lint")"
cat >>"$work/game/script/app.lua" <<'LUA'
DirectorExt:getMainScen()
print(getRnd(3), Sprite.addChlid, sim.tuoch)
LUA
(cd "$work/game" && luacheck --no-color script) >"$work/lint" 2>&1 && fail "luacheck passes misspelt names"
for want in "8:1: accessing undefined field 'getMainScen' of global 'DirectorExt'" "9:7: accessing undefined variable 'getRnd'" \
    "9:18: accessing undefined field 'addChlid' of global 'Sprite'" "9:35: accessing undefined field 'tuoch' of global 'sim'"; do
    grep -qF "$want" "$work/lint" || fail "luacheck does not say: $want: $(cat "$work/lint")"
done

finish "veld-sim --api=luacheck and --api=luals"
