#include "engine/text/Label.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/images/Texture2D.h"
#include "engine/text/GlyphCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextAlignment::Left);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextAlignment alignment) {
    Label* label = createAutoreleased<Label>(fontName, fontSize, dimensions, alignment);
    label->setString(text);
    return label;
}

// A font size that is negative or not finite becomes 0; without a fixed box the text then measures
// zero and no texture is made.
Label::Label(std::string fontName, float fontSize, const Size& dimensions, TextAlignment alignment)
    : m_fontName(std::move(fontName)), m_fontSize(fontSize > 0 && std::isfinite(fontSize) ? fontSize : 0),
      m_dimensions(std::max(dimensions.width, 0.0f), std::max(dimensions.height, 0.0f)), m_alignment(alignment) {}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    m_font = Font::fontForName(m_fontName);
    return true;
}

const std::string& Label::getFontFile() const {
    static const std::string none;
    return m_font ? m_font->getFile() : none;
}

void Label::cutToLimit(std::string& text, const char* who) {
    if (text.size() <= kMaxTextBytes)
        return;
    text.resize(utf8PrefixWithin(text.data(), text.size(), kMaxTextBytes));
    log("%s: a text longer than %zu bytes is cut to %zu", who, kMaxTextBytes, text.size());
}

void Label::setString(const std::string& text) {
    if (text == m_text && m_layoutScale == Director::sharedDirector()->getContentScaleFactor())
        return;
    m_text = text;
    cutToLimit(m_text, "Label");
    updateText();
}

void Label::setDimensions(const Size& dimensions) {
    m_dimensions = Size(std::max(dimensions.width, 0.0f), std::max(dimensions.height, 0.0f));
    updateText();
}

void Label::setHorizontalAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    updateText();
}

float Label::getLineHeight() const {
    return m_font ? m_font->lineHeight() * m_fontSize / m_font->getUnitsPerEM() : 0;
}

float Label::advanceOf(uint32_t character) {
    return m_font->advance(character) * m_fontSize / m_font->getUnitsPerEM();
}

void Label::updateText() {
    layOut();
    placeGlyphs();
}

void Label::setTexture(Texture2D* texture) {
    m_drawsGlyphs = false;
    Sprite::setTexture(texture);
}

void Label::setTextureRect(const Rect& rect, bool rotated, const Size& originalSize) {
    if (m_drawsGlyphs) {
        Texture2D* image = textureOnDemand();
        m_drawsGlyphs = false;
        Sprite::setTexture(image);
    }
    Sprite::setTextureRect(rect, rotated, originalSize);
}

void Label::layOut() {
    // The lines keep their storage from one layout to the next, so that laying a long text out
    // again (a keystroke into it) allocates nothing for them.
    size_t used = 0;
    const auto startLine = [this, &used]() {
        if (used == m_lines.size())
            m_lines.emplace_back();
        Line& line = m_lines[used];
        line.characters.clear();
        line.x = line.width = 0;
        return used++;
    };
    if (!m_font || m_text.empty()) {
        m_lines.clear();
        setContentSize(m_dimensions);
        return;
    }
    const float wrapWidth = m_dimensions.width;
    size_t current = startLine();
    // Greedy wrapping: a line breaks before the word that would cross the box's width, and
    // inside a word only when the word alone is wider than the box.
    size_t lastSpace = SIZE_MAX; // index in the line's characters
    float widthAtSpace = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(m_text.data());
    const unsigned char* end = p + m_text.size();
    while (p < end) {
        const uint32_t character = nextCodePoint(p, end);
        if (character == '\n') {
            current = startLine();
            lastSpace = SIZE_MAX;
            continue;
        }
        float advance = advanceOf(character);
        if (wrapWidth > 0 && character != ' ' && m_lines[current].width + advance > wrapWidth &&
            !m_lines[current].characters.empty()) {
            const size_t next = startLine();
            Line &line = m_lines[current], &moved = m_lines[next];
            if (lastSpace != SIZE_MAX) {
                moved.characters.assign(line.characters.begin() + long(lastSpace) + 1, line.characters.end());
                for (uint32_t each : moved.characters)
                    moved.width += advanceOf(each);
                line.characters.resize(lastSpace);
                line.width = widthAtSpace;
            }
            current = next;
            lastSpace = SIZE_MAX;
        }
        Line& line = m_lines[current];
        if (character == ' ') {
            lastSpace = line.characters.size();
            widthAtSpace = line.width;
        }
        line.characters.push_back(character);
        line.width += advance;
    }
    m_lines.resize(used);

    float widest = 0;
    for (const Line& each : m_lines)
        widest = std::max(widest, each.width);
    float boxWidth = wrapWidth > 0 ? wrapWidth : widest;
    for (Line& each : m_lines) {
        if (m_alignment == TextAlignment::Center)
            each.x = (boxWidth - each.width) / 2;
        else if (m_alignment == TextAlignment::Right)
            each.x = boxWidth - each.width;
    }
    float textHeight = getLineHeight() * static_cast<float>(m_lines.size());
    setContentSize(Size(boxWidth, m_dimensions.height > 0 ? m_dimensions.height : textHeight));
}

void Label::releasePlacedGlyphs() {
    m_glyphs.clear();
    m_pages.clear();
    m_image.reset();
}

void Label::placeGlyphs() {
    releasePlacedGlyphs();
    m_drawsGlyphs = true;
    const float scale = Director::sharedDirector()->getContentScaleFactor();
    m_layoutScale = scale;
    const Size size = getContentSize();
    m_imageWidth = m_imageHeight = 0;
    m_shownWidth = m_shownHeight = 0;
    Sprite::setTexture(nullptr);
    if (!m_lines.empty() && size.width > 0 && size.height > 0) {
        // A huge box (a script's dimensions or font size) is cut to the largest image before the cast.
        const auto pixels = [&](float points) {
            return static_cast<unsigned>(std::min(std::ceil(double(points) * scale), double(kMaxImageSide)));
        };
        m_imageWidth = pixels(size.width);
        m_imageHeight = pixels(size.height);
        m_shownWidth = std::min(size.width * scale, float(m_imageWidth));
        m_shownHeight = std::min(size.height * scale, float(m_imageHeight));
        const float pixelSize = m_fontSize * scale;
        const float toPixels = pixelSize / m_font->getUnitsPerEM();
        GlyphCache::Strike* strike = GlyphCache::sharedGlyphCache()->strike(m_font, pixelSize);
        // A glyph whose pen lies farther outside the image than any ink reaches is passed over (a
        // pixel more each way for the rounding of the pen and the bitmap's edges); only its advance
        // counts.
        const double reach = double(m_font->inkReach()) * toPixels + 2;
        const double right = m_imageWidth + reach, bottom = m_imageHeight + reach;
        // Lines run from the top of the box; the pen moves by the same advances the layout measured.
        for (size_t index = 0; strike && index < m_lines.size(); ++index) {
            const Line& line = m_lines[index];
            float baseline = (m_font->lineHeight() * float(index) + m_font->ascender()) * toPixels;
            if (baseline < -reach || baseline > bottom)
                continue;
            float pen = line.x * scale;
            for (uint32_t character : line.characters) {
                if (pen >= -reach && pen <= right)
                    place(strike->glyph(character), std::lround(pen), std::lround(baseline));
                pen += m_font->advance(character) * toPixels;
            }
        }
        if (m_pages.size() > 1)
            std::stable_sort(m_glyphs.begin(), m_glyphs.end(), [](const PlacedGlyph& a, const PlacedGlyph& b) {
                return std::less<const Texture2D*>()(a.page, b.page);
            });
    }
    Sprite::setTextureRect(Rect(0, 0, std::min(size.width, float(m_imageWidth) / scale),
                                std::min(size.height, float(m_imageHeight) / scale)),
                           false, size);
}

void Label::place(const GlyphCache::Glyph& glyph, long pen, long baseline) {
    if (!glyph.page)
        return;
    const long left = pen + glyph.left, top = baseline - glyph.top;
    if (left >= long(m_imageWidth) || top >= long(m_imageHeight) || left + long(glyph.width) <= 0 ||
        top + long(glyph.height) <= 0)
        return;
    m_glyphs.push_back({glyph.page, glyph.x, glyph.y, glyph.width, glyph.height, int(left), int(top)});
    if (std::find(m_pages.rbegin(), m_pages.rend(), glyph.page) == m_pages.rend())
        m_pages.emplace_back(glyph.page);
}

namespace {

// A piece of a glyph's quad along one axis: image pixels and the page's texel coordinates.
struct Span {
    float from, to, texelFrom, texelTo;
};

// The pieces along one axis of a glyph whose ink starts at image pixel `start` (page texel
// `texel`) and runs `length`: its extent cut to [0, shown]. Off the pixel grid, the extent is
// padded, and where the glyph's ink holds the image's first or last texel (of `side`), the strip
// beyond that texel's centre is a piece of its own whose texel coordinate stays at the centre.
size_t spansOf(long start, unsigned length, unsigned texel, float shown, unsigned side, bool onPixelGrid, Span out[3]) {
    const float inkFrom = float(start), inkTo = float(start) + float(length);
    const float padding = onPixelGrid ? 0 : float(GlyphCache::kPadding);
    const float from = std::max(inkFrom - padding, 0.0f), to = std::min(inkTo + padding, shown);
    const auto texelAt = [&](float pixel) { return float(texel) + pixel - inkFrom; };
    if (!(from < to))
        return 0;
    if (onPixelGrid) {
        out[0] = {from, to, texelAt(from), texelAt(to)};
        return 1;
    }
    float middleFrom = from, middleTo = to;
    size_t count = 0;
    const float firstCentre = 0.5f, lastCentre = float(side) - 0.5f;
    if (start <= 0 && from < firstCentre) {
        middleFrom = std::min(to, firstCentre);
        out[count++] = {from, middleFrom, texelAt(firstCentre), texelAt(firstCentre)};
    }
    const bool holdsLast = start + long(length) >= long(side);
    if (holdsLast && lastCentre < to)
        middleTo = std::max(middleFrom, lastCentre);
    if (middleFrom < middleTo)
        out[count++] = {middleFrom, middleTo, texelAt(middleFrom), texelAt(middleTo)};
    if (holdsLast && middleTo < to)
        out[count++] = {middleTo, to, texelAt(lastCentre), texelAt(lastCentre)};
    return count;
}

} // namespace

size_t Label::glyphQuads(const PlacedGlyph& glyph, bool columnsOnGrid, bool rowsOnGrid,
                         GlyphQuad out[kMaxQuadsPerGlyph]) const {
    Span columns[3], rows[3];
    const size_t columnCount =
        spansOf(glyph.left, glyph.width, glyph.x, m_shownWidth, m_imageWidth, columnsOnGrid, columns);
    const size_t rowCount = spansOf(glyph.top, glyph.height, glyph.y, m_shownHeight, m_imageHeight, rowsOnGrid, rows);
    const float toU = 1.0f / float(glyph.page->getPixelsWide()), toV = 1.0f / float(glyph.page->getPixelsHigh());
    size_t count = 0;
    for (size_t r = 0; r < rowCount; ++r)
        for (size_t c = 0; c < columnCount; ++c) {
            const Span &x = columns[c], &y = rows[r];
            GlyphQuad& quad = out[count++];
            quad.corners[SpriteQuad::BottomLeft] = {x.from, y.to};
            quad.corners[SpriteQuad::BottomRight] = {x.to, y.to};
            quad.corners[SpriteQuad::TopLeft] = {x.from, y.from};
            quad.corners[SpriteQuad::TopRight] = {x.to, y.from};
            quad.texCoords[SpriteQuad::BottomLeft] = {x.texelFrom * toU, y.texelTo * toV};
            quad.texCoords[SpriteQuad::BottomRight] = {x.texelTo * toU, y.texelTo * toV};
            quad.texCoords[SpriteQuad::TopLeft] = {x.texelFrom * toU, y.texelFrom * toV};
            quad.texCoords[SpriteQuad::TopRight] = {x.texelTo * toU, y.texelFrom * toV};
        }
    return count;
}

AffineTransform Label::imageToNodeTransform() const {
    // The image's rows run from the top; the sprite quad's corners hold the shown part of it.
    const SpriteQuad& quad = getQuad();
    const Point& bottomLeft = quad.vertices[SpriteQuad::BottomLeft];
    const Point& topRight = quad.vertices[SpriteQuad::TopRight];
    const float perPixel = m_layoutScale > 0 ? 1 / m_layoutScale : 1;
    AffineTransform transform;
    transform.a = isFlipX() ? -perPixel : perPixel;
    transform.tx = isFlipX() ? topRight.x : bottomLeft.x;
    transform.d = isFlipY() ? perPixel : -perPixel;
    transform.ty = isFlipY() ? bottomLeft.y : topRight.y;
    return transform;
}

Texture2D* Label::textureOnDemand() const {
    if (!m_drawsGlyphs || m_imageWidth == 0 || m_imageHeight == 0)
        return nullptr;
    if (m_image)
        return m_image.get();
    Image image;
    image.format = PixelFormat::A8;
    image.width = m_imageWidth;
    image.height = m_imageHeight;
    image.pixels.assign(size_t(image.width) * image.height, 0);
    for (const PlacedGlyph& glyph : m_glyphs) {
        // The glyph's rows and columns that fall inside the image; coverage adds up as the brighter.
        const long firstRow = std::max(0L, -long(glyph.top));
        const long endRow = std::min(long(glyph.height), long(image.height) - glyph.top);
        const long firstColumn = std::max(0L, -long(glyph.left));
        const long endColumn = std::min(long(glyph.width), long(image.width) - glyph.left);
        const unsigned pageWidth = glyph.page->getPixelsWide();
        const uint8_t* coverage = glyph.page->getPixels().data();
        for (long row = firstRow; row < endRow; ++row) {
            const uint8_t* from = coverage + (size_t(glyph.y) + size_t(row)) * pageWidth + glyph.x;
            uint8_t* to = &image.pixels[size_t(glyph.top + row) * image.width];
            for (long column = firstColumn; column < endColumn; ++column) {
                uint8_t& pixel = to[glyph.left + column];
                pixel = std::max(pixel, from[column]);
            }
        }
    }
    m_image.reset(Texture2D::createWithImage(std::move(image)));
    return m_image.get();
}

} // namespace engine
