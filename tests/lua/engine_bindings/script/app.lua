-- The script names of the engine layer: value types, node tree and geometry, director, scheduler,
-- touches and menus, and the binding conventions (argument checks, error texts).
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local director = Director:sharedDirector()
local root = DirectorExt:getMainScene()
local scheduler = director:getScheduler()

local function pt(p, x, y, what)
    T.near(p.x, x, 1e-4, what .. ".x")
    T.near(p.y, y, 1e-4, what .. ".y")
end

T.section("Value types")
-- Value types: made by calling the class, fields readable and writable, owned by Lua.
local p = Point(3, 4.5)
T.eq(tolua.type(p), "Point", "Point type")
pt(p, 3, 4.5, "Point(3, 4.5)")
p.x = -7.25
T.eq(p.x, -7.25, "Point.x written")
pt(Point(), 0, 0, "Point()")
local s = Size(10, 20)
T.eq(s.width, 10, "Size.width"); T.eq(s.height, 20, "Size.height")
local r = Rect(1, 2, 3, 4)
T.eq(r.x + r.y * 10 + r.width * 100 + r.height * 1000, 4321, "Rect fields")
r.width = 8
T.eq(r.width, 8, "Rect.width written")
local c3 = Color3B(300, -5, 7.9) -- bytes saturate and truncate
T.eq(c3.r, 255, "Color3B.r"); T.eq(c3.g, 0, "Color3B.g"); T.eq(c3.b, 7, "Color3B.b")
c3.g = 1000
T.eq(c3.g, 255, "Color3B.g written")
local c4 = Color4B(1, 2, 3, 4)
T.eq(c4.a, 4, "Color4B.a")
local cf = Color4F(0.25, 0.5, 0.75, 1)
T.eq(cf.r, 0.25, "Color4F.r"); T.eq(cf.a, 1, "Color4F.a")
T.raises("error in function 'Point'.", Point, 1)
T.raises("argument #4 is 'number'; '[no object]' expected", Point, 1, 2, 3)
T.raises("error in function 'x'.", function() p.x = "left" end)

T.section("Lua owns the values")
-- Lua owns the values: tolua++ lists every value it must collect in registry.tolua_gc, and the
-- entry goes when the collector has deleted the value.
local function owned(class)
    local n = 0
    for _, mt in pairs(debug.getregistry().tolua_gc) do
        if mt == class then n = n + 1 end
    end
    return n
end
collectgarbage()
collectgarbage()
local alive = owned(Rect) + owned(Point) -- p and r above
local keep = {}
for i = 1, 2000 do keep[i] = Rect(i, i, i, i) end
for i = 1, 20000 do local v = Point(i, i) end
T.ok(owned(Rect) >= 2000, "the values are owned by Lua")
keep = nil
collectgarbage()
collectgarbage()
T.eq(owned(Rect) + owned(Point), alive, "the values are collected")

T.section("Classes, bases and most-derived types")
T.eq(tolua.type(director), "Director", "Director type")
T.eq(tolua.type(scheduler), "Scheduler", "Scheduler type")
T.ok(director:getRunningScene() == root, "the running scene is the root scene")
T.eq(tolua.type(Scene:create()), "Scene", "Scene:create")
T.eq(tolua.type(Layer:create()), "Layer", "Layer:create")
T.eq(tolua.type(Menu:create()), "Menu", "Menu:create")
T.eq(tolua.type(MenuItem:create()), "MenuItem", "MenuItem:create")
local probe = Node:create()
T.eq(tolua.type(probe), "Node", "Node:create")
probe:retain()
T.eq(probe:retainCount(), 2, "retain")
probe:release()
T.eq(probe:retainCount(), 1, "release")

T.section("Tree")
-- Tree: drawing order is z, then order of addition; getChildren makes a new array.
local parent = Node:create()
local a, b, c, d = Node:create(), Node:create(), Node:create(), Node:create()
parent:addChild(a, 1, 10)
parent:addChild(b, 0, 11)
parent:addChild(c, 1, 12)
parent:addChild(d)
local function order()
    local names = {}
    for i, child in ipairs(parent:getChildren()) do
        names[i] = child == a and "a" or child == b and "b" or child == c and "c" or child == d and "d" or "?"
    end
    return table.concat(names)
end
T.eq(order(), "bdac", "children by z, then addition")
T.eq(d:getTag(), -1, "addChild(child) keeps the tag")
T.ok(parent:getChildren() ~= parent:getChildren(), "getChildren makes a new array")
local kids = parent:getChildren()
kids[1] = nil
T.eq(parent:getChildrenCount(), 4, "the array is a copy")
b:setZOrder(2)
T.eq(b:getZOrder(), 2, "getZOrder")
T.eq(order(), "dacb", "setZOrder reorders")
T.ok(parent:getChildByTag(12) == c, "getChildByTag")
T.eq(parent:getChildByTag(99), nil, "getChildByTag of a missing tag")
T.ok(a:getParent() == parent, "getParent")
T.eq(parent:getParent(), nil, "getParent of a root")
local lc = LayerColor:create(Color4B(10, 20, 30, 40), 100, 50)
parent:addChild(lc, 5, 20)
T.eq(tolua.type(parent:getChildByTag(20)), "LayerColor", "children come back most derived")
T.eq(tolua.type(parent:getChildren()[5]), "LayerColor", "getChildren entries most derived")
T.ok(parent:getChildByTag(20) == lc, "the same user datum")
parent:removeChild(c, true)
T.eq(c:getParent(), nil, "removeChild")
a:removeFromParentAndCleanup(true)
T.eq(order(), "db?", "removeFromParentAndCleanup")
parent:removeAllChildrenWithCleanup(true)
T.eq(parent:getChildrenCount(), 0, "removeAllChildrenWithCleanup")

T.section("LayerColor")
T.eq(lc:getOpacity(), 40, "LayerColor opacity")
T.eq(lc:getContentSize().width, 100, "LayerColor size")
lc:setColor(Color3B(1, 2, 3))
T.eq(lc:getColor().b, 3, "LayerColor colour")
T.eq(tolua.type(lc:getColor()), "Color3B", "getColor type")
lc:setOpacity(300)
T.eq(lc:getOpacity(), 255, "opacity saturates high")
lc:setOpacity(-3)
T.eq(lc:getOpacity(), 0, "opacity saturates low")
T.eq(LayerColor:create(Color4B(0, 0, 0, 255)):getContentSize().height, 320, "LayerColor without a size")
T.raises("argument #4 is '[no object]'; 'number' expected", LayerColor.create, LayerColor, Color4B(0, 0, 0, 0), 5)

T.section("Node state and geometry")
local n = Node:create()
n:setPosition(10, 20)
T.eq(select("#", n:getPosition()), 2, "getPosition gives two numbers")
local x, y = n:getPosition()
T.eq(x, 10, "x"); T.eq(y, 20, "y")
n:setAnchorPoint(Point(0.5, 0.5))
T.eq(tolua.type(n:getAnchorPoint()), "Point", "getAnchorPoint type")
pt(n:getAnchorPoint(), 0.5, 0.5, "anchor")
n:setContentSize(Size(100, 50))
T.eq(tolua.type(n:getContentSize()), "Size", "getContentSize type")
T.eq(n:getContentSize().height, 50, "content height")
n:setScale(2)
local box = n:boundingBox()
T.eq(tolua.type(box), "Rect", "boundingBox type")
T.near(box.x, -90, 1e-4, "box.x"); T.near(box.y, -30, 1e-4, "box.y")
T.near(box.width, 200, 1e-4, "box.width"); T.near(box.height, 100, 1e-4, "box.height")
n:setScale(1)
n:setRotation(90)
T.eq(n:getRotation(), 90, "getRotation")
box = n:boundingBox()
T.near(box.x, -15, 1e-3, "rotated box.x"); T.near(box.y, -30, 1e-3, "rotated box.y")
T.near(box.width, 50, 1e-3, "rotated box.width"); T.near(box.height, 100, 1e-3, "rotated box.height")
n:setScaleX(3)
n:setScaleY(4)
T.eq(n:getScale(), 3, "getScale is the x scale")
T.eq(n:getScaleY(), 4, "getScaleY")
n:setVisible(false)
T.eq(n:isVisible(), false, "isVisible")
n:setTag(7.9)
T.eq(n:getTag(), 7, "tags truncate")
n:setTag(-7.9)
T.eq(n:getTag(), -7, "tags truncate toward zero")

local outer, inner = Node:create(), Node:create()
outer:setPosition(100, 50)
outer:setScale(2)
outer:addChild(inner)
inner:setPosition(10, 10)
pt(inner:convertToWorldSpace(Point(1, 1)), 122, 72, "convertToWorldSpace")
pt(inner:convertToNodeSpace(Point(122, 72)), 1, 1, "convertToNodeSpace")
inner:setRotation(30)
inner:setAnchorPoint(Point(0.3, 0.7))
inner:setContentSize(Size(40, 20))
pt(inner:convertToNodeSpace(inner:convertToWorldSpace(Point(3, -4))), 3, -4, "round trip")

T.section("Director and files")
local win = director:getWinSize()
T.eq(tolua.type(win), "Size", "getWinSize type")
T.eq(win.width, 480, "win width"); T.eq(win.height, 320, "win height")
T.eq(director:getWinSizeInPixels().width, 480 * director:getContentScaleFactor(), "win size in pixels")
pt(director:convertToGL(Point(10, 20)), 10, 300, "convertToGL")
pt(director:convertToUI(Point(10, 300)), 10, 20, "convertToUI")
T.near(director:getAnimationInterval(), 1 / 24, 1e-9, "animation interval")
T.eq(director:isAnimating(), true, "isAnimating")
T.eq(type(director:getTotalFrames()), "number", "getTotalFrames")
local files = FileUtils:sharedFileUtils()
T.eq(tolua.type(files), "FileUtils", "FileUtils type")
T.eq(files:getWritablePath():sub(-1), "/", "writable path ends with /")
T.ok(files:fullPathForFilename("script/app.lua"):find("engine_bindings/script/app.lua", 1, true), "full path")
T.eq(files:fullPathForFilename("/abs/name"), "/abs/name", "absolute names as given")
T.eq(files:isFileExist("script/app.lua"), true, "isFileExist")
T.eq(files:isFileExist("script/missing.lua"), false, "isFileExist of a missing file")

T.section("Binding conventions")
T.raises("error in function 'registerScriptHandler'.", n.registerScriptHandler, n, nil)
T.raises("argument #2 is 'nil'; '[not function]' expected", n.registerScriptHandler, n, nil)
T.raises("'[not function]' expected", scheduler.scheduleScriptFunc, scheduler, 5, 0, false)
T.raises("error in function 'setPosition'.", n.setPosition, n, 1, 2, 3)
T.raises("argument #4 is 'number'; '[no object]' expected", n.setPosition, n, 1, 2, 3)
T.raises("invalid 'self' in function 'setPosition'", n.setPosition, nil, 1, 2)
T.raises("invalid 'self' in function 'getChildren'", n.getChildren, nil)
T.raises("argument #1 is 'Point'; 'Node' expected", n.setPosition, Point(1, 2), 1, 2)
T.raises("argument #2 is 'nil'; 'Point' expected", n.setAnchorPoint, n, nil)
T.raises("argument #2 is 'Point'; 'Size' expected", n.setContentSize, n, Point(1, 2))
T.raises("error in function 'create'.", Node.create, Layer) -- each class has its own create
T.raises("error in function 'getScheduler'.", director.getScheduler, director, 1)

T.section("Enter and exit handlers")
local events = {}
local holder = Node:create()
holder:registerScriptHandler(function(event) events[#events + 1] = event end)
T.eq(holder:isRunning(), false, "off stage")
root:addChild(holder)
T.eq(holder:isRunning(), true, "on stage")
holder:removeFromParentAndCleanup(true)
T.eq(table.concat(events, ","), "enter,exit", "enter and exit handlers")
holder:unregisterScriptHandler()
root:addChild(holder)
holder:removeFromParentAndCleanup(true)
T.eq(#events, 2, "no calls after unregisterScriptHandler")

T.section("Touches")
-- Touches: a layer that claims "began" gets the moves and the end; one that does not, only "began".
local touches, passive = {}, {}
local claimer = Layer:create()
claimer:setTouchEnabled(true)
T.eq(claimer:isTouchEnabled(), true, "isTouchEnabled")
claimer:registerScriptTouchHandler(function(phase, tx, ty)
    touches[#touches + 1] = string.format("%s %g %g", phase, tx, ty)
    return phase == "began"
end)
root:addChild(claimer, 10)
local bystander = Layer:create()
bystander:setTouchEnabled(true)
bystander:registerScriptTouchHandler(function(phase) passive[#passive + 1] = phase return false end)
root:addChild(bystander, 11)

T.section("A menu with one item")
-- A menu with one item; the menu takes its touches first and swallows them.
local taps = {}
local menu = Menu:create()
local item = MenuItem:create()
item:setContentSize(Size(40, 40))
item:setPosition(300, 100)
item:setTag(77)
item:registerScriptTapHandler(function(tag, it) taps[#taps + 1] = {tag = tag, item = it} end)
menu:addChild(item)
root:addChild(menu, 12)
T.eq(menu:isEnabled(), true, "menu enabled")
T.eq(item:isEnabled(), true, "item enabled")

T.section("Scheduled script functions")
-- Scheduled script functions: every frame, every 0.25 s, paused.
local everyFrame, quarter, pausedCalls = {}, {}, 0
local everyId = scheduler:scheduleScriptFunc(function(dt) everyFrame[#everyFrame + 1] = dt end, 0, false)
local quarterId = scheduler:scheduleScriptFunc(function(dt) quarter[#quarter + 1] = dt end, 0.25, false)
local pausedId = scheduler:scheduleScriptFunc(function() pausedCalls = pausedCalls + 1 end, 0, true)
T.ok(everyId > 0 and quarterId > 0 and pausedId > 0, "ids > 0")
T.ok(everyId ~= quarterId and quarterId ~= pausedId, "distinct ids")
local startFrame = sim.frame()
local stoppedAt

T.section("Objects that die are forgotten by Lua")
-- Objects that die are forgotten by Lua: a script that kept one gets the invalid-self error, and a
-- new object at the same address gets its own type.
local deadScenes = {}
for i = 1, 50 do deadScenes[i] = Scene:create() end
deadScenes[3].hp = 5 -- one with a peer

T.section("Method lookup: peers, bases, casts and fields")
do
    local layer = LayerColor:create(Color4B(1, 2, 3, 4), 10, 10)
    T.eq(layer:getOpacity(), 4, "a method of the class itself")
    layer:setPosition(3, 4)
    T.eq(select(2, layer:getPosition()), 4, "a method of a base two levels up")
    T.eq(layer.retainCount, Object.retainCount, "a method of the root class")
    local input = GTextInput:create("x", Size(100, 20), 0, "", 12) -- GTextInput > ... > Node > Object
    T.eq(input.retainCount, Object.retainCount, "a method six classes up")
    T.eq(input.missing, nil, "a name no class of a long chain has")
    tolua.setpeer(layer, {getOpacity = function() return "peer" end, extra = 7})
    T.eq(layer:getOpacity(), "peer", "a peer's field shadows the method")
    T.eq(layer.extra, 7, "a peer's own field")
    T.eq(layer.missing, nil, "a name nobody has")
    tolua.setpeer(layer, nil)
    T.eq(layer:getOpacity(), 4, "without the peer the method again")
    local asNode = tolua.cast(layer, "Node")
    T.eq(asNode:getOpacity(), 4, "an upcast object keeps its class's methods")
    local p = Point(5, 6)
    T.eq(p.x + p.y, 11, "a value type's fields")
    p.y = 1
    T.eq(p.y, 1, "a value type's field written")
    T.eq(layer[1], nil, "a numeric key goes to tolua++'s lookup")
    T.eq(layer["inf"], nil, "a key that reads as a number too")
    -- Methods a script puts on a class, or puts over one, are found at once: nothing found before
    -- is kept.
    local setPosition = Node.setPosition
    Node.setPosition = function(self, x, y) setPosition(self, x * 2, y * 2) end
    layer:setPosition(1, 2)
    T.eq(select(2, layer:getPosition()), 4, "a base's method replaced by the script")
    rawset(LayerColor, "getTag", function() return "derived" end)
    T.eq(layer:getTag(), "derived", "a method the script adds to a derived class over a base's")
    Node.setPosition = setPosition
    rawset(LayerColor, "getTag", nil)
    layer:setPosition(1, 2)
    T.eq(select(2, layer:getPosition()), 2, "the base's method back")
    T.eq(layer:getTag(), Node:create():getTag(), "the derived class without its own again")
end

T.section("Peers: the fields scripts put on objects")
do
    local defaultTag = Node:create():getTag()
    local parent, child = Node:create(), Sprite:create()
    T.eq(child.hp, nil, "an object has no field until one is put on it")
    child.hp = 10 -- the first field makes the object's peer
    T.eq(child.hp, 10, "a field put on an object is read back")
    T.eq(tolua.getpeer(child).hp, 10, "it lives in the object's peer")
    T.eq(child:getTag(), defaultTag, "the class's methods still answer")
    T.eq(child.retainCount, Object.retainCount, "and the root class's")
    T.eq(child.missing, nil, "a name nobody has")
    T.eq(tolua.type(child), "Sprite", "the object keeps its class")
    T.ok(getmetatable(child) == Sprite, "its metatable is still its class table")
    child.getTag = function() return "own" end
    T.eq(child:getTag(), "own", "a peer field with a method's name shadows the method")
    child.getTag = nil
    T.eq(child:getTag(), defaultTag, "without it the method again")
    child[1], child["2"] = "one", "two"
    T.eq(child[1], "one", "a numeric key lives in the peer too")
    T.eq(child["2"], "two", "and a key that reads as a number")
    T.eq(child[3], nil, "a numeric key nobody put")
    T.eq(child.inf, nil, "a key that reads as a number, put nowhere")
    -- Names whose first byte is 0x80 or above (UTF-8 text, a stray byte) are read the same way
    -- whether char is signed or not.
    child["\229\144\141"], child["\255x"] = "utf-8", "stray"
    T.eq(child["\229\144\141"], "utf-8", "a UTF-8 name lives in the peer")
    T.eq(child["\255x"], "stray", "and a name starting with byte 255")
    T.eq(child["\128"], nil, "a name of byte 128 nobody put")
    T.eq(Sprite["\229\144\141"], nil, "the class has no such name")

    -- Handed back by a getter, the object is the same user datum with the same peer, typed with its
    -- own class even where the getter's type is a base.
    parent:addChild(child, 0, 42)
    local again = parent:getChildByTag(42)
    T.ok(rawequal(again, child), "a returned object is the same user datum")
    T.eq(again.hp, 10, "with its peer")
    T.eq(again:getTag(), 42, "and its class's methods")
    T.eq(tolua.type(again), "Sprite", "and its class")
    parent.name = "parent"
    T.eq(child:getParent().name, "parent", "a parent returned with its peer")
    local asNode = tolua.cast(child, "Node")
    T.eq(asNode.hp, 10, "an upcast object keeps its peer")
    T.eq(asNode:getTag(), 42, "and its class's methods")

    -- Instance checks and their texts are those of the object's class, peer or not.
    T.raises("argument #1 is 'Sprite'; 'LayerColor' expected", LayerColor.setOpacity, child, 1)
    T.raises("argument #1 is 'Node'; 'Sprite' expected", Sprite.setFlipX, parent, true)
    T.raises("argument #2 is 'Sprite'; 'Point' expected", parent.setAnchorPoint, parent, child)
    child:setFlipX(true)
    T.eq(child:isFlipX(), true, "a peered object passes its own class's check")
    child:setPosition(3, 4)
    T.eq(select(2, child:getPosition()), 4, "and a base's")
    parent:removeChild(child, true)
    T.eq(parent:getChildByTag(42), nil, "the child left")

    -- A peer with a metatable is read as tolua++ reads it: its own lookup comes first, so a Lua
    -- class put over an object answers before the object's class.
    local LuaClass = {
        setTag = function(self, tag) Node.setTag(self, tag * 10) end,
        describe = function(self) return "tag " .. self:getTag() end,
    }
    local obj = Sprite:create()
    tolua.setpeer(obj, setmetatable({}, {__index = LuaClass}))
    obj:setTag(4)
    T.eq(obj:getTag(), 40, "a method of the peer's own class shadows the object's")
    T.eq(obj:describe(), "tag 40", "a method only the peer's class has")
    local stored = {}
    tolua.setpeer(obj, setmetatable({}, {__newindex = function(t, k, v) stored[k] = v end}))
    obj.speed = 3
    T.eq(stored.speed, 3, "a store goes through the peer's own __newindex")
    tolua.setpeer(obj, nil)
    T.eq(tolua.getpeer(obj), nil, "setpeer(obj, nil) takes the peer away")
    T.eq(obj.describe, nil, "and the fields with it")
    obj:setTag(4)
    T.eq(obj:getTag(), 4, "the class's methods again")
    obj.fresh = true
    T.eq(tolua.getpeer(obj).fresh, true, "the next field makes a new peer")
    tolua.setpeer(obj, nil)
    debug.setfenv(obj, {viaDebug = 1})
    T.eq(obj.viaDebug, 1, "a peer set through debug.setfenv is read")
    T.eq(obj:getTag(), 4, "beside the class's methods")
    debug.setfenv(obj, debug.getregistry()) -- what tolua++ leaves on an object without a peer
    T.eq(obj.viaDebug, nil, "the registry as environment is no peer")
    -- tolua++ would take any value as the peer and crash at the next lookup.
    T.raises("Invalid argument #2 to setpeer: table expected.", tolua.setpeer, obj, 5)
    T.raises("Invalid argument #1 to setpeer: userdata expected.", tolua.setpeer, {}, {})
    T.eq(obj:getTag(), 4, "a refused peer changes nothing")

    -- The peer's own metamethods run inside the lookup and the store, on the stack of the
    -- coroutine that reads or stores; when they raise, the error reaches resume and the object
    -- works on after a full collection.
    tolua.setpeer(obj, setmetatable({}, {
        __index = function(_, key)
            if key == "yielded" then return coroutine.running() ~= nil end
            error("peer index raises on purpose")
        end,
        __newindex = function() error("peer store raises on purpose") end,
    }))
    for _, case in ipairs({
        {"read", function() return obj.yielded, obj.missing end, "peer index raises on purpose"},
        {"store", function() obj.speed = 1 end, "peer store raises on purpose"},
    }) do
        local ok, message = coroutine.resume(coroutine.create(case[2]))
        collectgarbage("collect")
        T.eq(ok, false, "a raising peer " .. case[1] .. " inside a coroutine fails its resume")
        T.ok(tostring(message):find(case[3], 1, true), "with the metamethod's error: " .. tostring(message))
    end
    local ok, inside = coroutine.resume(coroutine.create(function() return obj.yielded end))
    T.ok(ok and inside == true, "the peer's __index ran inside the coroutine")
    tolua.setpeer(obj, nil)
    collectgarbage("collect")
    T.eq(obj:getTag(), 4, "the object after the raising peer")
end

T.section("Methods put on classes reach objects with and without peers")
do
    local peered, plain, layer = Sprite:create(), Sprite:create(), LayerColor:create(Color4B(1, 2, 3, 4), 10, 10)
    peered.hp, layer.hp = 1, 1
    local getTag = Node.getTag
    Node.getTag = function() return "replaced" end -- a key the class has
    T.eq(peered:getTag(), "replaced", "a base's method replaced, object with a peer")
    T.eq(plain:getTag(), "replaced", "the same, object without one")
    T.eq(layer:getTag(), "replaced", "three classes down")
    Sprite.getTag = function() return "sprite's" end -- a key the derived class does not have yet
    T.eq(peered:getTag(), "sprite's", "a method put on the derived class over a base's, peer")
    T.eq(plain:getTag(), "sprite's", "the same, no peer")
    T.eq(layer:getTag(), "replaced", "a class beside it is not touched")
    Sprite.getTag = nil
    Node.getTag = getTag
    T.eq(peered:getTag(), plain:getTag(), "the base's method back for both")
    T.eq(plain:getTag(), Node:create():getTag(), "the original")
    Node.shout = function(self) return "added " .. tolua.type(self) end
    T.eq(peered:shout(), "added Sprite", "a method added to a base, peer")
    T.eq(plain:shout(), "added Sprite", "no peer")
    Node.shout = nil
    T.eq(peered.shout, nil, "a method taken away, peer")
    T.eq(plain.shout, nil, "no peer")
end

T.section("Instance checks of derived classes")
do
    -- Each check below follows checks of other pairs of class and type, which must not answer it.
    local sprite, node = Sprite:create(), Node:create()
    for _ = 1, 3 do
        sprite:setPosition(1, 2)
        sprite:setFlipX(true)
        node:setPosition(1, 2)
    end
    T.raises("argument #1 is 'Node'; 'Sprite' expected", sprite.setFlipX, node, true)
    T.raises("argument #1 is 'Sprite'; 'LayerColor' expected", LayerColor.setOpacity, sprite, 1)
    T.raises("argument #1 is 'Point'; 'Node' expected", node.setPosition, Point(1, 2), 1, 2)
    T.raises("argument #2 is 'Sprite'; 'Point' expected", node.setAnchorPoint, node, sprite)
    node:addChild(sprite)
    T.ok(sprite:getParent() == node, "a Sprite passes as a Node argument")
    T.raises("argument #2 is 'string'; 'number' expected", node.setPosition, node, "x", 2)
    node:setPosition("3", 4)
    T.eq(node:getPosition(), 3, "a numeric string counts as a number")
    T.raises("argument #3 is 'boolean'; '[no object]' expected", sprite.setRotation, sprite, 1, true)
end

T.steps{
    function()
        sim.touch("began", 1, 100, 200)
    end,
    function()
        T.eq(touches[1], "began 100 200", "began")
        T.eq(passive[1], "began", "the bystander sees began")
        sim.touch("moved", 1, 110, 190)
        sim.touch("ended", 1, 120, 180)
    end,
    function()
        T.eq(table.concat(touches, ";"), "began 100 200;moved 110 190;ended 120 180", "claimed touch")
        T.eq(table.concat(passive, ";"), "began", "unclaimed touches get nothing more")
        sim.touch("began", 2, 300, 100)
    end,
    function()
        sim.touch("ended", 2, 305, 95)
    end,
    function()
        T.eq(#taps, 1, "one tap")
        T.eq(taps[1].tag, 77, "tap handler gets the tag")
        T.ok(taps[1].item == item, "tap handler gets the item")
        T.eq(tolua.type(taps[1].item), "MenuItem", "item type")
        T.eq(#touches, 3, "the menu swallowed its touch")
        claimer:unregisterScriptTouchHandler()
        item:unregisterScriptTapHandler()
        local nodes = {}
        for i = 1, 50 do
            nodes[i] = Node:create()
            T.eq(tolua.type(nodes[i]), "Node", "a new node is a Node")
        end
        -- The scenes died at the end of their frame: what the script kept is now nil-like.
        T.raises("invalid 'self' in function 'getTag'", deadScenes[1].getTag, deadScenes[1])
        T.raises("invalid 'self' in function 'addChild'", deadScenes[2].addChild, deadScenes[2], Node:create())
        T.raises("invalid 'self' in function 'getTag'", deadScenes[3].getTag, deadScenes[3])
        T.eq(deadScenes[3].hp, 5, "a forgotten object keeps its peer's fields")
    end,
    function()
        if sim.frame() - startFrame < 30 then return false end
        T.eq(pausedCalls, 0, "a paused entry is not called")
        T.ok(#everyFrame >= 29, "every-frame entry runs each frame")
        for i = 2, #everyFrame do T.near(everyFrame[i], 1 / 24, 1e-3, "every-frame dt") end
        T.ok(#quarter >= 4 and #quarter <= 5, "0.25 s entry: " .. #quarter .. " calls in 30 frames")
        for _, dt in ipairs(quarter) do
            T.ok(dt >= 0.25 - 1e-3 and dt <= 0.25 + 1 / 24 + 1e-3, "0.25 s entry dt " .. dt)
        end
        scheduler:unscheduleScriptEntry(everyId)
        scheduler:unscheduleScriptEntry(quarterId)
        scheduler:unscheduleScriptEntry(pausedId)
        stoppedAt = {#everyFrame, #quarter}
    end,
    function()
        if sim.frame() - startFrame < 45 then return false end
        T.eq(#everyFrame, stoppedAt[1], "unscheduled every-frame entry")
        T.eq(#quarter, stoppedAt[2], "unscheduled 0.25 s entry")
        deadScenes = nil
        menu:removeFromParentAndCleanup(true)
        claimer:removeFromParentAndCleanup(true)
        bystander:removeFromParentAndCleanup(true)
    end,
}
