// A texture: decoded pixels with their size and format. There is no GL object here: the texture
// keeps its pixels, so a renderer can upload them when it first draws the texture and again after
// the GL context was lost. A texture made blank (a glyph atlas page) is written in place and may
// grow; it keeps the rows changed since a renderer last took them, so that only those go to the GL.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Types.h"
#include "engine/images/Image.h"

namespace engine {

class Texture2D : public Object {
public:
    // Takes the image's pixels; nullptr for an image without pixels. Autoreleased.
    static Texture2D* createWithImage(Image&& image);
    // Zeros of the format, to be written in place; nullptr for an empty size. Autoreleased.
    static Texture2D* createBlank(PixelFormat format, unsigned width, unsigned height);

    PixelFormat getPixelFormat() const { return m_format; }
    unsigned getPixelsWide() const { return m_pixelsWide; }
    unsigned getPixelsHigh() const { return m_pixelsHigh; }
    // In points: the pixel size divided by the director's content scale factor at creation.
    const Size& getContentSize() const { return m_contentSize; }
    Size getContentSizeInPixels() const { return {float(m_pixelsWide), float(m_pixelsHigh)}; }
    bool hasPremultipliedAlpha() const { return m_premultipliedAlpha; }
    bool hasAlpha() const;
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }

    // Copies `height` rows of `width` pixels into the texture at (x, y), from rows of `rowLength`
    // pixels; the part outside the texture is left out.
    void writePixels(unsigned x, unsigned y, unsigned width, unsigned height, const uint8_t* pixels,
                     unsigned rowLength);
    // Grows to at least `width` × `height` pixels, the new ones zero; the pixels stay where they are.
    void growTo(unsigned width, unsigned height);

    // What changed since a renderer last took the changes: the size (the whole texture is new to
    // the GL) or the rows [first, end).
    struct Changes {
        bool resized = false;
        unsigned firstRow = 0, endRow = 0;
    };
    bool hasChanges() const { return m_changes.resized || m_changes.endRow > m_changes.firstRow; }
    // The changes, forgotten: the renderer uploads them (or the whole texture) now.
    Changes takeChanges() {
        Changes taken = m_changes;
        m_changes = Changes();
        return taken;
    }

private:
    Texture2D() = default;
    PixelFormat m_format = PixelFormat::RGBA8888;
    unsigned m_pixelsWide = 0;
    unsigned m_pixelsHigh = 0;
    Size m_contentSize;
    bool m_premultipliedAlpha = false;
    std::vector<uint8_t> m_pixels;
    Changes m_changes;
};

} // namespace engine
