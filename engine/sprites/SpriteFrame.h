// A sprite frame: a rectangle of a texture, possibly stored rotated by 90 degrees clockwise in it,
// with the offset and original size of the untrimmed picture. All sizes are in points.
#pragma once

#include "engine/images/Texture2D.h"

namespace engine {

class SpriteFrame : public Object {
public:
    // The whole rectangle as it is: not rotated, no offset, original size = rect size.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                          const Size& originalSize);

    Texture2D* getTexture() const { return m_texture.get(); }
    // The picture's rectangle in the texture, with its unrotated width and height.
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    // From the centre of the original size to the centre of the trimmed rectangle.
    const Point& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    // Whether the rectangle, as stored (rotated or not), lies inside the texture.
    bool fitsTexture() const;

private:
    SpriteFrame() = default;
    Ref<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Point m_offset;
    Size m_originalSize;
};

} // namespace engine
