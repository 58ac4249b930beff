-- The lobby: a top bar (player, coins, connection), one panel at a time in the middle (chat,
-- bag, ranks, news, arena, options) and the tabs that choose it. When the connection is lost a
-- banner says why and offers to reconnect; the panels keep working offline with what they have.
local net = require "script/net"
local ui = require "script/ui"

local lobby = { tabs = {}, panels = {} }
local game, nameLabel, coinsLabel, statusLabel, banner, bannerText
local PANELS = { "chat", "bag", "ranks", "news", "arena", "options" }
local TITLES = { chat = "Chat", bag = "Bag", ranks = "Ranks", news = "News", arena = "Arena", options = "Options" }
local tutorial

-- The panels are built while the login screen is up, one a frame, so that no frame of the start
-- pays for all of them; showing the lobby builds what is left at once.
local unbuilt = {}

local function buildNext()
    local name = table.remove(unbuilt, 1)
    if not name then return false end
    local panel = require("script/screens/" .. name)
    panel.create(game, lobby.layer) -- each builds its own layer in the content area (8, 40, 464 x 240)
    panel.layer:setVisible(false)
    lobby.panels[name] = panel
    return true
end

function lobby.create(theGame, scene)
    game = theGame
    local layer = Layer:create()
    lobby.layer = layer
    scene:addChild(layer)

    local bar = ui.panel(layer, 0, 284, 480, 36, Color4B(8, 12, 28, 230), 5)
    local logo = Sprite:create("images/logo.png")
    logo:setScale(0.25)
    logo:setPosition(20, 18)
    bar:addChild(logo)
    nameLabel = ui.label(bar, "", 14, 40, 18)
    coinsLabel = ui.label(bar, "", 14, 300, 18, ui.colour.accent)
    statusLabel = ui.label(bar, "", 12, 470, 18, ui.colour.good, Point(1, 0.5))

    -- Over the top bar while the connection is down, so that it hides none of a panel's buttons.
    banner = ui.panel(layer, 0, 284, 480, 36, Color4B(130, 34, 44, 255), 6)
    bannerText = ui.label(banner, "", 11, 8, 18, ui.colour.text, nil, Size(340, 0))
    lobby.reconnectButton = ui.button(ui.menu(banner), "Reconnect", 412, 18, function() game.reconnect() end)
    banner:setVisible(false)

    local tabs = ui.menu(layer, 20)
    for i, name in ipairs(PANELS) do
        local select = function() lobby.select(name) end
        lobby.tabs[name] = ui.button(tabs, TITLES[name], 40 + (i - 1) * 80, 18, select, "tab")
        unbuilt[i] = name
    end
    local builder
    builder = DirectorExt:registerTickHandle(function()
        if not buildNext() then DirectorExt:unregisterTickHandle(builder) end
    end, 0)
end

function lobby.select(name)
    for panelName, panel in pairs(lobby.panels) do
        local visible = panelName == name
        if panel.layer:isVisible() and not visible and panel.hidden then panel.hidden() end
        panel.layer:setVisible(visible)
        lobby.tabs[panelName]:getNormalImage():setColor(visible and ui.colour.accent or Color3B(255, 255, 255))
    end
    game.state.panel = name
    if lobby.panels[name].shown then lobby.panels[name].shown() end
    if tutorial then tutorial.tapped(name) end
end

function lobby.shown()
    while buildNext() do end
    lobby.select(game.state.panel or "chat")
end

-- After a login (or a resume after a loss): the panels fetch what they show.
function lobby.loggedIn(resuming)
    lobby.setConnection(nil)
    lobby.refreshPlayer()
    for _, panel in pairs(lobby.panels) do
        if panel.loggedIn then panel.loggedIn(resuming) end
    end
    if not resuming then
        tutorial = require "script/screens/tutorial"
        if not tutorial.start(game, lobby) then tutorial = nil end
    end
end

function lobby.tutorialDone()
    tutorial = nil
end

function lobby.refreshPlayer()
    local player = game.state.player
    nameLabel:setString(player.name)
    coinsLabel:setString(player.coins .. " coins")
end

-- text: why the connection is down (the banner shows it), or nil when it is up again.
function lobby.setConnection(text)
    banner:setVisible(text ~= nil)
    if text then bannerText:setString(text) end
    ui.setEnabled(lobby.reconnectButton, net.state == "offline")
    statusLabel:setString(text and (net.state == "connecting" and "connecting" or "offline") or "online")
    statusLabel:setColor(text and ui.colour.bad or ui.colour.good)
    for _, panel in pairs(lobby.panels) do
        if panel.connectionChanged then panel.connectionChanged(text == nil) end
    end
end

-- Back from the background. Had the connection gone meanwhile, its events arrive in the next
-- frames like any other, and the banner shows it.
function lobby.cameBack()
    ui.toast("Welcome back, " .. game.state.player.name)
    for _, panel in pairs(lobby.panels) do
        if panel.cameBack then panel.cameBack() end
    end
end

function lobby.bannerShown()
    return banner:isVisible()
end

return lobby
