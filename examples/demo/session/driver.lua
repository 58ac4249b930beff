-- Plays a scripted session of the demo through veld-sim's `sim` module, the way a player would:
-- taps, typing, drags, going to the background. Each step runs as a coroutine resumed once a
-- frame, prints one line when it is done ("demo  3/12   4.6 s  Log in: ...") and may write a
-- screenshot. A step that waits longer than it allows ends the session with status 1.
--
-- VELD_DEMO_SHOTS names the folder for the screenshots (default: the writable directory);
-- VELD_DEMO_CHECKS names a module (found through LUA_PATH) with checks of the game's state after
-- each step: checks.after(id, game) per step and checks.done() at the end (which quits).
local game = require "script/game"
local ui = require "script/ui"

local driver = {}
local steps = {}
local FPS = 24

local shots = os.getenv("VELD_DEMO_SHOTS")
if not shots or shots == "" then shots = getWritePath() end
if string.sub(shots, -1) ~= "/" then shots = shots .. "/" end
local checksName = os.getenv("VELD_DEMO_CHECKS")
local checks = checksName and checksName ~= "" and require(checksName) or nil

-- Adds a step: fn runs inside the session's coroutine and may return a detail for its line.
function driver.step(id, title, fn)
    steps[#steps + 1] = { id = id, title = title, fn = fn }
end

---------------------------------------------------------------------------------------------------
-- What a step can do. Each call that takes time yields to the frame loop.

function driver.frames(n)
    for _ = 1, n do coroutine.yield() end
end

function driver.seconds(s)
    driver.frames(math.ceil(s * FPS))
end

-- Waits until cond() holds; `seconds` of game time at most (default 10).
function driver.waitFor(what, cond, seconds)
    local limit = sim.frame() + math.ceil((seconds or 10) * FPS)
    while not cond() do
        if sim.frame() > limit then error("no " .. what .. " after " .. (seconds or 10) .. " s", 0) end
        coroutine.yield()
    end
end

function driver.tap(x, y)
    sim.touch("began", 1, x, y)
    coroutine.yield()
    sim.touch("ended", 1, x, y)
    coroutine.yield()
end

function driver.tapNode(node)
    driver.tap(ui.centre(node))
end

-- A finger moving by dx, dy over `frames` frames, then lifted.
function driver.drag(x, y, dx, dy, frames)
    sim.touch("began", 1, x, y)
    coroutine.yield()
    for i = 1, frames do
        sim.touch("moved", 1, x + dx * i / frames, y + dy * i / frames)
        coroutine.yield()
    end
    sim.touch("ended", 1, x + dx, y + dy)
    coroutine.yield()
end

-- Taps a text field and types into it through the soft keyboard.
function driver.type(field, text)
    driver.tapNode(field)
    sim.insertText(text)
    coroutine.yield()
end

-- Writes build/run/<name>.png (or VELD_DEMO_SHOTS) once no toast is fading on screen.
function driver.shot(name)
    driver.waitFor("quiet screen", function() return not ui.toastShown() end)
    driver.frames(2) -- the frame that was drawn last is the one written
    local path = shots .. name .. ".png"
    if not sim.screenshot(path) then print("demo: no screenshot " .. path .. " (nothing is drawn)") end
end

---------------------------------------------------------------------------------------------------

local function finish(status)
    if checks and status == 0 then
        checks.done() -- prints the checks' verdict and quits with it
    else
        sim.quit(status)
    end
end

function driver.run()
    local index = 0
    local current
    local function nextStep()
        index = index + 1
        local step = steps[index]
        if not step then return false end
        current = coroutine.create(step.fn)
        return true
    end
    nextStep()
    local tick
    tick = DirectorExt:registerTickHandle(function()
        if not current then return end
        local ok, detail = coroutine.resume(current)
        if not ok then
            print(string.format("demo %2d/%d %6.1f s  %s: FAILED: %s", index, #steps, sim.frame() / FPS,
                steps[index].title, tostring(detail)))
            current = nil
            DirectorExt:unregisterTickHandle(tick)
            finish(1)
            return
        end
        if coroutine.status(current) ~= "dead" then return end
        local step = steps[index]
        print(string.format("demo %2d/%d %6.1f s  %s%s", index, #steps, sim.frame() / FPS, step.title,
            detail and (": " .. detail) or ""))
        if checks then checks.after(step.id, game) end
        if not nextStep() then
            current = nil
            DirectorExt:unregisterTickHandle(tick)
            finish(0)
        end
    end, 0)
end

return driver
