/*
 * Plain value types for geometry and colour, with the small operations on them. Rect works from
 * its minimum corner and size, and AffineTransform carries points from a child's space to its
 * parent's. Sizes are taken as not negative: a negative width puts minX() above maxX(), and then
 * containsPoint() is false for every point.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// A point or vector in design points (origin bottom left, y up) unless stated.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison, with no tolerance for rounding.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    bool intersects(const Rect& o) const {
        // Rectangles that only share an edge or a corner count as intersecting.
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() ||
                 o.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this then `parent` (a child's transform concatenated with its parent's).
    AffineTransform then(const AffineTransform& t) const {
        // Order matters. Scaling by 2 and then moving by 10 takes x = 3 to 16; moving first and
        // then scaling takes it to 26.
        return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
                c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A transform that flattens an axis (a scale of 0) has no inverse; the identity comes back
        // instead of a division by zero.
        if (det == 0) return {};
        float k = 1.0f / det;
        // For a = d = 2 and tx = 10, det is 4 and k is 0.25, giving a scale of 0.5 and tx = -5: x
        // = 16 goes back to 3.
        return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
    }
    // Axis-aligned bounds of `r` after the transform.
    Rect applyToRect(const Rect& r) const;
    constexpr bool operator==(const AffineTransform&) const = default;
};

}  // namespace eng
