-- Every registered function and method, called with hostile arguments: none, nil, the wrong types,
-- NaN, infinities, numbers at and past the integer limits, empty, huge and zero-holding strings,
-- dead and released objects and objects of the wrong class — from the main thread and from inside
-- a coroutine. A call may raise (the binding conventions' errors); it must never end the process.
--
-- Each function's signature is found from its own argument errors ("argument #2 is 'nil';
-- 'number' expected"), then every argument position gets every hostile value in turn.
-- VELD_SWEEP_RANDOM=N adds N calls with random argument lists (make fuzz); VELD_SWEEP_SEED seeds them.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local registry = debug.getregistry()

-- Calls that would leave the machine, block, or end the run are not swept, nor retain (a retain the
-- script never releases is the script's own leak).
local skipped = {
    ["Object.retain"] = true,
    ["GSession.Connect"] = true, ["GHttpSender.httpGet"] = true, ["GHttpSender.httpPost"] = true,
    ["GHttpSender.httpPostBinary"] = true, ["openHttpUrl"] = true, ["GOsExt.openURL"] = true,
    ["GOsExt.Sleep"] = true,
}

-- The standard library's globals; every other C function at the global level is ours.
local standard = {}
for name in ("assert collectgarbage dofile error gcinfo getfenv getmetatable ipairs load loadfile loadstring " ..
             "module newproxy next pairs pcall print rawequal rawget rawset require select setfenv " ..
             "setmetatable tonumber tostring type unpack xpcall"):gmatch("%S+") do
    standard[name] = true
end

-- A class table is the class's metatable itself; the registry maps it to its name and back.
local function className(value)
    local name = type(value) == "table" and registry[value]
    return type(name) == "string" and rawequal(registry[name], value) and name or nil
end

local targets = {}
for name, value in pairs(_G) do
    if type(value) == "function" and not standard[name] and pcall(string.dump, value) == false then
        targets[#targets + 1] = {name = name, fn = value}
    elseif type(value) == "table" and className(value) == name then
        for method, fn in pairs(value) do
            if type(fn) == "function" and type(method) == "string" and not method:find("^%.") and
                not method:find("^__") then
                targets[#targets + 1] = {name = name .. "." .. method, fn = fn, class = name}
            end
        end
    end
end
for method, fn in pairs(xml) do
    if type(fn) == "function" then targets[#targets + 1] = {name = "xml." .. method, fn = fn} end
end
table.sort(targets, function(a, b) return a.name < b.name end)

-- Instances by class name, made once; a failed make gives none.
local instances = {}
local function instanceOf(class)
    if instances[class] == nil then
        local made = false
        local t = _G[class]
        for _, maker in ipairs({"create", "sharedDirector", "sharedFileUtils", "getstatic", "sharedInst"}) do
            local fn = type(t) == "table" and rawget(t, maker)
            if fn then
                local ok, object = pcall(fn, t)
                if ok and object ~= nil then made = object break end
            end
        end
        if not made and type(t) == "table" and getmetatable(t) and getmetatable(t).__call then
            local ok, value = pcall(t) -- value types: Point(), Size()...
            if ok then made = value end
        end
        instances[class] = made
    end
    return instances[class] or nil
end

local released = GSession:create()
GSession:release(released)
local big = string.rep("x", 1024 * 1024)
local hostile = {
    {"nil", nil}, {"true", true}, {"false", false}, {"0", 0}, {"-1", -1}, {"0.5", 0.5}, {"NaN", 0 / 0},
    {"inf", 1 / 0}, {"-inf", -1 / 0}, {"2^31", 2 ^ 31}, {"2^32", 2 ^ 32}, {"2^53", 2 ^ 53}, {"-2^63", -2 ^ 63},
    {"empty string", ""}, {"string with zeros", "a\0b\0"}, {"1 MB string", big}, {"table", {}},
    {"function", function() end}, {"thread", coroutine.create(function() end)}, {"node", Node:create()},
    {"buffer", xbuf:create()}, {"point", Point(1, 2)}, {"released session", released},
    {"class table", Node},
}

-- A value of the type an argument error asks for; texts name a file in the writable directory, so
-- whatever the sweep makes stays there.
local scratchFile = getWritePath() .. "sweep-file"
local function sample(expected)
    if expected == "number" then return 1 end
    if expected == "string" then return scratchFile end
    if expected == "boolean" then return true end
    if expected == "[not function]" then return function() return 0 end end
    if expected == "table" then return {} end
    return instanceOf(expected)
end

-- The expected type of the first failing argument, from the argument-error text.
local function expectedFrom(message)
    local index, expected = tostring(message):match("argument #(%d+) is '[^']*'; '([^']*)' expected")
    return tonumber(index), expected
end

local calls, raised = 0, 0

local function call(fn, args, n)
    calls = calls + 1
    local ok, err = pcall(fn, unpack(args, 1, n))
    if not ok then raised = raised + 1 end
    return ok, err
end

-- Fills the arguments until the call passes its checks (or 8 tries); returns them and their count.
local function signatureOf(target)
    local args, n = {}, 0
    if target.class then
        args[1], n = instanceOf(target.class) or _G[target.class], 1
    end
    for _ = 1, 8 do
        local ok, err = call(target.fn, args, n)
        if ok then return args, n end
        local index, expected = expectedFrom(err)
        if not index then return args, n end
        if expected == "[no object]" then return args, index - 1 end
        if args[index] ~= nil and expected == target.class then
            args[index] = _G[target.class] -- a class-level operation wants the class table
        else
            args[index] = sample(expected)
        end
        n = math.max(n, index)
    end
    return args, n
end

local function sweep(target)
    local args, n = signatureOf(target)
    call(target.fn, {}, 0)
    for position = 1, n + 1 do
        for _, value in ipairs(hostile) do
            local trial = {unpack(args, 1, n)}
            trial[position] = value[2]
            call(target.fn, trial, math.max(n, position))
        end
    end
end

local function sweepAll()
    for _, target in ipairs(targets) do
        local only = os.getenv("VELD_SWEEP_ONLY")
        if not skipped[target.name] and (not only or target.name:find(only, 1, true)) then
            if os.getenv("VELD_SWEEP_TIMES") then io.stderr:write("start " .. target.name .. "\n") end
            local started = os.clock()
            sweep(target)
            if os.getenv("VELD_SWEEP_TIMES") then
                io.stderr:write(string.format("%.3f %s\n", os.clock() - started, target.name))
            end
        end
    end
end

local function randomCalls(count, seed)
    math.randomseed(seed)
    local pool = {}
    for _, value in ipairs(hostile) do pool[#pool + 1] = value[2] end
    for _ = 1, count do
        local target = targets[math.random(#targets)]
        if not skipped[target.name] then
            local args, n = {}, math.random(0, 5)
            for i = 1, n do
                local pick = math.random(#pool + 3)
                args[i] = pool[pick] or (pick == #pool + 1 and math.random() * 2 ^ math.random(0, 64) or
                    pick == #pool + 2 and string.rep("\255", math.random(0, 300)) or
                    instanceOf(targets[math.random(#targets)].class or "Node"))
            end
            call(target.fn, args, n)
        end
    end
end

T.ok(#targets > 150, "found the registered functions (" .. #targets .. ")")
sweepAll()
collectgarbage("collect")
local mainCalls = calls
T.ok(mainCalls > 1000, "swept from the main thread (" .. mainCalls .. " calls)")

local co = coroutine.create(function()
    sweepAll()
    collectgarbage("collect")
    return "swept"
end)
local ok, result = coroutine.resume(co)
T.eq(ok, true, "the sweep inside a coroutine ran to its end")
T.eq(result, "swept", "the coroutine's result")

local extra = tonumber(os.getenv("VELD_SWEEP_RANDOM") or "0")
if extra > 0 then
    local seed = tonumber(os.getenv("VELD_SWEEP_SEED") or "") or os.time()
    print("random calls: " .. extra .. ", seed " .. seed)
    randomCalls(extra, seed)
    local wrapped = coroutine.wrap(function() randomCalls(extra, seed + 1) return true end)
    T.eq(wrapped(), true, "random calls inside a coroutine")
end
print(string.format("hostile sweep: %d functions, %d calls, %d raised", #targets, calls, raised))
T.done()
