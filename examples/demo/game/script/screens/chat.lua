-- The chat room: lines in a bordered view (newest at the bottom), each a row of rich text, and a
-- field with a Send button. Players' text is escaped before it becomes markup; only the server's
-- system lines carry markup of their own.
local net = require "script/net"
local protocol = require "script/protocol"
local richtext = require "script/richtext"
local settings = require "script/settings"
local ui = require "script/ui"

local chat = { lines = {} } -- lines: { kind, from, text, node, height }, oldest first
local CHAT = protocol.CHAT
local KEEP = 60 -- lines kept
local VIEW_WIDTH, VIEW_HEIGHT, LINE_WIDTH = 464, 200, 448
local game, view, sendButton

local NAME_COLOURS = { gold = "ffd050", cyan = "60d8f0", pink = "f08ac8" }
local OTHERS = { "8fd0ff", "a0e890", "ffb080", "d0a8ff", "ff9aa8" }
local TEXT, SYSTEM, BOT = "e8ecf4", "9aa8c8", "c8a0ff"

local function nameColour(name)
    if game.state.player and name == game.state.player.name then
        return NAME_COLOURS[settings.get("name_colour")] or NAME_COLOURS.gold
    end
    local sum = 0
    for i = 1, #name do sum = sum + string.byte(name, i) end
    return OTHERS[sum % #OTHERS + 1]
end

local function markupOf(line)
    if line.kind == protocol.LINE_SYSTEM then
        return richtext.run(line.text, SYSTEM) -- the server's own markup stays markup
    end
    local colour = line.kind == protocol.LINE_BOT and BOT or nameColour(line.from)
    local name = richtext.run(richtext.escape(line.from), colour)
    return name .. richtext.run(": " .. richtext.escape(line.text), TEXT)
end

-- The cells are placed by hand: line i sits above every newer line.
local function reload()
    local y = 0
    for i = #chat.lines, 1, -1 do
        chat.lines[i].y = y
        y = y + chat.lines[i].height + 3
    end
    view:setContentSize(VIEW_WIDTH, math.max(y, VIEW_HEIGHT))
    view:reloadData()
    view:setContentOffset(Point(0, 0)) -- the newest line in sight
end

local function addLine(kind, from, text)
    local line = { kind = kind, from = from, text = text }
    line.node, line.height = richtext.node(markupOf(line), 12, LINE_WIDTH)
    line.node:retain() -- kept across reloads, which hand out new cells
    chat.lines[#chat.lines + 1] = line
    if #chat.lines > KEEP then
        table.remove(chat.lines, 1).node:release()
    end
    reload()
end

local function send()
    local text = string.gsub(chat.input:getString(), "|$", "")
    if text == "" then return end
    if net.send(CHAT, CHAT.SAY, { text }) then
        chat.input:setString("")
    else
        ui.toast("Not connected: the line was not sent", ui.colour.bad)
    end
end

local function forgetLines()
    for _, line in ipairs(chat.lines) do line.node:release() end
    chat.lines = {}
end

function chat.create(theGame, parent)
    game = theGame
    chat.layer = Layer:create()
    -- The lines are retained by this panel: it gives them back when it leaves the stage (at
    -- shutdown the root scene leaves first, while scripts still run).
    chat.layer:registerScriptHandler(function(event)
        if event == "exit" then forgetLines() end
    end)
    parent:addChild(chat.layer)
    ui.panel(chat.layer, 8, 78, VIEW_WIDTH, VIEW_HEIGHT + 4, Color4B(6, 10, 24, 170))

    view = GBorderViewDelegate:create(kScrollViewDirectionVertical, Size(VIEW_WIDTH, VIEW_HEIGHT), nil)
    view:scriptFuncNumberOfCells(function() return #chat.lines end)
    view:scriptFuncTableCellAtIndex(function(cell, index)
        local line = chat.lines[index + 1]
        line.node:removeFromParentAndCleanup(false)
        cell:addChild(line.node)
        cell:setContentSize(Size(LINE_WIDTH, line.height))
        cell:setPosition(8, line.y)
        return cell
    end)
    view:setPosition(8, 80)
    chat.layer:addChild(view)
    chat.view = view

    chat.input = GTextInput:create("Say something...", Size(332, 26), 0, ui.FONT, 13)
    chat.input:setPosition(8, 44)
    chat.input:setBkColor(Color4B(255, 255, 255, 36))
    chat.input:setLimit(120)
    chat.layer:addChild(chat.input)
    sendButton = ui.button(ui.menu(chat.layer), "Send", 410, 57, send)
    chat.sendButton = sendButton
end

-- After a login or a resume the server sends its recent lines again: start from those.
function chat.loggedIn()
    forgetLines()
    reload()
end

function chat.connectionChanged(up)
    ui.setEnabled(sendButton, up)
end

-- The chat is not asked for: the server sends recent lines at login, then every new one.
net.on(CHAT, CHAT.LINE, function(pack)
    local kind, from, text = pack:readInt32(), pack:readString(), pack:readString()
    addLine(kind, from, text)
end)

return chat
