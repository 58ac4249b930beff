-- Script-visible behaviour of xbuf and ProtoPack: number conversions, error texts, the worked
-- packet, a receive loop over a cache, and luax load_data.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

-- The bytes a buffer holds, as hex, consumed.
local function drain(b)
    local out = {}
    while b:getLen() > 0 do out[#out + 1] = string.format("%02X", b:readInt8()) end
    return table.concat(out, " ")
end

local function withBuffer(fn)
    local b = xbuf:create()
    fn(b)
    local bytes = drain(b)
    xbuf:release(b)
    return bytes
end

T.section("xbuf conversions")
-- xbuf conversions: saturating into 32 (or 64) bits, then cut to the width.
local writes = {
    { "writeInt8(-1)", function(b) b:writeInt8(-1) end, "00" },
    { "writeInt8(300)", function(b) b:writeInt8(300) end, "2C" },
    { "writeInt8(7.9)", function(b) b:writeInt8(7.9) end, "07" },
    { "writeInt16(70000)", function(b) b:writeInt16(70000) end, "70 11" },
    { "writeInt32(4294967295)", function(b) b:writeInt32(4294967295) end, "FF FF FF FF" },
    { "writeInt32(2^40)", function(b) b:writeInt32(2 ^ 40) end, "FF FF FF FF" },
    { "writeInt32(0x01020304)", function(b) b:writeInt32(0x01020304) end, "04 03 02 01" },
    { "writeInt32(nan)", function(b) b:writeInt32(0 / 0) end, "00 00 00 00" },
    { "writeInt64(-5)", function(b) b:writeInt64(-5) end, "00 00 00 00 00 00 00 00" },
    { "writeInt64(2^53)", function(b) b:writeInt64(2 ^ 53) end, "00 00 00 00 00 00 20 00" },
    { "writeInt64(2^70)", function(b) b:writeInt64(2 ^ 70) end, "FF FF FF FF FF FF FF FF" },
    { "writeDouble(1.5)", function(b) b:writeDouble(1.5) end, "00 00 00 00 00 00 F8 3F" },
    { "writeString('abc', 4)", function(b) b:writeString("abc", 4) end, "61 62 63 00" },
    { "writeString('abc', 2.7)", function(b) b:writeString("abc", 2.7) end, "61 62" },
    { "writeString('abc', 0)", function(b) b:writeString("abc", 0) end, "" },
    { "writeString('abc', 99)", function(b) b:writeString("abc", 99) end, "61 62 63 00" },
    { "writeString('abc', -2)", function(b) b:writeString("abc", -2) end, "" },
}
for _, case in ipairs(writes) do T.eq(withBuffer(case[2]), case[3], case[1]) end

local reads = xbuf:create()
reads:writeInt32(0xFFFFFFFF)
T.eq(reads:readInt32(), 4294967295, "readInt32 is unsigned")
reads:writeInt64(2 ^ 53 + 2)
T.eq(reads:readInt64(), 2 ^ 53 + 2, "readInt64 exact up to 2^53")
reads:writeString("ab\0cd", 5)
T.eq(reads:readString(5), "ab", "readString ends at a zero byte and consumes all five")
T.eq(reads:getLen(), 0)
reads:writeString("abcd", 4)
T.eq(reads:readString(5), "", "fewer than n held: empty")
T.eq(reads:readString(-3), "", "a negative count reads nothing")
T.eq(reads:getLen(), 4, "nothing consumed")
T.eq(reads:readInt32(), 0x64636261)
T.eq(reads:readInt8(), 0, "empty: 0")
reads:writeString(string.rep("x", 5000), 5000)
T.eq(#reads:readString(9999), 4096, "at most 4096 bytes")
T.eq(reads:getLen(), 5000 - 4096)
T.eq(reads:getSize(), 6144, "grown from the capacity: 1024 + 5000 rounded up to whole KiB")
reads:resetBuf()
T.eq(reads:getLen(), 0)
T.eq(reads:getSize(), 6144, "reset keeps the capacity")
xbuf:release(reads)
T.ok(xbuf:create() == reads, "a released buffer is handed out again")
xbuf:release(reads)

T.section("Pooled objects come back without the fields of their last user")
-- The same user datum is handed out again, emptied: the fields a script put on it go with the
-- release, whichever way the object went back to its pool.
do
    local b = xbuf:create()
    b.owner, b.write = "first", function() return "shadowed" end
    xbuf:release(b)
    local c = xbuf:create()
    T.ok(rawequal(b, c), "a released buffer is the same datum again")
    T.eq(c.owner, nil, "without the last user's field")
    c:writeInt8(7)
    T.eq(c:getLen(), 1, "and with its class's methods")
    c.owner = "second"
    local p = ProtoPack:create()
    p:writexbuf(c) -- gives c back to the pool
    T.eq(xbuf:create().owner, nil, "a buffer a pack gave back")
    p.owner = "first"
    ProtoPack:release(p)
    local q = ProtoPack:create()
    T.ok(rawequal(p, q), "a released pack is the same datum again")
    T.eq(q.owner, nil, "without the last user's field")
    q:writeInt8(1)
    T.eq(q:getLen(), 2, "and with its class's methods") -- a field is its type and its bytes
    ProtoPack:release(q)
    xbuf:release(c)
    local static = ProtoPack:getstatic()
    static.owner = "kept"
    T.eq(ProtoPack:getstatic().owner, "kept", "the static pack is no pool's: its fields stay")
    tolua.setpeer(static, nil)
end

T.section("ProtoPack conversions")
-- ProtoPack conversions: fields carry decimal text; setters saturate and cut.
-- The payload bytes of a pack built by fn (its size code and head are dropped).
local function fieldBytes(fn)
    local p = ProtoPack:create()
    fn(p)
    local wire = ProtoPack:toXBuf(p)
    ProtoPack:release(p)
    for _ = 1, 9 do wire:readInt8() end
    local bytes = drain(wire)
    xbuf:release(wire)
    return bytes
end

local fields = {
    { "writeInt32(-5)", function(p) p:writeInt32(-5) end, "01 30" },
    { "writeInt32(4294967295)", function(p) p:writeInt32(4294967295) end, "02 2D 31" },
    { "writeInt32(12345)", function(p) p:writeInt32(12345) end, "05 31 32 33 34 35" },
    { "writeInt8(300)", function(p) p:writeInt8(300) end, "01 2C" },
    { "writeInt64(-1)", function(p) p:writeInt64(-1) end, "01 30" },
    { "writeInt64(2^53)", function(p) p:writeInt64(2 ^ 53) end, "10 39 30 30 37 31 39 39 32 35 34 37 34 30 39 39 32" },
    { "writeDouble(1.5)", function(p) p:writeDouble(1.5) end, "08 31 2E 35 30 30 30 30 30" },
    { "writeString('hi', 2)", function(p) p:writeString("hi", 2) end, "02 68 69" },
    { "writeString('hi', 3)", function(p) p:writeString("hi", 3) end, "03 68 69 00" },
    { "writeString('hi', 50)", function(p) p:writeString("hi", 50) end, "03 68 69 00" },
    { "writeString('hi', -1)", function(p) p:writeString("hi", -1) end, "00" },
}
for _, case in ipairs(fields) do T.eq(fieldBytes(case[2]), case[3], case[1]) end

local head = ProtoPack:create()
head:setApId(300)
head:setFuncId(-1)
head:setDsize(257)
head:setUsId(2 ^ 33)
T.eq(head:getApId(), 44, "setApId cuts to 8 bits")
T.eq(head:getFuncId(), 0, "setFuncId(-1) saturates to 0")
T.eq(head:getDsize(), 1, "setDsize cuts to 8 bits")
T.eq(head:getUsId(), 4294967295, "setUsId saturates")
T.eq(head:setRead(-1), 0, "a negative position saturates to 0")
T.eq(head:setRead(1), -1, "past the payload")
ProtoPack:release(head)

T.section("Error texts")
local b = xbuf:create()
for _, c in ipairs({
    {"error in function 'writeInt8'.", b.writeInt8, b, "x"},
    {"error in function 'getLen'.", b.getLen, b, 1},
    {"invalid 'self' in function 'getLen'", xbuf.getLen, nil, n = 3},
    {"error in function 'readString'.", b.readString, b},
    {"error in function 'create'.", xbuf.create, {}},
    {"error in function 'toProtoPack'.", ProtoPack.toProtoPack, ProtoPack, ProtoPack:getstatic()},
    {"error in function 'toXBuf'.", ProtoPack.toXBuf, ProtoPack, b},
    {"invalid 'self' in function 'readInt32'", ProtoPack.readInt32, nil, n = 3},
    {"error in function 'writexbuf'.", ProtoPack.writexbuf, ProtoPack:getstatic(), b, "all"},
    {"error in function 'luax load_data'.", luax.load_data, luax, ProtoPack:getstatic()},
}) do
    T.raises(c[1], c[2], unpack(c, 3, c.n or #c))
end
T.eq(ProtoPack:toXBuf(nil), nil)
T.eq(ProtoPack:toProtoPack(nil), nil)
xbuf:release(nil)
ProtoPack:release(nil)

T.section("The worked packet, built and parsed through the script API")
local p = ProtoPack:create()
p:setApId(10)
p:setFuncId(3)
p:setUsId(5)
p:writeInt32(7)
p:writeString("hi", 2)
local wire = ProtoPack:toXBuf(p)
ProtoPack:release(p)
wire:writeInt8(0)
T.eq(wire:getLen(), 15)
local parsed = ProtoPack:toProtoPack(wire)
T.ok(parsed ~= nil, "a full packet")
T.eq(parsed:getApId() .. " " .. parsed:getFuncId() .. " " .. parsed:getDsize() .. " " .. parsed:getUsId() .. " " ..
    parsed:getLen(), "10 3 2 5 5")
T.eq(parsed:readInt32(), 7)
T.eq(parsed:readString(), "hi")
T.eq(parsed:readString(), "", "past the payload")
T.eq(parsed:readInt64(), 0)
T.eq(parsed:setRead(0), 0)
T.eq(parsed:getFieldSize(), 1)
ProtoPack:release(parsed)
T.eq(ProtoPack:toProtoPack(wire), nil, "one byte left")
T.eq(drain(wire), "00")
xbuf:release(wire)

T.section("A receive loop")
-- A receive loop: several packets with separators, the last one arriving in two parts.
local cache = xbuf:create()
local function send(apId, text)
    local out = ProtoPack:create()
    out:setApId(apId)
    local body = xbuf:create()
    body:writeString(text, #text)
    out:writexbuf(body)
    T.eq(body:getLen(), 0, "writexbuf released its buffer")
    out:writeInt64(2 ^ 40)
    local bytes = ProtoPack:toXBuf(out)
    ProtoPack:release(out)
    return bytes
end
local function move(from, to, n)
    for _ = 1, math.min(n, from:getLen()) do to:writeInt8(from:readInt8()) end
end
for i = 1, 2 do
    local bytes = send(i, string.rep("p", i * 100))
    move(bytes, cache, bytes:getLen())
    cache:writeInt8(0) -- the separator a session's SendOver adds
    xbuf:release(bytes)
end
local tail = send(3, string.rep("p", 300))
move(tail, cache, 50)
local seen = {}
local function receive()
    while true do
        local pack = ProtoPack:toProtoPack(cache)
        if not pack then return end
        local text = pack:readxbuf()
        seen[#seen + 1] = pack:getApId() .. ":" .. text:getLen() .. ":" .. pack:readInt64()
        xbuf:release(text)
        ProtoPack:release(pack)
    end
end
receive()
T.eq(table.concat(seen, " "), "1:100:1099511627776 2:200:1099511627776")
move(tail, cache, tail:getLen())
xbuf:release(tail)
receive()
T.eq(#seen, 3)
T.eq(seen[3], "3:300:1099511627776")
T.eq(cache:getLen(), 0)
xbuf:release(cache)

T.section("luax load_data runs the held bytes and leaves the buffer as it was")
local code = xbuf:create()
local text = "loadedFromData = (loadedFromData or 0) + 1"
code:writeString(text, #text)
T.eq(luax:load_data(code), true)
T.eq(luax:load_data(code), true)
T.eq(loadedFromData, 2)
T.eq(code:getLen(), #text)
T.eq(luax:load_data(nil), false)
code:resetBuf()
T.eq(luax:load_data(code), false, "an empty buffer")
code:writeString("syntax error here", 17)
T.eq(luax:load_data(code), false, "a syntax error")
xbuf:release(code)

T.done()
