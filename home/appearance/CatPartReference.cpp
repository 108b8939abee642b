/*
 * Gives each cat part its slot name and switches all the slots of a rig on or off together. The
 * names are a fixed table read by enum value, and the switch remembers its last state so that a
 * repeated call costs nothing.
 */
#include "home/appearance/CatPartReference.h"

namespace Quillmoor::Home {

// The view points at string literals, so it stays valid for the whole run and the caller may keep
// it.
std::string_view CatPartName(ECatPart part) {
    // Entries are matched to ECatPart by position alone: MELEE is value 36 and must be entry 36. A
    // part inserted into the enum needs its name at the same place here. Too many names fail to
    // compile, but too few compile and leave empty names at the end. These are object names with
    // underscores, such as "HA_FA", not the catalogue's codes, which put a hyphen there.
    static constexpr std::array<std::string_view, kCatPartCount> names = {"HAT",
                                                                          "HA_FA",
                                                                          "HAM",
                                                                          "HAL",
                                                                          "FA",
                                                                          "BHEAD",
                                                                          "W_R",
                                                                          "W_L",
                                                                          "BE_R",
                                                                          "BE_L",
                                                                          "E",
                                                                          "E_FA",
                                                                          "M",
                                                                          "BH_R",
                                                                          "BFH_R",
                                                                          "CLFS_R",
                                                                          "CLFFS_R",
                                                                          "BH_L",
                                                                          "BFH_L",
                                                                          "HH",
                                                                          "HH_NE",
                                                                          "CLFS_L",
                                                                          "CLFFS_L",
                                                                          "BL_L",
                                                                          "BL_R",
                                                                          "T",
                                                                          "TA",
                                                                          "NE",
                                                                          "NEL",
                                                                          "B",
                                                                          "CLF",
                                                                          "CLFT",
                                                                          "CLFL_R",
                                                                          "CLFL_L",
                                                                          "IBL",
                                                                          "IBT",
                                                                          "MELEE",
                                                                          "DeathMouthBlood",
                                                                          "DeathEyes",
                                                                          "DeathHurt",
                                                                          "DeathDarkFace"};
    // COUNT, which is 41, gives an empty name. So does a negative value, because the cast turns it
    // into a huge index.
    auto i = static_cast<size_t>(part);
    return i < names.size() ? names[i] : std::string_view();
}

// Works on the slots' objects and not on their renderers, so whatever hangs under a slot, such as
// the weapon root under MELEE, goes on and off with it.
void CatPartReference::EnableSpriteRenderers(bool isEnabled) {
    // Compares with the remembered state, not with the slots themselves. A new rig counts as
    // active, so a first call with true changes nothing, and a slot switched elsewhere is not
    // corrected by repeating the current state.
    if (isEnabled == _isDisplayActive) return;
    _isDisplayActive = isEnabled;
    // Empty slots are skipped, so a rig may lack some parts.
    for (auto& slot : parts)
        if (slot) slot->SetActive(isEnabled);
}

}  // namespace Quillmoor::Home
