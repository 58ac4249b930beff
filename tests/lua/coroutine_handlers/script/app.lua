-- Every binding that calls a script handler before it returns, called plainly, from
-- coroutine.wrap and from coroutine.resume(coroutine.create(f)) with f referenced nowhere else,
-- each with a handler that succeeds and with one that raises (the caller then runs a full
-- collection). A case checks what the handler received, that the caller's locals are intact and
-- what the call and resume returned.
--
-- A row: name; run(handler), which makes the call and returns its results; calls, what the
-- handler receives, one text per call; returns, the call's results as text (returnsWhenRaising
-- when the handler's error changes them). To cover another binding, add a row.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

-- A value as text; tables with their fields sorted by key.
local function show(value)
    if type(value) ~= "table" then return tostring(value) end
    local keys = {}
    for k in pairs(value) do keys[#keys + 1] = tostring(k) end
    table.sort(keys)
    local fields = {}
    for i, k in ipairs(keys) do fields[i] = k .. "=" .. show(value[k]) end
    return "{" .. table.concat(fields, ", ") .. "}"
end

local function showAll(...)
    local shown = {}
    for i = 1, select("#", ...) do shown[i] = show((select(i, ...))) end
    return table.concat(shown, ", ")
end

local CHANNELS = { "NONE", "COBALT", "AMBRA", "TEAL", "UMBER", "UMBERCOBALT", "UMBERSABLE", "UMBEROCHRE", "UMBERJADE" }
local function channel(name) return SDK:create(_G["SDK_TYPE_" .. name]) end

-- What the desktop stand-in for Java answers, inside the send: a channel login request (type 6)
-- gets a login result and the two account texts, an account switch (type 10) a confirmation.
sim.javaAnswer(6, 1, "welcome")
sim.javaAnswer(6, 6, "user")
sim.javaAnswer(6, 7, "token")
sim.javaAnswer(10, 8, "")

-- Runs the text as a chunk held in a buffer.
local function withBuffer(text, use)
    local buffer = xbuf:create()
    buffer:writeString(text, #text)
    local results = { use(buffer) }
    xbuf:release(buffer)
    return unpack(results)
end

-- A loader row: load() runs a chunk that calls the handler, as the global suiteChunk, with word.
local function loaderRow(name, word, load, returnsWhenRaising)
    return {
        name = name,
        run = function(handler)
            suiteChunk = handler
            return load()
        end,
        calls = { word },
        returns = "true",
        returnsWhenRaising = returnsWhenRaising,
    }
end

-- An account switch after a login with the same handler.
local function switchRow(name, calls, note)
    return {
        name = "SDK:sdkSwitchAccount " .. name .. (note or ""),
        run = function(handler)
            local sdk = channel(name)
            sdk:sdkLogin(handler, "")
            return sdk:sdkSwitchAccount("other")
        end,
        calls = calls,
        returns = "",
    }
end

local ROWS = {
    {
        name = "GAnalyse:Analyse",
        run = function(handler)
            GAnalyse:registerScriptFunc(handler)
            return GAnalyse:Analyse("<a k=1>x<\\a><b>")
        end,
        calls = { "x, {k=1, name=a}", "nil, {name=b}" },
        returns = "true",
    },
    switchRow("NONE", { "true, nil, nil", "true, nil, nil" }),
    loaderRow("luax:load_file", "file", function() return luax:load_file("script/chunk.lua") end, "false"),
    loaderRow("luax:load_data", "data", function()
        return withBuffer('suiteChunk("data")', function(buffer) return luax:load_data(buffer) end)
    end, "false"),
    loaderRow("GameLoader:executeFile", "file", function() return GameLoader:executeFile("script/chunk.lua") end),
    loaderRow("GameLoader:executeString", "string", function()
        return withBuffer('suiteChunk("string")', function(buffer) return GameLoader:executeString(buffer, false) end)
    end),
    {
        name = "SDK:sdkLogin UMBERJADE, Java answering inside the send",
        run = function(handler) return channel("UMBERJADE"):sdkLogin(handler, "") end,
        calls = { "true", "true, user, token" },
        returns = "",
    },
    switchRow("UMBERJADE", { "true", "true, user, token", "true" }, ", Java answering inside the send"),
}
-- The image loader calls at once for an image or sheet that is loaded already.
ROWS[#ROWS + 1] = {
    name = "GImgAsyncLoader:addImageAsync of a cached image",
    run = function(handler)
        TextureCache:sharedTextureCache():addImage("images/dot.png")
        return GImgAsyncLoader:sharedInst():addImageAsync("images/dot.png", handler)
    end,
    calls = { "images/dot.png" },
    returns = "0",
}
ROWS[#ROWS + 1] = {
    name = "GImgAsyncLoader:addSpriteFramesWithFileAsync of a loaded sheet",
    run = function(handler)
        SpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("images/dot.plist")
        return GImgAsyncLoader:sharedInst():addSpriteFramesWithFileAsync("images/dot.plist", handler)
    end,
    calls = { "images/dot.plist" },
    returns = "0",
}
-- The engine's caches call at once for a texture or sheet they hold, and for a sheet that
-- cannot be read. Objects reach the handler by their type, so that the texts compare.
ROWS[#ROWS + 1] = {
    name = "TextureCache:addImageAsync of a cached texture",
    run = function(handler)
        local textures = TextureCache:sharedTextureCache()
        textures:addImage("images/dot.png")
        return textures:addImageAsync("images/dot.png", function(texture, path) handler(tolua.type(texture), path) end)
    end,
    calls = { "Texture2D, images/dot.png" },
    returns = "",
}
ROWS[#ROWS + 1] = {
    name = "SpriteFrameCache:addSpriteFramesWithFileAsync of a loaded sheet",
    run = function(handler)
        local frames = SpriteFrameCache:sharedSpriteFrameCache()
        frames:addSpriteFramesWithFile("images/dot.plist")
        return frames:addSpriteFramesWithFileAsync("images/dot.plist", handler)
    end,
    calls = { "true, images/dot.plist" },
    returns = "",
}
ROWS[#ROWS + 1] = {
    name = "SpriteFrameCache:addSpriteFramesWithFileAsync of a sheet that cannot be read",
    run = function(handler)
        return SpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFileAsync("images/none.plist", handler)
    end,
    calls = { "false, images/none.plist" },
    returns = "",
}
-- The views ask for their cells inside the reload; each cell is asked for even when the one
-- before it raised.
-- make() gives a new delegate each time, so that every cell is new.
local function delegateRow(name, make)
    return {
        name = name .. ":reloadData",
        run = function(handler)
            local delegate = make()
            delegate:scriptFuncNumberOfCells(function() return 2 end)
            delegate:scriptFuncTableCellAtIndex(function(cell, index, isNew)
                handler(tolua.type(cell), index, isNew)
                return cell
            end)
            return delegate:reloadData()
        end,
        calls = { "TableViewCell, 0, true", "TableViewCell, 1, true" },
        returns = "",
    }
end
ROWS[#ROWS + 1] = delegateRow("GTableViewDelegate", function()
    local delegate = GTableViewDelegate:create(1, Size(100, 200), nil)
    delegate:scriptFuncCellSizeForTable(function() return 100, 40 end)
    return delegate
end)
ROWS[#ROWS + 1] = delegateRow("GBorderViewDelegate", function() return GBorderViewDelegate:create(1, Size(200, 200), nil) end)
ROWS[#ROWS + 1] = {
    name = "GListView:reload",
    run = function(handler)
        local view = GListView:create(150, 100, kListViewModeVertical)
        view:scriptFuncHandler(function(list, record) record.numberOfRows = 2 end, FUNC_NUMBEROFCELLS)
        view:scriptFuncHandler(function(list, record)
            local cell = ListViewCell:create()
            cell:setContentSize(Size(150, 20))
            record.cell = cell
            handler(tolua.type(list), record.row)
        end, FUNC_CELLFORROW)
        return view:reload()
    end,
    calls = { "ListView, 0", "ListView, 1" },
    returns = "",
}
-- The engine's node handlers: enter and exit while the tree changes inside the call.
local stage = DirectorExt:getMainScene()
local function nodeRow(name, change, calls)
    return {
        name = name,
        run = function(handler)
            local node = Node:create()
            node:registerScriptHandler(handler)
            change(node)
        end,
        calls = calls,
        returns = "",
    }
end
ROWS[#ROWS + 1] = nodeRow("Node:addChild", function(node) stage:addChild(node) end, { "enter" })
ROWS[#ROWS + 1] = nodeRow("Node:removeChild", function(node)
    stage:addChild(node)
    stage:removeChild(node, true)
end, { "enter", "exit" })
ROWS[#ROWS + 1] = nodeRow("Node:removeFromParentAndCleanup", function(node)
    stage:addChild(node)
    node:removeFromParentAndCleanup(true)
end, { "enter", "exit" })
ROWS[#ROWS + 1] = nodeRow("Node:removeAllChildrenWithCleanup", function(node)
    local parent = Node:create()
    stage:addChild(parent)
    parent:addChild(node)
    parent:removeAllChildrenWithCleanup(true)
    parent:removeFromParentAndCleanup(true)
end, { "enter", "exit" })

for _, name in ipairs(CHANNELS) do
    ROWS[#ROWS + 1] = {
        name = "SDK:initSDK " .. name,
        run = function(handler) return channel(name):initSDK(handler, "") end,
        calls = { "true" },
        returns = "",
    }
end
-- Jade's login waits for Java: it has its rows above. Cobalt's login calls nothing.
for _, name in ipairs(CHANNELS) do
    if name ~= "UMBERJADE" then
        ROWS[#ROWS + 1] = {
            name = "SDK:sdkLogin " .. name,
            run = function(handler) return channel(name):sdkLogin(handler, "") end,
            calls = name == "COBALT" and {} or { "true, nil, nil" },
            returns = "",
        }
    end
end

-- How the caller is run: each gives back what the caller returned.
local MODES = {
    { name = "plain call", run = function(caller) return caller() end },
    { name = "coroutine.wrap", run = function(caller) return coroutine.wrap(caller)() end },
    {
        name = "coroutine.resume",
        run = function(caller)
            local results = { coroutine.resume(coroutine.create(function() return caller() end)) }
            T.eq(results[1], true, "resume's first result")
            return unpack(results, 2, table.maxn(results))
        end,
    },
}

local OUTCOMES = { { name = "handler succeeds", raises = false }, { name = "handler raises", raises = true } }

for _, row in ipairs(ROWS) do
    for _, mode in ipairs(MODES) do
        for _, outcome in ipairs(OUTCOMES) do
            local case = row.name .. " / " .. mode.name .. " / " .. outcome.name
            T.section(case)
            local heard = {}
            local function handler(...)
                heard[#heard + 1] = showAll(...)
                if outcome.raises then error("the handler raises on purpose") end
            end
            -- The caller keeps locals on both sides of the call; a stack the call damaged shows here.
            local function caller()
                local text, number, table_ = "kept", 42, { "inside" }
                local results = showAll(row.run(handler))
                if outcome.raises then collectgarbage("collect") end
                return text .. " " .. number .. " " .. table_[1], results
            end
            local locals, results = mode.run(caller)
            collectgarbage("collect")
            T.eq(locals, "kept 42 inside", "the caller's locals")
            local expected = outcome.raises and row.returnsWhenRaising or row.returns
            T.eq(results, expected, "the call's results")
            T.eq(table.concat(heard, " | "), table.concat(row.calls, " | "), "the handler's arguments")
        end
    end
end
suiteChunk = nil
T.done()
