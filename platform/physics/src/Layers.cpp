/*
 * Keeps the layer names and the layer collision matrix in one process-wide settings object, and
 * answers the depth and angle tests of contact filters. The matrix is one 32-bit row per layer,
 * kept symmetric by writing both rows of a pair. Edits to it raise a revision number, which
 * physics worlds compare to learn that their contacts must be filtered again. The filter tests use
 * no shared state and return true when a value is to be rejected.
 */
#include <array>
#include <cmath>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/ContactFilter2D.h"
#include "platform/physics/LayerMask.h"

namespace loom::physics {

namespace {

struct LayerSettings {
    // The initializer names layer 0; the other entries start as empty strings.
    std::array<std::string, kLayerCount> names{"Default"};
    std::array<uint32_t, kLayerCount> collides;
    uint64_t revision = 1;
    LayerSettings() { collides.fill(0xFFFFFFFFu); }
};

LayerSettings& Settings() {
    static LayerSettings s;
    return s;
}

bool InRange(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty names, so without this check an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const auto& names = Settings().names;
    for (int i = 0; i < kLayerCount; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return InRange(layer) ? Settings().names[static_cast<size_t>(layer)] : std::string();
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (std::string_view n : names) m = m | Of(NameToLayer(n));
    return m;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (!InRange(layer)) {
        Log::Error("LayerMask.SetLayerName: layer " + std::to_string(layer) + " is out of range 0..31");
        return false;
    }
    Settings().names[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

void CollisionMatrix::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!InRange(a) || !InRange(b)) {
        Log::Error("CollisionMatrix.IgnoreLayerCollision: layers must be in 0..31, got " + std::to_string(a) +
                   " and " + std::to_string(b));
        return;
    }
    auto& c = Settings().collides;
    if (ignore) {
        // Layers 3 and 5 clear bit 5 of row 3 and bit 3 of row 5, so either order of asking gives
        // the same answer.
        c[static_cast<size_t>(a)] &= ~(1u << b);
        c[static_cast<size_t>(b)] &= ~(1u << a);
    } else {
        c[static_cast<size_t>(a)] |= 1u << b;
        c[static_cast<size_t>(b)] |= 1u << a;
    }
    ++Settings().revision;
}

bool CollisionMatrix::GetIgnoreLayerCollision(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    return (Settings().collides[static_cast<size_t>(a)] & (1u << b)) == 0;
}

LayerMask CollisionMatrix::GetLayerCollisionMask(int layer) {
    return InRange(layer) ? LayerMask(Settings().collides[static_cast<size_t>(layer)]) : LayerMask::None();
}

void CollisionMatrix::SetLayerCollisionMask(int layer, LayerMask mask) {
    if (!InRange(layer)) return;
    // Going pair by pair also updates the rows of the other layers, which a plain store into this
    // row would miss.
    for (int other = 0; other < kLayerCount; ++other)
        IgnoreLayerCollision(layer, other, !mask.Contains(other));
}

void CollisionMatrix::Reset() {
    Settings().collides.fill(0xFFFFFFFFu);
    ++Settings().revision;
}

uint64_t CollisionMatrix::revision() {
    return Settings().revision;
}

bool ContactFilter2D::IsFilteringDepth(float depth) const {
    if (!useDepth) return false;
    float lo = minDepth, hi = maxDepth;
    if (lo > hi) std::swap(lo, hi);
    bool inside = depth >= lo && depth <= hi;
    return useOutsideDepth ? inside : !inside;
}

bool ContactFilter2D::IsFilteringNormalAngle(float angleDeg) const {
    if (!useNormalAngle) return false;
    auto wrap = [](float a) {
        // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
        a = std::fmod(a, 360.0f);
        return a < 0.0f ? a + 360.0f : a;
    };
    float a = wrap(angleDeg);
    float lo = minNormalAngle, hi = maxNormalAngle;
    // The second test serves ranges that run past 360: with 350 to 370, an angle of 5 fails as 5
    // but passes as 365.
    bool inside = (a >= lo && a <= hi) || (a + 360.0f >= lo && a + 360.0f <= hi);
    return useOutsideNormalAngle ? inside : !inside;
}

}  // namespace loom::physics
