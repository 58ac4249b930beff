-- Object lifetimes at the Lua boundary: nodes whose handlers tear down the tree they are walked in,
-- retain and release from scripts, and casts that would give an object a class it does not have.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local root = DirectorExt:getMainScene()
local director = Director:sharedDirector()

-- A node held only by its parent once the frame's autorelease pool has drained.
local function attached(parent, handler)
    local node = Node:create()
    if handler then node:registerScriptHandler(handler) end
    parent:addChild(node)
    return node
end

local selfRemoving, holder, grandchild, outer
local enterRemoved = 0

T.steps({
    function()
        -- An exit handler that removes its own node, and one that removes its parent while the
        -- parent is being removed; both run once the pool no longer holds the nodes.
        holder = attached(root)
        selfRemoving = attached(holder, function(event)
            if event == "exit" then selfRemoving:removeFromParentAndCleanup(true) end
        end)
        outer = attached(root)
        grandchild = attached(attached(outer), function(event)
            if event == "exit" then outer:removeFromParentAndCleanup(true) end
        end)
    end,
    function()
        holder:removeChild(selfRemoving, true)
        T.eq(holder:getChildrenCount(), 0, "the node removed itself in its exit handler")
        local before = root:getChildrenCount()
        root:removeChild(outer, true)
        T.eq(root:getChildrenCount(), before - 1, "the parent removed by its grandchild's exit handler is gone once")
        collectgarbage("collect")
        -- An enter handler that removes the node it was added as.
        local entering = Node:create()
        entering:registerScriptHandler(function(event)
            if event == "enter" then
                enterRemoved = enterRemoved + 1
                entering:removeFromParentAndCleanup(true)
            end
        end)
        holder:addChild(entering)
        T.eq(enterRemoved, 1, "the enter handler ran")
        T.eq(holder:getChildrenCount(), 0, "the node removed itself in its enter handler")
    end,
    function()
        -- A script releases only what it retained.
        local node = Node:create()
        node:release()
        T.eq(node:retainCount(), 1, "an unowned release is ignored")
        node:retain()
        T.eq(node:retainCount(), 2, "retain counts")
        node:release()
        node:release()
        T.eq(node:retainCount(), 1, "the second release is refused")
        local scheduler = director:getScheduler()
        local before = director:retainCount()
        director:release()
        director:release()
        scheduler:release()
        director:retain()
        T.eq(director:retainCount(), before, "the director ignores retain and release")
        T.eq(Director:sharedDirector():getWinSize().width > 0, true, "the director is alive")
    end,
    function()
        -- The pool drained the released node above without a crash; a kept one stays.
        local kept = Node:create()
        kept:retain()
        holder:setTag(77)
        T.eq(kept:retainCount(), 2, "a retained node")
        kept:release()
    end,
    function()
        -- Casts: honest ones as tolua++ makes them, lies refused.
        local lie = tolua.cast(Node:create(), "LayerColor")
        T.eq(tolua.type(lie), "Node", "a node cast to a layer stays a node")
        T.raises("attempt to call method 'setColor'", function() lie:setColor(Color3B(1, 2, 3)) end)
        T.raises("argument #1 is 'Node'; 'LayerColor' expected", LayerColor.setColor, lie, Color3B(1, 2, 3))
        local layer = LayerColor:create(Color4B(1, 2, 3, 4), 10, 10)
        T.eq(tolua.type(tolua.cast(layer, "Node")), "LayerColor", "an upcast keeps the true class")
        local asNode = root:getChildByTag(77)
        T.eq(tolua.type(asNode), "Node", "a plain node")
        root:addChild(layer, 0, 78)
        T.eq(tolua.type(tolua.cast(root:getChildByTag(78), "LayerColor")), "LayerColor", "a true downcast")
        T.eq(tolua.cast("text", "Node"), nil, "a string is no object")
        T.eq(tolua.cast(io.stdout, "Node"), nil, "a file is no object")
        T.eq(tolua.type(tolua.cast(xbuf:create(), "GSession")), "xbuf", "a buffer stays a buffer")
        layer:removeFromParentAndCleanup(true)
    end,
    function()
        -- A node handler that raises, inside addChild and removeChild, from a coroutine too.
        local function raising(event) error("handler fails on " .. event) end
        local parentNode = attached(root)
        local co = coroutine.create(function(a, b)
            local child = Node:create()
            child:registerScriptHandler(raising)
            parentNode:addChild(child)
            parentNode:removeChild(child, true)
            collectgarbage("collect")
            return a + b, "after"
        end)
        local ok, sum, after = coroutine.resume(co, 2, 3)
        T.eq(ok, true, "the coroutine survived the failing handlers")
        T.eq(sum, 5, "its locals are intact")
        T.eq(after, "after", "its results are intact")
        parentNode:removeFromParentAndCleanup(true)
    end,
})
