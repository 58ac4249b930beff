-- The engine's searcher finds "script/helper" in the packaged assets, as on the phone; Lua's own
-- searcher must not find "script.helper" as ./script/helper.lua wherever veld-sim was started.
print("dotted: " .. tostring((pcall(require, "script.helper"))))
print("slashed: " .. tostring(require("script/helper")))
print("io.open: " .. tostring(io.open("script/helper.lua") ~= nil))
sim.quit(0)
