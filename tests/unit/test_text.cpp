// Labels on FreeType, text fields with the input method, and the image and label menu items.
#include "TestSupport.h"
#include "images/Fixtures.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/files/FileUtils.h"
#include "engine/images/TextureCache.h"
#include "engine/sprites/MenuItemImage.h"
#include "engine/text/GlyphCache.h"
#include "engine/text/MenuItemLabel.h"
#include "engine/text/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace {

using engine::Label;
using engine::Size;
using engine::TextAlignment;
using engine::TextField;

// Widths and line height measured with FreeType directly, in points at `size`.
struct Reference {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Reference() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, engine::Font::defaultFile(), 0, &face);
    }
    ~Reference() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    float width(const std::u32string& text, float size) const {
        long units = 0;
        for (char32_t c : text) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
            units += advance;
        }
        return units * size / face->units_per_EM;
    }
    float lineHeight(float size) const { return face->height * size / face->units_per_EM; }
};

// Sets the resource root for images and keeps a FreeType reference beside the labels, so expected
// sizes are computed from the font and not written down as numbers.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::sharedFileUtils()->setResourceRoot(test::fixtureDir()); }
    // The drain destroys labels and items that wait in the pool, and with them their hold on
    // textures, before the texture cache is purged.
    void TearDown() override {
        engine::Director::sharedDirector()->setContentScaleFactor(1);
        engine::PoolManager::sharedPoolManager()->drainCurrent();
        engine::TextureCache::purgeSharedTextureCache();
    }
    Reference reference;
};

TEST_F(TextTest, LabelSizeIsTheSumOfTheGlyphAdvances) {
    test::LogCapture log;
    Label* label = Label::create("Hello, Wörld ✓", "No Such Font", 20);
    EXPECT_EQ(label->getFontFile(), engine::Font::defaultFile());
    EXPECT_EQ(log.count("Font: no font file for 'No Such Font'; using DejaVu Sans"), 1u);
    Label::create("again", "No Such Font", 12);
    EXPECT_EQ(log.count("Font: no font file"), 1u); // once per name
    EXPECT_FLOAT_EQ(label->getContentSize().width, reference.width(U"Hello, Wörld ✓", 20));
    EXPECT_FLOAT_EQ(label->getContentSize().height, reference.lineHeight(20));
    EXPECT_EQ(label->getString(), "Hello, Wörld ✓");

    label->setString("ab\nabcd\n");
    ASSERT_EQ(label->getLines().size(), 3u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, reference.width(U"abcd", 20));
    EXPECT_FLOAT_EQ(label->getContentSize().height, 3 * reference.lineHeight(20));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(TextTest, CharactersDejaVuSansLacksComeFromTheFallbackGlyphByGlyph) {
    // Latin from DejaVu Sans, Chinese from Droid Sans Fallback: each at the same size, on the same
    // baseline, lines as high as DejaVu Sans makes them.
    FT_Face fallback = nullptr;
    ASSERT_EQ(FT_New_Face(reference.library, engine::Font::fallbackFile().c_str(), 0, &fallback), 0)
        << engine::Font::fallbackFile() << " (fonts-droid-fallback) is missing";
    ASSERT_EQ(FT_Get_Char_Index(reference.face, 0x4E2D), 0u); // 中: not in DejaVu Sans
    FT_Fixed units = 0;
    FT_Get_Advance(fallback, FT_Get_Char_Index(fallback, 0x4E2D), FT_LOAD_NO_SCALE, &units);
    const float chinese = float(units) * 20 / float(fallback->units_per_EM);

    test::LogCapture log;
    Label* label = Label::create("a中中b", "", 20);
    EXPECT_NEAR(label->getContentSize().width, reference.width(U"ab", 20) + 2 * chinese, 1e-3);
    EXPECT_FLOAT_EQ(label->getContentSize().height, reference.lineHeight(20));
    ASSERT_EQ(FT_Set_Char_Size(fallback, 0, 20 * 64, 72, 72), 0);
    ASSERT_EQ(FT_Load_Char(fallback, 0x4E2D, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const FT_GlyphSlot drawn = fallback->glyph;
    const auto& glyphs = label->getPlacedGlyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    const long baseline = std::lround(reference.face->ascender * 20.0 / reference.face->units_per_EM);
    for (int i : {1, 2}) {
        EXPECT_EQ(glyphs[size_t(i)].width, drawn->bitmap.width);
        EXPECT_EQ(glyphs[size_t(i)].height, drawn->bitmap.rows);
        const long pen = std::lround(reference.width(U"a", 20) + float(i - 1) * chinese);
        EXPECT_EQ(glyphs[size_t(i)].left, pen + drawn->bitmap_left);
        EXPECT_EQ(glyphs[size_t(i)].top, baseline - drawn->bitmap_top);
    }
    EXPECT_TRUE(log.all().empty());
    FT_Done_Face(fallback);
}

TEST_F(TextTest, AMissingFallbackLeavesTheBoxes) {
    test::TempDir root;
    const std::string sans = test::readAll(engine::Font::defaultFile());
    root.write("fonts/sans.ttf", sans);
    root.write("fonts/other.ttf", sans);
    engine::FileUtils::sharedFileUtils()->setResourceRoot(root.path());
    const std::string kept = engine::Font::fallbackFile();
    const std::string missing = root.path() + "no-such-font.ttf";
    engine::Font::setFallbackFile(missing);
    test::LogCapture log;
    Label* label = Label::create("a中", "fonts/sans", 20);
    EXPECT_FLOAT_EQ(label->getContentSize().width, reference.width(U"a中", 20)); // the box's advance
    EXPECT_EQ(label->getDrawnGlyphCount(), 2u);
    ASSERT_NE(label->getTexture(), nullptr);
    Label::create("文", "fonts/sans", 20);
    Label::create("文", "fonts/other", 20);
    EXPECT_EQ(log.all(), std::vector<std::string>{"Font: the fallback font " + missing +
                                                  " cannot be loaded; characters a font lacks show as its box"});
    engine::Font::setFallbackFile(kept);
}

TEST_F(TextTest, AlignmentAndWrappingInAFixedBox) {
    const float ab = reference.width(U"ab", 10), abcd = reference.width(U"abcd", 10);
    struct Case {
        TextAlignment alignment;
        float firstX, secondX;
    };
    const Case cases[] = {{TextAlignment::Left, 0, 0},
                          {TextAlignment::Center, (100 - ab) / 2, (100 - abcd) / 2},
                          {TextAlignment::Right, 100 - ab, 100 - abcd}};
    for (const Case& c : cases) {
        // A box height of 0 leaves the height to the text, here two lines, while the width stays
        // fixed at 100.
        Label* label = Label::create("ab\nabcd", "", 10, Size(100, 0), c.alignment);
        ASSERT_EQ(label->getLines().size(), 2u);
        EXPECT_FLOAT_EQ(label->getLines()[0].x, c.firstX);
        EXPECT_FLOAT_EQ(label->getLines()[1].x, c.secondX);
        EXPECT_FLOAT_EQ(label->getContentSize().width, 100);
        EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * reference.lineHeight(10));
    }
    // Words move to the next line whole; a word wider than the box is cut.
    const float box = reference.width(U"one two", 10) + 0.01f;
    // The box just holds "one two"; the added 0.01 keeps rounding from pushing "two" to the next
    // line. "three" no longer fits there, and the alphabet is wider than the whole box.
    Label* wrapped =
        Label::create("one two three abcdefghijklmnopqrstuvwxyz", "", 10, Size(box, 50), TextAlignment::Left);
    std::vector<std::u32string> lines;
    for (const Label::Line& line : wrapped->getLines()) {
        lines.emplace_back(line.characters.begin(), line.characters.end());
        EXPECT_LE(line.width, box);
    }
    // "one two", "three" and at least two pieces of the cut word. The ASSERT also protects the
    // indexing below.
    ASSERT_GE(lines.size(), 4u);
    // The space at which a line breaks belongs to neither line, so "one two" has no blank at its
    // end.
    EXPECT_EQ(lines[0], U"one two");
    EXPECT_EQ(lines[1], U"three");
    // The long word starts on a fresh line instead of filling up the rest of the one that holds
    // "three".
    EXPECT_EQ(lines[2].substr(0, 3), U"abc");
    // With a fixed height the size is that of the box, however many lines the text needs.
    EXPECT_EQ(wrapped->getContentSize(), Size(box, 50));
}

TEST_F(TextTest, FontsOfTheGameAndTheRenderedTexture) {
    test::TempDir root;
    root.write("fonts/mono.ttf", test::readAll("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    root.write("bad.ttf", "not a font");
    engine::FileUtils::sharedFileUtils()->setResourceRoot(root.path());
    test::LogCapture log;
    Label* mono = Label::create("iii", "fonts/mono", 16);
    EXPECT_EQ(mono->getFontFile(), root.path() + "fonts/mono.ttf");
    EXPECT_EQ(Label::create("x", "fonts/mono.ttf", 16)->getFontFile(), mono->getFontFile());
    EXPECT_EQ(Label::create("x", "bad.ttf", 16)->getFontFile(), engine::Font::defaultFile());
    EXPECT_EQ(log.all(), std::vector<std::string>{"Font: no font file for 'bad.ttf'; using DejaVu Sans"});

    engine::Director::sharedDirector()->setContentScaleFactor(2);
    Label* label = Label::create("Ag", "", 20);
    engine::Texture2D* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), engine::PixelFormat::A8);
    EXPECT_EQ(texture->getPixelsWide(), static_cast<unsigned>(std::ceil(label->getContentSize().width * 2)));
    EXPECT_EQ(texture->getPixelsHigh(), static_cast<unsigned>(std::ceil(label->getContentSize().height * 2)));
    size_t inked = 0;
    for (uint8_t coverage : texture->getPixels())
        inked += coverage > 128;
    EXPECT_GT(inked, 50u);
    EXPECT_LT(inked, texture->getPixels().size() / 2);
}

// Ink in the texture's column x (any row).
bool columnHasInk(const engine::Texture2D* texture, unsigned x) {
    for (unsigned y = 0; y < texture->getPixelsHigh(); ++y)
        if (texture->getPixels()[size_t(y) * texture->getPixelsWide() + x] > 0)
            return true;
    return false;
}

TEST_F(TextTest, OnlyTheGlyphsThatReachTheImageAreDrawn) {
    test::LogCapture log;
    engine::GlyphCache* cache = engine::GlyphCache::sharedGlyphCache();
    // Four million characters: the text is cut to what a label holds, every glyph of it is laid
    // out, and the glyphs of the image's 4,096 pixels are drawn.
    Label* line = Label::create(std::string(4000000, 'a'), "", 20);
    EXPECT_EQ(line->getString(), std::string(Label::kMaxTextBytes, 'a'));
    EXPECT_EQ(log.count("Label: a text longer than 262144 bytes is cut to 262144"), 1u);
    const float advance = reference.width(U"a", 20);
    EXPECT_NEAR(line->getContentSize().width, advance * Label::kMaxTextBytes, 1e-3 * advance * Label::kMaxTextBytes);
    ASSERT_NE(line->getTexture(), nullptr);
    EXPECT_EQ(line->getTexture()->getPixelsWide(), engine::kMaxImageSide);
    const double shown = engine::kMaxImageSide / advance;
    EXPECT_GE(line->getDrawnGlyphCount(), size_t(shown));
    EXPECT_LE(line->getDrawnGlyphCount(), size_t(shown) + 2);

    // Lines below the image are laid out and not drawn; the glyphs at its edges are.
    std::string rows;
    for (int i = 0; i < 3000; ++i)
        rows += "WW\n";
    engine::Director::sharedDirector()->setContentScaleFactor(2);
    Label* column = Label::create(rows, "", 20);
    EXPECT_EQ(column->getLines().size(), 3001u);
    EXPECT_FLOAT_EQ(column->getContentSize().height, 3001 * reference.lineHeight(20));
    const engine::Texture2D* texture = column->getTexture();
    ASSERT_EQ(texture->getPixelsHigh(), engine::kMaxImageSide);
    const size_t rowsShown = size_t(std::ceil(engine::kMaxImageSide / (2 * reference.lineHeight(20))));
    EXPECT_LE(column->getDrawnGlyphCount(), 2 * rowsShown);
    EXPECT_GE(column->getDrawnGlyphCount(), 2 * rowsShown - 2);
    const size_t lineRows = size_t(2 * reference.lineHeight(20));
    const auto& coverage = texture->getPixels();
    EXPECT_TRUE(std::any_of(coverage.end() - long(lineRows * texture->getPixelsWide()), coverage.end(),
                            [](uint8_t c) { return c > 0; }));
    Label* wide = Label::create(std::string(400, 'W'), "", 20);
    EXPECT_TRUE(columnHasInk(wide->getTexture(), engine::kMaxImageSide - 1));
    engine::Director::sharedDirector()->setContentScaleFactor(1);

    // A huge size: one glyph rendered, as many drawn as the image holds.
    const uint64_t renders = cache->getRenderCount();
    Label* huge = Label::create(std::string(100, 'W'), "", 2048);
    EXPECT_EQ(cache->getRenderCount() - renders, 1u);
    EXPECT_LE(huge->getDrawnGlyphCount(), 3u);
    EXPECT_GE(huge->getDrawnGlyphCount(), 2u);
}

TEST_F(TextTest, GlyphsAreRenderedOnceAndTheCacheKeepsItsBounds) {
    engine::GlyphCache* cache = engine::GlyphCache::sharedGlyphCache();
    cache->clear();
    // A keystroke into a field of 20,000 characters asks FreeType for nothing new.
    TextField* field = TextField::create("", "", 16);
    ASSERT_TRUE(field->attachWithIME());
    field->setString(std::string(20000, 'x') + "ab");
    const uint64_t renders = cache->getRenderCount();
    engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText("a", 1);
    engine::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(cache->getRenderCount(), renders);
    EXPECT_EQ(field->getString().size(), 20002u);
    field->detachWithIME();

    // Strikes of many sizes, and glyphs of a few megabytes each: the least recently used go.
    for (int size = 1; size <= 100; ++size)
        Label::create("Hello", "", float(size));
    EXPECT_LE(cache->getStrikeCount(), engine::GlyphCache::kMaxStrikes);
    Label* big = Label::create("ABCD\nEFGH", "", 2048);
    EXPECT_GT(cache->getBytes(), engine::GlyphCache::kBudgetBytes);
    EXPECT_GT(big->getDrawnGlyphCount(), 5u);
    Label::create("Hello", "", 16);
    EXPECT_LE(cache->getBytes(), engine::GlyphCache::kBudgetBytes);
    const uint64_t before = cache->getRenderCount();
    Label::create("Hello", "", 16);
    EXPECT_EQ(cache->getRenderCount(), before); // the strike in use stays
}

TEST_F(TextTest, GlyphsArePackedApartInTheirStrikesPages) {
    // Enough glyphs of a big size for two pages: each glyph's slot (its coverage and the padding
    // around it) lies inside its page, apart from every other one, holds what FreeType renders,
    // and has nothing but zeros around the coverage.
    engine::GlyphCache* cache = engine::GlyphCache::sharedGlyphCache();
    cache->clear();
    engine::Font* font = engine::Font::fontForName("");
    engine::GlyphCache::Strike* strike = cache->strike(font, 100);
    ASSERT_NE(strike, nullptr);
    std::vector<std::pair<uint32_t, engine::GlyphCache::Glyph>> glyphs;
    for (uint32_t c = 0x100; c < 0x600; ++c)
        glyphs.emplace_back(c, strike->glyph(c));
    EXPECT_GE(strike->getPageCount(), 2u);
    const unsigned pad = engine::GlyphCache::kPadding;
    size_t checked = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const engine::GlyphCache::Glyph& a = glyphs[i].second;
        if (!a.page)
            continue;
        ASSERT_GE(a.x, pad);
        ASSERT_GE(a.y, pad);
        ASSERT_LE(a.x + a.width + pad, a.page->getPixelsWide());
        ASSERT_LE(a.y + a.height + pad, a.page->getPixelsHigh());
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const engine::GlyphCache::Glyph& b = glyphs[j].second;
            const bool apart = b.page != a.page || a.x + a.width + pad <= b.x - pad ||
                               b.x + b.width + pad <= a.x - pad || a.y + a.height + pad <= b.y - pad ||
                               b.y + b.height + pad <= a.y - pad;
            ASSERT_TRUE(apart) << glyphs[i].first << " and " << glyphs[j].first;
        }
        if (i % 50 != 0)
            continue;
        engine::Font::Glyph rendered;
        ASSERT_TRUE(font->render(glyphs[i].first, 100, rendered));
        const unsigned pageWidth = a.page->getPixelsWide();
        const uint8_t* pixels = a.page->getPixels().data();
        for (unsigned row = 0; row < a.height + 2 * pad; ++row)
            for (unsigned column = 0; column < a.width + 2 * pad; ++column) {
                const bool inside = row >= pad && row < a.height + pad && column >= pad && column < a.width + pad;
                const uint8_t want = inside ? rendered.coverage[(row - pad) * a.width + column - pad] : 0;
                ASSERT_EQ(pixels[size_t(a.y - pad + row) * pageWidth + a.x - pad + column], want);
            }
        ++checked;
    }
    EXPECT_GE(checked, 5u);
    cache->clear();
}

TEST_F(TextTest, TheSameTextAgainChangesNothing) {
    engine::GlyphCache* cache = engine::GlyphCache::sharedGlyphCache();
    Label* label = Label::create("Score 100", "", 16);
    engine::Texture2D* image = label->getTexture();
    ASSERT_NE(image, nullptr);
    image->retain(); // so that another image cannot take its address
    const std::vector<Label::PlacedGlyph> placed = label->getPlacedGlyphs();
    label->setString("Score 100");
    EXPECT_EQ(label->getTexture(), image);
    label->setString("Score 101");
    EXPECT_NE(label->getTexture(), image);
    label->setString("Score 100");
    EXPECT_EQ(label->getTexture()->getPixels(), image->getPixels());
    EXPECT_EQ(label->getPlacedGlyphs().size(), placed.size());
    // A new content scale factor lays the same text out again, at the new size.
    engine::Director::sharedDirector()->setContentScaleFactor(2);
    label->setString("Score 100");
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 2 * image->getPixelsWide());
    image->release();

    // A label keeps the pages its glyphs are in when the cache lets go of them.
    engine::Director::sharedDirector()->setContentScaleFactor(1);
    Label* kept = Label::create("kept glyphs", "", 15);
    cache->clear();
    Label* fresh = Label::create("kept glyphs", "", 15);
    EXPECT_NE(kept->getPlacedGlyphs()[0].page, fresh->getPlacedGlyphs()[0].page);
    EXPECT_EQ(kept->getTexture()->getPixels(), fresh->getTexture()->getPixels());
}

TEST_F(TextTest, ALabelGivenATextureShowsItUntilItsTextChanges) {
    Label* label = Label::create("Hi", "", 16);
    EXPECT_TRUE(label->drawsGlyphs());
    EXPECT_FALSE(label->hasTexture()); // drawn from its glyphs
    engine::SpriteFrame* frame = label->displayFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTexture(), label->getTexture());
    EXPECT_TRUE(label->isFrameDisplayed(frame));

    engine::Texture2D* other = engine::TextureCache::sharedTextureCache()->addImage("rgba.png");
    ASSERT_NE(other, nullptr);
    label->setTexture(other);
    EXPECT_FALSE(label->drawsGlyphs());
    EXPECT_EQ(label->getTexture(), other);
    label->setString("Hello");
    EXPECT_TRUE(label->drawsGlyphs());
    EXPECT_EQ(label->getTexture()->getPixelFormat(), engine::PixelFormat::A8);

    // A rectangle alone shows that part of the label's own image.
    engine::Texture2D* image = label->getTexture();
    label->setTextureRect(engine::Rect(0, 0, 5, 5));
    EXPECT_FALSE(label->drawsGlyphs());
    EXPECT_EQ(label->getTexture(), image);
    EXPECT_EQ(label->getTextureRect(), engine::Rect(0, 0, 5, 5));
    label->setTexture(nullptr);
    EXPECT_EQ(label->getTexture(), nullptr);
    label->setDisplayFrame(frame);
    EXPECT_FALSE(label->drawsGlyphs());
    EXPECT_TRUE(label->isFrameDisplayed(frame));
}

// A label that counts the times its image of the text is asked for.
class CountingLabel : public Label {
public:
    using Label::Label;
    mutable int imageRequests = 0;

protected:
    engine::Texture2D* textureOnDemand() const override {
        ++imageRequests;
        return Label::textureOnDemand();
    }
};

TEST_F(TextTest, IsFrameDisplayedMakesNoImageForAFrameOfOtherGeometry) {
    auto* label = engine::createAutoreleased<CountingLabel>("", 16.0f, Size(), TextAlignment::Left);
    label->setString("Hi");
    engine::Texture2D* other = engine::TextureCache::sharedTextureCache()->addImage("rgba.png");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(label->isFrameDisplayed(engine::SpriteFrame::createWithTexture(other, engine::Rect(0, 0, 1, 1))));
    EXPECT_EQ(label->imageRequests, 0);
    EXPECT_TRUE(label->isFrameDisplayed(label->displayFrame()));
}

TEST_F(TextTest, ANulIsKeptAndDrawnAsNothing) {
    const std::string withNul("a\0b", 3);
    Label* label = Label::create(withNul, "", 20);
    Label* plain = Label::create("ab", "", 20);
    EXPECT_EQ(label->getString(), withNul);
    EXPECT_FLOAT_EQ(label->getContentSize().width, reference.width(U"ab", 20));
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixels(), plain->getTexture()->getPixels());
    EXPECT_EQ(label->getDrawnGlyphCount(), 2u);
}

TEST_F(TextTest, TextsAreCutAtTheLimitBetweenCharacters) {
    const struct {
        std::string text;
        size_t limit, kept;
    } cases[] = {
        {"abc", 3, 3},
        {"abcd", 3, 3},
        {"ab\xC3\xA9", 3, 2},            // inside a two-byte character
        {"a\xE6\x97\xA5", 3, 1},         // inside a three-byte one
        {"\xF0\x9F\x98\x80x", 4, 4},     // just after a four-byte one
        {"\xF0\x9F\x98\x80", 3, 0},      // inside it
        {"a\x80\x80\x80\x80\x80", 5, 2}, // stray continuation bytes: at most three back
        {"", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::utf8PrefixWithin(c.text.data(), c.text.size(), c.limit), c.kept) << c.text;

    test::LogCapture log;
    const size_t limit = Label::kMaxTextBytes;
    TextField* field = TextField::create(std::string(limit + 10, 'p'), "", 12);
    EXPECT_EQ(field->getPlaceHolder().size(), limit);
    std::string almost(limit - 1, 'x');
    field->setString(almost);
    ASSERT_TRUE(field->attachWithIME());
    engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
    ime->dispatchInsertText("\xC3\xA9", 2); // does not fit whole: nothing of it
    EXPECT_EQ(field->getString(), almost);
    ime->dispatchInsertText("yz", 2);
    EXPECT_EQ(field->getString(), almost + "y");
    EXPECT_EQ(field->Label::getString(), almost + "y");
    const std::string flood = std::string(1 << 22, 'f') + "\nafter";
    ime->dispatchInsertText(flood.data(), flood.size()); // the return key past the limit still closes
    EXPECT_EQ(field->getString().size(), limit);
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(log.count("TextField: a text longer than 262144 bytes is cut to"), 4u);
}

// Records the hooks in the order they are called. Returning true from one tells the field not to
// go on with its own action; the two flags switch that on for attaching and for editing.
struct RecordingDelegate : engine::TextFieldDelegate {
    bool refuseAttach = false;
    bool takeOver = false;
    std::vector<std::string> calls;
    bool onTextFieldAttachWithIME(TextField*) override {
        calls.push_back("attach");
        return refuseAttach;
    }
    bool onTextFieldDetachWithIME(TextField*) override {
        calls.push_back("detach");
        return false;
    }
    bool onTextFieldInsertText(TextField*, const char* text, size_t length) override {
        // The text comes with a length, so the string is built from both rather than by looking
        // for a terminator.
        calls.push_back("insert " + std::string(text, length));
        return takeOver;
    }
    bool onTextFieldDeleteBackward(TextField*, const char* deleted, size_t length) override {
        calls.push_back("delete " + std::string(deleted, length));
        return takeOver;
    }
};

// The field has two strings: getString gives what was typed, and the qualified Label::getString
// gives what is drawn, which is the placeholder while nothing is typed.
TEST_F(TextTest, TextFieldEditsThroughTheInputMethod) {
    engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
    TextField* field = TextField::create("name?", Size(120, 30), TextAlignment::Center, "", 14);
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->Label::getString(), "name?"); // what the label shows
    EXPECT_EQ(field->getContentSize(), Size(120, 30));

    test::LogCapture log;
    // With nobody attached the text has nowhere to go. The "abé" expected further down shows that
    // it was not kept for later either.
    ime->dispatchInsertText("lost", 4); // nobody attached
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(engine::GLView::sharedOpenGLView()->isIMEKeyboardShown());
    ime->dispatchInsertText("ab", 2);
    // Two bytes but one character, so the count below is 3 and one backward delete removes both
    // bytes.
    ime->dispatchInsertText("é", 2);
    EXPECT_EQ(field->getString(), "abé");
    EXPECT_EQ(field->Label::getString(), "abé");
    EXPECT_EQ(field->getCharCount(), 3u);
    ime->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "ab");
    // "c" goes in, the newline detaches the field and hides the keyboard, and "d" is dropped.
    ime->dispatchInsertText("c\nd", 3); // the return key: up to it, then the keyboard closes
    EXPECT_EQ(field->getString(), "abc");
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(log.all(), (std::vector<std::string>{"soft keyboard shown", "soft keyboard hidden"}));
    // The field is detached by now, so the key press must leave its text alone.
    ime->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "abc");
    field->setString("");
    EXPECT_EQ(field->Label::getString(), "name?");
    field->setPlaceHolder("who?");
    EXPECT_EQ(field->Label::getString(), "who?");
}

// The hooks are told about an action before it happens and can stop it; the recorded calls show
// that a refused attempt is reported too.
TEST_F(TextTest, TextFieldDelegateRefusesOrTakesOver) {
    engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
    RecordingDelegate delegate;
    TextField* field = TextField::create("", "", 14);
    field->setDelegate(&delegate);
    delegate.refuseAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    delegate.refuseAttach = false;
    ASSERT_TRUE(field->attachWithIME());
    // While the delegate takes over, "xy" is reported but not inserted, and the delete reports "t"
    // but leaves "kept" whole. That is why "delete t" is recorded twice.
    delegate.takeOver = true;
    ime->dispatchInsertText("xy", 2);
    field->setString("kept");
    ime->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "kept");
    delegate.takeOver = false;
    ime->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "kep");
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"attach", "attach", "insert xy", "delete t", "delete t"}));

    // A second field takes the input method from the first; a dead field is forgotten.
    TextField* other = TextField::create("", "", 14);
    // The extra reference lets the test decide when this field dies: its own release and the pool
    // drain below together end it.
    other->retain();
    ASSERT_TRUE(other->attachWithIME());
    EXPECT_FALSE(field->isAttachedWithIME());
    // The second field has no delegate, so the last recorded call is the first field being told to
    // let go.
    EXPECT_EQ(delegate.calls.back(), "detach");
    test::LogCapture log;
    other->release();
    engine::PoolManager::sharedPoolManager()->drainCurrent();
    // The dispatcher does not own the field and must forget it when it is destroyed; otherwise the
    // insert at the end would reach a dead object.
    EXPECT_EQ(ime->getAttachedDelegate(), nullptr);
    EXPECT_EQ(log.all(), std::vector<std::string>{"soft keyboard hidden"});
    ime->dispatchInsertText("z", 1);
}

TEST_F(TextTest, MenuItemsShowImagesAndLabels) {
    engine::MenuItemImage* item = engine::MenuItemImage::create("rgba.png", "rgb.png");
    ASSERT_NE(item, nullptr);
    // The item takes its size from the normal image. Both images are children at the same time,
    // and selecting merely swaps which one is visible.
    EXPECT_EQ(item->getContentSize(), Size(3, 2));
    EXPECT_EQ(item->getChildrenCount(), 2u);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    item->selected();
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    item->unselected();
    item->setEnabled(false); // no disabled image: the normal one shows
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    int taps = 0;
    item->setCallback([&taps](engine::MenuItem*) { ++taps; });
    // Called while the item is disabled, so it must not count; of the two activations just the
    // second reaches the callback.
    item->activate();
    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(taps, 1);

    test::LogCapture log;
    // The normal image is required, so without it there is no item. The selected image is
    // optional: the item is made and its pointer stays null. Each case logs one line.
    EXPECT_EQ(engine::MenuItemImage::create("missing.png", "rgb.png"), nullptr);
    engine::MenuItemImage* partial = engine::MenuItemImage::create("rgb.png", "missing.png");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->getSelectedImage(), nullptr);
    EXPECT_EQ(log.count("image "), 2u);

    Label* label = Label::create("Play", "", 18);
    label->setColor(engine::Color3B(10, 20, 30));
    engine::MenuItemLabel* text = engine::MenuItemLabel::create(label);
    EXPECT_EQ(text->getContentSize(), label->getContentSize());
    EXPECT_EQ(text->getAnchorPoint(), engine::Point(0.5f, 0.5f));
    // The item passes the text on to its label and then adopts the new size, so the area it covers
    // keeps up with what is shown.
    text->setString("Play again");
    EXPECT_EQ(text->getContentSize(), label->getContentSize());
    EXPECT_FLOAT_EQ(text->getContentSize().width, reference.width(U"Play again", 18));
    // Disabling overwrites the label's colour with grey, so the item must remember the earlier
    // (10, 20, 30) to restore it when it is enabled again.
    text->setEnabled(false);
    EXPECT_EQ(label->getColor(), engine::Color3B(126, 126, 126));
    text->setEnabled(true);
    EXPECT_EQ(label->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(engine::MenuItemLabel::create(nullptr), nullptr);
}

} // namespace
