-- A small check library for the Lua suites. Load it with require("check") (run_suite.sh puts
-- tests/lua/lib on LUA_PATH). A failed check prints "CHECK FAILED" and quits with status 1;
-- T.done() prints "lua suite passed" and quits with status 0.
local T = { count = 0 }

local function fail(message, level)
    local where = debug.traceback("", level or 3)
    print("CHECK FAILED: " .. message .. where)
    sim.quit(1)
    error("check failed: " .. message, 0)
end

local function show(v)
    if type(v) == "string" then return string.format("%q", v) end
    return tostring(v)
end

function T.eq(actual, expected, what)
    T.count = T.count + 1
    if actual ~= expected then
        fail((what or "value") .. ": expected " .. show(expected) .. ", got " .. show(actual))
    end
end

function T.near(actual, expected, tolerance, what)
    T.count = T.count + 1
    if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
        fail((what or "value") .. ": expected " .. show(expected) .. " +- " .. tolerance .. ", got " .. show(actual))
    end
end

function T.ok(condition, what)
    T.count = T.count + 1
    if not condition then fail(what or "condition is false") end
end

-- Calls fn(...) and checks that it raises an error whose text contains `needle` (plain match).
function T.raises(needle, fn, ...)
    T.count = T.count + 1
    local ok, err = pcall(fn, ...)
    if ok then fail("expected an error containing " .. show(needle)) end
    if not string.find(tostring(err), needle, 1, true) then
        fail("expected an error containing " .. show(needle) .. ", got " .. show(tostring(err)))
    end
end

-- Runs the steps one per frame (each is a function); a step that returns false is retried next frame.
function T.steps(list)
    local index = 1
    local id
    id = DirectorExt:registerTickHandle(function()
        local ok, result = pcall(list[index])
        if not ok then
            print("CHECK FAILED: step " .. index .. ": " .. tostring(result))
            sim.quit(1)
            DirectorExt:unregisterTickHandle(id)
            return
        end
        if result ~= false then index = index + 1 end
        if index > #list then
            DirectorExt:unregisterTickHandle(id)
            T.done()
        end
    end, 0)
end

-- A step for T.steps that waits until cond() is true. Frames run back to back under virtual time,
-- so while waiting for another thread (a loader, a server) it sleeps a little in real time.
function T.waitFor(cond)
    return function()
        if cond() then return true end
        os.execute("sleep 0.01")
        return false
    end
end

function T.done()
    print("lua suite passed (" .. T.count .. " checks)")
    sim.quit(0)
end

return T
