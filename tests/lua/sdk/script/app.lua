-- The channel SDK and the message bridge as scripts see them in veld-sim: messages from the Java
-- side (sim.javaText, sim.javaInt) arrive with the next frame's input, in call order, and reach
-- the handlers the channel keeps; the social and tracking bridges accept their calls.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local heard = {}
local function record(...)
    local shown = {}
    for i = 1, select("#", ...) do shown[i] = tostring((select(i, ...))) end
    heard[#heard + 1] = table.concat(shown, ",")
end
local function take()
    local s = table.concat(heard, " | ")
    heard = {}
    return s
end

T.section("The reference channel answers at once")
local none = SDK:create(SDK_TYPE_NONE)
T.ok(none ~= nil, "the reference channel")
none:initSDK(record, "")
T.eq(take(), "true", "init handler")
none:sdkSwitchAccount("nobody")
T.eq(take(), "", "no login handler yet")
none:sdkLogin(record, "")
T.eq(take(), "true,nil,nil", "login handler at once")
T.eq(SDK:create(9), nil, "a type outside the table")
T.eq(SDK.sdkIsLogin(nil), false, "a nil channel is not logged in")
T.raises("error in function 'initSDK'.", none.initSDK, none, nil, "")
T.eq(Facebook:isLogin(), true)
Facebook:login(record)
SDKIMAdTracker:startSession(1, 2, 3)
T.raises("error in function 'SDKIMAdTracker startSession'.", SDKIMAdTracker.startSession, SDKIMAdTracker, 1, 2, 3, 4)
T.eq(take(), "", "bridge handlers are never called")

T.section("The channel that talks to Java")
-- The channel that talks to Java: its login is answered by messages from the Java side.
local jade = SDK:create(SDK_TYPE_UMBERJADE)
jade:sdkLogin(record, "")
T.eq(take(), "", "the answer comes from Java")
T.eq(jade:sdkIsLogin(), false)
DirectorExt:registerUnActive(function() record("inactive") end)
DirectorExt:registerOnActive(function() record("active") end)

local queuedAt
T.steps {
    function()
        queuedAt = sim.frame()
        sim.javaText(6, "user")
        sim.javaText(7, "token")
        sim.javaText(1, "loginfail")
        sim.background()
        sim.javaInt(1, 7)
        sim.foreground()
        sim.javaText(2, "nothing")
        sim.javaText(99, "unknown")
        T.eq(take(), "", "nothing arrives during the call")
    end,
    function()
        T.eq(sim.frame(), queuedAt + 1)
        T.eq(take(), "true,user,token | false | inactive | false | active", "delivered in call order")
        sim.javaText(4, "checked")
        sim.javaText(5, "checked")
        sim.javaInt(2, 7)
        sim.javaInt(1, 7)
        sim.javaText(8, "")
        sim.javaText(7, "\214\208")
    end,
    function()
        T.eq(take(), "true | true | true,user,\214\208", "integer with both check texts, type 8, the bytes as given")
        T.raises("bad argument #2", sim.javaText, 1)
        T.raises("bad argument #1", sim.javaInt, "x", 1)
        -- A Java part that answers inside the send, in the order the answers were given.
        sim.javaAnswer(6, 6, "now")
        sim.javaAnswer(6, 7, "at once")
        jade:sdkLogin(record, "")
        T.eq(take(), "true,now,at once", "answered before sdkLogin returns")
        sim.javaAnswer(6)
        jade:sdkLogin(record, "")
        T.eq(take(), "", "the answers are gone")
        T.raises("bad argument #3", sim.javaAnswer, 6, 1)
    end,
}
