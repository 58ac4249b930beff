// The Lua helpers the session tests run before each test: handlers that note every event, and
// packet helpers written the way a game writes them.
#pragma once

namespace nettest {

// The script defines globals, so it has to run before the test's own script. The take function
// joins the noted events and clears the list: after watch(s, "a"), a receive with 5 bytes in the
// cache makes it return "a recv 5". The receive handler from watch leaves the cache as it is,
// while the one from cutPackets removes packets until none is complete and notes how many bytes
// stay behind. In sendPacket the result of SendMsg is kept aside, so it can be returned after the
// buffer and packet are released.
constexpr const char* kSessionPrelude = R"lua(
events = {}
function note(text) events[#events + 1] = text end
function take() local joined = table.concat(events, ", ") events = {} return joined end
-- Handlers that note every event of session s under name.
function watch(s, name)
    s:setOnConn(function(self, zero) note(name .. " conn " .. zero .. (self == s and "" or " (wrong self)")) end)
    s:setOnShut(function(self, zero) note(name .. " shut " .. zero) end)
    s:setOnSend(function(self, zero, total) note(name .. " send " .. total) end)
    s:setOnRecv(function(self, zero, cache) note(name .. " recv " .. cache:getLen()) end)
    s:setOnElse(function(self, code) note(name .. " else " .. code) end)
end
-- A receive handler that cuts every complete packet off the cache and notes their strings.
function cutPackets(s, name)
    s:setOnRecv(function(self, zero, cache)
        local got = {}
        while true do
            local p = ProtoPack:toProtoPack(cache)
            if not p then break end
            got[#got + 1] = p:readString()
            ProtoPack:release(p)
        end
        note(name .. " packets " .. table.concat(got, "+") .. " left " .. cache:getLen())
    end)
end
-- Queues one packet holding text, followed by the separator.
function sendPacket(s, text)
    local p = ProtoPack:create()
    p:setApId(1)
    p:setFuncId(2)
    p:writeString(text, #text)
    local b = ProtoPack:toXBuf(p)
    local result = s:SendMsg(b, -1)
    s:SendOver()
    xbuf:release(b)
    ProtoPack:release(p)
    return result
end
)lua";

} // namespace nettest
