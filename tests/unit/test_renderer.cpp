// The GLES2 renderer on a headless llvmpipe context: where nodes land (the scene graph's own
// transforms), scissor clipping and its nesting, batching, textures too large for the GL, shaders
// that fail, textures that die, render textures read back, screenshots' row order, and a window that
// cannot take the frame.
#include "TestSupport.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderer.h"
#include "engine/gl/PngFile.h"
#include "engine/images/Texture2D.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScissorClipping.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
using engine::gl::GLContext;
using engine::gl::GLRenderer;

// A headless context and a renderer set on the director; a 480 x 320 frame showing the design
// resolution one point to a pixel, content scale 1.
class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::string error;
        context = GLContext::createHeadless(error);
        ASSERT_TRUE(context) << error;
        start(GLRenderer::Options());
    }
    // A renderer on the headless context, or on `on` (which must outlive it).
    void start(const GLRenderer::Options& options, GLContext* on = nullptr) {
        if (scene)
            scene->release();
        renderer.reset();
        renderer = GLRenderer::create(on ? on : context.get(), options);
        ASSERT_TRUE(renderer);
        Director::sharedDirector()->setRenderer(renderer.get());
        Director::sharedDirector()->setContentScaleFactor(1);
        GLView* view = GLView::sharedOpenGLView();
        view->setDesignResolutionSize(480, 320);
        view->setFrameSize(480, 320);
        scene = Scene::create();
        scene->retain();
    }
    void TearDown() override {
        if (scene)
            scene->release();
        PoolManager::sharedPoolManager()->drainCurrent();
        renderer.reset();
        Director::sharedDirector()->setRenderer(nullptr);
    }

    // Draws the scene and returns the frame's pixel at (x, y) from the bottom-left.
    Color4B pixel(int x, int y) {
        if (drawn.empty()) {
            renderer->drawScene(scene);
            EXPECT_TRUE(renderer->readFrame(drawn, width, height));
        }
        const uint8_t* p = &drawn[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    void redraw() { drawn.clear(); }

    LayerColor* layer(Node* parent, const Color4B& color, float x, float y, float w, float h, int z = 0) {
        LayerColor* layer = LayerColor::create(color, w, h);
        layer->setPosition(x, y);
        parent->addChild(layer, z);
        return layer;
    }

    std::unique_ptr<GLContext> context;
    std::unique_ptr<GLRenderer> renderer;
    Scene* scene = nullptr;
    std::vector<uint8_t> drawn;
    int width = 0, height = 0;
};

bool same(const Color4B& a, const Color4B& b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

#define EXPECT_COLOR(actual, expected)                                                                                 \
    do {                                                                                                               \
        Color4B a_ = (actual), e_ = (expected);                                                                        \
        EXPECT_TRUE(same(a_, e_)) << "got " << int(a_.r) << "," << int(a_.g) << "," << int(a_.b) << " want "           \
                                  << int(e_.r) << "," << int(e_.g) << "," << int(e_.b);                                \
    } while (0)

const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kWhite(255, 255, 255, 255);

Texture2D* solidTexture(unsigned width, unsigned height, const Color4B& color) {
    Image image;
    image.width = width;
    image.height = height;
    for (size_t i = 0; i < size_t(width) * height; ++i)
        image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b, color.a});
    return Texture2D::createWithImage(std::move(image));
}

TEST_F(Renderer, NodesLandWhereTheirWorldTransformSays) {
    // A turned, scaled parent with a child whose anchor is its centre: the pixel under the world
    // point of the child's centre shows the child; the letterbox of a wider frame stays black.
    LayerColor* parent = layer(scene, kBlue, 200, 100, 100, 60);
    parent->setRotation(30);
    parent->setScale(1.5f);
    LayerColor* child = layer(parent, kRed, 50, 30, 20, 20);
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint({0.5f, 0.5f});
    child->setRotation(-10);
    Point centre = child->convertToWorldSpace({10, 10});
    Point parentCorner = parent->convertToWorldSpace({5, 5});
    EXPECT_COLOR(pixel(int(centre.x), int(centre.y)), kRed);
    EXPECT_COLOR(pixel(int(parentCorner.x), int(parentCorner.y)), kBlue);
    EXPECT_COLOR(pixel(5, 5), kBlack);

    GLView::sharedOpenGLView()->setFrameSize(960, 800); // scale 2, 80 pixels of bars top and bottom
    redraw();
    Point pixels = GLView::sharedOpenGLView()->designToFramePixels(centre);
    EXPECT_COLOR(pixel(int(pixels.x), int(pixels.y)), kRed);
    EXPECT_EQ(width, 960);
    EXPECT_COLOR(pixel(400, 40), kBlack);
    EXPECT_COLOR(pixel(400, 760), kBlack);
}

// A window in name only, on the headless context: its size and whether its back buffer outlives a
// swap are the test's to say. The renderer draws straight into a window only when both fit, so
// here the frame must be drawn off-screen (the copy into the window lands nowhere).
class PretendWindow : public GLContext {
public:
    PretendWindow(GLContext* inner, int width, int height, bool keeps)
        : m_inner(inner), m_width(width), m_height(height), m_keeps(keeps) {}
    Kind kind() const override { return Kind::Window; }
    int windowWidth() const override { return m_width; }
    int windowHeight() const override { return m_height; }
    bool keepsFrameAfterSwap() const override { return m_keeps; }
    void swapBuffers() override { m_inner->swapBuffers(); }
    bool recreate() override { return m_inner->recreate(); }

private:
    GLContext* m_inner;
    int m_width, m_height;
    bool m_keeps;
};

TEST_F(Renderer, AWindowThatCannotTakeTheFrameGetsItDrawnOffScreen) {
    struct Case {
        const char* what;
        int width, height;
        bool keeps;
    };
    for (const Case& c : {Case{"the back buffer is not kept over a swap", 480, 320, false},
                          Case{"the window is another size than the frame", 400, 300, true}}) {
        SCOPED_TRACE(c.what);
        PretendWindow window(context.get(), c.width, c.height, c.keeps);
        start(GLRenderer::Options(), &window);
        layer(scene, kGreen, 100, 100, 50, 50);
        redraw();
        EXPECT_COLOR(pixel(120, 120), kGreen);
        EXPECT_EQ(width, 480);
        renderer->present();
        redraw();
        std::vector<uint8_t> after;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readFrame(after, w, h)); // the frame is still there after the swap
        EXPECT_EQ(w, 480);
        EXPECT_EQ(after[(size_t(320 - 1 - 120) * 480 + 120) * 4 + 1], 255);
        renderer.reset();
    }
}

// A node that clips to a fixed box: nested like a scroll view, or replacing like the scissor layer
// of the widgets (its box replaces an enclosing one, and the test is off after it).
class Clip : public Node, public ScissorClipping {
public:
    Clip(Nesting nesting, const ScissorBox& box) : m_nesting(nesting), m_box(box) {}
    bool scissorBox(ScissorBox& out) const override {
        out = m_box;
        return true;
    }
    Nesting scissorNesting() const override { return m_nesting; }

private:
    Nesting m_nesting;
    ScissorBox m_box;
};

Clip* addClip(Node* parent, ScissorClipping::Nesting nesting, const ScissorBox& box, int z = 0) {
    Clip* clip = new Clip(nesting, box);
    parent->addChild(clip, z);
    clip->release();
    return clip;
}

TEST_F(Renderer, ScissorBoxesNestOrReplace) {
    // Outer clip 100..300 x 100..200. Inside it: a nested clip reaching to the right
    // (200..400), then a replacing one (0..60 high), then a full-frame layer of the outer.
    using Nesting = ScissorClipping::Nesting;
    Clip* outer = addClip(scene, Nesting::Nested, {100, 100, 200, 100});
    layer(addClip(outer, Nesting::Nested, {200, 0, 200, 320}), kRed, 0, 0, 480, 320);
    layer(addClip(outer, Nesting::Replacing, {0, 0, 60, 60}, 1), kGreen, 0, 0, 480, 320);

    // Drawn after the replacing clip by the outer one: not clipped at all any more.
    layer(outer, Color4B(0, 0, 255, 128), 0, 250, 480, 20, 2);

    EXPECT_COLOR(pixel(250, 150), kRed);   // inside both
    EXPECT_COLOR(pixel(350, 150), kBlack); // inside the nested box only
    EXPECT_COLOR(pixel(150, 150), kBlack); // inside the outer box only: nothing drawn there
    EXPECT_COLOR(pixel(30, 30), kGreen);   // the replacing box, outside the outer one
    EXPECT_COLOR(pixel(150, 80), kBlack);  // outside every box
    EXPECT_COLOR(pixel(400, 260), Color4B(0, 0, 128, 255));
}

TEST_F(Renderer, OverlayIsDrawnAboveTheSceneUntilRemoved) {
    // The scene's top child is red over the whole frame; the overlay, a node no scene holds, covers
    // the left half in half-transparent green, in the scene's coordinates.
    layer(scene, kRed, 0, 0, 480, 320, 100);
    Node* overlay = Node::create();
    layer(overlay, Color4B(0, 255, 0, 128), 0, 0, 240, 320);
    renderer->setOverlay(overlay);
    PoolManager::sharedPoolManager()->drainCurrent(); // the renderer holds it
    EXPECT_COLOR(pixel(100, 160), Color4B(127, 128, 0, 255));
    EXPECT_COLOR(pixel(400, 160), kRed);

    renderer->setOverlay(nullptr);
    redraw();
    EXPECT_COLOR(pixel(100, 160), kRed);
}

TEST_F(Renderer, SpritesOfOneTextureAndBlendAreOneDrawCall) {
    Texture2D* sheet = solidTexture(64, 64, kWhite);
    Texture2D* other = solidTexture(8, 8, kRed);
    for (int i = 0; i < 2000; ++i) {
        Sprite* sprite = Sprite::createWithTexture(sheet, Rect(float(i % 4) * 16, 0, 16, 16));
        sprite->setPosition(float(i % 480), float(i % 320));
        scene->addChild(sprite);
    }
    renderer->drawScene(scene);
    EXPECT_EQ(renderer->lastFrameCounters().drawCalls, 1u);
    EXPECT_EQ(renderer->lastFrameCounters().vertices, 8000u);

    // Each change of texture, of program (a label's text) or of blending starts a batch.
    scene->addChild(Sprite::createWithTexture(other));
    scene->addChild(Sprite::createWithTexture(sheet));
    scene->addChild(Label::create("a", "", 12));
    scene->addChild(LayerColor::create(kGreen, 10, 10));
    renderer->drawScene(scene);
    EXPECT_EQ(renderer->lastFrameCounters().drawCalls, 5u);
}

TEST_F(Renderer, LabelsOfOneFontAndSizeAreOneDrawCall) {
    // Each label's glyphs are quads from its strike's atlas page: 200 labels of different texts,
    // one draw call, one texture.
    std::vector<Label*> labels;
    for (int i = 0; i < 200; ++i) {
        Label* label = Label::create("label " + std::to_string(i * 7919), "", 10);
        label->setPosition(float(24 + i % 10 * 47), float(8 + i / 10 * 15));
        scene->addChild(label);
        labels.push_back(label);
    }
    renderer->drawScene(scene);
    EXPECT_EQ(renderer->lastFrameCounters().drawCalls, 1u);
    EXPECT_EQ(renderer->textureCount(), 1u);
    // New texts, with glyphs the page did not hold yet: written into it in place, still one call.
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setString("ÅÉÎÕÜ " + std::to_string(i));
    renderer->drawScene(scene);
    EXPECT_EQ(renderer->lastFrameCounters().drawCalls, 1u);
    EXPECT_EQ(renderer->textureCount(), 1u);

    // Another size between them is another page, and the drawing order is kept.
    scene->addChild(Label::create("big", "", 30));
    scene->addChild(Label::create("small again", "", 10));
    renderer->drawScene(scene);
    EXPECT_EQ(renderer->lastFrameCounters().drawCalls, 3u);
    EXPECT_EQ(renderer->textureCount(), 2u);
}

// The frame's pixels in the box (x, y, w, h from the bottom-left), RGB.
std::vector<uint8_t> framePixels(GLRenderer* renderer, Scene* scene, int x, int y, int w, int h) {
    renderer->drawScene(scene);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(renderer->readFrame(rgba, width, height));
    std::vector<uint8_t> box;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) {
            const uint8_t* p = &rgba[(size_t(height - 1 - row) * size_t(width) + size_t(column)) * 4];
            box.insert(box.end(), p, p + 3);
        }
    return box;
}

TEST_F(Renderer, ALabelsQuadsDrawTheImageOfItsText) {
    // Each label is drawn from its glyphs, then as a sprite showing the image of its text (its own
    // texture rectangle set on it: what a label drew before glyph quads): the frames agree, also
    // where the image's edges cut the descenders of its last line. Each case adds glyphs to the
    // page that an earlier case uploaded. (Where two glyphs' ink overlaps, as in "AV", the quads'
    // coverage adds up as paint does, where the image keeps the brighter: those pixels differ.)
    struct Case {
        const char* what;
        float scale;
        std::function<void(Label*)> set;
    };
    const Case cases[] = {
        {"centred, half a pixel off the grid", 1, [](Label*) {}},
        {"on the pixel grid", 1,
         [](Label* label) {
             label->setAnchorPoint(Point(0, 0)); // the image's top row at 140
             label->setPosition(100, 140 - label->getContentSize().height);
         }},
        {"tinted, half opaque", 1,
         [](Label* label) {
             label->setColor(Color3B(250, 200, 20));
             label->setOpacity(128);
         }},
        {"flipped both ways", 1,
         [](Label* label) {
             label->setFlipX(true);
             label->setFlipY(true);
         }},
        {"turned and scaled at a fractional place", 1,
         [](Label* label) {
             label->setRotation(17);
             label->setScale(1.37f);
             label->setPosition(240.3f, 160.6f);
         }},
        {"in a box that cuts the last line", 1,
         [](Label* label) {
             label->setDimensions(Size(150, 40));
             label->setHorizontalAlignment(TextAlignment::Center);
         }},
        {"at content scale 2", 2, [](Label*) {}},
    };
    const char* const newGlyphs[] = {"Ā Ă", "Ą Ć", "Ĉ Ċ", "Č Ď", "Đ Ē", "Ĕ Ė", "Ę Ě"};
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        Director::sharedDirector()->setContentScaleFactor(c.scale);
        scene->removeAllChildrenWithCleanup(true);
        layer(scene, Color4B(20, 60, 120, 255), 0, 0, 480, 320);
        Label* label = Label::create(std::string("Quads, jumping fox\nglyph by glyph: ") + newGlyphs[index], "", 18);
        label->setPosition(240, 160);
        c.set(label);
        scene->addChild(label);
        ASSERT_TRUE(label->drawsGlyphs());
        const std::vector<uint8_t> quads = framePixels(renderer.get(), scene, 80, 60, 320, 200);
        const gl::DrawCounters counters = renderer->lastFrameCounters();
        // One quad a glyph on the grid (and the background's); off it, the edge strips' too.
        const size_t plainVertices = 4 * (label->getDrawnGlyphCount() + 1);
        if (index == 1) {
            EXPECT_EQ(counters.vertices, plainVertices);
        } else if (index == 0) {
            EXPECT_GT(counters.vertices, plainVertices);
        }
        label->setTextureRect(label->getTextureRect(), false, label->getContentSize());
        ASSERT_FALSE(label->drawsGlyphs());
        const std::vector<uint8_t> image = framePixels(renderer.get(), scene, 80, 60, 320, 200);
        size_t inked = 0;
        int largest = 0;
        for (size_t i = 0; i < image.size(); ++i) {
            largest = std::max(largest, std::abs(int(quads[i]) - int(image[i])));
            inked += i % 3 == 0 && image[i] > 60; // the background's red is 20
        }
        EXPECT_LE(largest, 2) << c.what;
        EXPECT_GT(inked, 300u) << c.what;
        EXPECT_EQ(counters.drawCalls, 2u) << c.what;
    }
    Director::sharedDirector()->setContentScaleFactor(1);
}

TEST_F(Renderer, TextureLargerThanTheLimitIsLoggedAndNotDrawn) {
    renderer.reset();
    GLRenderer::Options options;
    options.maxTextureSize = 64;
    start(options);
    EXPECT_EQ(renderer->maxTextureSize(), 64);
    test::LogCapture log;
    Sprite* big = Sprite::createWithTexture(solidTexture(65, 10, kRed));
    big->setPosition(40, 40);
    scene->addChild(big);
    Sprite* fits = Sprite::createWithTexture(solidTexture(64, 64, kGreen));
    fits->setPosition(200, 200);
    scene->addChild(fits);
    EXPECT_COLOR(pixel(40, 40), kBlack);
    EXPECT_COLOR(pixel(200, 200), kGreen);
    EXPECT_EQ(
        log.count("GL renderer: a texture of 65 x 10 pixels is larger than this GL's limit of 64; it is not drawn"),
        1u);
    redraw();
    pixel(0, 0);
    EXPECT_EQ(log.count("GL renderer: a texture of 65"), 1u); // once per texture, not per frame
}

TEST_F(Renderer, ShaderThatFailsLeavesTheNullRenderer) {
    // A driver that refuses the source: the error names the shader and carries the driver's text.
    gl::ShaderProgram program;
    std::string error;
    EXPECT_FALSE(gl::buildProgramFromSources("broken", "void main() { gl_Position = vec4(0.0); }",
                                             "void main() { gl_FragColor = undeclared; }", program, error));
    EXPECT_NE(error.find("shader \"broken.frag\" did not compile: "), std::string::npos) << error;
    EXPECT_NE(error.find("undeclared"), std::string::npos) << error;

    renderer.reset();
    test::LogCapture log;
    GLRenderer::Options options;
    options.buildProgram = [](gl::ProgramKind kind, gl::ShaderProgram& out, std::string& why) {
        if (kind == gl::ProgramKind::Coverage) {
            why = "shader \"coverage.frag\" did not compile: 0:3(2): error: the driver said no";
            return false;
        }
        return gl::buildProgram(kind, out, why);
    };
    EXPECT_EQ(GLRenderer::create(context.get(), options), nullptr);
    EXPECT_EQ(log.count("GL renderer: shader \"coverage.frag\" did not compile: 0:3(2): error: the driver said no; "
                        "drawing nothing (null renderer)"),
              1u);

    // After a lost context: the shaders fail to load again, and the null renderer takes over.
    int builds = 0;
    options.buildProgram = [&builds](gl::ProgramKind kind, gl::ShaderProgram& out, std::string& why) {
        if (++builds > 2) {
            why = "shader \"textured.vert\" did not compile: out of memory";
            return false;
        }
        return gl::buildProgram(kind, out, why);
    };
    start(options);
    ASSERT_TRUE(context->recreate());
    renderer->reinitPrimitives();
    renderer->invalidateStateCache();
    renderer->reloadDefaultShaders();
    Director::sharedDirector()->setGLDefaults();
    EXPECT_TRUE(renderer->hasFailed());
    EXPECT_EQ(Director::sharedDirector()->getRenderer(), nullptr);
    EXPECT_EQ(
        log.count("GL renderer: shader \"textured.vert\" did not compile: out of memory; drawing nothing from now on"),
        1u);
    renderer->drawScene(scene); // nothing, no crash
    EXPECT_FALSE(renderer->saveFrame(test::TempDir().path() + "/frame.png"));
}

TEST_F(Renderer, TexturesThatDieTakeTheirGLTextureWithThem) {
    Texture2D* texture = solidTexture(4, 4, kRed);
    texture->retain();
    Sprite* sprite = Sprite::createWithTexture(texture);
    scene->addChild(sprite);
    renderer->drawScene(scene);
    EXPECT_EQ(renderer->textureCount(), 1u);
    scene->removeChild(sprite, true);
    PoolManager::sharedPoolManager()->drainCurrent();
    EXPECT_EQ(renderer->textureCount(), 1u); // still held here
    texture->release();
    EXPECT_EQ(renderer->textureCount(), 0u);
}

TEST_F(Renderer, LostContextRestoresTexturesAndRenderTextures) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, kRed));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    RenderTexture* canvas = RenderTexture::create(50, 50);
    canvas->beginWithClear(Color4F(0, 1, 0, 1));
    canvas->end();
    canvas->setPosition(300, 200);
    scene->addChild(canvas);
    EXPECT_COLOR(pixel(100, 100), kRed);
    EXPECT_COLOR(pixel(320, 220), kGreen);

    test::LogCapture log;
    ASSERT_TRUE(context->recreate());
    renderer->reinitPrimitives();
    renderer->invalidateStateCache();
    renderer->reloadDefaultShaders();
    renderer->setGLDefaults();
    redraw();
    EXPECT_COLOR(pixel(100, 100), kRed);
    EXPECT_COLOR(pixel(320, 220), kGreen);
    EXPECT_EQ(log.count("GL renderer: the context was recreated; 1 textures and 1 render textures restored"), 1u);
}

TEST_F(Renderer, RenderTextureReadsBackRowsFromTheTop) {
    // Red in the image's lower half, drawn by a visited layer; getPixel counts rows from the top.
    RenderTexture* canvas = RenderTexture::create(20, 10);
    ASSERT_NE(canvas->getOffscreenTarget(), nullptr);
    canvas->beginWithClear(Color4F(0, 0, 1, 1));
    LayerColor* lower = LayerColor::create(kRed, 20, 5);
    lower->visit();
    canvas->end();
    EXPECT_COLOR(canvas->getPixel(3, 9), kRed);
    EXPECT_COLOR(canvas->getPixel(3, 0), kBlue);
    EXPECT_EQ(canvas->getPixel(3, 9).a, 255);
}

TEST_F(Renderer, ScreenshotsRunFromTheTopRow) {
    layer(scene, kRed, 0, 160, 480, 160); // the upper half
    layer(scene, kBlue, 0, 0, 480, 160);
    renderer->drawScene(scene);
    test::TempDir dir;
    ASSERT_TRUE(renderer->saveFrame(dir.path() + "/frame.png"));
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(gl::readPngRgba(dir.path() + "/frame.png", w, h, rgba, error)) << error;
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 320);
    EXPECT_COLOR(Color4B(rgba[0], rgba[1], rgba[2], rgba[3]), kRed);
    EXPECT_EQ(rgba[3], 255); // the frame is opaque
    size_t last = rgba.size() - 4;
    EXPECT_COLOR(Color4B(rgba[last], rgba[last + 1], rgba[last + 2], rgba[last + 3]), kBlue);

    test::LogCapture log;
    EXPECT_FALSE(renderer->saveFrame(dir.path() + "no-such-folder/frame.png"));
    EXPECT_EQ(log.count("screenshot " + dir.path() + "no-such-folder/frame.png not written: "), 1u);
}

TEST_F(Renderer, HeadlessPresentWaitsForTheFrame) {
    // Without a window nothing flushes the GL, so a frame's drawing would run whenever the driver
    // chose and frame times would count only its calls: a fence set after the drawing has
    // passed once the frame is presented.
    auto createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    auto syncStatus = reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    auto destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    ASSERT_TRUE(createSync && syncStatus && destroySync);
    for (int i = 0; i < 50; ++i)
        layer(scene, Color4B(uint8_t(i * 5), 0, 0, 128), 0, 0, 480, 320);
    renderer->drawScene(scene);
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSyncKHR fence = createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
    ASSERT_NE(fence, EGL_NO_SYNC_KHR);
    renderer->present();
    EGLint status = 0;
    EXPECT_TRUE(syncStatus(display, fence, EGL_SYNC_STATUS_KHR, &status));
    EXPECT_EQ(status, EGL_SIGNALED_KHR);
    destroySync(display, fence);
}

} // namespace
