// GStencilLayer's pieces around holes and GScissorLayer's scissor box.
#include "GCommon/GClippingLayers.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace engine {
std::ostream& operator<<(std::ostream& os, const ScissorBox& box) {
    return os << box.x << "," << box.y << " " << box.width << " x " << box.height;
}
} // namespace engine

namespace {

using engine::Rect;
using VELD::GScissorLayer;
using VELD::GStencilLayer;
namespace stencil = VELD::stencil;

std::vector<Rect> piecesOf(const GStencilLayer* layer) {
    std::vector<Rect> rects;
    for (const engine::Ref<engine::LayerColor>& piece : layer->getPieces())
        rects.emplace_back(piece->getPosition().x, piece->getPosition().y, piece->getContentSize().width,
                           piece->getContentSize().height);
    return rects;
}

TEST(StencilGeometry, PiecesAroundAHole) {
    const Rect area(0, 0, 100, 100);
    // Left and right at the full height, top and bottom at the hole's width.
    EXPECT_EQ(stencil::piecesAround(area, {10, 10, 20, 20}),
              (std::vector<Rect>{{0, 0, 10, 100}, {30, 0, 70, 100}, {10, 30, 20, 70}, {10, 0, 20, 10}}));
    // A hole on an edge makes no piece on that side.
    EXPECT_EQ(stencil::piecesAround(area, {0, 0, 20, 20}), (std::vector<Rect>{{20, 0, 80, 100}, {0, 20, 20, 80}}));
    EXPECT_TRUE(stencil::piecesAround(area, area).empty());
}

TEST(StencilGeometry, RectInRectAndColourPacking) {
    const Rect outer(0, 0, 100, 100);
    EXPECT_TRUE(stencil::rectInRect(outer, {0, 0, 100, 100})); // edges count
    EXPECT_TRUE(stencil::rectInRect(outer, {10, 10, 0, 0}));
    EXPECT_FALSE(stencil::rectInRect(outer, {90, 10, 20, 20}));
    EXPECT_FALSE(stencil::rectInRect(outer, {-1, 10, 20, 20}));
    EXPECT_FALSE(stencil::rectInRect(outer, {std::nanf(""), 10, 20, 20}));
    EXPECT_EQ(stencil::color2Int({1, 2, 3, 4}), 0x01020304);
    EXPECT_EQ(stencil::color2Int({255, 0, 0, 128}), static_cast<int>(0xFF000080u));
}

TEST(GStencilLayer, HolesSplitThePieceThatHoldsThem) {
    GStencilLayer* layer = GStencilLayer::create({0, 0, 0, 160}, 100, 100);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(piecesOf(layer), std::vector<Rect>{Rect(0, 0, 100, 100)});
    EXPECT_EQ(layer->getChildrenCount(), 0u);

    layer->addStencilRegion({10, 10, 20, 20});
    EXPECT_EQ(piecesOf(layer),
              (std::vector<Rect>{{0, 0, 10, 100}, {30, 0, 70, 100}, {10, 30, 20, 70}, {10, 0, 20, 10}}));

    // A second hole inside the right piece splits that piece only; the new ones go last, in the
    // new colour, and stay inside it.
    layer->setStencilColor({200, 0, 0, 100});
    layer->addStencilRegion({50, 40, 10, 10});
    std::vector<Rect> pieces = piecesOf(layer);
    ASSERT_EQ(pieces.size(), 7u); // at most 1 + 3 n for n holes
    EXPECT_EQ(pieces[0], Rect(0, 0, 10, 100));
    EXPECT_EQ(pieces[1], Rect(10, 30, 20, 70));
    EXPECT_EQ(pieces[2], Rect(10, 0, 20, 10));
    for (size_t i = 3; i < pieces.size(); ++i) {
        EXPECT_TRUE(stencil::rectInRect({30, 0, 70, 100}, pieces[i])) << i;
        EXPECT_EQ(layer->getPieces()[i]->getOpacity(), 100);
    }
    EXPECT_EQ(layer->getPieces()[0]->getOpacity(), 160);

    for (Rect unheld : {Rect(-10, -10, 200, 200), Rect(5, 5, 10, 10), Rect(200, 200, 1, 1), Rect(40, 10, -5, 5),
                        Rect(std::nanf(""), 0, 1, 1)}) {
        layer->addStencilRegion(unheld); // larger than the area, across two pieces, outside, negative, NaN
        EXPECT_EQ(piecesOf(layer), pieces);
    }
}

TEST(GStencilLayer, FreshAddsThePiecesOnce) {
    GStencilLayer* layer = GStencilLayer::create({0, 0, 0, 160}, 100, 100);
    layer->fresh();
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    engine::Node* whole = layer->getChildren()[0].get();
    layer->addStencilRegion({10, 10, 20, 20}); // cut after fresh: the whole piece stays a child
    layer->fresh();
    layer->fresh();
    ASSERT_EQ(layer->getChildrenCount(), 5u);
    EXPECT_EQ(layer->getChildren()[0], whole);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(layer->getChildren()[i + 1], layer->getPieces()[i].get());
}

struct FrameSize {
    FrameSize(float width, float height, float scale = 2) {
        engine::GLView::sharedOpenGLView()->setFrameSize(width, height);
        engine::Director::sharedDirector()->setContentScaleFactor(scale);
    }
    ~FrameSize() {
        engine::GLView::sharedOpenGLView()->setFrameSize(480, 320);
        engine::Director::sharedDirector()->setContentScaleFactor(1);
    }
};

engine::ScissorBox boxOf(const GScissorLayer* layer) {
    engine::ScissorBox box;
    EXPECT_TRUE(layer->scissorBox(box));
    return box;
}

TEST(GScissorLayer, BoxIsWhatTheLayerCoversOnTheFrame) {
    test::Stage stage; // the design resolution is 480 x 320
    GScissorLayer* layer = GScissorLayer::create(200, 100);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(layer->scissorNesting(), engine::ScissorClipping::Nesting::Replacing);
    layer->setPosition(100, 50);
    stage.scene()->addChild(layer);
    const struct {
        float width, height, contentScale;
        engine::ScissorBox box;
    } cases[] = {
        {960, 640, 2, {200, 100, 400, 200}},   // the phone's usual high-resolution frame
        {1920, 1280, 2, {400, 200, 800, 400}}, // 3:2 frames scale alone
        {1920, 1280, 1, {400, 200, 800, 400}}, // the content scale sets textures' density, not places
        {800, 400, 2, {225, 62, 250, 125}},    // letterboxed: 100 pixels of margin on each side
        {1920, 1080, 2, {487, 168, 675, 337}}, // 150 pixels of margin, fractions cut
        {640, 960, 2, {133, 333, 266, 133}},   // bars above and below
        {1000, 700, 2, {208, 120, 416, 208}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.contentScale);
        FrameSize frame(c.width, c.height, c.contentScale);
        EXPECT_EQ(boxOf(layer), c.box);
    }
    // From the world position of the layer's origin; its own scale does not change the size.
    engine::Node* parent = engine::Node::create();
    parent->setPosition(10, 20);
    stage.scene()->addChild(parent);
    GScissorLayer* inner = GScissorLayer::create(30, 40);
    inner->setPosition(5, 5);
    inner->setScale(3);
    parent->addChild(inner);
    FrameSize frame(960, 640);
    engine::ScissorBox box = boxOf(inner);
    EXPECT_EQ(box.width, 60);
    EXPECT_EQ(box.height, 80);
    inner->setPosition(1e30f, -1e30f); // far outside the integers: cut, not overflowed
    box = boxOf(inner);
    EXPECT_EQ(box.x, 1000000000);
    EXPECT_EQ(box.y, -1000000000);
}

} // namespace
