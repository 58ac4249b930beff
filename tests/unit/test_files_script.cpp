// The script faces of the file helpers: sys_file's log lines for nil arguments and unreadable
// files, and the argument-error texts of sys_file and the path globals.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "buffer/xbuf.h"
#include "files/Wren_file_utils.h"
#include "luahost/GLuaExt.h"

#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {

// Runs short Lua expressions through a script host and compares the text of each result, and the
// captured log, with tables of expected values. SetUp points the shared FileUtils at two temporary
// directories before it creates the host, then gives scripts the writable path as the global W.
// The bound functions are reached through lua->eval, so their argument checks are covered along
// with their return values.
class FileScriptTest : public ::testing::Test {
protected:
    // The roots live in the shared FileUtils, not in the fixture, so each test sets them again to
    // its own directories.
    void SetUp() override {
        engine::FileUtils::sharedFileUtils()->setResourceRoot(assets.path());
        engine::FileUtils::sharedFileUtils()->setWritablePath(writable.path());
        lua.emplace();
        L = lua->L;
        // Rows write W .. 'w.txt' with no separator, so the path has to end with a slash.
        lua_pushstring(L, writable.path().c_str());
        lua_setglobal(L, "W");
    }
    // Scripts create xbuf objects, so the host goes before the buffer manager is cleaned up.
    void TearDown() override {
        lua.reset();
        VELD::XBufManager::CleanUp();
    }

    test::TempDir assets;
    test::TempDir writable;
    test::LogCapture log;
    // Optional, because a plain member would be constructed before SetUp has set the roots.
    std::optional<test::ScriptHost> lua;
    // Borrowed from the host, and valid only until TearDown resets it.
    lua_State* L = nullptr;
};

TEST_F(FileScriptTest, NilArgumentsAndUnreadableFilesAreLogged) {
    // An empty file exists, yet read_file must treat it like a missing one: nil and the same log
    // line.
    assets.write("empty.txt", "");
    test::SpecialFiles specials(writable.path());
    // A function called on the spot, so a filled buffer fits in an argument position and the nil
    // path is the only bad argument in its row.
    const std::string buffer = "(function() local b = xbuf:create() b:writeString('x', 1) return b end)()";
    struct {
        // Owns its text, since rows that splice in the buffer expression are temporaries a const
        // char* would outlive.
        std::string expression;
        const char* result;
        const char* line;
    } cases[] = {
        {"sys_file:fexist(nil)", "false", "[fexist] 'file' param is nil."},
        {"sys_file:read_file(nil)", "nil", "[read_file] 'file' param is nil."},
        {"sys_file:read_file('missing.txt')", "nil", "[read_file] 'file' open is failed."},
        {"sys_file:read_file('empty.txt')", "nil", "[read_file] 'file' open is failed."},
        {"sys_file:read_file(W .. 'fifo')", "nil", "[read_file] 'file' open is failed."}, // not waited on
        {"sys_file:read_file('/dev/zero')", "nil", "[read_file] 'file' open is failed."},
        {"sys_file:write_file(nil, " + buffer + ")", "false", "[write_file] 'file' or 'bufx' param is nil."},
        {"sys_file:write_file(W .. 'w.txt', nil)", "false", "[write_file] 'file' or 'bufx' param is nil."},
        {"sys_file:remove_file(nil)", "false", "[remove_file] 'file' param is nil."},
        {"sys_file:create_pack(nil)", "false", "[create_pack] 'file' param is nil"},
        {"sys_file:remove_pack(nil)", "false", "[remove_pack] 'file' param is nil"},
        {"sys_file:read_file_async(nil, print)", "false", "[sys_file read_file_async] 'path' is nil"},
        {"sys_file:write_file_async(nil, " + buffer + ", print)", "false",
         "[sys_file write_file_async] 'path' or 'bufx' is nil"},
        {"sys_file:write_file_async(W .. 'w.txt', nil, print)", "false",
         "[sys_file write_file_async] 'path' or 'bufx' is nil"},
    };
    for (const auto& c : cases) {
        // Four read_file rows share one message, so only the growth counts: the last of them must
        // take it from 3 to 4.
        size_t before = log.count(c.line);
        EXPECT_EQ(lua->eval(c.expression), c.result) << c.expression;
        EXPECT_EQ(log.count(c.line), before + 1) << c.expression;
    }
    // Nothing was queued for the IO threads.
    EXPECT_EQ(VELD::Wren_file_utils::sharedInst()->getReadPendingCount(), 0);
    EXPECT_EQ(VELD::Wren_file_utils::sharedInst()->getWritePendingCount(), 0);
}

TEST_F(FileScriptTest, ArgumentErrorsNameTheOperation) {
    struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"sys_file:fexist(1, 2)", "error in function 'fexist'."},
        {"sys_file.read_file({}, 'a')", "error in function 'read_file'."},
        {"sys_file:write_file('a', 'not a buffer')", "error in function 'write_file'."},
        {"sys_file:read_file_async('a')", "error in function 'read_file_async'."},
        {"sys_file:read_file_async('a', nil)", "'[not function]' expected"},
        {"sys_file:write_file_async('a', xbuf:create(), nil)", "error in function 'write_file_async'."},
        {"sys_file:get_write_path('extra')", "error in function 'get_write_path'."},
        {"isFileExist({})", "error in function 'isFileExist'."},
        {"read_file('a', 'b')", "error in function 'read_file'."},
        {"save_file_to_pack('d', 'n')", "error in function 'save_file_to_pack'."},
        {"getFileMd5Len('a')", "error in function 'getFileMd5Len'."},
        {"_fliterPath('a')", "error in function '_fliterPath'."},
        {"removePack()", "error in function 'removePack'."},
    };
    for (const auto& c : cases) {
        std::string got = lua->eval(c.expression);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.expression << " gave " << got;
        EXPECT_NE(got.find(c.text), std::string::npos) << c.expression << " gave " << got;
    }
    // The rejected write_file_async call must not have left a job behind.
    EXPECT_EQ(VELD::Wren_file_utils::sharedInst()->getWritePendingCount(), 0);
}

// A nil name is a legal argument with a fallback result, unlike a wrong type such as the table in
// isFileExist({}), which raises an error.
TEST_F(FileScriptTest, NilNamesGiveTheNeutralResults) {
    // select(2, ...) drops the first return value, so those rows check the second.
    struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"select(2, read_file(nil))", "-1"},
        {"select(2, getFileMd5(nil))", "-1"},
        {"save_file(nil, xbuf:create())", "-1"},
        {"save_file_to_pack('d', nil, xbuf:create())", "-1"},
        {"_fliterPath(nil, '.png')", "nil"},
        {"_suffixPath(nil)", "nil"},
        {"_abfileExist(nil)", "false"},
        {"select(2, getFileMd5Len(nil, 16))", "-1"},
        {"save_file('a.txt', xbuf:create(), 7)", "-1"},
        {"save_file('a.txt', xbuf:create(), 2.9)", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua->eval(c.expression), c.result) << c.expression;
}

} // namespace
