-- Small helpers every screen uses: labels, buttons, panels and toasts, on the 480 x 320 design
-- resolution (points; GL coordinates, so y grows upwards from the bottom of the screen).
local settings = require "script/settings"

local ui = {}

ui.WIDTH, ui.HEIGHT = 480, 320
ui.LABEL_TAG = 1 -- a button's label among its children
ui.FONT = "" -- the empty font name is DejaVu Sans, the engine's own font: no font file to ship

ui.colour = {
    text = Color3B(236, 240, 248),
    dim = Color3B(150, 162, 190),
    accent = Color3B(255, 208, 80),
    good = Color3B(120, 220, 140),
    bad = Color3B(255, 120, 110),
}

-- A label whose position is the point given by `anchor` (default: its left middle).
function ui.label(parent, text, size, x, y, colour, anchor, box)
    local label
    if box then
        label = Label:create(text, ui.FONT, size, box, 0)
    else
        label = Label:create(text, ui.FONT, size)
    end
    label:setAnchorPoint(anchor or Point(0, 0.5))
    label:setPosition(x, y)
    label:setColor(colour or ui.colour.text)
    parent:addChild(label)
    return label
end

-- A plain coloured rectangle; its position is its lower-left corner.
function ui.panel(parent, x, y, width, height, colour, z)
    local panel = LayerColor:create(colour or Color4B(12, 18, 36, 200), width, height)
    panel:setPosition(x, y)
    parent:addChild(panel, z or 0)
    return panel
end

-- A button: an image item in `menu`, centred on x, y, with a label on it. `kind` is "wide"
-- (120 x 32, the default) or "tab" (76 x 30). onTap() runs on a tap (with a click when the
-- sound is on).
function ui.button(menu, text, x, y, onTap, kind)
    local image = kind == "tab" and "images/tab" or "images/button"
    local item = MenuItemImage:create(image .. ".png", image .. "_pressed.png")
    item:setPosition(x, y)
    local size = item:getContentSize()
    local label = ui.label(item, text, kind == "tab" and 12 or 14, size.width / 2, size.height / 2, ui.colour.text,
        Point(0.5, 0.5))
    label:setTag(ui.LABEL_TAG)
    item:registerScriptTapHandler(function()
        ui.click()
        onTap(item)
    end)
    menu:addChild(item)
    return item, label
end

-- Enables or disables a button made by ui.button; a disabled one shows its label dimmed.
function ui.setEnabled(item, enabled)
    item:setEnabled(enabled)
    local label = item:getChildByTag(ui.LABEL_TAG)
    if label then label:setColor(enabled and ui.colour.text or ui.colour.dim) end
end

-- A full-screen menu for a screen's buttons (a menu covers the window; its items are placed
-- in the menu's parent's coordinates because the menu sits at 0, 0).
function ui.menu(parent, z)
    local menu = Menu:create()
    menu:setPosition(0, 0)
    parent:addChild(menu, z or 10)
    return menu
end

-- The centre of a node in world coordinates: where a finger would tap it.
function ui.centre(node)
    local size = node:getContentSize()
    local anchor = node:getAnchorPoint()
    local parent = node:getParent()
    local x, y = node:getPosition()
    local centre = Point(x + size.width * (0.5 - anchor.x), y + size.height * (0.5 - anchor.y))
    if parent then centre = parent:convertToWorldSpace(centre) end
    return centre.x, centre.y
end

function ui.click()
    if settings.get("sound") == "on" then GAudio:playEffect("sounds/click.wav", false) end
end

---------------------------------------------------------------------------------------------------
-- Toasts: a short message under the top bar that fades out. One at a time: a toast asked for
-- while another shows waits for it. ui.toasts keeps the last 20 texts shown, oldest first.

local toastLayer
local toastShowing = false
local waitingToasts = {}
ui.toasts = {}

function ui.init(scene)
    toastLayer = Layer:create()
    scene:addChild(toastLayer, 100)
end

local function showToast(text, colour)
    toastShowing = true
    ui.toasts[#ui.toasts + 1] = text
    if #ui.toasts > 20 then table.remove(ui.toasts, 1) end
    local back = ui.panel(toastLayer, 90, 244, 300, 26, Color4B(0, 0, 0, 190))
    local label = ui.label(back, text, 12, 150, 13, colour or ui.colour.text, Point(0.5, 0.5))
    label:runAction(Sequence:create(DelayTime:create(2.0), FadeOut:create(0.5)))
    back:runAction(Sequence:create(DelayTime:create(2.0), FadeOut:create(0.5), CallFunc:create(function()
        back:removeFromParentAndCleanup(true)
        toastShowing = false
        local nextToast = table.remove(waitingToasts, 1)
        if nextToast then showToast(nextToast.text, nextToast.colour) end
    end)))
end

function ui.toast(text, colour)
    print("[demo] " .. text)
    if toastShowing then
        if #waitingToasts < 3 then waitingToasts[#waitingToasts + 1] = { text = text, colour = colour } end
    else
        showToast(text, colour)
    end
end

-- Whether a toast is on screen or waiting (the scripted session waits for none before a
-- screenshot).
function ui.toastShown()
    return toastShowing
end

return ui
