#include "engine/sprites/Sprite.h"

#include "engine/base/Log.h"
#include "engine/images/TextureCache.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <utility>

namespace engine {

Sprite* Sprite::create() {
    Sprite* sprite = new Sprite;
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->updateQuad();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    // A null result from addImage() thus comes out of the file-based create() calls as a null
    // sprite.
    if (!texture)
        return nullptr;
    Sprite* sprite = create();
    sprite->initWithTexture(texture, rect, false);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture)
        return nullptr;
    const Size& size = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, size.width, size.height));
}

Sprite* Sprite::create(const std::string& file) {
    return createWithTexture(TextureCache::sharedTextureCache()->addImage(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::sharedTextureCache()->addImage(file), rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return nullptr;
    Sprite* sprite = create();
    sprite->setDisplayFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    setTexture(texture);
    // The original size equals the rectangle's size here, meaning nothing was trimmed off the
    // picture.
    setTextureRect(rect, rotated, rect.size);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture)
        return;
    m_texture.reset(texture);
    updateQuad();
}

void Sprite::setContentSize(const Size& size) {
    // The picture is centred in the content size, not scaled to it: a rectangle 40 wide starts at
    // x = 5 in a width of 50 and at x = 10 in a width of 60, without an offset.
    Node::setContentSize(size);
    updateQuad();
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& originalSize) {
    // Stored before setContentSize(), which already rebuilds the quad from these fields.
    m_rect = rect;
    m_rotated = rotated;
    setContentSize(originalSize);
    updateQuad();
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame)
        return;
    // The offset goes in first because the calls below rebuild the quad with it.
    m_offset = frame->getOffset();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // The texture last: asking for it makes a label's image of its text.
    return frame && frame->getRect() == m_rect && frame->isRotated() == m_rotated && frame->getOffset() == m_offset &&
           frame->getOriginalSize() == m_contentSize && frame->getTexture() == getTexture();
}

SpriteFrame* Sprite::displayFrame() const {
    return SpriteFrame::createWithTexture(getTexture(), m_rect, m_rotated, m_offset, m_contentSize);
}

void Sprite::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    updateQuad();
}

void Sprite::setColor(const Color3B& color) {
    m_color = color;
    updateQuad();
}

void Sprite::setFlipX(bool flip) {
    m_flipX = flip;
    updateQuad();
}

void Sprite::setFlipY(bool flip) {
    m_flipY = flip;
    updateQuad();
}

void Sprite::updateQuad() {
    // The trimmed rectangle sits at the centre of the original size, moved by the offset, which
    // flips with the sprite.
    float w = m_rect.size.width, h = m_rect.size.height;
    // A 40 by 20 rectangle in a 50 by 30 original with offset (3, 0) gets x = 5 + 3 = 8 and y = 5;
    // flipped in x it gets 5 - 3 = 2, so the margins of 8 and 2 trade sides.
    float x = (m_contentSize.width - w) / 2 + (m_flipX ? -m_offset.x : m_offset.x);
    float y = (m_contentSize.height - h) / 2 + (m_flipY ? -m_offset.y : m_offset.y);
    m_quad.vertices[SpriteQuad::BottomLeft] = {x, y};
    m_quad.vertices[SpriteQuad::BottomRight] = {x + w, y};
    m_quad.vertices[SpriteQuad::TopLeft] = {x, y + h};
    m_quad.vertices[SpriteQuad::TopRight] = {x + w, y + h};

    Point* uv = m_quad.texCoords;
    if (m_texture) {
        const Size& size = m_texture->getContentSize();
        // The rectangle holds the upright picture's size, so a rotated one covers an area with
        // swapped sides. At origin (10, 10) in a 100 by 100 texture, a rotated 40 by 20 picture
        // spans 0.1 to 0.3 across and 0.1 to 0.5 down.
        float storedWidth = m_rotated ? h : w, storedHeight = m_rotated ? w : h;
        float left = m_rect.origin.x / size.width, right = (m_rect.origin.x + storedWidth) / size.width;
        float top = m_rect.origin.y / size.height, bottom = (m_rect.origin.y + storedHeight) / size.height;
        if (m_rotated) { // stored turned 90 degrees clockwise: the picture's left edge is the top row
            uv[SpriteQuad::BottomLeft] = {left, top};
            uv[SpriteQuad::BottomRight] = {left, bottom};
            uv[SpriteQuad::TopLeft] = {right, top};
            uv[SpriteQuad::TopRight] = {right, bottom};
        } else {
            // Texture coordinates grow downwards while the vertices grow upwards, hence the larger
            // value at the bottom corners.
            uv[SpriteQuad::BottomLeft] = {left, bottom};
            uv[SpriteQuad::BottomRight] = {right, bottom};
            uv[SpriteQuad::TopLeft] = {left, top};
            uv[SpriteQuad::TopRight] = {right, top};
        }
        // Flipping swaps coordinates between corners after the rotation is resolved, so it works
        // in the upright picture's directions for both layouts.
        if (m_flipX) {
            std::swap(uv[SpriteQuad::BottomLeft], uv[SpriteQuad::BottomRight]);
            std::swap(uv[SpriteQuad::TopLeft], uv[SpriteQuad::TopRight]);
        }
        if (m_flipY) {
            std::swap(uv[SpriteQuad::BottomLeft], uv[SpriteQuad::TopLeft]);
            std::swap(uv[SpriteQuad::BottomRight], uv[SpriteQuad::TopRight]);
        }
    } else {
        for (int i = 0; i < 4; ++i)
            uv[i] = Point();
    }
    // Premultiplied textures want the colour premultiplied too.
    bool premultiply = m_texture && m_texture->hasPremultipliedAlpha();
    // With opacity 128 a channel of 200 becomes 200 * 128 / 255 = 100. The product is computed as
    // int, so it does not overflow the byte. Alpha itself is passed on unscaled.
    auto channel = [&](uint8_t c) { return premultiply ? static_cast<uint8_t>(c * m_opacity / 255) : c; };
    m_quad.color = Color4B(channel(m_color.r), channel(m_color.g), channel(m_color.b), m_opacity);
}

} // namespace engine
