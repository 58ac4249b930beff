-- The general utilities, GOsExt, GAudio and the rich-text analyser as a game sees them in the
-- running application: registered at start-up, with the bridge record and the writable directory.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

T.section("64-bit sums on decimal text, UTF-8 pieces, hexadecimal text")
T.eq(int64Add("9007199254740993", "1"), "9007199254740994", "exact past 2^53")
T.eq(int64Add("9223372036854775807", "1", 0), "-9223372036854775808", "wraps")
T.eq(int64Add("5", "7", 1), "-2")
T.eq(int64Add("5", "7", 9), "0")
local chars = getUtf8Char("h\195\169\228\184\173")
T.eq(#chars, 3, "three characters")
T.eq(chars[2], "\195\169")
T.eq(chars[3], "\228\184\173")
T.eq(getUtf8Char("")[0], "", "the empty string is kept at index 0")
T.eq(strHexToDec("ff") + strHexToDec("0xFF") + strHexToDec("zz"), 510)
T.eq(getRand(0), 0, "no range gives 0")
T.eq(getMd5("abc", 3), "900150983cd24fb0d6963f7d28e17f72")
T.raises("error in function 'int64Add'.", int64Add, "1", "2", 0, "extra")

T.section("The device queries read the bridge record that the launch made")
local mac, status = GOsExt:getMacAddr()
T.eq(mac, "123", "MAC address at its default")
T.eq(status, 0)
T.eq(GOsExt:getSysVersion(), "android")
T.eq(GOsExt:getAppName(), "Andriod version")

T.section("Sound shortcuts")
local effect = GAudio:playEffect("sound/click.wav")
T.ok(effect > 0, "an effect id")
T.ok(GAudio:playEffect("sound/click.wav", true) ~= effect, "each effect gets its own id")
GAudio:playBackgroundMusic("sound/theme.mp3")

T.section("The log file only grows, one dated line per entry")
abLog("first")
abLog("second")
local file = io.open(getWritePath() .. "abLog.txt")
local text = file:read("*a")
file:close()
local lines = {}
for line in text:gmatch("[^\n]+") do lines[#lines + 1] = line end
T.eq(#lines, 2, "two log lines")
T.ok(lines[1]:match("^%[%d%d%d%d%-%d%d?%-%d%d? %d%d?:%d%d?:%d%d?%] first$"), "dated first line: " .. lines[1])
T.ok(lines[2]:match("%] second$"), "second line last")

T.section("The rich-text analyser calls the handler for each run and empty")
-- The rich-text analyser calls the handler for each run and empty element, in order.
local calls = {}
GAnalyse:registerScriptFunc(function(text, props)
    calls[#calls + 1] = tostring(text) .. ":" .. props.name .. ":" .. (props.color or props.align or "")
end)
T.eq(GAnalyse:Analyse("<p align=center><font color=ff0000>Red<\\font>plain<br><\\br><\\p>"), true)
T.eq(table.concat(calls, " "), "Red:font:ff0000 plain:p:center nil:br:")
calls = {}
T.eq(GAnalyse:Analyse(nil), false)
T.eq(#calls, 0, "nothing is called for nil")
T.raises("error in function 'Analyse'.", GAnalyse.Analyse, GAnalyse, {})

T.done()
