-- Shutdown with work queued on every worker thread: runs the quitter game (shutdown/quitter)
-- several times in a row in this build's veld-sim. Each run must exit with status 0 within a
-- minute and without a sanitizer report, every worker thread must have logged its end, and every
-- write the game queued must have reached its file.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local RUNS = 5

local function shell(command)
    local pipe = io.popen(command)
    local out = pipe:read("*a")
    pipe:close()
    return out
end

T.section("the peers and the quitter game")
local simPath = assert(os.getenv("VELD_SIM"), "VELD_SIM names veld-sim (run_suite.sh)")
local peerPath = simPath:gsub("/host/sim/[^/]+$", "/tests/net/veld-net-peer")
T.ok(peerPath ~= simPath, "veld-sim runs from its build tree: " .. simPath)
-- A global, so that it stays open: the peer ends when the Lua state closes this pipe.
peerPipe = io.popen("exec '" .. peerPath .. "'")
local ports = peerPipe:read("*l") or ""
T.ok(ports:find("http=%d+") and ports:find("echo=%d+"), "the peers are up")
-- Games run in "/": the suite's own folder is the last argument veld-sim was given.
local suiteDir = shell("tr '\\0' '\\n' < /proc/$PPID/cmdline | tail -n 1"):gsub("%s+$", "")
local game = suiteDir .. "/quitter"
T.ok(shell("ls '" .. game .. "/script'"):find("app.lua", 1, true), "the quitter game is beside the suite")

local function count(text, needle)
    local n, from = 0, 1
    while true do
        local at = text:find(needle, from, true)
        if not at then return n end
        n, from = n + 1, at + #needle
    end
end

for run = 1, RUNS do
    T.section("quit with work queued, run " .. run)
    local dir = shell("mktemp -d"):gsub("%s+$", "")
    local out = shell(string.format(
        "VELD_SHUTDOWN_PORTS='%s' timeout 60 '%s' --virtual-time --headless --frames 2400 --writable '%s/w' '%s' >'%s/out' 2>'%s/err'; echo $?",
        ports, simPath, dir, game, dir, dir))
    local status = tonumber(out)
    local stdout = shell("cat '" .. dir .. "/out'")
    local log = shell("cat '" .. dir .. "/err'")
    if status ~= 0 then print(shell("tail -n 40 '" .. dir .. "/err'")) end
    T.eq(status, 0, "exit status")
    T.ok(stdout:find("work queued on every thread", 1, true), "the game queued its work")
    for _, report in ipairs { "AddressSanitizer", "LeakSanitizer", "runtime error:", "ThreadSanitizer" } do
        T.eq(count(log, report), 0, "no " .. report .. " report")
    end
    T.eq(count(stdout, "dealloc async read file<="), 1, "the loader thread ended")
    for _, line in ipairs { "async read thread is dealloc ...", "async write thread is dealloc ...",
        "tcp thread is dealloc ..." } do
        T.eq(count(log, line), 1, line)
    end
    local sizes = shell("cd '" .. dir .. "/w/out' && for f in *; do wc -c < \"$f\"; done | sort | uniq -c")
    T.eq(sizes:gsub("^%s+", ""):gsub("%s+$", ""), "200 65536", "every queued write reached its file")
    shell("rm -rf '" .. dir .. "'")
end
T.done()
