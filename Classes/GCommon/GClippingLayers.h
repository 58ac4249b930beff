// Two clipping widgets on colour layers. GStencilLayer covers an area with a (usually translucent)
// colour and leaves rectangular holes in it: the cover is a list of colour layers that do not
// overlap, and cutting a hole splits the piece that holds it into up to four. GScissorLayer clips
// whatever it draws, its children included, to its rectangle on screen with the scissor test; it
// computes the box, and the renderer applies it.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/ScissorClipping.h"

#include <vector>

namespace VELD {

namespace stencil {

// Whether outer holds both the origin of inner and its origin plus its size (edges included).
bool rectInRect(const engine::Rect& outer, const engine::Rect& inner);
// The pieces that stay of `piece` around `hole`, which it holds, in this order, each only when
// both its sides are longer than 0: left and right at the piece's full height, then top and
// bottom at the hole's width.
std::vector<engine::Rect> piecesAround(const engine::Rect& piece, const engine::Rect& hole);
// Red << 24 | green << 16 | blue << 8 | alpha, as the 32 bits of an int.
int color2Int(const engine::Color4B& color);

} // namespace stencil

class GStencilLayer : public engine::Layer {
public:
    // One piece of the colour covers width x height from (0, 0); nothing is a child yet.
    static GStencilLayer* create(const engine::Color4B& color, float width, float height);

    // The colour of the pieces made from now on.
    void setStencilColor(const engine::Color4B& color) { m_color = color; }
    const engine::Color4B& getStencilColor() const { return m_color; }
    // Splits every piece that holds the hole (see stencil::piecesAround); the new pieces go to the
    // end of the list. A hole no single piece holds, or one of negative size, changes nothing.
    void addStencilRegion(const engine::Rect& hole);
    // Adds the pieces that are not children yet as children, in list order. A piece split after
    // this stays a child, so every hole is cut before the first fresh().
    void fresh();
    const std::vector<engine::Ref<engine::LayerColor>>& getPieces() const { return m_pieces; }

private:
    GStencilLayer() = default;
    template <class T, class... Params, class... Args>
    friend T* engine::createInitialized(bool (T::*)(Params...), Args&&...);
    bool initWithColor(const engine::Color4B& color, float width, float height);
    engine::Ref<engine::LayerColor> makePiece(const engine::Rect& rect) const;

    std::vector<engine::Ref<engine::LayerColor>> m_pieces;
    engine::Color4B m_color;
};

class GScissorLayer : public engine::LayerColor, public engine::ScissorClipping {
public:
    // Transparent white, width x height.
    static GScissorLayer* create(float width, float height);
    using engine::LayerColor::LayerColor;

    // The frame pixels the layer covers as the GL view places points (its scale, and the origin of
    // the letterboxed viewport): the world position of the layer's origin and its content size
    // (neither scaled nor rotated), each truncated toward zero.
    bool scissorBox(engine::ScissorBox& box) const override;
    // The box alone clips while the layer draws, and the scissor test is off afterwards.
    Nesting scissorNesting() const override { return Nesting::Replacing; }
};

} // namespace VELD
