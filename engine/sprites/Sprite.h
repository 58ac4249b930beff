// A sprite: a node that shows a rectangle of a texture (a whole image, a part of it, or a sprite
// frame), tinted by a colour and an opacity and optionally flipped. Its content size is the
// frame's original size; the quad it would draw is kept up to date for a renderer.
#pragma once

#include "engine/scene/HasOpacity.h"
#include "engine/scene/Node.h"
#include "engine/sprites/SpriteFrame.h"

#include <string>

namespace engine {

// The four corners of a sprite in its own coordinates (points) with their texture coordinates
// (0 to 1, v downwards from the image's top row) and the colour a renderer multiplies in.
struct SpriteQuad {
    enum Corner { BottomLeft, BottomRight, TopLeft, TopRight };
    Point vertices[4];
    Point texCoords[4];
    Color4B color;
};

class Sprite : public Node, public HasOpacity {
public:
    // No texture yet: nothing is drawn until a texture or frame is set.
    static Sprite* create();
    // The whole image; nullptr (logged) when it cannot be loaded.
    static Sprite* create(const std::string& file);
    // A rectangle of the image, in points.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // nullptr (logged) when the sprite-frame cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite() = default;

    // The quad stays centred on the new size.
    void setContentSize(const Size& size) override;

    // The texture shown. A subclass may make it only when it is first asked for (a label draws its
    // text without one, and makes the image of it for whoever asks).
    Texture2D* getTexture() const { return m_texture ? m_texture.get() : textureOnDemand(); }
    // Whether a texture is set (one a subclass makes when asked for does not count).
    bool hasTexture() const { return m_texture != nullptr; }
    virtual void setTexture(Texture2D* texture);
    // Shows `rect` of the texture (points); the content size becomes `originalSize`.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& originalSize);
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rotated; }

    // Shows the frame: its texture, rectangle, offset and original size.
    void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new frame describing what the sprite shows now; nullptr without a texture.
    SpriteFrame* displayFrame() const;

    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return m_opacity; }
    void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    void setFlipX(bool flip);
    bool isFlipX() const { return m_flipX; }
    void setFlipY(bool flip);
    bool isFlipY() const { return m_flipY; }

    const SpriteQuad& getQuad() const { return m_quad; }

protected:
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    void updateQuad();
    // The texture getTexture gives while none is set; none by default.
    virtual Texture2D* textureOnDemand() const { return nullptr; }

private:
    Ref<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Point m_offset;
    uint8_t m_opacity = 255;
    Color3B m_color{255, 255, 255};
    bool m_flipX = false;
    bool m_flipY = false;
    SpriteQuad m_quad;
};

} // namespace engine
