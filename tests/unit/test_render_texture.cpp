// The render texture without a renderer: its CPU image, clearing, and begin/end.
#include "TestSupport.h"

#include "engine/base/Director.h"
#include "engine/render/RenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;

TEST(RenderTexture, CpuImageThatBeginAndEndLeaveAsItIs) {
    test::LogCapture log;
    RenderTexture* texture = RenderTexture::create(4, 3);
    ASSERT_NE(texture, nullptr);
    float scale = Director::sharedDirector()->getContentScaleFactor();
    // Sizes are given in points; the pixel size is points times the content scale, with any
    // fraction cut off.
    EXPECT_EQ(texture->getPixelWidth(), static_cast<int>(4 * scale));
    EXPECT_EQ(texture->getPixelHeight(), static_cast<int>(3 * scale));
    EXPECT_EQ(texture->getContentSize(), Size(4, 3));
    EXPECT_EQ(texture->getPixel(0, 0).a, 0);

    texture->beginWithClear(Color4F(1, 0.5f, 0, 2)); // channels clamp to 0..1
    EXPECT_TRUE(texture->isDrawing());
    texture->begin(); // already drawing: ignored
    texture->end();
    texture->end(); // not drawing: ignored
    // One message for the nested begin and one for the surplus end; the first end already closed
    // the drawing.
    EXPECT_EQ(log.count("RenderTexture::"), 2u);
    // A copy, kept to compare with the pixels after a begin and end without a clear.
    std::vector<uint8_t> cleared = texture->getPixels();
    Color4B last = texture->getPixel(texture->getPixelWidth() - 1, texture->getPixelHeight() - 1);
    EXPECT_EQ(last.r, 255);
    // 0.5 * 255 = 127.5, rounded up.
    EXPECT_EQ(last.g, 128);
    EXPECT_EQ(last.b, 0);
    EXPECT_EQ(last.a, 255);
    // The whole image is opaque by now, so alpha 0 shows that no edge pixel was returned instead.
    EXPECT_EQ(texture->getPixel(-1, 0).a, 0); // outside

    texture->begin();
    texture->end();
    EXPECT_EQ(texture->getPixels(), cleared);
    PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(RenderTexture, BadSizesAreRefused) {
    test::LogCapture log;
    // Zero, negative, far too large and not a number. NaN needs its own case because every ordered
    // comparison with it is false, so a plain "side <= 0" test would let it pass.
    const float sides[][2] = {{0, 10}, {10, -1}, {1e9f, 1}, {std::nanf(""), 4}};
    for (const auto& side : sides)
        EXPECT_EQ(RenderTexture::create(side[0], side[1]), nullptr) << side[0] << " x " << side[1];
    EXPECT_EQ(log.count("RenderTexture::create: refused"), 4u);
}

} // namespace
