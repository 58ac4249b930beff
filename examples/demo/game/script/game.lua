-- The game's state and its flow between screens: start-up, logging in, the lobby, a lost
-- connection and coming back. Screens read `game.state` and call the functions here; the
-- scripted session of examples/demo/session reads the same state to check each step.
local protocol = require "script/protocol"
local net = require "script/net"
local settings = require "script/settings"
local ui = require "script/ui"
local util = require "script/util"

local game = {
    state = {
        screen = "start", -- "login" or "lobby"
        online = false, -- connected and logged in
        player = nil, -- { name, id, coins } once logged in
        loginMessage = "",
        background = false,
    },
    server = { host = "127.0.0.1", gamePort = 7001, httpPort = 7002 },
}

local ACCOUNT = protocol.ACCOUNT
local screens = {}
local pending -- the login waiting for the server's hello: { name, digest } or { name, token }
local resumeToken -- handed out at login, kept in memory only, to come back after a loss

-- Where the server is: "server.conf" in the writable directory (key=value lines) when present,
-- else the defaults above.
local function readServerConfig()
    local buffer = read_file("server.conf")
    if not buffer then return end
    for key, value in string.gmatch(util.textOf(buffer), "([%w_]+)=([^\n]*)") do
        if key == "host" then
            game.server.host = value
        elseif key == "game_port" then
            game.server.gamePort = tonumber(value) or game.server.gamePort
        elseif key == "http_port" then
            game.server.httpPort = tonumber(value) or game.server.httpPort
        end
    end
end

function game.httpBase()
    return string.format("http://%s:%d", game.server.host, game.server.httpPort)
end

---------------------------------------------------------------------------------------------------
-- Logging in. The password never leaves this function: the digest md5(name:password) proves it
-- together with the server's nonce, and only a resume token the server hands out is kept, in
-- memory, to come back after a lost connection.

-- The market channel's SDK: the build's channel (the desktop one here, which answers at once).
local channel

function game.login(name, password)
    if name == "" or password == "" then
        game.loginFailed("Type your name and your password.")
        return
    end
    local digest = getMd5(name .. ":" .. password, 32)
    -- The channel's account login comes first (on a phone its SDK may show its own screen and
    -- answer later); then the game server's.
    channel:sdkLogin(function(ok, account)
        if not ok then
            game.loginFailed("The store's account login failed.")
            return
        end
        game.state.channelAccount = account or ""
        pending = { name = name, digest = digest }
        game.state.loginMessage = "Connecting..."
        screens.login.refresh()
        net.connect(game.server.host, game.server.gamePort)
    end, "")
end

function game.loginFailed(message)
    pending = nil
    game.state.loginMessage = message
    print("[demo] login: " .. message)
    screens.login.refresh()
end

function game.reconnect()
    if net.state ~= "offline" or not game.state.player then return end
    pending = { name = game.state.player.name, token = resumeToken }
    screens.lobby.setConnection("Connecting...")
    net.connect(game.server.host, game.server.gamePort)
end

function game.logout()
    net.close()
    pending, resumeToken = nil, nil
    game.state.online, game.state.player = false, nil
    game.state.loginMessage = ""
    game.show("login")
end

net.on(ACCOUNT, ACCOUNT.HELLO, function(pack)
    local _, nonce, version = pack:readString(), pack:readString(), pack:readInt32()
    if version ~= protocol.VERSION then
        net.drop("the server speaks protocol " .. version .. ", this game " .. protocol.VERSION)
    elseif pending and pending.token then
        net.send(ACCOUNT, ACCOUNT.RESUME, { pending.name, pending.token })
    elseif pending then
        net.send(ACCOUNT, ACCOUNT.LOGIN, { pending.name, getMd5(nonce .. pending.digest, 32) })
    else
        net.close()
    end
end)

net.on(ACCOUNT, ACCOUNT.LOGIN_RESULT, function(pack)
    if not pending then return end -- an answer to no login of ours
    local code, message = pack:readInt32(), pack:readString()
    local resuming = pending and pending.token
    if code ~= protocol.LOGIN_OK then
        net.close()
        if resuming then
            -- The server forgot us: back to the login screen, the name filled in.
            game.logout()
            game.state.loginMessage = message
            screens.login.refresh()
        else
            game.loginFailed(message)
        end
        return
    end
    local id, coins, token = pack:readInt32(), pack:readInt32(), pack:readString()
    local name = pending.name
    pending, resumeToken = nil, token
    game.state.online = true
    game.state.loginMessage = ""
    if resuming then
        game.state.player.coins = coins
        ui.toast("Back online", ui.colour.good)
    else
        game.state.player = { name = name, id = id, coins = coins }
        local profile = settings.profile()
        profile.name = name
        settings.saveProfile()
        game.show("lobby")
    end
    screens.lobby.loggedIn(resuming)
end)

net.onLost = function(reason)
    local wasOnline = game.state.online
    game.state.online = false
    if wasOnline or (pending and pending.token) then
        -- In the lobby: keep playing offline, with a button to reconnect.
        screens.lobby.setConnection("Connection lost: " .. reason)
    else
        game.loginFailed("Cannot log in: " .. reason .. ".")
    end
end

---------------------------------------------------------------------------------------------------
-- Screens: layers of the runtime's root scene, one shown at a time (the root scene itself is
-- never replaced: it runs the network and the tick handlers).

function game.show(name)
    for screenName, screen in pairs(screens) do
        screen.layer:setVisible(screenName == name)
    end
    game.state.screen = name
    if screens[name].shown then screens[name].shown() end
end

function game.screen(name)
    return screens[name]
end

function game.start(scene)
    readServerConfig()
    channel = SDK:create(SDK_TYPE_NONE)
    channel:initSDK(function(ok)
        game.state.channelReady = ok
        if not ok then print("[demo] the store's SDK did not start") end
    end, "")

    local background = Sprite:create("images/bg.png")
    background:setPosition(ui.WIDTH / 2, ui.HEIGHT / 2)
    background:setScale(2) -- drawn at half size
    scene:addChild(background, -10)
    ui.init(scene)
    settings.setReporter(function(text) ui.toast(text, ui.colour.bad) end) -- toasts exist from here on
    settings.open()

    for _, name in ipairs({ "login", "lobby" }) do
        screens[name] = require("script/screens/" .. name)
        screens[name].create(game, scene)
    end

    -- Going to the background saves the profile (a phone may end a game in the background);
    -- coming back greets the player and lets the panels refresh what may be stale.
    DirectorExt:registerUnActive(function()
        game.state.background = true
        settings.saveProfile()
        print("[demo] to the background: profile saved")
    end)
    DirectorExt:registerOnActive(function()
        game.state.background = false
        print("[demo] back in the foreground")
        if game.state.screen == "lobby" then screens.lobby.cameBack() end
    end)

    game.show("login")
end

return game
