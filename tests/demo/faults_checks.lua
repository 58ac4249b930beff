-- Checks after each step of the faults session (examples/demo/session/faults.lua): the game says
-- what went wrong, keeps running, and loses no settings.
local T = require("check")
local net = require "script/net"
local settings = require "script/settings"
local ui = require "script/ui"

local after = {}

local function fileText(name)
    local buffer = read_file(name)
    return buffer and require("script/util").textOf(buffer) or nil
end

function after.start(game)
    T.eq(game.state.screen, "login")
end

function after.wrong_password(game)
    T.eq(game.state.screen, "login")
    T.eq(game.state.online, false)
    T.eq(net.state, "offline", "the connection is closed after a refused login")
    T.eq(game.state.loginMessage, "Wrong name or password.")
end

function after.refused(game)
    T.eq(game.state.screen, "lobby")
    T.ok(game.state.online)
end

function after.garbage(game)
    T.eq(net.reason, "the server sent data this game does not understand: a packet of unknown service 84 arrived")
    T.ok(game.state.online, "back online")
    T.eq(game.state.player.name, "alice", "the same player")
end

function after.reset(game)
    T.eq(net.reason, "the server closed the connection")
    T.ok(game.state.online)
end

function after.silent(game)
    T.eq(net.reason, "the server stopped answering")
    T.ok(game.state.online)
end

function after.slow_news(game)
    T.eq(game.state.news.status, "ok")
    T.eq(#game.state.news.items, 6)
end

function after.full_disk(game)
    T.eq(ui.toasts[#ui.toasts - 1], "Could not save your profile (is the disk full?)", "the failure was shown")
    T.eq(ui.toasts[#ui.toasts], "Welcome back, alice", "after it the welcome")
    T.ok(string.find(fileText("profile.txt") or "", "name=alice\n", 1, true), "the old profile is still there")
    T.eq(isFileExist("profile.tmp"), -1, "the failed temporary file is gone")
end

function after.read_only_db(game)
    T.eq(ui.toasts[#ui.toasts], "Could not save the setting (database error 8)")
    T.eq(settings.get("sound"), "off", "the setting holds for this run")
    local rows = GSQLiteExt:querySQL("select value from settings where key = 'sound'", "s")
    T.eq(rows.n, 0, "nothing was written")
end

function after.still_playing(game)
    T.eq(game.state.arena.status, "playing")
    T.eq(game.state.arena.caught, 1)
end

return require("session_checks")(after)
