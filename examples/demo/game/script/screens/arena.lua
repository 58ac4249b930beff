-- The arena: stars appear one after another; catch three in a row before each fades to win.
-- A win plays the trophy animation and a burst of sparks, and the score goes to the server,
-- which adds it to the leaderboard and answers with the coins won.
--
-- The rules (where stars appear, how long they wait, the points) are the encoded module
-- script/arena_rules.lua, loaded at start-up through GameLoader's asynchronous path.
local assets = require "script/assets"
local net = require "script/net"
local protocol = require "script/protocol"
local settings = require "script/settings"
local ui = require "script/ui"

local arena = {}
local RANKING = protocol.RANKING
local FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_HEIGHT = 8, 44, 464, 200
local CATCH_RADIUS = 26
local game, rules, field, info, scoreLabel, star, startButton, ticker
local effects = {} -- the trophy and the sparks of the last win

local function setInfo(text, colour)
    info:setString(text)
    info:setColor(colour or ui.colour.text)
end

local function clearEffects()
    for _, node in ipairs(effects) do node:removeFromParentAndCleanup(true) end
    effects = {}
end

local function stopTicker()
    if ticker then
        Director:sharedDirector():getScheduler():unscheduleScriptEntry(ticker)
        ticker = nil
    end
end

local function showStar()
    local a = game.state.arena
    local x, y = rules.spot(a.round, a.caught)
    star:setPosition(x, y)
    star:setScale(1)
    star:setVisible(true)
    star:stopAllActions()
    star:runAction(ScaleTo:create(rules.starSeconds, 0.4)) -- it shrinks while it waits
    a.starAge = 0
end

local function lose()
    local a = game.state.arena
    stopTicker()
    star:setVisible(false)
    star:stopAllActions()
    a.status = "lost"
    setInfo("Too slow! " .. a.caught .. " of " .. rules.stars .. " stars. Tap Start to try again.", ui.colour.bad)
end

local function win()
    local a = game.state.arena
    stopTicker()
    star:setVisible(false)
    a.status = "won"
    a.result = nil
    setInfo("You won with " .. a.score .. " points!", ui.colour.good)

    local trophy = GAnimateSprite:create("images/trophy.plist", 0.08, false)
    trophy:setPosition(FIELD_WIDTH / 2, FIELD_HEIGHT / 2 + 10)
    trophy:setScale(2)
    field:addChild(trophy, 5)
    trophy:playForever()
    -- Preset 0 (any number but 1 to 3) is a burst in every colour.
    local sparks = GParticle:create(0, 150, 0.8, 1.2, 0, 0, "images/spark.png")
    sparks:setPosition(FIELD_WIDTH / 2, FIELD_HEIGHT / 2 + 10)
    field:addChild(sparks, 6)
    effects = { trophy, sparks }
    -- The sparks leave their parent by themselves once they are done; forget them then.
    sparks:registerScriptHandler(function(event)
        if event == "exit" then effects[2] = nil end
    end)
    if settings.get("sound") == "on" then GAudio:playEffect("sounds/win.wav", false) end

    if not net.send(RANKING, RANKING.WIN, { a.score }) then
        setInfo("You won with " .. a.score .. " points, but the score could not be sent: offline.", ui.colour.bad)
    end
end

local function tick(dt)
    local a = game.state.arena
    a.starAge = a.starAge + dt
    if a.starAge > rules.starSeconds then lose() end
end

function arena.start()
    if not rules then return end
    clearEffects()
    local a = game.state.arena
    a.round, a.caught, a.score, a.status = a.round + 1, 0, 0, "playing"
    scoreLabel:setString("")
    setInfo("Catch the star!")
    showStar()
    stopTicker()
    ticker = Director:sharedDirector():getScheduler():scheduleScriptFunc(tick, 0, false)
end

-- Where the star is on screen, or nil: what the player (or the scripted session) aims at.
function arena.starPosition()
    if not star:isVisible() then return nil end
    return ui.centre(star)
end

local function touched(phase, x, y)
    local a = game.state.arena
    if phase ~= "began" or a.status ~= "playing" or not arena.layer:isVisible() then return false end
    local touch = field:convertToNodeSpace(Point(x, y))
    local sx, sy = star:getPosition()
    if (touch.x - sx) ^ 2 + (touch.y - sy) ^ 2 > CATCH_RADIUS ^ 2 then return false end
    a.caught = a.caught + 1
    a.score = a.score + rules.points(a.starAge)
    scoreLabel:setString(a.score .. " points")
    if a.caught >= rules.stars then win() else showStar() end
    return true
end

function arena.create(theGame, parent)
    game = theGame
    game.state.arena = { status = "waiting", round = 0, caught = 0, score = 0 }
    arena.layer = Layer:create()
    parent:addChild(arena.layer)
    info = ui.label(arena.layer, "The arena opens once its rules are loaded...", 12, 12, 266, ui.colour.dim, nil,
        Size(340, 0))
    startButton = ui.button(ui.menu(arena.layer), "Start", 410, 264, arena.start)
    ui.setEnabled(startButton, false)
    arena.startButton = startButton

    field = ui.panel(arena.layer, FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_HEIGHT, Color4B(10, 14, 34, 200))
    scoreLabel = ui.label(field, "", 13, 8, FIELD_HEIGHT - 12, ui.colour.accent)
    star = Sprite:create()
    star:setVisible(false)
    field:addChild(star, 2)
    assets.whenIcons(function() star:setDisplayFrame(assets.icon("star.png")) end)
    field:setTouchEnabled(true)
    field:registerScriptTouchHandler(touched)

    GameLoader:executeFile_Async("script/arena_rules.lua", function(name)
        rules = package.loaded["script/arena_rules"]
        if type(rules) ~= "table" then
            rules = nil
            game.state.arena.status = "missing"
            setInfo("The arena's rules (" .. name .. ") are missing from the writable directory.", ui.colour.bad)
            print("[demo] arena: " .. name .. " did not load (it ships encoded in the writable directory)")
            return
        end
        game.state.arena.status = "idle"
        setInfo("Catch " .. rules.stars .. " stars in a row before they fade. Tap Start.")
        ui.setEnabled(startButton, true)
    end, true)
end

-- Leaving the arena ends a round and its effects.
function arena.hidden()
    local a = game.state.arena
    if a.status == "playing" then lose() end
    clearEffects()
end

net.on(RANKING, RANKING.WIN_RESULT, function(pack)
    local accepted, total, coins = pack:readInt32(), pack:readInt32(), pack:readInt32()
    local a, player = game.state.arena, game.state.player
    a.result = { accepted = accepted == 1, total = total, coins = coins }
    if accepted ~= 1 then
        setInfo("The server did not count this win.", ui.colour.bad)
        return
    end
    player.coins = player.coins + coins
    player.score = total
    game.screen("lobby").refreshPlayer()
    setInfo(string.format("You won %d points and %d coins! Your total: %d.", a.score, coins, total), ui.colour.good)
    local profile = settings.profile()
    profile.wins = profile.wins + 1
    profile.best = math.max(profile.best, a.score)
    settings.saveProfile()
end)

return arena
