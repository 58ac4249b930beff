#include "engine/text/GlyphCache.h"

#include "engine/images/Image.h"

namespace engine {

namespace {

// What a glyph costs beyond its coverage: the map's node and the glyph's own fields.
constexpr size_t kGlyphOverheadBytes = 64;

} // namespace

const GlyphCache::Glyph& GlyphCache::Strike::glyph(uint32_t codePoint) {
    auto [slot, isNew] = m_glyphs.try_emplace(codePoint);
    Glyph& made = slot->second;
    if (!isNew)
        return made;
    m_font->render(codePoint, m_pixelSize, made);
    ++m_cache->m_renders;
    const size_t bytes = made.coverage.size() + kGlyphOverheadBytes;
    m_bytes += bytes;
    m_cache->m_bytes += bytes;
    return made;
}

void GlyphCache::Strike::dropGlyphs() {
    m_glyphs.clear();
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
