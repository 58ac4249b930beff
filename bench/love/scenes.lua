-- The scenes Veld and LÖVE both run, as plain Lua that neither framework's API appears in: how
-- many objects a scene holds, where each one is in a frame and what a label reads. Each side's
-- adapter (veld/script/app.lua, love/main.lua) makes its own objects and hands them these numbers,
-- so the script work is the same on both sides and only the frameworks' own costs differ.
--
-- Units: the game's space is 480 x 320 points, drawn at 960 x 640 pixels. Veld places in points
-- (its content scale is 2); LÖVE places in pixels, so its adapter passes unit = 2. Angles are
-- degrees clockwise times angleUnit (1 for Veld, pi / 180 for LÖVE's radians).
local sin, cos, floor, format = math.sin, math.cos, math.floor, string.format

local scenes = {}

scenes.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
scenes.fontPoints = 10 -- 20 pixels
scenes.sheetFrames = 64 -- sheet.png: 8 x 8 frames of 32 x 32 pixels (16 x 16 points)
scenes.framePixels = 32

-- What each scene draws: labels (text that changes every frame) or sprites of one sheet.
scenes.kinds = {
    labels = {labels = 200},
    sprites2000 = {sprites = 2000},
    sprites10000 = {sprites = 10000},
    startup = {}, -- nothing: the first presented frame ends the run
}

-- Label i's place: ten columns of twenty rows.
function scenes.labelPlace(i, unit)
    local column, row = (i - 1) % 10, floor((i - 1) / 10)
    return (4 + column * 47.5) * unit, (6 + row * 15.5) * unit
end

-- The labels' texts in frame `frame`, into `texts` (every one different from the last frame's).
function scenes.labelTexts(texts, count, frame)
    for i = 1, count do
        texts[i] = format("%d: %d", i, (frame * 7919 + i * 104729) % 1000000)
    end
end

-- The sprites' places and angles at time t (seconds), into xs, ys, angles.
function scenes.spritePlaces(xs, ys, angles, count, t, unit, angleUnit)
    for i = 1, count do
        local phase, speed = i * 0.37, 0.5 + (i % 7) * 0.1
        xs[i] = (240 + 220 * sin(t * speed + phase)) * unit
        ys[i] = (160 + 150 * cos(t * speed * 1.3 + phase)) * unit
        angles[i] = (t * 90 + i * 5) * angleUnit
    end
end

-- Frames measured after the warm-up, from the environment (BENCH_FRAMES), else by scene.
function scenes.frames(name)
    local n = tonumber(os.getenv("BENCH_FRAMES") or "")
    if n then return n end
    return name == "sprites10000" and 40 or 100
end
scenes.warmup = 10

-- The result line the harness (bench/love.sh) reads: the mean wall time of a frame (nil: the
-- harness takes it from the run's trace), the mean time the script's calls into the framework
-- took per object and frame, and the mean time of this file's own work a frame (the texts, the
-- places: the same Lua on both sides). Both in process time (os.clock), the same clock on both sides.
function scenes.report(side, name, mode, frameSeconds, loopSeconds, objects, sceneSeconds)
    print(format("bench-result %s %s %s frame_ms=%s per_object_us=%.5f scene_ms=%.4f", side, name, mode,
        frameSeconds and format("%.4f", frameSeconds * 1e3) or "trace", objects > 0 and loopSeconds * 1e6 / objects or 0,
        sceneSeconds * 1e3))
end

return scenes
