-- Run by the shutdown suite: once its sessions are open, queues work on every worker thread in
-- one frame and quits in that frame, so that the loader thread (20,000 encoded loads), both IO
-- threads, the HTTP worker and the network thread all have work left at shutdown. The suite
-- checks the exit status, the log and the files written.
local ports = {}
for name, port in (os.getenv("VELD_SHUTDOWN_PORTS") or ""):gmatch("(%w+)=(%d+)") do ports[name] = tonumber(port) end
local written = getWritePath()

local function bufferOf(text)
    local b = xbuf:create()
    b:writeString(text, #text)
    return b
end

-- An encoded script in the writable directory, where the loader reads encoded scripts from.
local plain = bufferOf("loads = (loads or 0) + 1")
local encoded = utils:simple_encode(plain)
sys_file:write_file(written .. "encoded.lua", encoded)
xbuf:release(plain)
xbuf:release(encoded)
sys_file:create_pack(written .. "out")

local sessions = {}
for i = 1, 8 do
    local s = GSession:create()
    s:setOnConn(function() end)
    s:setOnRecv(function(self, zero, cache) cache:readString(cache:getLen()) end)
    s:Connect("127.0.0.1", i <= 6 and ports.echo or ports.silent)
    sessions[i] = s
end

local function nothing() end
local function queueEverything()
    for _ = 1, 20000 do GameLoader:executeFile_Async("encoded.lua", nothing, true) end
    for _ = 1, 2000 do sys_file:read_file_async(written .. "encoded.lua", nothing) end
    local block = bufferOf(string.rep("w", 65536))
    for i = 1, 200 do sys_file:write_file_async(written .. "out/" .. i, block, nothing) end
    xbuf:release(block)
    local sender = GHttpSender:sharedInst()
    sender:registerScriptOnResponse(function(self, tag, code, body) xbuf:release(body) end)
    for i = 1, 50 do sender:httpGet("http://127.0.0.1:" .. ports.http, "queued/" .. i, i) end
    for i = 1, 5 do sender:httpGet("http://127.0.0.1:" .. ports.silent, "stuck/" .. i, i) end
    local megabyte = bufferOf(string.rep("n", 1024 * 1024))
    for i = 1, 6 do sessions[i]:SendMsg(megabyte) end
    xbuf:release(megabyte)
    print("work queued on every thread")
    sim.quit(0)
end

local id
id = DirectorExt:registerTickHandle(function()
    for i = 1, 6 do
        if sessions[i]:getStatus() ~= 0 then
            os.execute("sleep 0.01") -- frames run back to back: give the connects real time
            return
        end
    end
    DirectorExt:unregisterTickHandle(id)
    queueEverything()
end, 0)
