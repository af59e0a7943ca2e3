#pragma once

#include <cmath>

#include "platform/runtime/Vec.h"

namespace halvory {

// A 2D affine map in canvas units (y down): x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Directions and sizes: the map without its translation.
    Vec2 ApplyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // (M * N).Apply(p) == M.Apply(N.Apply(p)).
    Affine2D operator*(const Affine2D& n) const {
        return {a * n.a + c * n.b, b * n.a + d * n.b,        a * n.c + c * n.d,
                b * n.c + d * n.d, a * n.tx + c * n.ty + tx, b * n.tx + d * n.ty + ty};
    }

    float Determinant() const { return a * d - b * c; }
    // False (and `out` untouched) when the map flattens the plane, e.g. a tilt of 90 degrees.
    bool Invert(Affine2D* out) const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f)
            return false;
        const float inv = 1.0f / det;
        *out = {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
        return true;
    }
    bool AxisAligned() const { return b == 0 && c == 0; }

    static Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive degrees turn counter-clockwise on screen, as z rotations do in engines
    // with y up; our y points down, hence the signs.
    static Affine2D Rotate(float degrees) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, -sn, sn, cs, 0, 0};
    }

    friend bool operator==(const Affine2D&, const Affine2D&) = default;
};

}  // namespace halvory
