/*
 * Integer vectors for exact positions, with hashes that let them serve as keys in unordered
 * containers. They widen to the float vectors implicitly, while the way back goes through a named
 * floor or round. Unlike Vector3, equality is exact, which is what keeps it in step with the
 * hashes.
 */
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/engine/Vector3.h"

namespace loom {

struct Vector2Int {
    int x = 0;
    int y = 0;
    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
    Vector2Int operator+(Vector2Int o) const { return {x + o.x, y + o.y}; }
    Vector2Int operator-(Vector2Int o) const { return {x - o.x, y - o.y}; }
    Vector2Int operator*(int s) const { return {x * s, y * s}; }
    Vector2Int& operator+=(Vector2Int o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    // Also supplies ==. Ordering compares x first and y only on a tie, so (1, 9) comes before (2,
    // 0).
    auto operator<=>(const Vector2Int&) const = default;
    operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    // Goes through floats, so the squares are not taken in int, where 100000 * 100000 would
    // overflow.
    float magnitude() const { return static_cast<Vector2>(*this).magnitude(); }
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
    std::string ToString() const;
};

struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;
    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3Int(Vector2Int v) : x(v.x), y(v.y), z(0) {}
    Vector3Int operator+(Vector3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3Int operator-(Vector3Int o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3Int operator*(int s) const { return {x * s, y * s, z * s}; }
    Vector3Int& operator+=(Vector3Int o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    auto operator<=>(const Vector3Int&) const = default;
    operator Vector3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
    Vector2Int xy() const { return {x, y}; }
    static Vector3Int FloorToInt(Vector3 v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    std::string ToString() const;
};

}  // namespace loom

template <>
struct std::hash<loom::Vector2Int> {
    size_t operator()(const loom::Vector2Int& v) const noexcept {
        // x fills the high 32 bits and y the low ones, giving each pair its own key before
        // hashing. The unsigned cast stops a negative y from sign-extending over x: (1, -1)
        // becomes 0x1FFFFFFFF.
        return std::hash<long long>()((static_cast<long long>(v.x) << 32) ^ static_cast<unsigned>(v.y));
    }
};
template <>
struct std::hash<loom::Vector3Int> {
    size_t operator()(const loom::Vector3Int& v) const noexcept {
        size_t h = std::hash<long long>()((static_cast<long long>(v.x) << 32) ^ static_cast<unsigned>(v.y));
        // The shifted copies of h make z's share depend on x and y too; the sum is unsigned, so it
        // simply wraps.
        return h ^ (std::hash<int>()(v.z) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
