-- Checks of the game's state after each step of the tour (examples/demo/session/tour.lua): what
-- the screens hold, what reached the server and came back, and what was kept on the device.
local T = require("check")
local net = require "script/net"
local settings = require "script/settings"


-- The text of a file of the writable directory, or nil.
local function fileText(name)
    local buffer = read_file(name)
    if not buffer then return nil end
    return require("script/util").textOf(buffer)
end

local function savedSetting(key)
    local rows = GSQLiteExt:querySQL("select value from settings where key = '" .. key .. "'", "s")
    return rows.n == 1 and rows["0"].value or nil
end

local function stripped(field)
    return (string.gsub(field:getString(), "|$", ""))
end

local after = {}

function after.start(game)
    T.eq(game.state.screen, "login")
    T.eq(game.state.channelReady, true, "the desktop channel's SDK started")
    T.eq(game.state.arena.status, "idle", "the encoded rules ran")
    T.eq(type(package.loaded["script/arena_rules"]), "table")
    T.eq(net.state, "offline")
    T.eq(settings.get("sound"), "on", "the default settings")
    T.eq(settings.get("tutorial"), "new")
    T.eq(fileText("profile.txt"), nil, "no profile yet")
end

function after.type(game)
    local login = game.screen("login")
    T.eq(stripped(login.name), "alice")
    T.ok(login.password:getPwd(), "the password field shows stars")
    T.eq(stripped(login.password), "wonderland")
end

function after.login(game)
    local login = game.screen("login")
    T.eq(game.state.screen, "lobby")
    T.ok(game.state.online)
    T.eq(game.state.player.name, "alice")
    T.eq(game.state.player.coins, 120)
    T.eq(game.state.channelAccount, "", "the desktop channel logs in with no account texts")
    T.eq(stripped(login.password), "", "the password is not kept in its field")
    T.eq(game.state.inventory.total, 300)
    T.eq(#game.state.inventory.items, 300)
    T.eq(game.state.inventory.items[300].name, "Ring +25", "the last page arrived")
    T.eq(#game.state.ranks, 6)
    T.eq(game.state.ranks[1].name, "carol")
    local chat = game.screen("lobby").panels.chat
    T.eq(#chat.lines, 4, "three lines of history and the join")
    T.eq(chat.lines[4].text, "<font color=ffd050>alice<\\font> joined the room", "a system line's markup")
    T.eq(game.state.tutorial.tab, "chat")
    T.ok(string.find(fileText("profile.txt") or "", "name=alice\n", 1, true), "the profile keeps the name")
end

function after.tutorial(game)
    T.eq(game.state.tutorial, nil)
    T.eq(settings.get("tutorial"), "done")
    T.eq(savedSetting("tutorial"), "done", "kept in client.db")
    for name, tab in pairs(game.screen("lobby").tabs) do T.ok(tab:isEnabled(), name .. " works again") end
end

function after.chat(game)
    local chat = game.screen("lobby").panels.chat
    local lines = chat.lines
    T.eq(lines[#lines - 1].from, "alice")
    T.eq(lines[#lines - 1].text, "Hello everyone!")
    T.eq(lines[#lines].from, "Mira")
    T.eq(stripped(chat.input), "", "the field is emptied once the line is sent")
    T.eq(chat.view:cellAtIndex(#lines - 1) ~= nil, true, "the newest line has its cell")
end

function after.bag(game)
    local inventory = game.state.inventory
    T.ok(inventory.selected and inventory.selected > 5, "an item below the first screen is selected")
    local table = game.screen("lobby").panels.bag.view:getChildren()[1]
    T.ok(table:getContentOffset().y > table:minContainerOffset().y, "the bag scrolled")
end

function after.arena(game)
    local arena, result = game.state.arena, game.state.arena.result
    T.eq(arena.status, "won")
    T.eq(arena.caught, 3)
    T.ok(arena.score >= 150 and arena.score <= 300, "three stars' points")
    T.ok(result.accepted, "the server counted the win")
    T.eq(result.coins, math.floor(arena.score / 10))
    T.eq(game.state.player.coins, 120 + result.coins)
    T.eq(settings.profile().wins, 1)
    T.eq(settings.profile().best, arena.score)
    T.ok(string.find(fileText("profile.txt") or "", "wins=1\nbest=" .. arena.score, 1, true), "the profile file")
end

function after.ranks(game)
    local mine
    for _, row in ipairs(game.state.ranks) do
        if row.name == "alice" then mine = row end
    end
    T.ok(mine ~= nil, "alice is on the board")
    T.eq(mine and mine.score, game.state.arena.result.total)
end

function after.news(game)
    T.eq(game.state.news.status, "ok")
    T.eq(#game.state.news.items, 6)
    T.eq(game.state.news.items[1].title, "Server maintenance")
    T.eq(game.screen("lobby").panels.news.scrolled(), 40, "the drag moved the text")
end

function after.background(game)
    T.eq(game.state.background, false)
    T.ok(game.state.online, "still online")
end

function after.lost(game)
    T.eq(game.state.online, false)
    T.eq(net.state, "offline")
    T.eq(net.reason, "the server closed the connection")
    T.ok(game.screen("lobby").bannerShown())
    T.eq(game.state.inventory.total, 300, "the bag stays while offline")
end

function after.reconnect(game)
    T.ok(game.state.online)
    T.eq(net.state, "online")
    T.eq(game.state.player.name, "alice")
    T.eq(game.state.player.coins, 120 + game.state.arena.result.coins, "the server kept the coins")
    T.ok(not game.screen("lobby").bannerShown())
end

function after.options(game)
    T.eq(settings.get("sound"), "off")
    T.eq(savedSetting("sound"), "off")
end

function after.logout(game)
    T.eq(game.state.screen, "login")
    T.eq(net.state, "offline")
    T.eq(game.state.player, nil)
    T.eq(stripped(game.screen("login").name), "alice", "the name stays for the next login")
end

return require("session_checks")(after)
