// Small value types for positions, sizes and colours.
#pragma once

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3, Vector3) = default;

    float SquaredLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SquaredLength()); }
};

/// Red, green, blue and alpha, each from 0 to 1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    friend bool operator==(Color, Color) = default;
};

/// An axis-aligned rectangle in world units: its lower-left corner and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool Contains(Vector2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    /// No area at all (what two rectangles that do not meet have in common).
    bool Empty() const { return width <= 0 || height <= 0; }
    /// The part both rectangles cover; Empty when they do not overlap.
    Rect Intersection(const Rect& other) const {
        const float left = x > other.x ? x : other.x;
        const float bottom = y > other.y ? y : other.y;
        const float right = x + width < other.x + other.width ? x + width : other.x + other.width;
        const float top = y + height < other.y + other.height ? y + height : other.y + other.height;
        return {left, bottom, right > left ? right - left : 0, top > bottom ? top - bottom : 0};
    }
    bool Overlaps(const Rect& other) const { return !Intersection(other).Empty(); }
    friend bool operator==(Rect, Rect) = default;
};

}  // namespace engine
