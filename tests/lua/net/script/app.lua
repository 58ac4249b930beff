-- Sessions and HTTP requests through the script API, in the running app, against loopback
-- peers: veld-net-peer, built beside veld-sim, serves them on ephemeral ports while this runs.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local simPath = assert(os.getenv("VELD_SIM"), "VELD_SIM names veld-sim (run_suite.sh)")
local peerPath = simPath:gsub("/host/sim/[^/]+$", "/tests/net/veld-net-peer")
T.ok(peerPath ~= simPath, "veld-sim runs from its build tree: " .. simPath)
-- A global, so that it stays open: the peer ends when the Lua state closes this pipe.
peerPipe = io.popen("exec '" .. peerPath .. "'")
local ports = {}
for name, port in (peerPipe:read("*l") or ""):gmatch("(%w+)=(%d+)") do ports[name] = tonumber(port) end
T.ok(ports.echo and ports.packet and ports.http, "the peers are up")

T.section("Binding conventions")
T.raises("error in function 'create'.", GSession.create, {})
T.raises("error in function 'create'.", GSession.create, GSession, "many")
local probe = GSession:create()
T.eq(probe:getStatus(), 1, "a new session is closed")
T.raises("error in function 'Connect'.", probe.Connect, probe, "127.0.0.1")
T.raises("argument #4", probe.Connect, probe, "127.0.0.1", 1, 2)
T.raises("'[not function]' expected", probe.setOnConn, probe, nil)
T.raises("error in function 'SendMsg'.", probe.SendMsg, probe, "text")
T.raises("invalid 'self' in function 'getStatus'", GSession.getStatus, nil)
local scratch = xbuf:create()
scratch:writeInt8(1)
T.eq(probe:SendMsg(scratch), -1, "not open")
T.eq(probe:Close(), 0)
GSession:release(probe)
T.raises("invalid 'self' in function 'getStatus'", probe.getStatus, probe)
T.raises("invalid 'self' in function 'SendOver'", probe.SendOver, probe)
GSession:release(probe) -- a second release is ignored

-- The allocator of a build without sanitizers hands a released session's block straight back.
T.section("A released session's handle stays refused when a new session takes its memory")
for _ = 1, 10 do
    local old = GSession:create()
    GSession:release(old)
    local new = GSession:create()
    T.ok(old ~= new, "the new session has a handle of its own")
    T.raises("invalid 'self' in function 'Close'", old.Close, old)
    T.raises("invalid 'self' in function 'SendMsg'", old.SendMsg, old, scratch)
    GSession:release(old) -- refused like nil: the new session stays
    T.eq(new:getStatus(), 1, "the new session is untouched")
    GSession:release(new)
end

local function packet(apId, funcId, n, text)
    local p = ProtoPack:create()
    p:setApId(apId)
    p:setFuncId(funcId)
    p:writeInt32(n)
    p:writeString(text, #text)
    local b = ProtoPack:toXBuf(p)
    ProtoPack:release(p)
    return b
end

local function send(s, apId, funcId, n, text)
    local b = packet(apId, funcId, n, text)
    local result = s:SendMsg(b, -1)
    s:SendOver()
    xbuf:release(b)
    return result
end

-- Every complete packet at the front of the cache, as {apId, funcId, n, text, frame}.
local function cut(cache, into)
    while true do
        local p = ProtoPack:toProtoPack(cache)
        if not p then return end
        into[#into + 1] = { apId = p:getApId(), funcId = p:getFuncId(), n = p:readInt32(), text = p:readString(),
            frame = sim.frame() }
        ProtoPack:release(p)
    end
end

local function session(port, seen)
    local s = GSession:create()
    s:setOnConn(function(self, zero) seen.conn = (self == s and zero == 0) and sim.frame() or -1 end)
    s:setOnShut(function(self, zero) seen.shut = zero == 0 and sim.frame() or -1 end)
    s:setOnElse(function(self, code) seen.elseCode = code seen.elseFrame = sim.frame() end)
    s:setOnSend(function(self, zero, total) seen.sent = total end)
    seen.packets = {}
    seen.onRecv = function(self, zero, cache)
        seen.sameHandle = seen.kept ~= nil and rawequal(seen.kept, cache)
        seen.kept = cache
        seen.keptLength = cache:getLen()
        cut(cache, seen.packets)
    end
    s:setOnRecv(seen.onRecv)
    seen.status = port and s:Connect("127.0.0.1", port)
    return s
end

T.section("One session per peer, all at once")
local echoSeen, packetSeen, closeSeen, refusedSeen, silentSeen, nameSeen, splitSeen = {}, {}, {}, {}, {}, {}, {}
local echo = session(ports.echo, echoSeen)
local framed = session(ports.packet, packetSeen)
local closing = session(ports.close, closeSeen)
local refused = session(ports.refused, refusedSeen)
local silent = session(ports.silent, silentSeen)
local silentStart = sim.frame()
local named = session(nil, nameSeen)
T.eq(named:Connect("no-such-host.invalid", 80), -2, "an unresolvable host")
T.eq(echoSeen.status, 0, "connecting (the network thread may already have finished)")

local split = session(ports.split, splitSeen)
split:setOnRecv(function(self, zero, cache)
    local before = #splitSeen.packets
    cut(cache, splitSeen.packets)
    if #splitSeen.packets == before and not splitSeen.waiting then
        -- Half a packet: it stays in the cache; any byte makes the peer send the rest.
        splitSeen.waiting = cache:getLen()
        local b = xbuf:create()
        b:writeInt8(0)
        self:SendMsg(b)
        xbuf:release(b)
    end
end)

T.section("HTTP")
local base = "http://127.0.0.1:" .. ports.http
local responses = {}
local sender = GHttpSender:sharedInst()
sender:registerScriptOnResponse(function(self, tag, code, body, err, baseUrl, count)
    responses[tag] = { self = self, code = code, body = body:readString(body:getLen()), err = err, base = baseUrl,
        count = count }
    xbuf:release(body)
end)
sender:httpGet(base, "a/b.txt", 3)
sender:httpPost(base .. "/form", "k=v")
sender:httpGet(base, "missing", 0)
sender:httpGet("http://127.0.0.1:" .. ports.refused, "nowhere", 9)

local sentFrame
T.steps {
    T.waitFor(function() return echoSeen.conn and packetSeen.conn end),
    function()
        T.ok(echoSeen.conn > 0 and packetSeen.conn > 0, "connect handlers got the session and 0")
        T.eq(echo:getStatus(), 0, "open")
        sentFrame = sim.frame()
        T.eq(send(echo, 10, 3, 7, "hi"), 0)
        for i = 1, 3 do send(framed, 1, i, i * 100, "packet " .. i) end
    end,
    T.waitFor(function() return #echoSeen.packets == 1 and #packetSeen.packets == 3 end),
    function()
        local p = echoSeen.packets[1]
        T.eq(p.apId * 1000 + p.funcId, 10003, "the echoed head")
        T.eq(p.n, 7)
        T.eq(p.text, "hi")
        T.eq(echoSeen.sent, 15, "send handler: the running total (packet and separator)")
        print(string.format("echo round trip: sent in frame %d, received in frame %d", sentFrame, p.frame))
        for i = 1, 3 do
            T.eq(packetSeen.packets[i].text, "packet " .. i, "the packet peer parsed the framing")
            T.eq(packetSeen.packets[i].n, i * 100)
        end
        -- The receive cache could be read inside the handler only: a handle kept past it is refused.
        T.ok(echoSeen.keptLength > 0, "the handler read the cache")
        T.raises("invalid 'self' in function 'getLen'", echoSeen.kept.getLen, echoSeen.kept)
        T.raises("invalid 'self' in function 'readInt8'", echoSeen.kept.readInt8, echoSeen.kept)
        T.eq(ProtoPack:toProtoPack(echoSeen.kept), nil, "a kept cache is no buffer")
        T.eq(send(echo, 10, 3, 8, "again"), 0)
    end,
    T.waitFor(function() return #echoSeen.packets == 2 end),
    function()
        -- The next receipt lends the same handle again, valid for that handler only.
        T.ok(echoSeen.sameHandle, "the handler got the handle it had before")
        T.eq(echoSeen.packets[2].text, "again")
        T.raises("invalid 'self' in function 'getLen'", echoSeen.kept.getLen, echoSeen.kept)
        -- A handler that raises: the loan ends all the same.
        echo:setOnRecv(function(self, zero, cache)
            echoSeen.raisedWith = cache
            cut(cache, echoSeen.packets)
            error("raised in the receive handler")
        end)
        T.eq(send(echo, 10, 3, 9, "raise"), 0)
    end,
    T.waitFor(function() return #echoSeen.packets == 3 end),
    function()
        collectgarbage("collect")
        T.ok(rawequal(echoSeen.raisedWith, echoSeen.kept), "the raising handler got the same handle")
        T.raises("invalid 'self' in function 'getLen'", echoSeen.raisedWith.getLen, echoSeen.raisedWith)
        -- Nothing holds the handle now: a collection takes it, and the next receipt makes another.
        echoSeen.kept, echoSeen.raisedWith = nil, nil
        collectgarbage("collect")
        echo:setOnRecv(echoSeen.onRecv)
        T.eq(send(echo, 10, 3, 10, "after"), 0)
    end,
    T.waitFor(function() return #echoSeen.packets == 4 end),
    function()
        T.eq(echoSeen.packets[4].text, "after", "the next receipt reads through a new handle")
        T.eq(echoSeen.packets[4].n, 10)
        T.raises("invalid 'self' in function 'getLen'", echoSeen.kept.getLen, echoSeen.kept)
    end,
    T.waitFor(function() return closeSeen.shut and refusedSeen.shut and nameSeen.shut and #splitSeen.packets == 1 end),
    function()
        -- Its one packet may or may not have reached the handler before the close emptied the cache.
        T.eq(closing:getStatus(), 1, "closed by the peer")
        T.eq(refused:getStatus(), 1, "refused")
        T.eq(named:getStatus(), 1)
        T.ok(splitSeen.waiting and splitSeen.waiting > 0, "half a packet waited in the cache")
        T.eq(splitSeen.packets[1].text, "split in two")
    end,
    T.waitFor(function() return responses["a/b.txt"] and responses["k=v"] and responses.missing and responses.nowhere end),
    function()
        local get = responses["a/b.txt"]
        T.eq(get.self, sender)
        T.eq(get.code, 200)
        T.eq(get.body, "GET /a/b.txt")
        T.eq(get.err, "")
        T.eq(get.base, base)
        T.eq(get.count, 3)
        local post = responses["k=v"]
        T.eq(post.code * 1000 + post.count, 200000)
        T.eq(post.body, "k=v")
        T.eq(post.base, "")
        T.eq(responses.missing.code, 404)
        T.eq(responses.missing.body, "not found")
        T.ok(responses.missing.err ~= "", "an HTTP error has an error text")
        T.ok(responses.nowhere.code < 0, "a transport failure has a code below 0")
        T.ok(responses.nowhere.err ~= "", "and libcurl's error text")
        T.eq(responses.nowhere.body, "")
    end,
    -- The silent peer never answers: ten seconds of (virtual) time later, the else event.
    T.waitFor(function() return silentSeen.elseCode end),
    function()
        T.eq(silentSeen.elseCode, 3)
        T.eq(silent:getStatus(), 1)
        T.ok(silentSeen.elseFrame - silentStart >= 240, "not before 10,000 ms")
        T.eq(echo:getStatus(), 0, "the other sessions carry on")
        -- The echo session stays open: the shutdown closes and deletes it.
    end,
}
