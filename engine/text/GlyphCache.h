// Rendered glyphs kept by font, pixel size and code point, so that a label asks FreeType for each
// glyph once and not again at every change of its text. One font at one pixel size is a strike;
// when the coverage the strikes hold passes a budget, or there are too many strikes, the least
// recently used strikes go. GL thread only.
#pragma once

#include "engine/text/Font.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace engine {

class GlyphCache {
public:
    // Bytes of coverage (and the bookkeeping of each glyph) all strikes may hold together.
    static constexpr size_t kBudgetBytes = 8u << 20;
    static constexpr size_t kMaxStrikes = 64;

    using Glyph = Font::Glyph;

    // One font at one pixel size.
    class Strike {
    public:
        // The glyph of the code point, rendered when it is first asked for (empty when it has no
        // ink). Valid until the next call of GlyphCache::strike.
        const Glyph& glyph(uint32_t codePoint);

    private:
        friend class GlyphCache;
        Strike(GlyphCache* cache, Font* font, float pixelSize) : m_cache(cache), m_font(font), m_pixelSize(pixelSize) {}
        void dropGlyphs();

        GlyphCache* m_cache;
        Font* m_font;
        float m_pixelSize;
        std::unordered_map<uint32_t, Glyph> m_glyphs;
        size_t m_bytes = 0;
        uint64_t m_lastUse = 0;
    };

    static GlyphCache* sharedGlyphCache();

    // The strike of the font at the pixel size, made when first asked for; nullptr for a size no
    // glyph is rendered at (not above 0, or above the largest image). The least recently used
    // other strikes go first while the cache is over its bounds, and the asked one's glyphs too
    // when it alone passes the budget: strikes and glyphs from earlier calls may be gone after it.
    Strike* strike(Font* font, float pixelSize);
    void clear();

    size_t getBytes() const { return m_bytes; }
    size_t getStrikeCount() const { return m_strikes.size(); }
    // The glyphs FreeType has rendered for the cache since the process started.
    uint64_t getRenderCount() const { return m_renders; }

private:
    GlyphCache() = default;
    void trim(Strike* kept);

    std::map<std::pair<const Font*, float>, std::unique_ptr<Strike>> m_strikes;
    size_t m_bytes = 0;
    uint64_t m_clock = 0;
    uint64_t m_renders = 0;
};

} // namespace engine
