/*
 * Builds an affine inverse, an OpenGL perspective projection and a look-at view matrix. Each one
 * starts from a default TMatrix, which is the identity, and overwrites only the entries it sets.
 * That is what keeps the inverse's last row at 0, 0, 0, 1.
 */
#include "scene/SceneMath.h"

TMatrix AffineInverse(const TMatrix& m) {
    // The 3x3 part by its adjugate, then the translation through it.
    const float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    const float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    const float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    const float co00 = e * i - f * h, co01 = -(d * i - f * g), co02 = d * h - e * g;
    const float det = a * co00 + b * co01 + c * co02;
    // The test is written as !(|det| > 1e-30) so that a NaN determinant also returns the identity
    // instead of spreading NaN.
    if (!(std::fabs(det) > 1e-30f)) return TMatrix::Identity();
    const float inv = 1.0f / det;
    TMatrix r;
    r.At(0, 0) = co00 * inv;
    r.At(0, 1) = -(b * i - c * h) * inv;
    r.At(0, 2) = (b * f - c * e) * inv;
    r.At(1, 0) = co01 * inv;
    r.At(1, 1) = (a * i - c * g) * inv;
    r.At(1, 2) = -(a * f - c * d) * inv;
    r.At(2, 0) = co02 * inv;
    r.At(2, 1) = -(a * h - b * g) * inv;
    r.At(2, 2) = (a * e - b * d) * inv;
    const float tx = m.At(0, 3), ty = m.At(1, 3), tz = m.At(2, 3);
    for (int row = 0; row < 3; ++row)
        r.At(row, 3) = -(r.At(row, 0) * tx + r.At(row, 1) * ty + r.At(row, 2) * tz);
    return r;
}

TMatrix PerspectiveMatrix(float tanHalfWidth, float tanHalfHeight, float zNear, float zFar) {
    TMatrix p;
    p.At(0, 0) = 1.0f / tanHalfWidth;
    p.At(1, 1) = 1.0f / tanHalfHeight;
    // Example with zNear 1 and zFar 3: row 2 becomes -2 and -3, and the row below sets W = -z.
    // Then z = -1 gives depth -1 and z = -3 gives depth 1.
    p.At(2, 2) = -(zFar + zNear) / (zFar - zNear);
    p.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    p.At(3, 2) = -1.0f;
    p.At(3, 3) = 0.0f;
    return p;
}

TMatrix LookAtMatrix(const TVector& eye, const TVector& target, const TVector& up) {
    const TVector forward = UnitOr(target - eye, TVector(0, 0, -1));
    TVector side = UnitOr(Cross3(forward, up), TVector(0, 0, 0));
    // An up along the line of sight gives a zero cross product, so world +z is tried next. A
    // forward along z itself ends on x.
    if (side == TVector(0, 0, 0)) side = UnitOr(Cross3(forward, TVector(0, 0, 1)), TVector(1, 0, 0));
    const TVector upward = Cross3(side, forward);
    TMatrix v;
    v.At(0, 0) = side.X, v.At(0, 1) = side.Y, v.At(0, 2) = side.Z;
    v.At(1, 0) = upward.X, v.At(1, 1) = upward.Y, v.At(1, 2) = upward.Z;
    v.At(2, 0) = -forward.X, v.At(2, 1) = -forward.Y, v.At(2, 2) = -forward.Z;
    v.At(0, 3) = -Dot3(side, eye);
    v.At(1, 3) = -Dot3(upward, eye);
    v.At(2, 3) = Dot3(forward, eye);
    return v;
}
