-- Checks what `veld-sim --api=luacheck` and `--api=luals` wrote against the listing of `--api`:
-- both are Lua that compiles, and every listed name is in both. The LuaLS file is run: it must
-- make every table and function it declares.
-- usage: lua5.1 api_formats.lua LISTING LUACHECK_FILE LUALS_FILE
local listingFile, luacheckFile, lualsFile = ...
local failures = 0
local function fail(message)
    print("FAIL: " .. message)
    failures = failures + 1
end

local function readAll(path)
    local file = assert(io.open(path, "rb"))
    local text = file:read("*a")
    file:close()
    return text
end

-- The listing: {kind, name, detail} a line.
local listed = {}
for line in readAll(listingFile):gmatch("[^\n]+") do
    local kind, name, detail = line:match("^(%S+)%s+(%S+)%s*(.*)$")
    listed[#listed + 1] = {kind = kind, name = name, detail = detail}
end
if #listed < 300 then fail("the listing has only " .. #listed .. " lines") end

-- Runs a file's chunk in a table of its own (reads fall through to the standard library).
local function run(path)
    local chunk, err = loadfile(path)
    if not chunk then
        fail(path .. " does not compile: " .. err)
        return nil
    end
    local defined = setmetatable({}, {__index = _G})
    setfenv(chunk, defined)
    local ok, result = pcall(chunk)
    if not ok then
        fail(path .. " fails when run: " .. tostring(result))
        return nil
    end
    return defined, result
end

-- "Node:addChild" -> "Node", "addChild"; "sim.touch" -> "sim", "touch"; "getRand" -> nil, "getRand".
local function split(name)
    local owner, key = name:match("^([^.:]+)[.:](.+)$")
    if owner then return owner, key end
    return nil, name
end

---- luacheck: a standard whose read_globals hold every name, with the members of every table.
local _, standard = run(luacheckFile)
local globals = type(standard) == "table" and standard.read_globals
if type(globals) ~= "table" then
    fail("the luacheck file returns no table with read_globals")
    globals = {}
end
for _, entry in ipairs(listed) do
    local owner, key = split(entry.name)
    if owner then
        local definition = globals[owner]
        if type(definition) ~= "table" or type(definition.fields) ~= "table" or definition.fields[key] == nil then
            fail("the luacheck standard lacks " .. entry.kind .. " " .. entry.name)
        end
    elseif globals[key] == nil then
        fail("the luacheck standard lacks " .. entry.kind .. " " .. entry.name)
    end
end
-- Inherited operations are fields of the class too: Sprite's table answers addChild (Node's).
local function lists(name)
    for _, entry in ipairs(listed) do
        if entry.name == name then return true end
    end
    return false
end
if lists("Sprite:addChild") or not lists("Node:addChild") then
    fail("the listing no longer has Node:addChild only in Node; pick another inherited operation")
end
for _, case in ipairs({{"Sprite", "addChild"}, {"LayerColor", "setPosition"}, {"TextField", "setString"}}) do
    local definition = globals[case[1]]
    if not (definition and definition.fields and definition.fields[case[2]]) then
        fail("the luacheck standard does not give " .. case[1] .. " its inherited " .. case[2])
    end
end
if not (globals.tolua and globals.tolua.fields and globals.tolua.fields.type) then
    fail("the luacheck standard lacks tolua.type, which scripts call")
end

---- LuaLS: ---@meta, every class with its base, and the tables and functions made when run.
local text = readAll(lualsFile)
if text:sub(1, 9) ~= "---@meta\n" then fail("the LuaLS file does not begin with ---@meta") end
local defined = run(lualsFile) or {}
-- The annotation block of each class: the lines from its ---@class to the next blank line.
local classBlocks, bases = {}, {}
for block in (text .. "\n\n"):gmatch("(%-%-%-@class .-)\n\n") do
    local name, base = block:match("^%-%-%-@class ([%w_]+) ?:? ?([%w_]*)")
    classBlocks[name] = block
    bases[name] = base ~= "" and base or nil
end
-- The annotations right above a definition line, as one text.
local function annotationsOf(definition)
    local at = text:find("\n" .. definition, 1, true)
    if not at then return nil end
    local before = text:sub(1, at)
    return before:match(".*\n\n(.*)$")
end
local calls = {}
for _, entry in ipairs(listed) do
    local owner, key = split(entry.name)
    local where = owner and rawget(defined, owner)
    if entry.kind == "class" then
        if not classBlocks[entry.name] then fail("no ---@class " .. entry.name) end
        local base = entry.detail:match("^< (.+)$")
        if bases[entry.name] ~= base then
            fail("---@class " .. entry.name .. " has the base " .. tostring(bases[entry.name]) .. ", not " .. tostring(base))
        end
    elseif entry.kind == "call" then
        calls[entry.name] = (calls[entry.name] or 0) + 1
    elseif entry.kind == "module" then
        if type(rawget(defined, entry.name)) ~= "table" then fail("the LuaLS file makes no table " .. entry.name) end
    elseif entry.kind == "field" then
        if not (classBlocks[owner] or ""):find("\n---@field " .. key .. " ", 1, true) then
            fail("no ---@field " .. key .. " in ---@class " .. owner)
        end
    elseif entry.kind == "constant" then
        local value = owner and (where and where[key]) or rawget(defined, key)
        if value ~= tonumber(entry.detail) then fail("the LuaLS file gives " .. entry.name .. " " .. tostring(value)) end
    elseif entry.kind == "method" or entry.kind == "function" then
        local value = owner and (where and rawget(where, key)) or rawget(defined, key)
        if type(value) ~= "function" then fail("the LuaLS file defines no function " .. entry.name) end
    elseif not text:find("\n" .. entry.name .. " = ", 1, true) then
        fail("the LuaLS file lacks " .. entry.kind .. " " .. entry.name)
    end
end
for class, count in pairs(calls) do
    local _, overloads = (classBlocks[class] or ""):gsub("\n%-%-%-@overload fun%(", "")
    if overloads ~= count then
        fail("---@class " .. class .. " has " .. overloads .. " ---@overload for its " .. count .. " calls")
    end
end

-- A method with its parameters (kinds, optional marks), its results, another form as an
-- overload, a handler as a fun(...) type and a variable count.
local expected = {
    ["function Node:addChild(child, z, tag) end"] = {"---@param child Node\n---@param z? number\n---@param tag? number\n"},
    ["function Node:getPosition() end"] = {"---@return number x\n---@return number y\n"},
    ["function GBorderViewDelegate:setContentSize(width, height) end"] = {
        "---@param width number\n---@param height number\n---@overload fun(self: GBorderViewDelegate, size: Size)\n"},
    ["function Layer:registerScriptTouchHandler(handler) end"] = {
        "---@param handler fun(phase: string, x: number, y: number): boolean\n"},
    ["function Sequence:create(...) end"] = {"---@param ... FiniteTimeAction\n---@return Sequence?\n"},
    ["function ProtoPack:toXBuf(pack) end"] = {"---@param pack ProtoPack\n---@return xbuf?\n"},
}
for definition, wanted in pairs(expected) do
    local annotations = annotationsOf(definition)
    if annotations ~= wanted[1] then
        fail(definition .. " is annotated\n" .. tostring(annotations) .. "\nnot\n" .. wanted[1])
    end
end
if not (classBlocks.Point or ""):find("\n---@overload fun(x: number, y: number): Point\n", 1, true) then
    fail("Point(x, y) is not an overload of ---@class Point: " .. tostring(classBlocks.Point))
end

-- An inherited method: Sprite declares no addChild of its own, and its bases reach Node's.
local reached
local class = "Sprite"
for _ = 1, 16 do
    if not class then break end
    if rawget(rawget(defined, class) or {}, "addChild") then reached = class break end
    class = bases[class]
end
if reached ~= "Node" then fail("Sprite:addChild is reached through the bases in " .. tostring(reached) .. ", not Node") end
if bases.Sprite ~= "Node" then fail("---@class Sprite : Node is missing") end

if failures == 0 then print("the luacheck and LuaLS files cover the " .. #listed .. " listed lines") end
os.exit(failures == 0 and 0 or 1)
