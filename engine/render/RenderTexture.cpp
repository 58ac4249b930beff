/*
 * Keeps an RGBA image in memory and, when the renderer supplies one, a framebuffer of the same
 * pixel size. clear() writes to both, while drawing between begin() and end() reaches the image
 * only when end() reads the framebuffer back. Until then getPixel() shows the older contents.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <cmath>

namespace engine {

namespace {

// Rounds to nearest: 0.5 gives 127.5 and so 128.
uint8_t channelByte(float v) {
    return static_cast<uint8_t>(std::lround((v > 1 ? 1 : (v > 0 ? v : 0)) * 255)); // NaN gives 0
}

} // namespace

RenderTexture* RenderTexture::create(float width, float height) {
    return createAutoreleased<RenderTexture>(width, height);
}

// The texture owns its target, so a pointer from getOffscreenTarget() ends with it.
RenderTexture::~RenderTexture() {
    delete m_offscreen;
}

bool RenderTexture::init() {
    float scale = Director::sharedDirector()->getContentScaleFactor();
    double w = std::round(static_cast<double>(m_pointSize.width) * scale);
    double h = std::round(static_cast<double>(m_pointSize.height) * scale);
    // Written as a negated range so that NaN is refused as well. It must precede the casts to int,
    // and it caps the image at 4096 x 4096 x 4 bytes.
    if (!(w >= 1 && w <= kMaxPixelSide && h >= 1 && h <= kMaxPixelSide)) {
        log("RenderTexture::create: refused a size of %g x %g points (1 to %d pixels a side)", m_pointSize.width,
            m_pointSize.height, kMaxPixelSide);
        return false;
    }
    m_pixelWidth = static_cast<int>(w);
    m_pixelHeight = static_cast<int>(h);
    m_pixels.assign(static_cast<size_t>(m_pixelWidth) * m_pixelHeight * 4, 0);
    setContentSize(m_pointSize);
    // Made now, the framebuffer starts transparent like the image, and clear() reaches both.
    if (Renderer* renderer = Director::sharedDirector()->getRenderer())
        m_offscreen = renderer->createOffscreenTarget(m_pixelWidth, m_pixelHeight);
    return true;
}

void RenderTexture::begin() {
    if (m_drawing) {
        log("RenderTexture::begin: already drawing");
        return;
    }
    m_drawing = true;
    // Tries again for a texture made before there was a renderer. Without one, m_drawing is still
    // set, so begin and end pair up the same way.
    if (!m_offscreen)
        if (Renderer* renderer = Director::sharedDirector()->getRenderer())
            m_offscreen = renderer->createOffscreenTarget(m_pixelWidth, m_pixelHeight);
    if (m_offscreen)
        m_offscreen->begin();
}

void RenderTexture::beginWithClear(const Color4F& color) {
    // Comes first, so that a target created only now is cleared too.
    begin();
    clear(color);
}

void RenderTexture::end() {
    if (!m_drawing) {
        log("RenderTexture::end: not drawing");
        return;
    }
    m_drawing = false;
    if (m_offscreen) {
        m_offscreen->end();
        m_offscreen->readPixels(m_pixels.data());
    }
}

void RenderTexture::clear(const Color4F& color) {
    const uint8_t rgba[4] = {channelByte(color.r), channelByte(color.g), channelByte(color.b), channelByte(color.a)};
    for (size_t i = 0; i < m_pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            m_pixels[i + c] = rgba[c];
    if (m_offscreen)
        m_offscreen->clear(color);
}

Color4B RenderTexture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return Color4B();
    // Four bytes a pixel, row by row: in an image 10 wide, x 3 and y 2 start at byte 92.
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_pixelWidth + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

} // namespace engine
