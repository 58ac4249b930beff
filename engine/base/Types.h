// Value types of the engine: points, sizes, rectangles, colours and 2D affine transforms.
#pragma once

#include <cstdint>

namespace engine {

struct Point {
    float x = 0;
    float y = 0;
    Point() = default;
    Point(float px, float py) : x(px), y(py) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    // Compares exactly, with no tolerance, so results of different float arithmetic may be unequal
    // though they look the same.
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
    float width = 0;
    float height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Stores an origin and an extent and derives the far edges on each call: Rect(10, 20, 30, 40)
// spans x 10 to 40 and y 20 to 60. Sizes are not normalised; a negative width puts the maximum
// below the minimum, and containsPoint then matches nothing.
struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    // Edges are inside: a point on the border counts as contained.
    bool containsPoint(const Point& p) const {
        // Two rectangles that touch therefore both contain the points of their shared edge, and
        // one of zero size contains its origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    Color3B() = default;
    Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Color4B {
    // Alpha starts at 0, so a default colour is fully transparent, not opaque black.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    Color4B() = default;
    Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
};

struct Color4F {
    // Components are kept as given; nothing here clamps them to a range.
    float r = 0, g = 0, b = 0, a = 0;
    Color4F() = default;
    Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    // These defaults are the identity, which is what identity() returns through its empty braces.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    // With a = d = 2, b = c = 0, tx = 5 and ty = 0, the point (3, 4) goes to (11, 8).
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this followed by other: other(this(p)).
    AffineTransform concat(const AffineTransform& o) const;
    AffineTransform inverted() const;
    Rect applyToRect(const Rect& r) const;
};

} // namespace engine
