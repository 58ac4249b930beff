-- Script-visible files, ciphers and storage as a game meets them under veld-sim: the database the
-- start-up opened, the cipher it installed, writable-first helpers, sys_file and its IO threads,
-- and encoded scripts run by the loader.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local function bufferOf(text)
    local b = xbuf:create()
    b:writeString(text, #text)
    return b
end

-- The held bytes, up to 4096 of them, without consuming the buffer's original.
local function textOf(b)
    local copy = xbuf:create()
    local n = b:getLen()
    local s = b:readString(n)
    copy:writeString(s, #s)
    b:writeString(s, #s)
    xbuf:release(copy)
    return s
end

local writable = getWritePath()
T.eq(writable:sub(-1), "/", "the writable path ends with a slash")

T.section("Start-up opened client.db in the writable directory")
T.eq(_abfileExist(writable .. "client.db"), true, "client.db exists")
T.eq(GSQLiteExt:createTable("CREATE TABLE saves(slot INTEGER, name TEXT)", "saves"), 0)
T.eq(GSQLiteExt:executeSQL("INSERT INTO saves VALUES(1, 'castle'); INSERT INTO saves VALUES(2, 'forest')"), 0)
local rows = GSQLiteExt:querySQL("SELECT slot, name FROM saves ORDER BY slot", "%d%s")
T.eq(rows.n, 2)
T.eq(rows["1"].name, "forest")
T.eq(rows[1], nil, "row keys are strings")
T.ok(GSQLiteExt:executeSQL("NOT SQL") ~= 0, "a syntax error gives SQLite's code")
T.raises("error in function 'createTable'.", GSQLiteExt.createTable, GSQLiteExt, "CREATE TABLE x(y)")

T.section("The cipher start-up installed")
-- The cipher start-up installed: utils round trips, and is the script cipher.
local plain = bufferOf("return 'secret text'")
local encoded = utils:simple_encode(plain)
T.ok(encoded ~= nil and encoded ~= plain, "simple_encode gives a new buffer")
T.eq(encoded:getLen(), plain:getLen())
local decoded = utils:simple_decode(encoded)
T.eq(textOf(decoded), "return 'secret text'")
T.eq(textOf(plain), "return 'secret text'", "the input is only read")
T.eq(utils:simple_encode(nil), nil)
local empty = xbuf:create()
T.eq(utils:simple_encode(empty), nil, "an empty buffer gives nil")
T.raises("error in function 'utils simple_decode'.", utils.simple_decode, utils, "not a buffer")
xbuf:release(decoded)

T.section("Rc4 shares the pass phrase")
-- Rc4 shares the pass phrase; its result ends at the first zero byte, so exactly one first byte
-- (the keystream's own) enciphers to nothing.
local vanished = 0
for c = 0, 255 do
    if Rc4(string.char(c) .. "abc", 4) == "" then vanished = vanished + 1 end
end
T.eq(vanished, 1, "one first byte enciphers to zero")
T.eq(Rc4("ab", 100), Rc4("ab", 2), "the length never reaches past the string")
T.eq(Rc4("ab", 0), "")
T.raises("error in function 'Rc4'.", Rc4, "ab")

T.section("Digests of a packaged file")
-- Digests of a packaged file: whole, shortened from the middle, missing.
T.eq(utils:get_md5("script/digest.txt"), "f96b697d7cb7938d525a2f31aaf161d0")
T.eq(utils:get_md5("script/digest.txt", 16), "7cb7938d525a2f31")
T.eq(utils:get_md5("script/digest.txt", 256 + 8), "938d525a", "the length is taken modulo 256")
T.eq(utils:get_md5("script/missing.txt"), nil)
T.eq(utils:get_md5(nil), nil)
local digest, err = getFileMd5("script/digest.txt")
T.eq(digest, "f96b697d7cb7938d525a2f31aaf161d0")
T.eq(err, 0)
T.eq(select(2, getFileMd5Len("script/missing.txt", 16)), -1)

T.section("Writable-first helpers")
T.eq(save_file("notes.txt", bufferOf("first")), 0)
T.eq(save_file("notes.txt", bufferOf("second")), -2, "mode 0 keeps an existing file")
T.eq(save_file("notes.txt", bufferOf(" more"), 2), 0)
local got, status = read_file("notes.txt")
T.eq(status, 0)
T.eq(textOf(got), "first more")
xbuf:release(got)
T.eq(select(2, read_file("absent.txt")), -2)
T.eq(isFileExist("notes.txt"), 0)
T.eq(isFileExist("script/digest.txt"), 0, "a packaged file exists too")
T.eq(isFileExist("absent.txt"), -1)
T.eq(save_file_to_pack("saves", "slot1.dat", bufferOf("slot")), 0)
T.eq(isPackExist("saves"), 0)
T.eq(removePack("saves"), 0)
T.eq(isPackExist("saves"), -1)
T.eq(removePack("saves"), -1)
T.eq(_fliterPath("ui/icon.png", ".pvr.ccz"), "ui/icon.pvr.ccz")
T.eq(_suffixPath("a/b/c.png"), "c.png")
T.eq(_suffixPath("a/b/"), nil)
T.eq(getCurrentPath(), "")
T.raises("error in function 'save_file'.", save_file, "x.txt", "not a buffer")

T.section("sys_file")
-- sys_file: plain paths as given.
local packaged = sys_file:read_file("script/digest.txt")
T.eq(packaged:getLen(), 14)
xbuf:release(packaged)
T.eq(sys_file:read_file(writable .. "absent.txt"), nil)
T.eq(sys_file:write_file(writable .. "sys.txt", bufferOf("sys")), true)
T.eq(sys_file:write_file(writable .. "nothing.txt", xbuf:create()), false, "an empty buffer writes nothing")
T.eq(sys_file:fexist(writable .. "nothing.txt"), false)
T.eq(sys_file:fexist(writable .. "sys.txt"), true)
T.eq(sys_file:create_pack(writable .. "sys.txt"), true, "an existing path counts, even a file")
T.eq(sys_file:create_pack(writable .. "tree"), true)
T.eq(save_file("tree/leaf.txt", bufferOf("leaf")), 0)
T.eq(sys_file:remove_pack(writable .. "tree"), true)
T.eq(sys_file:fexist(writable .. "tree"), false)
T.eq(sys_file:remove_pack(writable .. "tree"), false)
T.eq(sys_file:remove_file(writable .. "sys.txt"), true)
T.eq(sys_file:fexist(nil), false)
T.raises("error in function 'write_file_async'.", sys_file.write_file_async, sys_file, writable .. "w.txt",
    bufferOf("w"), nil)
T.raises("error in function 'fexist'.", sys_file.fexist, sys_file, "a", "b")

T.section("Encoded script text")
-- Encoded script text: executeString deciphers by default.
local code = bufferOf("stringRuns = (stringRuns or 0) + 1")
local encodedCode = utils:simple_encode(code)
T.eq(GameLoader:executeString(encodedCode), true)
T.eq(stringRuns, 1)
T.eq(GameLoader:executeString(code, false), true)
T.eq(stringRuns, 2)
T.eq(GameLoader:executeString(nil), false)

T.section("An encoded copy of a script in the writable directory, for the loader")
-- An encoded copy of a script in the writable directory, for the loader thread.
local script = xbuf:create()
local source = "encodedLoads = (encodedLoads or 0) + 1"
script:writeString(source, #source)
T.eq(createPack("script"), 0)
T.eq(save_file("script/encoded.lua", utils:simple_encode(script), 1), 0)

T.section("Asynchronous work")
-- Asynchronous work: three reads made in one frame reach the handler on three later frames, in
-- request order; a write keeps the bytes its buffer held at the call.
local reads = {}
local function onRead(path, buf)
    reads[#reads + 1] = { path = path, len = buf and buf:getLen(), frame = sim.frame() }
    if buf then xbuf:release(buf) end
end
local askedFrame = sim.frame()
T.eq(sys_file:read_file_async("script/digest.txt", onRead), true)
T.eq(sys_file:read_file_async("script/plain.lua", onRead), true)
T.eq(sys_file:read_file_async("script/missing.txt", onRead), true)
T.eq(sys_file:read_file_async(nil, onRead), false)

local writes = {}
local outgoing = bufferOf("bytes at the call")
T.eq(sys_file:write_file_async(writable .. "async.txt", outgoing, function(path, ok)
    writes[#writes + 1] = { path = path, ok = ok }
end), true)
xbuf:release(outgoing)
local reused = bufferOf("changed afterwards")

local loads = {}
GameLoader:executeFile_Async("script/encoded.lua", function(name) loads[#loads + 1] = name end, true)
GameLoader:executeFile_Async("script/plain.lua", function(name) loads[#loads + 1] = name end, false)

T.steps {
    T.waitFor(function() return #reads == 3 and #writes == 1 and #loads == 2 end),
    function()
        T.eq(reads[1].path .. " " .. reads[2].path .. " " .. reads[3].path,
            "script/digest.txt script/plain.lua script/missing.txt")
        T.eq(reads[1].len, 14)
        T.eq(reads[3].len, nil, "a missing file gives nil")
        T.ok(reads[1].frame > askedFrame and reads[2].frame > reads[1].frame and reads[3].frame > reads[2].frame,
            "one read per frame, after the frame that asked")
        T.eq(writes[1].ok, true)
        local written = sys_file:read_file(writable .. "async.txt")
        T.eq(textOf(written), "bytes at the call")
        T.eq(textOf(reused), "changed afterwards")
        T.eq(encodedLoads, 1, "the encoded script ran deciphered")
        T.eq(plainLoads, 1)
        T.eq(loads[1] .. " " .. loads[2], "script/encoded.lua script/plain.lua")
    end,
}
