-- LÖVE's side of the side-by-side scenes (bench/love/scenes.lua says what they are), drawn the way
-- LÖVE's users draw: love.graphics.print for text, love.graphics.draw of quads of one image for
-- sprites (or a SpriteBatch refilled every frame, BENCH_SCENE=sprites2000batch).
local scenes = require("scenes")
local name = os.getenv("BENCH_SCENE") or "sprites2000"
local batched = name:match("batch$") ~= nil
local kindName = batched and name:gsub("batch$", "") or name
local kind = scenes.kinds[kindName] or error("no scene " .. name)
local clock = os.clock
local radians = math.pi / 180

local font, image, quads, batch
local texts, xs, ys, angles = {}, {}, {}, {}
local labelXs, labelYs = {}, {}
local frame, measured = 0, scenes.frames(kindName)
local started, loopSeconds, sceneSeconds = 0, 0, 0
local objects = kind.labels or kind.sprites or 0
local half = scenes.framePixels / 2

function love.load()
    if kind.labels then
        local file = assert(io.open(scenes.fontFile, "rb"))
        local bytes = file:read("*a")
        file:close()
        font = love.graphics.newFont(love.filesystem.newFileData(bytes, "DejaVuSans.ttf"), scenes.fontPoints * 2)
        love.graphics.setFont(font)
        for i = 1, kind.labels do labelXs[i], labelYs[i] = scenes.labelPlace(i, 2) end
    end
    if kind.sprites then
        image = love.graphics.newImage("sheet.png")
        quads = {}
        local size, columns = scenes.framePixels, image:getWidth() / scenes.framePixels
        for f = 0, scenes.sheetFrames - 1 do
            quads[f] = love.graphics.newQuad((f % columns) * size, math.floor(f / columns) * size, size, size,
                image:getDimensions())
        end
        if batched then
            batch = love.graphics.newSpriteBatch(image, kind.sprites, "stream")
            for i = 1, kind.sprites do batch:add(quads[(i - 1) % scenes.sheetFrames], 0, 0) end
        end
    end
end

function love.update()
    frame = frame + 1
    if kindName == "startup" then
        if frame == 2 then os.exit(0) end -- frame 1 has been presented
        return
    end
    if frame == scenes.warmup + 1 then
        started, loopSeconds, sceneSeconds = love.timer.getTime(), 0, 0
    elseif frame == scenes.warmup + measured + 1 then
        local elapsed = love.timer.getTime() - started
        scenes.report("love", name, "window", elapsed / measured, loopSeconds / measured, objects,
            sceneSeconds / measured)
        os.exit(0)
    end
    local t = clock()
    if kind.labels then
        scenes.labelTexts(texts, kind.labels, frame)
    elseif kind.sprites then
        scenes.spritePlaces(xs, ys, angles, kind.sprites, frame / 24, 2, radians)
    end
    sceneSeconds = sceneSeconds + clock() - t
end

function love.draw()
    local t = clock()
    if kind.labels then
        local print = love.graphics.print
        for i = 1, kind.labels do
            print(texts[i], labelXs[i], labelYs[i])
        end
    elseif batched then
        for i = 1, kind.sprites do
            batch:set(i, quads[(i - 1) % scenes.sheetFrames], xs[i], ys[i], angles[i], 1, 1, half, half)
        end
        love.graphics.draw(batch)
    elseif kind.sprites then
        local draw, frames = love.graphics.draw, scenes.sheetFrames
        for i = 1, kind.sprites do
            draw(image, quads[(i - 1) % frames], xs[i], ys[i], angles[i], 1, 1, half, half)
        end
    end
    loopSeconds = loopSeconds + clock() - t
end

-- LÖVE's own loop without its 1 ms sleep a frame: frames follow each other at once, as veld-sim's
-- do with --virtual-time.
function love.run()
    love.load(love.arg.parseGameArguments(arg), arg)
    love.timer.step()
    return function()
        love.event.pump()
        for event, a, b, c, d, e, f in love.event.poll() do
            if event == "quit" then return a or 0 end
            love.handlers[event](a, b, c, d, e, f)
        end
        love.update(love.timer.step())
        love.graphics.origin()
        love.graphics.clear(love.graphics.getBackgroundColor())
        love.draw()
        love.graphics.present()
    end
end
