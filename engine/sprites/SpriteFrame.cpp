#include "engine/sprites/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                            const Size& originalSize) {
    if (!texture)
        return nullptr;
    auto* frame = new SpriteFrame;
    frame->m_texture.reset(texture);
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    frame->m_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

bool SpriteFrame::fitsTexture() const {
    const Size& limit = m_texture->getContentSize();
    // A rotated picture takes up its rectangle with the sides swapped: 30 by 50 is stored as 50 by
    // 30.
    float w = m_rotated ? m_rect.size.height : m_rect.size.width;
    float h = m_rotated ? m_rect.size.width : m_rect.size.height;
    // Points come from pixels divided by the scale factor; a little slack absorbs the rounding.
    const float slack = 1e-3f;
    return m_rect.origin.x >= 0 && m_rect.origin.y >= 0 && w > 0 && h > 0 &&
           m_rect.origin.x + w <= limit.width + slack && m_rect.origin.y + h <= limit.height + slack;
}

} // namespace engine
