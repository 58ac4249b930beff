-- The scrolling widgets from scripts: the table-view delegate, the border view and the list view
-- scrolled with touches, their handlers called from coroutines, handlers that raise, return the
-- wrong types or release their widget, bad indexes and containers, and the engine view classes.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local root = DirectorExt:getMainScene()

local function touches(list)
    for _, t in ipairs(list) do sim.touch(t[1], 1, t[2], t[3]) end
end
-- A drag from (x, y1) to (x, y2) in steps of 20 points, then the release.
local function drag(x, y1, y2, dx)
    local events = { { "began", x, y1 } }
    local steps = math.floor(math.abs(y2 - y1) / 20)
    for i = 1, steps do
        local t = i / steps
        events[#events + 1] = { "moved", x + (dx or 0) * t, y1 + (y2 - y1) * t }
    end
    events[#events + 1] = { "ended", x + (dx or 0), y2 }
    touches(events)
end

-- Registration: constants and classes of the extension group.
T.eq(TABLECELL_SELECTED + TABLECELL_UNSELECTED * 10 + TABLECELL_MOVED * 100 + TABLECELL_ACTIVTED * 1000, 3210,
    "cell touch states")
T.eq(FUNC_NUMBEROFCELLS + FUNC_CELLFORROW * 10 + FUNC_DIDCLICKCELLATROW * 100 + FUNC_DIDSCROLLTOROW * 1000, 3210,
    "list handler kinds")
T.eq(kScrollViewDirectionNone, -1)
T.eq(kScrollViewDirectionBoth, 2)
T.eq(kTableViewFillTopDown, 0)
T.eq(kListViewModeVertical, 1)

-- Argument checks (the widgets check what they take).
T.raises("error in function 'create'.", GTableViewDelegate.create, GTableViewDelegate, "down", Size(1, 1))
T.raises("error in function 'create'.", GBorderViewDelegate.create, GBorderViewDelegate, 1, nil)
T.raises("error in function 'create'.", GListView.create, GListView, 10, 10)
T.raises("invalid 'self' in function 'reloadData'", GTableViewDelegate.reloadData, nil)
T.raises("'[not function]' expected", GBorderViewDelegate.scriptFuncNumberOfCells, GBorderViewDelegate:create(1,
    Size(10, 10), nil), nil)
T.raises("error in function 'cellAtIndex'.", GTableViewDelegate.cellAtIndex,
    GTableViewDelegate:create(1, Size(10, 10), nil), 1, 2)
T.eq(GListView:create(10, 10, 2), nil, "a list view of another mode")

---------------------------------------------------------------------------------------------------
-- Table-view delegate: 50 rows of 100 x 40 in a view of 100 x 200 at (20, 0).
local tv = GTableViewDelegate:create(kScrollViewDirectionVertical, Size(100, 200), nil)
T.eq(tolua.type(tv), "GTableViewDelegate")
local tvSeen, tvMade, tvReused, tvTapped = {}, 0, 0, {}
local tvCount = 50
tv:scriptFuncNumberOfCells(function() return tvCount end)
tv:scriptFuncCellSizeForTable(function() return 100, 40 end)
tv:scriptFuncTableCellAtIndex(function(cell, idx, isNew)
    T.eq(tolua.type(cell), "TableViewCell", "the cell handler gets a table-view cell")
    tvSeen[idx] = true
    if isNew then tvMade = tvMade + 1 else tvReused = tvReused + 1 end
    return cell
end)
tv:scriptFuncTableCellTouched(function(cell) tvTapped[#tvTapped + 1] = cell:getIdx() end)
tv:setPosition(20, 0)
root:addChild(tv)
tv:reloadData()
T.eq(tvMade, 5, "five rows in sight")
local tvTable = tv:getChildren()[1]
T.eq(tolua.type(tvTable), "TableView", "the delegate's child is the table view")
T.eq(tvTable:getCellSize().height, 40)
T.eq(tolua.type(tv:cellAtIndex(0)), "TableViewCell")
T.eq(tv:cellAtIndex(5), nil, "out of sight")
T.eq(tv:cellAtIndex(2 ^ 32), nil, "2^32 is the invalid index")
T.ok(tv:cellAtIndex(-1) == tv:cellAtIndex(0), "-1 converts to 0")
T.ok(tv:cellAtIndex(0 / 0) == tv:cellAtIndex(0), "NaN converts to 0")
tv:updateCellAtIndex(2 ^ 32)
tv:removeCellAtIndex(2 ^ 40)
tv:insertCellAtIndex(0 / 0) -- the count stays 50: cell 0 is asked again
T.eq(tvTable:getNumberOfCells(), 50)

-- Tiny cells and huge counts: a cell takes at least one point, so a view of 300 points has 300 in
-- sight; the count is cut at 100,000.
for _, case in ipairs({ { 1e8, 1e-6 }, { 2 ^ 31 - 1, 1e-30 } }) do
    local d = GTableViewDelegate:create(kScrollViewDirectionVertical, Size(300, 300), nil)
    local made = 0
    d:scriptFuncNumberOfCells(function() return case[1] end)
    d:scriptFuncCellSizeForTable(function() return 300, case[2] end)
    d:scriptFuncTableCellAtIndex(function(cell) made = made + 1 return cell end)
    root:addChild(d)
    d:reloadData()
    local table = d:getChildren()[1]
    T.eq(made, 300, case[1] .. " cells of " .. case[2] .. ": the cells one point each shows")
    T.eq(table:getNumberOfCells(), 100000, "the count is cut")
    T.eq(table:getCellSize().height, 1)
    d:removeFromParentAndCleanup(true)
end

---------------------------------------------------------------------------------------------------
-- Border view: 20 cells of 50 x 50, 60 apart, in a horizontal view of 200 x 100 at (250, 60).
local bv = GBorderViewDelegate:create(kScrollViewDirectionHorizontal, Size(200, 100), nil)
local bvStates = {}
local bvCount = 20
bv:scriptFuncNumberOfCells(function() return bvCount end)
bv:scriptFuncTableCellAtIndex(function(cell, idx, isNew)
    T.ok(isNew, "the border view always gets a new cell")
    cell:setContentSize(Size(50, 50))
    cell:setPosition(idx * 60, 0)
    return cell
end)
bv:scriptFuncTableCellTouched(function(cell, state, point)
    T.eq(tolua.type(point), "Point")
    bvStates[#bvStates + 1] = cell:getIdx() .. ":" .. state
end)
bv:setContentSize(1200, 100)
bv:setPosition(250, 60)
root:addChild(bv)
bv:reloadData()
T.ok(bv:cellAtIndex(19) ~= nil and bv:cellAtIndex(20) == nil, "every cell at once")
local firstContainer = bv:getContainer()
bv:setContainer(nil) -- ignored
T.ok(bv:getContainer() == firstContainer, "a nil container is ignored")
bv:setContainer(root) -- an ancestor: refused
T.ok(bv:getContainer() == firstContainer, "an ancestor is refused")

-- A cell handler that returns another view's cell takes it over; the view it left lets it be.
local giver = GBorderViewDelegate:create(1, Size(100, 100), nil)
giver:scriptFuncNumberOfCells(function() return 2 end)
giver:scriptFuncTableCellAtIndex(function(cell) return cell end)
giver:reloadData()
local given = giver:cellAtIndex(0)
local taker = GBorderViewDelegate:create(1, Size(100, 100), nil)
taker:scriptFuncNumberOfCells(function() return 1 end)
taker:scriptFuncTableCellAtIndex(function() return given end)
taker:reloadData()
T.ok(taker:cellAtIndex(0) == given and giver:cellAtIndex(0) == nil, "the cell changes books")
T.ok(given:getParent() == taker:getContainer(), "and container")
giver:reloadData()
T.eq(given:getIdx(), 0, "the view it left does not reset it")

---------------------------------------------------------------------------------------------------
-- List view: 30 rows of 20 in a vertical list of 150 x 100 at (20, 200).
local lv = GListView:create(150, 100, kListViewModeVertical)
local lvAsked, lvClicked, lvScrolledTo = 0, {}, nil
lv:scriptFuncHandler(function(list, record)
    T.eq(tolua.type(list), "ListView")
    T.eq(tolua.type(record), "ListViewProtocol")
    record.numberOfRows = 30
end, FUNC_NUMBEROFCELLS)
lv:scriptFuncHandler(function(list, record)
    lvAsked = lvAsked + 1
    local cell = ListViewCell:create()
    cell:setContentSize(Size(150, 20))
    record.cell = cell
end, FUNC_CELLFORROW)
lv:scriptFuncHandler(function(list, record)
    lvClicked[#lvClicked + 1] = record.row
    T.eq(record.cell:getRow(), record.row, "the clicked cell comes with its row")
end, FUNC_DIDCLICKCELLATROW)
lv:scriptFuncHandler(function(list, record) lvScrolledTo = record.row end, FUNC_DIDSCROLLTOROW)
lv:scriptFuncHandler(function() error("kind 4 must not be stored") end, 4)
lv:scriptFuncHandler(function() error("kind -1 must not be stored") end, -1)
lv:setPosition(20, 200)
root:addChild(lv)
lv:reload()
T.eq(lvAsked, 30, "every row's cell")
local list = lv:getChildren()[1]
T.eq(tolua.type(list), "ListView")
T.eq(list:getNumberOfRows(), 30)
T.eq(list:getSelectedRow(), -1, "no row selected")

---------------------------------------------------------------------------------------------------
-- Handlers called from coroutines, and handlers that raise or return the wrong types.
local function probeTable(count, size)
    local d = GTableViewDelegate:create(1, Size(100, 200), nil)
    local cells = 0
    d:scriptFuncNumberOfCells(count)
    d:scriptFuncCellSizeForTable(size or function() return 100, 40 end)
    d:scriptFuncTableCellAtIndex(function(cell) cells = cells + 1 return cell end)
    d:reloadData()
    return d, function() return cells end
end

coroutine.resume(coroutine.create(function()
    local before = "kept"
    local d, cells = probeTable(function() return 3 end)
    T.eq(cells(), 3, "handlers run from a coroutine")
    T.eq(before, "kept", "the coroutine's own values are untouched")
    local ok = pcall(function() d:reloadData() end)
    T.ok(ok, "a reload from a coroutine's protected call")
    local _, none = probeTable(function() error("raised in a coroutine") end)
    T.eq(none(), 0, "a handler that raises inside a coroutine counts 0")
    T.eq(before, "kept", "and leaves the coroutine's stack as it was")
end))
collectgarbage("collect")
coroutine.wrap(function()
    local results = { select(2, pcall(function()
        local d, cells = probeTable(function() return 2 end, function() return 10, 10 end)
        return cells(), d:getChildren()[1]:getCellSize().width
    end)) }
    T.eq(results[1], 2, "cells made from coroutine.wrap")
    T.eq(results[2], 10, "two results read from the coroutine's stack")
    lv:reload() -- the list view's requests from a coroutine
    T.eq(list:getNumberOfRows(), 30)
    local b = GBorderViewDelegate:create(1, Size(200, 200), nil)
    b:scriptFuncNumberOfCells(function() return 2 end)
    b:scriptFuncTableCellAtIndex(function(cell, idx)
        if idx == 0 then error("cell 0 fails in a coroutine") end
        return cell
    end)
    b:reloadData()
    T.ok(b:cellAtIndex(0) == nil and b:cellAtIndex(1) ~= nil, "border view handlers from coroutine.wrap")
end)()
collectgarbage("collect")

local wrongCounts = {
    { function() return "5" end, 0, "a numeric string" },
    { function() return true end, 1, "true" },
    { function() return 7.9 end, 5, "7.9 (7 rows, five in sight)" },
    { function() return nil end, 0, "nil" },
    { function() error("count fails") end, 0, "an error" },
    { function() return -3 end, 0, "a negative count" },
}
for _, case in ipairs(wrongCounts) do
    local _, cells = probeTable(case[1])
    T.eq(cells(), case[2], "count from " .. case[3])
end
local zero = probeTable(function() return 5 end, function() return 100 end)
T.eq(zero:getChildren()[1]:getCellSize().width, 0, "one number gives 0 x 0")
zero = probeTable(function() return 5 end, function() error("size fails") end)
T.eq(zero:getChildren()[1]:getCellSize().height, 0, "a failing size gives 0 x 0")

local wrongCells = {
    { function() return Node:create() end, "a node" },
    { function() return 5 end, "a number" },
    { function() return ListViewCell:create() end, "a list-view cell" },
    { function() error("cell fails") end, "an error" },
    { function() end, "nothing" },
}
for _, case in ipairs(wrongCells) do
    local d = GTableViewDelegate:create(1, Size(100, 200), nil)
    d:scriptFuncNumberOfCells(function() return 3 end)
    d:scriptFuncCellSizeForTable(function() return 100, 40 end)
    d:scriptFuncTableCellAtIndex(case[1])
    d:reloadData()
    T.eq(d:cellAtIndex(0), nil, "no cell from " .. case[2])
end
local b2 = GBorderViewDelegate:create(1, Size(200, 200), nil)
b2:scriptFuncNumberOfCells(function() return 3 end)
b2:scriptFuncTableCellAtIndex(function(cell, idx)
    if idx == 1 then error("cell 1 fails") end
    return cell
end)
b2:reloadData()
T.ok(b2:cellAtIndex(0) ~= nil and b2:cellAtIndex(1) == nil and b2:cellAtIndex(2) ~= nil,
    "a failing cell handler leaves its index empty")
local b3 = GBorderViewDelegate:create(1, Size(200, 200), nil)
b3:scriptFuncNumberOfCells(function() return 2 end)
b3:reloadData()
T.eq(b3:cellAtIndex(0), nil, "no cell handler: no cells")
collectgarbage("collect")

---------------------------------------------------------------------------------------------------
-- Touch sequences, one step a frame (touches reach the game at the start of the next frame).
local function waitFrames(n)
    local left = n
    return function()
        left = left - 1
        return left <= 0
    end
end

-- A view removed from the scene during a drag and one released from inside its notification.
local dragged = GTableViewDelegate:create(1, Size(100, 100), nil)
dragged:scriptFuncNumberOfCells(function() return 10 end)
dragged:scriptFuncCellSizeForTable(function() return 100, 40 end)
dragged:scriptFuncTableCellAtIndex(function(cell) return cell end)
dragged:setPosition(350, 200)
root:addChild(dragged)
dragged:reloadData()

local doomed = GBorderViewDelegate:create(1, Size(100, 100), nil)
doomed:scriptFuncNumberOfCells(function() return 1 end)
doomed:scriptFuncTableCellAtIndex(function(cell) cell:setContentSize(Size(50, 50)) return cell end)
local doomedStates = 0
doomed:scriptFuncTableCellTouched(function(cell, state)
    doomedStates = doomedStates + 1
    doomed:removeFromParentAndCleanup(true)
    doomed = nil
    collectgarbage("collect")
end)
doomed:setPosition(200, 170)
root:addChild(doomed)
doomed:reloadData()

local tvOffset, bvLocked
local released = { table = 0, list = 0 }
T.steps({
    -- Table view: drag up by 160 points, then let it decelerate.
    function()
        tvSeen = {}
        tvReused = 0
        drag(70, 20, 180)
    end,
    waitFrames(90),
    function()
        T.ok(tvReused > 0, "rows coming into sight reuse cells")
        T.ok(tvMade <= 7, "no more cells than in sight plus one row each way (" .. tvMade .. ")")
        T.eq(tv:cellAtIndex(0), nil, "row 0 scrolled away")
        local n = 0
        for idx in pairs(tvSeen) do n = n + 1 T.ok(idx >= 4, "rows seen after scrolling: " .. idx) end
        T.ok(n >= 4, "rows came into sight")
        tvOffset = tvTable:getContentOffset().y
        touches({ { "began", 70, 190 }, { "ended", 70, 190 } }) -- a tap
    end,
    function()
        T.eq(#tvTapped, 1, "one tap")
        T.ok(tv:cellAtIndex(tvTapped[1]) ~= nil, "the tapped row is in sight")
        T.eq(tvTable:getContentOffset().y, tvOffset, "a tap does not scroll")
        -- Border view: press cell 0, drag left, release.
        touches({ { "began", 260, 80 }, { "moved", 240, 80 }, { "moved", 200, 80 }, { "moved", 150, 80 },
            { "ended", 150, 80 } })
    end,
    waitFrames(60),
    function()
        T.eq(table.concat(bvStates, " "), "0:0 0:2 0:2 0:2 0:1", "selected, moved, unselected")
        local x = bv:getContainer():getPosition()
        T.ok(x < -50 and x >= -1000, "the content scrolled left and stopped inside its borders: " .. x)
        bvStates = {}
        bv:forbidScroll()
        -- The middle of the first cell whose left edge is in sight.
        local i = math.ceil(-x / 60)
        local cx = 250 + x + 60 * i + 25
        bvLocked = { i, x }
        touches({ { "began", cx, 80 }, { "moved", cx - 20, 80 }, { "moved", cx - 40, 80 }, { "ended", cx - 40, 80 } })
    end,
    function()
        local i = bvLocked[1]
        T.eq(table.concat(bvStates, " "), string.format("%d:0 %d:2 %d:2 %d:3", i, i, i, i),
            "a locked view reports moves and ends activated")
        T.eq(bv:getContainer():getPosition(), bvLocked[2], "a locked view does not scroll")
        bv:allowScroll()
        -- List view: drag up by 60 points; it reports the row at its front when it rests.
        drag(60, 210, 270)
    end,
    waitFrames(60),
    function()
        T.ok(lvScrolledTo ~= nil and lvScrolledTo > 0, "scrolled to a row")
        list:setContentOffset(Point(0, -500)) -- back to the top
        touches({ { "began", 60, 295 }, { "ended", 60, 295 } }) -- 5 below the top: row 0
    end,
    function()
        T.eq(lvClicked[1], 0, "row 0 clicked")
        T.eq(list:getSelectedRow(), 0)
        lv:setScrollEnable(false)
        drag(60, 210, 270)
    end,
    waitFrames(10),
    function()
        T.eq(list:getContentOffset().y, -500, "scrolling switched off: the list stays")
        touches({ { "began", 60, 270 }, { "ended", 60, 270 } }) -- 30 below the top: row 1
    end,
    function()
        T.eq(lvClicked[2], 1, "clicks still reach the handler")
        -- Remove a table view in the middle of a drag.
        touches({ { "began", 400, 250 }, { "moved", 400, 270 } })
    end,
    function()
        dragged:removeFromParentAndCleanup(true)
        touches({ { "moved", 400, 290 }, { "ended", 400, 290 } })
    end,
    function()
        -- A border view whose touched handler releases it.
        touches({ { "began", 210, 180 }, { "moved", 230, 180 }, { "ended", 230, 180 } })
    end,
    waitFrames(3),
    function()
        T.eq(doomedStates, 1, "nothing after the release")
        collectgarbage("collect")
        -- A table view whose tap handler and a list view whose click handler release them.
        local t = GTableViewDelegate:create(1, Size(100, 100), nil)
        t:scriptFuncNumberOfCells(function() return 3 end)
        t:scriptFuncCellSizeForTable(function() return 100, 40 end)
        t:scriptFuncTableCellAtIndex(function(cell) return cell end)
        t:scriptFuncTableCellTouched(function()
            released.table = released.table + 1
            t:removeFromParentAndCleanup(true)
        end)
        t:setPosition(350, 200)
        root:addChild(t)
        t:reloadData()
        local l = GListView:create(100, 100, 1)
        l:scriptFuncHandler(function(_, record) record.numberOfRows = 2 end, FUNC_NUMBEROFCELLS)
        l:scriptFuncHandler(function(_, record)
            record.cell = ListViewCell:create()
            record.cell:setContentSize(Size(100, 50))
        end, FUNC_CELLFORROW)
        l:scriptFuncHandler(function(list)
            released.list = released.list + 1
            l:removeFromParentAndCleanup(true)
            list:reload() -- the list view itself still answers while the call runs
        end, FUNC_DIDCLICKCELLATROW)
        l:setPosition(200, 170)
        root:addChild(l)
        l:reload()
    end,
    function()
        touches({ { "began", 360, 290 }, { "ended", 360, 290 }, { "began", 210, 260 }, { "ended", 210, 260 } })
    end,
    waitFrames(3),
    function()
        T.eq(released.table, 1, "the tap that released its table view")
        T.eq(released.list, 1, "the click that released its list view")
        touches({ { "began", 360, 290 }, { "ended", 360, 290 }, { "began", 210, 260 }, { "ended", 210, 260 } })
    end,
    waitFrames(2),
    function()
        T.eq(released.table + released.list, 2, "released widgets take no touches")
        collectgarbage("collect")
    end,
})
