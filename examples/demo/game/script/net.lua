-- The game's one connection to its server: a GSession carrying ProtoPack packets.
--
-- Handlers are registered per packet with net.on(service, operation, fn(pack)); the receive
-- handler cuts every complete packet off the session's receive cache, calls the packet's
-- handler and gives the packet back to its pool. The connection counts as lost, and listeners
-- hear net.onLost(reason), when the server closes or resets it, when nothing has arrived for
-- 15 seconds (a ping goes out every 5), and when the stream stops being our protocol.
local protocol = require "script/protocol"
local util = require "script/util"

local net = {
    state = "offline", -- "offline", "connecting" or "online" (the socket is open)
    reason = "", -- why the last connection ended
    onOpen = function() end,
    onLost = function(_reason) end,
}

local OPEN = 0 -- GSession:getStatus() of an open session (1 is closed, 2 connecting)
local PING_EVERY, SILENCE_LIMIT = 5000, 15000 -- milliseconds

local session = GSession:create(32, 32) -- kept for the whole game: a reconnect reuses it
-- A size code announcing more than the game would ever wait for ends the connection at once (a
-- shutdown event), before the receive cache fills with what it announced.
session:setPacketLimit(protocol.MAX_PENDING)
local handlers = {}
local lastReceipt, lastPing, pingNumber = 0, 0, 0

local function lose(reason)
    session:Close()
    net.state = "offline"
    net.reason = reason
    print("[demo] net: connection lost: " .. reason)
    net.onLost(reason)
end

function net.on(service, operation, fn)
    handlers[service.id * 256 + operation] = fn
end

function net.connect(host, port)
    session:Close() -- a session is closed before it connects again
    net.state = "connecting"
    print(string.format("[demo] net: connecting to %s:%d", host, port))
    -- A failure is reported by the shutdown or else event on the next frame.
    session:Connect(host, port)
end

-- Ends the connection on purpose (logging out): no one is told it was lost.
function net.close()
    session:Close()
    net.state = "offline"
end

-- Ends the connection because of something wrong with it, like a loss.
function net.drop(reason)
    if net.state ~= "offline" then lose(reason) end
end

-- Sends one packet; fields are numbers (non-negative integers) or strings. False when the
-- connection is not open.
function net.send(service, operation, fields)
    if session:getStatus() ~= OPEN then return false end
    local pack = ProtoPack:create()
    pack:setApId(service.id)
    pack:setFuncId(operation)
    for _, value in ipairs(fields or {}) do
        if type(value) == "number" then
            pack:writeInt32(value)
        else
            pack:writeString(value, #value)
        end
    end
    local buffer = ProtoPack:toXBuf(pack)
    local status = session:SendMsg(buffer, -1)
    session:SendOver() -- the zero byte between packets
    xbuf:release(buffer)
    ProtoPack:release(pack)
    return status == 0
end

session:setOnConn(function()
    net.state = "online"
    lastReceipt, lastPing = getSysTick(), getSysTick()
    print("[demo] net: connected")
    net.onOpen()
end)

session:setOnShut(function()
    if net.state == "offline" then return end
    lose(net.state == "connecting" and "the server cannot be reached" or "the server closed the connection")
end)

session:setOnElse(function(_, code)
    if net.state == "offline" then return end
    lose(code == 3 and "the server did not answer" or "no connection could be made (" .. code .. ")")
end)

session:setOnRecv(function(_, _, cache)
    lastReceipt = getSysTick()
    local failure -- the first handler error, raised once every packet has been handled
    while net.state == "online" do
        local pack = ProtoPack:toProtoPack(cache)
        if not pack then break end
        local service, operation = pack:getApId(), pack:getFuncId()
        local handler = handlers[service * 256 + operation]
        local ok, problem = true, nil
        if handler then
            -- The pack must go back to its pool even when the handler fails.
            ok, problem = xpcall(function() handler(pack) end, debug.traceback)
        elseif not protocol.knownService(service) then
            problem = string.format("a packet of unknown service %d arrived", service)
        else
            print(string.format("[demo] net: packet %d/%d ignored (not known to this version)", service, operation))
        end
        ProtoPack:release(pack)
        if not ok then
            failure = failure or problem
        elseif problem then
            lose("the server sent data this game does not understand: " .. problem)
        end
    end
    if net.state == "online" and cache:getLen() > protocol.MAX_PENDING then
        lose("the server sent data this game does not understand: no packet in " .. cache:getLen() .. " bytes")
    end
    if failure then error(failure, 0) end
end)

-- The heartbeat: a ping every 5 s; 15 s without a byte from the server counts as a loss.
DirectorExt:registerTickHandle(function()
    if net.state ~= "online" then return end
    if util.since(lastReceipt) > SILENCE_LIMIT then
        lose("the server stopped answering")
    elseif util.since(lastPing) >= PING_EVERY then
        lastPing = getSysTick()
        pingNumber = pingNumber + 1
        net.send(protocol.ACCOUNT, protocol.ACCOUNT.PING, { pingNumber })
    end
end, 1000)

net.on(protocol.ACCOUNT, protocol.ACCOUNT.PONG, function() end)

return net
