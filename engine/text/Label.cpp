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
    renderTexture();
}

void Label::layOut() {
    m_lines.clear();
    if (!m_font || m_text.empty()) {
        setContentSize(m_dimensions);
        return;
    }
    const float wrapWidth = m_dimensions.width;
    Line line;
    // Greedy wrapping: a line breaks before the word that would cross the box's width, and
    // inside a word only when the word alone is wider than the box.
    size_t lastSpace = SIZE_MAX; // index in line.characters
    float widthAtSpace = 0;
    for (uint32_t character : decodeUtf8(m_text)) {
        if (character == '\n') {
            m_lines.push_back(std::move(line));
            line = Line();
            lastSpace = SIZE_MAX;
            continue;
        }
        float advance = advanceOf(character);
        if (wrapWidth > 0 && character != ' ' && line.width + advance > wrapWidth && !line.characters.empty()) {
            Line next;
            if (lastSpace != SIZE_MAX) {
                next.characters.assign(line.characters.begin() + long(lastSpace) + 1, line.characters.end());
                for (uint32_t moved : next.characters)
                    next.width += advanceOf(moved);
                line.characters.resize(lastSpace);
                line.width = widthAtSpace;
            }
            m_lines.push_back(std::move(line));
            line = std::move(next);
            lastSpace = SIZE_MAX;
        }
        if (character == ' ') {
            lastSpace = line.characters.size();
            widthAtSpace = line.width;
        }
        line.characters.push_back(character);
        line.width += advance;
    }
    m_lines.push_back(std::move(line));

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

void Label::renderTexture() {
    m_drawnGlyphs = 0;
    const Size size = getContentSize();
    if (m_lines.empty() || size.width <= 0 || size.height <= 0) {
        setTexture(nullptr);
        setTextureRect(Rect(), false, size);
        return;
    }
    const float scale = Director::sharedDirector()->getContentScaleFactor();
    Image image;
    image.format = PixelFormat::A8;
    // A huge box (a script's dimensions or font size) is cut to the largest image before the cast.
    const auto pixels = [&](float points) {
        return static_cast<unsigned>(std::min(std::ceil(double(points) * scale), double(kMaxImageSide)));
    };
    image.width = pixels(size.width);
    image.height = pixels(size.height);
    image.pixels.assign(size_t(image.width) * image.height, 0);
    const float pixelSize = m_fontSize * scale;
    const float toPixels = pixelSize / m_font->getUnitsPerEM();
    GlyphCache::Strike* strike = GlyphCache::sharedGlyphCache()->strike(m_font, pixelSize);
    // A glyph whose pen lies farther outside the image than any ink reaches is passed over (a pixel
    // more each way for the rounding of the pen and the bitmap's edges); only its advance counts.
    const double reach = double(m_font->inkReach()) * toPixels + 2;
    const double right = image.width + reach, bottom = image.height + reach;
    // Lines run from the top of the box; the pen moves by the same advances the layout measured.
    for (size_t index = 0; strike && index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        float baseline = (m_font->lineHeight() * float(index) + m_font->ascender()) * toPixels;
        if (baseline < -reach || baseline > bottom)
            continue;
        float pen = line.x * scale;
        for (uint32_t character : line.characters) {
            if (pen >= -reach && pen <= right)
                drawGlyph(strike->glyph(character), static_cast<int>(std::lround(pen)),
                          static_cast<int>(std::lround(baseline)), image);
            pen += m_font->advance(character) * toPixels;
        }
    }
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    setTexture(texture);
    const Size& shown = texture->getContentSize();
    setTextureRect(Rect(0, 0, std::min(size.width, shown.width), std::min(size.height, shown.height)), false, size);
}

void Label::drawGlyph(const Font::Glyph& glyph, int pen, int baseline, Image& image) {
    // The glyph's rows and columns that fall inside the image; coverage adds up as the brighter.
    const long left = long(pen) + glyph.left, top = long(baseline) - glyph.top;
    const long firstRow = std::max(0L, -top), endRow = std::min(long(glyph.height), long(image.height) - top);
    const long firstColumn = std::max(0L, -left), endColumn = std::min(long(glyph.width), long(image.width) - left);
    if (firstRow >= endRow || firstColumn >= endColumn)
        return;
    ++m_drawnGlyphs;
    for (long row = firstRow; row < endRow; ++row) {
        const uint8_t* from = &glyph.coverage[size_t(row) * glyph.width];
        uint8_t* to = &image.pixels[size_t(top + row) * image.width];
        for (long column = firstColumn; column < endColumn; ++column)
            to[left + column] = std::max(to[left + column], from[column]);
    }
}

} // namespace engine
