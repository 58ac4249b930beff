// FreeType faces by file, found by the name a script gives: a font file of the game (the name as
// given, or with ".ttf"), else DejaVu Sans from the system. Behind every font stands the phone's
// own fallback, Droid Sans Fallback, glyph by glyph: a code point a font lacks is measured and
// drawn from the fallback (at the same size, on the same baseline) when the fallback has it.
// Faces stay loaded for the process. GL thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Font {
public:
    // The font for a name; a name without a readable font takes DejaVu Sans (logged once per
    // name; the empty name means that font and is not logged). nullptr only when not even DejaVu
    // Sans can be loaded.
    static Font* fontForName(const std::string& name);
    // DejaVu Sans's file.
    static const char* defaultFile();
    // The file of the font behind the others; a font looks for it when it first lacks a code
    // point, so a new file reaches the fonts that have not looked yet. When it cannot be loaded
    // (logged once per file), what a font lacks shows as that font's missing-glyph box.
    static const std::string& fallbackFile();
    static void setFallbackFile(const std::string& file);

    const std::string& getFile() const { return m_file; }
    unsigned getUnitsPerEM() const { return m_unitsPerEM; }
    // In font units: the horizontal advance of a code point (the fallback's, scaled to this font's
    // units, for one this font lacks; the missing-glyph box for one both lack; nothing for NUL),
    // the distance between baselines and the height above the baseline. FreeType is asked once
    // for each code point's advance; the font keeps it.
    int advance(uint32_t codePoint);
    int lineHeight() const { return m_lineHeight; }
    int ascender() const { return m_ascender; }
    // In font units, how far from its pen position on the baseline a glyph's ink may reach in any
    // direction: the face's bounding box (and the fallback's, once this font has used it), and at
    // least two ems, so that a font whose box claims too little loses no ink where a label leaves
    // out glyphs far outside its image.
    int inkReach() const { return m_inkReach; }

    // Renders a code point's coverage at `pixelSize` pixels per em (from the fallback for one
    // this font lacks); left and top place the bitmap relative to the pen on the baseline (top
    // upwards). False, with an empty glyph, for NUL and where FreeType renders nothing. Labels
    // take glyphs from the GlyphCache, which renders each one once.
    struct Glyph {
        unsigned width = 0, height = 0;
        int left = 0, top = 0;
        std::vector<uint8_t> coverage;
    };
    bool render(uint32_t codePoint, float pixelSize, Glyph& out);

private:
    explicit Font(void* face, std::string file);
    static Font* load(const std::string& file);
    int advanceFromFace(uint32_t codePoint);
    bool hasGlyph(uint32_t codePoint) const;
    // The font a code point this font lacks is taken from; nullptr when this font has it, or the
    // fallback lacks it too or cannot be loaded.
    Font* fontBehind(uint32_t codePoint);

    // Code points' advances in pages of kAdvancePageSize, each made when one of its code points is
    // first asked for; kUnknownAdvance marks those not asked yet.
    static constexpr uint32_t kAdvancePageSize = 256;
    static constexpr int kUnknownAdvance = INT32_MIN;
    void* m_face; // FT_Face
    std::string m_file;
    unsigned m_unitsPerEM;
    int m_lineHeight;
    int m_ascender;
    int m_inkReach;
    std::vector<std::unique_ptr<int[]>> m_advancePages;
    Font* m_fallback = nullptr;
    bool m_fallbackLookedFor = false;
};

// Decodes the UTF-8 character at p, before end, and moves p past it; a byte that does not start a
// well-formed character gives U+FFFD and p moves past that byte alone.
uint32_t nextCodePoint(const unsigned char*& p, const unsigned char* end);

// The length of the longest start of `text` (of `length` bytes) within `limit` bytes that does not
// end inside a character: it ends before a byte that continues one (0x80-0xBF), backing off at
// most the three bytes a character may continue by.
size_t utf8PrefixWithin(const char* text, size_t length, size_t limit);

} // namespace engine
