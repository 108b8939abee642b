/*
 * Describes an area by corner and size and derives the far edges on demand, so changing x or y
 * moves the whole rectangle.
 */
#pragma once

#include "platform/engine/Vector2.h"

namespace loom {

// An axis-aligned rectangle from its minimum corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    // Minimum edges are inside and maximum edges outside, so a point on the edge shared by two
    // neighbours belongs to just one. A zero or negative size contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool Overlaps(const Rect& o) const {
        // The comparisons are strict, so rectangles that only touch do not overlap.
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        // The corners are not reordered: xmin 1 and xmax 4 give width 3, but swapped they give -3.
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

}  // namespace loom
