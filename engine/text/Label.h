// A text label on FreeType: UTF-8 text in a font and size, laid out on lines (at "\n", and by
// words within a fixed box's width), aligned left, centre or right. Its content size is the
// measured text (each line the sum of its glyphs' advances, lines one line height apart) or the
// fixed box. The label's image of its text is at most kMaxImageSide pixels a side, and only the
// glyphs whose ink can reach it are placed in it. A renderer draws those glyphs as quads from the
// glyph cache's atlas pages (labels of one font and size from one texture); getTexture makes the
// image as an A8 texture when it is first asked for. A label given another texture, rectangle or
// frame shows it as a sprite does, until its text is laid out again. A text holds at most
// kMaxTextBytes bytes (cut at a character, logged).
#pragma once

#include "engine/images/Image.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphCache.h"

#include <string>
#include <vector>

namespace engine {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class Label : public Sprite {
public:
    // One laid-out line: its characters and where it starts, in points from the label's left.
    struct Line {
        std::vector<uint32_t> characters;
        float x = 0;
        float width = 0;
    };

    // Beyond this a text is cut: several screens full of the smallest readable glyphs, and few
    // enough that laying it out stays within a frame.
    static constexpr size_t kMaxTextBytes = 256 * 1024;

    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    // A fixed box: text wraps within its width (0: no wrapping) and is aligned in it; a height of
    // 0 takes the text's.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                         TextAlignment alignment);

    // The same text again changes nothing.
    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return m_text; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextAlignment alignment);
    TextAlignment getHorizontalAlignment() const { return m_alignment; }
    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fontSize; }
    // The file of the font in use (a fallback when the name has none).
    const std::string& getFontFile() const;

    const std::vector<Line>& getLines() const { return m_lines; }
    float getLineHeight() const;
    // The glyphs with ink inside the image at the last layout.
    size_t getDrawnGlyphCount() const { return m_glyphs.size(); }

    // A glyph of the image: its coverage at texel (x, y) of an atlas page, and its top-left corner
    // at (left, top) in the image (pixels, rows from the top).
    struct PlacedGlyph {
        Texture2D* page;
        unsigned x, y, width, height;
        int left, top;
    };
    // True while the label shows its text (not a texture, rectangle or frame given to it).
    bool drawsGlyphs() const { return m_drawsGlyphs; }
    // Grouped by page.
    const std::vector<PlacedGlyph>& getPlacedGlyphs() const { return m_glyphs; }
    // The quads that draw a glyph as the label's image shows it: in image pixels (corners
    // bottom-left, bottom-right, top-left, top-right), with the page's texture coordinates; the
    // coverage cut to the part of the image the label shows. `columnsOnGrid` (`rowsOnGrid`) says
    // that the image's columns (rows) land on the target's one to one: each is sampled alone, and
    // the coverage's extent draws it. Off the grid linear filtering mixes neighbours: the quad takes
    // in the transparent texels around the coverage, and, since between the image's edge and its
    // outermost texels' centres a texture clamped to its edge samples those texels alone, a glyph
    // whose ink holds such a texel has a quad of its own for the strip, its texture coordinate held
    // at that centre. The count of quads written (none when nothing of the glyph is shown).
    struct GlyphQuad {
        Point corners[4];
        Point texCoords[4];
    };
    static constexpr size_t kMaxQuadsPerGlyph = 9;
    size_t glyphQuads(const PlacedGlyph& glyph, bool columnsOnGrid, bool rowsOnGrid,
                      GlyphQuad out[kMaxQuadsPerGlyph]) const;
    // Image pixels to the label's own space, where its sprite quad puts the image (flips included).
    AffineTransform imageToNodeTransform() const;

    Label(std::string fontName, float fontSize, const Size& dimensions, TextAlignment alignment);
    bool init() override;

    // Another texture or rectangle: the label shows it as a sprite, until its text is laid out
    // again. A rectangle alone cuts the label's own image.
    void setTexture(Texture2D* texture) override;
    void setTextureRect(const Rect& rect, bool rotated, const Size& originalSize) override;
    using Sprite::setTextureRect;

protected:
    // Lays the text out again and places its glyphs.
    void updateText();
    // Cuts a text longer than kMaxTextBytes at the last character that fits; logged as `who`'s.
    static void cutToLimit(std::string& text, const char* who);
    // The image of the text, made when first asked for.
    Texture2D* textureOnDemand() const override;

private:
    float advanceOf(uint32_t character);
    void layOut();
    void placeGlyphs();
    void place(const GlyphCache::Glyph& glyph, long pen, long baseline);
    void releasePlacedGlyphs();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize;
    Size m_dimensions;
    TextAlignment m_alignment;
    Font* m_font = nullptr;
    std::vector<Line> m_lines;
    // The content scale factor at the last layout; 0 before the first.
    float m_layoutScale = 0;
    // The image's size and the part of it shown (pixels).
    unsigned m_imageWidth = 0, m_imageHeight = 0;
    float m_shownWidth = 0, m_shownHeight = 0;
    std::vector<PlacedGlyph> m_glyphs;
    std::vector<Ref<Texture2D>> m_pages; // those of m_glyphs
    bool m_drawsGlyphs = true;
    mutable Ref<Texture2D> m_image;
};

} // namespace engine
