// The widgets' figures: createSprite of a frame already in the cache, called from Lua; the frame
// loop at 24 frames per second while GImgAsyncLoader brings in 50 images for Lua handlers; and an
// insertion into a GTextInput that holds 1,024 characters (with the once-a-frame label refresh
// measured beside it).
#include "FrameLoop.h"
#include "GCommon/GImgAsyncLoader.h"
#include "GCommon/GTextInput.h"
#include "PngWriter.h"
#include "luahost/GLuaExt.h"
#include "script/Registration.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/images/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void quiet(std::string_view) {}

// A side x side RGBA picture with gradients and noise, as PNG.
std::string pngFile(unsigned side) {
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    uint32_t noise = 12345;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * side + x) * 4];
            p[0] = static_cast<uint8_t>(x / 4);
            p[1] = static_cast<uint8_t>(y / 4);
            p[2] = static_cast<uint8_t>(((x ^ y) & 0xFF) / 2 + (noise >> 28));
            p[3] = 255;
        }
    return bench::encodePng(pixels, side, side);
}

// A game folder and a writable directory in /tmp, a running scene, and the Lua host with every
// script module.
struct Game {
    Game() {
        char resources[] = "/tmp/veld-bench-XXXXXX";
        char writable[] = "/tmp/veld-bench-XXXXXX";
        if (!mkdtemp(resources) || !mkdtemp(writable))
            abort();
        root = std::string(resources) + "/";
        writableRoot = std::string(writable) + "/";
        engine::setLogSink(quiet);
        engine::FileUtils::sharedFileUtils()->setResourceRoot(root);
        engine::FileUtils::sharedFileUtils()->setWritablePath(writableRoot);
        engine::GLView::sharedOpenGLView()->setFrameSize(960, 640);
        engine::GLView::sharedOpenGLView()->setDesignResolutionSize(480, 320);
        director = engine::Director::sharedDirector();
        director->setOpenGLView(engine::GLView::sharedOpenGLView());
        director->enableRetinaDisplay(true);
        director->setAnimationInterval(1.0 / 24);
        director->startAnimation();
        scene = engine::Scene::create();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop();
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
    }
    ~Game() {
        VELD::GImgAsyncLoader::releaseInst();
        VELD::GLuaExt::releaseLuaEngine();
        engine::SpriteFrameCache::purgeSharedSpriteFrameCache();
        engine::TextureCache::purgeSharedTextureCache();
        engine::setLogSink(nullptr);
        std::system(("rm -rf '" + root + "' '" + writableRoot + "'").c_str());
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root + name, std::ios::binary) << bytes;
    }
    void run(const char* code) const {
        if (luaL_dostring(L, code) != 0)
            abort();
    }
    std::string root, writableRoot;
    engine::Director* director;
    engine::Scene* scene;
    lua_State* L;
};

// createSprite("bench.plist"): the sheet is loaded, so the call finds no writable copy, filters the
// path, finds the sheet loaded and makes a sprite of its frame. 1,000 calls a Lua loop; the sprites
// are freed at the end of each batch, as the frame's pool drain would.
void CreateSpriteCachedFrame_FromLua(benchmark::State& state) {
    Game game;
    game.write("sheet.png", pngFile(64));
    game.write("bench.plist", "<plist><dict><key>frames</key><dict><key>bench.plist</key><dict><key>frame</key>"
                              "<string>{{0,0},{32,32}}</string><key>offset</key><string>{0,0}</string>"
                              "<key>sourceSize</key><string>{32,32}</string></dict></dict><key>metadata</key>"
                              "<dict><key>format</key><integer>2</integer><key>textureFileName</key>"
                              "<string>sheet.png</string></dict></dict></plist>");
    game.run("assert(createSprite('bench.plist')) "
             "function makeSprites(n) for i = 1, n do local s, err = createSprite('bench.plist') end end");
    constexpr int kBatch = 1000;
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (auto _ : state) {
        auto start = Clock::now();
        lua_getglobal(game.L, "makeSprites");
        lua_pushnumber(game.L, kBatch);
        if (lua_pcall(game.L, 1, 0, 0) != 0)
            abort();
        engine::PoolManager::sharedPoolManager()->drainCurrent();
        spent += Clock::now() - start;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["us_per_call"] =
        std::chrono::duration<double, std::micro>(spent).count() / (double(state.iterations()) * kBatch);
    state.counters["goal_us"] = 5;
}
BENCHMARK(CreateSpriteCachedFrame_FromLua)->Unit(benchmark::kMicrosecond);

// The real frame loop at 24 frames per second: a script asks for 50 images of 512 x 512 at once
// with GImgAsyncLoader:addImageAsync, and every frame's duration is recorded until the last handler
// has run.
void FrameLoopWhile50ImagesLoad_GImgAsyncLoader(benchmark::State& state) {
    Game game;
    constexpr int kImages = 50;
    const std::string picture = pngFile(512);
    for (int i = 0; i < kImages; ++i)
        game.write("image" + std::to_string(i) + ".png", picture);
    using Clock = std::chrono::steady_clock;
    bench::FrameTimes times;
    auto loaded = [&game] {
        lua_getglobal(game.L, "loaded");
        const double count = lua_tonumber(game.L, -1);
        lua_pop(game.L, 1);
        return count;
    };
    for (auto _ : state) {
        game.run("calls = {} loaded = 0 "
                 "local function done(name) calls[name] = (calls[name] or 0) + 1 loaded = loaded + 1 end "
                 "for i = 0, 49 do GImgAsyncLoader:sharedInst():addImageAsync('image' .. i .. '.png', done) end");
        auto begin = Clock::now();
        bench::runFramesUntil(
            game.director, [&] { return loaded() >= kImages || times.frames > 24 * 60; }, times);
        state.counters["all_loaded_s"] = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    // Each image's handler exactly once.
    game.run("once = 0 for _, n in pairs(calls) do if n == 1 then once = once + 1 end end");
    lua_getglobal(game.L, "once");
    state.counters["handlers_called_once"] = lua_tonumber(game.L, -1);
    lua_pop(game.L, 1);
    state.counters["frames"] = static_cast<double>(times.frames);
    state.counters["worst_frame_ms"] = times.worstMs;
    state.counters["mean_frame_ms"] = times.totalMs / double(times.frames);
    state.counters["frames_over_41.7ms"] = static_cast<double>(times.late);
}
BENCHMARK(FrameLoopWhile50ImagesLoad_GImgAsyncLoader)->Unit(benchmark::kMillisecond)->Iterations(1);

// A field on stage holding 1,024 characters (and its cursor mark) takes one more; every 512
// insertions it is set back to 1,024 (outside the timing).
void TextInputInsertInto1024Chars(benchmark::State& state) {
    Game game;
    VELD::GTextInput* field = VELD::GTextInput::create("", {300, 200}, 0, "", 16);
    field->setLimit(4096);
    game.scene->addChild(field);
    const std::string base(1024, 'a');
    int inserted = 0;
    field->setString(base);
    for (auto _ : state) {
        field->insertText("\xC3\xA9", 2);
        if (++inserted == 512) {
            state.PauseTiming();
            field->setString(base);
            inserted = 0;
            state.ResumeTiming();
        }
    }
    state.counters["goal_us"] = 20;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextInputInsertInto1024Chars)->Unit(benchmark::kMicrosecond);

// What the frame then pays once, however many insertions it brought: the label of 1,024
// characters laid out and rendered again.
void TextInputLabelRefresh1024Chars(benchmark::State& state) {
    Game game;
    VELD::GTextInput* field = VELD::GTextInput::create("", {300, 200}, 0, "", 16);
    field->setLimit(4096);
    std::string text(1024, 'a');
    for (size_t i = 7; i < text.size(); i += 8)
        text[i] = ' ';
    for (auto _ : state)
        field->setString(text);
}
BENCHMARK(TextInputLabelRefresh1024Chars)->Unit(benchmark::kMicrosecond);

} // namespace
