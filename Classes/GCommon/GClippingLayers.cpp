#include "GCommon/GClippingLayers.h"

#include "engine/base/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

namespace VELD {

using engine::Rect;

namespace stencil {

// Two opposite corners are enough for upright rectangles, provided inner has no negative size.
bool rectInRect(const Rect& outer, const Rect& inner) {
    return outer.containsPoint(inner.origin) &&
           outer.containsPoint({inner.origin.x + inner.size.width, inner.origin.y + inner.size.height});
}

// The hole must lie inside the piece. Left and right strips take the full height, top and bottom
// only the hole's width, so none overlap. A piece of 100 by 50 at (0, 0) with a hole of 30 by 20
// at (20, 10) leaves strips of 20 by 50, 50 by 50, 30 by 20 and 30 by 10.
std::vector<Rect> piecesAround(const Rect& piece, const Rect& hole) {
    const float rx = piece.origin.x, ry = piece.origin.y, rw = piece.size.width, rh = piece.size.height;
    const float hx = hole.origin.x, hy = hole.origin.y, hw = hole.size.width, hh = hole.size.height;
    const Rect candidates[] = {
        {rx, ry, hx - rx, rh},                    // left
        {hx + hw, ry, (rw - hw) - (hx - rx), rh}, // right
        {hx, hy + hh, hw, (rh - hh) - (hy - ry)}, // top
        {hx, ry, hw, hy - ry},                    // bottom
    };
    std::vector<Rect> pieces;
    // A hole touching a border gives an empty strip there, which is dropped. A hole as large as
    // the piece leaves nothing.
    for (const Rect& candidate : candidates)
        if (candidate.size.width > 0 && candidate.size.height > 0)
            pieces.push_back(candidate);
    return pieces;
}

int color2Int(const engine::Color4B& color) {
    // Put together unsigned because red reaches the top bit: opaque red is 0xFF0000FF, which comes
    // out as -16776961.
    const uint32_t packed = uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a;
    return static_cast<int>(packed);
}

} // namespace stencil

GStencilLayer* GStencilLayer::create(const engine::Color4B& color, float width, float height) {
    return engine::createInitialized(&GStencilLayer::initWithColor, color, width, height);
}

bool GStencilLayer::initWithColor(const engine::Color4B& color, float width, float height) {
    if (!engine::Layer::init())
        return false;
    m_color = color;
    m_pieces.push_back(makePiece({0, 0, width, height}));
    return true;
}

engine::Ref<engine::LayerColor> GStencilLayer::makePiece(const Rect& rect) const {
    engine::Ref<engine::LayerColor> piece(engine::LayerColor::create(m_color, rect.size.width, rect.size.height));
    piece->setPosition(rect.origin);
    return piece;
}

void GStencilLayer::addStencilRegion(const Rect& hole) {
    // A negative size would give overlapping pieces.
    if (!(hole.size.width >= 0 && hole.size.height >= 0))
        return;
    // The pieces split go with the old list.
    std::vector<engine::Ref<engine::LayerColor>> kept, made;
    for (engine::Ref<engine::LayerColor>& piece : m_pieces) {
        const Rect bounds(piece->getPosition().x, piece->getPosition().y, piece->getContentSize().width,
                          piece->getContentSize().height);
        if (!stencil::rectInRect(bounds, hole)) {
            kept.push_back(std::move(piece));
            continue;
        }
        for (const Rect& rest : stencil::piecesAround(bounds, hole))
            made.push_back(makePiece(rest));
    }
    kept.insert(kept.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    m_pieces = std::move(kept);
}

void GStencilLayer::fresh() {
    for (const engine::Ref<engine::LayerColor>& piece : m_pieces)
        if (piece->getParent() != this)
            addChild(piece.get());
}

GScissorLayer* GScissorLayer::create(float width, float height) {
    return engine::createAutoreleased<GScissorLayer>(engine::Color4B{255, 255, 255, 0}, width, height);
}

namespace {

// Truncated toward zero; NaN gives 0 and the far ends of float are cut long before int's.
int truncatedPixels(float value) {
    // NaN would pass through clamp() unchanged, and converting it or a value beyond int's range is
    // undefined. Otherwise 12.9 gives 12 and -12.9 gives -12.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1e9f, 1e9f));
}

} // namespace

bool GScissorLayer::scissorBox(engine::ScissorBox& box) const {
    const engine::GLView* view = engine::Director::sharedDirector()->getOpenGLView();
    if (!view)
        return false;
    // Points land on the frame as the renderer draws them: scaled by the GL view and shifted by
    // the viewport's origin, which is (0, 0) when the frame has the design's aspect.
    const float scale = view->getScale();
    const engine::Point corner = view->designToFramePixels(convertToWorldSpace({0, 0}));
    const engine::Size& size = getContentSize();
    box.x = truncatedPixels(corner.x);
    box.y = truncatedPixels(corner.y);
    box.width = truncatedPixels(size.width * scale);
    box.height = truncatedPixels(size.height * scale);
    return true;
}

} // namespace VELD
