// The sprite helpers (createSprite's search order and error codes, clipped sprites, frames and hit
// tests) and GImgAsyncLoader with its pool of pending sheets.
#include "GCommon/GImgAsyncLoader.h"
#include "GCommon/GSpriteHelpers.h"
#include "GCommon/WidgetScript.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "images/Fixtures.h"
#include "images/ImageWriters.h"

#include "engine/files/FileUtils.h"
#include "engine/images/TextureCache.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Rect;
using engine::Size;

// A sheet of one 6 x 4 frame named `frame` on sheet.png (which must lie beside it).
std::string oneFrameSheet(const std::string& frame, const std::string& texture = "sheet.png") {
    // The names go into the XML as they are, so they must not contain characters such as & or <.
    // The frame covers 6 x 4 pixels from the corner without offset or trimming, hence the 6 x 4
    // sprites expected below.
    return "<plist><dict><key>frames</key><dict><key>" + frame +
           "</key><dict><key>frame</key><string>{{0,0},{6,4}}</string><key>offset</key><string>{0,0}</string>"
           "<key>sourceSize</key><string>{6,4}</string></dict></dict><key>metadata</key><dict><key>format</key>"
           "<integer>2</integer><key>textureFileName</key><string>" +
           texture + "</string></dict></dict></plist>";
}

// 8 x 8 opaque RGBA8888 in a .pvr.ccz.
std::string pvrTexture() {
    // 32 bits a pixel make 8 * 8 * 4 = 256 bytes of pixel data, which must match the size given in
    // the header.
    return test::ccz(test::pvrV2(engine::pvr::kV2RGBA8888, 8, 8, 32, std::string(8 * 8 * 4, '\x7f')));
}

class SpriteHelpers : public testing::Test {
protected:
    // Package files come from the fixture directory and writable ones from a temporary directory.
    // GoogleTest builds a new fixture object for each test, so no test sees files written by
    // another.
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
        files->setResourceRoot(test::fixtureDir());
        files->setWritablePath(m_writable.path());
    }
    // The loader goes first because it works with both caches. Purging them afterwards makes the
    // next test load its images anew instead of finding them cached, which would change when
    // handlers are called.
    void TearDown() override {
        VELD::GImgAsyncLoader::releaseInst();
        engine::SpriteFrameCache::purgeSharedSpriteFrameCache();
        engine::TextureCache::purgeSharedTextureCache();
    }
    const test::TempDir& writable() const { return m_writable; }

private:
    test::TempDir m_writable;
};

TEST_F(SpriteHelpers, CreateSpriteSearchOrder) {
    writable().write("sheet.png", test::readAll(test::fixture("sheet.png")));
    // The frame carries the name of the sheet file itself, because createSprite looks up the frame
    // by the path it was given. The run.plist case below shows the failure when no frame has that
    // name.
    writable().write("mine.plist", oneFrameSheet("mine.plist"));
    // The package's rgba.png is 3 x 2 and this replacement 100 x 50, so the sprite's size tells
    // which of the two was loaded.
    writable().write("rgba.png", test::readAll(test::fixture("clip.png"))); // an updated rgba.png
    writable().write("tex.pvr.ccz", pvrTexture());
    writable().write("photo.jpg", test::jpeg(5, 7, std::vector<uint8_t>(5 * 7 * 3, 100)));
    const std::string w = writable().path();
    const struct {
        const char* path;
        // 0 means that the kind of file was recognised, not that a sprite exists: missing.png
        // gives 0 and a null sprite. Callers have to check the pointer too.
        int err;
        Size size; // 0 x 0: no sprite
        std::string logged;
    } cases[] = {
        {nullptr, -1, {}, ""},
        {"", -2, {}, ""}, // not a null path: every step fails
        {"readme.txt", -2, {}, ""},
        {"mine.plist", 0, {6, 4}, w + "mine.plist"}, // a sheet of the writable directory
        {"rgba.png", 0, {100, 50}, w + "rgba.png"},  // the writable copy before the package's
        {"tex.pvr.ccz", 0, {8, 8}, w + "tex.pvr.ccz"},
        {"photo.jpg", 0, {5, 7}, w + "photo.jpg"},
        {"one.plist", 0, {6, 4}, ""}, // a sheet of the package
        {"rgb.png", 0, {2, 2}, ""},
        {"missing.png", 0, {}, ""}, // recognised, but nothing loads
        {"missing.pvr.ccz", 0, {}, ""},
        {"run.plist", -2, {}, ""}, // the sheet has no frame "run.plist"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        test::LogCapture log;
        // 99 is none of the expected codes, so a call that left err untouched would be noticed.
        int err = 99;
        engine::Sprite* sprite = VELD::createSprite(c.path, err);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(sprite ? sprite->getContentSize() : Size(), c.size);
        // The log line appears only when the file came from the writable directory, exactly once
        // and with its full path.
        EXPECT_EQ(log.count("_write_path ===> "), c.logged.empty() ? 0u : 1u);
        if (!c.logged.empty()) {
            EXPECT_EQ(log.count("_write_path ===> " + c.logged), 1u);
        }
    }
}

TEST_F(SpriteHelpers, ClippedAndTextureSprites) {
    // A negative or NaN size means the full size of the image, here 100 x 50, and a negative or
    // NaN position means 0. A size is limited to that of the image, not to what is left after the
    // offset: {5, 5, 500, 60} gives 100 x 50 starting at (5, 5).
    const struct {
        float x, y, w, h;
        Rect shown;
    } cases[] = {
        {-1, -1, -1, -1, {0, 0, 100, 50}},
        {10, 10, -1, -1, {10, 10, 100, 50}},
        {0, 0, 20, 10, {0, 0, 20, 10}},
        {5, 5, 500, 60, {5, 5, 100, 50}},
        {std::nanf(""), 0, std::nanf(""), 5, {0, 0, 100, 5}},
    };
    for (const auto& c : cases) {
        engine::Sprite* sprite = VELD::createSpriteWithClip("clip.png", c.x, c.y, c.w, c.h);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTextureRect(), c.shown);
    }
    EXPECT_EQ(VELD::createSpriteWithClip("missing.png", -1, -1, -1, -1), nullptr);
    EXPECT_EQ(VELD::createSpriteWithClip(nullptr, -1, -1, -1, -1), nullptr);

    int err = 99;
    engine::Texture2D* texture = engine::TextureCache::sharedTextureCache()->addImage("rgba.png");
    engine::Sprite* whole = VELD::createSpriteFromData(texture, err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(3, 2));
    // err still holds 0 from the call before, so the -1 checked next must have been written by
    // this one.
    EXPECT_EQ(VELD::createSpriteFromData(nullptr, err), nullptr);
    EXPECT_EQ(err, -1);
}

TEST(SpriteFrames, GetRectAndIsTouchItem) {
    engine::Node* node = engine::Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    node->setScale(2); // neither the frame nor the hit test scale
    // With the anchor in the middle, the corner is 100 - 40 / 2 = 80 across and 100 - 20 / 2 = 90
    // up. The scale of 2 would have doubled the size if it counted.
    EXPECT_EQ(VELD::getRect(node), Rect(80, 90, 40, 20));
    node->setScale(1);
    EXPECT_TRUE(VELD::isTouchItem(node, 80, 90));   // its local (0, 0)
    EXPECT_TRUE(VELD::isTouchItem(node, 120, 110)); // its local (40, 20)
    // 120.5 - 80 = 40.5 lies just past the width of 40, while the two corners above count as
    // inside.
    EXPECT_FALSE(VELD::isTouchItem(node, 120.5f, 100));
    EXPECT_FALSE(VELD::isTouchItem(nullptr, 0, 0));
    EXPECT_EQ(VELD::getRect(nullptr), Rect());
}

// Records the loader's handler calls: (handler, name), then runs what the handler is to do.
struct LoadRecorder {
    LoadRecorder() {
        current() = this;
        VELD::WidgetEvents events{};
        events.imageLoaded = [](int handler, const char* name) {
            LoadRecorder* recorder = current();
            recorder->calls.emplace_back(handler, name);
            auto action = recorder->actions.find(handler);
            if (action != recorder->actions.end())
                action->second();
        };
        VELD::setWidgetEvents(events);
    }
    ~LoadRecorder() { current() = nullptr; }
    static LoadRecorder*& current() {
        static LoadRecorder* recorder = nullptr;
        return recorder;
    }
    std::vector<std::pair<int, std::string>> calls;
    std::map<int, std::function<void()>> actions; // by handler
};

// Frames until `count` handler calls have come (the loader thread takes real time), at most 5 s.
void framesUntil(test::Stage& stage, const LoadRecorder& recorder, size_t count) {
    // Each round runs a frame, which can deliver finished loads, and then sleeps to give the
    // loader thread time. If the calls never come, the loop simply ends and the caller's own
    // expectations fail.
    for (int i = 0; i < 1000 && recorder.calls.size() < count; ++i) {
        stage.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

using Calls = std::vector<std::pair<int, std::string>>;

TEST_F(SpriteHelpers, LoaderCallsOnceForEachImageThatLoads) {
    test::Stage stage;
    LoadRecorder recorder;
    VELD::GImgAsyncLoader* loader = VELD::GImgAsyncLoader::sharedInst();
    EXPECT_EQ(loader, VELD::GImgAsyncLoader::sharedInst());
    loader->addImageAsync("rgba.png", 1);
    loader->addImageAsync("garbage.png", 2); // never loads: never called
    // The first load of an image must not call its handler from inside addImageAsync.
    EXPECT_TRUE(recorder.calls.empty());
    framesUntil(stage, recorder, 1);
    // The extra frames leave room for a wrong second call, or one for garbage.png, to show up.
    stage.frames(5);
    EXPECT_EQ(recorder.calls, (Calls{{1, "rgba.png"}}));
    loader->addImageAsync("rgba.png", 3); // cached: at once, each time
    loader->addImageAsync("rgba.png", 3);
    // One call from the first load and two from the cached requests; equal requests are not
    // merged.
    EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(SpriteHelpers, LoaderLoadsTheWritableCopyAndCallsWithTheNameGiven) {
    test::Stage stage;
    LoadRecorder recorder;
    writable().write("fresh.png", test::readAll(test::fixture("clip.png"))); // only in the writable directory
    writable().write("rgba.png", test::readAll(test::fixture("clip.png")));  // an update of the packaged 3 x 2
    VELD::GImgAsyncLoader* loader = VELD::GImgAsyncLoader::sharedInst();
    loader->addImageAsync("fresh.png", 1);
    loader->addImageAsync("rgba.png", 2);
    framesUntil(stage, recorder, 2);
    EXPECT_EQ(recorder.calls, (Calls{{1, "fresh.png"}, {2, "rgba.png"}}));
    engine::TextureCache* cache = engine::TextureCache::sharedTextureCache();
    engine::Texture2D* updated = cache->textureForKey(writable().path() + "rgba.png");
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->getContentSize(), Size(100, 50)); // what createSprite shows for the name
    EXPECT_EQ(cache->textureForKey("rgba.png"), nullptr);
    loader->addImageAsync("rgba.png", 3); // the writable copy is cached: at once
    EXPECT_EQ(recorder.calls.back(), std::make_pair(3, std::string("rgba.png")));
}

TEST_F(SpriteHelpers, SheetsWaitInThePoolForTheirTextures) {
    test::Stage stage;
    LoadRecorder recorder;
    VELD::GImgAsyncLoader* loader = VELD::GImgAsyncLoader::sharedInst();
    VELD::GFrameCacheNode_Manager* pool = VELD::GFrameCacheNode_Manager::sharedInst();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::sharedSpriteFrameCache();
    loader->addSpriteFramesWithFileAsync("run.plist", 1);
    // The node holds the sheet while its texture loads. The frames enter the cache only
    // afterwards, and the node then goes back to the pool.
    EXPECT_EQ(pool->getInUseCount(), 1u);
    EXPECT_EQ(cache->spriteFrameByName("run1.png"), nullptr);
    framesUntil(stage, recorder, 1);
    EXPECT_EQ(recorder.calls, (Calls{{1, "run.plist"}}));
    EXPECT_NE(cache->spriteFrameByName("run1.png"), nullptr);
    EXPECT_EQ(pool->getInUseCount(), 0u);

    loader->addSpriteFramesWithFileAsync("run.plist", 2); // loaded: at once, no node taken
    EXPECT_EQ(recorder.calls.back(), std::make_pair(2, std::string("run.plist")));
    loader->addSpriteFramesWithFileAsync("one.plist", 3); // its texture is cached: at once
    EXPECT_EQ(recorder.calls.back(), std::make_pair(3, std::string("one.plist")));
    loader->addSpriteFramesWithFileAsync("format1.plist", 4); // the free node is taken again
    EXPECT_EQ(pool->getNodeCount(), 1u);
    // The only node is busy with format1.plist, so the pool has to grow to two.
    loader->addSpriteFramesWithFileAsync("sub/inner.plist", 5);
    EXPECT_EQ(pool->getNodeCount(), 2u);
    EXPECT_EQ(pool->getInUseCount(), 2u);
    // The calls are counted from the start of the test: handlers 1 to 3 have already run, and this
    // waits for 4 and 5.
    framesUntil(stage, recorder, 5);
    EXPECT_EQ(pool->getInUseCount(), 0u);
    loader->addSpriteFramesWithFileAsync("missing_texture.plist", 6); // its texture fails: never called
    loader->addSpriteFramesWithFileAsync("nothere.plist", 7);
    stage.frames(20);
    // The count is still 5, so neither the sheet without its texture nor the sheet that does not
    // exist reached its handler.
    EXPECT_EQ(recorder.calls.size(), 5u);
}

TEST_F(SpriteHelpers, SheetsOfTheWritableDirectoryAndLongPaths) {
    test::Stage stage;
    LoadRecorder recorder;
    // Far longer than the 63 bytes a pending load once kept of its sheet's path.
    const std::string folder = "a-folder-whose-name-alone-is-longer-than-sixty-three-bytes-of-any-path/";
    writable().write(folder + "sheet.png", test::readAll(test::fixture("sheet.png")));
    // write returns the full path of the new file, which is also the name the handler is expected
    // to receive.
    const std::string sheet = writable().write(folder + "long.plist", oneFrameSheet("long.png"));
    // The name is one letter short of the right one. Its frame must stay out of the cache, which
    // would not hold if the sheet were read under a shortened path.
    writable().write(folder + "lon.plist", oneFrameSheet("decoy.png"));
    VELD::GImgAsyncLoader::sharedInst()->addSpriteFramesWithFileAsync((folder + "long.plist").c_str(), 1);
    framesUntil(stage, recorder, 1);
    EXPECT_EQ(recorder.calls, (Calls{{1, sheet}})); // the writable copy's full path
    EXPECT_NE(engine::SpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("long.png"), nullptr);
    EXPECT_EQ(engine::SpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("decoy.png"), nullptr);
}

TEST_F(SpriteHelpers, PvrTexturesLoadOnTheGLThreadOneAFrame) {
    test::Stage stage;
    LoadRecorder recorder;
    writable().write("tex.pvr.ccz", pvrTexture());
    writable().write("a.plist", oneFrameSheet("pa.png", "tex.pvr.ccz"));
    writable().write("b.plist", oneFrameSheet("pb.png", "TEX.PVR.ccz")); // the name is compared in lower case
    // Both spellings are written, so the two sheets find their texture even on a file system that
    // tells upper and lower case apart.
    writable().write("TEX.PVR.ccz", pvrTexture());
    VELD::GImgAsyncLoader* loader = VELD::GImgAsyncLoader::sharedInst();
    loader->addSpriteFramesWithFileAsync("a.plist", 1);
    loader->addSpriteFramesWithFileAsync("b.plist", 2);
    // Both textures wait in the loader's own queue, and each frame takes one in the order of the
    // requests. The test can therefore count exact frames instead of waiting for the loader
    // thread.
    EXPECT_EQ(loader->getQueuedTextureCount(), 2u);
    EXPECT_TRUE(recorder.calls.empty());
    stage.frames(1);
    EXPECT_EQ(recorder.calls, (Calls{{1, writable().path() + "a.plist"}}));
    stage.frames(1);
    EXPECT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(loader->getQueuedTextureCount(), 0u);
}

TEST_F(SpriteHelpers, ReleaseDropsWhatIsOnItsWay) {
    test::Stage stage;
    LoadRecorder recorder;
    writable().write("tex.pvr.ccz", pvrTexture());
    writable().write("a.plist", oneFrameSheet("pa.png", "tex.pvr.ccz"));
    VELD::GImgAsyncLoader* loader = VELD::GImgAsyncLoader::sharedInst();
    // One load of each kind is started: a plain image, a sheet with a PNG texture and a sheet
    // whose texture waits in the queue.
    loader->addImageAsync("rgb.png", 1);
    loader->addSpriteFramesWithFileAsync("run.plist", 2);
    loader->addSpriteFramesWithFileAsync("a.plist", 3);
    // The pointer loader must not be used after this call.
    VELD::GImgAsyncLoader::releaseInst();
    // Forty rounds of 5 ms give the loader thread at least 200 ms to finish what it had begun, so
    // a late result would have time to reach a handler.
    for (int i = 0; i < 40; ++i) {
        stage.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(recorder.calls.empty());
    // The texture cache must not keep count of the dropped loads as still pending.
    EXPECT_EQ(engine::TextureCache::sharedTextureCache()->getPendingLoadCount(), 0u);
}

// Handlers that take what the loads after them need: the texture (which only the texture cache
// held, after a frame's drain), the loader itself, and a handler that asks for more.
TEST_F(SpriteHelpers, HandlersThatRemoveWhatTheNextLoadNeeds) {
    test::Stage stage;
    LoadRecorder recorder;
    engine::TextureCache* textures = engine::TextureCache::sharedTextureCache();
    VELD::GImgAsyncLoader* loader = VELD::GImgAsyncLoader::sharedInst();
    recorder.actions[1] = [textures] { textures->removeTextureForKey("sheet.png"); };
    loader->addImageAsync("sheet.png", 1);
    loader->addSpriteFramesWithFileAsync("run.plist", 2);
    ASSERT_NE(textures->addImage("sheet.png"), nullptr);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
    framesUntil(stage, recorder, 2);
    EXPECT_EQ(recorder.calls, (Calls{{1, "sheet.png"}, {2, "run.plist"}}));
    engine::SpriteFrame* frame = engine::SpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("run1.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64u);

    // Released by a handler: the loads still on their way call nothing, on either path.
    recorder.calls.clear();
    recorder.actions[3] = [] { VELD::GImgAsyncLoader::releaseInst(); };
    loader->addImageAsync("rgb.png", 3);
    loader->addImageAsync("rgb.png", 4);
    loader->addSpriteFramesWithFileAsync("format1.plist", 5); // decoded after rgb.png
    for (int i = 0; i < 1000 && textures->getPendingLoadCount() > 0; ++i) {
        stage.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(textures->getPendingLoadCount(), 0u);
    EXPECT_EQ(recorder.calls, (Calls{{3, "rgb.png"}}));

    writable().write("tex.pvr.ccz", pvrTexture());
    writable().write("a.plist", oneFrameSheet("pa.png", "tex.pvr.ccz"));
    writable().write("b.plist", oneFrameSheet("pb.png", "tex.pvr.ccz"));
    const std::string a = writable().path() + "a.plist";
    loader = VELD::GImgAsyncLoader::sharedInst();
    recorder.calls.clear();
    recorder.actions[6] = [] { VELD::GImgAsyncLoader::releaseInst(); };
    loader->addSpriteFramesWithFileAsync("a.plist", 6);
    loader->addSpriteFramesWithFileAsync("b.plist", 7);
    stage.frames(3);
    EXPECT_EQ(recorder.calls, (Calls{{6, a}}));

    // A handler of the frame step asks for another sheet of that step: it loads a frame later.
    engine::SpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(a);
    loader = VELD::GImgAsyncLoader::sharedInst();
    recorder.calls.clear();
    recorder.actions[8] = [] { VELD::GImgAsyncLoader::sharedInst()->addSpriteFramesWithFileAsync("b.plist", 9); };
    loader->addSpriteFramesWithFileAsync("a.plist", 8);
    stage.frames(1);
    EXPECT_EQ(recorder.calls, (Calls{{8, a}}));
    stage.frames(1);
    EXPECT_EQ(recorder.calls, (Calls{{8, a}, {9, writable().path() + "b.plist"}}));
    EXPECT_EQ(loader->getQueuedTextureCount(), 0u);
}

} // namespace
