/*
 * Turns a decoded image into a texture by taking over its pixel buffer, and derives alpha support
 * from the pixel format.
 */
#include "engine/images/Texture2D.h"

#include "engine/base/Director.h"

namespace engine {

Texture2D* Texture2D::createWithImage(Image&& image) {
    // A refused image is not moved from, so the caller still has its pixels.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() < size_t(image.width) * image.height * bytesPerPixel(image.format))
        return nullptr;
    auto* texture = new Texture2D;
    texture->m_format = image.format;
    texture->m_pixelsWide = image.width;
    texture->m_pixelsHigh = image.height;
    texture->m_premultipliedAlpha = image.premultipliedAlpha;
    texture->m_pixels = std::move(image.pixels);
    // An image 200 pixels wide at scale 2 becomes 100 points wide.
    float scale = Director::sharedDirector()->getContentScaleFactor();
    texture->m_contentSize = {float(image.width) / scale, float(image.height) / scale};
    texture->autorelease();
    return texture;
}

bool Texture2D::hasAlpha() const {
    switch (m_format) {
    case PixelFormat::RGB888:
    case PixelFormat::RGB565:
    case PixelFormat::L8:
        return false;
    default:
        return true;
    }
}

} // namespace engine
