#pragma once
// The rules of the loadout screens that hold no UI: which weapon slots are
// locked, how weapon pictures lie, the comparison marks of two cats, the
// order and selection of the weapon list, the filter flags, the cost of a
// weapon level-up from the backend's requirement list and the experience
// items a cat needs to reach its top level. The screens only pre-check and
// show with these; the backend decides every upgrade.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/GearLevelUpRequirement.h"
#include "core/hub/events/EventFieldTypes.h"
#include "weapons/model/WeaponAspectProperties.h"

namespace Quillmoor::Loadout {

// Levels are stored from 0 and shown from 1; a weapon's top shown level.
inline constexpr int32_t MaxShownWeaponLevel = 25;
inline constexpr int32_t MissionWeaponSlotCount = 10;

// A mission id "planet-stage"; an id that does not read as two numbers is
// the first stage of the first planet.
struct MissionStep {
    int32_t planet = 1;
    int32_t stage = 1;
};
MissionStep ParseMissionStep(std::string_view missionID);

// Mission slot lock by the latest mission: on planet 1 slot 5 opens at stage
// 6 and slots 6 to 9 stay locked; later planets lock nothing.
bool IsMissionWeaponPanelLocked(int32_t latestMissionPlanetID, int32_t latestMissionStageID, int32_t index);
// The weapon set page is unlocked once planet 1 stage 1 (or later) is
// completed; an empty id (nothing completed) leaves it as it is.
bool IsWeaponSetUnlockedBy(std::string_view lastCompletedMission);
// The secondary big slot needs a second gear.
inline bool IsBigSlotLocked(int32_t gearCount, int32_t index) {
    return gearCount <= 1 && index == 1;
}

// A weapon's leading attribute: by the attack stats unless all three are
// equal, else by the defence stats; the highest wins, ties going to
// strength, then tech, then occult.
EAttribute LeadingAttribute(const std::array<float, 3>& attack, const std::array<float, 3>& defence);

// How a weapon picture lies in its loader.
struct WeaponIconLook {
    float rotation = 0.0f;
    int32_t fillMode = 0;  // 2: match height, 3: match width
};
WeaponIconLook IconLookFor(Core::Weapons::Models::EWeaponType type);

// Power tendency: 0 when attack leads, 1 otherwise (a tie included).
inline int32_t TendencyIndex(float totalAttack, float totalDefence) {
    return totalAttack > totalDefence ? 0 : 1;
}
// "up" only when strictly greater, "down" when smaller, else "default".
std::string ComparisonPage(double previous, double selected);

// The weapon list: equipped weapons are moved to the front as they arrive
// (so they end up in reverse order), the others keep the profile's order.
struct WeaponListEntry {
    int32_t weaponID = 0;
    bool equipped = false;
};
struct WeaponListOrder {
    std::vector<int32_t> weaponIDs;  // as shown
    int32_t selected = -1;           // index into weaponIDs, -1 for none
    bool slotWeaponFound = false;
};
WeaponListOrder OrderWeaponList(const std::vector<WeaponListEntry>& entries, int32_t slotWeaponID);

// The sort key of the attack and defence quick filters: the sum truncated
// toward zero, compared the same way on both sides.
int32_t StatSortKey(float a, float b, float c);

// A filter array passes everything when no flag or every flag is set.
bool FilterPasses(const std::vector<bool>& flags, int32_t setCount, int32_t index);

// The slider of the level-up window for a weapon at levelFrom0. A weapon at
// the top level has no range and nothing to buy.
struct LevelSlider {
    float min = 0.0f, max = 0.0f, value = 0.0f;
    bool maxed = false;
};
LevelSlider LevelSliderFor(int32_t levelFrom0);

// What it takes to go from currentFrom0 to targetFrom0: the materials summed
// by item id in first-appearance order and the currency. Steps the list does
// not hold contribute nothing and clear `complete`; nothing past the list's
// end is read.
struct LevelUpCost {
    std::vector<GearLevelUpMaterial> materials;
    int32_t photon = 0;
    bool complete = true;
};
LevelUpCost SumLevelUpCost(const std::vector<GearLevelUpRequirement>& requirements, int32_t currentFrom0,
                           int32_t targetFrom0);
// "[color=#FF0000]owned[/color]/needed" when short, cyan otherwise.
std::string MaterialAmountText(int32_t owned, int32_t needed);

// Experience items in index order, their ids and gains.
inline constexpr std::array<const char*, 3> ExpItemIDs = {"EXP_001", "EXP_002", "EXP_003"};
inline constexpr std::array<int32_t, 3> ExpItemGains = {100, 225, 500};
// The amounts "use max" chooses: every owned item when they do not reach the
// top; otherwise greedily from the largest gain until the sum passes what is
// missing. Nothing when nothing is missing.
std::array<int32_t, 3> UseMaxExpItems(const std::array<int32_t, 3>& owned, int64_t missing);

}  // namespace Quillmoor::Loadout
