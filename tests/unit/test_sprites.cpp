// Property lists, sprite sheets in the four formats, sprite frames and sprites.
#include "TestSupport.h"
#include "images/Fixtures.h"

#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/images/TextureCache.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using engine::Point;
using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::SpriteQuad;

TEST(PropertyList, ValuesBecomeDictionariesArraysAndStrings) {
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
                             "<key>s</key><string> a &amp; b </string><key>i</key><integer>-12</integer>"
                             "<key>r</key><real>2.5</real><key>t</key><true/><key>f</key><false/>"
                             "<key>e</key><string/><key>list</key><array><string>x</string><dict/></array>"
                             "</dict></plist>";
    std::string why;
    const engine::Ref<engine::Object> root = engine::readPropertyList(text.data(), text.size(), why);
    ASSERT_NE(root, nullptr) << why;
    EXPECT_EQ(root->retainCount(), 1u); // the caller's alone
    auto* dictionary = dynamic_cast<engine::Dictionary*>(root.get());
    ASSERT_NE(dictionary, nullptr);
    auto text_of = [&](const char* key) {
        auto* value = dynamic_cast<engine::String*>(dictionary->objectForKey(key));
        return value ? value->getString() : std::string("<none>");
    };
    EXPECT_EQ(text_of("s"), " a & b ");
    EXPECT_EQ(text_of("i"), "-12");
    EXPECT_EQ(text_of("r"), "2.5");
    EXPECT_EQ(text_of("t"), "true");
    EXPECT_EQ(text_of("f"), "false");
    EXPECT_EQ(text_of("e"), "");
    auto* list = dynamic_cast<engine::Array*>(dictionary->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_NE(dynamic_cast<engine::Dictionary*>(list->objectAtIndex(1)), nullptr);
    EXPECT_EQ(dictionary->entries()[0].first, "s"); // document order
}

// A refused text gives a null root and a reason in why. The reason is matched as a fragment, so
// the wording around it may change without breaking the cases.
TEST(PropertyList, MalformedAndHostileTextIsRefused) {
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"<plist>" + std::string(200 * 7, ' ') + "</plist>", "no value"},
        {[] {
             // 70 arrays exceed the limit of 64 and none is closed. The depth must therefore be
             // reported while reading, before the parser reaches the end of the text and finds
             // open elements.
             std::string deep;
             for (int i = 0; i < 70; ++i)
                 deep += "<array>";
             return "<plist>" + deep;
         }(),
         "nested deeper than 64 levels"},
        {"<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>",
         "entity declarations are not allowed"},
        {"<plist><dict><string>no key</string></dict></plist>", "a dictionary value without a key"},
        {"<plist><dict><key>k</key></dict></plist>", "a key without a value"},
        {"<plist><array><key>k</key></array></plist>", "a <key> out of place"},
        {"<plist><string>a</string><string>b</string></plist>", "more than one root value"},
        {"<plist><string>a<b/></string></plist>", "<b> inside a value"},
        {"<plist><data>", "no element found"},
        {"<plist><dict><key>k</key><date>x</date></dict></plist><plist/>", "junk after document element"},
    };
    for (const Case& c : cases) {
        // Sixty characters are enough to name the failing case without printing the long blank or
        // nested texts in full.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string why;
        EXPECT_EQ(engine::readPropertyList(c.text.data(), c.text.size(), why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// Points the file lookup at the fixture directory, so sheets and images are named relative to it,
// and puts the shared singletons back after each test.
class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::sharedFileUtils()->setResourceRoot(test::fixtureDir());
        cache = SpriteFrameCache::sharedSpriteFrameCache();
    }
    // The caches, the scale factor and the autorelease pool are process-wide. Without this reset,
    // frames counted in one test or a scale factor of 2 would carry over into the next one.
    void TearDown() override {
        SpriteFrameCache::purgeSharedSpriteFrameCache();
        engine::TextureCache::purgeSharedTextureCache();
        engine::Director::sharedDirector()->setContentScaleFactor(1);
        engine::PoolManager::sharedPoolManager()->drainCurrent();
    }
    // Borrowed from the singleton. The purge in TearDown ends its use, which is why SetUp fetches
    // it again for each test.
    SpriteFrameCache* cache = nullptr;
};

// Loads one sheet per row and compares the frame with hand-written values. The scale factor is 1
// here, so pixels in the sheet and points in the frame are the same numbers.
TEST_F(SpriteSheetTest, TheFourFormatsDescribeTheirFrames) {
    struct Case {
        const char* sheet;
        const char* frame;
        Rect rect;
        bool rotated;
        Point offset;
        Size originalSize;
        const char* texture;
    };
    // A rotated frame keeps its upright size: f2.png is 10 x 30 here although it is stored turned.
    // The last column is the key in TextureCache, which for a sheet in a subdirectory includes
    // that directory, as in sub/inner.png.
    const Case cases[] = {
        {"format0.plist", "f0.png", Rect(1, 2, 10, 8), false, Point(1.5f, -1), Size(12, 10), "sheet.png"},
        {"format1.plist", "f1.png", Rect(0, 0, 16, 16), false, Point(0, 0), Size(16, 16), "format1.png"},
        {"format2.plist", "f2.png", Rect(20, 0, 10, 30), true, Point(2, -3), Size(14, 34), "sheet.png"},
        {"format3.plist", "f3.png", Rect(0, 16, 8, 8), false, Point(1, 2), Size(12, 12), "sheet.png"},
        {"format3.plist", "alias.png", Rect(0, 16, 8, 8), false, Point(1, 2), Size(12, 12), "sheet.png"},
        {"sub/inner.plist", "inner.png", Rect(0, 0, 4, 4), false, Point(0, 0), Size(4, 4), "sub/inner.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // format3.plist stands in two rows, so its second load meets a sheet that is already
        // loaded and must still report success.
        ASSERT_TRUE(cache->addSpriteFramesWithFile(c.sheet));
        EXPECT_TRUE(cache->isSheetLoaded(c.sheet));
        SpriteFrame* frame = cache->spriteFrameByName(c.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffset(), c.offset);
        EXPECT_EQ(frame->getOriginalSize(), c.originalSize);
        // Compares pointers, not contents: a frame has to share the texture the cache holds under
        // that key.
        EXPECT_EQ(frame->getTexture(), engine::TextureCache::sharedTextureCache()->textureForKey(c.texture));
    }
}

// With a factor of 2 the pixel values of f2.png are halved: the rectangle (20, 0, 10, 30) becomes
// (10, 0, 5, 15), the offset (2, -3) becomes (1, -1.5) and 14 x 34 becomes 7 x 17.
TEST_F(SpriteSheetTest, FramesAreKeptInPointsOfTheTexture) {
    engine::Director::sharedDirector()->setContentScaleFactor(2);
    ASSERT_TRUE(cache->addSpriteFramesWithFile("format2.plist"));
    SpriteFrame* frame = cache->spriteFrameByName("f2.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), Rect(10, 0, 5, 15));
    EXPECT_EQ(frame->getOffset(), Point(1, -1.5f));
    EXPECT_EQ(frame->getOriginalSize(), Size(7, 17));
}

// Separates two kinds of failure: a bad frame is left out while its sheet still loads, whereas a
// bad sheet is refused as a whole and adds nothing.
TEST_F(SpriteSheetTest, BadSheetsAndBadFramesAreLoggedAndLeftOut) {
    {
        test::LogCapture log;
        // Success is expected despite the two bad frames. Each of them costs one log line, and one
        // usable frame remains in the cache.
        ASSERT_TRUE(cache->addSpriteFramesWithFile("format2.plist"));
        EXPECT_EQ(cache->spriteFrameByName("outside.png"), nullptr);
        EXPECT_EQ(cache->spriteFrameByName("broken.png"), nullptr);
        EXPECT_EQ(log.count("sprite sheet " + test::fixture("format2.plist") + ": frame 'outside.png' lies outside"),
                  1u);
        EXPECT_EQ(log.count("sprite sheet " + test::fixture("format2.plist") + ": frame 'broken.png' is not"), 1u);
        EXPECT_EQ(cache->getSpriteFrameCount(), 1u);
    }
    struct Case {
        const char* sheet;
        const char* line;
    };
    // Each row names a sheet that cannot be used and a fragment of the line it must log. For
    // cut.plist the fragment is no more than "line ", which leaves the parser's own wording open.
    const Case cases[] = {
        {"missing_texture.plist", "its texture"},       {"format9.plist", "unknown format 9"},
        {"noframes.plist", "no \"frames\" dictionary"}, {"array.plist", "the root is not a dictionary"},
        {"deep.plist", "nested deeper than 64 levels"}, {"entities.plist", "entity declarations are not allowed"},
        {"unknown.plist", "unknown element <thing>"},   {"cut.plist", "line "},
        {"nothere.plist", "cannot read the file"},      {"", "no sprite sheet named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        test::LogCapture log;
        EXPECT_FALSE(cache->addSpriteFramesWithFile(c.sheet));
        // A refused sheet must not be marked as loaded, or a later attempt would be taken for a
        // repeat and skip the reading.
        EXPECT_FALSE(cache->isSheetLoaded(c.sheet));
        // Has to be an ASSERT, because the failure message below reads the first log line and
        // would index an empty list.
        ASSERT_FALSE(log.all().empty());
        bool found = false;
        for (const std::string& line : log.all())
            found = found || line.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << log.all()[0];
    }
    // Still the one frame of format2.plist, so none of the refused sheets left frames behind.
    EXPECT_EQ(cache->getSpriteFrameCount(), 1u);
}

// The counts follow from the two sheets: two frames of format3.plist and three of run.plist make
// 5. Taking away run2.png and then the whole of format3.plist leaves run1.png and run10.png.
TEST_F(SpriteSheetTest, RemovingBySheetAndByName) {
    ASSERT_TRUE(cache->addSpriteFramesWithFile("format3.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("run.plist"));
    EXPECT_EQ(cache->getSpriteFrameCount(), 5u);
    cache->removeSpriteFrameByName("run2.png");
    // The sheet was loaded by its short name and is removed by its full path, so both spellings
    // must lead to the same entry. Its alias goes with it.
    cache->removeSpriteFramesFromFile(test::fixture("format3.plist"));
    EXPECT_FALSE(cache->isSheetLoaded("format3.plist"));
    EXPECT_EQ(cache->spriteFrameByName("alias.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);

    SpriteFrame* kept = cache->spriteFrameByName("run1.png");
    // The extra reference stands for a user of the frame and is what saves run1.png from the sweep
    // below.
    kept->retain();
    // References still waiting in the autorelease pool would make a frame look used. Draining
    // first leaves run10.png with no holder but the cache, so the sweep can drop it.
    engine::PoolManager::sharedPoolManager()->drainCurrent();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->spriteFrameByName("run1.png"), kept);
    EXPECT_EQ(cache->spriteFrameByName("run10.png"), nullptr);
    kept->release();
}

// Follows the callbacks of three requests through their order: a sheet that fails on reading
// answers at once, the others answer when their texture load has ended.
TEST_F(SpriteSheetTest, AsynchronousLoadAddsTheFramesWhenTheTextureIsIn) {
    std::vector<std::string> calls;
    // The callbacks write to calls by reference, so the vector must outlive the loads. The name
    // can be held as a plain pointer because string literals are passed.
    auto record = [&calls](const char* who) {
        return [&calls, who](bool loaded) { calls.push_back(std::string(who) + (loaded ? ":yes" : ":no")); };
    };
    cache->addSpriteFramesWithFileAsync("run.plist", record("run"));
    cache->addSpriteFramesWithFileAsync("missing_texture.plist", record("missing"));
    cache->addSpriteFramesWithFileAsync("array.plist", record("array")); // the sheet itself is read at once
    EXPECT_EQ(calls, std::vector<std::string>{"array:no"});
    EXPECT_EQ(cache->spriteFrameByName("run1.png"), nullptr);
    engine::TextureCache* textures = engine::TextureCache::sharedTextureCache();
    // No main loop runs here, so the scheduler is ticked by hand to let finished loads be
    // delivered. The 500 rounds of at least 2 ms bound the wait at roughly a second, so a stuck
    // load ends in a failed expectation instead of a hang.
    for (int i = 0; i < 500 && textures->getPendingLoadCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    }
    // The two texture loads answer in the order of their requests, after the sheet that failed at
    // once.
    EXPECT_EQ(calls, (std::vector<std::string>{"array:no", "run:yes", "missing:no"}));
    EXPECT_NE(cache->spriteFrameByName("run10.png"), nullptr);
    cache->addSpriteFramesWithFileAsync("run.plist", record("again"));
    // No tick stands between the request and this check: for a sheet that is already loaded the
    // callback runs before the call returns.
    EXPECT_EQ(calls.back(), "again:yes");
}

// The sheets' loads are callbacks of their texture's load; one before them may take what they need:
// the texture (which only the texture cache held, after a frame's drain) or the frame cache.
TEST_F(SpriteSheetTest, SheetsLoadWhenAnEarlierCallbackRemovedTheirTextureOrTheFrameCache) {
    engine::TextureCache* textures = engine::TextureCache::sharedTextureCache();
    std::vector<std::string> calls;
    textures->addImageAsync("sheet.png", [&](engine::Texture2D*) {
        textures->removeTextureForKey("sheet.png");
        calls.push_back("texture removed");
    });
    cache->addSpriteFramesWithFileAsync("run.plist", [&](bool loaded) {
        calls.push_back(loaded ? "run:yes" : "run:no");
        SpriteFrameCache::purgeSharedSpriteFrameCache();
    });
    cache->addSpriteFramesWithFileAsync("one.plist",
                                        [&](bool loaded) { calls.push_back(loaded ? "one:yes" : "one:no"); });
    ASSERT_NE(textures->addImage("sheet.png"), nullptr);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
    for (int i = 0; i < 500 && textures->getPendingLoadCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"texture removed", "run:yes", "one:yes"}));
    cache = SpriteFrameCache::sharedSpriteFrameCache();
    EXPECT_EQ(cache->spriteFrameByName("run1.png"), nullptr); // went with the purged cache
    SpriteFrame* frame = cache->spriteFrameByName("one.plist");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64u); // the frame holds the texture the cache let go
    EXPECT_EQ(textures->textureForKey("sheet.png"), nullptr);
}

// Corners come in the order bottom left, bottom right, top left, top right, with y growing upwards
// in vertices. Taking arrays of four by reference lets callers write the expected corners as a
// braced list.
void expectCorners(const Point (&actual)[4], const Point (&expected)[4], const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << what << " corner " << i;
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << what << " corner " << i;
    }
}

TEST_F(SpriteSheetTest, SpritesShowTheirFrameWithOffsetRotationAndFlips) {
    ASSERT_TRUE(cache->addSpriteFramesWithFile("format2.plist"));
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("f2.png");
    ASSERT_NE(sprite, nullptr);
    // A sprite takes the untrimmed size of the picture, 14 x 34, not the 10 x 30 that is stored in
    // the sheet.
    EXPECT_EQ(sprite->getContentSize(), Size(14, 34));
    EXPECT_EQ(sprite->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_TRUE(sprite->isFrameDisplayed(cache->spriteFrameByName("f2.png")));
    // The 10 x 30 picture sits centred in 14 x 34, moved by (2, -3).
    const SpriteQuad& quad = sprite->getQuad();
    // Left edge: (14 - 10) / 2 + 2 = 4, right edge 4 + 10 = 14. Bottom edge: (34 - 30) / 2 - 3 =
    // -1, top edge -1 + 30 = 29.
    expectCorners(quad.vertices, {{4, -1}, {14, -1}, {4, 29}, {14, 29}}, "vertices");
    // Stored turned clockwise as 30 x 10 at (20, 0) of the 64 x 32 texture.
    const float l = 20 / 64.f, r = 50 / 64.f, t = 0, b = 10 / 32.f;
    // Turning clockwise moves the picture's top edge to the right of the stored area and its left
    // edge to the top. So the bottom left corner reads (l, t) and the top left one (r, t).
    expectCorners(quad.texCoords, {{l, t}, {l, b}, {r, t}, {r, b}}, "rotated");
    // Flipping mirrors the offset too: (14 - 10) / 2 - 2 = 0, so the picture moves to 0..10. The
    // quad is held by reference and shows each change without being fetched again.
    sprite->setFlipX(true);
    expectCorners(quad.vertices, {{0, -1}, {10, -1}, {0, 29}, {10, 29}}, "flipped vertices");
    expectCorners(quad.texCoords, {{l, b}, {l, t}, {r, b}, {r, t}}, "flipped x");
    sprite->setFlipX(false);
    sprite->setFlipY(true);
    // With the x flip undone first, just the bottom and top pairs trade places compared with the
    // unflipped coordinates.
    expectCorners(quad.texCoords, {{r, t}, {r, b}, {l, t}, {l, b}}, "flipped y");

    // The colour a renderer multiplies in is premultiplied like the texture.
    sprite->setColor(engine::Color3B(255, 100, 0));
    // Each channel is scaled by opacity / 255: 255 * 51 / 255 = 51, 100 * 51 / 255 = 20, and 0
    // stays 0.
    sprite->setOpacity(51);
    EXPECT_EQ(quad.color.r, 51);
    EXPECT_EQ(quad.color.g, 20);
    EXPECT_EQ(quad.color.b, 0);
    EXPECT_EQ(quad.color.a, 51);

    SpriteFrame* shown = sprite->displayFrame();
    // The frame handed back describes the stored picture, so the flip that is still set on the
    // sprite does not show in it.
    EXPECT_EQ(shown->getRect(), Rect(20, 0, 10, 30));
    EXPECT_TRUE(shown->isRotated());
}

TEST_F(SpriteSheetTest, SpritesFromFilesRectanglesAndTextures) {
    engine::Director::sharedDirector()->setContentScaleFactor(2);
    engine::Sprite* whole = engine::Sprite::create("sheet.png");
    ASSERT_NE(whole, nullptr);
    // The 64 x 32 pixel texture measures 32 x 16 points at a factor of 2. Below, v is 1 at the
    // bottom corners and 0 at the top because texture rows count downwards.
    EXPECT_EQ(whole->getContentSize(), Size(32, 16));
    expectCorners(whole->getQuad().texCoords, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, "whole");

    // The rectangle is in points: u runs from 8 / 32 = 0.25 to 24 / 32 = 0.75, and v from 4 / 16 =
    // 0.25 to 12 / 16 = 0.75.
    engine::Sprite* part = engine::Sprite::create("sheet.png", Rect(8, 4, 16, 8));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getTexture(), whole->getTexture());
    EXPECT_EQ(part->getContentSize(), Size(16, 8));
    expectCorners(part->getQuad().texCoords, {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f}}, "part");
    part->setContentSize(Size(20, 10)); // the picture stays centred
    // Half of the added room goes to each side: (20 - 16) / 2 = 2 and (10 - 8) / 2 = 1, while the
    // picture itself stays 16 x 8.
    expectCorners(part->getQuad().vertices, {{2, 1}, {18, 1}, {2, 9}, {18, 9}}, "resized");

    // A sprite may exist without a texture. It has size zero until a frame is set, and then takes
    // over that frame's size.
    engine::Sprite* empty = engine::Sprite::create();
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
    empty->setDisplayFrame(whole->displayFrame());
    EXPECT_EQ(empty->getContentSize(), Size(32, 16));

    test::LogCapture log;
    // Creation reports failure by returning null. An unreadable file and an unknown frame name
    // each log one line that names what was asked for.
    EXPECT_EQ(engine::Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(engine::Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(engine::Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(log.count("image " + test::fixture("missing.png") + ": cannot read the file"), 1u);
    EXPECT_EQ(log.count("Sprite: no sprite frame named 'nope.png'"), 1u);
}

} // namespace
