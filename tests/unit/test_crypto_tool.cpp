// veld-crypt: trees in and out of the encrypted file format, its refusals, and encoded scripts
// that the script loader then runs.
#include "TestSupport.h"
#include "crypto/RC4Crypt.h"
#include "luahost/GLuaExt.h"
#include "script/GameLoader.h"
#include "script/Registration.h"

#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using test::exists;
using test::readAll;

using VELD::RC4Crypt;

struct ToolRun {
    int status;
    std::string output; // standard output and standard error
};

// The command goes through the shell, so `arguments` is pasted in as it stands and callers put
// single quotes round each path. Standard error is folded into the same pipe, which lets one
// string hold progress lines and refusals alike.
ToolRun veldCrypt(const std::string& arguments) {
    std::string command = std::string(VELD_CRYPT_TOOL) + " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> chunk;
    // Reading to the end before closing lets the tool finish writing; closing early could end it
    // on a broken pipe and change its status.
    while (fgets(chunk.data(), chunk.size(), pipe.get()))
        out += chunk.data();
    // `release` takes the stream away from the smart pointer, whose deleter would otherwise call
    // `pclose` a second time and lose the status.
    int status = pclose(pipe.release());
    // A tool ended by a signal gives -1, which matches none of the expected 0, 1 and 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Expected file content is computed in-process with the cipher class itself, so a test compares
// the tool's output byte for byte with what `RC4Crypt` makes of the same plain text.
std::string encoded(const std::string& plain, const std::string& key = RC4Crypt::rcKey) {
    return RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(plain.size()), key.c_str());
}

class CryptToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        src.write("scripts/main.lua", "mainRan = (mainRan or 0) + 1");
        src.write("scripts/sub/helper.lua", "helperSays = 'hello from ' .. 'helper'");
        // The length is explicit because the text holds zero bytes: eight written characters plus
        // the literal's own terminator make 9.
        src.write("scripts/data.bin", std::string("\0\1\2zero\0", 9));
        src.write("outside.lua", "never = true");
        // The link sits inside the tree but names a file outside it, so following it would bring
        // `outside.lua` into the output.
        symlink((src.path() + "outside.lua").c_str(), (src.path() + "scripts/link.lua").c_str());
    }
    test::TempDir src;
    test::TempDir out;
};

TEST_F(CryptToolTest, TreesRoundTripWithTheBuildsPassPhrase) {
    // Three regular files are in the tree, one of them in a subdirectory; the link is reported as
    // skipped and is not in the count.
    ToolRun run = veldCrypt("encode '" + src.path() + "scripts' '" + out.path() + "script'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("encoded 3 files"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("skipped " + src.path() + "scripts/link.lua"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(RC4Crypt::rcKey), std::string::npos) << "the pass phrase is never shown";
    for (const char* name : {"main.lua", "sub/helper.lua", "data.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readAll(out.path() + "script/" + name), encoded(readAll(src.path() + "scripts/" + name)));
    }
    EXPECT_FALSE(exists(out.path() + "script/link.lua"));

    // Decoding starts from the encoded output, not from the source, so equal files at the end
    // prove both directions.
    run = veldCrypt("decode --quiet '" + out.path() + "script' '" + out.path() + "plain'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    for (const char* name : {"main.lua", "sub/helper.lua", "data.bin"})
        EXPECT_EQ(readAll(out.path() + "plain/" + name), readAll(src.path() + "scripts/" + name)) << name;
}

TEST_F(CryptToolTest, PassFileAndSingleFiles) {
    const std::string phrase = "another secret, of exactly the length that every build's pass phrase has. !";
    ASSERT_EQ(phrase.size(), 75u);
    std::string passFile = src.write("pass.txt", phrase + "\r\n");
    ToolRun run = veldCrypt("encode --quiet --pass-file '" + passFile + "' '" + src.path() + "scripts/main.lua' '" +
                            out.path() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readAll(out.path() + "main.lua"), encoded(readAll(src.path() + "scripts/main.lua"), phrase));

    // A first line that is not a pass phrase: one line naming what is wrong (never the phrase),
    // status 2, nothing written.
    struct {
        const char* file;
        std::string text;
        std::string says;
    } refusals[] = {
        {"empty.txt", "\n", "holds a first line of 0 characters"},
        {"short.txt", phrase.substr(1) + "\n", "holds a first line of 74 characters"},
        {"long.txt", phrase + "x", "holds a first line of 76 characters"},
        {"tab.txt", "\t" + phrase.substr(1), "holds a byte that is not printable ASCII at character 1"},
        {"zero.txt", phrase.substr(0, 9) + std::string(1, '\0') + phrase.substr(10),
         "holds a byte that is not printable ASCII at character 10"},
        {"utf8.txt", phrase.substr(0, 73) + "\xC3\xA9", "holds a byte that is not printable ASCII at character 74"},
    };
    for (const auto& r : refusals) {
        const std::string path = src.write(r.file, r.text);
        run = veldCrypt("encode --pass-file '" + path + "' '" + src.path() + "scripts' '" + out.path() + "x'");
        EXPECT_EQ(run.status, 2) << r.file;
        EXPECT_EQ(run.output, "veld-crypt: the pass file " + path + " " + r.says +
                                  "; a pass phrase is exactly 75 printable ASCII characters\n");
        EXPECT_FALSE(exists(out.path() + "x")) << r.file;
    }
}

TEST_F(CryptToolTest, NeverOverwritesItsInput) {
    const std::string main = src.path() + "scripts/main.lua";
    const std::string before = readAll(main);
    struct {
        const char* what;
        std::string arguments;
    } refusals[] = {
        {"the same file", "encode '" + main + "' '" + main + "'"},
        {"its own directory", "encode '" + main + "' '" + src.path() + "scripts'"},
        {"an output inside the input", "encode '" + src.path() + "scripts' '" + src.path() + "scripts/enc'"},
        {"the input tree itself", "decode '" + src.path() + "scripts' '" + src.path() + "scripts'"},
    };
    // Each refusal ends with status 1, the code for a run that failed, as opposed to 2 for a
    // malformed command line.
    for (const auto& r : refusals) {
        ToolRun run = veldCrypt(r.arguments);
        EXPECT_EQ(run.status, 1) << r.what << ": " << run.output;
    }
    // A hard link is the same file under another name.
    ASSERT_EQ(link(main.c_str(), (out.path() + "alias.lua").c_str()), 0);
    // The two paths have no text in common that would show they are one file, so comparing names
    // is not enough to catch this case.
    ToolRun run = veldCrypt("encode '" + main + "' '" + out.path() + "alias.lua'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("refusing to overwrite the input"), std::string::npos) << run.output;
    EXPECT_EQ(readAll(main), before);
    EXPECT_FALSE(exists(src.path() + "scripts/enc"));
}

// Status 2 covers a command line that can't be understood: no command, too few paths, an unknown
// command or option, an option without its value. A well-formed command with a missing input gives
// 1.
TEST_F(CryptToolTest, UsageErrors) {
    for (const char* arguments : {"", "encode onlyone", "scramble a b", "encode --bogus a b", "encode --pass-file"})
        EXPECT_EQ(veldCrypt(arguments).status, 2) << arguments;
    EXPECT_EQ(veldCrypt("encode '" + src.path() + "missing' '" + out.path() + "x'").status, 1);
    EXPECT_EQ(veldCrypt("--help").status, 0);
}

// What veld-crypt writes, the script loader reads back and runs.
TEST_F(CryptToolTest, TheLoaderRunsAnEncodedTree) {
    ASSERT_EQ(veldCrypt("encode --quiet '" + src.path() + "scripts' '" + out.path() + "script'").status, 0);
    // The resource root holds `scripts/` but no `script/`, so the names loaded below can be found
    // only in the encoded tree under the writable path.
    engine::FileUtils::sharedFileUtils()->setResourceRoot(src.path());
    engine::FileUtils::sharedFileUtils()->setWritablePath(out.path());
    VELD::GLuaExt::initLuaEngine();
    lua_State* L = VELD::GLuaExt::getLuaState();
    VELD::registerScriptModules(L);
    VELD::GLuaExt::executeLuaString("heard = {} function onLoaded(name) heard[#heard + 1] = name end");
    lua_getglobal(L, "onLoaded");
    int handler = luaL_ref(L, LUA_REGISTRYINDEX);

    VELD::GameLoader* loader = VELD::GameLoader::sharedGameLoader();
    ASSERT_TRUE(loader->executeFile_Async("script/main.lua", handler, true));
    ASSERT_TRUE(loader->executeFile_Async("script/sub/helper.lua", handler, true));
    // No main loop runs here, so the test drives the scheduler by hand. The bound of 400 rounds of
    // 5 ms makes a stuck load fail after about two seconds.
    for (int i = 0; i < 400 && loader->getPendingCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    }
    // `mainRan` counts its runs, so 1 shows that the script ran exactly once.
    VELD::GLuaExt::executeLuaString("result = table.concat(heard, ',') .. ' ' .. tostring(mainRan) .. ' ' .. "
                                    "tostring(helperSays)");
    lua_getglobal(L, "result");
    EXPECT_STREQ(lua_tostring(L, -1), "script/main.lua,script/sub/helper.lua 1 hello from helper");
    lua_settop(L, 0);
    VELD::GLuaExt::releaseLuaEngine();
}

} // namespace
