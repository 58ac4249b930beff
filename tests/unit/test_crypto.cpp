// RC4 (published vectors, chunk boundaries, files, the openssl tool, concurrent use), MD5 and the
// utils service.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "buffer/xbuf.h"
#include "crypto/GCrypt.h"
#include "crypto/MD5.h"
#include "crypto/RC4Crypt.h"
#include "crypto/Wren_utils.h"
#include "luahost/GLuaExt.h"
#include "script/Wren_luax.h"

#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

namespace {

using test::exists;
using test::FileSizeLimit;
using test::readAll;

using VELD::RC4Crypt;

// Checks RC4 and MD5 against known vectors, then the services built on them, from C++ and from
// Lua. Once the keystreams are pinned, RC4Buffer's result is the reference for the file
// transforms, the cipher object, the threads and the utils service. The utils and script runner
// tests drive shared instances whose delegate, once set, outlasts a null one, so their checks
// without a delegate must run before any cipher is installed. The fixtures serve files from a
// temporary directory and clean up the buffers after each test.
std::string toHex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(kHex[c >> 4]);
        hex.push_back(kHex[c & 15]);
    }
    return hex;
}

// Bytes that are not all alike, with zero bytes among them.
std::string patterned(size_t n) {
    std::string bytes(n, '\0');
    // The i / 7 term stretches the repeat from 251 bytes to 7 * 251 = 1757. That does not divide a
    // power of two, so blocks swapped or repeated at 16 KiB steps change the result. The sequence
    // starts 0, 131, 11.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) % 251);
    return bytes;
}

// The key 0x01 0x02 ... 0xNN of the published test vectors.
std::string countingKey(int length) {
    std::string key;
    // Counting from 1 keeps zero bytes out of the key, so it survives being passed as a C string.
    for (int i = 1; i <= length; ++i)
        key.push_back(static_cast<char>(i));
    return key;
}

// One row of expected output: the key is countingKey(keyLength), so length 5 means the bytes 01 02
// 03 04 05, and offset counts keystream bytes from the start.
struct KeystreamVector {
    int keyLength;
    size_t offset;
    const char* hex; // 16 keystream bytes
};

// RFC 6229, keys 0x0102...: 40, 128 and 256 bits, at the first and the last offsets listed.
const KeystreamVector kKeystream[] = {
    {5, 0, "b2396305f03dc027ccc3524a0a1118a8"},     {5, 16, "6982944f18fc82d589c403a47a0d0919"},
    {5, 4080, "068326a2118416d21f9d04b2cd1ca050"},  {5, 4096, "ff25b58995996707e51fbdf08b34d875"},
    {16, 0, "9ac7cc9a609d1ef7b2932899cde41b97"},    {16, 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    {16, 4080, "ff38265c1642c1abe8d3c2fe5e572bf8"}, {16, 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    {32, 0, "eaa6bd25880bf93d3f5d1e4ca2611d91"},    {32, 16, "cfa45c9f7e714b54bdfa80027cb14380"},
    {32, 4080, "a13a7c79c7e119b5ab0296ab28c300b9"}, {32, 4096, "f3e4c0a2e02d1d01f7f0a74618af2b48"},
};

TEST(RC4, MatchesThePublishedKeystreams) {
    // RC4 XORs its keystream onto the input, so zero bytes come out as the keystream itself. 4112
    // is the last offset, 4096, plus the 16 bytes compared there.
    const std::string zeros(4112, '\0');
    for (const KeystreamVector& v : kKeystream) {
        std::string key = countingKey(v.keyLength);
        std::string viaBuffer = RC4Crypt::RC4Buffer(zeros.data(), static_cast<int>(zeros.size()), key.c_str());
        // The cipher object must give the same stream as the static function for the same key, so
        // both are checked against each row.
        VELD::GCrypt* cipher = VELD::GCrypt_rc4::sharedInst(key);
        std::string viaCipher = cipher->GCrypt_encode(reinterpret_cast<const unsigned char*>(zeros.data()),
                                                      static_cast<unsigned>(zeros.size()));
        SCOPED_TRACE("key length " + std::to_string(v.keyLength) + ", offset " + std::to_string(v.offset));
        EXPECT_EQ(toHex(viaBuffer.substr(v.offset, 16)), v.hex);
        EXPECT_EQ(toHex(viaCipher.substr(v.offset, 16)), v.hex);
    }
}

TEST(RC4, EveryTransformIsItsOwnInverseAndEmptyInputGivesNothing) {
    const std::string plain = patterned(5000);
    std::string once = RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(plain.size()), "a key");
    // A transform that changed nothing would pass the round trip below, so the output must first
    // differ from the input.
    EXPECT_NE(once, plain);
    EXPECT_EQ(RC4Crypt::RC4Buffer(once.data(), static_cast<int>(once.size()), "a key"), plain);

    VELD::GCrypt* cipher = VELD::GCrypt_rc4::sharedInst("a key");
    auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    EXPECT_EQ(cipher->GCrypt_encode(bytes(plain), static_cast<unsigned>(plain.size())), once);
    EXPECT_EQ(cipher->GCrypt_decode(bytes(once), static_cast<unsigned>(once.size())), plain);

    // Rc4Buffer takes no key: it is RC4Buffer with rcKey, and running it a second time restores
    // the input.
    std::string viaPassPhrase = VELD::Rc4Buffer(plain.data(), static_cast<int>(plain.size()));
    EXPECT_EQ(viaPassPhrase,
              RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(plain.size()), RC4Crypt::rcKey.c_str()));
    EXPECT_EQ(VELD::Rc4Buffer(viaPassPhrase.data(), static_cast<int>(viaPassPhrase.size())), plain);

    // Null data, a length of zero or less and a null or empty key all give an empty string, so a
    // caller cannot tell from the result which argument was at fault.
    EXPECT_EQ(RC4Crypt::RC4Buffer(nullptr, 5, "k"), "");
    EXPECT_EQ(RC4Crypt::RC4Buffer("abc", 0, "k"), "");
    EXPECT_EQ(RC4Crypt::RC4Buffer("abc", -3, "k"), "");
    EXPECT_EQ(RC4Crypt::RC4Buffer("abc", 3, nullptr), "");
    EXPECT_EQ(RC4Crypt::RC4Buffer("abc", 3, ""), "");
    EXPECT_EQ(VELD::Rc4Buffer("abc", -1), "");
    EXPECT_EQ(cipher->GCrypt_encode(nullptr, 4), "");
    EXPECT_EQ(cipher->GCrypt_encode(bytes(plain), 0), "");
}

// The string results are written through a block of 16 KiB: the keystream runs on across blocks.
TEST(RC4, StringResultsRunOnAcrossBlocks) {
    const std::string key = "block key";
    // One byte under a block, exactly one block, one byte over, and three blocks plus 5 bytes (3 *
    // 16384 + 5 = 49157).
    for (size_t size : {size_t(16383), size_t(16384), size_t(16385), size_t(49157)}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string plain = patterned(size);
        std::string whole = plain;
        // The reference runs in place, in a single call on one state. A string writer that set up
        // the key again for each block would match it for the first 16384 bytes and differ after
        // that.
        VELD::RC4State state;
        VELD::RC4Core::re_RC4(state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
        VELD::RC4Core::transform(state, reinterpret_cast<const unsigned char*>(whole.data()),
                                 reinterpret_cast<unsigned char*>(&whole[0]), whole.size());
        EXPECT_EQ(RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(size), key.c_str()), whole);
        EXPECT_EQ(VELD::GCrypt_rc4::sharedInst(key)->GCrypt_encode(reinterpret_cast<const unsigned char*>(plain.data()),
                                                                   static_cast<unsigned>(size)),
                  whole);
    }
}

// Printable characters also rule out a zero byte, so handing rcKey.c_str() to a function that
// takes a C string does not shorten the pass phrase.
TEST(RC4, PassPhraseIsTheBuildSetting) {
    EXPECT_EQ(RC4Crypt::rcKey.size(), 75u);
    for (char c : RC4Crypt::rcKey)
        EXPECT_TRUE(c >= ' ' && c <= '~');
}

TEST(RC4, FilesRoundTripAcrossChunkBoundaries) {
    test::TempDir dir;
    const size_t chunk = RC4Crypt::kChunkSize;
    // Size 0 must succeed too and leave an empty file; the larger sizes end just before, on and
    // just after a chunk's end, and 2 * chunk + 3 leaves a short third chunk.
    for (size_t size : {size_t(0), size_t(1), chunk - 1, chunk, chunk + 1, 2 * chunk + 3}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string plain = patterned(size);
        std::string source = dir.write("plain.bin", plain);
        std::string encoded = dir.path() + "encoded.bin";
        ASSERT_TRUE(RC4Crypt::RC4EnFile(source.c_str(), encoded.c_str(), "file key"));
        std::string onDisk = readAll(encoded);
        ASSERT_EQ(onDisk.size(), size);
        // The keystream runs on across chunks: the same bytes as one transform of the whole file.
        EXPECT_EQ(onDisk, RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(size), "file key"));
        // RC4DeFile hands back the text itself. For the empty file that is "", the same value it
        // gives on failure.
        EXPECT_EQ(RC4Crypt::RC4DeFile(encoded.c_str(), "file key"), plain);
    }
}

TEST(RC4, FileFailuresWriteNothingAndSaySo) {
    test::TempDir dir;
    std::string source = dir.write("a.lua", "print('a')");
    std::string missing = dir.path() + "missing.lua";
    std::string inMissingDir = dir.path() + "no/such/dir/out.lua";

    // The failures are reported on standard output, so all six calls run under one capture and the
    // text is searched afterwards.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RC4Crypt::RC4EnFile(missing.c_str(), (dir.path() + "out.lua").c_str(), "k"));
    EXPECT_FALSE(RC4Crypt::RC4EnFile(source.c_str(), inMissingDir.c_str(), "k"));
    EXPECT_FALSE(RC4Crypt::RC4EnFile(source.c_str(), source.c_str(), "k")); // would truncate its input
    EXPECT_FALSE(RC4Crypt::RC4EnFile(source.c_str(), (dir.path() + "out.lua").c_str(), ""));
    EXPECT_EQ(RC4Crypt::RC4DeFile(missing.c_str(), "k"), "");
    EXPECT_EQ(RC4Crypt::RC4DeFile(dir.path().c_str(), "k"), ""); // a directory is not a file
    std::string out = testing::internal::GetCapturedStdout();

    // RC4EnFile's message has a colon after "file" and RC4DeFile's has none, so the two searches
    // for the missing path tell the functions apart.
    EXPECT_NE(out.find("can't open file: " + missing + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("can't open file: " + source + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("can't open file " + missing + "\n"), std::string::npos) << out;
    // The refused copy onto itself must leave the source whole. Two of the refused calls named
    // out.lua, so its absence shows that neither of them created it.
    EXPECT_EQ(readAll(source), "print('a')");
    EXPECT_FALSE(exists(dir.path() + "out.lua"));
}

TEST(RC4, FullDiskReportsFailureAndLeavesNoFile) {
    test::TempDir dir;
    // The 300000 bytes are written before the limit below applies, as the limit would stop this
    // write as well.
    std::string source = dir.write("big.bin", patterned(300000));
    std::string encoded = dir.path() + "big.enc";
    {
        FileSizeLimit limit(4096); // writes past 4 KiB fail as on a full disk
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RC4Crypt::RC4EnFile(source.c_str(), encoded.c_str(), "k"));
        // The message is read while the limit is still in force; the block then ends it before the
        // next checks.
        EXPECT_NE(testing::internal::GetCapturedStdout().find("can't write file: " + encoded), std::string::npos);
    }
    // The first 4 KiB may already have reached the disk when the write fails, so a missing file
    // means that the partial output was removed.
    EXPECT_FALSE(exists(encoded));
    // A device is refused, so never written through nor removed.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RC4Crypt::RC4EnFile(source.c_str(), "/dev/full", "k"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(exists("/dev/full"));
}

// A plain open of a FIFO waits until some process opens the other end. If the refusal came only
// after such an open, this test would hang rather than fail.
TEST(RC4, SpecialFilesAreRefusedWithoutWaitingOnThem) {
    test::TempDir dir;
    test::SpecialFiles specials(dir.path());
    const std::string source = dir.write("a.lua", "print('a')"), out = dir.path() + "out.lua";
    testing::internal::CaptureStdout();
    for (const std::string& path : specials.paths()) {
        EXPECT_EQ(RC4Crypt::RC4DeFile(path.c_str(), "k"), "") << path;
        EXPECT_FALSE(RC4Crypt::RC4EnFile(path.c_str(), out.c_str(), "k")) << path;
        // The dangling link is left out as a destination only; as a source it must still be
        // refused, by both functions.
        if (path != specials.dangling) { // a link to nothing names a file that may be made
            EXPECT_FALSE(RC4Crypt::RC4EnFile(source.c_str(), path.c_str(), "k")) << path;
        }
    }
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("can't open file " + specials.fifo + "\n"), std::string::npos) << said;
    EXPECT_FALSE(exists(out));
}

// The openssl command-line tool's RC4 (128-bit keys) agrees with ours in both directions.
TEST(RC4, FilesInteroperateWithOpenSSL) {
    // OpenSSL 3 keeps RC4 in its legacy provider. Naming a provider stops the default one from
    // loading by itself, so both are named.
    const char* kProviders = "-provider legacy -provider default";
    // A trial encryption decides whether to skip: a missing tool and a missing provider both give
    // a non-zero status.
    if (std::system((std::string("echo x | openssl enc -rc4 ") + kProviders +
                     " -K 00112233445566778899aabbccddeeff -out /dev/null 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "openssl's legacy provider, which holds RC4, is not installed";
    test::TempDir dir;
    // The tool's -rc4 takes a 128-bit key, so the 16 characters become the 32 hex digits that
    // follow -K.
    const std::string key = "Key-of-16-bytes!";
    const std::string keyHex = toHex(key);
    // A chunk and 1000 bytes more, so our side has to carry the keystream into a second chunk.
    const std::string plain = patterned(RC4Crypt::kChunkSize + 1000);
    std::string source = dir.write("plain.bin", plain);

    // Our output is read by the tool here, and the tool's output by us below. A round trip through
    // our code alone would hide a mistake made the same way both times.
    std::string ours = dir.path() + "ours.enc";
    ASSERT_TRUE(RC4Crypt::RC4EnFile(source.c_str(), ours.c_str(), key.c_str()));
    std::string decoded = dir.path() + "openssl.dec";
    ASSERT_EQ(std::system(("openssl enc -d -rc4 " + std::string(kProviders) + " -K " + keyHex + " -in '" + ours +
                           "' -out '" + decoded + "'")
                              .c_str()),
              0);
    EXPECT_EQ(readAll(decoded), plain);

    std::string theirs = dir.path() + "openssl.enc";
    ASSERT_EQ(std::system(("openssl enc -rc4 " + std::string(kProviders) + " -K " + keyHex + " -in '" + source +
                           "' -out '" + theirs + "'")
                              .c_str()),
              0);
    EXPECT_EQ(RC4Crypt::RC4DeFile(theirs.c_str(), key.c_str()), plain);
}

// Each transform keeps its state to itself: many at once on several threads give the right bytes.
TEST(RC4, TransformsRunOnSeveralThreadsAtOnce) {
    test::TempDir dir;
    const std::string plain = patterned(200000);
    const std::string expected = RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(plain.size()), "shared key");
    std::string encodedFile = dir.write("shared.enc", expected);
    VELD::GCrypt* cipher = VELD::GCrypt_rc4::sharedInst("shared key");
    // One counter per thread, so no two threads write the same element and no lock is needed. The
    // expectation waits until every thread has been joined.
    std::vector<int> wrong(6, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. The
        // other locals are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                std::string got;
                // Threads 0 and 3 call the static function, 1 and 4 share one cipher object, and 2
                // and 5 read the same file.
                if (t % 3 == 0)
                    got = RC4Crypt::RC4Buffer(plain.data(), static_cast<int>(plain.size()), "shared key");
                else if (t % 3 == 1)
                    got = cipher->GCrypt_encode(reinterpret_cast<const unsigned char*>(plain.data()),
                                                static_cast<unsigned>(plain.size()));
                else
                    got = RC4Crypt::RC4DeFile(encodedFile.c_str(), "shared key");
                // The file threads decipher, so they must get the plain text; the other four
                // encipher and must get the expected bytes.
                if (got != (t % 3 == 2 ? plain : expected))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(6, 0));
}

// One message and its digest as 32 lower-case hex digits, the form that toString gives.
struct DigestVector {
    const char* text;
    const char* md5;
};

// RFC 1321, appendix A.5.
const DigestVector kDigests[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, MatchesThePublishedDigestsWhicheverWayTheBytesAreFed) {
    for (const DigestVector& v : kDigests) {
        std::string text = v.text;
        SCOPED_TRACE(text);
        VELD::MD5 whole;
        whole.update(text.data(), static_cast<unsigned>(text.size()));
        EXPECT_EQ(whole.toString(), v.md5);
        // 55 bytes is the longest tail that still fits one 64-byte block with MD5's padding byte
        // and 8-byte length; 63 leaves the block one byte short and 64 fills it.
        for (size_t split : {size_t(1), size_t(55), size_t(63), size_t(64)}) {
            // A split equal to the size is kept, so "a" split at 1 also feeds an empty second
            // piece, which must change nothing.
            if (split > text.size())
                continue;
            VELD::MD5 pieces;
            pieces.update(text.data(), static_cast<unsigned>(split));
            pieces.update(text.data() + split, static_cast<unsigned>(text.size() - split));
            EXPECT_EQ(pieces.toString(), v.md5) << "split at " << split;
        }
    }
    // Taking the digest does not end the feeding.
    VELD::MD5 md5;
    // Asking for the digest of "ab" must not put its padding into the running state; otherwise
    // adding "c" could not give the digest of "abc".
    md5.update("ab", 2);
    EXPECT_NE(md5.toString(), "900150983cd24fb0d6963f7d28e17f72");
    md5.update("c", 1);
    EXPECT_EQ(md5.toString(), "900150983cd24fb0d6963f7d28e17f72");
    // A million 'a's crosses many blocks (the digest every MD5 is checked against).
    VELD::MD5 million;
    // 1000 is 15 blocks and 40 bytes, so successive updates start at different places within a
    // block: 0, 40, 16, 56 and so on.
    std::string thousand(1000, 'a');
    for (int i = 0; i < 1000; ++i)
        million.update(thousand.data(), 1000);
    EXPECT_EQ(million.toString(), "7707d6ae4e027c70eea2a935c2296f21");
}

class UtilsTest : public ::testing::Test {
protected:
    // With the resource root on the temporary directory, bare names such as "data.bin" find the
    // files that a test has written there.
    void SetUp() override { engine::FileUtils::sharedFileUtils()->setResourceRoot(assets.path()); }
    // The tests do not free the buffers they create; this clean-up takes care of them, so no
    // buffer pointer may be used after it.
    void TearDown() override { VELD::XBufManager::CleanUp(); }
    static VELD::xbuf* bufferOf(const std::string& bytes) {
        VELD::xbuf* b = VELD::xbuf::create();
        b->writeData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
        return b;
    }
    // The length is passed on, as patterned bytes contain zeros that would end a C string early. A
    // null buffer becomes "(null)", so a failed call shows up as a mismatch and not as a crash.
    static std::string held(VELD::xbuf* b) {
        return b ? std::string(reinterpret_cast<const char*>(b->getData()), b->getLen()) : "(null)";
    }
    test::TempDir assets;
    test::LogCapture log;
};

TEST_F(UtilsTest, BuffersGoThroughTheDelegateOnceItIsInstalled) {
    VELD::Wren_utils* utils = VELD::Wren_utils::sharedInst();
    VELD::xbuf* plain = bufferOf(patterned(3000));
    // These two calls need the shared instance to have no delegate yet, so they come before the
    // cipher is installed.
    EXPECT_EQ(utils->Wren_utils_simple_encode(plain), nullptr);
    EXPECT_EQ(utils->Wren_utils_simple_decode(plain), nullptr);
    EXPECT_EQ(log.count("[simple_encode] has none crypt delegate to encode."), 1u);
    EXPECT_EQ(log.count("[simple_decode] has none crypt delegate to encode."), 1u);

    utils->Wren_utils_set_delegate(VELD::GCrypt_rc4::sharedInst(RC4Crypt::rcKey));
    utils->Wren_utils_set_delegate(nullptr); // keeps the cipher
    VELD::xbuf* encoded = utils->Wren_utils_simple_encode(plain);
    ASSERT_NE(encoded, nullptr);
    EXPECT_NE(encoded, plain);
    EXPECT_EQ(held(encoded), VELD::Rc4Buffer(patterned(3000).data(), 3000));
    EXPECT_EQ(held(plain), patterned(3000)); // the input is only read
    EXPECT_EQ(held(utils->Wren_utils_simple_decode(encoded)), patterned(3000));

    VELD::xbuf* empty = VELD::xbuf::create();
    // Null and empty buffers also give null, but silently: the log must not grow, whereas a
    // missing delegate is logged.
    size_t lines = log.all().size();
    EXPECT_EQ(utils->Wren_utils_simple_encode(empty), nullptr);
    EXPECT_EQ(utils->Wren_utils_simple_encode(nullptr), nullptr);
    EXPECT_EQ(log.all().size(), lines);
}

TEST_F(UtilsTest, Md5OfAFileShortensFromTheMiddle) {
    assets.write("data.bin", "message digest");
    const std::string full = "f96b697d7cb7938d525a2f31aaf161d0";
    // Below 32 the piece starts at (32 - length) / 2, with the fraction cut: 16 starts at 8, 31 at
    // 0 and 1 at 15. A length of 32 or more gives the whole digest.
    struct {
        int length;
        std::string expected;
    } cases[] = {{32, full},
                 {16, full.substr(8, 16)},
                 {8, full.substr(12, 8)},
                 {31, full.substr(0, 31)},
                 {1, full.substr(15, 1)},
                 {0, ""},
                 {40, full}};
    VELD::Wren_utils* utils = VELD::Wren_utils::sharedInst();
    for (const auto& c : cases) {
        // 99 is none of the codes expected here, so reading 0 afterwards shows that success writes
        // err as well.
        int err = 99;
        EXPECT_EQ(utils->Wren_utils_get_md5("data.bin", &err, c.length), c.expected) << "length " << c.length;
        EXPECT_EQ(err, 0);
    }
    int err = 0;
    EXPECT_EQ(utils->Wren_utils_get_md5((assets.path() + "data.bin").c_str(), &err, 32), full) << "absolute path";
    EXPECT_EQ(utils->Wren_utils_get_md5("missing.bin", &err, 32), "");
    // The code tells the failures apart where the text cannot: -2 for a path that cannot be read,
    // -1 for a null path. Both return an empty string.
    EXPECT_EQ(err, -2);
    EXPECT_EQ(utils->Wren_utils_get_md5(nullptr, &err, 32), "");
    EXPECT_EQ(err, -1);
    assets.write("empty.bin", "");
    // An empty file is not an error: it has the MD5 of zero bytes, and err goes back from -1 to 0.
    EXPECT_EQ(utils->Wren_utils_get_md5("empty.bin", &err, 32), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(err, 0);
    test::SpecialFiles specials(assets.path());
    for (const std::string& path : specials.paths()) {
        EXPECT_EQ(utils->Wren_utils_get_md5(path.c_str(), &err, 32), "") << path;
        EXPECT_EQ(err, -2) << path;
    }
}

class UtilsScriptTest : public UtilsTest {
protected:
    // The resource root is set first, so it is in place by the time the Lua host is built.
    void SetUp() override {
        UtilsTest::SetUp();
        lua.emplace();
        L = lua->L;
    }
    // The reverse order of SetUp: Lua globals may still point at buffers, so the host goes before
    // the base class cleans those up.
    void TearDown() override {
        lua.reset();
        UtilsTest::TearDown();
    }
    // An optional lets SetUp and TearDown choose when the host lives and dies; a plain member
    // would last until the fixture's destruction, after the buffers are gone.
    std::optional<test::ScriptHost> lua;
    // Borrowed from the host and not to be used once lua has been reset.
    lua_State* L = nullptr;
};

TEST_F(UtilsScriptTest, NilAndUnreadableInputsAreLogged) {
    assets.write("digest.txt", "abc");
    // The results are the text that eval makes of the value. A length of 8.9 is cut to 8, which
    // takes the digest's characters 12 to 19, "4fb0d696".
    struct {
        const char* expression;
        const char* result;
        const char* line; // "" for none
    } cases[] = {
        {"utils:simple_encode(nil)", "nil", "[utils simple_encode] 'bufx' is invalide data"},
        {"utils:simple_decode(nil)", "nil", "[utils simple_decode] 'bufx' is invalide data"},
        {"utils:get_md5(nil)", "nil", "[get_md5] 'path' param is nil"},
        {"utils:get_md5('missing.txt')", "nil", "[get_md5] with error."},
        {"utils:get_md5('digest.txt')", "900150983cd24fb0d6963f7d28e17f72", ""},
        {"utils:get_md5('digest.txt', 8.9)", "4fb0d696", ""},
        {"utils:get_md5('digest.txt', -4)", "", ""}, // negative saturates to 0
        {"GameLoader:executeString(nil)", "false", ""},
    };
    for (const auto& c : cases) {
        size_t before = log.all().size();
        EXPECT_EQ(lua->eval(c.expression), c.result) << c.expression;
        // A case without a line must leave the log as it was, so an unexpected message fails it
        // too.
        if (*c.line)
            EXPECT_EQ(log.count(c.line), 1u) << c.expression;
        else
            EXPECT_EQ(log.all().size(), before) << c.expression;
    }
}

TEST_F(UtilsScriptTest, ArgumentErrorsNameTheOperation) {
    // The dot call to simple_decode puts {} where the colon call would pass utils, so there the
    // receiver is the wrong argument, not the buffer.
    struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"utils:simple_encode('text')", "error in function 'utils simple_encode'."},
        {"utils.simple_decode({}, nil)", "error in function 'utils simple_decode'."},
        {"utils:get_md5('a', 'b')", "error in function 'get_md5'."},
        {"Rc4('a')", "error in function 'Rc4'."},
        {"Rc4({}, 1)", "error in function 'Rc4'."},
        {"GameLoader:executeString('code')", "error in function 'executeString'."},
        {"GameLoader:executeString(nil, 'yes')", "error in function 'executeString'."},
    };
    for (const auto& c : cases) {
        // An error raised in Lua comes back from eval as text, so each case looks for the marker
        // as well as for the operation's name.
        std::string got = lua->eval(c.expression);
        EXPECT_NE(got.find("error: "), std::string::npos) << c.expression << " gave " << got;
        EXPECT_NE(got.find(c.text), std::string::npos) << c.expression << " gave " << got;
    }
}

TEST_F(UtilsScriptTest, ExecuteStringDeciphersByDefault) {
    const std::string code = "ran = (ran or 0) + 1";
    VELD::xbuf* plain = bufferOf(code);
    VELD::xbuf* encoded = bufferOf(VELD::Rc4Buffer(code.data(), static_cast<int>(code.size())));
    // Lua gets a bare pointer here and does not own the buffer, which must stay alive for as long
    // as the global is used.
    tolua_pushusertype(L, plain, "xbuf");
    lua_setglobal(L, "plain");
    tolua_pushusertype(L, encoded, "xbuf");
    lua_setglobal(L, "encoded");
    // ran counts the scripts that really ran. The "and" yields it only if the call returned a true
    // value, so each line checks the result and the effect together.
    EXPECT_EQ(lua->eval("GameLoader:executeString(encoded) and ran"), "1");
    EXPECT_EQ(lua->eval("GameLoader:executeString(plain, false) and ran"), "2");
    EXPECT_EQ(lua->eval("GameLoader:executeString(encoded, true) and ran"), "3");
    // The call still returns a true value here, otherwise eval would give "false"; that ran stays
    // at 3 shows that nothing was executed.
    EXPECT_EQ(lua->eval("GameLoader:executeString(plain) and tostring(ran)"),
              "3"); // deciphered plain text is no script
    EXPECT_EQ(held(encoded), VELD::Rc4Buffer(code.data(), static_cast<int>(code.size()))); // only read
}

// The script runner's delegate deciphers whatever it runs; the runtime itself installs none.
TEST_F(UtilsScriptTest, ScriptRunnerDeciphersThroughItsDelegate) {
    VELD::Wren_luax* runner = VELD::Wren_luax::sharedInst();
    const std::string code = "viaRunner = (viaRunner or 0) + 1";
    const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
    // No cipher is installed yet, so the plain source runs as it is.
    EXPECT_TRUE(runner->executeCodes(bytes, static_cast<unsigned>(code.size())));
    runner->Wren_luax_set_delegate(nullptr); // still none
    EXPECT_TRUE(runner->executeCodes(bytes, static_cast<unsigned>(code.size())));
    EXPECT_EQ(lua->eval("viaRunner"), "2");

    runner->Wren_luax_set_delegate(VELD::GCrypt_rc4::sharedInst(RC4Crypt::rcKey));
    // From here on the runner gets enciphered bytes. The counter moves to 3 and then 4 only if
    // they are deciphered first, so the last step would stay at 3 if the null delegate had removed
    // the cipher.
    const std::string encoded = VELD::Rc4Buffer(code.data(), static_cast<int>(code.size()));
    EXPECT_TRUE(runner->executeCodes(reinterpret_cast<const unsigned char*>(encoded.data()),
                                     static_cast<unsigned>(encoded.size())));
    EXPECT_EQ(lua->eval("viaRunner"), "3");
    runner->Wren_luax_set_delegate(nullptr); // keeps the cipher
    EXPECT_TRUE(runner->executeCodes(reinterpret_cast<const unsigned char*>(encoded.data()),
                                     static_cast<unsigned>(encoded.size())));
    EXPECT_EQ(lua->eval("viaRunner"), "4");
}

} // namespace
