-- luacheck's settings for the example games: Lua 5.1 and Veld's names, which
-- `veld-sim --api=luacheck > veld.luacheck.lua` writes (luacheck runs where that file is).
stds.veld = dofile("veld.luacheck.lua")
std = "lua51+veld"
