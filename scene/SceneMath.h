#pragma once
// The scene's arithmetic: 4-float vectors, 4x4 matrices in the layout OpenGL reads (column after
// column), and angles in degrees. Points carry W = 1, directions W = 0; the operations below work
// on x, y and z and leave W to the caller unless they say otherwise.
#include <cmath>
#include <numbers>

struct TVector {
    float X = 0, Y = 0, Z = 0, W = 0;

    constexpr TVector() = default;
    constexpr TVector(float x, float y, float z, float w = 0) : X(x), Y(y), Z(z), W(w) {}

    constexpr TVector operator+(const TVector& o) const { return {X + o.X, Y + o.Y, Z + o.Z, W + o.W}; }
    constexpr TVector operator-(const TVector& o) const { return {X - o.X, Y - o.Y, Z - o.Z, W - o.W}; }
    constexpr TVector operator-() const { return {-X, -Y, -Z, -W}; }
    constexpr TVector operator*(float f) const { return {X * f, Y * f, Z * f, W * f}; }
    constexpr TVector& operator+=(const TVector& o) { return *this = *this + o; }
    constexpr TVector& operator-=(const TVector& o) { return *this = *this - o; }
    constexpr bool operator==(const TVector&) const = default;
};

constexpr TVector operator*(float f, const TVector& v) { return v * f; }

// Below this length a vector has no direction worth keeping.
constexpr float kMinUnitLength = 1e-6f;

constexpr float Dot3(const TVector& a, const TVector& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
constexpr TVector Cross3(const TVector& a, const TVector& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X, 0};
}
inline float Length3(const TVector& v) { return std::sqrt(Dot3(v, v)); }
inline float Distance3(const TVector& a, const TVector& b) { return Length3(a - b); }

// v scaled to length 1 (W 0); a vector shorter than kMinUnitLength has no direction, and the
// caller's last good one is kept. Nothing in the scene divides by a zero length: a wheel
// position of 0 or a sun straight over the middle must not turn into NaN.
inline TVector UnitOr(const TVector& v, const TVector& fallback) {
    const float len = Length3(v);
    if (!(len >= kMinUnitLength)) return fallback;  // also catches NaN
    return {v.X / len, v.Y / len, v.Z / len, 0};
}

constexpr float DegToRad(float deg) { return deg * (std::numbers::pi_v<float> / 180.0f); }
constexpr float RadToDeg(float rad) { return rad * (180.0f / std::numbers::pi_v<float>); }

// v turned about the unit axis by deg degrees, right-handed: seen from the tip of the axis, a
// positive angle turns counter-clockwise.
inline TVector RotateAbout(const TVector& v, const TVector& axis, float deg) {
    const float r = DegToRad(deg), c = std::cos(r), s = std::sin(r);
    const TVector cross = Cross3(axis, v);
    const float d = Dot3(axis, v) * (1 - c);
    return {v.X * c + cross.X * s + axis.X * d, v.Y * c + cross.Y * s + axis.Y * d, v.Z * c + cross.Z * s + axis.Z * d,
            v.W};
}

// A 4x4 matrix stored column after column: M[c * 4 + r] is row r of column c, so the array goes
// to OpenGL as it stands. It maps column vectors: p' = A * p.
struct TMatrix {
    float M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr TMatrix Identity() { return {}; }
    constexpr float At(int row, int col) const { return M[col * 4 + row]; }
    constexpr float& At(int row, int col) { return M[col * 4 + row]; }
    constexpr TVector Column(int c) const { return {M[c * 4], M[c * 4 + 1], M[c * 4 + 2], M[c * 4 + 3]}; }
    constexpr void SetColumn(int c, const TVector& v) {
        M[c * 4] = v.X;
        M[c * 4 + 1] = v.Y;
        M[c * 4 + 2] = v.Z;
        M[c * 4 + 3] = v.W;
    }

    constexpr TMatrix operator*(const TMatrix& b) const {
        TMatrix r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * b.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }
    // All four components: W = 1 for a point, 0 for a direction.
    constexpr TVector operator*(const TVector& v) const {
        return {At(0, 0) * v.X + At(0, 1) * v.Y + At(0, 2) * v.Z + At(0, 3) * v.W,
                At(1, 0) * v.X + At(1, 1) * v.Y + At(1, 2) * v.Z + At(1, 3) * v.W,
                At(2, 0) * v.X + At(2, 1) * v.Y + At(2, 2) * v.Z + At(2, 3) * v.W,
                At(3, 0) * v.X + At(3, 1) * v.Y + At(3, 2) * v.Z + At(3, 3) * v.W};
    }
    constexpr TVector TransformPoint(const TVector& p) const {
        const TVector r = *this * TVector(p.X, p.Y, p.Z, 1);
        return {r.X, r.Y, r.Z, 1};
    }
    constexpr TVector TransformDirection(const TVector& d) const {
        const TVector r = *this * TVector(d.X, d.Y, d.Z, 0);
        return {r.X, r.Y, r.Z, 0};
    }
    constexpr bool operator==(const TMatrix&) const = default;
};

constexpr TMatrix TranslationMatrix(const TVector& t) {
    TMatrix m;
    m.SetColumn(3, {t.X, t.Y, t.Z, 1});
    return m;
}

// The inverse of an affine matrix (last row 0, 0, 0, 1). A matrix that flattens space (a zero
// scale) has none; the identity is returned then, so a flattened node maps nothing to NaN.
TMatrix AffineInverse(const TMatrix& m);

// Perspective projection in OpenGL's clip convention (depth -1..1), from the tangents of the half
// angles across and up.
TMatrix PerspectiveMatrix(float tanHalfWidth, float tanHalfHeight, float zNear, float zFar);

// A view matrix: eye at the origin of the result, looking along -z, up on +y. A target on the eye
// keeps looking along -z of the world; an up along the line of sight falls back to another axis.
TMatrix LookAtMatrix(const TVector& eye, const TVector& target, const TVector& up);
