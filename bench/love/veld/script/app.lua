-- Veld's side of the side-by-side scenes (bench/love/scenes.lua says what they are): BENCH_SCENE
-- names the scene. bench/love.sh runs it in veld-sim with --virtual-time (frames follow each other
-- at once), in a window or headless, for the warm-up and the measured frames (--frames) and with
-- --trace, whose frame spans give the frame times: under virtual time the game's own clock is not
-- the wall's.
local scenes = require("script/scenes")
local name = os.getenv("BENCH_SCENE") or "sprites2000"
local kind = scenes.kinds[name] or error("no scene " .. name)
local mode = os.getenv("BENCH_MODE") or "window"
local scene = DirectorExt:getMainScene()
local clock = os.clock

local labels, sprites = {}, {}
local texts, xs, ys, angles = {}, {}, {}, {}
if kind.labels then
    scenes.labelTexts(texts, kind.labels, 0)
    for i = 1, kind.labels do
        local label = Label:create(texts[i], scenes.fontFile, scenes.fontPoints)
        label:setAnchorPoint(Point(0, 0))
        label:setPosition(scenes.labelPlace(i, 1))
        scene:addChild(label)
        labels[i] = label
    end
end
if kind.sprites then
    SpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("sheet.plist")
    for i = 1, kind.sprites do
        local sprite = Sprite:createWithSpriteFrameName(string.format("f%d.png", (i - 1) % scenes.sheetFrames))
        scene:addChild(sprite)
        sprites[i] = sprite
    end
end

local frame, measured = 0, scenes.frames(name)
local loopSeconds, sceneSeconds = 0, 0
local objects = kind.labels or kind.sprites or 0
local function tick()
    frame = frame + 1
    if name == "startup" then
        os.exit(0) -- the first tick comes in the second frame: the first has been presented
    end
    if frame == scenes.warmup + 1 then
        loopSeconds, sceneSeconds = 0, 0
    elseif frame == scenes.warmup + measured + 1 then
        scenes.report("veld", name, mode, nil, loopSeconds / measured, objects, sceneSeconds / measured)
        return
    end
    local t = clock()
    if kind.labels then
        scenes.labelTexts(texts, kind.labels, frame)
    else
        scenes.spritePlaces(xs, ys, angles, kind.sprites, frame / 24, 1, 1)
    end
    sceneSeconds = sceneSeconds + clock() - t
    t = clock()
    if kind.labels then
        for i = 1, kind.labels do
            labels[i]:setString(texts[i])
        end
    else
        for i = 1, kind.sprites do
            local sprite = sprites[i]
            sprite:setPosition(xs[i], ys[i])
            sprite:setRotation(angles[i])
        end
    end
    loopSeconds = loopSeconds + clock() - t
end
Director:sharedDirector():getScheduler():scheduleScriptFunc(tick, 0, false)
