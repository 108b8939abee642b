/*
 * Stateless calculations for the loadout screens: results depend on the arguments and the
 * constants of the header alone. Mission ids are parsed first and the lock rules work on the
 * resulting planet and stage numbers. The weapon list, level-up cost and experience item functions
 * each walk their input and return a fresh result, with odd input (empty lists, negative amounts,
 * short requirement lists) answered by a defined value instead of an error.
 */
#include "ui/loadout/LoadoutRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "weapons/display/WeaponDisplayAsset.h"

namespace Quillmoor::Loadout {
namespace {
bool ReadInt(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    // Parsing stops at the first character that is no digit, so the end check rejects trailing
    // text: "3a" fails, and so does "1-2-3", whose second part is "2-3".
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

MissionStep ParseMissionStep(std::string_view id) {
    MissionStep step;
    auto dash = id.find('-');
    if (dash == std::string_view::npos) return step;
    int32_t planet = 0, stage = 0;
    if (!ReadInt(id.substr(0, dash), planet) || !ReadInt(id.substr(dash + 1), stage)) return step;
    return {planet, stage};
}

bool IsMissionWeaponPanelLocked(int32_t planet, int32_t stage, int32_t index) {
    if (planet > 1) return false;
    if (index == 5) return stage < 6;
    return index >= 6 && index <= 9;
}

bool IsWeaponSetUnlockedBy(std::string_view lastCompleted) {
    // Must come before parsing, which turns an empty id into 1-1 and would count as a completed
    // stage.
    if (lastCompleted.empty()) return false;
    MissionStep step = ParseMissionStep(lastCompleted);
    return step.planet >= 2 || (step.planet == 1 && step.stage >= 1);
}

EAttribute LeadingAttribute(const std::array<float, 3>& attack, const std::array<float, 3>& defence) {
    const bool flat = attack[0] == attack[1] && attack[1] == attack[2];
    const auto& by = flat ? defence : attack;
    size_t best = 0;
    // The strict comparison keeps the earlier index on a tie: {5, 7, 7} gives index 1.
    for (size_t i = 1; i < 3; ++i)
        if (by[i] > by[best]) best = i;
    return static_cast<EAttribute>(best);
}

WeaponIconLook IconLookFor(Core::Weapons::Models::EWeaponType type) {
    if (Core::Weapons::Display::WeaponDisplayAsset::IsIconUpright(type)) return {-45.0f, 2};
    return {45.0f, 3};
}

std::string ComparisonPage(double previous, double selected) {
    if (selected > previous) return "up";
    if (selected < previous) return "down";
    return "default";
}

WeaponListOrder OrderWeaponList(const std::vector<WeaponListEntry>& entries, int32_t slotWeaponID) {
    WeaponListOrder out;
    int32_t equipped = 0;
    bool found = false;
    int32_t slotWeapon = -1;  // position of the slot's weapon, tracked through the moves
    for (const auto& e : entries) {
        if (e.equipped) {
            out.weaponIDs.insert(out.weaponIDs.begin(), e.weaponID);
            // An insert at the front pushes a slot weapon already found one place back. Equipped
            // A, plain B, equipped C with A in the slot: A at 0, B appended, C inserted, giving C,
            // A, B and selection 1.
            if (slotWeapon >= 0) ++slotWeapon;
            ++equipped;
            if (!found && e.weaponID == slotWeaponID && slotWeaponID != 0) {
                found = true;
                slotWeapon = 0;
            }
        } else {
            out.weaponIDs.push_back(e.weaponID);
            if (!found && e.weaponID == slotWeaponID && slotWeaponID != 0) {
                found = true;
                slotWeapon = static_cast<int32_t>(out.weaponIDs.size()) - 1;
            }
        }
    }
    out.slotWeaponFound = found;
    if (found) {
        out.selected = slotWeapon;
    } else if (!out.weaponIDs.empty()) {
        // Equipped weapons fill the front, so their count is the index of the first unequipped
        // one: 2 of 5 equipped selects index 2. With 2 of 2 equipped the clamp selects the last,
        // index 1.
        out.selected = std::clamp(equipped, 0, static_cast<int32_t>(out.weaponIDs.size()) - 1);
    }
    return out;
}

int32_t StatSortKey(float a, float b, float c) {
    return static_cast<int32_t>(std::trunc(a + b + c));
}

bool FilterPasses(const std::vector<bool>& flags, int32_t setCount, int32_t index) {
    // Tested before the range check, so an inactive filter also passes an index that has no flag.
    if (setCount == 0 || setCount == static_cast<int32_t>(flags.size())) return true;
    if (index < 0 || index >= static_cast<int32_t>(flags.size())) return false;
    return flags[static_cast<size_t>(index)];
}

LevelSlider LevelSliderFor(int32_t levelFrom0) {
    const int32_t shown = levelFrom0 + 1;
    // Stored level 24 is shown as 25 and is maxed. Stored level 9 is shown as 10, so the slider
    // runs from 11 to 25 and starts at 11.
    if (shown >= MaxShownWeaponLevel) {
        const float top = static_cast<float>(MaxShownWeaponLevel);
        return {top, top, top, true};
    }
    const float next = static_cast<float>(shown + 1);
    return {next, static_cast<float>(MaxShownWeaponLevel), next, false};
}

LevelUpCost SumLevelUpCost(const std::vector<GearLevelUpRequirement>& requirements, int32_t currentFrom0,
                           int32_t targetFrom0) {
    LevelUpCost cost;
    // Entry k holds the step from stored level k to k + 1, so going from 2 to 4 reads entries 2
    // and 3 and needs a list of at least 4. With a shorter list no step is summed at all.
    const bool covered = !requirements.empty() && static_cast<int64_t>(requirements.size()) >= targetFrom0;
    for (int32_t k = std::max(currentFrom0, 0); k < targetFrom0; ++k) {
        if (!covered) {
            cost.complete = false;
            continue;
        }
        const auto& step = requirements[static_cast<size_t>(k)];
        if (step.items) {
            for (const auto& m : *step.items) {
                auto it =
                    std::find_if(cost.materials.begin(), cost.materials.end(),
                                 [&](const GearLevelUpMaterial& have) { return have.ItemID == m.ItemID; });
                if (it != cost.materials.end()) {
                    it->Quantity += m.Quantity;
                } else {
                    cost.materials.push_back(m);
                }
            }
        }
        cost.photon += step.nPhoton;
    }
    return cost;
}

std::string MaterialAmountText(int32_t owned, int32_t needed) {
    const char* colour = owned < needed ? "#FF0000" : "#00FFFF";
    return std::string("[color=") + colour + "]" + std::to_string(owned) + "[/color]/" +
           std::to_string(needed);
}

std::array<int32_t, 3> UseMaxExpItems(const std::array<int32_t, 3>& owned, int64_t missing) {
    std::array<int32_t, 3> chosen{0, 0, 0};
    if (missing < 1) return chosen;
    int64_t all = 0;
    // Summed in 64 bits so that large amounts cannot overflow; negative amounts count as zero.
    for (size_t i = 0; i < 3; ++i) all += static_cast<int64_t>(std::max(owned[i], 0)) * ExpItemGains[i];
    if (all <= missing) {
        for (size_t i = 0; i < 3; ++i) chosen[i] = std::max(owned[i], 0);
        return chosen;
    }
    int64_t sum = 0;
    // Counts down through indexes 2, 1, 0, the largest gain first. Owned {5, 2, 1} with 700
    // missing: one of 500 gives 500, one of 225 gives 725, which passes 700, so the choice is {0,
    // 1, 1}.
    for (size_t n = 3; n-- > 0;) {
        while (chosen[n] < owned[n]) {
            ++chosen[n];
            sum += ExpItemGains[n];
            if (sum > missing) return chosen;
        }
    }
    return chosen;
}

}  // namespace Quillmoor::Loadout
