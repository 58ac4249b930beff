// The general script utilities: number and text helpers, the log file, character-set conversion,
// menu lookup, GOsExt and GAudio, natively and through their script functions.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "bridge/GameData.h"
#include "luahost/GLuaExt.h"
#include "util/GAudio.h"
#include "util/GOsExt.h"
#include "util/GUtils.h"

#include "engine/base/Collections.h"
#include "engine/base/Object.h"
#include "engine/base/Time.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Menu.h"
#include "engine/services/SoundEngine.h"

#include <gtest/gtest.h>

#include <optional>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

// Points the engine's writable directory at a fresh directory for the test's lifetime.
class WritableDir {
public:
    WritableDir() : m_saved(engine::FileUtils::sharedFileUtils()->getWritablePath()) {
        engine::FileUtils::sharedFileUtils()->setWritablePath(m_dir.path());
    }
    // Runs before m_dir is destroyed, so the engine is not left pointing at a directory whose
    // owner is gone.
    ~WritableDir() { engine::FileUtils::sharedFileUtils()->setWritablePath(m_saved); }
    const test::TempDir& dir() const { return m_dir; }

private:
    test::TempDir m_dir;
    std::string m_saved;
};

// op 0 adds, 1 subtracts, and 2 gives "0". Parsing skips leading blanks, takes a sign and stops at
// the first other byte, so "  -12abc" is -12 and adding "+5" gives -7; text without digits and
// null count as 0. A number too large is clamped while it is parsed, but the sum itself wraps
// around.
TEST(Utils, Int64AddOnDecimalText) {
    struct Case {
        const char* a;
        const char* b;
        int op;
        const char* sum;
    } cases[] = {
        {"9007199254740993", "1", 0, "9007199254740994"}, // exact past 2^53
        {"9007199254740993", "1", 1, "9007199254740992"},
        {"9007199254740993", "1", 2, "0"},
        {"9223372036854775807", "1", 0, "-9223372036854775808"}, // wraps
        {"-9223372036854775808", "1", 1, "9223372036854775807"},
        {"  -12abc", "+5", 0, "-7"},
        {"abc", "", 0, "0"},
        {"99999999999999999999", "0", 0, "9223372036854775807"}, // out of range saturates
        {nullptr, "3", 0, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VELD::int64Add(VELD::parseInt64(c.a), VELD::parseInt64(c.b), c.op), c.sum)
            << (c.a ? c.a : "null") << " op " << c.op << " " << c.b;
}

// Each key of the dictionary is put into the array at its place in byte order: B comes before a1
// because capitals have lower codes, and b10x before b2 because 1 is less than 2. Keys already in
// the array are not merged, which leaves b2 twice.
TEST(Utils, SortDictionaryKeepsKeysSortedBytewise) {
    auto* d = new engine::Dictionary;
    auto* value = new engine::String("v");
    for (const char* key : {"b10", "b2", "a1", "b10x", "B"})
        d->setObject(value, key);
    auto* a = new engine::Array;
    a->addObject(new engine::String("b2")); // already there: an equal key goes in front of it
    // The array holds its own reference, so this gives up the one from new, and the array's
    // release later frees the string.
    a->objectAtIndex(0)->release();
    VELD::sortDictionary(d, a);
    std::string order;
    for (size_t i = 0; i < a->count(); ++i)
        order += static_cast<engine::String*>(a->objectAtIndex(i))->getString() + " ";
    EXPECT_EQ(order, "B a1 b10 b10x b2 b2 ");
    VELD::sortDictionary(nullptr, a);
    VELD::sortDictionary(d, nullptr);
    EXPECT_EQ(a->count(), 6u);
    a->release();
    d->release();
    value->release();
}

// Parsing takes blanks, a sign and an optional 0x, then stops at the first byte that is no hex
// digit: "10g" is 16 and "  -1a" is -(16 + 10). Values past the range of int are clamped to
// INT_MAX or INT_MIN.
TEST(Utils, HexTextAndColours) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"ff", 255},
        {"0xFF", 255},
        {"zz", 0},
        {"  -1a", -26},
        {"10g", 16},
        {"7fffffffff", INT_MAX},
        {"-7fffffffff", INT_MIN},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VELD::strHexToDec(c.text), c.value) << (c.text ? c.text : "null");

    engine::Color3B orange = VELD::makeColor3(0xFF8000);
    EXPECT_EQ(orange, engine::Color3B(255, 128, 0));
    // All bits are set in -1, so each of the three bytes taken for a colour is 255; what lies
    // above the low 24 bits is ignored.
    EXPECT_EQ(VELD::makeColor3(-1), engine::Color3B(255, 255, 255));
}

TEST(Utils, Utf8Characters) {
    EXPECT_EQ(VELD::caltUtf8Len("a\xC3\xA9\xE4\xB8\xAD"), 3);
    EXPECT_EQ(VELD::caltUtf8Len(""), 0);
    EXPECT_EQ(VELD::caltUtf8Len(nullptr), 0);
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(VELD::splitUtf8Chars("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"),
              (Pieces{"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}));
    // A cut falls before each lead byte except the first. Stray continuation bytes at the front
    // therefore stay with the x, and a lead byte without its continuation forms a piece of its
    // own.
    EXPECT_EQ(VELD::splitUtf8Chars("\x80\x80x\xC3"), (Pieces{"\x80\x80x", "\xC3"}));
    // Empty text gives one empty piece although its length is 0, so the number of pieces can
    // differ from caltUtf8Len.
    EXPECT_EQ(VELD::splitUtf8Chars(""), (Pieces{""}));
}

TEST(Utils, RandomNumbers) {
    // The virtual clock counts in microseconds. Holding it still is what makes the two
    // getRand(1000) calls below comparable, since the seed comes from the time.
    engine::Time::setVirtualNow(1700000000LL * 1000000);
    int first = VELD::getRand(1000);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1000);
    EXPECT_EQ(VELD::getRand(1000), first); // same millisecond, same seed
    EXPECT_EQ(VELD::getRand(1), 0);
    EXPECT_EQ(VELD::getRand(0), 0); // no range: 0 instead of a division by zero
    EXPECT_EQ(VELD::getRand(-5), 0);
}

TEST(Utils, Md5OfText) {
    EXPECT_EQ(VELD::getMd5("abc", 0), "900150983cd24fb0d6963f7d28e17f72");
    // The second argument makes no difference here: 0 and 99 give the same digest. Null is hashed
    // as empty text.
    EXPECT_EQ(VELD::getMd5("abc", 99), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(VELD::getMd5(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Utils, AbLogAppendsDatedLines) {
    WritableDir writable;
    const long long when = 1700000000;
    engine::Time::setVirtualNow(when * 1000000);
    VELD::abLog("first entry");
    VELD::abLog("second");

    // The stamp is local time with no zero padding, so the expected text is built through
    // localtime_r with the machine's own time zone instead of being written out.
    time_t seconds = static_cast<time_t>(when);
    struct tm local;
    localtime_r(&seconds, &local);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "[%d-%d-%d %d:%d:%d] ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    std::ifstream file(writable.dir().path() + "abLog.txt");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), std::string(stamp) + "first entry\n" + stamp + "second\n");

    // The folder is not there and abLog does not create it: the entry is dropped and the failure
    // reported on standard output. WritableDir still puts back the path saved at the start.
    engine::FileUtils::sharedFileUtils()->setWritablePath(writable.dir().path() + "missing/");
    testing::internal::CaptureStdout();
    VELD::abLog("lost");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "open file: '" + writable.dir().path() + "missing/abLog.txt' failed\n");
}

TEST(Utils, CharsetConversion) {
    const char* chinese = "\xE4\xB8\xAD\xE6\x96\x87"; // two characters in UTF-8
    char out[16];
    ASSERT_EQ(VELD::u2g(chinese, 6, out, sizeof out), 0);
    EXPECT_STREQ(out, "\xD6\xD0\xCE\xC4");
    char back[16];
    ASSERT_EQ(VELD::g2u(out, 4, back, sizeof back), 0);
    EXPECT_STREQ(back, chinese);
    // A length past the text is cut to it.
    EXPECT_EQ(VELD::u2g(chinese, 100, out, sizeof out), 0);
    EXPECT_STREQ(out, "\xD6\xD0\xCE\xC4");
    // Too small: what fits, terminated, and -1.
    memset(out, 'x', sizeof out);
    // Of the 4 bytes one is for the terminator. The 3 left hold one two-byte character, and the
    // second is left out whole rather than cut in half.
    EXPECT_EQ(VELD::u2g(chinese, 6, out, 4), -1);
    EXPECT_STREQ(out, "\xD6\xD0");
    // Even when no conversion can start, the buffer is made an empty string, so a caller that
    // ignores the -1 reads no old bytes.
    EXPECT_EQ(VELD::code_convert("utf-8", "no-such-set", "a", 1, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(VELD::u2g("\xFF", 1, out, sizeof out), -1);
}

TEST(Utils, MenuItemLookup) {
    engine::Menu* menu = engine::Menu::create();
    menu->retain();
    engine::MenuItem* item = engine::MenuItem::create();
    item->setTag(7);
    menu->addChild(item);
    engine::Node* plain = engine::Node::create();
    plain->setTag(9);
    menu->addChild(plain);

    EXPECT_EQ(VELD::getMenuItem(menu, 7), item);
    EXPECT_EQ(VELD::getMenuItem(menu, 8), nullptr);
    EXPECT_EQ(VELD::getMenuItem(menu, 9), nullptr); // a child, but not a menu item
    EXPECT_EQ(VELD::getMenuItem(nullptr, 7), nullptr);
    menu->release();
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Utils, OsExtQueries) {
    EXPECT_EQ(VELD::GOsExt::getAppName(), "Andriod version");
    EXPECT_EQ(VELD::GOsExt::getAppVer(), "1201");
    EXPECT_EQ(VELD::GOsExt::getAppBuildVer(), "1201");
    EXPECT_EQ(VELD::GOsExt::getToken(), "");
    EXPECT_EQ(VELD::GOsExt::getNetStatus(), 0);
    // A value other than 0 lets the later check show that getMacAddr leaves err as it was.
    int err = 5;
    EXPECT_EQ(VELD::GOsExt::getMacAddr(err, true), ""); // no bridge record yet
    VELD::GameData record;
    // The record is on the stack, so the global pointer must be cleared before the test returns.
    // With no record the address is empty, and setting one supplies it.
    VELD::gameData = &record;
    record.macAddress = "aa:bb";
    EXPECT_EQ(VELD::GOsExt::getMacAddr(err, false), "aa:bb");
    EXPECT_EQ(err, 5);
    EXPECT_EQ(VELD::GOsExt::getSysVersion(), "android");
    VELD::gameData = nullptr;

    VELD::GOsExt::setCallBack(12);
    VELD::GOsExt::setCallBack(0); // keeps the stored handler
    EXPECT_EQ(VELD::GOsExt::getCallBack(), 12u);
    VELD::GOsExt::_Sleep(-1); // returns at once
    VELD::GOsExt::_Sleep(0);
}

TEST(Utils, AudioResolvesWritableCopyFirst) {
    WritableDir writable;
    // The file has to be there before the calls: sfx.wav then resolves to the writable directory,
    // while a name without a copy there, such as music.mp3, is passed on unchanged.
    writable.dir().write("sfx.wav", "RIFF");
    engine::SoundEngine* sound = engine::SoundEngine::sharedEngine();

    int id = VELD::GAudio::playEffect("sfx.wav", true);
    EXPECT_GT(id, 0);
    EXPECT_EQ(sound->getEffectState(static_cast<unsigned>(id)), engine::SoundEngine::State::Playing);
    EXPECT_NE(VELD::GAudio::playEffect("other.wav", false), id);
    EXPECT_EQ(VELD::GAudio::playEffect(nullptr, false), -1);

    VELD::GAudio::playBackgroundMusic("sfx.wav", false);
    EXPECT_EQ(sound->getBackgroundMusicPath(), writable.dir().path() + "sfx.wav");
    EXPECT_FALSE(sound->isBackgroundMusicLooping());
    VELD::GAudio::playBackgroundMusic("music.mp3", true);
    EXPECT_EQ(sound->getBackgroundMusicPath(), "music.mp3"); // no writable copy: as given
    EXPECT_TRUE(sound->isBackgroundMusicLooping());
    VELD::GAudio::playBackgroundMusic(nullptr, true);
    EXPECT_EQ(sound->getBackgroundMusicPath(), "music.mp3");
    engine::SoundEngine::end();
}

// The script functions, through a Lua state with every module registered.
class UtilsScriptTest : public ::testing::Test {
protected:
    void SetUp() override { lua.emplace(); }
    void TearDown() override { lua.reset(); }
    // run reports a failed script as text starting with "error: ". rfind with position 0 tests for
    // just that prefix, so a script that merely returns the needle does not pass.
    bool raises(const std::string& code, const std::string& needle) {
        std::string result = lua->run(code);
        return result.rfind("error: ", 0) == 0 && result.find(needle) != std::string::npos;
    }

    std::optional<test::ScriptHost> lua;
};

// Results come back joined by commas, with nil spelled out and empty strings left blank, so ",,"
// means three empty strings. For '' the single empty piece sits at t[0], outside what #t counts;
// otherwise the pieces start at t[1].
TEST_F(UtilsScriptTest, Results) {
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        {"return int64Add('9007199254740993', '1')", "9007199254740994"},
        {"return int64Add('9007199254740993', '1', 1)", "9007199254740992"},
        {"return int64Add(nil, '4', 0)", "4"},
        {"return strHexToDec('0xFF'), strHexToDec(nil)", "255,0"},
        {"local t = getUtf8Char('') return #t, t[0]", "0,"},
        {"local t = getUtf8Char('a\xC3\xA9') return #t, t[1], t[2], t[0]", "2,a,\xC3\xA9,nil"},
        {"return next(getUtf8Char(nil))", "nil"},
        {"local c = makeColor3(0xFF8000) return c.r, c.g, c.b", "255,128,0"},
        {"return getFr()", "veld"},
        {"return _Utf8ToAnsi('\xE4\xB8\xAD')", ""},
        {"return getRand(0), getRand(1)", "0,0"},
        {"return getMd5('abc', 0)", "900150983cd24fb0d6963f7d28e17f72"},
        {"return getTextSize('x', 12, 10.5, 3)", "10.5,3"},
        {"return getMenuItem(nil, 1)", "nil"},
        {"return getMenuItem(Node:create(), 1)", "nil"},
        {"openHttpUrl('http://example.org', 'extra') setAutoLockScreen(true, 1) return 'ok'", "ok"},
        {"abLog() abLog(nil) return 'ok'", "ok"},
        {"return GOsExt:getAppName(), GOsExt:getAppVer(), GOsExt:getAppBuildVer()", "Andriod version,1201,1201"},
        {"return GOsExt:getToken(), GOsExt:getDeviceToken(), GOsExt:getSysVersion()", ",,"},
        {"return GOsExt:getMacAddr(true)", ",0"},
        {"GOsExt:registerListenNetWork(print, 'extra') GOsExt:openURL('u') GOsExt:Sleep(0) return 'ok'", "ok"},
        {"return GAudio:playEffect(nil)", "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua->run(c.code), c.result) << c.code;

    VELD::GameData record;
    VELD::gameData = &record;
    // With a record present getSysVersion answers android where it was empty before. The 123 is
    // the address in a record nothing was written to, and the 0 is a second result next to it.
    EXPECT_EQ(lua->run("return GOsExt:getSysVersion(), GOsExt:getMacAddr()"), "android,123,0");
    VELD::gameData = nullptr;

    EXPECT_EQ(lua->run("local m = Menu:create() local i = MenuItem:create() i:setTag(4) m:addChild(i) "
                       "return getMenuItem(m, 4) == i, tolua.type(getMenuItem(m, 4))"),
              "true,MenuItem");
    size_t depth = engine::PoolManager::sharedPoolManager()->depth();
    lua->run("pushAutoReleasePool()");
    EXPECT_EQ(engine::PoolManager::sharedPoolManager()->depth(), depth + 1);
    lua->run("popAutoReleasePool()");
    EXPECT_EQ(engine::PoolManager::sharedPoolManager()->depth(), depth);
}

// Missing, surplus and wrongly typed arguments raise an error, recognised here by the function it
// names, or by the expected type for registerListenNetWork. A nil can still pass as text, as
// int64Add(nil, '4', 0) does above, but a table cannot.
TEST_F(UtilsScriptTest, ArgumentErrors) {
    struct Case {
        const char* code;
        const char* needle;
    } cases[] = {
        {"getRand('x')", "error in function 'getRand'."},
        {"getRand(1, 2)", "error in function 'getRand'."},
        {"int64Add('1', '2', 0, 'extra')", "error in function 'int64Add'."},
        {"int64Add({}, '2')", "error in function 'int64Add'."},
        {"getMd5('abc')", "error in function 'getMd5'."},
        {"getUtf8Char({})", "error in function 'getUtf8Char'."},
        {"makeColor3()", "error in function 'makeColor3'."},
        {"getMenuItem(1, 1)", "error in function 'getMenuItem'."},
        {"abLog('a', 'b')", "error in function 'abLog'."},
        {"setAutoLockScreen('yes')", "error in function 'setAutoLockScreen'."},
        {"getTextSize('x', 1, 2)", "error in function 'getTextSize'."},
        {"GOsExt:getAppName(1)", "error in function 'getAppName'."},
        {"GOsExt.getAppVer({})", "error in function 'getAppVer'."},
        {"GOsExt:registerListenNetWork(nil)", "'[not function]' expected"},
        {"GOsExt:getMacAddr(1)", "error in function 'getMacAddr'."},
        {"GOsExt:Sleep('long')", "error in function 'Sleep'."},
        {"GAudio:playEffect('a', 1)", "error in function 'playEffect'."},
        {"GAudio:playBackgroundMusic('a', true, 3)", "error in function 'playBackgroundMusic'."},
    };
    // The script is run a second time only when the check fails, to put its result in the message.
    for (const Case& c : cases)
        EXPECT_TRUE(raises(c.code, c.needle)) << c.code << " -> " << lua->run(c.code);
}

} // namespace
