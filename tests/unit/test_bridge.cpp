// The message bridge without a JVM: the record's defaults, the dispatch of incoming messages on
// the record's type numbers (what each one stores, calls and logs), its neutral results, the
// outgoing call when no Java VM is there, the character-set conversion and the record's lifetime.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "app/AppRuntime.h"
#include "bridge/Charset.h"
#include "bridge/GameData.h"
#include "bridge/JavaBridge.h"
#include "bridge/JavaNames.h"
#include "luahost/GLuaExt.h"
#include "platform/log/AndroidLog.h"

#include "engine/base/Time.h"
#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <optional>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using VELD::GameData;
using VELD::gameData;

// Collects the Android log lines as "<priority>/<tag>: <text>" while alive.
class AndroidLogCapture {
public:
    // The captured lines are static and shared by all captures, so they are cleared before the
    // sink is installed; otherwise lines from an earlier test would show up in this one.
    AndroidLogCapture() {
        lines().clear();
        VELD::setAndroidLogSink(&AndroidLogCapture::sink);
    }
    ~AndroidLogCapture() { VELD::setAndroidLogSink(nullptr); }
    // The texts logged since the last take, each checked to be at debug priority under the bridge's tag.
    std::vector<std::string> take() {
        // The swap under the lock hands over the lines and empties the list in one step, so no
        // line is lost or returned twice.
        std::lock_guard<std::mutex> lock(mutex());
        std::vector<std::string> taken;
        taken.swap(lines());
        return taken;
    }

private:
    // A line with another priority or tag is not dropped but stored with a prefix, which makes the
    // exact comparisons in the tests fail and show it.
    static void sink(int priority, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back(
            priority == VELD::ANDROID_LOG_DEBUG && tag == VELD::java::kBridgeLogTag ? text : "unexpected: " + text);
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    static std::mutex& mutex() {
        static std::mutex m; // guards lines()
        return m;
    }
};

// Every field of the record, by name, as text.
std::map<std::string, std::string> fields(const GameData& data) {
    // As a map, the whole record can be compared at once, so a message that changes a field it
    // should leave alone is noticed too. A new field of the record has to be added here to be
    // covered.
    std::map<std::string, std::string> f = {
        {"loginResult", data.loginResult},
        {"friendResult", data.friendResult},
        {"resultFlag", data.resultFlag ? "true" : "false"},
        {"macAddress", data.macAddress},
        {"sysVersion", data.sysVersion},
        {"checkTextA", data.checkTextA},
        {"checkTextB", data.checkTextB},
        {"status", std::to_string(data.status)},
        {"curHandler", std::to_string(data.curHandler)},
        {"accountTextA", data.accountTextA},
        {"accountTextB", data.accountTextB},
        {"incomingIntType", std::to_string(data.incomingIntType)},
    };
    for (int i = 0; i < GameData::kOutgoingTypeCount; ++i)
        f["outgoingTypes" + std::to_string(i)] = std::to_string(data.outgoingTypes[i]);
    for (int i = 0; i < GameData::kIncomingTextTypeCount; ++i)
        f["incomingTextTypes" + std::to_string(i)] = std::to_string(data.incomingTextTypes[i]);
    return f;
}

TEST(GameData, StartsAtItsDefaultsAndInitResetsThem) {
    GameData data;
    std::map<std::string, std::string> expected = {
        {"loginResult", ""},       {"friendResult", ""},   {"resultFlag", "false"}, {"macAddress", "123"},
        {"sysVersion", "android"}, {"checkTextA", "test"}, {"checkTextB", "test"},  {"status", "0"},
        {"curHandler", "0"},       {"accountTextA", ""},   {"accountTextB", ""},    {"incomingIntType", "1"},
    };
    // The type tables count from 1: slot 0 holds 1, slot 1 holds 2, and so on.
    for (int i = 0; i < GameData::kOutgoingTypeCount; ++i)
        expected["outgoingTypes" + std::to_string(i)] = std::to_string(i + 1);
    for (int i = 0; i < GameData::kIncomingTextTypeCount; ++i)
        expected["incomingTextTypes" + std::to_string(i)] = std::to_string(i + 1);
    EXPECT_EQ(fields(data), expected);

    // The changes cover a text, two numbers and a table slot (4 becomes 40), so the comparison
    // shows that the reset reaches each of these kinds.
    data.loginResult = "x";
    data.status = 9;
    data.curHandler = 4;
    data.outgoingTypes[3] = 40;
    data.initGameData();
    EXPECT_EQ(fields(data), expected);
}

class BridgeTest : public ::testing::Test {
protected:
    // The Lua host must exist and the recorder must be installed before handler() can look up
    // "record". That function then becomes the handler the messages call.
    void SetUp() override {
        gameData = new GameData;
        lua.emplace();
        L = lua->L;
        lua->installRecorder();
        gameData->curHandler = handler("record");
    }
    // A test may already have dropped the host or the record itself; resetting an empty optional
    // and deleting a null pointer then do nothing.
    void TearDown() override {
        lua.reset();
        delete gameData;
        gameData = nullptr;
    }
    // luaL_ref pops the function and returns its registry number, so the Lua stack ends as it
    // began and the number stays valid as a handler.
    int handler(const char* global) {
        lua_getglobal(L, global);
        int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return ref;
    }
    std::string take() { return lua->take(); }

    // Optional so that SetUp can build the host after the record, and a test can destroy it midway
    // to see the bridge without an engine.
    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
    AndroidLogCapture log;
};

struct TextCase {
    int type;
    const char* text;
    const char* calls;                          // what curHandler received
    std::map<std::string, std::string> changed; // the fields that change; the others stay
};

TEST_F(BridgeTest, TextMessagesStoreAndCallByType) {
    // The rows run in order on one record, so stored texts pile up. For types 1 and 3 only the
    // exact failure word gives false; an empty login text counts as success. Types 8 and 9 call
    // the handler with true but store nothing.
    const TextCase cases[] = {
        {1, "loginfail", "(false)", {{"loginResult", "loginfail"}}},
        {1, "", "(true)", {{"loginResult", ""}}},
        {1, "welcome", "(true)", {{"loginResult", "welcome"}, {"resultFlag", "true"}}},
        {2, "anything", "", {}},
        {3, "nofriend", "(false)", {{"friendResult", "nofriend"}}},
        {3, "friends", "(true)", {{"friendResult", "friends"}, {"resultFlag", "true"}}},
        {4, "A", "", {{"checkTextA", "A"}}},
        {5, "B", "", {{"checkTextB", "B"}}},
        {6, "acc", "", {{"accountTextA", "acc"}}},
        {7, "tok", "", {{"accountTextB", "tok"}}}, // no channel selected: nobody to call
        {8, "x", "(true)", {}},
        {9, "", "(true)", {}},
        {10, "aa:bb:cc", "", {{"macAddress", "aa:bb:cc"}}},
        {11, "13", "", {{"sysVersion", "13"}}},
        {12, "x", "", {}},
        {0, "x", "", {}},
        {-1, "x", "", {}},
    };
    luaL_dostring(L, "SDK:create(-1)"); // no channel is current
    // luaL_dostring leaves the chunk's results on the stack; they are cleared because each round
    // below expects an empty stack.
    lua_settop(L, 0);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
        // The expectation starts from the record as it is now, so a field not named in the row
        // must keep the value earlier rows gave it.
        std::map<std::string, std::string> expected = fields(*gameData);
        for (const auto& change : c.changed)
            expected[change.first] = change.second;
        // For these two types the flag follows the result passed to the handler, whatever it was
        // before. This is why the failing rows need not list it.
        if (c.type == 1 || c.type == 3)
            expected["resultFlag"] = c.calls == std::string("(true)") ? "true" : "false";
        VELD::receiveJavaText(c.type, c.text);
        EXPECT_EQ(fields(*gameData), expected);
        EXPECT_EQ(take(), c.calls);
        std::vector<std::string> lines = {"type = " + std::to_string(c.type)};
        if (c.type == 8 || c.type == 9)
            lines.push_back("gameData->curHandler = " + std::to_string(gameData->curHandler));
        EXPECT_EQ(log.take(), lines);
        // Whether or not a handler was called, the bridge must leave the Lua stack balanced.
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(BridgeTest, IntegerMessageNeedsBothCheckTextsAndAStatus) {
    // The record's incomingIntType is 1, so type 2 is logged and otherwise ignored.
    VELD::receiveJavaInt(2, 7);
    EXPECT_EQ(gameData->status, 0) << "another type changes nothing, not even the status";
    EXPECT_EQ(take(), "");
    EXPECT_EQ(log.take(), std::vector<std::string>{"type = 2, content = 7"});

    VELD::receiveJavaInt(1, 7);
    EXPECT_EQ(take(), "(false)") << "the check texts are still \"test\"";
    VELD::receiveJavaText(4, "a");
    VELD::receiveJavaInt(1, 7);
    EXPECT_EQ(take(), "(false)") << "only one check text is set";
    VELD::receiveJavaText(5, "b");
    // Drops the lines of the messages so far, so that the next comparison sees those of one
    // message.
    log.take();
    VELD::receiveJavaInt(1, 7);
    EXPECT_EQ(take(), "(true)");
    EXPECT_EQ(gameData->status, 7);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"type = 1, content = 7", "bool bTemp = true"}));
    // Both check texts are still set, so the status of 0 alone turns the result to false.
    VELD::receiveJavaInt(1, 0);
    EXPECT_EQ(take(), "(false)");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"type = 1, content = 0", "bool bTemp = false"}));
}

TEST_F(BridgeTest, AccountTextsGoToTheChannelLoginHandler) {
    // The login itself calls the handler once with (true,nil,nil). Taking that call here keeps it
    // out of the loop's results.
    luaL_dostring(L, "sdk = SDK:create(SDK_TYPE_TEAL) sdk:sdkLogin(record, '')");
    EXPECT_EQ(take(), "(true,nil,nil)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"user", "token"}, {"loginfail", "token"}, {"user", "loginfail"}, {"", ""}};
    for (const auto& c : cases) {
        VELD::receiveJavaText(6, c.first);
        EXPECT_EQ(take(), "") << "the first text only is stored";
        VELD::receiveJavaText(7, c.second);
        // Either text being "loginfail" makes the result false, but both texts are passed on in
        // any case; two empty texts count as success.
        bool ok = c.first != "loginfail" && c.second != "loginfail";
        EXPECT_EQ(take(), "(" + std::string(ok ? "true" : "false") + "," + c.first + "," + c.second + ")");
    }
    VELD::receiveJavaText(7, "again");
    EXPECT_EQ(take(), "(true,,again)") << "every second text calls, with the last first text";
    // This create leaves no current channel, so the second text has no login handler to go to. The
    // record's curHandler is not used in its place.
    luaL_dostring(L, "SDK:create(99)");
    lua_settop(L, 0);
    VELD::receiveJavaText(7, "no channel");
    EXPECT_EQ(take(), "");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BridgeTest, NoHandlerAFailingHandlerNoEngineNoRecord) {
    gameData->curHandler = 0;
    VELD::receiveJavaText(1, "ok");
    EXPECT_EQ(take(), "");
    EXPECT_EQ(lua_gettop(L), 0) << "nothing is pushed for a handler of 0";

    luaL_dostring(L, "function failing() error('broken handler') end");
    // An error raised in the handler must stay inside the bridge: it is logged once and leaves
    // nothing on the stack.
    gameData->curHandler = handler("failing");
    {
        test::LogCapture engineLog;
        VELD::receiveJavaText(1, "ok");
        EXPECT_EQ(engineLog.count("[LUA ERROR]"), 1u);
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // From here on L points to a state that is gone, so the rest of the test reads only the record
    // and the log.
    lua.reset();
    VELD::receiveJavaText(1, "loginfail");
    VELD::receiveJavaText(8, "x");
    VELD::receiveJavaInt(1, 3);
    EXPECT_EQ(gameData->loginResult, "loginfail") << "without a Lua engine the texts are still kept";
    EXPECT_EQ(gameData->status, 3);

    delete gameData;
    // The null matters twice: it is how the bridge knows there is no record, and it keeps TearDown
    // from deleting the record again.
    gameData = nullptr;
    log.take();
    VELD::receiveJavaText(1, "late");
    VELD::receiveJavaInt(1, 1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"type = 1", "type = 1, content = 1"}))
        << "outside the record's lifetime messages are logged and ignored";
}

TEST_F(BridgeTest, OutgoingWithoutAJavaVMIsLoggedAndDropped) {
    // The rest of the test relies on this process having no Java VM.
    ASSERT_EQ(VELD::getJavaVM(), nullptr);
    // The return value is 1 although nothing was sent, so a caller cannot learn of the failure
    // from it; a null text makes no difference.
    EXPECT_EQ(VELD::mySendMessageJNI(6, "umber_jade login"), 1);
    EXPECT_EQ(VELD::mySendMessageJNI(6, nullptr), 1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"Failed to get the environment using GetEnv()",
                                                    "Failed to get the environment using GetEnv()"}));
    EXPECT_EQ(VELD::env, nullptr);
    EXPECT_EQ(VELD::jstring2str(nullptr, nullptr), "");
}

TEST(Charset, ConvertsBoundedAndAlwaysTerminated) {
    struct Case {
        const char* from;
        const char* to;
        std::string in;
        size_t outSize;
        int result;
        std::string out;
    };
    // The output size includes the terminator. Two GB2312 characters need 2 + 2 bytes plus 1, so a
    // size of 4 leaves room for only the first and gives -1. On failure the output still holds
    // what was converted before the stop, as with "a" ahead of the malformed byte.
    const Case cases[] = {
        {"utf-8", "gb2312", "\xE4\xB8\xAD\xE6\x96\x87", 16, 0, "\xD6\xD0\xCE\xC4"},
        {"gb2312", "utf-8", "\xD6\xD0\xCE\xC4", 16, 0, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"utf-8", "gb2312", "plain", 16, 0, "plain"},
        {"utf-8", "gb2312", "", 16, 0, ""},
        {"utf-8", "gb2312", "\xE4\xB8\xAD\xE6\x96\x87", 4, -1, "\xD6\xD0"}, // only whole characters fit
        {"utf-8", "gb2312", "abcdef", 4, -1, "abc"},                        // room kept for the terminator
        {"utf-8", "gb2312", "a\xF0\x9F\x98\x80z", 16, -1, "a"},             // no such character in GB2312
        {"utf-8", "gb2312", "a\xFFz", 16, -1, "a"},                         // malformed input
        {"no-such-set", "gb2312", "abc", 16, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The filler makes a missing terminator visible, as the text read back below would then
        // run on into the X's.
        std::vector<char> out(c.outSize, 'X');
        EXPECT_EQ(VELD::convertCharset(c.from, c.to, c.in.data(), c.in.size(), out.data(), out.size()), c.result);
        EXPECT_EQ(std::string(out.data()), c.out);
    }
    // A size of 1 has room for the terminator alone, and it is written even though the call fails.
    // With a size of 0 nothing may be written, so a null buffer is accepted.
    char one = 'X';
    EXPECT_EQ(VELD::convertCharset("utf-8", "gb2312", "abc", 3, &one, 1), -1);
    EXPECT_EQ(one, '\0');
    EXPECT_EQ(VELD::convertCharset("utf-8", "gb2312", "abc", 3, nullptr, 0), -1);
}

TEST(GameDataLifetime, MadeAtLaunchAndDiscardedAtShutdown) {
    test::TempDir game, writable;
    game.write("script/app.lua", "launched = true");
    engine::FileUtils::sharedFileUtils()->setResourceRoot(game.path());
    engine::FileUtils::sharedFileUtils()->setWritablePath(writable.path());
    engine::Time::enableVirtual();
    VELD::setStartupPauseSeconds(0);
    // The record exists only between launch and shutdown, so this also relies on earlier tests
    // having set the global back to null.
    EXPECT_EQ(gameData, nullptr);
    VELD::onSurfaceCreated(960, 640);
    ASSERT_NE(gameData, nullptr);
    EXPECT_EQ(gameData->sysVersion, "android");
    VELD::onFrame();
    // Type 11 replaces the default system version, which shows that messages reach the record made
    // at launch.
    VELD::receiveJavaText(11, "14");
    EXPECT_EQ(gameData->sysVersion, "14");
    VELD::destroyApplication();
    EXPECT_EQ(gameData, nullptr);
}

} // namespace
