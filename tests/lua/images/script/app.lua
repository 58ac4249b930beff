-- The script names of images and sprites: Texture2D, TextureCache, SpriteFrame, SpriteFrameCache,
-- Sprite and MenuItemImage (the simulator runs in high-resolution mode: 2 pixels a point).
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local root = DirectorExt:getMainScene()
local textures = TextureCache:sharedTextureCache()
local frames = SpriteFrameCache:sharedSpriteFrameCache()

local function size(s, w, h, what)
    T.eq(tolua.type(s), "Size", what .. " type")
    T.eq(s.width, w, what .. ".width")
    T.eq(s.height, h, what .. ".height")
end

-- Textures by file, in each format the game ships.
T.eq(tolua.type(textures), "TextureCache", "sharedTextureCache")
T.ok(TextureCache:sharedTextureCache() == textures, "one texture cache")
local sheet = textures:addImage("images/sheet.png")
T.eq(tolua.type(sheet), "Texture2D", "addImage")
T.eq(sheet:getPixelsWide() * 1000 + sheet:getPixelsHigh(), 64032, "pixel size")
size(sheet:getContentSize(), 32, 16, "content size in points")
size(sheet:getContentSizeInPixels(), 64, 32, "content size in pixels")
T.eq(sheet:getPixelFormat(), "RGBA8888")
T.eq(sheet:hasPremultipliedAlpha(), true)
T.ok(textures:addImage("images/sheet.png") == sheet, "cached by path")
T.ok(textures:textureForKey(FileUtils:sharedFileUtils():fullPathForFilename("images/sheet.png")) == sheet,
    "the key is the full path")
T.eq(textures:addImage("images/small.pvr.ccz"):getPixelFormat(), "RGBA4444", ".pvr.ccz")
local photo = textures:addImage("images/photo.jpg")
T.eq(photo:getPixelFormat(), "RGB888", "JPEG")
T.eq(photo:hasAlpha(), false)
T.eq(textures:addImage("images/missing.png"), nil, "a missing image gives nil")
T.eq(textures:addImage("images/format2.plist"), nil, "a file that is no image gives nil")
local count = textures:getTextureCount()
textures:removeTextureForKey("images/photo.jpg")
T.eq(textures:getTextureCount(), count - 1, "removeTextureForKey")
T.eq(textures:textureForKey("images/photo.jpg"), nil, "removed")

-- Sprites.
local whole = Sprite:create("images/sheet.png")
T.eq(tolua.type(whole), "Sprite", "Sprite:create(file)")
size(whole:getContentSize(), 32, 16, "sprite size")
T.eq(whole:getAnchorPoint().x, 0.5, "anchored at the centre")
local part = Sprite:create("images/sheet.png", Rect(2, 4, 10, 6))
size(part:getContentSize(), 10, 6, "a rectangle of the image")
local r = part:getTextureRect()
T.eq(tolua.type(r), "Rect", "getTextureRect type")
T.eq(r.x + r.y * 10 + r.width * 100 + r.height * 1000, 7042, "getTextureRect")
T.ok(part:getTexture() == sheet, "the same texture")
T.eq(Sprite:create("images/missing.png"), nil, "no sprite for a missing image")
local empty = Sprite:create()
T.eq(empty:getTexture(), nil, "Sprite:create() has no texture")
size(empty:getContentSize(), 0, 0, "empty sprite")
T.eq(tolua.type(Sprite:createWithTexture(sheet, Rect(0, 0, 4, 4))), "Sprite", "createWithTexture")
T.eq(Sprite:createWithTexture(nil), nil, "createWithTexture(nil)")

whole:setOpacity(128)
T.eq(whole:getOpacity(), 128, "opacity")
whole:setOpacity(999)
T.eq(whole:getOpacity(), 255, "opacity saturates")
whole:setColor(Color3B(1, 2, 3))
T.eq(tolua.type(whole:getColor()), "Color3B", "getColor type")
T.eq(whole:getColor().b, 3, "colour")
whole:setFlipX(true)
T.eq(whole:isFlipX(), true, "flip x")
T.eq(whole:isFlipY(), false, "flip y")
root:addChild(whole, 0, 70)
T.ok(root:getChildByTag(70) == whole, "a sprite is a node")
T.eq(tolua.type(root:getChildByTag(70)), "Sprite", "pushed as a Sprite")
whole:removeFromParentAndCleanup(true)

-- Sprite sheets: frames in points, rotated frames, aliases, and bad sheets.
T.eq(frames:addSpriteFramesWithFile("images/format2.plist"), true, "addSpriteFramesWithFile")
T.eq(frames:isSheetLoaded("images/format2.plist"), true, "isSheetLoaded")
local f2 = frames:spriteFrameByName("f2.png")
T.eq(tolua.type(f2), "SpriteFrame", "spriteFrameByName")
r = f2:getRect()
T.eq(r.x + r.y * 100 + r.width * 1000 + r.height * 10000, 155010, "frame rectangle in points")
T.eq(f2:isRotated(), true, "rotated frame")
T.eq(f2:getOffset().x + f2:getOffset().y, 1 - 1.5, "offset in points")
size(f2:getOriginalSize(), 7, 17, "original size")
T.ok(f2:getTexture() == sheet, "the sheet's texture")
T.eq(frames:spriteFrameByName("outside.png"), nil, "a frame outside the texture is left out")
local fromFrame = Sprite:createWithSpriteFrameName("f2.png")
size(fromFrame:getContentSize(), 7, 17, "content size from the frame")
T.eq(fromFrame:isTextureRectRotated(), true, "the sprite shows it rotated")
T.eq(fromFrame:isFrameDisplayed(f2), true, "isFrameDisplayed")
T.eq(Sprite:createWithSpriteFrameName("nothing.png"), nil, "a frame name not in the cache gives nil")
T.eq(frames:addSpriteFramesWithFile("images/format3.plist"), true, "format 3")
T.ok(frames:spriteFrameByName("alias.png") ~= nil, "an alias")
local shown = Sprite:createWithSpriteFrame(frames:spriteFrameByName("f3.png"))
shown:setDisplayFrame(f2)
T.eq(shown:isFrameDisplayed(f2), true, "setDisplayFrame")
T.eq(tolua.type(shown:displayFrame()), "SpriteFrame", "displayFrame")
frames:removeSpriteFramesFromFile("images/format3.plist")
T.eq(frames:spriteFrameByName("alias.png"), nil, "removeSpriteFramesFromFile")
T.eq(frames:addSpriteFramesWithFile("images/cut.plist"), false, "a cut sheet adds nothing")
T.eq(frames:addSpriteFramesWithFile("images/none.plist"), false, "a missing sheet adds nothing")
local own = SpriteFrame:create(sheet, Rect(0, 0, 8, 8))
frames:addSpriteFrame(own, "own.png")
T.ok(frames:spriteFrameByName("own.png") == own, "addSpriteFrame")
frames:removeSpriteFrameByName("own.png")
T.eq(frames:spriteFrameByName("own.png"), nil, "removeSpriteFrameByName")

-- Binding conventions.
T.raises("error in function 'create'.", Sprite.create, Sprite, {})
T.raises("error in function 'setColor'.", whole.setColor, whole, Color4B(1, 2, 3, 4))
T.raises("invalid 'self' in function 'setOpacity'", Sprite.setOpacity, nil, 3)
T.raises("error in function 'addImage'.", textures.addImage, textures)
T.raises("error in function 'addImageAsync'.", textures.addImageAsync, textures, "images/rgba.png", nil)
T.raises("error in function 'create'.", SpriteFrame.create, SpriteFrame, sheet)
T.raises("error in function 'create'.", MenuItemImage.create, MenuItemImage, "images/rgba.png")

-- A sprite nobody kept dies with the frame's autorelease pool; its user datum then reads as nil.
local doomed = Sprite:create("images/rgba.png")
T.eq(doomed:getOpacity(), 255, "alive in the frame that made it")

-- Menu items of images, tapped through the simulator's touches.
local menu = Menu:create()
root:addChild(menu)
local item = MenuItemImage:create("images/rgba.png", "images/rgb.png")
T.eq(tolua.type(item), "MenuItemImage", "MenuItemImage:create")
size(item:getContentSize(), 1.5, 1, "the normal image's size")
T.eq(tolua.type(item:getNormalImage()), "Sprite", "getNormalImage")
T.ok(item:getSelectedImage() ~= nil, "getSelectedImage")
T.eq(item:getDisabledImage(), nil, "no disabled image")
T.eq(MenuItemImage:create("images/missing.png", "images/rgb.png"), nil, "no item without its normal image")
item:setPosition(100, 100)
item:setTag(7)
menu:addChild(item)
local taps = {}
item:registerScriptTapHandler(function(tag, tapped) taps[#taps + 1] = { tag, tapped } end)

-- Asynchronous loads; handlers that are called at once run on the stack of the calling coroutine.
local loaded = {}
local function remember(texture, path) loaded[#loaded + 1] = { texture, path } end
textures:addImageAsync("images/photo.jpg", remember) -- removed above, so not cached
T.eq(#loaded, 0, "an image not yet cached calls back in a later frame")
local sheetsLoaded = {}
-- format1.plist names no texture: its own name with ".png", not loaded yet.
frames:addSpriteFramesWithFileAsync("images/format1.plist", function(ok, name) sheetsLoaded[#sheetsLoaded + 1] = { ok, name } end)
frames:addSpriteFramesWithFileAsync("images/cut.plist", function(ok, name) sheetsLoaded[#sheetsLoaded + 1] = { ok, name } end)
T.eq(#sheetsLoaded, 1, "a sheet that cannot be read calls back at once")
T.eq(sheetsLoaded[1][1], false, "with false")

local function immediately()
    local heard
    textures:addImageAsync("images/sheet.png", function(texture, path) heard = { texture, path, coroutine.running() } end)
    return heard
end
local inCoroutine
coroutine.resume(coroutine.create(function() inCoroutine = immediately() end))
T.ok(inCoroutine and inCoroutine[1] == sheet and inCoroutine[2] == "images/sheet.png", "cached: called at once, from a coroutine")
T.ok(inCoroutine[3] ~= nil, "the handler ran inside the coroutine")
local wrapped = coroutine.wrap(function() return immediately() end)()
T.ok(wrapped and wrapped[1] == sheet, "from coroutine.wrap")
textures:addImageAsync("images/sheet.png", function() error("handler fails on purpose") end)
frames:addSpriteFramesWithFileAsync("images/format2.plist", function() error("sheet handler fails on purpose") end)
collectgarbage("collect")
coroutine.wrap(function()
    frames:addSpriteFramesWithFileAsync("images/format2.plist", function(ok) inCoroutine = { ok, coroutine.running() } end)
end)()
T.ok(inCoroutine[1] == true and inCoroutine[2] ~= nil, "a loaded sheet calls back at once, in the coroutine")
inCoroutine = nil
coroutine.resume(coroutine.create(function()
    frames:addSpriteFramesWithFileAsync("images/cut.plist", function(ok) inCoroutine = { ok, coroutine.running() } end)
end))
T.ok(inCoroutine[1] == false and inCoroutine[2] ~= nil, "a bad sheet calls back at once, in the coroutine")
collectgarbage("collect")

local afterRemoval
T.steps({
    function()
        T.raises("invalid 'self' in function 'getOpacity'", doomed.getOpacity, doomed)
        sim.touch("began", 1, 100, 100)
        sim.touch("ended", 1, 100.5, 100)
    end,
    function()
        T.eq(#taps, 1, "the item was tapped")
        T.eq(taps[1][1], 7, "with its tag")
        T.ok(taps[1][2] == item, "and itself")
    end,
    T.waitFor(function() return #loaded == 1 and #sheetsLoaded == 2 end),
    function()
        T.eq(tolua.type(loaded[1][1]), "Texture2D", "the asynchronous texture")
        T.eq(loaded[1][2], "images/photo.jpg", "with the path as given")
        T.ok(textures:addImage("images/photo.jpg") == loaded[1][1], "now cached")
        T.eq(sheetsLoaded[2][1], true, "the sheet loaded")
        T.eq(sheetsLoaded[2][2], "images/format1.plist", "with its name")
        T.ok(frames:spriteFrameByName("f1.png") ~= nil, "its frames are in")
        collectgarbage("collect")
    end,
    function()
        -- bg.png is loaded meanwhile; once the frame's pool is drained only the cache holds it.
        textures:addImageAsync("images/bg.png", function() textures:removeTextureForKey("images/bg.png") end)
        textures:addImageAsync("images/bg.png", function(t, path) afterRemoval = { tolua.type(t), t:getPixelsWide(), path } end)
        textures:addImage("images/bg.png")
    end,
    T.waitFor(function() return afterRemoval ~= nil end),
    function()
        T.eq(afterRemoval[1], "Texture2D", "the callback after one that removed the texture is handed it alive")
        T.eq(afterRemoval[2], 2, "its pixels")
        T.eq(afterRemoval[3], "images/bg.png", "with its path")
        T.eq(textures:textureForKey("images/bg.png"), nil, "and the cache let it go")
    end,
})
