-- The leaderboard: the server's top players in a list view; your own row stands out.
local net = require "script/net"
local protocol = require "script/protocol"
local ui = require "script/ui"

local ranks = {}
local RANKING = protocol.RANKING
local ROW_WIDTH, ROW_HEIGHT = 464, 26
local game, list, header

local function row(index)
    local entry = game.state.ranks[index + 1]
    local cell = ListViewCell:create()
    cell:setContentSize(Size(ROW_WIDTH, ROW_HEIGHT))
    local mine = game.state.player and entry.name == game.state.player.name
    local colour = mine and ui.colour.accent or ui.colour.text
    if mine then ui.panel(cell, 0, 1, ROW_WIDTH, ROW_HEIGHT - 2, Color4B(255, 208, 80, 40)) end
    ui.label(cell, "#" .. entry.rank, 13, 12, ROW_HEIGHT / 2, ui.colour.dim)
    ui.label(cell, entry.name, 13, 64, ROW_HEIGHT / 2, colour)
    ui.label(cell, tostring(entry.score), 13, ROW_WIDTH - 12, ROW_HEIGHT / 2, colour, Point(1, 0.5))
    return cell
end

function ranks.create(theGame, parent)
    game = theGame
    game.state.ranks = {}
    ranks.layer = Layer:create()
    parent:addChild(ranks.layer)
    header = ui.label(ranks.layer, "Leaderboard", 14, 12, 266, ui.colour.accent)
    ranks.refreshButton = ui.button(ui.menu(ranks.layer), "Refresh", 410, 264, ranks.refresh)

    list = GListView:create(ROW_WIDTH, 208, kListViewModeVertical)
    list:scriptFuncHandler(function(_, record) record.numberOfRows = #game.state.ranks end, FUNC_NUMBEROFCELLS)
    list:scriptFuncHandler(function(_, record) record.cell = row(record.row) end, FUNC_CELLFORROW)
    list:setPosition(8, 44)
    ranks.layer:addChild(list)
end

function ranks.refresh()
    if not net.send(RANKING, RANKING.TOP) then
        ui.toast("Not connected: the leaderboard is the last one received", ui.colour.bad)
    end
end

function ranks.loggedIn()
    ranks.refresh()
end

net.on(RANKING, RANKING.ROWS, function(pack)
    local rows = {}
    for i = 1, math.min(pack:readInt32(), 100) do -- a count from the network is bounded
        rows[i] = { rank = pack:readInt32(), name = pack:readString(), score = pack:readInt32() }
    end
    game.state.ranks = rows
    header:setString("Leaderboard: top " .. #rows)
    list:reload()
end)

return ranks
