#pragma once
// The screen ids. The name of an id is also the name of the screen's package.

#include <cstdint>
#include <string>

#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

enum class EViewLogicID : int32_t {
    Init = 0,
    Inventory = 1,
    Game = 2,
    Loading = 3,
    MissionStart = 4,
    Splash = 5,
    LootPage = 6,
    Control = 7,
    Backpack = 8,
    HomeSpace = 9,
    GameSettings = 10,
    GameSettingsV2 = 11,
    GenericPopUp = 12,
    GenericAnnouncementTicker = 13,
    BossCutscene = 14,
    SableBeans = 15,
    TeleportTransition = 16,
    EquipWeaponPanel = 17,
    Tutorial = 18,
    News = 19,
    GameTutorial = 20,
    Login = 21,
    MapSelection = 22,
    GachaStation = 23,
    Shop = 24,
    TutorialRewardClaim = 25,
    ResultPanel = 26,
    Achievement = 27,
    MailBox = 28,
    Leaderboard = 29,
    EnquiryForm = 30,
    UseItemPopup = 31,
    GenericToast = 32,
    MissionSelection = 33,
    COUNT = 34,
};

// "HomeSpace" for HomeSpace; the number as text for a value outside the list.
std::string ToString(EViewLogicID id);

}  // namespace Quillmoor
