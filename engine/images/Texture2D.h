// A texture: decoded pixels with their size and format. There is no GL object here: the texture
// keeps its pixels, so a renderer can upload them when it first draws the texture and again after
// the GL context was lost.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Types.h"
#include "engine/images/Image.h"

namespace engine {

class Texture2D : public Object {
public:
    // Takes the image's pixels; nullptr for an image without pixels. Autoreleased.
    static Texture2D* createWithImage(Image&& image);

    PixelFormat getPixelFormat() const { return m_format; }
    unsigned getPixelsWide() const { return m_pixelsWide; }
    unsigned getPixelsHigh() const { return m_pixelsHigh; }
    // In points: the pixel size divided by the director's content scale factor at creation.
    const Size& getContentSize() const { return m_contentSize; }
    Size getContentSizeInPixels() const { return {float(m_pixelsWide), float(m_pixelsHigh)}; }
    bool hasPremultipliedAlpha() const { return m_premultipliedAlpha; }
    bool hasAlpha() const;
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }

private:
    Texture2D() = default;
    PixelFormat m_format = PixelFormat::RGBA8888;
    unsigned m_pixelsWide = 0;
    unsigned m_pixelsHigh = 0;
    Size m_contentSize;
    bool m_premultipliedAlpha = false;
    std::vector<uint8_t> m_pixels;
};

} // namespace engine
