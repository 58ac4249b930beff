// An off-screen image that nodes are drawn into between begin() and end(). Its pixels are a CPU
// image (RGBA, 8 bits a channel, rows from the top); clear() fills it. Without a renderer
// nothing is drawn, so begin() and end() leave the image as it is; a renderer that can give an
// off-screen target (see OffscreenTarget) draws into that instead and end() reads it back.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace engine {

// The renderer's side of a render texture: a framebuffer of the texture's pixel size.
class OffscreenTarget {
public:
    virtual ~OffscreenTarget() = default;
    // Drawing goes to the framebuffer until end().
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void clear(const Color4F& color) = 0;
    // Copies the framebuffer into rgba (width × height × 4 bytes, rows from the top).
    virtual void readPixels(uint8_t* rgba) = 0;
};

class RenderTexture : public Node {
public:
    static constexpr int kMaxPixelSide = 4096;

    // Width and height in points; the image has that size times the content scale factor in
    // pixels. nullptr (logged) when a side comes to less than 1 or more than kMaxPixelSide pixels.
    static RenderTexture* create(float width, float height);
    RenderTexture(float width, float height) : m_pointSize(width, height) {}
    ~RenderTexture() override;
    bool init() override;

    // Drawing into the image; a begin while drawing, or an end without begin, is logged and ignored.
    void begin();
    void beginWithClear(const Color4F& color);
    void end();
    bool isDrawing() const { return m_drawing; }
    // Fills the image with the colour (channels 0..1).
    void clear(const Color4F& color);

    int getPixelWidth() const { return m_pixelWidth; }
    int getPixelHeight() const { return m_pixelHeight; }
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }
    // The colour of one pixel (x from the left, y from the top); transparent black outside.
    Color4B getPixel(int x, int y) const;
    // The renderer's framebuffer of this image, made with the texture when a renderer exists
    // (else at the first begin); nullptr without one.
    OffscreenTarget* getOffscreenTarget() const { return m_offscreen; }

private:
    Size m_pointSize;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    std::vector<uint8_t> m_pixels;
    OffscreenTarget* m_offscreen = nullptr;
    bool m_drawing = false;
};

} // namespace engine
