-- The widgets that are not views, driven through sim: GTextInput (touches and the soft keyboard),
-- GStencilLayer and GScissorLayer, GAnimateSprite and GParticle, the sprite helper globals and
-- GImgAsyncLoader. veld-sim runs in high-resolution mode (2 pixels a point, a 960 x 640 frame).
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local root = DirectorExt:getMainScene()

local function rect(r) return string.format("%g,%g,%g,%g", r.x, r.y, r.width, r.height) end

-- Copies a packaged file into the writable directory under another name.
local function copyToWritable(from, to)
    local source = assert(io.open(FileUtils:sharedFileUtils():fullPathForFilename(from), "rb"))
    local bytes = source:read("*a")
    source:close()
    createPack("images")
    local target = assert(io.open(getWritePath() .. to, "wb"))
    target:write(bytes)
    target:close()
end

T.section("createSprite and its error codes")
local sprite, err = createSprite("images/rgba.png")
T.eq(tolua.type(sprite), "Sprite", "a packaged image")
T.eq(err, 0)
T.eq(select("#", createSprite(nil)), 2, "two results")
T.eq(select(2, createSprite(nil)), -1, "nil is no path")
sprite, err = createSprite("")
T.ok(sprite == nil and err == -2, "an empty path is not a null path")
T.eq(select(2, createSprite("images/notes.txt")), -2, "no known kind")
sprite, err = createSprite("images/missing.png")
T.ok(sprite == nil and err == 0, "a known kind that does not load")
T.eq(createSprite("images/one.plist"):getContentSize().width, 4, "the sheet's frame named like the path") -- 8 px
copyToWritable("images/sheet.png", "images/rgba.png")
T.eq(createSprite("images/rgba.png"):getContentSize().width, 32, "the writable copy comes first")
T.raises("createSprite", createSprite, {})

T.section("createSpriteWithClip, createSpriteFromData, getRect, isTouchItem")
local clipped = createSpriteWithClip("images/sheet.png", 10, 10)
T.eq(rect(clipped:getTextureRect()), "10,10,32,16", "x and y given, the size the image's")
T.eq(rect(createSpriteWithClip("images/sheet.png"):getTextureRect()), "0,0,32,16", "all defaults")
T.eq(createSpriteWithClip("images/missing.png"), nil)
local texture = TextureCache:sharedTextureCache():addImage("images/sheet.png")
sprite, err = createSpriteFromData(texture)
T.ok(tolua.type(sprite) == "Sprite" and err == 0, "from a texture")
sprite, err = createSpriteFromData(nil)
T.ok(sprite == nil and err == -1, "no texture")
local node = Node:create()
node:setContentSize(Size(40, 20))
node:setAnchorPoint(Point(0.5, 0.5))
node:setPosition(100, 100)
local frame = getRect(node)
T.eq(tolua.type(frame), "Rect")
T.eq(rect(frame), "80,90,40,20")
T.eq(isTouchItem(node, 80, 90), true, "its local (0, 0)")
T.eq(isTouchItem(node, 120, 110), true, "its local (40, 20)")
T.eq(isTouchItem(node, 120.5, 100), false)
T.eq(isTouchItem(nil, 0, 0), false)

T.section("GStencilLayer and GScissorLayer")
local stencil = GStencilLayer:create(Color4B(0, 0, 0, 160), 100, 100)
T.eq(tolua.type(stencil), "GStencilLayer")
stencil:addStencilRegion(Rect(10, 10, 20, 20))
stencil:setStencilColor(Color4B(255, 0, 0, 80))
stencil:addStencilRegion(Rect(500, 500, 1, 1)) -- outside: nothing
stencil:fresh()
local pieces = {}
for _, piece in ipairs(stencil:getChildren()) do pieces[#pieces + 1] = rect(piece:boundingBox()) end
T.eq(table.concat(pieces, " "), "0,0,10,100 30,0,70,100 10,30,20,70 10,0,20,10", "four pieces round the hole")
T.eq(stencil:getChildren()[1]:getOpacity(), 160, "in the colour of their time")
T.raises("addStencilRegion", stencil.addStencilRegion, stencil, nil)
local scissor = GScissorLayer:create(200, 100)
T.eq(tolua.type(scissor), "GScissorLayer")
T.eq(scissor:getOpacity(), 0, "transparent")
T.raises("create", GScissorLayer.create, GScissorLayer, 1)

T.section("GParticle presets")
local emitter = GParticle:create(1, 100, 0.2, 2, 0, -100, "images/sheet.png")
T.eq(tolua.type(emitter), "GParticle")
T.eq(emitter:getEmissionRate(), 50, "total / life")
T.eq(emitter:getSpeed(), 15, "type 1")
T.eq(emitter:getGravity().y, -100, "the gravity of type 1")
T.eq(emitter:isBlendAdditive(), true)
T.eq(emitter:isAutoRemoveOnFinish(), true)
T.ok(emitter:getTexture() ~= nil, "textured")
T.eq(GParticle:create(7, 10, -1, 1, 5, 5, "images/sheet.png"):getSpeed(), 80, "an unknown type gets the fallback")
T.eq(GParticle:create(7, 10, -1, 1, 0, 0, "images/missing.png"):getTexture(), nil, "a texture that fails")
T.eq(GParticle:create(1, 0, -1, 1, 0, 0, "images/sheet.png"), nil, "no particles")
emitter:setTag(77)
root:addChild(emitter)

T.section("GAnimateSprite")
local animated = GAnimateSprite:create("images/anim.plist", 0)
T.eq(tolua.type(animated), "GAnimateSprite")
T.eq(GAnimateSprite:create("", 0), nil, "no sheet")
T.eq(GAnimateSprite:create(nil, 0.1), nil, "no sheet, as nil")
T.raises("create", GAnimateSprite.create, GAnimateSprite, 5 > 4, 0.1)
T.eq(tolua.type(GAnimateSprite:create("images/broken.plist", 0.1, false)), "GAnimateSprite", "every frame missing")
root:addChild(animated)
local played = {}
animated:playOnce(function(s)
    played[#played + 1] = tolua.type(s) .. (s == animated and ", the sprite" or "")
    T.eq(s:getParent(), root, "still on stage during the call")
end)
local raising = GAnimateSprite:create("images/anim.plist", 0.01, false)
raising:setTag(78)
root:addChild(raising)
raising:playOnce(function(s)
    s:removeFromParentAndCleanup(true)
    error("the play handler raises on purpose")
end)
local forever = GAnimateSprite:create("images/anim.plist", 0.1, false)
root:addChild(forever)
forever:playForever()

T.section("GTextInput")
local field = GTextInput:create("your name", Size(200, 40), 0, "", 16)
T.eq(tolua.type(field), "GTextInput")
field:setPosition(100, 100)
root:addChild(field)
local heard = {}
field:regActive(function(n) heard[#heard + 1] = "active " .. tostring(n) end)
field:regUnActive(function(n) heard[#heard + 1] = "inactive " .. tostring(n) end)
T.raises("setString", field.setString, field, nil)
T.raises("create", GTextInput.create, GTextInput, "p", nil, 0, "", 16)
field:setString("x")
T.eq(field:getString(), "x", "the text field's own setString reaches the field")
field:setString("")
T.eq(field:getPwd(), false)

local loader = GImgAsyncLoader:sharedInst()
local loads = {}
local function onLoad(name) loads[#loads + 1] = name end

local function tap(x, y)
    sim.touch("began", 1, x, y)
    sim.touch("ended", 1, x, y)
end

T.steps({
    { "a tap inside activates the field", function() tap(150, 120) end },
    { "the active handler got 0; typing goes into the field", function()
        T.eq(table.concat(heard, ","), "active 0")
        T.eq(field:isAttachedWithIME(), true)
        T.eq(field:getString(), "|", "the cursor mark")
        sim.insertText("ab")
        sim.insertText("\195\169") -- é, two bytes, one character
    end },
    { "insertions", function()
        T.eq(field:getString(), "ab\195\169|")
        sim.deleteBackward()
    end },
    { "deleting takes the whole character", function()
        T.eq(field:getString(), "ab|")
        field:setLimit(3)
        sim.insertText("cd")
    end },
    { "the limit refuses; the largest limit takes keystrokes", function()
        T.eq(field:getString(), "ab|")
        field:setLimit(math.huge)
        sim.insertText("c")
    end },
    { "with the mark shown", function()
        T.eq(field:getString(), "abc|")
        sim.deleteBackward()
    end },
    { "the return key closes the keyboard", function()
        T.eq(field:getString(), "ab|")
        sim.insertText("\n")
    end },
    { "a touch outside ends editing", function()
        T.eq(field:isAttachedWithIME(), false)
        tap(400, 300)
    end },
    { "the inactive handler got 0", function()
        T.eq(table.concat(heard, ","), "active 0,inactive 0")
        T.eq(field:getString(), "ab", "the mark is gone")
        field:setPwd(true)
        field:setString("hello")
        T.eq(field:getString(), "hello")
        T.eq(field:getInputContext(false), "hello")
        T.eq(field:getInputContext(), "hello")
        T.eq(field:getString(), "", "emptied")
        -- A handler that raises is logged; one that removes the field is safe.
        field:regActive(function() error("the active handler raises on purpose") end)
        field:regUnActive(function() field:removeFromParentAndCleanup(true) end)
        tap(150, 120)
    end },
    { "handlers that raise or remove the field", function()
        T.eq(field:isAttachedWithIME(), true, "attached after the raising handler")
        tap(10, 10)
    end },
    { "the field is gone", function()
        collectgarbage("collect")
        T.raises("invalid 'self'", field.getString, field)
    end },
    { "an animation played once calls back and leaves", T.waitFor(function() return #played > 0 end) },
    { "the handler got the sprite", function()
        T.eq(table.concat(played, ";"), "GAnimateSprite, the sprite", "called once")
        T.eq(root:getChildByTag(78), nil, "a handler that removes its sprite and raises")
        T.eq(forever:getParent() == root, true, "played for ever stays")
    end },
    { "a finished emitter leaves its parent", T.waitFor(function() return root:getChildByTag(77) == nil end) },
    { "the image loader", function()
        T.eq(tolua.type(loader), "GImgAsyncLoader")
        T.ok(GImgAsyncLoader:sharedInst() == loader, "one loader")
        T.eq(loader:addImageAsync("images/missing.png", onLoad), -1, "a missing file")
        -- createSprite loaded the writable copy made above
        TextureCache:sharedTextureCache():removeTextureForKey(getWritePath() .. "images/rgba.png")
        T.eq(loader:addImageAsync("images/rgba.png", onLoad), 0)
        T.eq(loader:addSpriteFramesWithFileAsync("images/anim.plist", onLoad), 0, "its frames are loaded")
        T.eq(loader:addSpriteFramesWithFileAsync("images/nothere.plist", onLoad), -1)
        T.eq(table.concat(loads, ","), "images/anim.plist", "a loaded sheet calls at once")
        T.raises("addImageAsync", loader.addImageAsync, loader, "images/rgba.png", nil)
    end },
    { "an image decoded on the loader thread", T.waitFor(function() return #loads == 2 end) },
    { "cached images call at once, each time", function()
        T.eq(loads[2], "images/rgba.png", "the name as given")
        local cache = TextureCache:sharedTextureCache()
        T.eq(cache:textureForKey(getWritePath() .. "images/rgba.png"):getContentSize().width, 32,
            "the writable copy is the one loaded, as createSprite shows it")
        loader:addImageAsync("images/rgba.png", onLoad)
        loader:addImageAsync("images/rgba.png", onLoad)
        T.eq(#loads, 4)
        SpriteFrameCache:sharedSpriteFrameCache():removeSpriteFramesFromFile("images/one.plist")
        loader:addSpriteFramesWithFileAsync("images/one.plist", onLoad) -- its texture is cached
        T.eq(loads[5], "images/one.plist")
        copyToWritable("images/sheet.png", "images/only_updated.png")
        T.eq(loader:addImageAsync("images/only_updated.png", onLoad), 0, "an image only in the writable directory")
    end },
    { "it loads and calls", T.waitFor(function() return #loads == 6 end) },
    { "with the name as given", function() T.eq(loads[6], "images/only_updated.png") end },
})
