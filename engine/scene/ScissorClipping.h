// What a renderer needs of a node that clips its drawing, children included, to a box on screen
// with the GL scissor test. Nodes that clip implement it next to their Node base.
#pragma once

namespace engine {

// A box in frame pixels from the bottom-left, as the scissor test takes it.
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorBox& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

class ScissorClipping {
public:
    // How the box meets a box that already clips (an ancestor's):
    // Nested: the part inside both clips, and the enclosing box holds again after the node;
    // Replacing: the node's box alone clips while it draws, and afterwards the test is off, so what
    // the enclosing node draws after it is not clipped.
    enum class Nesting { Nested, Replacing };

    // False when the node does not clip now.
    virtual bool scissorBox(ScissorBox& box) const = 0;
    virtual Nesting scissorNesting() const = 0;

protected:
    ~ScissorClipping() = default;
};

} // namespace engine
