-- The bag: the player's inventory (a few hundred items) in a recycling table view. Only the
-- rows in sight exist; a row that scrolls out is handed back to be filled with another item.
local assets = require "script/assets"
local net = require "script/net"
local protocol = require "script/protocol"
local ui = require "script/ui"

local bag = {}
local INVENTORY = protocol.INVENTORY
local ROW_WIDTH, ROW_HEIGHT = 464, 34
local ICON, NAME, COUNT, BACK = 1, 2, 3, 4 -- tags of a row's children
local game, view, header
local incoming = {} -- pages still arriving

local function describe(item)
    return string.format("%s  x%d", item.name, item.count)
end

local function fill(cell, index, isNew)
    local item = game.state.inventory.items[index + 1]
    if isNew then
        ui.panel(cell, 0, 1, ROW_WIDTH, ROW_HEIGHT - 2, Color4B(255, 255, 255, 255)):setTag(BACK)
        local icon = Sprite:create()
        icon:setPosition(22, ROW_HEIGHT / 2)
        icon:setTag(ICON)
        cell:addChild(icon)
        ui.label(cell, "", 13, 44, ROW_HEIGHT / 2):setTag(NAME)
        ui.label(cell, "", 13, ROW_WIDTH - 12, ROW_HEIGHT / 2, ui.colour.accent, Point(1, 0.5)):setTag(COUNT)
    end
    local back = cell:getChildByTag(BACK)
    back:setColor(index % 2 == 0 and Color3B(24, 34, 64) or Color3B(16, 24, 48))
    back:setOpacity(index == game.state.inventory.selected and 255 or 200)
    local frame = assets.icon(item.icon)
    local icon = cell:getChildByTag(ICON)
    icon:setVisible(frame ~= nil)
    if frame then icon:setDisplayFrame(frame) end
    cell:getChildByTag(NAME):setString(item.name)
    cell:getChildByTag(COUNT):setString("x" .. item.count)
    return cell
end

function bag.create(theGame, parent)
    game = theGame
    game.state.inventory = { total = 0, items = {}, selected = nil }
    bag.layer = Layer:create()
    parent:addChild(bag.layer)
    header = ui.label(bag.layer, "Your bag is on its way...", 13, 12, 266, ui.colour.dim)

    view = GTableViewDelegate:create(kScrollViewDirectionVertical, Size(ROW_WIDTH, 212), nil)
    view:scriptFuncNumberOfCells(function() return #game.state.inventory.items end)
    view:scriptFuncCellSizeForTable(function() return ROW_WIDTH, ROW_HEIGHT end)
    view:scriptFuncTableCellAtIndex(fill)
    view:scriptFuncTableCellTouched(function(cell)
        local inventory = game.state.inventory
        local previous = inventory.selected
        inventory.selected = cell:getIdx()
        header:setString("Selected: " .. describe(inventory.items[inventory.selected + 1]))
        header:setColor(ui.colour.text)
        if previous then view:updateCellAtIndex(previous) end
        view:updateCellAtIndex(inventory.selected)
    end)
    view:setPosition(8, 42)
    bag.layer:addChild(view)
    bag.view = view

    assets.whenIcons(function() view:reloadData() end)
end

function bag.loggedIn()
    incoming = {}
    net.send(INVENTORY, INVENTORY.LIST)
end

-- The inventory comes in pages; the view is filled once the last one is in.
net.on(INVENTORY, INVENTORY.PAGE, function(pack)
    -- Counts from the network are bounded, so a broken packet cannot make the game loop for ever.
    local total, first, count = pack:readInt32(), pack:readInt32(), pack:readInt32()
    total, count = math.min(math.max(total, 0), 10000), math.min(math.max(count, 0), 100)
    if first < 0 or first >= total then return end
    for i = 1, count do
        incoming[first + i] = { id = pack:readInt32(), icon = pack:readString(), name = pack:readString(),
            count = pack:readInt32() }
    end
    if first + count < total then return end
    local inventory = game.state.inventory
    inventory.total, inventory.items, inventory.selected = total, {}, nil
    for i = 1, total do
        inventory.items[i] = incoming[i] or { id = 0, icon = "", name = "?", count = 0 }
    end
    incoming = {}
    header:setString(total .. " items: tap one to look at it")
    header:setColor(ui.colour.dim)
    view:reloadData()
end)

return bag
