-- The first-login tutorial: the screen dims except for a hole over the tab to tap next, with a
-- line saying why. Only that tab works while a step shows; tapping it moves on. At the end the
-- tutorial is marked done in the settings.
local settings = require "script/settings"
local ui = require "script/ui"

local tutorial = {}
local STEPS = {
    { tab = "chat", text = "This is the chat room: say hello to the others." },
    { tab = "bag", text = "Your items are in the bag." },
    { tab = "arena", text = "Win coins in the arena: tap Arena." },
}
local game, lobby, cover, step

local function showStep()
    if cover then cover:removeFromParentAndCleanup(true) end
    local current = STEPS[step]
    for name, tab in pairs(lobby.tabs) do ui.setEnabled(tab, name == current.tab) end

    local tab = lobby.tabs[current.tab]
    local x, y = tab:getPosition()
    local size = tab:getContentSize()
    cover = GStencilLayer:create(Color4B(0, 0, 0, 190), ui.WIDTH, ui.HEIGHT)
    -- A hole must lie inside the cover to cut it: the tabs at the edges are clamped to it.
    local left, bottom = math.max(0, x - size.width / 2 - 3), math.max(0, y - size.height / 2 - 3)
    local right, top = math.min(ui.WIDTH, x + size.width / 2 + 3), math.min(ui.HEIGHT, y + size.height / 2 + 3)
    cover:addStencilRegion(Rect(left, bottom, right - left, top - bottom))
    cover:fresh()
    DirectorExt:getMainScene():addChild(cover, 50)

    local box = ui.panel(cover, 60, 120, 360, 60, Color4B(20, 30, 60, 240))
    ui.label(box, current.text, 14, 180, 38, ui.colour.accent, Point(0.5, 0.5))
    ui.label(box, "Step " .. step .. " of " .. #STEPS .. ": tap the lit tab", 11, 180, 16, ui.colour.dim,
        Point(0.5, 0.5))
    game.state.tutorial = { step = step, tab = current.tab }
end

-- Starts the tutorial unless it ran already; true when it started.
function tutorial.start(theGame, theLobby)
    game, lobby = theGame, theLobby
    if settings.get("tutorial") == "done" then return false end
    step = 1
    showStep()
    return true
end

-- The lobby tells every tab tap; the lit one moves the tutorial on.
function tutorial.tapped(name)
    if not step or name ~= STEPS[step].tab then return end
    step = step + 1
    if step <= #STEPS then
        showStep()
        return
    end
    cover:removeFromParentAndCleanup(true)
    cover, step = nil, nil
    game.state.tutorial = nil
    for _, tab in pairs(lobby.tabs) do ui.setEnabled(tab, true) end
    settings.set("tutorial", "done")
    lobby.tutorialDone()
end

return tutorial
