// FreeType faces by file, found by the name a script gives: a font file of the game (the name as
// given, or with ".ttf"), else DejaVu Sans from the system. Faces stay loaded for the process.
// GL thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Font {
public:
    // The font for a name; a name without a readable font falls back to DejaVu Sans (logged once
    // per name; the empty name means that font and is not logged). nullptr only when not even the
    // fallback can be loaded.
    static Font* fontForName(const std::string& name);
    // The fallback's file.
    static const char* fallbackFile();

    const std::string& getFile() const { return m_file; }
    unsigned getUnitsPerEM() const { return m_unitsPerEM; }
    // In font units: the horizontal advance of a code point (the missing-glyph box for one the
    // font lacks), the distance between baselines and the height above the baseline.
    int advance(uint32_t codePoint);
    int lineHeight() const { return m_lineHeight; }
    int ascender() const { return m_ascender; }

    // Renders a code point's coverage at `pixelSize` pixels per em; left and top place the
    // bitmap relative to the pen on the baseline (top upwards).
    struct Glyph {
        unsigned width = 0, height = 0;
        int left = 0, top = 0;
        std::vector<uint8_t> coverage;
    };
    bool render(uint32_t codePoint, float pixelSize, Glyph& out);

private:
    explicit Font(void* face, std::string file);
    void* m_face; // FT_Face
    std::string m_file;
    unsigned m_unitsPerEM;
    int m_lineHeight;
    int m_ascender;
};

// Decodes UTF-8; bytes that do not form a character each give U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace engine
