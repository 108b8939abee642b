/*
 * Holds the larger operations of the vector, quaternion, colour and bounds types. Angles go in and
 * out in degrees and are turned into radians only for the trigonometry. Many functions test first
 * for input with no direction or no single answer, such as zero, parallel or opposite vectors,
 * because the general formula would divide by zero there. Cosines that rounding could push past 1
 * are limited before acos. Quaternion products apply the right-hand factor first, and Euler,
 * eulerAngles and LookRotation depend on that order.
 */
#include <cmath>
#include <cstdio>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace loom {

namespace {
// The format must use floating-point conversions only, as all values arrive as double; integer
// vectors therefore print with %.0f. Values the format does not use are ignored, and text over 127
// characters is cut.
std::string Fmt(const char* format, double a, double b, double c = 0, double d = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b, c, d);
    return buf;
}
}  // namespace

int Mathf::RoundHalfToEvenInt(double v) {
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int>(std::nearbyint(v));
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
    Vector2 d = target - current;
    float sq = d.sqrMagnitude();
    // Squaring loses the sign, hence the separate test: a negative maxDistance moves away from the
    // target. From (0, 0) towards (3, 4), 2 gives (1.2, 1.6) and -1 gives (-0.6, -0.8).
    if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
    float dist = std::sqrt(sq);
    return current + d / dist * maxDistance;
}
Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares saves the root when nothing is cut. (6, 8) with a limit of 5 has 100 > 25
    // and becomes (3, 4).
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}
// The normal must have length 1. Direction (1, -1) on normal (0, 1) gives f = 2 and the result (1,
// 1).
Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
    float f = -2.0f * Dot(normal, direction);
    return {f * normal.x + direction.x, f * normal.y + direction.y};
}
float Vector2::Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can leave the cosine slightly above 1, where acos would return NaN.
    float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}
float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    float unsignedAngle = Angle(from, to);
    // The sign is that of the cross product, positive for a counter-clockwise turn: (1, 0) to (0,
    // 1) is +90.
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return unsignedAngle * sign;
}
std::string Vector2::ToString() const {
    return Fmt("(%.2f, %.2f)", x, y);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
    return current + d / std::sqrt(sq) * maxDistance;
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}
float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}
// Turns the direction at an even rate and changes the length linearly. Halfway from (1, 0, 0) to
// (0, 3, 0) the direction is at 45 degrees and the length 2, so about (1.41, 1.41, 0).
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(dot) * t;
    // The part of nb at right angles to na; together they span the plane of the turn. It vanishes
    // for parallel or opposite vectors, which define no such plane, so those are blended in a
    // straight line.
    Vector3 rel = (nb - na * dot);
    if (rel.sqrMagnitude() < 1e-12f) return LerpUnclamped(a, b, t);
    rel = rel.normalized();
    Vector3 dir = na * std::cos(theta) + rel * std::sin(theta);
    return dir * (la + (lb - la) * t);
}
std::string Vector3::ToString() const {
    return Fmt("(%.2f, %.2f, %.2f)", x, y, z);
}
std::string Vector2Int::ToString() const {
    return Fmt("(%.0f, %.0f)", x, y);
}
std::string Vector3Int::ToString() const {
    return Fmt("(%.0f, %.0f, %.0f)", x, y, z);
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Rotation about z first, then x, then y: q = qy * qx * qz.
    float hx = xDeg * Mathf::Deg2Rad * 0.5f, hy = yDeg * Mathf::Deg2Rad * 0.5f,
          hz = zDeg * Mathf::Deg2Rad * 0.5f;
    // A turn in the plane (every 2D body's) is qz itself: the product with two
    // identities gives the same bits, without their sines.
    if (hx == 0.0f && hy == 0.0f && !std::signbit(hx) && !std::signbit(hy)) {
        return {0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    }
    Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}
// The axis may have any non-zero length. A quaternion holds the half angle, so 180 degrees about y
// is (0, 1, 0, 0) up to rounding.
Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    float h = deg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}
Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}
// Expands the quaternion into its rotation matrix. This is a pure rotation only for a quaternion
// of length 1.
Vector3 Quaternion::operator*(Vector3 v) const {
    float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
    float xx = x * x2, yy = y * y2, zz = z * z2, xy = x * y2, xz = x * z2, yz = y * z2;
    float wx = w * x2, wy = w * y2, wz = w * z2;
    return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}
Quaternion Quaternion::normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}
Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    Quaternion q = normalized();
    // The sine of the x angle, read from the rotation matrix.
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    if (q.x == 0.0f && q.y == 0.0f) {
        // A turn in the plane: asin and the first atan2 of a zero are that zero.
        ex = sinX;
        ey = 2.0f * (q.w * q.y + q.x * q.z);
        ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else if (std::fabs(sinX) >= 0.9999f) {
        // With x at 90 degrees up or down, y and z turn about the same axis and only their
        // combination is known, so all of it goes into y: Euler(90, 30, 10) comes back as (90, 20,
        // 0). The limit 0.9999 takes in x angles within about 0.8 degrees of that.
        ex = std::copysign(Mathf::PI / 2.0f, sinX);
        ey = 2.0f * std::atan2(q.y, q.w);
        ez = 0.0f;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    // Brings an angle into 0 up to but not including 360, so -90 becomes 270.
    auto wrap = [](float rad) {
        float d = rad * Mathf::Rad2Deg;
        if (d == 0.0f) return d;  // what fmod would give, sign included
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        // A tiny negative angle would come out as 360 or just below it; it is taken as 0.
        if (d >= 360.0f - 1e-4f) d = 0.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // An up vector along the view direction gives no sideways axis, so the shortest turn from the
    // forward axis is used and up is ignored.
    if (r.sqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), f);
    Vector3 u = Vector3::Cross(f, r);
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // The columns of the matrix are r, u and f. Each branch below divides by a component that is
    // large for its case, so s never comes near zero.
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        // Looking along (0, 0, -1) with up (0, 1, 0) comes here: the diagonal is -1, 1, -1, s is 4
        // and the result is (0, 1, 0, 0), a half turn about y.
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d >= 0.999999f) return identity();
    if (d <= -0.999999f) {
        // Opposite vectors can turn about any perpendicular axis. The cross product with the x
        // axis gives one, unless a lies along x itself; then the y axis is used.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and 1 + d is 1 + cos, which normalized are the sine and
    // cosine of the half angle. From x to y this is (0, 0, 1, 1) before normalizing.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one takes the shorter way
    // round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations the sine below goes towards zero, so they are blended linearly
    // and normalized again.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::fabs(Dot(a, b));
    // Differences under about 0.16 degrees are reported as 0.
    if (d > 0.999999f) return 0.0f;
    return std::acos(Mathf::Min(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
}
std::string Quaternion::ToString() const {
    return Fmt("(%.5f, %.5f, %.5f, %.5f)", x, y, z, w);
}

// Takes six or eight hex digits in either case, with or without a leading '#'; other input gives
// nullopt.
std::optional<Color> Color::FromHtml(std::string_view text) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    uint32_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return std::nullopt;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Without alpha digits the colour is opaque: FF8000 becomes FF8000FF, so the shifts below suit
    // both lengths.
    if (text.size() == 6) v = (v << 8) | 0xFF;
    return Color32(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v));
}
std::string Color::ToHtmlRGB() const {
    Color32 c(*this);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}
std::string Color::ToHtmlRGBA() const {
    Color32 c(*this);
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}
// Clamping comes first because the narrowing would wrap: 1.2 would give 306 and end up as 50.
// Halves round up, so 0.5 gives 128.
Color32::Color32(Color c)
    : r(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255.0f))),
      g(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255.0f))),
      b(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255.0f))),
      a(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255.0f))) {}

void Bounds::Encapsulate(Vector3 p) {
    Vector3 mn = min(), mx = max();
    SetMinMax({Mathf::Min(mn.x, p.x), Mathf::Min(mn.y, p.y), Mathf::Min(mn.z, p.z)},
              {Mathf::Max(mx.x, p.x), Mathf::Max(mx.y, p.y), Mathf::Max(mx.z, p.z)});
}
// The two extreme corners are enough, since the box is aligned with the axes.
void Bounds::Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
}
// Points on the surface count as inside.
bool Bounds::Contains(Vector3 p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}
// The boxes must overlap on all three axes, and touching counts: 0 to 1 and 1 to 2 intersect.
bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

}  // namespace loom
