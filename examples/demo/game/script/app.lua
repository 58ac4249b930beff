-- Veld demo: a small online game (login, chat, bag, leaderboard, news, an arena) against the
-- demo server of tools/demo_server.py. `make run` starts the server and plays a scripted session;
-- see README.md, "Your first game", for how the pieces fit.
local assets = require "script/assets"
local game = require "script/game"

assets.load()
game.start(DirectorExt:getMainScene())

-- Under veld-sim a scripted session may drive the game (make run and the tests choose one); it
-- lives outside the game's folder and is found through LUA_PATH.
local session = os.getenv("VELD_DEMO_SESSION")
if sim and session and session ~= "" then
    require(session)
end
