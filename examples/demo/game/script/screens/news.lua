-- The news: an XML document fetched over HTTP from the game's web server, shown in a panel that
-- clips its text (a scissor layer) and scrolls it with a finger.
local http = require "script/http"
local ui = require "script/ui"
local util = require "script/util"

local news = {}
local PANEL_WIDTH, PANEL_HEIGHT = 464, 196
local NEWS_SECONDS = 8 -- how long the player waits for the news before being told
local game, status, clip, content, contentHeight
local dragFrom

local function setStatus(text, colour)
    status:setString(text)
    status:setColor(colour or ui.colour.dim)
end

-- Lays the items out top-down in the clipped panel.
local function show(items)
    content:removeAllChildrenWithCleanup(true)
    local y = 0
    for _, item in ipairs(items) do
        ui.label(content, item.title, 14, 10, y - 4, ui.colour.accent, Point(0, 1))
        ui.label(content, item.date, 10, PANEL_WIDTH - 10, y - 6, ui.colour.dim, Point(1, 1))
        local body = ui.label(content, item.text, 12, 10, y - 24, ui.colour.text, Point(0, 1),
            Size(PANEL_WIDTH - 20, 0))
        y = y - 24 - body:getContentSize().height - 14
    end
    contentHeight = -y
    content:setPosition(0, PANEL_HEIGHT)
end

-- <news><item date=".." title="..">text</item>...</news>; nil and a reason when it is not.
local function parse(text)
    local ok, doc = pcall(xml.eval, text)
    if not ok then return nil, doc end
    if type(doc) ~= "table" or doc[0] ~= "news" then return nil, "not a news document" end
    local items = {}
    for _, element in ipairs(doc) do
        if type(element) == "table" and element[0] == "item" then
            items[#items + 1] = { title = element.title or "", date = element.date or "",
                text = type(element[1]) == "string" and element[1] or "" }
        end
    end
    return items
end

function news.refresh()
    if game.state.news.status == "loading" then return end
    game.state.news.status = "loading"
    setStatus("Loading the news...")
    http.get(game.httpBase(), "news", NEWS_SECONDS, function(code, body, problem)
        local items, reason
        if code == 200 then items, reason = parse(body) else reason = problem end
        if items then
            game.state.news = { status = "ok", items = items, fetched = getSysTick() }
            setStatus(#items .. " news items")
            show(items)
        else
            game.state.news.status = "failed"
            game.state.news.problem = reason
            setStatus("The news could not be loaded: " .. reason, ui.colour.bad)
            print("[demo] news: " .. reason)
        end
    end)
end

function news.create(theGame, parent)
    game = theGame
    game.state.news = { status = "none", items = {} }
    news.layer = Layer:create()
    parent:addChild(news.layer)
    status = ui.label(news.layer, "", 12, 12, 266, ui.colour.dim, nil, Size(340, 0))
    news.refreshButton = ui.button(ui.menu(news.layer), "Refresh", 410, 264, news.refresh)

    ui.panel(news.layer, 8, 44, PANEL_WIDTH, PANEL_HEIGHT, Color4B(6, 10, 24, 170))
    clip = GScissorLayer:create(PANEL_WIDTH, PANEL_HEIGHT)
    clip:setPosition(8, 44)
    news.layer:addChild(clip)
    content = Node:create()
    clip:addChild(content)
    news.clip = clip
    show({})

    -- A drag inside the panel moves the text, from its top to as far as it goes.
    local touches = Layer:create()
    touches:setTouchEnabled(true)
    touches:registerScriptTouchHandler(function(phase, x, y)
        if phase == "began" then
            local inside = news.layer:isVisible() and x >= 8 and x <= 8 + PANEL_WIDTH and y >= 44
                and y <= 44 + PANEL_HEIGHT
            if inside then dragFrom = y end
            return inside
        elseif phase == "moved" and dragFrom then
            local _, top = content:getPosition()
            local lowest, highest = PANEL_HEIGHT, math.max(PANEL_HEIGHT, contentHeight)
            content:setPosition(0, math.min(math.max(top + y - dragFrom, lowest), highest))
            dragFrom = y
        else
            dragFrom = nil
        end
    end)
    news.layer:addChild(touches)
end

function news.shown()
    if game.state.news.status ~= "ok" then news.refresh() end
end

-- Back from the background: news older than a minute is fetched again.
function news.cameBack()
    local state = game.state.news
    if state.status == "failed" or (state.status == "ok" and util.since(state.fetched) > 60000) then
        news.refresh()
    end
end

-- The news scroll offset, for the scripted session: 0 at the top.
function news.scrolled()
    local _, top = content:getPosition()
    return top - PANEL_HEIGHT
end

return news
