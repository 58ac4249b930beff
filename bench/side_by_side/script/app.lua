-- Veld against the libraries a game team would pick instead, each used as its own users use it,
-- measured in one process and interleaved (each round runs both, the order swapping from round to
-- round, and the medians are compared), so the machine's swings hit both alike. Only the ratios
-- mean anything on a shared machine; each is printed beside its goal. Run by `make bench` in the
-- release build.
--   codec: an 11-value message encoded and decoded through the script API (ProtoPack) against
--          lua-mpack with its fastest API, one Packer() and one Unpacker() kept for every message
--          and the message table built per message;
--   query: querySQL of 10,000 rows into Lua tables against LuaSQL (sqlite3) fetching them as its
--          users do, cursor:fetch({}, "n") into an array, rows without string keys;
--   upload: 64 MiB sent through one GSession against one LuaSocket connection, to a sink on
--           127.0.0.1 (sink.py), each as long as the sink took to receive it (a figure, no goal).
local clock = os.clock

local function median(samples)
    table.sort(samples)
    return samples[math.floor(#samples / 2) + 1]
end

-- Seconds per call of ours and of theirs: the medians of `rounds` rounds of `count` calls each.
local function measure(count, rounds, ours, theirs)
    local a, b = {}, {}
    for round = 1, rounds do
        local first, second, firstTimes, secondTimes = ours, theirs, a, b
        if round % 2 == 0 then
            first, second, firstTimes, secondTimes = theirs, ours, b, a
        end
        local t = clock()
        for _ = 1, count do first() end
        firstTimes[#firstTimes + 1] = (clock() - t) / count
        t = clock()
        for _ = 1, count do second() end
        secondTimes[#secondTimes + 1] = (clock() - t) / count
    end
    return median(a), median(b)
end

local function verdict(atGoal)
    return atGoal and "at goal" or "behind"
end

-- The codec: two int8, int32, double, three strings, int64, after ApId, FuncId and UsId.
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
    local packer, unpacker = mpack.Packer(), mpack.Unpacker()
    local function mpackRoundTrip()
        local bytes = packer({12, 34, 1000001, 1, 123456, 3.25, name, note, extra, 9007199254740991, 0})
        local t = unpacker(bytes)
        return t[5]
    end
    local mine, peer = measure(20000, 15, protoRoundTrip, mpackRoundTrip)
    local ratio = peer / mine
    print(string.format("%-8s Veld %9.0f/s   lua-mpack %9.0f/s   rate ratio %5.2f   goal >= 2.0  %s", "codec",
        1 / mine, 1 / peer, ratio, verdict(ratio >= 2.0)))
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
        local rows, n = {}, 0
        local row = cursor:fetch({}, "n")
        while row do
            n = n + 1
            rows[n] = row
            row = cursor:fetch({}, "n")
        end
        cursor:close()
        return n
    end
    local mine, peer = measure(3, 15, veldQuery, luasqlQuery)
    local ratio = mine / peer
    print(string.format("%-8s Veld %8.2f ms   LuaSQL %8.2f ms   time ratio %5.2f   goal <= 0.8  %s", "query",
        mine * 1000, peer * 1000, ratio, verdict(ratio <= 0.8)))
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
    print(string.format("%-8s Veld %8.0f MB/s   LuaSocket %8.0f MB/s   rate ratio %5.2f   (a figure, no goal)",
        "upload", mine, peer, mine / peer))
    client:close()
    session:Close()
    sink:close()
    xbuf:release(data)
    sim.quit(0)
end)
session:Connect("127.0.0.1", port)
