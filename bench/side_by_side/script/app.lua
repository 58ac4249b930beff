-- Veld against the libraries a game team would pick instead, measured in one process and
-- interleaved (each round runs both, alternately, and the medians are compared), so the
-- machine's swings hit both alike. Run by `make bench` in the release build.
--   codec: an 8-field packet encoded and decoded through the script API (ProtoPack) against
--          lua-mpack doing the same with the same values;
--   query: querySQL of 10,000 rows into Lua tables against LuaSQL (sqlite3) fetching them;
--   upload: 64 MiB sent through one GSession against one LuaSocket connection, to a sink on
--           127.0.0.1 (sink.py), each as long as the sink took to receive it.
local clock = os.clock

local function median(samples)
    table.sort(samples)
    return samples[math.floor(#samples / 2) + 1]
end

-- Seconds per call of fn, the median of `rounds` rounds of `count` calls each, against the peer's.
local function compare(name, count, rounds, ours, theirs, unit, perSecond)
    local a, b = {}, {}
    for _ = 1, rounds do
        local t = clock()
        for _ = 1, count do ours() end
        a[#a + 1] = (clock() - t) / count
        t = clock()
        for _ = 1, count do theirs() end
        b[#b + 1] = (clock() - t) / count
    end
    local mine, peer = median(a), median(b)
    if perSecond then
        print(string.format("%-8s Veld %10.0f/s   peer %10.0f/s   ratio %.2f (higher is better)", name, 1 / mine,
            1 / peer, peer / mine))
    else
        print(string.format("%-8s Veld %8.2f %s   peer %8.2f %s   time ratio %.2f (lower is better)", name,
            mine * unit[1], unit[2], peer * unit[1], unit[2], mine / peer))
    end
end

-- The codec: two int8, int32, double, three strings, int64.
local name, note, extra = "player-name-0001", "a note of thirty-two characters.", "x"
local function protoRoundTrip()
    local p = ProtoPack:create()
    p:setApId(12) p:setFuncId(34) p:setUsId(1000001)
    p:writeInt8(1) p:writeInt32(123456) p:writeDouble(3.25) p:writeString(name, #name)
    p:writeString(note, #note) p:writeString(extra, #extra) p:writeInt64(9007199254740991) p:writeInt8(0)
    local b = ProtoPack:toXBuf(p)
    ProtoPack:release(p)
    local q = ProtoPack:toProtoPack(b)
    local v1, v2, v3 = q:readInt8(), q:readInt32(), q:readDouble()
    local v4, v5, v6 = q:readString(), q:readString(), q:readString()
    local v7, v8 = q:readInt64(), q:readInt8()
    ProtoPack:release(q)
    xbuf:release(b)
    return v2
end

local ok, mpack = pcall(require, "mpack")
if ok then
    local pack, unpack = mpack.pack, mpack.unpack
    local function mpackRoundTrip()
        local bytes = pack({12, 34, 1000001, 1, 123456, 3.25, name, note, extra, 9007199254740991, 0})
        local t = unpack(bytes)
        return t[5]
    end
    compare("codec", 20000, 15, protoRoundTrip, mpackRoundTrip, nil, true)
else
    print("codec    peer lua-mpack not installed (scripts/deps.sh bench)")
end

-- The query: 10,000 rows of (id, name, score).
local db = getWritePath() .. "side_by_side.db"
os.remove(db)
GSQLiteExt:initDB(db)
GSQLiteExt:executeSQL("CREATE TABLE players(id INTEGER, name TEXT, score INTEGER)")
GSQLiteExt:executeSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) " ..
                      "INSERT INTO players SELECT i, 'player ' || i, i * 7 FROM n")
local sql = "SELECT id, name, score FROM players"
local function veldQuery() return GSQLiteExt:querySQL(sql, "%d%s%d").n end

local okSql, luasql = pcall(require, "luasql.sqlite3")
if okSql then
    local env = luasql.sqlite3()
    local conn = env:connect(db)
    local function luasqlQuery()
        local cursor = conn:execute(sql)
        local rows, row, n = {}, cursor:fetch({}, "a"), 0
        while row do
            rows[tostring(n)] = row
            n = n + 1
            row = cursor:fetch({}, "a")
        end
        cursor:close()
        return n
    end
    compare("query", 3, 9, veldQuery, luasqlQuery, {1000, "ms"})
    conn:close()
    env:close()
else
    print("query    peer LuaSQL (sqlite3) not installed (scripts/deps.sh bench)")
end
GSQLiteExt:closeDB()
os.remove(db)

-- The upload spans frames on our side (the network thread sends while frames go on, the next
-- frame's dispatch delivers the sink's answer), so it runs last, driven by the receive handler: each
-- round times our upload, then LuaSocket's (which blocks in its send and receive), both as the sink
-- timed them, and the run ends after the last round.
local okSocket, socket = pcall(require, "socket")
if not okSocket then
    print("upload   peer LuaSocket not installed (scripts/deps.sh bench)")
    sim.quit(0)
    return
end
local uploadBytes, uploadRounds = 64 * 1024 * 1024, 15
local sinkPath = FileUtils:sharedFileUtils():fullPathForFilename("sink.py")
local sink = io.popen(string.format("exec python3 '%s' %d 2", sinkPath, uploadBytes))
local port = tonumber(sink:read("*l"))
local payload = string.rep("0123456789abcdef", uploadBytes / 16)
local data = xbuf:create()
data:writeString(payload, #payload)

local client = assert(socket.connect("127.0.0.1", port))
local function luasocketUpload()
    assert(client:send(payload))
    return tonumber(assert(client:receive("*l")))
end

local session = GSession:create()
local ours, theirs, round, answer = {}, {}, 0, ""
local function startRound()
    round = round + 1
    answer = ""
    session:SendMsg(data, -1)
end
session:setOnConn(startRound)
session:setOnRecv(function(_, _, cache)
    answer = answer .. cache:readString(cache:getLen())
    if not answer:find("\n") then
        return
    end
    if round > 1 then -- the first round of each is a warm-up
        ours[#ours + 1] = tonumber(answer)
        theirs[#theirs + 1] = luasocketUpload()
    else
        luasocketUpload()
    end
    if round <= uploadRounds then
        startRound()
        return
    end
    local mine, peer = uploadBytes / median(ours) / 1e6, uploadBytes / median(theirs) / 1e6
    print(string.format("%-8s Veld %8.0f MB/s   peer %8.0f MB/s   ratio %.2f (higher is better)", "upload", mine,
        peer, mine / peer))
    client:close()
    session:Close()
    sink:close()
    xbuf:release(data)
    sim.quit(0)
end)
session:Connect("127.0.0.1", port)
