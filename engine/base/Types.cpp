/*
 * Does the matrix arithmetic of affine transforms: joining two, undoing one and bounding a
 * transformed rectangle. Results are new values; the operands stay unchanged.
 */
#include "engine/base/Types.h"

#include <algorithm>

namespace engine {

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    // This translation passes through the other's linear part first: tx 5 followed by scale 2 with
    // tx 1 gives 11.
    r.tx = tx * o.a + ty * o.c + o.tx;
    r.ty = tx * o.b + ty * o.d + o.ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    if (det == 0) // a node scaled to zero has no inverse; map everything to its origin
        return {0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = inv * d;
    r.b = -inv * b;
    r.c = -inv * c;
    r.d = inv * a;
    // Cancels the original translation: a uniform scale of 2 with tx 6 inverts to scale 0.5 with
    // tx -3.
    r.tx = inv * (c * ty - d * tx);
    r.ty = inv * (b * tx - a * ty);
    return r;
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
    // Rotation or a negative scale can make any corner the extreme one, so all four are
    // transformed and the result is their axis-aligned bounding box.
    Point corners[4] = {apply({rect.getMinX(), rect.getMinY()}), apply({rect.getMaxX(), rect.getMinY()}),
                        apply({rect.getMinX(), rect.getMaxY()}), apply({rect.getMaxX(), rect.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
