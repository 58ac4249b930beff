-- The game server's packets: a packet's head names a service (ApId) and an operation (FuncId);
-- its fields follow in the order listed. Numbers travel as decimal text (writeInt32/readInt32),
-- texts as raw bytes. tools/demo_server.py holds the same table.
local protocol = {}

protocol.ACCOUNT = {
    id = 1,
    HELLO = 1, -- server: server name, nonce, protocol version (sent when a connection opens)
    LOGIN = 2, -- game: name, proof = md5(nonce .. md5(name .. ":" .. password))
    LOGIN_RESULT = 3, -- server: code, message[, user id, coins, resume token]
    RESUME = 4, -- game: name, resume token (after a lost connection)
    PING = 5, -- game: sequence number
    PONG = 6, -- server: the same number
}
protocol.CHAT = {
    id = 2,
    SAY = 1, -- game: text
    LINE = 2, -- server: kind, sender, text (a system line's text is rich text)
}
protocol.INVENTORY = {
    id = 3,
    LIST = 1, -- game: (nothing)
    PAGE = 2, -- server: total, first index, count, then count x (item id, icon frame, name, quantity)
}
protocol.RANKING = {
    id = 4,
    TOP = 1, -- game: (nothing)
    ROWS = 2, -- server: count, then count x (rank, name, score)
    WIN = 3, -- game: score
    WIN_RESULT = 4, -- server: accepted (0 or 1), total score, coins won
}

protocol.LOGIN_OK, protocol.LOGIN_WRONG, protocol.LOGIN_EXPIRED = 0, 1, 2 -- LOGIN_RESULT codes
protocol.LINE_PLAYER, protocol.LINE_SYSTEM, protocol.LINE_BOT = 0, 1, 2
protocol.VERSION = 1

-- The most bytes the receive cache may hold without a complete packet in it: a stream that
-- announces a longer packet is not ours.
protocol.MAX_PENDING = 256 * 1024

local services = {}
for _, service in pairs(protocol) do
    if type(service) == "table" then services[service.id] = service end
end

-- Whether a service id is one of ours (a packet of another service means the stream is broken).
function protocol.knownService(id)
    return services[id] ~= nil
end

return protocol
