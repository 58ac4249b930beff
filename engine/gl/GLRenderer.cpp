#include "engine/gl/GLRenderer.h"

#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/gl/PngFile.h"
#include "engine/images/Texture2D.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace gl {

// A render texture's framebuffer. Its pixels as last read back are kept, so that a new context
// gets them again.
class RenderTarget : public OffscreenTarget {
public:
    RenderTarget(GLRenderer* renderer, int width, int height) : m_renderer(renderer), m_width(width), m_height(height) {
        m_pixels.assign(size_t(width) * height * 4, 0);
    }
    // forgetTarget() comes first: if this target is still in use, it flushes the queued quads and
    // binds another framebuffer before this one is destroyed.
    ~RenderTarget() override {
        if (m_renderer) {
            m_renderer->forgetTarget(this);
            m_framebuffer.destroy();
        }
    }

    void begin() override {
        if (m_renderer)
            m_renderer->pushTarget(this);
    }
    void end() override {
        if (m_renderer)
            m_renderer->popTarget(this);
    }
    void clear(const Color4F& color) override {
        if (!m_renderer)
            return;
        m_renderer->clearTarget(this, color);
        // The cache follows the clear even when there is no framebuffer, so a restored one starts
        // in this colour. What is drawn afterwards enters the cache at the next readPixels().
        const uint8_t rgba[4] = {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
        for (size_t i = 0; i < m_pixels.size(); i += 4)
            memcpy(&m_pixels[i], rgba, 4);
    }
    void readPixels(uint8_t* rgba) override {
        if (m_renderer && m_framebuffer.exists()) {
            GLint previous = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.framebuffer());
            glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        }
        // GL's rows run from the bottom; the render texture's from the top.
        const size_t row = size_t(m_width) * 4;
        for (int y = 0; y < m_height; ++y)
            memcpy(rgba + size_t(y) * row, &m_pixels[size_t(m_height - 1 - y) * row], row);
    }

    Framebuffer& framebuffer() { return m_framebuffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Rows from the bottom, as GL holds them.
    const uint8_t* cachedPixels() const { return m_pixels.data(); }
    // For a renderer that dies first, or a creation that failed: begin(), end() and clear() then
    // do nothing, readPixels() gives the cache, and the destructor makes no GL calls.
    void detach() { m_renderer = nullptr; }

private:
    // Clamps to 0..1, as glClearColor does, and rounds: 0.5 gives 127.5 and so 128. NaN fails both
    // comparisons and gives 0.
    static uint8_t channel(float v) { return static_cast<uint8_t>(std::lround((v > 1 ? 1 : (v > 0 ? v : 0)) * 255)); }

    GLRenderer* m_renderer;
    Framebuffer m_framebuffer;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};

namespace {

GLRenderer* g_renderer = nullptr; // the one whose textures die with their engine textures; GL thread

// The first factor scales the source, the second the destination. Premultiplied colours already
// contain their alpha; scaling them by it again would darken soft edges.
constexpr BlendFactors kPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFactors kStraightAlpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFactors kReplace{GL_ONE, GL_ZERO};

struct UploadFormat {
    GLenum format;
    GLenum type;
};

// OpenGL ES 2.0 does not convert on upload, so format and type must describe the texture's bytes
// as they are. The last return serves values outside the enumeration.
UploadFormat uploadFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888:
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::RGB888:
        return {GL_RGB, GL_UNSIGNED_BYTE};
    case PixelFormat::RGB565:
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case PixelFormat::RGBA4444:
        return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case PixelFormat::RGBA5551:
        return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case PixelFormat::A8:
        return {GL_ALPHA, GL_UNSIGNED_BYTE};
    case PixelFormat::L8:
        return {GL_LUMINANCE, GL_UNSIGNED_BYTE};
    case PixelFormat::LA88:
        return {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    }
    return {GL_RGBA, GL_UNSIGNED_BYTE};
}

uint8_t colorByte(float v) {
    return static_cast<uint8_t>(v >= 1 ? 255 : (v > 0 ? v * 255 + 0.5f : 0)); // NaN gives 0
}

} // namespace

GLRenderer::GLRenderer(GLContext* context, const Options& options) : m_context(context), m_options(options) {
    if (!m_options.buildProgram)
        m_options.buildProgram = buildProgram;
}

std::unique_ptr<GLRenderer> GLRenderer::create(GLContext* context, const Options& options) {
    // One at a time: the renderer that exists hears of every dying texture.
    if (g_renderer) {
        log("GL renderer: another renderer exists; drawing nothing (null renderer)");
        return nullptr;
    }
    std::unique_ptr<GLRenderer> renderer(new GLRenderer(context, options));
    std::string error;
    if (!renderer->initialize(error)) {
        log("GL renderer: %s; drawing nothing (null renderer)", error.c_str());
        return nullptr;
    }
    return renderer;
}

bool GLRenderer::initialize(std::string& error) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The option can only lower GL's limit: with GL at 4096, 1024 gives 1024 and 8192 gives 4096;
    // 0 or less leaves 4096.
    m_maxTextureSize = m_options.maxTextureSize > 0 ? std::min(m_options.maxTextureSize, int(limit)) : int(limit);
    if (!buildPrograms(error))
        return false;
    reinitPrimitives();
    setGLDefaults();
    // Set once nothing can fail any more, so a renderer that create() throws away never registers.
    // The pointer comes before the observer, which works through it.
    g_renderer = this;
    Object::addDestructionObserver(forgetDestroyedTexture);
    return true;
}

GLRenderer::~GLRenderer() {
    m_overlay.reset(); // while its textures' deaths are still heard
    if (g_renderer == this) {
        Object::removeDestructionObserver(forgetDestroyedTexture);
        g_renderer = nullptr;
    }
    if (Director::sharedDirector()->getRenderer() == this)
        Director::sharedDirector()->setRenderer(nullptr);
    for (RenderTarget* target : m_targets)
        target->detach();
    if (!m_failed) {
        for (auto& entry : m_textures)
            if (entry.second.name && !entry.second.stale)
                glDeleteTextures(1, &entry.second.name);
        for (const ShaderProgram& program : m_programs)
            if (program.id)
                glDeleteProgram(program.id);
    }
}

// Hears of dying objects in general; those without an entry are passed over. The entry has to go
// along with the GL texture: a later texture at the same address would otherwise be drawn with the
// old image.
void GLRenderer::forgetDestroyedTexture(Object* object) {
    auto it = g_renderer->m_textures.find(object);
    if (it == g_renderer->m_textures.end())
        return;
    if (it->second.name && !it->second.stale)
        glDeleteTextures(1, &it->second.name);
    g_renderer->m_textures.erase(it);
}

// All or nothing: if kind 1 fails, program 0 is deleted and its slot reset, so the destructor does
// not delete it again. Old ids in m_programs are overwritten without a delete, which fits a reload
// after a lost context, as they went with it.
bool GLRenderer::buildPrograms(std::string& error) {
    for (int kind = 0; kind < kProgramKinds; ++kind) {
        if (!m_options.buildProgram(static_cast<ProgramKind>(kind), m_programs[kind], error)) {
            for (int built = 0; built < kind; ++built) {
                glDeleteProgram(m_programs[built].id);
                m_programs[built] = ShaderProgram();
            }
            return false;
        }
    }
    m_batch.setPrograms(m_programs);
    return true;
}

// The object stays with its owner, but m_failed makes its drawing and reading calls return early,
// and the director lets go of it. Nothing here resets the flag.
void GLRenderer::fail(const std::string& why) {
    log("GL renderer: %s; drawing nothing from now on (null renderer)", why.c_str());
    m_failed = true;
    if (Director::sharedDirector()->getRenderer() == this)
        Director::sharedDirector()->setRenderer(nullptr);
}

// ---- a new context

void GLRenderer::reinitPrimitives() {
    if (m_failed)
        return;
    m_batch.createBuffers();
    // One white texel lets colour layers go through the same program as sprites. Nearest filtering
    // matters: GL's default minifying filter wants mipmaps, and without them the texture would be
    // incomplete.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

void GLRenderer::invalidateStateCache() {
    m_batch.invalidateState();
    m_scissorKnown = false;
    // The textures, the frame and the render textures' framebuffers belonged to the old context.
    for (auto& entry : m_textures)
        entry.second.stale = true;
    m_frame.forget();
    m_frameDrawn = false;
    for (RenderTarget* target : m_targets)
        target->framebuffer().forget();
    m_targetStack.clear();
    m_restorePending = true;
}

void GLRenderer::reloadDefaultShaders() {
    if (m_failed)
        return;
    std::string error;
    if (!buildPrograms(error))
        fail(error);
}

void GLRenderer::setGLDefaults() {
    if (m_failed)
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    // Pixel rows are taken to follow each other without padding. Under GL's default of 4, an RGB
    // row of 3 pixels, 9 bytes, would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    applyScissor(ScissorState());
}

void GLRenderer::restoreLostObjects() {
    m_restorePending = false;
    size_t textures = 0, targets = 0;
    for (auto& entry : m_textures) {
        if (!entry.second.stale)
            continue;
        entry.second.stale = false;
        if (entry.second.name) {
            entry.second.texture->takeChanges();
            entry.second.name = upload(entry.second.texture);
            ++textures;
        }
    }
    for (RenderTarget* target : m_targets) {
        std::string error;
        if (target->framebuffer().create(target->width(), target->height(), target->cachedPixels(), error))
            ++targets;
        else
            log("GL renderer: a render texture was not restored: %s", error.c_str());
    }
    log("GL renderer: the context was recreated; %zu textures and %zu render textures restored", textures, targets);
}

// ---- targets

bool GLRenderer::ensureFrame() {
    const Size& size = GLView::sharedOpenGLView()->getFrameSize();
    int width = std::max(1, static_cast<int>(std::lround(size.width)));
    int height = std::max(1, static_cast<int>(std::lround(size.height)));
    // Into the window itself when it is the frame's size, so a frame costs no copy; only where its
    // back buffer keeps the frame over a swap, since screenshots read the frame after it was shown.
    const bool inWindow = m_context->kind() == GLContext::Kind::Window && m_context->keepsFrameAfterSwap() &&
                          width == m_context->windowWidth() && height == m_context->windowHeight();
    if (inWindow) {
        if (!m_inWindow || width != m_frameWidth || height != m_frameHeight)
            m_frameDrawn = false;
        m_frame.destroy();
        m_inWindow = true;
        m_frameWidth = width;
        m_frameHeight = height;
        return true;
    }
    if (!m_inWindow && m_frame.exists() && m_frame.width() == width && m_frame.height() == height)
        return true;
    m_inWindow = false;
    m_frame.destroy();
    m_frameDrawn = false;
    std::string error;
    if (!m_frame.create(width, height, nullptr, error)) {
        fail(error);
        return false;
    }
    m_frameWidth = width;
    m_frameHeight = height;
    return true;
}

void GLRenderer::bindFrame() {
    m_batch.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
    // The design resolution fills the letterboxed viewport; what lies outside it is clipped.
    const GLView* view = GLView::sharedOpenGLView();
    const Rect& viewport = view->getViewport();
    int x = static_cast<int>(std::lround(viewport.origin.x)), y = static_cast<int>(std::lround(viewport.origin.y));
    int w = std::max(1, static_cast<int>(std::lround(viewport.size.width)));
    int h = std::max(1, static_cast<int>(std::lround(viewport.size.height)));
    glViewport(x, y, w, h);
    // A point p lands on frame pixel p × scale + the viewport's exact origin, as the GL view says.
    float scale = view->getScale();
    m_grid = {scale, viewport.origin.x, viewport.origin.y};
    m_batch.setProjection(2 * scale / float(w), 2 * scale / float(h), 2 * (viewport.origin.x - float(x)) / float(w) - 1,
                          2 * (viewport.origin.y - float(y)) / float(h) - 1);
    // The frame is opaque: its alpha stays as cleared, so screenshots are too.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void GLRenderer::bindTarget(RenderTarget* target) {
    m_batch.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer().framebuffer());
    glViewport(0, 0, target->width(), target->height());
    // Points of the node's space to the image's pixels: the render texture's size in points
    // times the content scale factor is its size in pixels.
    float scale = Director::sharedDirector()->getContentScaleFactor();
    m_grid = {scale, 0, 0};
    m_batch.setProjection(2 * scale / float(target->width()), 2 * scale / float(target->height()), -1, -1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Returns nullptr after fail(), above the size limit, or when GL refuses the framebuffer.
// m_targets only records the target; nothing here deletes one that was handed out, and its
// destructor takes it off the list.
OffscreenTarget* GLRenderer::createOffscreenTarget(int pixelWidth, int pixelHeight) {
    if (m_failed)
        return nullptr;
    if (pixelWidth > m_maxTextureSize || pixelHeight > m_maxTextureSize) {
        log("GL renderer: a render texture of %d x %d pixels is larger than this GL's limit of %d; it keeps its "
            "image on the CPU only",
            pixelWidth, pixelHeight, m_maxTextureSize);
        return nullptr;
    }
    auto* target = new RenderTarget(this, pixelWidth, pixelHeight);
    std::string error;
    if (!target->framebuffer().create(pixelWidth, pixelHeight, nullptr, error)) {
        log("GL renderer: no framebuffer for a render texture: %s", error.c_str());
        target->detach();
        delete target;
        return nullptr;
    }
    m_targets.insert(target);
    return target;
}

// A target that dies while on the stack takes those begun inside it along: of A, B, C, losing B
// leaves A, which is bound again. The flush comes while the framebuffer still exists.
void GLRenderer::forgetTarget(RenderTarget* target) {
    m_targets.erase(target);
    auto it = std::find(m_targetStack.begin(), m_targetStack.end(), target);
    if (it != m_targetStack.end()) {
        m_batch.flush();
        m_targetStack.erase(it, m_targetStack.end());
        m_targetStack.empty() ? bindFrame() : bindTarget(m_targetStack.back());
    }
}

void GLRenderer::pushTarget(RenderTarget* target) {
    if (m_failed || !target->framebuffer().exists())
        return;
    if (m_restorePending)
        restoreLostObjects();
    // Popping the outermost target goes back to the frame, so the frame must exist before the
    // first push.
    if (m_targetStack.empty() && !ensureFrame())
        return;
    m_targetStack.push_back(target);
    bindTarget(target);
}

// A target that is not on top is ignored, which also covers the end() after a begin() that was
// turned down.
void GLRenderer::popTarget(RenderTarget* target) {
    if (m_targetStack.empty() || m_targetStack.back() != target)
        return;
    m_batch.flush();
    m_targetStack.pop_back();
    m_targetStack.empty() ? bindFrame() : bindTarget(m_targetStack.back());
}

void GLRenderer::clearTarget(RenderTarget* target, const Color4F& color) {
    if (m_failed || !target->framebuffer().exists())
        return;
    m_batch.flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer().framebuffer());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyScissor(ScissorState());
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    const bool backOnFrame = m_inWindow ? previous == 0 : previous != 0 && GLuint(previous) == m_frame.framebuffer();
    if (backOnFrame)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

// ---- frames

void GLRenderer::drawScene(Scene* scene) {
    if (m_failed)
        return;
    if (m_restorePending)
        restoreLostObjects();
    if (!ensureFrame())
        return;
    m_batch.counters() = DrawCounters();
    m_targetStack.clear();
    bindFrame();
    applyScissor(ScissorState());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    visit(scene, AffineTransform::identity());
    if (m_overlay)
        visit(m_overlay.get(), AffineTransform::identity());
    m_batch.flush();
    applyScissor(ScissorState());
    m_lastFrame = m_batch.counters();
    m_frameDrawn = true;
    if (m_context->kind() != GLContext::Kind::Headless && !m_inWindow)
        copyFrameToWindow();
}

void GLRenderer::copyFrameToWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // An adopted context reports a window of 0 × 0, so the frame's size stands in for it.
    int width = m_context->kind() == GLContext::Kind::Window ? m_context->windowWidth() : m_frame.width();
    int height = m_context->kind() == GLContext::Kind::Window ? m_context->windowHeight() : m_frame.height();
    glViewport(0, 0, width, height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The frame's pixels one to one from the bottom-left corner (a window resized since this frame
    // was drawn shows it at its old size until the next one).
    float sx = 2.0f / float(width), sy = 2.0f / float(height);
    // One unit is now one window pixel. A frame 800 pixels wide in a window of 1000 ends at 800 ×
    // 2 / 1000 − 1 = 0.6; the strip to its right gets no drawing.
    m_batch.setProjection(sx, sy, -1, -1);
    float w = float(m_frame.width()), h = float(m_frame.height());
    const Vertex quad[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                            {w, 0, 1, 0, 255, 255, 255, 255},
                            {0, h, 0, 1, 255, 255, 255, 255},
                            {w, h, 1, 1, 255, 255, 255, 255}};
    m_batch.add({ProgramKind::Textured, m_frame.texture(), kReplace}, quad);
    m_batch.flush();
}

void GLRenderer::setOverlay(Node* overlay) {
    m_overlay.reset(overlay);
}

void GLRenderer::present() {
    if (!m_failed)
        m_context->swapBuffers();
}

void GLRenderer::finish() {
    if (!m_failed)
        glFinish();
}

// Draws into the innermost begun render texture or, with none, over the frame as it stands,
// without clearing. The frame is bound anew because copyFrameToWindow() leaves framebuffer 0
// bound.
void GLRenderer::visitNode(Node* node) {
    if (m_failed || !node)
        return;
    if (m_restorePending)
        restoreLostObjects();
    if (m_targetStack.empty()) {
        if (!ensureFrame())
            return;
        bindFrame();
    }
    // The node is drawn with its own transform only, as the target's root.
    visit(node, AffineTransform::identity());
    m_batch.flush();
}

void GLRenderer::visit(Node* node, const AffineTransform& parentWorld) {
    if (!node->isVisible())
        return;
    const AffineTransform world = node->nodeToParentTransform().concat(parentWorld);

    ScissorState outer = m_scissor;
    bool clipping = false;
    ScissorClipping::Nesting nesting = ScissorClipping::Nesting::Nested;
    if (auto* clip = dynamic_cast<ScissorClipping*>(node)) {
        ScissorBox box;
        if (clip->scissorBox(box)) {
            clipping = true;
            nesting = clip->scissorNesting();
            ScissorState inner{true, box};
            if (nesting == ScissorClipping::Nesting::Nested && outer.enabled) {
                int left = std::max(box.x, outer.box.x), bottom = std::max(box.y, outer.box.y);
                int right = std::min(box.x + box.width, outer.box.x + outer.box.width);
                int top = std::min(box.y + box.height, outer.box.y + outer.box.height);
                inner.box = {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
            }
            applyScissor(inner);
        }
    }

    const std::vector<Ref<Node>>& children = node->getChildren();
    size_t next = 0;
    for (; next < children.size() && children[next]->getZOrder() < 0; ++next)
        visit(children[next].get(), world);
    draw(node, world);
    for (; next < children.size(); ++next)
        visit(children[next].get(), world);

    if (clipping)
        applyScissor(nesting == ScissorClipping::Nesting::Nested ? outer : ScissorState());
}

// Returns early when GL already has this state; with the test off in both, the boxes do not
// matter. After a lost context m_scissorKnown is false and forces the call. The flush draws the
// queued quads under the old scissor first.
void GLRenderer::applyScissor(const ScissorState& state) {
    if (m_scissorKnown && state.enabled == m_scissor.enabled && (!state.enabled || state.box == m_scissor.box))
        return;
    m_batch.flush();
    if (state.enabled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(state.box.x, state.box.y, state.box.width, state.box.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    m_scissor = state;
    m_scissorKnown = true;
}

// ---- nodes

void GLRenderer::PixelGrid::fit(const AffineTransform& transform, bool& columns, bool& rows) const {
    // Within 1/512 of a pixel, linear filtering's weights are those of the pixel's centre.
    constexpr float kTolerance = 1.0f / 512;
    const auto near = [](float value, float target) { return std::fabs(value - target) <= kTolerance; };
    const auto whole = [&](float pixels) { return near(pixels, std::round(pixels)); };
    const bool straight = transform.b == 0 && transform.c == 0;
    columns = straight && near(std::fabs(transform.a * scale), 1) && whole(transform.tx * scale + originX);
    rows = straight && near(std::fabs(transform.d * scale), 1) && whole(transform.ty * scale + originY);
}

void GLRenderer::draw(Node* node, const AffineTransform& world) {
    // Nodes of other types draw nothing themselves; visit() still goes through their children.
    if (auto* sprite = dynamic_cast<Sprite*>(node))
        drawSprite(sprite, world);
    else if (auto* layer = dynamic_cast<LayerColor*>(node))
        drawColorLayer(layer, world);
    else if (auto* system = dynamic_cast<ParticleSystemQuad*>(node))
        drawParticles(system, world);
    else if (auto* texture = dynamic_cast<RenderTexture*>(node))
        drawRenderTexture(texture, world);
}

// Corners run bottom left, bottom right, top left, top right, and texCoords must match that order.
// The transform is applied here on the CPU, so the key holds no transform and differently placed
// nodes can have equal keys.
void GLRenderer::addQuad(const BatchKey& key, const AffineTransform& world, const Point corners[4],
                         const Point texCoords[4], const Color4B& color) {
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Point p = world.apply(corners[i]);
        quad[i] = {p.x, p.y, texCoords[i].x, texCoords[i].y, color.r, color.g, color.b, color.a};
    }
    m_batch.add(key, quad);
}

void GLRenderer::drawColorLayer(LayerColor* layer, const AffineTransform& world) {
    const Size& size = layer->getContentSize();
    const Point corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    const Point texCoords[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Color3B& c = layer->getColor();
    addQuad({ProgramKind::Textured, m_whiteTexture, kStraightAlpha}, world, corners, texCoords,
            Color4B(c.r, c.g, c.b, layer->getOpacity()));
}

void GLRenderer::drawSprite(Sprite* sprite, const AffineTransform& world) {
    if (!sprite->hasTexture()) {
        // A label shows its text without a texture of its own.
        auto* label = dynamic_cast<Label*>(sprite);
        if (label && label->drawsGlyphs())
            drawLabel(label, world);
        return;
    }
    Texture2D* texture = sprite->getTexture();
    GLuint name = textureName(texture);
    if (!name)
        return;
    // Alpha-only textures (a label's text) are coverage: the sprite's colour where they cover.
    ProgramKind program = texture->getPixelFormat() == PixelFormat::A8 ? ProgramKind::Coverage : ProgramKind::Textured;
    BlendFactors blend = texture->hasPremultipliedAlpha() ? kPremultiplied : kStraightAlpha;
    const SpriteQuad& quad = sprite->getQuad();
    addQuad({program, name, blend}, world, quad.vertices, quad.texCoords, quad.color);
}

void GLRenderer::drawLabel(Label* label, const AffineTransform& world) {
    const std::vector<Label::PlacedGlyph>& glyphs = label->getPlacedGlyphs();
    if (glyphs.empty())
        return;
    // The pages are coverage, as a label's own image is: the label's colour where they cover.
    const AffineTransform imageToWorld = label->imageToNodeTransform().concat(world);
    bool columnsOnGrid = false, rowsOnGrid = false;
    m_grid.fit(imageToWorld, columnsOnGrid, rowsOnGrid);
    const Color4B& color = label->getQuad().color;
    Texture2D* page = nullptr;
    BatchKey key{ProgramKind::Coverage, 0, kStraightAlpha};
    Label::GlyphQuad quads[Label::kMaxQuadsPerGlyph];
    for (const Label::PlacedGlyph& glyph : glyphs) {
        if (glyph.page != page) {
            page = glyph.page;
            key.texture = textureName(page);
        }
        if (!key.texture)
            continue;
        const size_t count = label->glyphQuads(glyph, columnsOnGrid, rowsOnGrid, quads);
        for (size_t i = 0; i < count; ++i)
            addQuad(key, imageToWorld, quads[i].corners, quads[i].texCoords, color);
    }
}

void GLRenderer::drawParticles(ParticleSystemQuad* system, const AffineTransform& world) {
    Texture2D* texture = system->getTexture();
    if (!texture || system->getParticleCount() == 0)
        return;
    GLuint name = textureName(texture);
    if (!name)
        return;
    const BlendFunc& blend = system->getBlendFunc();
    const BatchKey key{ProgramKind::Textured, name, {GLenum(blend.src), GLenum(blend.dst)}};
    // With a source factor of one the colour is taken as premultiplied, so it is multiplied in here.
    const bool premultiply = blend.src == BlendFunc::kOne;
    // An image's first row is its top, so the lower corners take v = 1. A render texture starts at
    // the bottom and has it the other way round.
    const Point texCoords[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    const Particle* particles = system->getParticles();
    for (unsigned i = 0; i < system->getParticleCount(); ++i) {
        const Particle& p = particles[i];
        float half = p.size / 2;
        // Spin is clockwise in degrees.
        float radians = -p.rotation * 3.14159265358979323846f / 180.0f;
        // Both hold half the size, so a corner is a sum of the two. Size 10 without spin puts
        // corners 5 to each side; a spin of 90 moves the corner at (−5, −5) to (−5, 5), clockwise
        // with y pointing up.
        float cosR = std::cos(radians) * half, sinR = std::sin(radians) * half;
        const Point corners[4] = {{p.position.x - cosR + sinR, p.position.y - sinR - cosR},
                                  {p.position.x + cosR + sinR, p.position.y + sinR - cosR},
                                  {p.position.x - cosR - sinR, p.position.y - sinR + cosR},
                                  {p.position.x + cosR - sinR, p.position.y + sinR + cosR}};
        float alpha = p.color.a;
        // Red 1 at alpha 0.5 is sent as 128 when premultiplied and as 255 otherwise; alpha itself
        // is 128 either way.
        float scale = premultiply ? alpha : 1;
        addQuad(key, world, corners, texCoords,
                Color4B(colorByte(p.color.r * scale), colorByte(p.color.g * scale), colorByte(p.color.b * scale),
                        colorByte(alpha)));
    }
}

void GLRenderer::drawRenderTexture(RenderTexture* texture, const AffineTransform& world) {
    auto* target = dynamic_cast<RenderTarget*>(texture->getOffscreenTarget());
    if (!target || !target->framebuffer().exists())
        return;
    const Size& size = texture->getContentSize();
    const Point corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    // The framebuffer's rows run from the bottom.
    const Point texCoords[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    addQuad({ProgramKind::Textured, target->framebuffer().texture(), kPremultiplied}, world, corners, texCoords,
            Color4B(255, 255, 255, 255));
}

// ---- textures

GLuint GLRenderer::textureName(Texture2D* texture) {
    auto it = m_textures.find(texture);
    if (it != m_textures.end()) {
        if (texture->hasChanges())
            updateInPlace(it->second);
        return it->second.name;
    }
    texture->takeChanges(); // all of it goes up now
    GLuint name = upload(texture);
    m_textures[texture] = {texture, name, false};
    return name;
}

void GLRenderer::updateInPlace(TextureEntry& entry) {
    const Texture2D::Changes changes = entry.texture->takeChanges();
    if (!entry.name)
        return;      // too large to draw
    m_batch.flush(); // what was drawn from it before is drawn with what it held then
    if (changes.resized) {
        glDeleteTextures(1, &entry.name);
        entry.name = upload(entry.texture);
        return;
    }
    const Texture2D* texture = entry.texture;
    const UploadFormat format = uploadFormat(texture->getPixelFormat());
    const size_t rowBytes = size_t(texture->getPixelsWide()) * bytesPerPixel(texture->getPixelFormat());
    m_batch.bindTexture(entry.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(changes.firstRow), GLsizei(texture->getPixelsWide()),
                    GLsizei(changes.endRow - changes.firstRow), format.format, format.type,
                    texture->getPixels().data() + changes.firstRow * rowBytes);
}

GLuint GLRenderer::upload(Texture2D* texture) {
    int width = int(texture->getPixelsWide()), height = int(texture->getPixelsHigh());
    if (width > m_maxTextureSize || height > m_maxTextureSize) {
        log("GL renderer: a texture of %d x %d pixels is larger than this GL's limit of %d; it is not drawn", width,
            height, m_maxTextureSize);
        return 0;
    }
    m_batch.flush();
    UploadFormat format = uploadFormat(texture->getPixelFormat());
    GLuint name = 0;
    glGenTextures(1, &name);
    m_batch.bindTexture(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL ES 2.0 can sample a texture whose sides are not powers of two only with clamped edges
    // and no mipmaps; otherwise it reads as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format.format), width, height, 0, format.format, format.type,
                 texture->getPixels().data());
    return name;
}

// ---- screenshots

bool GLRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (m_failed || !hasFrame())
        return false;
    m_batch.flush();
    width = m_frameWidth;
    height = m_frameHeight;
    std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    rgba.resize(bottomUp.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        memcpy(&rgba[size_t(y) * row], &bottomUp[size_t(height - 1 - y) * row], row);
    return true;
}

namespace {

// Reads the bound framebuffer and writes it as an RGB PNG (the frame is opaque).
bool writeBoundFramebuffer(const std::string& path, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    // RGBA in bytes is the one combination OpenGL ES 2.0 guarantees for reading, so alpha is read
    // too and dropped below.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Packs four bytes to three in place, front to back: the third pixel moves from byte 8 to byte
    // 6, so writes land on bytes already read.
    for (size_t in = 0, out = 0; in < pixels.size(); in += 4, out += 3) {
        pixels[out] = pixels[in];
        pixels[out + 1] = pixels[in + 1];
        pixels[out + 2] = pixels[in + 2];
    }
    std::string error;
    if (!writePng(path, width, height, 3, pixels.data(), true, error)) {
        log("screenshot %s not written: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

bool GLRenderer::saveFrame(const std::string& path) {
    if (m_failed || !hasFrame()) {
        log("screenshot %s not written: nothing has been drawn", path.c_str());
        return false;
    }
    m_batch.flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
    bool written = writeBoundFramebuffer(path, m_frameWidth, m_frameHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return written;
}

bool GLRenderer::saveWindow(const std::string& path) {
    if (m_context->kind() != GLContext::Kind::Window)
        return saveFrame(path);
    if (m_failed || !m_frameDrawn) {
        log("screenshot %s not written: nothing has been drawn", path.c_str());
        return false;
    }
    m_batch.flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bool written = writeBoundFramebuffer(path, std::min(m_frameWidth, m_context->windowWidth()),
                                         std::min(m_frameHeight, m_context->windowHeight()));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return written;
}

} // namespace gl
} // namespace engine
