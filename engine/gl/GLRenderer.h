// The GLES2 renderer: draws the running scene each frame straight into the window when the window
// is the GL view's frame size and keeps its back buffer over a swap, else into an off-screen frame
// of that size (copied into the window when there is one); keeps a GL texture for every engine
// texture it has drawn, gives render textures their framebuffers, writes screenshots, and after a
// lost context restores everything from what it keeps on the CPU side.
//
// Every node is drawn with its own nodeToParentTransform() concatenated with its parent's world
// transform, the same product nodeToWorldTransform() gives. Children of negative z-order are drawn
// before their parent, the others after it.
#pragma once

#include "engine/base/Director.h"
#include "engine/base/Types.h"
#include "engine/gl/Framebuffer.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/QuadBatch.h"
#include "engine/scene/ScissorClipping.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Label;
class LayerColor;
class ParticleSystemQuad;
class RenderTexture;
class Sprite;
class Texture2D;

namespace gl {

class RenderTarget;

class GLRenderer : public Renderer {
public:
    using ProgramBuilder = std::function<bool(ProgramKind, ShaderProgram&, std::string&)>;
    struct Options {
        // Textures with a side above this are not drawn (logged); 0 takes the GL's own maximum,
        // and a larger value is cut to it.
        int maxTextureSize = 0;
        // Builds the shader programs (the renderer's own sources by default).
        ProgramBuilder buildProgram;
    };

    // A renderer on the context, which must be current and outlive it; one at a time. nullptr
    // when its shaders cannot be built (the log names the shader and the driver's message) or
    // another renderer exists; the director then keeps the null renderer.
    static std::unique_ptr<GLRenderer> create(GLContext* context, const Options& options);
    static std::unique_ptr<GLRenderer> create(GLContext* context) { return create(context, Options()); }
    ~GLRenderer() override;

    void drawScene(Scene* scene) override;
    void visitNode(Node* node) override;
    OffscreenTarget* createOffscreenTarget(int pixelWidth, int pixelHeight) override;
    void reinitPrimitives() override;
    void invalidateStateCache() override;
    void reloadDefaultShaders() override;
    void setGLDefaults() override;

    // A node drawn above the scene in every frame, in the scene's coordinates, that no scene holds:
    // a host's own display over the game (veld-sim's error screen). Retained; nullptr for none.
    void setOverlay(Node* overlay);

    // Shows the frame in the window (a swap); nothing without a window.
    void present();
    // Waits until the GL has carried out everything asked of it (a headless frame has no swap
    // that would).
    void finish();
    // Writes the last drawn frame as a PNG (rows from the top). False (logged) when the file
    // cannot be written or the renderer has failed.
    bool saveFrame(const std::string& path);
    // Writes what the window is about to show (its back buffer, after the last frame was drawn
    // and before present) — the frame as the window received it. Without a window, saveFrame.
    bool saveWindow(const std::string& path);
    // The last drawn frame, RGBA rows from the top.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // What the last frame drew.
    const DrawCounters& lastFrameCounters() const { return m_lastFrame; }
    int maxTextureSize() const { return m_maxTextureSize; }
    // The GL textures the renderer holds for engine textures (those too large count too).
    size_t textureCount() const { return m_textures.size(); }
    // True once a shader failed after a lost context: the renderer draws nothing any more.
    bool hasFailed() const { return m_failed; }

    // Used by render textures' targets.
    void pushTarget(RenderTarget* target);
    void popTarget(RenderTarget* target);
    void clearTarget(RenderTarget* target, const Color4F& color);
    void forgetTarget(RenderTarget* target);

private:
    struct TextureEntry {
        Texture2D* texture = nullptr;
        GLuint name = 0; // 0: not drawable (too large)
        bool stale = false;
    };
    struct ScissorState {
        bool enabled = false;
        ScissorBox box;
    };
    // Where points land on the bound target's pixels: pixel = point × scale + origin.
    struct PixelGrid {
        float scale = 1;
        float originX = 0, originY = 0;
        // Whether the transform (to points) takes the columns, and the rows, of pixels of its own
        // space one to one onto the target's (mirrored at most).
        void fit(const AffineTransform& transform, bool& columns, bool& rows) const;
    };

    GLRenderer(GLContext* context, const Options& options);
    bool initialize(std::string& error);
    bool buildPrograms(std::string& error);
    void fail(const std::string& why);
    static void forgetDestroyedTexture(Object* object);

    void restoreLostObjects();
    bool ensureFrame();
    // The framebuffer the frame is drawn into: the window's own (0) or the off-screen frame.
    GLuint frameFramebuffer() const { return m_inWindow ? 0 : m_frame.framebuffer(); }
    // Whether there is a frame to read: one drawn into the window, or the off-screen frame.
    bool hasFrame() const { return m_inWindow ? m_frameDrawn : m_frame.exists(); }
    void bindTarget(RenderTarget* target);
    void bindFrame();
    void copyFrameToWindow();

    void visit(Node* node, const AffineTransform& parentWorld);
    void draw(Node* node, const AffineTransform& world);
    void drawColorLayer(LayerColor* layer, const AffineTransform& world);
    void drawSprite(Sprite* sprite, const AffineTransform& world);
    // The label's glyphs as quads from their atlas pages.
    void drawLabel(Label* label, const AffineTransform& world);
    void drawParticles(ParticleSystemQuad* system, const AffineTransform& world);
    void drawRenderTexture(RenderTexture* texture, const AffineTransform& world);
    void addQuad(const BatchKey& key, const AffineTransform& world, const Point corners[4], const Point texCoords[4],
                 const Color4B& color);

    // The GL texture of an engine texture, uploaded when first asked for and updated where the
    // engine texture changed since.
    GLuint textureName(Texture2D* texture);
    GLuint upload(Texture2D* texture);
    void updateInPlace(TextureEntry& entry);
    void applyScissor(const ScissorState& state);

    GLContext* m_context;
    Options m_options;
    bool m_failed = false;
    int m_maxTextureSize = 0;
    ShaderProgram m_programs[kProgramKinds];
    QuadBatch m_batch;
    GLuint m_whiteTexture = 0;
    Framebuffer m_frame;     // the off-screen frame, while frames are not drawn into the window
    bool m_inWindow = false; // frames are drawn into the window's back buffer
    int m_frameWidth = 0;    // the frame's size in pixels, wherever it is drawn
    int m_frameHeight = 0;
    bool m_frameDrawn = false; // since the frame's target was last made
    // By the engine texture, as an object: the destruction observer sees only what is left of it.
    std::unordered_map<const Object*, TextureEntry> m_textures;
    std::unordered_set<RenderTarget*> m_targets;
    std::vector<RenderTarget*> m_targetStack;
    bool m_restorePending = false;
    PixelGrid m_grid;
    ScissorState m_scissor;
    bool m_scissorKnown = false;
    DrawCounters m_lastFrame;
    Ref<Node> m_overlay;
};

} // namespace gl
} // namespace engine
