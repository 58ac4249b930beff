// The channel SDK through its script API: the reference channel and the variants of every channel
// as one table, the factory, nil objects and argument errors; then the social and tracking bridges.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "bridge/GameData.h"
#include "luahost/GLuaExt.h"
#include "sdk/SDK.h"

#include "engine/services/MessageBox.h"

#include <gtest/gtest.h>

#include <optional>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>
#include <vector>

namespace {

using VELD::SDKFactory;

// The message boxes shown, as "[title] message".
std::vector<std::string>& shownBoxes() {
    // The list outlives each test because it is a function-local static, so SetUp has to clear it.
    static std::vector<std::string> boxes;
    return boxes;
}

// The presenter is a plain function without context, which is why it writes to shared storage. It
// takes the message first and the title second, while the stored text puts the title first.
void recordBox(const char* message, const char* title) {
    shownBoxes().push_back(std::string("[") + title + "] " + message);
}

class ScriptTest : public ::testing::Test {
protected:
    // Builds the globals a script call relies on, then a fresh script host. The recorder provides
    // the script function record, whose calls lua->take() returns as text and thereby uses up.
    void SetUp() override {
        VELD::gameData = new VELD::GameData;
        lua.emplace();
        L = lua->L;
        lua->installRecorder();
        engine::setMessageBoxPresenter(recordBox);
        shownBoxes().clear();
    }
    // Takes things down in the reverse order: the presenter goes first, then the script host, and
    // gameData last, so the global still exists while the host is destroyed.
    void TearDown() override {
        engine::setMessageBoxPresenter(nullptr);
        lua.reset();
        delete VELD::gameData;
        VELD::gameData = nullptr;
    }

    // Optional so that SetUp can create the host after gameData, and TearDown can destroy it
    // before gameData is deleted.
    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
};

// What each channel does differently from the reference channel SDK_none.
struct Channel {
    // Name of the script global; the test pastes it into script code, so it must be spelled as
    // scripts see it.
    const char* constant;
    // Must equal the value of the script constant, the result of getSDK and the factory's getSDKt.
    int type;
    const char* initText;
    const char* loginText; // nullptr: logs nothing at login
    const char* versionText;
    const char* msgCountText;
    const char* asyncMsgCountText;
    bool loginAnswers; // the login handler gets (true, nil, nil) at once, and again on an account switch
    bool isLogin;      // sdkIsLogin before the script sets a login flag
    bool keepsAccount; // sdkSetLogin, sdkSetId and sdkLogout change what sdkIsLogin and sdkGetId return
    // Whether sdkCustomMsgBox reaches the message box presenter; otherwise the call shows nothing.
    bool showsMessageBox;
    // Such a channel logs three separators and three empty lines ahead of its version text, and a
    // line for sdkEnterBBS at the end.
    bool talksToJava;
};

// The order is init, login, version, message count, async message count, the same as the text
// fields of Channel. Types 5 to 8 share these texts; the version line is the same one that type 1
// logs.
const char* const kUmberFamily[] = {"umber sdk init ...", "UMBER sdk login ...", "sdk Cobalt check version ...",
                                    "sdk UMBER new msg count ...", "sdk umber new async msg count ..."};

// One row for each type from 0 to 8. Only types 3 and 4 keep an account, only 1 and 8 leave the
// login handler unanswered, and only 4 logs nothing at login. A new channel needs a row here, and
// the out-of-range type 9 in FactoryTypesOutsideTheTable must then move up.
const Channel kChannels[] = {
    {"SDK_TYPE_NONE", 0, "none sdk init ...", "none sdk login ...", "sdk none check version ...",
     "sdk none new msg count ...", "sdk none new async msg count ...", true, true, false, true, false},
    {"SDK_TYPE_COBALT", 1, "Cobalt sdk init ...", "Cobalt sdk login ...", "sdk Cobalt check version ...",
     "sdk Cobalt new msg count ...", "sdk Cobalt new async msg count ...", false, true, false, false, false},
    {"SDK_TYPE_AMBRA", 2, "amber sdk init ...", "amber sdk login ...", "sdk amber check version ...",
     "sdk amber new msg count ...", "sdk amber new async msg count ...", true, true, false, true, false},
    {"SDK_TYPE_TEAL", 3, "TEAL sdk init ...", "TEAL sdk login ...", "sdk TEAL check version ...",
     "sdk TEAL new msg count ...", "sdk TEAL new async msg count ...", true, false, true, true, false},
    {"SDK_TYPE_UMBER", 4, "UmberCobalt sdk init ...", nullptr, "sdk UmberCobalt check version ...",
     "sdk UmberCobalt new msg count ...", "sdk UmberCobalt new async msg count ...", true, false, true, false, false},
    {"SDK_TYPE_UMBERCOBALT", 5, kUmberFamily[0], kUmberFamily[1], kUmberFamily[2], kUmberFamily[3], kUmberFamily[4],
     true, true, false, true, false},
    {"SDK_TYPE_UMBERSABLE", 6, kUmberFamily[0], kUmberFamily[1], kUmberFamily[2], kUmberFamily[3], kUmberFamily[4],
     true, true, false, true, false},
    {"SDK_TYPE_UMBEROCHRE", 7, kUmberFamily[0], kUmberFamily[1], kUmberFamily[2], kUmberFamily[3], kUmberFamily[4],
     true, true, false, true, false},
    {"SDK_TYPE_UMBERJADE", 8, kUmberFamily[0], kUmberFamily[1], kUmberFamily[2], kUmberFamily[3], kUmberFamily[4],
     false, false, false, true, true},
};

// Runs the same script session against every row and compares handler calls, message boxes and the
// whole log. The order of the calls matters, because the expected log is put together in that
// order and several checks read state left by the call before.
TEST_F(ScriptTest, EveryChannelFollowsTheReferenceWithItsDifferences) {
    const char* separator = "||**********************************************||";
    // All rows share one script host, so each round has to use up its recorded calls and clear the
    // boxes before the next one starts. The log capture is new in each round.
    for (const Channel& channel : kChannels) {
        SCOPED_TRACE(channel.constant);
        test::LogCapture log;
        // run returns the error text, which is empty on success. A failure ends the test here,
        // because the global sdk would otherwise still hold the previous channel.
        ASSERT_EQ(lua->run(std::string("sdk = SDK:create(") + channel.constant + ")"), "");
        EXPECT_EQ(lua->eval(channel.constant), std::to_string(channel.type));
        EXPECT_EQ(lua->eval("sdk:getSDK()"), std::to_string(channel.type));
        EXPECT_EQ(SDKFactory::sharedInst()->getSDKt(), channel.type);

        lua->run("sdk:initSDK(record, 'ignored')");
        EXPECT_EQ(lua->take(), "(true)") << "the init handler is called at once";
        // This has to come before sdkLogin, which stores the handler that an account switch calls.
        lua->run("sdk:sdkSwitchAccount('before any login')");
        EXPECT_EQ(lua->take(), "") << "no login handler yet";

        lua->run("sdk:sdkLogin(record, 'ignored')");
        EXPECT_EQ(lua->take(), channel.loginAnswers ? "(true,nil,nil)" : "");
        // The switch passes no handler of its own, so an answer here shows that the one given to
        // sdkLogin was stored.
        lua->run("sdk:sdkSwitchAccount('someone')");
        EXPECT_EQ(lua->take(), channel.loginAnswers ? "(true,nil,nil)" : "");
        // Read before sdkSetLogin below, which changes the answer for the channels that keep an
        // account.
        EXPECT_EQ(lua->eval("sdk:sdkIsLogin()"), channel.isLogin ? "true" : "false");

        lua->run("sdk:sdkVersionUpdate(record) sdk:sdkNewMsgCount(record) sdk:sdkAsyncNewMsgCount(record)");
        // Of these calls only sdkEnterBBS leaves a line in the log, and only for the channel with
        // talksToJava. It follows the message-count lines because this script runs after them.
        lua->run("sdk:sdkLogout(0) sdk:sdkEnterAccount() sdk:sdkFeedBack() sdk:sdkEnterPlatform() sdk:sdkEnterBBS()");
        EXPECT_EQ(lua->take(), "") << "version and message-count handlers are never called";

        lua->run("sdk:sdkCustomMsgBox('title', 'text', record)");
        EXPECT_EQ(shownBoxes(),
                  channel.showsMessageBox ? std::vector<std::string>{"[title] text"} : std::vector<std::string>{});
        shownBoxes().clear();

        lua->run("sdk:sdkSetLogin(true) sdk:sdkSetId('id7')");
        // The || is evaluated before the ?:, so either flag is enough for "true". Type 3 turns
        // from false to true, type 0 was true all along, and type 8 stays false because it ignores
        // the setter.
        EXPECT_EQ(lua->eval("sdk:sdkIsLogin()"), channel.keepsAccount || channel.isLogin ? "true" : "false");
        EXPECT_EQ(lua->eval("sdk:sdkGetId()"), channel.keepsAccount ? "id7" : "");
        // Both channels that keep an account start with isLogin false, so the same expectation
        // serves all rows: the flag falls back to its first value and the id becomes empty again.
        lua->run("sdk:sdkLogout(0)");
        EXPECT_EQ(lua->eval("sdk:sdkIsLogin()"), channel.isLogin ? "true" : "false");
        EXPECT_EQ(lua->eval("sdk:sdkGetId()"), "");

        // The list is compared with the whole log, so an extra, missing or reordered line fails as
        // well as a wrong text.
        std::vector<std::string> expected = {channel.initText};
        // A null loginText must be skipped, since a std::string cannot be built from a null
        // pointer. Type 4 is the row that has one.
        if (channel.loginText)
            expected.push_back(channel.loginText);
        if (channel.talksToJava)
            expected.insert(expected.end(), {separator, separator, separator, "", "", ""});
        expected.insert(expected.end(), {channel.versionText, channel.msgCountText, channel.asyncMsgCountText});
        if (channel.talksToJava)
            expected.push_back("sdkEnterBBS ...");
        EXPECT_EQ(log.all(), expected);
    }
}

TEST_F(ScriptTest, JadeLoginWaitsForJavaWithTheHandlerAsCurHandler) {
    // The script logs in without calling initSDK first; the login does not depend on it.
    lua->run("sdk = SDK:create(SDK_TYPE_UMBERJADE) sdk:sdkLogin(record, '')");
    EXPECT_EQ(lua->take(), "");
    int handler = VELD::gameData->curHandler;
    EXPECT_GT(handler, 0);
    // The same handler number is kept in two places, in gameData->curHandler and in the channel's
    // login slot, and the two have to agree.
    EXPECT_EQ(VELD::SDK_UmberJade::sharedInst()->scriptHandler(VELD::SDK::kLoginHandler), handler);
    // The same script function gets a different number on its second registration, so a number
    // saved from an earlier login no longer names the current handler.
    lua->run("sdk:sdkLogin(record, '')");
    EXPECT_NE(VELD::gameData->curHandler, handler) << "every login registers the handler anew";
}

TEST_F(ScriptTest, StoredHandlersStayUntilReplaced) {
    lua->run("sdk = SDK:create(SDK_TYPE_NONE) sdk:initSDK(record, '')");
    // Uses up the "(true)" from the script's own initSDK, so that the next take shows only what
    // the native call caused.
    lua->take();
    // A handler of 0 keeps the stored one: the native call with 0 still reaches the script.
    VELD::SDK_none::sharedInst()->initSDK(0, "");
    EXPECT_EQ(lua->take(), "(true)");
    // The handler was called from native code here, without a script call around it to tidy up, so
    // a value left behind would stay on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
    // An unknown index selects no handler.
    EXPECT_EQ(VELD::SDK_none::sharedInst()->scriptHandler(3), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(lua->take(), "");
}

TEST_F(ScriptTest, FactoryTypesOutsideTheTable) {
    EXPECT_EQ(lua->eval("SDK:create(SDK_TYPE_TEAL) == SDK:create(3)"), "true") << "one singleton per channel";
    // The values are one past the last type, a negative one, and 1099511627776, which does not fit
    // in a 32-bit int and must not wrap round to a valid type.
    for (const char* type : {"9", "-1", "2^40"}) {
        SCOPED_TRACE(type);
        // Each round needs a current channel again, because the failed create of the round before
        // has cleared it.
        lua->run("SDK:create(SDK_TYPE_TEAL)");
        EXPECT_EQ(lua->eval(std::string("SDK:create(") + type + ")"), "nil");
        EXPECT_EQ(SDKFactory::sharedInst()->getSDK(), nullptr) << "no channel is current any more";
        // After a failed create the type still reads 3 while getSDK gives null, so the type alone
        // does not tell whether a channel is current.
        EXPECT_EQ(SDKFactory::sharedInst()->getSDKt(), 3) << "the type stays";
    }
    // 2.9 becomes 2, the number of SDK_TYPE_AMBRA; rounding to nearest would have selected type 3.
    EXPECT_EQ(lua->eval("SDK:create(2.9) == SDK:create(SDK_TYPE_AMBRA)"), "true") << "truncated toward zero";
}

TEST_F(ScriptTest, NilObjectsLogTheirTextAndDoNothing) {
    // The calls use a dot and pass nil as the first argument. With a colon on a nil value, Lua
    // itself would raise an error before the binding ran.
    const std::pair<const char*, const char*> cases[] = {
        {"SDK.initSDK(nil, record, '')", "init SDK 'sdk' is nil"},
        {"SDK.sdkLogin(nil, record, '')", "sdkLogin 'sdk' is nil"},
        {"result = SDK.sdkIsLogin(nil)", "sdkIsLogin 'sdk' is nil"},
        {"SDK.sdkLogout(nil, 0)", "sdkLogout 'sdk' is nil"},
        {"SDK.sdkSwitchAccount(nil, 'a')", "sdkSwitchAccount 'sdk' is nil"},
        {"SDK.sdkEnterAccount(nil)", "sdkEnterAccount 'sdk' is nil"},
        {"SDK.sdkFeedBack(nil)", "sdkFeedBack 'sdk' is nil"},
        {"SDK.sdkEnterPlatform(nil)", "sdkEnterPlatform 'sdk' is nil"},
        {"SDK.sdkEnterBBS(nil)", "sdkEnterBBS 'sdk' is nil"},
        {"SDK.sdkVersionUpdate(nil, record)", "sdkVersionUpdate 'sdk' is nil"},
        {"SDK.sdkNewMsgCount(nil, record)", "sdkNewMsgCount 'sdk' is nil"},
        {"SDK.sdkAsyncNewMsgCount(nil, record)", "sdkAsyncNewMsgCount 'sdk' is nil"},
        {"SDK.sdkCustomMsgBox(nil, 't', 'x', record)", "sdkCustomMsgBox 'sdk' is nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        test::LogCapture log;
        EXPECT_EQ(lua->run(c.first), "");
        // Exactly one line is expected, so a call that logged its text and then went on to a
        // channel that logs would fail.
        EXPECT_EQ(log.all(), std::vector<std::string>{c.second});
        EXPECT_EQ(lua->take(), "");
    }
    // The variable was set by the sdkIsLogin case in the table. A nil object answers with the
    // boolean false, not with nil or an error.
    EXPECT_EQ(lua->eval("result"), "false");
    EXPECT_TRUE(shownBoxes().empty());
    // The three operations without a text of their own raise the invalid-self error.
    EXPECT_NE(lua->run("SDK.sdkSetLogin(nil, true)").find("invalid 'self' in function 'sdkSetLogin'"),
              std::string::npos);
    EXPECT_NE(lua->run("SDK.sdkSetId(nil, 'a')").find("invalid 'self' in function 'sdkSetId'"), std::string::npos);
    EXPECT_NE(lua->run("SDK.sdkGetId(nil)").find("invalid 'self' in function 'sdkGetId'"), std::string::npos);
}

TEST_F(ScriptTest, ArgumentErrorsNameTheOperation) {
    lua->run("sdk = SDK:create(SDK_TYPE_NONE)");
    // The cases cover missing arguments, surplus ones, wrong types and a wrong self. A surplus
    // argument is refused just as a missing one is, and sdkSetLogin(1) fails because a number does
    // not pass for a boolean.
    const std::pair<const char*, const char*> cases[] = {
        {"SDK:create()", "error in function 'create'."},
        {"SDK.create({}, 1)", "error in function 'create'."},
        {"sdk:initSDK(nil, '')", "'[not function]' expected"},
        {"sdk:initSDK(record)", "error in function 'initSDK'."},
        {"sdk:sdkLogin(record, '', 1)", "error in function 'sdkLogin'."},
        {"sdk:sdkLogout('x')", "error in function 'sdkLogout'."},
        {"sdk:sdkSwitchAccount()", "error in function 'sdkSwitchAccount'."},
        {"sdk:sdkEnterBBS(1)", "error in function 'sdkEnterBBS'."},
        {"sdk:sdkVersionUpdate(1)", "error in function 'sdkVersionUpdate'."},
        {"sdk:sdkCustomMsgBox('t', 'x')", "error in function 'sdkCustomMsgBox'."},
        {"sdk:sdkSetLogin(1)", "error in function 'sdkSetLogin'."},
        {"SDK.sdkIsLogin({})", "error in function 'sdkIsLogin'."},
    };
    // Starts after SDK:create, so the log holds only what the rejected calls might write.
    test::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Only a part of the message is compared, because the full error text holds more than the
        // operation's name.
        EXPECT_NE(lua->run(c.first).find(c.second), std::string::npos);
    }
    EXPECT_EQ(lua->take(), "");
    EXPECT_TRUE(log.all().empty()) << "a rejected call does not reach the channel";
}

TEST_F(ScriptTest, MessageBoxConvertsToGB2312AndShowsTheWholeText) {
    lua->run("sdk = SDK:create(SDK_TYPE_NONE)");
    // The six UTF-8 bytes are two characters of three bytes each; in GB2312 each takes two bytes,
    // D6 D0 and CE C4, as the first expectation below shows.
    lua->run("sdk:sdkCustomMsgBox('\xE4\xB8\xAD\xE6\x96\x87', 'ok', record)"); // a title in Chinese
    // The title is longer than the text, so a size taken from the text alone would cut it.
    lua->run("sdk:sdkCustomMsgBox('a much longer title than the text', 'x', record)");
    lua->run("sdk:sdkCustomMsgBox('t', string.rep('y', 1000), record)");
    // Both strings exceed their limits: 400 is cut to 255 and 20000 to 16383, which are 256 and
    // 16384 less one place for the terminating zero.
    lua->run("sdk:sdkCustomMsgBox(string.rep('t', 400), string.rep('z', 20000), record)");
    // Stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(shownBoxes().size(), 4u);
    EXPECT_EQ(shownBoxes()[0], "[\xD6\xD0\xCE\xC4] ok");
    EXPECT_EQ(shownBoxes()[1], "[a much longer title than the text] x");
    EXPECT_EQ(shownBoxes()[2], "[t] " + std::string(1000, 'y'));
    EXPECT_EQ(shownBoxes()[3], "[" + std::string(255, 't') + "] " + std::string(16383, 'z'))
        << "each text is cut to its buffer";
    EXPECT_EQ(lua->take(), "") << "the handler is not used";
    // What GB2312 lacks shows as "?" and the rest of the text stays; so does a broken byte.
    struct {
        const char* title;
        // Some literals are split in two because a hex escape takes in every hex digit that
        // follows: "\x9Fe" would be read as one escape, while "\x9F" and "e ok" side by side keep
        // the letter apart.
        const char* text;
        // One "?" stands for one whole character or broken sequence, not for one byte. The four
        // bytes F0 9F 98 80 give a single "?", as do the three of E2 82 AC and the unfinished E4
        // B8 at the end.
        const char* shown;
    } cases[] = {
        {"t",
         "Stra\xC3\x9F"
         "e ok",
         "[t] Stra?e ok"},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80",
         "a\xFF"
         "b\xE2\x82\xAC"
         "c\xE4\xB8",
         "[\xD6\xD0?] a?b?c?"},
    };
    for (const auto& c : cases) {
        // The bytes are pasted into a single-quoted Lua string, so a case must not contain a
        // quote, a backslash or a line break.
        lua->run(std::string("sdk:sdkCustomMsgBox('") + c.title + "', '" + c.text + "', record)");
        // Looks at the last box only, because the four from above are still in the list.
        EXPECT_EQ(shownBoxes().back(), c.shown) << c.text;
    }
}

TEST_F(ScriptTest, SocialBridgesWriteTheirLinesAndNeverCallHandlers) {
    // These bridges write to standard output and not to the engine log, so a LogCapture would not
    // be the tool here.
    testing::internal::CaptureStdout();
    std::string errors;
    for (const char* call : {
             "Admob:pingwithconvertid('a', 'b', 'c', true)",
             "Admob:pingwithconvertid('x', 'y', 'z', false)",
             "SDKFacebook:publish('install', true)",
             "SDKIMAdTracker:initwithkey('secret-key')",
             "SDKIMAdTracker:startSession(1, 'two', {})",
             "SDKIMAdTracker:endSession()",
             "SDKPartyTrack:partytrack_send(3.7, 'level')",
             "SDKCpi:cpi_connect('a', 'b', true)",
             "TalkingData:set('app-id', 'channel')",
             "TalkingData:Connect('tapjoy-id', 'tapjoy-key')",
             "TalkingData:converted('a', 'b')",
             "Facebook:login(record) Facebook:logout(record) Facebook:loadUserInfo(record)",
             "Facebook:share(record, 'a', 'b', 'c', 'd', 'e') Facebook:feed(record, 'a', 'b', 'c', 'd', 'e')",
             "Facebook:invite(record, 'friend')",
             "facebookLogin = Facebook:isLogin()",
         })
        errors += lua->run(call);
    // A boolean prints as 1 or 0 followed by a space. The publish line has no line break, so
    // "start session" follows "install" directly, and 3.7 is cut to 3. The calls not seen here,
    // such as cpi_connect and those of TalkingData and Facebook, print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "a b c 1 \nx y z 0 \ntest passed!installstart session\nend session\n3 level\n");
    // The error texts of all calls are joined, so an empty string means that every one succeeded.
    EXPECT_EQ(errors, "");
    // The answer is true even though the script called Facebook:logout earlier in the list.
    EXPECT_EQ(lua->eval("facebookLogin"), "true");
    EXPECT_EQ(lua->take(), "") << "no handler is ever called";
}

TEST_F(ScriptTest, SocialBridgeArgumentErrors) {
    // The name in the message is not always the script's method name: publish reports
    // 'publishfacebook', set reports 'setTalkingData' and Connect reports 'tapjoyConnect'. Scripts
    // or logs that search for these texts depend on the exact spelling.
    const std::pair<const char*, const char*> cases[] = {
        {"Facebook:login(nil)", "error in function 'login'."},
        {"Facebook:logout()", "error in function 'logout'."},
        {"Facebook:loadUserInfo(1)", "error in function 'loadUserInfo'."},
        {"Facebook:share(record, 'a', 'b', 'c', 'd')", "error in function 'share'."},
        {"Facebook:invite(record)", "error in function 'invite'."},
        {"Facebook:isLogin(1)", "error in function 'isLogin'."},
        {"Facebook:feed(record, 'a', 'b', 'c', 'd', 'e', 'f')", "error in function 'feed'."},
        {"Facebook.login({}, record)", "error in function 'login'."},
        {"Admob:pingwithconvertid('a', 'b', 'c')", "error in function 'admob pingwithconversionid'."},
        {"SDKCpi:cpi_connect('a', 'b', 'c')", "error in function 'cpi_connect'."},
        {"SDKFacebook:publish('x')", "error in function 'publishfacebook'."},
        {"SDKIMAdTracker:initwithkey()", "error in function 'SDKIMAdTracker'."},
        {"SDKIMAdTracker:startSession(1, 2, 3, 4)", "error in function 'SDKIMAdTracker startSession'."},
        {"SDKIMAdTracker:endSession(1, 2, 3, 4)", "error in function 'SDKIMAdTracker endSession'."},
        {"SDKPartyTrack:partytrack_send('x', 'y')", "error in function 'partytrack_send'."},
        {"TalkingData:set('a')", "error in function 'setTalkingData'."},
        {"TalkingData:Connect('a', {})", "error in function 'tapjoyConnect'."},
        {"TalkingData:converted()", "error in function 'convertedTalkingDataAppCpa'."},
    };
    // One capture spans the whole loop, so output from any of the rejected calls would show up in
    // the final check.
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_NE(lua->run(c.first).find(c.second), std::string::npos);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a rejected call writes nothing";
}

} // namespace
