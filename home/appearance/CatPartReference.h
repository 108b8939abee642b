#pragma once
// One facing rig of a cat: its 41 part slots, each a scene object with a
// sprite renderer (and usually a sprite resolver). `HH` is also the rig's
// hand-hold point; `MELEE` holds the melee weapon sprite and, as its first
// child, the weapon display root.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace Quillmoor::Home {

enum class ECatPart : int {
    HAT,
    HA_FA,
    HAM,
    HAL,
    FA,
    BHEAD,
    W_R,
    W_L,
    BE_R,
    BE_L,
    E,
    E_FA,
    M,
    BH_R,
    BFH_R,
    CLFS_R,
    CLFFS_R,
    BH_L,
    BFH_L,
    HH,
    HH_NE,
    CLFS_L,
    CLFFS_L,
    BL_L,
    BL_R,
    T,
    TA,
    NE,
    NEL,
    B,
    CLF,
    CLFT,
    CLFL_R,
    CLFL_L,
    IBL,
    IBT,
    MELEE,
    DeathMouthBlood,
    DeathEyes,
    DeathHurt,
    DeathDarkFace,
    COUNT
};
inline constexpr size_t kCatPartCount = static_cast<size_t>(ECatPart::COUNT);
static_assert(kCatPartCount == 41);

// The slot names in declaration order (the names of the rig's part objects).
std::string_view CatPartName(ECatPart part);

class CatPartReference : public loom::Component {
public:
    LOOM_COMPONENT(CatPartReference)

    std::array<loom::Handle<loom::GameObject>, kCatPartCount> parts;

    loom::GameObject* Part(ECatPart part) const { return parts[static_cast<size_t>(part)].Get(); }
    loom::Handle<loom::GameObject>& Slot(ECatPart part) { return parts[static_cast<size_t>(part)]; }

    bool IsDisplayActive() const { return _isDisplayActive; }
    // Sets every present slot's object (all 41) active or not; nothing when
    // the rig already is in that state.
    void EnableSpriteRenderers(bool isEnabled);

private:
    bool _isDisplayActive = true;
};

}  // namespace Quillmoor::Home
