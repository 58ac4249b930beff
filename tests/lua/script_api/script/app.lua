-- Script-visible behaviour of the runtime's own bindings: argument checks, the director
-- extension, tick handlers, activation handlers, script loading and the clock globals.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

T.section("Binding conventions")
T.raises("error in function 'registerTickHandle'.", DirectorExt.registerTickHandle, DirectorExt, nil)
T.raises("'[not function]' expected", DirectorExt.registerTickHandle, DirectorExt, nil)
T.raises("argument #4", DirectorExt.registerTickHandle, DirectorExt, function() end, 10, "extra")
T.raises("error in function 'getWinSize'.", DirectorExt.getWinSize, {})
T.raises("error in function 'luax load_file'.", luax.load_file, luax)
T.raises("error in function 'executeFile_Async'.", GameLoader.executeFile_Async, GameLoader, "script/loaded.lua",
    function() end)
T.raises("error in function 'getTimer'.", getTimer, "noon")

local f = function() end
local h1 = DirectorExt:registerTickHandle(f, 100000)
local h2 = DirectorExt:registerTickHandle(f, 100000)
T.ok(type(h1) == "number" and h1 > 0 and h1 ~= h2, "every registration makes a new handler")

T.section("Director extension")
local w, h = DirectorExt:getWinSize()
T.eq(w, 480, "window width")
T.eq(h, 320, "window height")
local sw, sh = DirectorExt:getScreenSize()
T.eq(sw * 1000 + sh, 960640, "screen size")
T.eq(DirectorExt:isPad(), false)
T.eq(DirectorExt:getScaleFactor(), 2)
T.ok(DirectorExt:getMainScene() ~= nil, "the root scene is running")

T.section("Clock and byte order")
T.eq(exgHtoNL(0x01020304), 0x04030201)
T.eq(exgNtoHL(exgHtoNL(0xDEADBEEF)), 0xDEADBEEF)
T.eq(exgHtoNL(-1), 0, "negative saturates to 0")
T.eq(exgHtoNL(2 ^ 40), 4294967295, "too large saturates to the maximum")
local year, month, day, hour, minute, second = getTimer(getGMTime())
T.ok(year >= 2024 and month >= 1 and month <= 12 and day >= 1 and second <= 60, "six calendar numbers")
T.eq(type(getSysTick()), "number")
xkLog()
xkLog("ignored")

T.section("luax")
T.eq(luax:load_file("script/loaded.lua"), true)
T.eq(loadedCount, 1)
T.eq(luax:load_file("script/absent.lua"), false)
T.eq(luax:load_http("http://127.0.0.1:1/", "x"), false)
T.eq(GameLoader:executeFile("script/loaded.lua"), true)
T.eq(loadedCount, 2)

T.section("Three asynchronous loads of one name with one handler")
-- Three asynchronous loads of one name with one handler: three frames, in request order.
local heard = {}
local function onLoaded(name) heard[#heard + 1] = { name = name, frame = sim.frame(), count = loadedCount } end
for _ = 1, 3 do GameLoader:executeFile_Async("script/loaded.lua", onLoaded, false) end
GameLoader:executeFile_Async("script/absent.lua", onLoaded, false)

T.section("Tick handlers")
-- Tick handlers: every frame, about once a second, a negative interval meaning 0, and one that
-- unregisters itself after its first call.
local every, perSecond, negative, selfCalls = 0, 0, 0, 0
DirectorExt:registerTickHandle(function() every = every + 1 end)
DirectorExt:registerTickHandle(function() perSecond = perSecond + 1 end, 1000)
DirectorExt:registerTickHandle(function() negative = negative + 1 end, -5)
local selfHandle
selfHandle = DirectorExt:registerTickHandle(function()
    selfCalls = selfCalls + 1
    DirectorExt:unregisterTickHandle(selfHandle)
end)

local active, inactive, order = 0, 0, ""
DirectorExt:registerOnActive(function() active = active + 1 order = order .. "active " end)
DirectorExt:registerUnActive(function() inactive = inactive + 1 order = order .. "inactive " end)

local startFrame = sim.frame()
T.steps {
    function()
        -- Two seconds of tick passes (frames startFrame+1 .. startFrame+48); this step's own
        -- handler was registered last, so the counters above have already run in this pass.
        if sim.frame() < startFrame + 48 then return false end
        T.eq(every, 48, "interval 0 runs every frame")
        T.eq(negative, 48, "interval -5 registers 0")
        T.eq(perSecond, 2, "1000 ms: at once and after 24 frames")
        T.eq(selfCalls, 1, "a self-unregistering handler runs once")
    end,
    T.waitFor(function() return #heard == 4 end),
    function()
        T.eq(#heard, 4, "four deliveries")
        for i = 1, 3 do
            T.eq(heard[i].name, "script/loaded.lua")
            T.eq(heard[i].count, 2 + i, "the file ran before its handler")
        end
        T.eq(heard[4].name, "script/absent.lua", "a missing file still calls the handler")
        T.ok(heard[1].frame < heard[2].frame and heard[2].frame < heard[3].frame, "one delivery per frame")
        sim.background()
        sim.foreground()
    end,
    function()
        T.eq(inactive, 1)
        T.eq(active, 1)
        T.eq(order, "inactive active ")
    end,
}
