// A text label on FreeType: UTF-8 text in a font and size, laid out on lines (at "\n", and by
// words within a fixed box's width), aligned left, centre or right. Its content size is the
// measured text (each line the sum of its glyphs' advances, lines one line height apart) or the
// fixed box. The text is rendered into an A8 texture that the label shows as a sprite.
#pragma once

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

    Label(std::string fontName, float fontSize, const Size& dimensions, TextAlignment alignment);
    bool init() override;

protected:
    // Lays the text out again and renders it.
    void updateText();

private:
    float advanceOf(uint32_t character);
    void layOut();
    void renderTexture();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize;
    Size m_dimensions;
    TextAlignment m_alignment;
    Font* m_font = nullptr;
    std::vector<Line> m_lines;
};

} // namespace engine
