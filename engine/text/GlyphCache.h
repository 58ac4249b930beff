// Rendered glyphs kept by font, pixel size and code point, so that a label asks FreeType for each
// glyph once and not again at every change of its text. One font at one pixel size is a strike; its
// glyphs' coverage is packed into the strike's atlas pages, A8 textures that labels draw quads from
// (so labels of one font and size draw from one texture) and that fill and grow in place. When the
// pages of all strikes pass a budget, or there are too many strikes, the least recently used
// strikes go. GL thread only.
#pragma once

#include "engine/base/Object.h"
#include "engine/text/Font.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Texture2D;

class GlyphCache {
public:
    // Bytes of atlas pages (and the bookkeeping of each glyph) all strikes may hold together.
    static constexpr size_t kBudgetBytes = 8u << 20;
    static constexpr size_t kMaxStrikes = 64;
    // Transparent texels around each glyph in its page: a quad may reach this far past the glyph, so
    // that linear filtering at any position samples what the glyph alone would give.
    static constexpr unsigned kPadding = 1;
    // The largest side of a shared page; a glyph too large for one gets a page of its own.
    static constexpr unsigned kMaxPageSide = 2048;

    // A rendered glyph: the size of its coverage and where it is placed relative to the pen on the
    // baseline (top upwards), and the page and texel (top-left) that hold the coverage. A glyph
    // without ink has no page.
    struct Glyph {
        unsigned width = 0, height = 0;
        int left = 0, top = 0;
        Texture2D* page = nullptr;
        unsigned x = 0, y = 0;
    };

    // One font at one pixel size.
    class Strike {
    public:
        ~Strike();
        // The glyph of the code point, rendered and packed when it is first asked for. Valid until
        // the next call of GlyphCache::strike; its page lives while the strike does, or while
        // someone retains it (a page the strike lets go is never written again).
        const Glyph& glyph(uint32_t codePoint);
        size_t getPageCount() const { return m_pages.size(); }

    private:
        friend class GlyphCache;
        Strike(GlyphCache* cache, Font* font, float pixelSize);
        // Finds room for a slot of the size in the open page (growing it, or opening a new one):
        // the slot's top-left texel. A slot too large for a shared page gets a page of its own.
        Texture2D* place(unsigned slotWidth, unsigned slotHeight, unsigned& x, unsigned& y);
        void openPage(unsigned slotWidth, unsigned shelfHeight);
        Texture2D* addPage(unsigned width, unsigned height);
        void growOpenPage(unsigned width, unsigned height);
        void dropGlyphs();

        struct Shelf {
            unsigned y, height, used;
        };
        GlyphCache* m_cache;
        Font* m_font;
        float m_pixelSize;
        std::unordered_map<uint32_t, Glyph> m_glyphs;
        std::vector<Ref<Texture2D>> m_pages;
        Texture2D* m_openPage = nullptr; // the shared page glyphs are packed into, one of m_pages
        std::vector<Shelf> m_shelves;    // of the open page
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
