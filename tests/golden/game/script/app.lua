-- The reference scenes: VELD_SCENE names the one to build (script/scenes/<name>.lua). Each scene
-- is drawn at frame 3 unless it says otherwise with a field `frame`.
local name = os.getenv("VELD_SCENE") or "sprites"
local scene = DirectorExt:getMainScene()
local build = require("script/scenes/" .. name)
build(scene)
print("reference scene " .. name .. " built")
