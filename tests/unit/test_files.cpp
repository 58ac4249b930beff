// Writable-first paths, packs and whole-file helpers, and the file service with its IO threads.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "buffer/xbuf.h"
#include "files/FileHelpers.h"
#include "files/Wren_file_utils.h"
#include "luahost/GLuaExt.h"

#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using test::exists;
using test::FileSizeLimit;
using test::readAll;

using VELD::Wren_file_utils;
using VELD::xbuf;

// Gives each test two fresh directories, one in the role of the packaged assets and one as the
// writable directory, and points the shared file service at them. Buffers come from the `xbuf`
// pool, and most tests leave them unreleased until `TearDown` clears the pool.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::sharedFileUtils()->setResourceRoot(assets.path());
        engine::FileUtils::sharedFileUtils()->setWritablePath(writable.path());
    }
    void TearDown() override { VELD::XBufManager::CleanUp(); }
    static xbuf* bufferOf(const std::string& bytes) {
        xbuf* b = xbuf::create();
        b->writeData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
        return b;
    }
    // The length is asked first, so the data pointer of an empty buffer is not used at all.
    static std::string held(xbuf* b) {
        return b->getLen() ? std::string(reinterpret_cast<const char*>(b->getData()), b->getLen()) : std::string();
    }
    std::string inWritable(const std::string& name) const { return writable.path() + name; }

    test::TempDir assets;
    test::TempDir writable;
};

// Every function with the writable-first rule, for each of the four places a name can be.
TEST_F(FilesTest, WritableCopyTakesPrecedenceEverywhere) {
    assets.write("both.txt", "packaged");
    writable.write("both.txt", "writable");
    assets.write("packaged.txt", "packaged");
    writable.write("written.txt", "writable");

    // The helpers fold status and result into one string, so a single comparison checks both:
    // "0:writable" is success with that content, "-2:" a failure that left the buffer empty.
    auto readFile = [](const char* name) {
        xbuf* b = xbuf::create();
        int status = VELD::read_file(name, b);
        std::string result = std::to_string(status) + ":" + held(b);
        xbuf::release(b);
        return result;
    };
    auto md5 = [](const char* name) {
        // The 7 is a value the function does not give in this table, so an `err` left unset would
        // show up as "7:".
        int err = 7;
        std::string digest = VELD::getFileMd5(name, err);
        return std::to_string(err) + ":" + digest;
    };
    auto realPath = [](const char* name) { return VELD::getRealPath(name); };
    auto fileExists = [](const char* name) { return std::to_string(VELD::isFileExist(name)); };
    const std::string bothCopy = inWritable("both.txt"), writtenCopy = inWritable("written.txt");
    const std::string writableMd5 = "0:c83e24cd47eacaffa6876631d3aabd4a",
                      packagedMd5 = "0:97fb77134e3b38bab0edb15ac502d652";
    // One row for each function and one column for each place. `getRealPath` reports no failure: a
    // name found nowhere, like one found only among the assets, comes back unchanged.
    struct Case {
        const char* function;
        std::function<std::string(const char*)> call;
        std::string both, packagedOnly, writableOnly, neither;
    } cases[] = {
        // The packaged assets are not searched by read_file: it reads the file system directly.
        {"read_file", readFile, "0:writable", "-2:", "0:writable", "-2:"},
        {"getRealPath", realPath, bothCopy, "packaged.txt", writtenCopy, "neither.txt"},
        {"getFileMd5", md5, writableMd5, packagedMd5, writableMd5, "-1:"},
        {"isFileExist", fileExists, "0", "0", "0", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.call("both.txt"), c.both);
        EXPECT_EQ(c.call("packaged.txt"), c.packagedOnly);
        EXPECT_EQ(c.call("written.txt"), c.writableOnly);
        EXPECT_EQ(c.call("neither.txt"), c.neither);
    }
    int err = 0;
    // The short forms are cut from the middle of the 32 digits: 16 takes those from index 8 to 23,
    // and 8 takes those from index 12 to 19, so "c83e24cd" at the front and "d3aabd4a" at the end
    // drop out.
    EXPECT_EQ(VELD::getFileMd5("both.txt", 16, err), "47eacaffa6876631");
    EXPECT_EQ(VELD::getFileMd5("both.txt", 8, err), "caffa687");
    EXPECT_EQ(VELD::getFileMd5("both.txt", 12, err), "c83e24cd47eacaffa6876631d3aabd4a"); // only 8 and 16 shorten
    // `err` holds 0 from the calls before, so the -1 checked next must come from the null name.
    EXPECT_EQ(VELD::getFileMd5(nullptr, 16, err), "");
    EXPECT_EQ(err, -1);
    EXPECT_EQ(VELD::getRealPath(nullptr), "");
}

TEST_F(FilesTest, SaveFileModes) {
    // Mode 0 only creates and gives -2 when the name is taken, 1 replaces, 2 appends, and a mode
    // outside these gives -1 without touching the disk. Modes 1 and 2 also create a missing file.
    struct Case {
        int mode;
        bool existing;
        int status;
        const char* content; // null: no file
    } cases[] = {
        {0, false, 0, "new"},   {0, true, -2, "old"}, {1, true, 0, "new"},  {1, false, 0, "new"},
        {2, true, 0, "oldnew"}, {2, false, 0, "new"}, {3, true, -1, "old"}, {-1, false, -1, nullptr},
    };
    xbuf* data = bufferOf("new");
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.existing ? " over a file" : " for a new file"));
        // Cases share one file name, so what the last one left is removed first; otherwise "new
        // file" rows would find a file.
        unlink(inWritable("saved.txt").c_str());
        if (c.existing)
            writable.write("saved.txt", "old");
        EXPECT_EQ(VELD::save_file("saved.txt", data, c.mode), c.status);
        if (c.content)
            EXPECT_EQ(readAll(inWritable("saved.txt")), c.content);
        else
            EXPECT_FALSE(exists(inWritable("saved.txt")));
        EXPECT_EQ(held(data), "new"); // the buffer is only read
    }
    EXPECT_EQ(VELD::save_file("saved.txt", xbuf::create(), 1), 0); // an empty buffer truncates
    EXPECT_EQ(readAll(inWritable("saved.txt")), "");
    // The status differs from a bad argument: -3 means that the file could not be opened or
    // written, here because its directory is missing.
    EXPECT_EQ(VELD::save_file("no_pack/saved.txt", data, 1), -3); // packs are not made here
    EXPECT_EQ(VELD::save_file(nullptr, data, 1), -1);
    EXPECT_EQ(VELD::save_file("saved.txt", nullptr, 1), -1);
}

TEST_F(FilesTest, SaveFileToPackMakesOneLevel) {
    // The three-argument form makes the pack when it is missing and takes no mode: a second save
    // to the same name replaces the content.
    EXPECT_EQ(VELD::save_file("pack", "a.txt", bufferOf("first")), 0);
    EXPECT_EQ(readAll(inWritable("pack/a.txt")), "first");
    EXPECT_EQ(VELD::save_file("pack", "a.txt", bufferOf("again")), 0); // an existing pack; the file is replaced
    EXPECT_EQ(readAll(inWritable("pack/a.txt")), "again");
    // Only one directory level is made, so a pack whose parent is missing fails before there is a
    // place for the file.
    EXPECT_EQ(VELD::save_file("deep/er", "a.txt", bufferOf("x")), -1); // createPack's status
    EXPECT_EQ(VELD::save_file("pack", nullptr, bufferOf("x")), -1);
    // Names with quotes are only names.
    EXPECT_EQ(VELD::save_file("it's", "a'b\".txt", bufferOf("quoted")), 0);
    EXPECT_EQ(readAll(inWritable("it's/a'b\".txt")), "quoted");
    // Deletion has to cope with the quote as well; a name handed to a shell unescaped would break
    // here.
    EXPECT_EQ(VELD::removePack("it's"), 0);
    EXPECT_FALSE(exists(inWritable("it's")));
}

TEST_F(FilesTest, FailedWritesReportAndLeaveNoHalfWrittenFile) {
    const std::string big(100000, 'x');
    writable.write("kept.txt", "old");
    {
        // The 100000 bytes can't fit under a limit of 4096, so each write fails after it has
        // begun, which is the case that could leave half a file. The block keeps the limit away
        // from the checks that follow.
        FileSizeLimit limit(4096);
        EXPECT_EQ(VELD::save_file("half.txt", bufferOf(big), 1), -3);
        // The append comes first and must restore "old"; the replacement after it then has the
        // original content to preserve.
        EXPECT_EQ(VELD::save_file("kept.txt", bufferOf(big), 2), -3);
        EXPECT_EQ(VELD::save_file("kept.txt", bufferOf(big), 1), -3);
        EXPECT_FALSE(Wren_file_utils::sharedInst()->Wren_file_utils_write(
            inWritable("service.txt").c_str(), reinterpret_cast<const unsigned char*>(big.data()),
            static_cast<unsigned>(big.size())));
    }
    EXPECT_FALSE(exists(inWritable("half.txt")));
    // Cut back to what it held after the append; untouched by the replacement, which left nothing.
    EXPECT_EQ(readAll(inWritable("kept.txt")), "old");
    // `ls -A` lists hidden names too, so a temporary file left by any of the failed writes would
    // make the listing differ from `kept.txt`.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + writable.path() + "')\" = kept.txt").c_str()), 0);
    EXPECT_FALSE(exists(inWritable("service.txt")));
    // A full device: the failure shows when the bytes are flushed; the device is left alone.
    ASSERT_EQ(symlink("/dev/full", inWritable("full").c_str()), 0);
    // Opening `/dev/full` works and writing to it fails with "no space left". Cleaning up after
    // such a failure must not remove the device that the link names.
    EXPECT_EQ(VELD::save_file("full", bufferOf("x"), 1), -3);
    EXPECT_TRUE(exists("/dev/full"));
}

TEST_F(FilesTest, ReadFileAppendsTheWholeFile) {
    // The size is no round number, so the last block read is a partial one. The byte pattern
    // repeats every 253 bytes, which shares no factor with a power of two: blocks at offsets 4096
    // and 8192 differ, so a lost, doubled or swapped block would show.
    std::string large(655360 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i % 253);
    writable.write("large.bin", large);
    writable.write("empty.bin", "");
    writable.write("dir/inside.txt", "x");
    // The buffer already holds five bytes, and reading must add to them and not start over.
    xbuf* b = bufferOf("head:");
    EXPECT_EQ(VELD::read_file("large.bin", b), 0);
    EXPECT_EQ(held(b), "head:" + large);
    // Reading an empty file succeeds and adds nothing, so the length stays 5 plus the size of the
    // large file.
    EXPECT_EQ(VELD::read_file("empty.bin", b), 0);
    EXPECT_EQ(b->getLen(), 5 + large.size());
    EXPECT_EQ(VELD::read_file("dir", b), -3); // opens, then cannot be read
    EXPECT_EQ(VELD::read_file(inWritable("large.bin").c_str(), b), 0) << "a path as given";
    EXPECT_EQ(VELD::read_file(nullptr, b), -1);
    EXPECT_EQ(VELD::read_file("large.bin", nullptr), -1);
}

TEST_F(FilesTest, PacksLiveInTheWritableDirectory) {
    EXPECT_EQ(VELD::isPackExist("maps"), -1);
    EXPECT_EQ(VELD::createPack("maps"), 0);
    // An existing pack counts as a failure here, while saving a file to a pack accepts one that
    // exists.
    EXPECT_EQ(VELD::createPack("maps"), -1);
    EXPECT_EQ(VELD::isPackExist("maps"), 0);
    EXPECT_EQ(VELD::createPack("a/b"), -1); // parents are not made
    // Nested directories and files at several levels make sure that removal works from the inside
    // out, since a directory can be removed only once it is empty.
    writable.write("maps/level1/tiles.bin", "t");
    writable.write("maps/level1/deeper/more.bin", "m");
    writable.write("maps/index.txt", "i");
    EXPECT_EQ(VELD::removePack("maps"), 0);
    EXPECT_FALSE(exists(inWritable("maps")));
    // The second removal finds nothing and gives -1, so 0 tells that a pack was there.
    EXPECT_EQ(VELD::removePack("maps"), -1);
    EXPECT_EQ(VELD::removePack(nullptr), -1);
    EXPECT_EQ(VELD::createPack(nullptr), -1);
}

TEST_F(FilesTest, RecursiveDeleteNeverFollowsSymbolicLinks) {
    assets.write("outside/keep.txt", "keep");
    writable.write("pack/sub/gone.txt", "g");
    writable.write("pack/top.txt", "t");
    // One link leads to a directory and one to a file, both outside the pack. Following the first
    // would delete `keep.txt` during the walk.
    ASSERT_EQ(symlink((assets.path() + "outside").c_str(), inWritable("pack/sub/dir_link").c_str()), 0);
    ASSERT_EQ(symlink((assets.path() + "outside/keep.txt").c_str(), inWritable("pack/file_link").c_str()), 0);

    // The result is 0 although the links keep `pack` and `pack/sub` from being removed: callers
    // can't take 0 as proof that the pack is gone.
    EXPECT_EQ(VELD::removePack("pack"), 0); // whatever the deletion achieved
    EXPECT_EQ(readAll(assets.path() + "outside/keep.txt"), "keep");
    EXPECT_FALSE(exists(inWritable("pack/sub/gone.txt")));
    EXPECT_FALSE(exists(inWritable("pack/top.txt")));
    // The links stay, and so do the directories that hold them.
    EXPECT_TRUE(exists(inWritable("pack/sub/dir_link")));
    EXPECT_TRUE(exists(inWritable("pack/file_link")));

    // A link given as the path itself is left alone too.
    ASSERT_EQ(symlink((assets.path() + "outside").c_str(), inWritable("top_link").c_str()), 0);
    // This function gets a full path, unlike `removePack`, which takes a name inside the writable
    // directory.
    EXPECT_EQ(VELD::_andriod_DelPack(inWritable("top_link").c_str()), 0);
    EXPECT_TRUE(exists(inWritable("top_link")));
    EXPECT_EQ(readAll(assets.path() + "outside/keep.txt"), "keep");
    // The service's own removal is held to the same rule about what lies behind the link; only the
    // target is checked here, not the link.
    EXPECT_TRUE(Wren_file_utils::sharedInst()->Wren_file_utils_remove_pack(inWritable("top_link").c_str()));
    EXPECT_TRUE(exists(assets.path() + "outside/keep.txt"));
}

// A 32-bit process without 64-bit file offsets cannot stat or open a file past 2 GiB (EOVERFLOW):
// the file would not exist for it, and an append to it would fail. The file here is sparse.
TEST_F(FilesTest, FilesPastTwoGibibytesAreFilesLikeAnyOther) {
    const long long big = 3LL << 30;
    { std::ofstream(inWritable("big.bin")).put('\0'); }
    ASSERT_EQ(truncate(inWritable("big.bin").c_str(), static_cast<off_t>(big)), 0);
    EXPECT_EQ(VELD::isFileExist("big.bin"), 0);
    EXPECT_TRUE(engine::FileUtils::sharedFileUtils()->isFileExist(inWritable("big.bin")));
    xbuf* tail = bufferOf("tail");
    EXPECT_EQ(VELD::save_file("big.bin", tail, 2), 0);
    xbuf::release(tail);
    struct stat info;
    ASSERT_EQ(stat(inWritable("big.bin").c_str(), &info), 0);
    EXPECT_EQ(static_cast<long long>(info.st_size), big + 4);
}

TEST_F(FilesTest, RemoveFileTakesThePathAsGiven) {
    std::string absolute = writable.write("doomed.txt", "d");
    EXPECT_EQ(VELD::removeFile(absolute.c_str()), 0);
    EXPECT_FALSE(exists(absolute));
    // The codes tell the two failures apart: -2 when the existence check finds nothing, -1 when
    // the check passes but the removal fails.
    EXPECT_EQ(VELD::removeFile(absolute.c_str()), -2);
    // A writable copy passes the existence check, but the name as given is what is removed.
    writable.write("relative.txt", "r");
    // The check finds the writable copy, but the removal then works on the bare name, which is
    // relative to the current directory, and fails. Callers need the full path to delete a
    // writable file.
    EXPECT_EQ(VELD::removeFile("relative.txt"), -1);
    EXPECT_TRUE(exists(inWritable("relative.txt")));
    // `_abfileExist` looks only at the path it is given, so the same file is found by its full
    // path and not by its bare name.
    EXPECT_TRUE(VELD::_abfileExist(inWritable("relative.txt").c_str()));
    EXPECT_FALSE(VELD::_abfileExist("relative.txt"));
    EXPECT_FALSE(VELD::_abfileExist(nullptr));
    EXPECT_EQ(VELD::removeFile(nullptr), -2);
}

TEST_F(FilesTest, SpecialFilesAreRefusedWithoutWaitingOnThem) {
    test::SpecialFiles specials(writable.path());
    engine::FileUtils* utils = engine::FileUtils::sharedFileUtils();
    for (const std::string& path : specials.paths()) {
        SCOPED_TRACE(path);
        xbuf* b = xbuf::create();
        // The dangling link can't be opened, which gives -2. The others exist but are no regular
        // files and give -3. A plain open of the FIFO for reading would wait for a writer, and
        // reading `/dev/zero` would not end.
        EXPECT_EQ(VELD::read_file(path.c_str(), b), path == specials.dangling ? -2 : -3);
        EXPECT_EQ(b->getLen(), 0u);
        xbuf::release(b);
        EXPECT_EQ(VELD::isFileExist(path.c_str()), -1);
        EXPECT_EQ(VELD::removeFile(path.c_str()), -2);
        // Starting from 0 makes sure that the -1 is set by this call.
        int err = 0;
        EXPECT_EQ(VELD::getFileMd5(path.c_str(), err), "");
        EXPECT_EQ(err, -1);
        std::string data;
        EXPECT_FALSE(utils->getFileData(path, data));
        EXPECT_FALSE(utils->isFileExist(path));
    }
    // Whole-file writes never write into, nor put a file in the place of, a FIFO or a directory.
    xbuf* data = bufferOf("x");
    for (const char* name : {"fifo", "directory"}) {
        SCOPED_TRACE(name);
        // Mode 0 sees that the name is taken and gives -2; modes 1 and 2 get as far as the file
        // and are refused with -3.
        EXPECT_EQ(VELD::save_file(name, data, 0), -2);
        EXPECT_EQ(VELD::save_file(name, data, 1), -3);
        EXPECT_EQ(VELD::save_file(name, data, 2), -3);
    }
    struct stat info;
    // A replacement that renames a new file into place would turn the FIFO into a regular file, so
    // its type is checked afterwards.
    ASSERT_EQ(stat(specials.fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A dangling link: mode 0 finds something there, mode 1 has no file to replace.
    EXPECT_EQ(VELD::save_file("dangling", data, 0), -2);
    EXPECT_EQ(VELD::save_file("dangling", data, 1), -3);
}

// Whole-file writes put a finished file in place: readers see the old bytes or the new ones.
TEST_F(FilesTest, ReadersNeverSeePartOfAFileBeingSaved) {
    // The contents differ in both length and letter, so a cut file, a mixture or an empty one
    // equals neither.
    const std::string small(70000, 'a'), large(900000, 'b');
    writable.write("race.bin", small);
    std::atomic<bool> done{false};
    // The writer swaps the two contents 200 times while the main thread reads without a pause, so
    // that many reads fall inside a save.
    std::thread writer([&] {
        xbuf pieces[2]; // not from the pool, which is the GL thread's
        pieces[0].writeData(reinterpret_cast<const uint8_t*>(small.data()), static_cast<uint32_t>(small.size()));
        pieces[1].writeData(reinterpret_cast<const uint8_t*>(large.data()), static_cast<uint32_t>(large.size()));
        for (int i = 0; i < 200; ++i)
            VELD::save_file("race.bin", &pieces[i % 2], 1);
        done = true;
    });
    int torn = 0, reads = 0;
    std::string data;
    while (!done) {
        // A failed read counts as torn too: the name must lead to a whole file at each moment,
        // with no gap between the old one and the new.
        if (!engine::FileUtils::sharedFileUtils()->getFileData(inWritable("race.bin"), data) ||
            (data != small && data != large))
            ++torn;
        ++reads;
    }
    // The join comes before the checks below, which use the same file and must not meet a running
    // writer.
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Nothing is left beside the file, and a replaced file keeps its permissions.
    ASSERT_EQ(chmod(inWritable("race.bin").c_str(), 0640), 0);
    EXPECT_EQ(VELD::save_file("race.bin", bufferOf("c"), 1), 0);
    struct stat info;
    ASSERT_EQ(stat(inWritable("race.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Any temporary file from the 201 saves would appear in this listing, hidden or not.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + writable.path() + "')\" = race.bin").c_str()), 0);
    // A link is followed: the file it names is replaced, and the link stays.
    writable.write("target.txt", "old");
    // The link's target is relative, so it has to be resolved from the directory of the link and
    // not from the current one.
    ASSERT_EQ(symlink("target.txt", inWritable("link.txt").c_str()), 0);
    EXPECT_EQ(VELD::save_file("link.txt", bufferOf("new"), 1), 0);
    EXPECT_EQ(readAll(inWritable("target.txt")), "new");
    // `lstat` looks at the link itself; `stat` would follow it and report a regular file either
    // way.
    EXPECT_EQ(lstat(inWritable("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A name is refused when it is empty or has ".." as a whole component, wherever that stands, even
// if the path would end inside the directory, as "pack/.." does. The check comes before anything
// is made or removed.
TEST_F(FilesTest, NamesThatWouldLeaveTheWritableDirectoryAreRefused) {
    writable.write("client.db", "db");
    assets.write("victim/keep.txt", "keep");
    // The assets directory is a sibling of the writable one.
    const std::string sibling = "../" + assets.path().substr(assets.path().rfind('/', assets.path().size() - 2) + 1);
    xbuf* data = bufferOf("x");
    // `sibling` is built from the last component of the assets path: for "/tmp/abc/" the search
    // skips the closing slash and gives "../abc/". Joined to the writable path it would reach real
    // files, so a missed refusal would do visible damage.
    for (const std::string& name : {std::string(), std::string(".."), sibling, sibling + "victim",
                                    std::string("a/../../x"), std::string("pack/..")}) {
        SCOPED_TRACE("'" + name + "'");
        // A new capture for each name keeps the counts below to the five calls of this round.
        test::LogCapture log;
        EXPECT_EQ(VELD::save_file(name.c_str(), data, 1), -1);
        EXPECT_EQ(VELD::save_file(name.c_str(), "x.txt", data), -1);
        // The file name is checked like the pack name, and before the pack is made: `pack` must
        // not exist at the end.
        EXPECT_EQ(VELD::save_file("pack", name.c_str(), data), -1);
        EXPECT_EQ(VELD::createPack(name.c_str()), -1);
        EXPECT_EQ(VELD::removePack(name.c_str()), -1);
        // Five refused calls log five lines: one for the plain save, two for saves to a pack, and
        // one each for making and removing.
        ASSERT_EQ(log.all().size(), 5u);
        EXPECT_EQ(log.all()[0], "[save_file] refused the name '" + name + "': empty or with a '..' component");
        EXPECT_EQ(log.count("[save_file_to_pack] refused the name '" + name + "'"), 2u);
        EXPECT_EQ(log.count("[createPack] refused the name"), 1u);
        EXPECT_EQ(log.count("[removePack] refused the name"), 1u);
    }
    EXPECT_EQ(readAll(inWritable("client.db")), "db");
    EXPECT_EQ(readAll(assets.path() + "victim/keep.txt"), "keep");
    EXPECT_FALSE(exists(inWritable("pack")));
    // Names that only look alike, and absolute names, which are joined like any other.
    for (const char* name : {"a..b", "..hidden", "...", "/abs"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VELD::createPack(name), 0);
        EXPECT_EQ(VELD::save_file(name, "f.txt", data), 0);
        EXPECT_EQ(VELD::removePack(name), 0);
    }
    EXPECT_FALSE(exists(inWritable("abs")));
    // removeFile keeps the path as given (an absolute one, or one going up) and refuses only "".
    test::LogCapture log;
    EXPECT_EQ(VELD::removeFile(""), -1);
    EXPECT_EQ(log.all(), std::vector<std::string>{"[removeFile] refused the empty path"});
    std::string up = writable.write("up.txt", "u");
    // Goes up and down again to the same file: for "/tmp/abc/up.txt" this gives
    // "/tmp/abc/../abc/up.txt".
    std::string viaParent = up.substr(0, up.rfind('/')) + "/../" + up.substr(up.rfind('/', up.rfind('/') - 1) + 1);
    EXPECT_EQ(VELD::removeFile(viaParent.c_str()), 0);
    EXPECT_FALSE(exists(up));
}

TEST(PathText, SuffixesAndNames) {
    // The suffix is replaced where it is found in the last component, not only at the end:
    // "b.lua.bak" becomes "b.txt.bak". A suffix in a directory name is left alone, and so is a
    // name that would have nothing before its suffix.
    struct {
        const char* path;
        const char* suffix;
        const char* filtered;
    } filters[] = {
        {"ui/icon.png", ".pvr.ccz", "ui/icon.pvr.ccz"},
        {"ui/a.jpg.png", ".webp", "ui/a.jpg.webp"}, // .png is tried first
        {"maps.png/readme", ".jpg", "maps.png/readme"},
        {"ui/.png", ".jpg", "ui/.png"}, // a name that begins with the suffix
        {"x.png", ".jpg", "x.jpg"},
        {".png", ".jpg", ".png"},
        {"a/b.plist", ".lua", "a/b.lua"},
        {"a/b.lua.bak", ".txt", "a/b.txt.bak"},
        {"plain", ".png", "plain"},
    };
    for (const auto& f : filters)
        EXPECT_EQ(VELD::_fliterPath(f.path, f.suffix), f.filtered) << f.path;
    EXPECT_EQ(VELD::_fliterPath(nullptr, ".png"), "");
    EXPECT_EQ(VELD::_fliterPath("a.png", nullptr), "");

    // The result is what follows the last slash: nothing for a path that ends in one, the whole
    // text when there is none.
    struct {
        const char* path;
        const char* name;
    } names[] = {{"a/b/c.png", "c.png"}, {"a/b/", ""}, {"c.png", "c.png"}, {"/c", "c"}, {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(VELD::_suffixPath(n.path), n.name) << n.path;
    EXPECT_EQ(VELD::_suffixPath(nullptr), "");
    EXPECT_EQ(VELD::getCurrentPath(), "");
}

TEST_F(FilesTest, ServiceFileOperations) {
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    assets.write("asset.bin", std::string("a\0b", 3));
    assets.write("empty.bin", "");
    unsigned int length = 99;
    // The caller owns the returned array and has to free it with `delete[]`, which the array form
    // of `unique_ptr` does.
    std::unique_ptr<unsigned char[]> data(files->Wren_file_utils_read("asset.bin", &length));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), length), std::string("a\0b", 3));
    // An empty file gives a pointer and length 0, a missing one gives null, so callers must test
    // the pointer and not the length to detect failure.
    data.reset(files->Wren_file_utils_read("empty.bin", &length));
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(files->Wren_file_utils_read("missing.bin", &length), nullptr);
    EXPECT_EQ(files->Wren_file_utils_read(nullptr, &length), nullptr);

    const std::string out = inWritable("out.bin");
    const unsigned char bytes[] = {1, 0, 2};
    EXPECT_TRUE(files->Wren_file_utils_write(out.c_str(), bytes, 3));
    EXPECT_EQ(readAll(out), std::string("\1\0\2", 3));
    // A write of no bytes is refused before the file is opened, so it can't be used to create or
    // empty a file.
    EXPECT_FALSE(files->Wren_file_utils_write(inWritable("zero.bin").c_str(), bytes, 0));
    EXPECT_FALSE(exists(inWritable("zero.bin")));
    EXPECT_FALSE(files->Wren_file_utils_write(inWritable("no/dir.bin").c_str(), bytes, 3));
    EXPECT_TRUE(files->Wren_file_utils_exist(out.c_str()));
    EXPECT_TRUE(files->Wren_file_utils_create_pack(out.c_str())); // it exists, even as a file
    EXPECT_TRUE(files->Wren_file_utils_remove(out.c_str()));
    EXPECT_FALSE(files->Wren_file_utils_exist(out.c_str()));
    EXPECT_FALSE(files->Wren_file_utils_remove(out.c_str()));

    EXPECT_TRUE(files->Wren_file_utils_create_pack(inWritable("tree").c_str()));
    writable.write("tree/a/b/c.txt", "c");
    // `Wren_file_utils_remove` takes files but not a directory with content;
    // `Wren_file_utils_remove_pack` is the one that clears a tree.
    EXPECT_FALSE(files->Wren_file_utils_remove(inWritable("tree").c_str())); // not empty
    EXPECT_TRUE(files->Wren_file_utils_remove_pack(inWritable("tree").c_str()));
    EXPECT_FALSE(exists(inWritable("tree")));
    EXPECT_FALSE(files->Wren_file_utils_remove_pack(inWritable("tree").c_str()));
    EXPECT_FALSE(files->Wren_file_utils_exist(nullptr));
    EXPECT_FALSE(files->Wren_file_utils_create_pack(nullptr));
    EXPECT_FALSE(files->Wren_file_utils_remove_pack(nullptr));
}

// The write path is computed once and kept by the shared instance, so this test must be the first
// in its process to ask for it. The variable is therefore set before the first call.
TEST(ServiceDirectories, WritePathIsMadeOnFirstUseAndKept) {
    test::TempDir config;
    const std::string home = config.path().substr(0, config.path().size() - 1); // without its "/"
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    char exe[PATH_MAX];
    // `readlink` adds no terminator, so the string is built from the returned length.
    ssize_t got = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(got, 0);
    std::string executable(exe, static_cast<size_t>(got));
    // The directory is named after the executable: the text from the last slash on, for example
    // "/tests", is put after the configuration directory and closed with a slash.
    const std::string expected = home + executable.substr(executable.rfind('/')) + "/";

    Wren_file_utils* files = Wren_file_utils::sharedInst();
    EXPECT_FALSE(exists(expected));
    EXPECT_EQ(files->Wren_file_utils_get_write_path(), expected);
    EXPECT_TRUE(exists(expected));
    // Changing the variable now must have no effect, since a program whose write path moved while
    // running would lose sight of its own files.
    setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    EXPECT_EQ(files->Wren_file_utils_get_write_path(), expected); // computed once
    EXPECT_EQ(files->Wren_file_utils_get_app_path(),
              executable.substr(0, executable.rfind('/')) + "/../../../Resources/");
    unsetenv("XDG_CONFIG_HOME");
}

// The IO threads and their per-frame delivery to script handlers.
class IOThreadsTest : public FilesTest {
protected:
    // The directories are set up before the Lua host, and `TearDown` goes the other way round, so
    // the host is gone before the buffer pool is cleared. The `optional` makes this order
    // possible, as a plain member would outlive `TearDown`.
    void SetUp() override {
        FilesTest::SetUp();
        lua.emplace();
        L = lua->L;
        // Each delivery adds a result to `heard` and the current frame number to `frames`. A
        // buffer passed to `onRead` belongs to the handler, which releases it; a failed read
        // passes nil.
        lua->run(
            "frame = 0 heard = {} frames = {}"
            "function onRead(path, buf)"
            "  heard[#heard + 1] = path .. '=' .. (buf and buf:getLen() or 'nil') frames[#frames + 1] = frame"
            "  if buf then xbuf:release(buf) end "
            "end "
            "function onWrite(path, ok) heard[#heard + 1] = path .. '=' .. tostring(ok) frames[#frames + 1] = frame "
            "end");
    }
    void TearDown() override {
        lua.reset();
        FilesTest::TearDown();
    }
    int handler(const char* function) {
        lua_getglobal(L, function);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // Frames until the handlers have been called `calls` times (bounded: the IO threads need real
    // time), each after a short sleep so that every finished result is waiting.
    void framesUntilHeard(int calls) {
        // `calls` is the total since the test began, not the number still to come: after five
        // deliveries, waiting for one more means passing 6. If the bound is reached the loop just
        // ends, and the caller's own checks fail.
        for (int frame = 1; frame <= 400 && std::stoi(lua->eval("#heard")) < calls; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The frame number is set before the update, because deliveries happen inside the
            // update and record it.
            lua->run("frame = " + std::to_string(frame));
            engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
        }
    }
    // The frames of the deliveries, each later than the one before: one delivery per frame.
    bool oneDeliveryPerFrame() {
        // Two deliveries in one frame would record the same number twice and fail the comparison.
        // An empty list gives false, so a test in which nothing arrived can't pass.
        return lua->eval("(function() for i = 2, #frames do if frames[i] <= frames[i - 1] then return false end end "
                         "return #frames > 0 end)()") == "true";
    }
    bool scheduled(engine::SEL_SCHEDULE selector, engine::Object* target) {
        return engine::Director::sharedDirector()->getScheduler()->isScheduled(selector, target);
    }

    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
};

TEST_F(IOThreadsTest, ReadsAreDeliveredOnePerFrameInRequestOrder) {
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    assets.write("a.txt", "aaaa");
    assets.write("b.txt", "bb");
    assets.write("empty.txt", "");
    // One registry reference serves all requests, so it has to stay valid after a delivery.
    int onRead = handler("onRead");
    for (const char* name : {"a.txt", "b.txt", "missing.txt", "empty.txt", "a.txt"})
        EXPECT_TRUE(files->Wren_file_utils_async_read(name, onRead));
    // The count is 5 even if the read thread has already finished some: a request stays pending
    // until its result is delivered, and that happens only in `update`.
    EXPECT_EQ(files->getReadPendingCount(), 5);
    auto delivery = engine::schedule_selector(&VELD::Wren_io_read_event::Wren_io_event);
    EXPECT_TRUE(scheduled(delivery, VELD::Wren_io_read_event::sharedInst()));

    framesUntilHeard(5);
    // An empty file arrives as nil here, just like a missing one, whereas the blocking read tells
    // the two apart.
    EXPECT_EQ(lua->eval("table.concat(heard, ' ')"), "a.txt=4 b.txt=2 missing.txt=nil empty.txt=nil a.txt=4");
    EXPECT_TRUE(oneDeliveryPerFrame());
    EXPECT_EQ(files->getReadPendingCount(), 0);
    // Delivery takes itself off the scheduler once nothing is pending, so an idle service costs no
    // frame time.
    EXPECT_FALSE(scheduled(delivery, VELD::Wren_io_read_event::sharedInst()));
    // A refused request must leave the count alone, or delivery would wait for a result that never
    // comes.
    EXPECT_FALSE(files->Wren_file_utils_async_read(nullptr, onRead));
    EXPECT_EQ(files->getReadPendingCount(), 0);

    // The next request schedules the delivery again.
    EXPECT_TRUE(files->Wren_file_utils_async_read("b.txt", onRead));
    EXPECT_TRUE(scheduled(delivery, VELD::Wren_io_read_event::sharedInst()));
    framesUntilHeard(6);
    EXPECT_FALSE(scheduled(delivery, VELD::Wren_io_read_event::sharedInst()));
}

// A FIFO without a writer, a device or a directory is refused at once: the read thread goes on to
// the next request.
TEST_F(IOThreadsTest, SpecialFilesDoNotHoldTheReadThread) {
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    test::SpecialFiles specials(writable.path());
    assets.write("a.txt", "aaaa");
    int onRead = handler("onRead");
    for (const std::string& path : specials.paths())
        EXPECT_TRUE(files->Wren_file_utils_async_read(path.c_str(), onRead));
    EXPECT_TRUE(files->Wren_file_utils_async_read("a.txt", onRead));
    // Four special paths and one ordinary file; the last arrives only if the read thread got past
    // the others.
    framesUntilHeard(5);
    EXPECT_EQ(lua->eval("table.concat(heard, ' ')"),
              "/dev/zero=nil " + specials.fifo + "=nil " + specials.dir + "=nil " + specials.dangling + "=nil a.txt=4");
    // Opening a FIFO for writing can also wait, here for a reader, so the write has to be refused
    // as well.
    EXPECT_FALSE(files->Wren_file_utils_write(specials.fifo.c_str(), reinterpret_cast<const unsigned char*>("x"), 1));
}

// Whole-file writes on the write thread replace the file at once: reads on the read thread find
// the old bytes or the new ones, never nil or a part.
TEST_F(IOThreadsTest, ReadsRacingWritesOfTheSameFileFindAWholeFile) {
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    const std::string small(70000, 'a'), large(600000, 'b');
    const std::string path = writable.write("race.bin", small);
    int onRead = handler("onRead"), onWrite = handler("onWrite");
    for (int i = 0; i < 150; ++i) {
        // Even rounds write the large content and odd ones the small, so each write changes the
        // file's size.
        const std::string& bytes = i % 2 ? small : large;
        files->Wren_file_utils_async_write(path.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<unsigned>(bytes.size()), onWrite);
        files->Wren_file_utils_async_read(path.c_str(), onRead);
    }
    // 150 writes and 150 reads make 300 deliveries, which fits into the 400 frames even at one a
    // frame.
    framesUntilHeard(300);
    EXPECT_EQ(lua->eval("#heard"), "300");
    // Takes the text after "=" and collects whatever is not a successful write or one of the two
    // full lengths, so a failure prints the odd values themselves.
    EXPECT_EQ(lua->eval("(function() local odd = {} for _, h in ipairs(heard) do local v = h:match('=(.*)$') "
                        "if v ~= 'true' and v ~= '70000' and v ~= '600000' then odd[#odd + 1] = v end end "
                        "return table.concat(odd, ' ') end)()"),
              "");
}

TEST_F(IOThreadsTest, WritesCopyTheirBytesAndReportTheOutcome) {
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    int onWrite = handler("onWrite");
    xbuf* buffer = bufferOf("the bytes at the call");
    const std::string first = inWritable("first.txt");
    // True means only that the request was queued; whether the bytes reached the disk is told to
    // the handler later.
    EXPECT_TRUE(files->Wren_file_utils_async_write(first.c_str(), buffer->getData(), buffer->getLen(), onWrite));
    // The buffer goes back to the pool and is reused at once; the write keeps its own copy.
    xbuf::release(buffer);
    xbuf* reused = bufferOf("other bytes");
    // Getting the same object back proves that its storage is overwritten while the first write
    // may still be waiting, so a write that kept only the pointer would store "other bytes".
    EXPECT_EQ(reused, buffer);
    const std::string failing = inWritable("no/such/dir.txt");
    EXPECT_TRUE(files->Wren_file_utils_async_write(failing.c_str(), reused->getData(), reused->getLen(), onWrite));
    const std::string empty = inWritable("empty.txt");
    // An empty write is accepted into the queue and then reported as failed, in line with the
    // blocking write, which refuses zero bytes.
    EXPECT_TRUE(files->Wren_file_utils_async_write(empty.c_str(), nullptr, 0, onWrite));
    EXPECT_EQ(files->getWritePendingCount(), 3);

    framesUntilHeard(3);
    EXPECT_EQ(lua->eval("table.concat(heard, ' ')"), first + "=true " + failing + "=false " + empty + "=false");
    EXPECT_TRUE(oneDeliveryPerFrame());
    EXPECT_EQ(readAll(first), "the bytes at the call");
    EXPECT_FALSE(exists(empty));
    EXPECT_EQ(files->getWritePendingCount(), 0);
    EXPECT_FALSE(scheduled(engine::schedule_selector(&VELD::Wren_io_write_event::Wren_io_event),
                           VELD::Wren_io_write_event::sharedInst()));
}

TEST_F(IOThreadsTest, StoppingWritesWhatIsQueuedDropsTheReadsAndStartsAgain) {
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    test::LogCapture log;
    assets.write("a.txt", "aaaa");
    int onRead = handler("onRead");
    int onWrite = handler("onWrite");
    const std::string block(65536, 'w');
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    // Enough work is queued that much of it is likely still waiting at the stop.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(files->Wren_file_utils_async_read("a.txt", onRead));
        const std::string path = inWritable("queued" + std::to_string(i));
        EXPECT_TRUE(files->Wren_file_utils_async_write(path.c_str(), bytes, 65536, onWrite));
    }
    // The call returns only after the queued writes are on disk, since the files are compared
    // straight after it.
    files->stopIOThreads();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(readAll(inWritable("queued" + std::to_string(i))), block) << "write " << i;
    // Each thread logs its end once, which shows that both were really stopped.
    EXPECT_EQ(log.count("async read thread is dealloc ..."), 1u);
    EXPECT_EQ(log.count("async write thread is dealloc ..."), 1u);
    EXPECT_EQ(files->getReadPendingCount() + files->getWritePendingCount(), 0);
    EXPECT_FALSE(scheduled(engine::schedule_selector(&VELD::Wren_io_read_event::Wren_io_event),
                           VELD::Wren_io_read_event::sharedInst()));
    EXPECT_FALSE(scheduled(engine::schedule_selector(&VELD::Wren_io_write_event::Wren_io_event),
                           VELD::Wren_io_write_event::sharedInst()));
    // Gives stray results ten frames in which to turn up before the check that none did.
    for (int frame = 0; frame < 10; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    }
    EXPECT_EQ(lua->eval("#heard"), "0") << "results left at the stop are not delivered";

    // No separate start is needed: the next request brings the read thread and its delivery back.
    EXPECT_TRUE(files->Wren_file_utils_async_read("a.txt", onRead));
    framesUntilHeard(1);
    EXPECT_EQ(lua->eval("table.concat(heard, ' ')"), "a.txt=4");
    files->stopIOThreads();
}

// Handlers that stop the IO threads during their delivery (as shutdown does) and ask again: the
// counts stay true, the delivery step ends with the last delivery, and what was asked after the
// stop is delivered.
TEST_F(IOThreadsTest, AHandlerMayStopTheThreadsAndAskAgainDuringDelivery) {
    static std::vector<std::string> heard;
    static std::function<void(const std::string&)> then;
    heard.clear();
    VELD::Wren_file_utils::setEvents({[](const VELD::IOReadRet& read) {
                                          heard.push_back(read.path + "=" + std::to_string(read.length));
                                          then(read.path);
                                      },
                                      [](const VELD::IOWriteRet& write) {
                                          heard.push_back(write.path + "=" + (write.result ? "true" : "false"));
                                          then(write.path);
                                      }});
    Wren_file_utils* files = Wren_file_utils::sharedInst();
    assets.write("a.txt", "aaaa");
    assets.write("b.txt", "bb");
    auto framesUntil = [&](size_t count) {
        for (int frame = 0; frame < 400 && heard.size() < count; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
        }
        for (int frame = 0; frame < 5; ++frame)
            engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    };
    auto readDelivery = engine::schedule_selector(&VELD::Wren_io_read_event::Wren_io_event);
    auto writeDelivery = engine::schedule_selector(&VELD::Wren_io_write_event::Wren_io_event);

    then = [&](const std::string& path) {
        if (path == "a.txt") {
            files->stopIOThreads(); // drops the read of b.txt
            files->Wren_file_utils_async_read("b.txt", 1);
        }
    };
    files->Wren_file_utils_async_read("a.txt", 1);
    files->Wren_file_utils_async_read("b.txt", 1);
    framesUntil(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a.txt=4", "b.txt=2"}));
    EXPECT_EQ(files->getReadPendingCount(), 0);
    EXPECT_FALSE(scheduled(readDelivery, VELD::Wren_io_read_event::sharedInst()));

    // Stopped by the last handler: nothing is left pending or scheduled, and the next read comes.
    heard.clear();
    then = [&](const std::string&) { files->stopIOThreads(); };
    const std::string written = inWritable("w.txt");
    files->Wren_file_utils_async_read("a.txt", 1);
    files->Wren_file_utils_async_write(written.c_str(), reinterpret_cast<const unsigned char*>("w"), 1, 1);
    framesUntil(2);
    EXPECT_EQ(heard.size(), 1u); // the first delivery stops both sides
    EXPECT_EQ(files->getReadPendingCount() + files->getWritePendingCount(), 0);
    EXPECT_FALSE(scheduled(readDelivery, VELD::Wren_io_read_event::sharedInst()));
    EXPECT_FALSE(scheduled(writeDelivery, VELD::Wren_io_write_event::sharedInst()));
    then = [](const std::string&) {};
    files->Wren_file_utils_async_read("b.txt", 1);
    files->Wren_file_utils_async_write(written.c_str(), reinterpret_cast<const unsigned char*>("w"), 1, 1);
    framesUntil(3);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(files->getReadPendingCount() + files->getWritePendingCount(), 0);
    EXPECT_FALSE(scheduled(readDelivery, VELD::Wren_io_read_event::sharedInst()));
    EXPECT_FALSE(scheduled(writeDelivery, VELD::Wren_io_write_event::sharedInst()));
    files->stopIOThreads();
}

} // namespace
