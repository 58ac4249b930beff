-- The scripted session `make run` plays (and `make test` checks): log in, the tutorial, chat,
-- scroll the bag, win in the arena, the leaderboard and the news, background and foreground, a
-- lost connection and the reconnect, the options, logging out. About 30 seconds of game time.
local assets = require "script/assets"
local game = require "script/game"
local http = require "script/http"
local driver = require "driver"

local step, wait, seconds, frames = driver.step, driver.waitFor, driver.seconds, driver.frames
local function screen(name) return game.screen(name) end
local function lobby() return game.screen("lobby") end
local function panel(name) return lobby().panels[name] end

step("start", "Start", function()
    wait("login screen", function() return game.state.screen == "login" end)
    wait("icons", function() return assets.iconsReady end)
    wait("arena rules", function() return game.state.arena and game.state.arena.status ~= "waiting" end)
    return "the login screen; icons and the encoded arena rules loaded"
end)

step("type", "Type the name and the password", function()
    seconds(0.5)
    driver.type(screen("login").name, "alice")
    seconds(0.5)
    driver.type(screen("login").password, "wonderland")
    seconds(0.5)
    driver.shot("01_login")
    return "alice / " .. string.gsub(screen("login").password:getString(), ".", "*")
end)

step("login", "Log in", function()
    driver.tapNode(screen("login").button)
    wait("lobby", function() return game.state.screen == "lobby" and game.state.online end)
    wait("inventory", function() return game.state.inventory.total > 0 end)
    wait("leaderboard", function() return #game.state.ranks > 0 end)
    wait("chat history", function() return #panel("chat").lines >= 4 end)
    seconds(0.5)
    driver.shot("02_tutorial")
    return string.format("logged in as %s with %d coins; %d items, %d ranks; the tutorial lights Chat",
        game.state.player.name, game.state.player.coins, game.state.inventory.total, #game.state.ranks)
end)

step("tutorial", "Follow the tutorial", function()
    for _, tab in ipairs({ "chat", "bag", "arena" }) do
        wait("tutorial step over " .. tab, function() return game.state.tutorial and game.state.tutorial.tab == tab end)
        seconds(0.6)
        driver.tapNode(lobby().tabs[tab])
    end
    wait("end of the tutorial", function() return game.state.tutorial == nil end)
    return "three steps, then the tutorial is marked done"
end)

step("chat", "Chat", function()
    driver.tapNode(lobby().tabs.chat)
    seconds(0.3)
    driver.type(panel("chat").input, "Hello everyone!")
    seconds(0.5)
    driver.tapNode(panel("chat").sendButton)
    wait("the bot's answer", function()
        local lines = panel("chat").lines
        return lines[#lines].from == "Mira"
    end)
    seconds(0.5)
    driver.shot("03_chat")
    return #panel("chat").lines .. " lines, the last from Mira"
end)

step("bag", "Scroll the bag", function()
    driver.tapNode(lobby().tabs.bag)
    seconds(0.5)
    local table = panel("bag").view:getChildren()[1]
    driver.drag(240, 80, 0, 160, 8)
    wait("the bag to settle", function() return not table:isDecelerating() and not table:isDragging() end)
    seconds(0.5)
    driver.tap(240, 150)
    wait("a selected item", function() return game.state.inventory.selected ~= nil end)
    seconds(0.5)
    driver.shot("04_bag")
    local item = game.state.inventory.items[game.state.inventory.selected + 1]
    return string.format("scrolled to item %d of %d: %s x%d", game.state.inventory.selected + 1,
        game.state.inventory.total, item.name, item.count)
end)

step("arena", "Win in the arena", function()
    driver.tapNode(lobby().tabs.arena)
    seconds(0.5)
    driver.tapNode(panel("arena").startButton)
    for _ = 1, 3 do
        wait("a star", function() return panel("arena").starPosition() ~= nil end)
        frames(12) -- half a second to aim
        driver.tap(panel("arena").starPosition())
    end
    wait("the win", function() return game.state.arena.status == "won" end)
    local won = sim.frame()
    wait("the server's answer", function() return game.state.arena.result ~= nil end)
    frames(won + 24 - sim.frame()) -- the effects one second in, whatever the network's speed
    driver.shot("05_win")
    seconds(1)
    local result = game.state.arena.result
    return string.format("3 stars, %d points, +%d coins (total score %d)", game.state.arena.score, result.coins,
        result.total)
end)

step("ranks", "The leaderboard", function()
    driver.tapNode(lobby().tabs.ranks)
    driver.tapNode(panel("ranks").refreshButton)
    wait("alice on the board", function()
        for _, row in ipairs(game.state.ranks) do
            if row.name == "alice" and row.score == game.state.player.score then return true end
        end
    end)
    seconds(0.5)
    driver.shot("06_ranks")
    for _, row in ipairs(game.state.ranks) do
        if row.name == "alice" then return string.format("alice is #%d with %d points", row.rank, row.score) end
    end
end)

step("news", "Read the news", function()
    driver.tapNode(lobby().tabs.news)
    wait("news", function() return game.state.news.status == "ok" end)
    seconds(0.5)
    driver.drag(240, 100, 0, 40, 6)
    seconds(0.5)
    driver.shot("07_news")
    return #game.state.news.items .. " items over HTTP, scrolled by " .. panel("news").scrolled() .. " points"
end)

step("background", "Background and foreground", function()
    sim.background()
    sim.foreground() -- veld-sim delivers both at the start of the next frame
    wait("the way back", function() return not game.state.background end)
    seconds(2.6) -- the welcome-back toast
    return "the profile was saved on the way out"
end)

step("lost", "Lose the connection", function()
    http.get(game.httpBase(), "control/reset", 5, function() end) -- the server resets every connection
    wait("the lost connection", function() return lobby().bannerShown() end)
    seconds(0.5)
    driver.shot("08_offline")
    return "the banner says: " .. (require "script/net").reason
end)

step("reconnect", "Reconnect", function()
    driver.tapNode(lobby().reconnectButton)
    wait("the way back online", function() return game.state.online end)
    seconds(2.6) -- the back-online toast
    return "resumed as " .. game.state.player.name .. " with the token of the first login"
end)

step("options", "Turn the sound off", function()
    driver.tapNode(lobby().tabs.options)
    seconds(0.5)
    driver.tapNode(panel("options").soundButton)
    seconds(1)
    return "sound " .. require("script/settings").get("sound") .. ", kept in client.db"
end)

step("logout", "Log out", function()
    driver.tapNode(panel("options").logoutButton)
    wait("the login screen", function() return game.state.screen == "login" end)
    seconds(1.5)
    return "back on the login screen, the name kept: " .. string.gsub(screen("login").name:getString(), "|$", "")
end)

driver.run()
