/*
 * Plain float vectors in two and three dimensions, with componentwise arithmetic that returns new
 * values.
 */
#pragma once

#include <cmath>

namespace halvory {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison without tolerance: results that differ by rounding are unequal, and a
    // vector holding a NaN does not even equal itself.
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    friend bool operator==(Vec3, Vec3) = default;
};

}  // namespace halvory
