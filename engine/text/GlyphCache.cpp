#include "engine/text/GlyphCache.h"

#include "engine/images/Image.h"
#include "engine/images/Texture2D.h"

#include <algorithm>

namespace engine {

namespace {

// What a glyph costs beyond its place in a page: the map's node and the glyph's own fields.
constexpr size_t kGlyphOverheadBytes = 64;
// The smallest side of a shared page, and the step shelves' heights are rounded up to, so that
// glyphs of nearly the same height share a shelf.
constexpr unsigned kMinPageSide = 32;
constexpr unsigned kShelfStep = 8;

unsigned powerOfTwoAtLeast(unsigned n) {
    unsigned power = 1;
    while (power < n)
        power *= 2;
    return power;
}

} // namespace

GlyphCache::Strike::Strike(GlyphCache* cache, Font* font, float pixelSize)
    : m_cache(cache), m_font(font), m_pixelSize(pixelSize) {}

GlyphCache::Strike::~Strike() = default;

const GlyphCache::Glyph& GlyphCache::Strike::glyph(uint32_t codePoint) {
    auto [slot, isNew] = m_glyphs.try_emplace(codePoint);
    Glyph& made = slot->second;
    if (!isNew)
        return made;
    Font::Glyph rendered;
    m_font->render(codePoint, m_pixelSize, rendered);
    ++m_cache->m_renders;
    m_bytes += kGlyphOverheadBytes;
    m_cache->m_bytes += kGlyphOverheadBytes;
    if (rendered.width == 0 || rendered.height == 0)
        return made;
    // No label image is larger than kMaxImageSide, nor is a glyph's page.
    made.width = std::min(rendered.width, kMaxImageSide - 2 * kPadding);
    made.height = std::min(rendered.height, kMaxImageSide - 2 * kPadding);
    made.left = rendered.left;
    made.top = rendered.top;
    unsigned x = 0, y = 0;
    made.page = place(made.width + 2 * kPadding, made.height + 2 * kPadding, x, y);
    made.x = x + kPadding;
    made.y = y + kPadding;
    made.page->writePixels(made.x, made.y, made.width, made.height, rendered.coverage.data(), rendered.width);
    return made;
}

Texture2D* GlyphCache::Strike::place(unsigned slotWidth, unsigned slotHeight, unsigned& x, unsigned& y) {
    if (slotWidth > kMaxPageSide || slotHeight > kMaxPageSide) {
        x = y = 0;
        return addPage(slotWidth, slotHeight);
    }
    const unsigned shelfHeight = std::min((slotHeight + kShelfStep - 1) / kShelfStep * kShelfStep, kMaxPageSide);
    if (!m_openPage)
        openPage(slotWidth, shelfHeight);
    for (;;) {
        // The lowest shelf the slot fits in, else a new shelf below the others; else the page
        // grows, the narrower way first, and when it cannot, a new page opens.
        const unsigned width = m_openPage->getPixelsWide(), height = m_openPage->getPixelsHigh();
        Shelf* best = nullptr;
        for (Shelf& shelf : m_shelves)
            if (shelf.height >= slotHeight && width - shelf.used >= slotWidth && (!best || shelf.height < best->height))
                best = &shelf;
        if (best) {
            x = best->used;
            y = best->y;
            best->used += slotWidth;
            return m_openPage;
        }
        const unsigned bottom = m_shelves.empty() ? 0 : m_shelves.back().y + m_shelves.back().height;
        if (bottom + shelfHeight <= height && slotWidth <= width) {
            m_shelves.push_back({bottom, shelfHeight, slotWidth});
            x = 0;
            y = bottom;
            return m_openPage;
        }
        if (width < kMaxPageSide && (width <= height || height == kMaxPageSide))
            growOpenPage(width * 2, height);
        else if (height < kMaxPageSide)
            growOpenPage(width, height * 2);
        else
            openPage(slotWidth, shelfHeight);
    }
}

void GlyphCache::Strike::openPage(unsigned slotWidth, unsigned shelfHeight) {
    m_openPage = addPage(std::max(powerOfTwoAtLeast(slotWidth), kMinPageSide),
                         std::max(powerOfTwoAtLeast(shelfHeight), kMinPageSide));
    m_shelves.clear();
}

Texture2D* GlyphCache::Strike::addPage(unsigned width, unsigned height) {
    Texture2D* page = Texture2D::createBlank(PixelFormat::A8, width, height);
    m_pages.emplace_back(page);
    const size_t bytes = size_t(width) * height;
    m_bytes += bytes;
    m_cache->m_bytes += bytes;
    return page;
}

void GlyphCache::Strike::growOpenPage(unsigned width, unsigned height) {
    const size_t before = size_t(m_openPage->getPixelsWide()) * m_openPage->getPixelsHigh();
    m_openPage->growTo(width, height);
    const size_t added = size_t(width) * height - before;
    m_bytes += added;
    m_cache->m_bytes += added;
}

void GlyphCache::Strike::dropGlyphs() {
    m_glyphs.clear();
    m_pages.clear();
    m_openPage = nullptr;
    m_shelves.clear();
    m_cache->m_bytes -= m_bytes;
    m_bytes = 0;
}

GlyphCache* GlyphCache::sharedGlyphCache() {
    static GlyphCache* cache = new GlyphCache;
    return cache;
}

GlyphCache::Strike* GlyphCache::strike(Font* font, float pixelSize) {
    if (!font || !(pixelSize > 0 && pixelSize <= kMaxImageSide))
        return nullptr;
    std::unique_ptr<Strike>& slot = m_strikes[{font, pixelSize}];
    if (!slot)
        slot.reset(new Strike(this, font, pixelSize));
    Strike* asked = slot.get();
    asked->m_lastUse = ++m_clock;
    trim(asked);
    return asked;
}

void GlyphCache::trim(Strike* kept) {
    while ((m_bytes > kBudgetBytes || m_strikes.size() > kMaxStrikes) && m_strikes.size() > 1) {
        auto oldest = m_strikes.end();
        for (auto it = m_strikes.begin(); it != m_strikes.end(); ++it)
            if (it->second.get() != kept &&
                (oldest == m_strikes.end() || it->second->m_lastUse < oldest->second->m_lastUse))
                oldest = it;
        oldest->second->dropGlyphs();
        m_strikes.erase(oldest);
    }
    if (m_bytes > kBudgetBytes)
        kept->dropGlyphs();
}

void GlyphCache::clear() {
    m_strikes.clear();
    m_bytes = 0;
}

} // namespace engine
