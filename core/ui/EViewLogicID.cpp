/*
 * Turns a screen id into its name through a table indexed by the id's number, and gives the number
 * as text for values the table does not cover.
 */
#include "core/ui/EViewLogicID.h"

namespace Quillmoor {

std::string ToString(EViewLogicID id) {
    // The entries follow the enum values without a gap: HomeSpace is 9 and stands tenth. A new id
    // needs its name at the matching position, or the ids after it would get a neighbour's name
    // and, as the name is also the package name, point to the wrong package.
    static constexpr const char* kNames[] = {"Init",
                                             "Inventory",
                                             "Game",
                                             "Loading",
                                             "MissionStart",
                                             "Splash",
                                             "LootPage",
                                             "Control",
                                             "Backpack",
                                             "HomeSpace",
                                             "GameSettings",
                                             "GameSettingsV2",
                                             "GenericPopUp",
                                             "GenericAnnouncementTicker",
                                             "BossCutscene",
                                             "SableBeans",
                                             "TeleportTransition",
                                             "EquipWeaponPanel",
                                             "Tutorial",
                                             "News",
                                             "GameTutorial",
                                             "Login",
                                             "MapSelection",
                                             "GachaStation",
                                             "Shop",
                                             "TutorialRewardClaim",
                                             "ResultPanel",
                                             "Achievement",
                                             "MailBox",
                                             "Leaderboard",
                                             "EnquiryForm",
                                             "UseItemPopup",
                                             "GenericToast",
                                             "MissionSelection",
                                             "COUNT"};
    auto i = static_cast<int32_t>(id);
    // The table has 35 entries, 0 to 34, so COUNT gives "COUNT", while 35 gives "35" and -1 gives
    // "-1". The size is cast to a signed type to match i.
    if (i < 0 || i >= static_cast<int32_t>(std::size(kNames))) return std::to_string(i);
    return kNames[i];
}

}  // namespace Quillmoor
