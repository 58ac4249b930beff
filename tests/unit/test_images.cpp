// Image decoders (PNG, JPEG, .pvr.ccz), textures and the texture cache.
#include "TestSupport.h"
#include "images/Fixtures.h"
#include "images/ImageWriters.h"

#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/images/Image.h"
#include "engine/images/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using engine::Image;
using engine::PixelFormat;

// Checks what the image decoders return for good and damaged files, then how the shared texture
// cache keys, keeps and loads textures. The decoder tests feed fixture files or files built in
// memory to loadImageFile or decode, and compare format, size and pixels; the refusal tests also
// read the captured log for the reason. The cache tests work on process-wide singletons (file
// utilities, director, cache, autorelease pool), so their fixture sets these up and puts them back
// around each test. Asynchronous loads finish only when the test itself updates the scheduler.
bool decode(const std::string& data, Image& image) {
    return engine::decodeImage(reinterpret_cast<const uint8_t*>(data.data()), data.size(), "test", image);
}

// Each value keeps only its low eight bits, so tables must stay within 0 to 255; 256 would turn
// into 0.
std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Covers both output layouts: images with alpha come out as four bytes a pixel with the colour
// already multiplied, the others as three bytes without alpha. Grey is spread over the three
// channels, so one grey sample of 200 becomes 200, 200, 200.
TEST(Images, PngColourTypesDecodeToRgbOrPremultipliedRgba) {
    struct Case {
        const char* file;
        PixelFormat format;
        unsigned width, height;
        std::vector<uint8_t> pixels;
    };
    // The half-transparent pixel shows the rounding: 200 * 128 / 255 is 100.4 and is stored as
    // 100, and 50 * 128 / 255 is 25.1 and is stored as 25. At alpha 0 the colour is lost
    // altogether, so the last pixel must be four zeros.
    const Case cases[] = {
        {"rgba.png", PixelFormat::RGBA8888, 3, 2,
         // colour times alpha: (200, 100, 50) at 128 and anything at 0
         bytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 100, 50, 25, 128, 0, 0, 0, 0})},
        {"rgb.png", PixelFormat::RGB888, 2, 2, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"gray.png", PixelFormat::RGB888, 2, 1, bytes({0, 0, 0, 200, 200, 200})},
        {"gray16.png", PixelFormat::RGB888, 1, 1, bytes({128, 128, 128})},
        {"palette.png", PixelFormat::RGBA8888, 2, 1, bytes({10, 20, 30, 255, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image image;
        ASSERT_TRUE(engine::loadImageFile(test::fixture(c.file), image));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // The flag has to follow the format: three-byte images have no alpha to multiply by.
        EXPECT_EQ(image.premultipliedAlpha, c.format == PixelFormat::RGBA8888);
        EXPECT_EQ(image.pixels, c.pixels);
    }
}

TEST(Images, BadFilesGiveALogLineAndNoImage) {
    struct Case {
        const char* file;
        const char* reason;
    };
    // Each reason is only a part of the expected log line, and each differs from the others, so a
    // file refused by the wrong check still fails the test.
    const Case cases[] = {
        {"truncated.png", "corrupt or truncated PNG"},
        {"badcrc.png", "CRC error"},
        {"huge.png", "claims more pixels than its data can hold"},
        {"wide.png", "more than 4096 pixels a side"},
        {"empty.png", "the file is empty"},
        {"garbage.png", "not a PNG, JPEG or .pvr.ccz file"},
        {"missing.png", "cannot read the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each file keeps the line count below from including the files before
        // it.
        test::LogCapture log;
        Image image;
        std::string path = test::fixture(c.file);
        EXPECT_FALSE(engine::loadImageFile(path, image));
        EXPECT_TRUE(image.pixels.empty());
        // Has to be an ASSERT, because the next lines index the first log entry.
        ASSERT_EQ(log.all().size(), 1u);
        // rfind with position 0 can match only at the very start, so a result of 0 means the line
        // begins with "image", the full path and a colon.
        EXPECT_EQ(log.all()[0].rfind("image " + path + ": ", 0), 0u) << log.all()[0];
        EXPECT_NE(log.all()[0].find(c.reason), std::string::npos) << log.all()[0];
    }
}

TEST(Images, JpegDecodesToRgbAndRefusesCutOrCorruptData) {
    // Two flat 16 x 16 halves: each fills whole blocks, even with the chroma subsampled.
    const unsigned w = 32, h = 16;
    // Filled row by row with three bytes a pixel, the same layout the decoder returns: 32 * 16 * 3
    // = 1536 bytes.
    std::vector<uint8_t> rgb;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {uint8_t(x < 16 ? 250 : 10), uint8_t(40), uint8_t(x < 16 ? 200 : 60)});
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        std::string file = test::jpeg(w, h, rgb, progressive);
        Image image;
        ASSERT_TRUE(decode(file, image));
        EXPECT_EQ(image.format, PixelFormat::RGB888);
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        // The loop below indexes both buffers with the same i, so a size mismatch must end the
        // test here.
        ASSERT_EQ(image.pixels.size(), rgb.size());
        // The column comes from i / 3 for the pixel and the remainder by the width: byte 100 is in
        // pixel 33, column 1. Columns 12 to 19, on both sides of the seam at 16, are left out of
        // the comparison.
        int worst = 0; // lossy, but flat blocks keep their colours away from the seam (chroma is smoothed)
        for (size_t i = 0; i < rgb.size(); ++i)
            if (unsigned x = (i / 3) % w; x < 12 || x >= 20)
                worst = std::max(worst, std::abs(int(image.pixels[i]) - int(rgb[i])));
        EXPECT_LE(worst, 8);

        test::LogCapture log;
        // The image still holds the pixels of the successful decode, so finding it empty
        // afterwards proves that a failed decode clears old content.
        EXPECT_FALSE(decode(file.substr(0, file.size() / 2), image));
        EXPECT_TRUE(image.pixels.empty());
        std::string corrupt = file;
        // Overwrites the second half but spares the last two bytes, where a JPEG has its end
        // marker. The file therefore keeps its full length and its proper end, which makes this a
        // different failure from the cut file above.
        for (size_t i = corrupt.size() / 2; i < corrupt.size() - 2; ++i)
            corrupt[i] = static_cast<char>(0xFF);
        EXPECT_FALSE(decode(corrupt, image));
        // One message for the cut file and one for the overwritten one; "test" is the name that
        // decode passes for all its data.
        EXPECT_EQ(log.count("image test: corrupt JPEG: "), 2u);
    }
}

// One row drives both header versions, which must decode to the same pixels. The pixel data are
// strings so that they can be joined to the file builders' other parts and hold zero bytes.
struct PvrCase {
    const char* name;
    uint8_t v2Format;
    uint64_t v3Format;
    // Passed only to the version 2 builder; the version 3 one gets no separate depth, as v3Format
    // already takes the bits of each channel.
    unsigned bitsPerPixel;
    PixelFormat format;
    std::string filePixels; // 2 x 1 pixels as stored
    std::string pixels;     // as decoded
};

std::string raw(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(Images, PvrCczUncompressedFormatsInBothHeaderVersions) {
    using namespace engine::pvr;
    // Of these formats only BGRA is rearranged: stored 1, 2, 3, 4 is decoded as 3, 2, 1, 4. The
    // 16-bit formats must keep their packed bytes. Channel names are padded with zeros to four
    // characters, with a depth of 0 for each absent channel.
    const PvrCase cases[] = {
        {"RGBA8888", kV2RGBA8888, v3Format("rgba", 8, 8, 8, 8), 32, PixelFormat::RGBA8888,
         raw({1, 2, 3, 4, 5, 6, 7, 8}), raw({1, 2, 3, 4, 5, 6, 7, 8})},
        {"BGRA8888", kV2BGRA8888, v3Format("bgra", 8, 8, 8, 8), 32, PixelFormat::RGBA8888,
         raw({1, 2, 3, 4, 5, 6, 7, 8}), raw({3, 2, 1, 4, 7, 6, 5, 8})},
        {"RGBA4444", kV2RGBA4444, v3Format("rgba", 4, 4, 4, 4), 16, PixelFormat::RGBA4444, raw({1, 2, 3, 4}),
         raw({1, 2, 3, 4})},
        {"RGBA5551", kV2RGBA5551, v3Format("rgba", 5, 5, 5, 1), 16, PixelFormat::RGBA5551, raw({1, 2, 3, 4}),
         raw({1, 2, 3, 4})},
        {"RGB565", kV2RGB565, v3Format("rgb\0", 5, 6, 5, 0), 16, PixelFormat::RGB565, raw({1, 2, 3, 4}),
         raw({1, 2, 3, 4})},
        {"RGB888", kV2RGB888, v3Format("rgb\0", 8, 8, 8, 0), 24, PixelFormat::RGB888, raw({1, 2, 3, 4, 5, 6}),
         raw({1, 2, 3, 4, 5, 6})},
        {"A8", kV2A8, v3Format("a\0\0\0", 8, 0, 0, 0), 8, PixelFormat::A8, raw({9, 10}), raw({9, 10})},
        {"L8", kV2L8, v3Format("l\0\0\0", 8, 0, 0, 0), 8, PixelFormat::L8, raw({9, 10}), raw({9, 10})},
        {"LA88", kV2LA88, v3Format("la\0\0", 8, 8, 0, 0), 16, PixelFormat::LA88, raw({1, 2, 3, 4}), raw({1, 2, 3, 4})},
    };
    for (const PvrCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Trailing bytes stand for further mipmap levels, which are dropped.
        std::string files[] = {test::ccz(test::pvrV2(c.v2Format, 2, 1, c.bitsPerPixel, c.filePixels + "mip")),
                               test::ccz(test::pvrV3(c.v3Format, 2, 1, c.filePixels + "mip", true, "meta"))};
        for (int version = 0; version < 2; ++version) {
            Image image;
            ASSERT_TRUE(decode(files[version], image));
            EXPECT_EQ(image.format, c.format);
            EXPECT_EQ(image.width, 2u);
            EXPECT_EQ(image.height, 1u);
            // Only the second file is built with the true argument, so only version 3 must report
            // premultiplied alpha.
            EXPECT_EQ(image.premultipliedAlpha, version == 1);
            // Comparing whole strings checks the length as well: the RGBA8888 file stores 11 bytes
            // including "mip", and exactly 8 may come back.
            EXPECT_EQ(std::string(image.pixels.begin(), image.pixels.end()), c.pixels);
        }
    }
}

// Every file here must be refused with one log line that names its own fault, whether that lies in
// the pixel format, the sizes, the metadata or the compressed wrapper.
TEST(Images, PvrCczRefusesCompressedFormatsAndLyingOrDamagedFiles) {
    using namespace engine::pvr;
    // Exactly enough for 2 x 1 pixels of four bytes. The "short pixels" case claims 2 x 2, which
    // needs 16.
    const std::string pixels(8, 'x');
    const std::string good = test::pvrV3(v3Format("rgba", 8, 8, 8, 8), 2, 1, pixels);
    std::string metadataPastTheEnd = good;
    metadataPastTheEnd[48] = 100; // the metadata length field
    std::string cutZlib = test::ccz(good);
    // A zlib stream ends with a four-byte checksum, so taking six bytes also cuts into the
    // compressed data.
    cutZlib.resize(cutZlib.size() - 6);
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    // The claimed lengths test both sides of the real size: one byte less makes the data too long,
    // one byte more makes it too short, and 0x7FFFFFFF must be refused as more than the input
    // could unpack to. The cut header is built with an explicit length of 6, since its zeros would
    // otherwise end the string early.
    const Case cases[] = {
        {"PVRTC in v2", test::ccz(test::pvrV2(kV2PVRTC4, 8, 8, 4, std::string(32, 0))), "compressed GPU pixel formats"},
        {"ETC1 in v3", test::ccz(test::pvrV3(6, 8, 8, std::string(32, 0))), "compressed GPU pixel formats"},
        {"RGB555", test::ccz(test::pvrV2(kV2RGB555, 2, 1, 16, pixels)), "unsupported PVR pixel format"},
        {"twiddled", test::ccz(test::pvrV2(kV2RGBA8888, 2, 1, 32, pixels, kV2TwiddledFlag)), "twiddled"},
        {"short pixels", test::ccz(test::pvrV3(v3Format("rgba", 8, 8, 8, 8), 2, 2, pixels)), "truncated"},
        {"huge size", test::ccz(test::pvrV3(v3Format("rgba", 8, 8, 8, 8), 70000, 70000, pixels)), "4096 pixels"},
        {"metadata past the end", test::ccz(metadataPastTheEnd), "metadata runs past the end"},
        {"no PVR inside", test::ccz("just some bytes that are no texture header at all, long enough for one"),
         "not a PVR texture"},
        {"length claimed too large", test::ccz(good, 0x7FFFFFFF), "cannot hold"},
        {"length claimed too small", test::ccz(good, static_cast<uint32_t>(good.size() - 1)), "longer than"},
        {"length claimed a little large", test::ccz(good, static_cast<uint32_t>(good.size() + 1)), "shorter than"},
        {"zlib cut", cutZlib, "truncated"},
        {"other compression", test::ccz(good, 0, 1), "unsupported .pvr.ccz compression 1"},
        {"header cut", std::string("CCZ!\0\0", 6), "header is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        Image image;
        EXPECT_FALSE(decode(c.file, image));
        ASSERT_EQ(log.all().size(), 1u);
        EXPECT_NE(log.all()[0].find(c.reason), std::string::npos) << log.all()[0];
    }
}

TEST(Images, ABlankTextureIsWrittenInPlaceAndKeepsWhatChanged) {
    engine::Texture2D* texture = engine::Texture2D::createBlank(engine::PixelFormat::A8, 4, 3);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixels(), std::vector<uint8_t>(12, 0));
    EXPECT_FALSE(texture->hasChanges());
    EXPECT_EQ(engine::Texture2D::createBlank(engine::PixelFormat::A8, 0, 3), nullptr);

    // Two rows of a 3-wide source, written at (2, 1): what passes the right edge is left out.
    const uint8_t source[] = {1, 2, 9, 3, 4, 9};
    texture->writePixels(2, 1, 2, 2, source, 3);
    EXPECT_EQ(texture->getPixels(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4}));
    texture->writePixels(3, 2, 2, 2, source, 3);
    texture->writePixels(4, 0, 1, 1, source, 1); // outside: nothing
    EXPECT_EQ(texture->getPixels()[11], 1);
    ASSERT_TRUE(texture->hasChanges());
    engine::Texture2D::Changes changes = texture->takeChanges();
    EXPECT_FALSE(changes.resized);
    EXPECT_EQ(changes.firstRow, 1u);
    EXPECT_EQ(changes.endRow, 3u);
    EXPECT_FALSE(texture->hasChanges());

    // Growing keeps every pixel where it was.
    texture->growTo(4, 5);
    EXPECT_EQ(texture->getPixelsHigh(), 5u);
    EXPECT_EQ(texture->getPixels().size(), 20u);
    EXPECT_EQ(texture->getPixels()[11], 1);
    EXPECT_EQ(texture->getPixels()[19], 0);
    EXPECT_TRUE(texture->takeChanges().resized);
    texture->growTo(6, 2); // wider, never lower
    EXPECT_EQ(texture->getPixelsWide(), 6u);
    EXPECT_EQ(texture->getPixelsHigh(), 5u);
    EXPECT_EQ(texture->getPixels(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 3,
                                                          1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(texture->takeChanges().resized);
    texture->growTo(2, 2);
    EXPECT_FALSE(texture->hasChanges());
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

// Gives each test the shared cache with the fixtures as resource root, so that plain names such as
// "sheet.png" resolve.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::sharedFileUtils()->setResourceRoot(test::fixtureDir());
        cache = engine::TextureCache::sharedTextureCache();
    }
    void TearDown() override {
        // The cache goes first, then the scale factor that one test changes is set back to 1.
        // Draining the pool last lets go of textures that were autoreleased during the test and
        // outlive the cache's own references.
        engine::TextureCache::purgeSharedTextureCache();
        engine::Director::sharedDirector()->setContentScaleFactor(1);
        engine::PoolManager::sharedPoolManager()->drainCurrent();
    }
    // Runs the scheduler (and with it the cache's completion step) until nothing is pending.
    void runUntilLoaded() {
        // At most 500 rounds of at least 2 ms each, so a load that never finishes fails the check
        // below after a second or more and does not hang the run.
        for (int i = 0; i < 500 && cache->getPendingLoadCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
        }
        ASSERT_EQ(cache->getPendingLoadCount(), 0u);
    }
    // Not owned here. A test that purges the cache must fetch this pointer again before using it.
    engine::TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, TexturesByFullPathWithContentSizeInPoints) {
    engine::Director::sharedDirector()->setContentScaleFactor(2);
    engine::Texture2D* texture = cache->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // The relative name and the full path must lead to one entry and not to two copies.
    EXPECT_EQ(cache->addImage(test::fixture("sheet.png")), texture);
    EXPECT_EQ(cache->textureForKey("sheet.png"), texture);
    EXPECT_EQ(texture->getPixelsWide(), 64u);
    EXPECT_EQ(texture->getPixelsHigh(), 32u);
    // 64 x 32 pixels at scale factor 2 make 32 x 16 points; the pixel sizes above stay as they
    // are.
    EXPECT_EQ(texture->getContentSize(), engine::Size(32, 16));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPixels().size(), 64u * 32 * 4);

    test::LogCapture log;
    EXPECT_EQ(cache->addImage("truncated.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(log.all().size(), 2u);
    // Neither failed load may leave an entry behind, so only sheet.png is counted.
    EXPECT_EQ(cache->getTextureCount(), 1u);

    engine::Texture2D* rgb = cache->addImage("rgb.png");
    // Must come before the pool is drained, because this reference is what marks rgb.png as used
    // when the unused textures are removed.
    rgb->retain();
    engine::PoolManager::sharedPoolManager()->drainCurrent(); // autoreleased textures count as used until then
    cache->removeUnusedTextures();                            // sheet.png goes, rgb.png is still held
    EXPECT_EQ(cache->textureForKey("sheet.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("rgb.png"), rgb);
    rgb->release();
    cache->removeTextureForKey("rgb.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsynchronousLoadsCallBackOnTheSchedulerStep) {
    std::vector<std::string> calls;
    // The callbacks hold calls by reference, so the vector must outlive every pending load. Each
    // one adds its label with the texture's width, or ":none" when it gets a null texture.
    auto record = [&calls](const char* who) {
        return [&calls, who](engine::Texture2D* texture) {
            calls.push_back(std::string(who) + (texture ? ":" + std::to_string(texture->getPixelsWide()) : ":none"));
        };
    };
    test::LogCapture log; // before the loader thread can log
    cache->addImageAsync("sheet.png", record("a"));
    cache->addImageAsync(test::fixture("sheet.png"), record("b")); // shares the decode of "a"
    cache->addImageAsync("garbage.png", record("c"));
    cache->addImageAsync("rgb.png", record("d"));
    EXPECT_TRUE(calls.empty()); // nothing before the step runs
    // Four requests but three loads, as "a" and "b" name the same file in two ways.
    EXPECT_EQ(cache->getPendingLoadCount(), 3u);
    runUntilLoaded();
    // Callbacks come in the order of the requests, including the failed one, and both requests for
    // the shared load are answered.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:64", "b:64", "c:none", "d:2"}));
    EXPECT_EQ(log.count("image " + test::fixture("garbage.png")), 1u);

    calls.clear();
    cache->addImageAsync("sheet.png", record("cached")); // already there: at once
    EXPECT_EQ(calls, std::vector<std::string>{"cached:64"});
}

// Here the cache is the texture's only holder when the callbacks run: it was loaded synchronously
// meanwhile and a frame's drain took the autorelease pool's reference.
TEST_F(TextureCacheTest, ACallbackThatRemovesItsTextureLeavesTheNextOneALiveTexture) {
    std::vector<std::string> calls;
    auto describe = [](engine::Texture2D* texture) {
        return texture ? std::to_string(texture->getPixelsWide()) + "x" + std::to_string(texture->getPixelsHigh())
                       : std::string("none");
    };
    cache->addImageAsync("sheet.png", [&](engine::Texture2D* texture) {
        cache->removeTextureForKey("sheet.png");
        calls.push_back("remover:" + describe(texture));
    });
    cache->addImageAsync("sheet.png",
                         [&](engine::Texture2D* texture) { calls.push_back("next:" + describe(texture)); });
    ASSERT_NE(cache->addImage("sheet.png"), nullptr);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
    runUntilLoaded();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover:64x32", "next:64x32"}));
    EXPECT_EQ(cache->textureForKey("sheet.png"), nullptr);

    // A cached texture is handed over at once, and held as long.
    calls.clear();
    ASSERT_NE(cache->addImage("rgb.png"), nullptr);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
    cache->addImageAsync("rgb.png", [&](engine::Texture2D* texture) {
        cache->removeAllTextures();
        calls.push_back("cached:" + describe(texture));
    });
    EXPECT_EQ(calls, std::vector<std::string>{"cached:2x2"});
}

// Callbacks that ask for more while the step delivers, and one that purges the cache: what was
// still to be delivered is dropped, as a purge at any other time drops it.
TEST_F(TextureCacheTest, CallbacksMayAskForMoreOrPurgeTheCacheDuringDelivery) {
    std::vector<std::string> calls;
    cache->addImageAsync("sheet.png", [&](engine::Texture2D*) {
        calls.push_back("first");
        cache->addImageAsync("sheet.png", [&](engine::Texture2D* t) { calls.push_back(t ? "cached" : "none"); });
        cache->removeTextureForKey("sheet.png");
        cache->addImageAsync("sheet.png", [&](engine::Texture2D* t) { calls.push_back(t ? "again" : "none"); });
    });
    runUntilLoaded();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "cached", "again"}));

    calls.clear();
    cache->addImageAsync("rgba.png", [&](engine::Texture2D*) {
        calls.push_back("purger");
        engine::TextureCache::purgeSharedTextureCache();
    });
    cache->addImageAsync("rgba.png", [&](engine::Texture2D*) { calls.push_back("after the purge"); });
    for (int i = 0; i < 500 && calls.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    }
    cache = engine::TextureCache::sharedTextureCache();
    engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    EXPECT_EQ(calls, std::vector<std::string>{"purger"});
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// A restarted director drops every scheduled step; asking again for the file on its way schedules
// the delivery again.
TEST_F(TextureCacheTest, ARequestAfterTheDirectorDroppedTheStepIsDelivered) {
    int calls = 0;
    cache->addImageAsync("sheet.png", [&calls](engine::Texture2D*) { ++calls; });
    engine::Director::sharedDirector()->getScheduler()->unscheduleAll();
    cache->addImageAsync("sheet.png", [&calls](engine::Texture2D*) { ++calls; });
    runUntilLoaded();
    EXPECT_EQ(calls, 2);
}

TEST_F(TextureCacheTest, PurgingDropsPendingLoadsWithoutCallbacks) {
    int calls = 0;
    // Even rounds ask for rgba.png and odd ones for sheet.png, so the purge meets both separate
    // and shared loads.
    for (int i = 0; i < 5; ++i)
        cache->addImageAsync(i % 2 ? "sheet.png" : "rgba.png", [&calls](engine::Texture2D*) { ++calls; });
    engine::TextureCache::purgeSharedTextureCache();
    cache = engine::TextureCache::sharedTextureCache();
    // Without these steps the zero below would prove little, since callbacks are delivered only by
    // the scheduler.
    for (int i = 0; i < 5; ++i)
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

} // namespace
