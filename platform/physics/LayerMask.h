#pragma once
// The 32 physics layers of a scene object (GameObject::layer()) and masks of
// them. Layer names are project settings, shared by every scene of the
// process; only layer 0 ("Default") is named from the start.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace loom::physics {

inline constexpr int kLayerCount = 32;

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t v) : value(v) {}
    static constexpr LayerMask All() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask None() { return LayerMask(0u); }
    static constexpr LayerMask Of(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask(0u);
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0;
    }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr bool operator==(const LayerMask&) const = default;

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name or out of range.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Names a layer (project set-up). False, with an error line, for a layer
    // out of range.
    static bool SetLayerName(int layer, std::string name);
};

}  // namespace loom::physics
