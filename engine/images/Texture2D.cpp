#include "engine/images/Texture2D.h"

#include "engine/base/Director.h"

#include <algorithm>
#include <cstring>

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

Texture2D* Texture2D::createBlank(PixelFormat format, unsigned width, unsigned height) {
    Image image;
    image.format = format;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * bytesPerPixel(format), 0);
    return createWithImage(std::move(image));
}

void Texture2D::writePixels(unsigned x, unsigned y, unsigned width, unsigned height, const uint8_t* pixels,
                            unsigned rowLength) {
    if (x >= m_pixelsWide || y >= m_pixelsHigh || width == 0 || height == 0)
        return;
    const size_t pixelBytes = bytesPerPixel(m_format);
    const unsigned rows = std::min(height, m_pixelsHigh - y), columns = std::min(width, m_pixelsWide - x);
    for (unsigned row = 0; row < rows; ++row)
        std::memcpy(&m_pixels[((size_t(y) + row) * m_pixelsWide + x) * pixelBytes],
                    pixels + size_t(row) * rowLength * pixelBytes, columns * pixelBytes);
    if (m_changes.endRow > m_changes.firstRow) {
        m_changes.firstRow = std::min(m_changes.firstRow, y);
        m_changes.endRow = std::max(m_changes.endRow, y + rows);
    } else {
        m_changes.firstRow = y;
        m_changes.endRow = y + rows;
    }
}

void Texture2D::growTo(unsigned width, unsigned height) {
    width = std::max(width, m_pixelsWide);
    height = std::max(height, m_pixelsHigh);
    if (width == m_pixelsWide && height == m_pixelsHigh)
        return;
    const size_t pixelBytes = bytesPerPixel(m_format);
    if (width == m_pixelsWide) {
        m_pixels.resize(size_t(width) * height * pixelBytes, 0);
    } else {
        std::vector<uint8_t> grown(size_t(width) * height * pixelBytes, 0);
        for (unsigned row = 0; row < m_pixelsHigh; ++row)
            std::memcpy(&grown[size_t(row) * width * pixelBytes], &m_pixels[size_t(row) * m_pixelsWide * pixelBytes],
                        m_pixelsWide * pixelBytes);
        m_pixels = std::move(grown);
    }
    m_contentSize = {m_contentSize.width * float(width) / float(m_pixelsWide),
                     m_contentSize.height * float(height) / float(m_pixelsHigh)};
    m_pixelsWide = width;
    m_pixelsHigh = height;
    m_changes.resized = true;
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
