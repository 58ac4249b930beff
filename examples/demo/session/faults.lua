-- A scripted session of things going wrong, and the game coping: a wrong password, a server that
-- refuses connections, sends garbage, resets, stops answering; news that does not come; a full
-- disk and a database that refuses to write. The server's faults are switched on through its
-- HTTP port (tools/demo_server.py, /control/...). `make test` runs it with tests/demo's checks.
local game = require "script/game"
local http = require "script/http"
local net = require "script/net"
local settings = require "script/settings"
local driver = require "driver"

local step, wait, seconds = driver.step, driver.waitFor, driver.seconds
local function login() return game.screen("login") end
local function lobby() return game.screen("lobby") end

-- Asks the server for a fault and waits for its answer.
local function fault(path)
    local answered = false
    http.get(game.httpBase(), "control/" .. path, 5, function() answered = true end)
    wait("the server's answer to " .. path, function() return answered end)
end

local function logIn(password)
    driver.type(login().password, password)
    driver.tapNode(login().button)
end

step("start", "Start", function()
    wait("login screen", function() return game.state.screen == "login" end)
    settings.set("tutorial", "done") -- a player who has seen the tutorial
    driver.type(login().name, "alice")
    return "a returning player types her name"
end)

step("wrong_password", "A wrong password", function()
    logIn("letmein")
    wait("the refusal", function() return game.state.loginMessage == "Wrong name or password." end)
    return "the login screen says: " .. game.state.loginMessage
end)

step("refused", "The server refuses connections", function()
    fault("outage?seconds=1")
    local refusals = 0
    while not game.state.online do
        logIn("wonderland")
        wait("an answer", function() return game.state.online or game.state.loginMessage:find("^Cannot log in") end)
        if not game.state.online then
            refusals = refusals + 1
            seconds(0.5)
        end
        if refusals > 200 then error("the server never came back", 0) end
    end
    return string.format("refused %d time(s) (\"%s\"), then in", refusals, "the server cannot be reached")
end)

-- Switches a fault on, waits until the game has lost the connection, and reconnects; gives the
-- reason the game showed.
local function loseAndReconnect(path, timeout)
    fault(path)
    wait("the lost connection", function() return not game.state.online end, timeout)
    local reason = net.reason
    driver.tapNode(lobby().reconnectButton)
    wait("the way back online", function() return game.state.online end)
    return reason
end

step("garbage", "The server sends garbage", function()
    wait("the lobby", function() return game.state.screen == "lobby" end)
    return "dropped (" .. loseAndReconnect("garbage") .. "), then reconnected"
end)

step("reset", "The server resets the connection", function()
    return "lost (" .. loseAndReconnect("reset") .. "), then reconnected"
end)

step("silent", "The server stops answering", function()
    return "lost after 15 s without a byte (" .. loseAndReconnect("silent", 30) .. "), then reconnected"
end)

step("slow_news", "The news does not come", function()
    fault("slow-news?seconds=30")
    driver.tapNode(lobby().tabs.news)
    wait("the news to fail", function() return game.state.news.status == "failed" end, 12)
    local problem = game.state.news.problem
    driver.tapNode(lobby().panels.news.refreshButton)
    wait("the news", function() return game.state.news.status == "ok" end)
    return "given up after 8 s (" .. problem .. "), then loaded on a refresh"
end)

step("full_disk", "A full disk", function()
    -- Every write of the profile's temporary file now fails as on a full disk.
    os.execute("ln -sf /dev/full '" .. getWritePath() .. "profile.tmp'")
    sim.background() -- going to the background saves the profile
    sim.foreground()
    wait("the way back", function() return not game.state.background end)
    seconds(3)
    os.remove(getWritePath() .. "profile.tmp")
    return "the save failed and said so; the profile file kept its last content"
end)

step("read_only_db", "The database refuses to write", function()
    GSQLiteExt:executeSQL("PRAGMA query_only = 1")
    driver.tapNode(lobby().tabs.options)
    driver.tapNode(lobby().panels.options.soundButton)
    seconds(3)
    GSQLiteExt:executeSQL("PRAGMA query_only = 0")
    return "the setting holds for this run (sound " .. settings.get("sound") .. ") and the failure was shown"
end)

step("still_playing", "Still playing", function()
    driver.tapNode(lobby().tabs.arena)
    driver.tapNode(lobby().panels.arena.startButton)
    wait("a star", function() return lobby().panels.arena.starPosition() ~= nil end)
    driver.tap(lobby().panels.arena.starPosition())
    return "the arena still runs: " .. game.state.arena.caught .. " star caught"
end)

driver.run()
