#pragma once
// The networked input record: what one player's device sends the state
// authority for one tick. Its bytes are the wire format, so the layout is
// fixed (little-endian, packed, 180 bytes) and checked at compile time.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkString.h"

namespace Quillmoor::Agents {

// Bit numbers of `InputData::Buttons`.
enum class EInputButton : int32_t {
    Shoot = 0,
    SwitchGun = 1,
    Dash = 2,
    UseItem = 3,
    Revive = 4,
    Interact = 5,
    Skill1 = 6,
    Skill2 = 7,
    Skill3 = 8,
    Skill4 = 9,
};
inline constexpr int kInputButtonCount = 10;
// Bits 10..31 are never sent set.
inline constexpr uint32_t kInputButtonMask = (1u << kInputButtonCount) - 1u;

struct InputData {
    uint32_t Buttons = 0;
    loom::Vector2 Move;
    loom::Vector2 AimDirection_Unnormalized;
    loom::Vector2 TelegraphPosition;
    loom::Vector3 AimWorldPosition;
    // Carried with zero content and read by nothing; they keep their place
    // so the record's size and layout stay what peers expect.
    loom::net::NetworkString<32> BuildingId;
    int32_t IsSpawningBuilding = 0;
    int32_t IsFlipX = 0;

    bool Get(EInputButton button) const { return (Buttons >> static_cast<int>(button)) & 1u; }
    void Set(EInputButton button, bool held) {
        const uint32_t bit = 1u << static_cast<int>(button);
        Buttons = held ? (Buttons | bit) : (Buttons & ~bit);
    }

    bool Shoot() const { return Get(EInputButton::Shoot); }
    bool SwitchGun() const { return Get(EInputButton::SwitchGun); }
    bool Dash() const { return Get(EInputButton::Dash); }
    bool UseItem() const { return Get(EInputButton::UseItem); }
    bool Revive() const { return Get(EInputButton::Revive); }
    bool Interact() const { return Get(EInputButton::Interact); }
    bool Skill1() const { return Get(EInputButton::Skill1); }
    bool Skill2() const { return Get(EInputButton::Skill2); }
    bool Skill3() const { return Get(EInputButton::Skill3); }
    bool Skill4() const { return Get(EInputButton::Skill4); }
};

static_assert(std::is_trivially_copyable_v<InputData>);
static_assert(sizeof(InputData) == 180);
static_assert(offsetof(InputData, Buttons) == 0);
static_assert(offsetof(InputData, Move) == 4);
static_assert(offsetof(InputData, AimDirection_Unnormalized) == 12);
static_assert(offsetof(InputData, TelegraphPosition) == 20);
static_assert(offsetof(InputData, AimWorldPosition) == 28);
static_assert(offsetof(InputData, BuildingId) == 40);
static_assert(offsetof(InputData, IsSpawningBuilding) == 172);
static_assert(offsetof(InputData, IsFlipX) == 176);

// The three edge tests every reader of the record uses.
namespace InputDataExtensions {
inline bool IsActive(EInputButton action, const InputData& input) {
    return input.Get(action);
}
inline bool WasActivated(EInputButton action, const InputData& current, const InputData& previous) {
    return current.Get(action) && !previous.Get(action);
}
inline bool WasDeactivated(EInputButton action, const InputData& current, const InputData& previous) {
    return !current.Get(action) && previous.Get(action);
}
}  // namespace InputDataExtensions

}  // namespace Quillmoor::Agents
