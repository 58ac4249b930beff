-- A small check library for the Lua suites. Load it with require("check") (run_suite.sh puts
-- tests/lua/lib on LUA_PATH).
--
-- A suite is a list of named cases: T.section(name) starts one (its checks are counted under it,
-- and its line is printed when the next one starts or the suite ends); T.steps runs one case per
-- frame. A failed check prints "CHECK FAILED" with where it failed and the suite goes on, so every
-- later case still reports. T.done() prints one line per case, a summary, and "lua suite passed"
-- with status 0 when nothing failed, else "lua suite failed" with status 1.
local T = { count = 0 }

local cases = {}
local current

local function startCase(name)
    current = { name = name, checks = 0, failures = 0 }
    cases[#cases + 1] = current
end

local function finishCase()
    if current then
        local mark = current.failures == 0 and "ok    " or "FAILED"
        print(string.format("%s %s (%d checks%s)", mark, current.name, current.checks,
            current.failures == 0 and "" or ", " .. current.failures .. " failed"))
    end
    current = nil
end

local function fail(message, level)
    local where = debug.traceback("", level or 3)
    print("CHECK FAILED: " .. message .. where)
    if not current then startCase("(checks outside a case)") end
    current.failures = current.failures + 1
end

local function count()
    T.count = T.count + 1
    if not current then startCase("(checks outside a case)") end
    current.checks = current.checks + 1
end

local function show(v)
    if type(v) == "string" then return string.format("%q", v) end
    return tostring(v)
end

function T.section(name)
    finishCase()
    startCase(name)
end

function T.eq(actual, expected, what)
    count()
    if actual ~= expected then
        fail((what or "value") .. ": expected " .. show(expected) .. ", got " .. show(actual))
    end
end

function T.near(actual, expected, tolerance, what)
    count()
    if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
        fail((what or "value") .. ": expected " .. show(expected) .. " +- " .. tolerance .. ", got " .. show(actual))
    end
end

function T.ok(condition, what)
    count()
    if not condition then fail(what or "condition is false") end
end

-- Calls fn(...) and checks that it raises an error whose text contains `needle` (plain match).
function T.raises(needle, fn, ...)
    count()
    local ok, err = pcall(fn, ...)
    if ok then
        fail("expected an error containing " .. show(needle))
    elseif not string.find(tostring(err), needle, 1, true) then
        fail("expected an error containing " .. show(needle) .. ", got " .. show(tostring(err)))
    end
end

-- Runs the steps one per frame, each a case of its own (a function, or {name, function}); a step
-- that returns false is retried next frame, one that raises is reported and the next one runs.
function T.steps(list)
    local index = 1
    local started = 0
    local id
    id = DirectorExt:registerTickHandle(function()
        local step = list[index]
        local name, fn = "step " .. index, step
        if type(step) == "table" then name, fn = step[1], step[2] end
        if started ~= index then
            T.section(name)
            started = index
        end
        local ok, result = pcall(fn)
        if not ok then
            fail("step raised: " .. tostring(result), 2)
        end
        if not ok or result ~= false then index = index + 1 end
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
    finishCase()
    local failed = 0
    for _, case in ipairs(cases) do
        if case.failures > 0 then failed = failed + 1 end
    end
    print(string.format("%d cases, %d failed, %d checks", #cases, failed, T.count))
    if failed == 0 then
        print("lua suite passed (" .. T.count .. " checks)")
        sim.quit(0)
    else
        print("lua suite failed")
        sim.quit(1)
    end
end

return T
