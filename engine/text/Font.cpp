#include "engine/text/Font.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/images/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ft2build.h>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace engine {

namespace {

// FreeType is started once, on first use. After a failure this stays null, which the loader checks
// before opening a face.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            log("Font: FreeType cannot start");
        return made;
    }();
    return instance;
}

// Owns the fonts; the pointers that fontForName remembers and returns are borrowed from here.
std::map<std::string, std::unique_ptr<Font>>& facesByFile() {
    static std::map<std::string, std::unique_ptr<Font>> faces;
    return faces;
}

FT_Face faceOf(void* face) {
    return static_cast<FT_Face>(face);
}

// The largest code point UTF-8 encodes.
constexpr uint32_t kLastCodePoint = 0x10FFFF;

int inkReachOf(FT_Face face) {
    const FT_BBox& box = face->bbox;
    long reach = 2L * face->units_per_EM;
    for (long extent : {box.xMin, box.yMin, box.xMax, box.yMax})
        reach = std::max(reach, std::labs(extent));
    return static_cast<int>(std::min(reach, long(std::numeric_limits<int>::max())));
}

} // namespace

const char* Font::defaultFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

namespace {

std::string& fallbackFileSetting() {
    static std::string file = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    return file;
}

} // namespace

const std::string& Font::fallbackFile() {
    return fallbackFileSetting();
}

void Font::setFallbackFile(const std::string& file) {
    fallbackFileSetting() = file;
}

Font::Font(void* face, std::string file)
    : m_face(face), m_file(std::move(file)), m_unitsPerEM(faceOf(face)->units_per_EM),
      m_lineHeight(faceOf(face)->height), m_ascender(faceOf(face)->ascender), m_inkReach(inkReachOf(faceOf(face))),
      m_advancePages(kLastCodePoint / kAdvancePageSize + 1) {}

Font* Font::fontForName(const std::string& name) {
    static std::map<std::string, Font*> byName;
    static std::set<std::string> reported;
    auto known = byName.find(name);
    if (known != byName.end())
        return known->second;

    FileUtils* files = FileUtils::sharedFileUtils();
    Font* font = nullptr;
    if (!name.empty())
        for (const std::string& candidate : {name, name + ".ttf"})
            if (!font && files->isFileExist(candidate))
                font = load(files->fullPathForFilename(candidate));
    if (!font) {
        if (!name.empty() && reported.insert(name).second)
            log("Font: no font file for '%s'; using DejaVu Sans", name.c_str());
        font = load(defaultFile());
        if (!font)
            log("Font: the default font %s cannot be loaded", defaultFile());
    }
    byName[name] = font;
    return font;
}

Font* Font::load(const std::string& file) {
    auto& faces = facesByFile();
    auto found = faces.find(file);
    if (found != faces.end())
        return found->second.get();
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(library(), file.c_str(), 0, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    Font* font = new Font(face, file);
    faces[file].reset(font);
    return font;
}

bool Font::hasGlyph(uint32_t codePoint) const {
    return FT_Get_Char_Index(faceOf(m_face), codePoint) != 0;
}

Font* Font::fontBehind(uint32_t codePoint) {
    if (codePoint == 0 || hasGlyph(codePoint))
        return nullptr;
    if (!m_fallbackLookedFor) {
        m_fallbackLookedFor = true;
        static std::set<std::string> reported;
        const std::string& file = fallbackFile();
        Font* fallback = file == m_file ? nullptr : load(file);
        if (fallback) {
            m_fallback = fallback;
            // Its ink reach, in this font's units.
            const double reach = double(fallback->m_inkReach) * m_unitsPerEM / fallback->m_unitsPerEM;
            m_inkReach = static_cast<int>(std::min(std::max(double(m_inkReach), reach), double(INT32_MAX)));
        } else if (file != m_file && reported.insert(file).second) {
            log("Font: the fallback font %s cannot be loaded; characters a font lacks show as its box", file.c_str());
        }
    }
    return m_fallback && m_fallback->hasGlyph(codePoint) ? m_fallback : nullptr;
}

int Font::advance(uint32_t codePoint) {
    if (codePoint > kLastCodePoint)
        return advanceFromFace(codePoint);
    std::unique_ptr<int[]>& page = m_advancePages[codePoint / kAdvancePageSize];
    if (!page) {
        page.reset(new int[kAdvancePageSize]);
        std::fill(page.get(), page.get() + kAdvancePageSize, kUnknownAdvance);
    }
    int& known = page[codePoint % kAdvancePageSize];
    if (known == kUnknownAdvance)
        known = advanceFromFace(codePoint);
    return known;
}

int Font::advanceFromFace(uint32_t codePoint) {
    if (codePoint == 0)
        return 0;
    if (Font* behind = fontBehind(codePoint))
        return static_cast<int>(std::lround(double(behind->advance(codePoint)) * m_unitsPerEM / behind->m_unitsPerEM));
    FT_Face face = faceOf(m_face);
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, codePoint), FT_LOAD_NO_SCALE, &units) != 0)
        return 0;
    return static_cast<int>(units);
}

bool Font::render(uint32_t codePoint, float pixelSize, Glyph& out) {
    if (Font* behind = fontBehind(codePoint))
        return behind->render(codePoint, pixelSize, out);
    FT_Face face = faceOf(m_face);
    out = Glyph();
    if (codePoint == 0)
        return false;
    // No glyph is drawn larger than the largest image; a bigger size would not fit the cast either.
    if (!(pixelSize > 0 && pixelSize <= kMaxImageSide))
        return false;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72) != 0 ||
        FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    out.width = bitmap.width;
    out.height = bitmap.rows;
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(size_t(out.width) * out.height);
    for (unsigned row = 0; row < out.height; ++row)
        for (unsigned column = 0; column < out.width; ++column)
            out.coverage[size_t(row) * out.width + column] = bitmap.buffer[row * bitmap.pitch + int(column)];
    return true;
}

size_t utf8PrefixWithin(const char* text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    size_t end = limit;
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back)
        --end;
    return end;
}

uint32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned c = *p;
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || end - p <= more) {
        ++p;
        return 0xFFFD;
    }
    uint32_t code = more == 0 ? c : c & (0x3Fu >> more);
    bool ok = true;
    for (int i = 1; i <= more && ok; ++i) {
        ok = (p[i] & 0xC0) == 0x80;
        code = (code << 6) | (p[i] & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || code < kSmallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++p;
        return 0xFFFD;
    }
    p += more + 1;
    return code;
}

} // namespace engine
