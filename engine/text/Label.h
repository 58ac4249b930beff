// A text label on FreeType: UTF-8 text in a font and size, laid out on lines (at "\n", and by
// words within a fixed box's width), aligned left, centre or right. Its content size is the
// measured text (each line the sum of its glyphs' advances, lines one line height apart) or the
// fixed box. The text is rendered into an A8 texture that the label shows as a sprite; the
// texture is at most kMaxImageSide pixels a side, and only the glyphs whose ink can reach it are
// drawn. A text holds at most kMaxTextBytes bytes (cut at a character, logged).
#pragma once

#include "engine/images/Image.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Font.h"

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
    // The glyphs with ink inside the texture at the last rendering.
    size_t getDrawnGlyphCount() const { return m_drawnGlyphs; }

    Label(std::string fontName, float fontSize, const Size& dimensions, TextAlignment alignment);
    bool init() override;

protected:
    // Lays the text out again and renders it.
    void updateText();
    // Cuts a text longer than kMaxTextBytes at the last character that fits; logged as `who`'s.
    static void cutToLimit(std::string& text, const char* who);

private:
    float advanceOf(uint32_t character);
    void layOut();
    void renderTexture();
    void drawGlyph(const Font::Glyph& glyph, int pen, int baseline, Image& image);

    std::string m_text;
    std::string m_fontName;
    float m_fontSize;
    Size m_dimensions;
    TextAlignment m_alignment;
    Font* m_font = nullptr;
    std::vector<Line> m_lines;
    size_t m_drawnGlyphs = 0;
};

} // namespace engine
