/*
 * Sends a server requests that exceed the player's account and prints what the server's record
 * then holds. ClaimEveryFruit swaps two static hooks, while Step runs once a frame, prints the
 * record and companion level when they change, and sends its claims a single time. The remembered
 * text, level and flag keep repeated calls quiet.
 */
#include "net/tools/ClaimsBeyondAccount.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "agents/player/PlayerEffectController.h"
#include "net/RoomPlayer.h"

namespace Quillmoor::Tools {

namespace {
// A weapon no account of the tests holds.
constexpr uint16_t kWeaponNotHeld = 4242;
// Past the top of the companion's level table.
constexpr int32_t kCompanionExpClaimed = 1000000;

// Step compares this text to detect a change, so a field left out here can change without a new
// line.
std::string Line(const PlayerStateNetworkData& record) {
    uint16_t weapon = 0;
    record.PrimaryWeapon.TryGetBaseWeaponID(weapon, true);
    return "record cat " + std::to_string(record.CatCharacterID) + " valor " +
           std::to_string(record.ValorLevel) + " strength " + std::to_string(record.Strength) + " weapon " +
           std::to_string(weapon) + " level " + std::to_string(record.PrimaryWeapon._level);
}
}  // namespace

void ClaimsBeyondAccount::ClaimEveryFruit() {
    Agents::PlayerEffectController::localUsableItems = [] {
        return std::optional<std::map<std::string, int32_t>>(
            std::map<std::string, int32_t>{{"FRUIT_001", 9999}});
    };
    Networking::RoomPlayer::localFruitStacks = [] {
        return std::vector<Networking::RoomPlayer::FruitStack>{{"FRUIT_001", 9999}};
    };
}

bool ClaimsBeyondAccount::Step(Networking::RoomPlayer& mine) {
    const PlayerStateNetworkData record = mine.GetPlayerStateNetworkData();
    if (const std::string line = Line(record); line != _said) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        _said = line;
    }
    // Level 0 is skipped and not remembered, so levels 3, 0, 3 print once.
    if (const int32_t level = mine.SableBeanLevel(); level != 0 && level != _companionLevel) {
        std::printf("companion level %d\n", static_cast<int>(level));
        std::fflush(stdout);
        _companionLevel = level;
    }
    // Comes after the reports, so the server's answers still print on later frames.
    if (_asked) return true;
    // The server's record of the account has come: its cat is there.
    if (record.CatCharacterID <= 0) return false;
    // Each claim starts from a fresh copy of the server's record, so the unheld weapon does not
    // leak into the second one.
    PlayerStateNetworkData foreign = record;
    foreign.PrimaryWeapon = PlayerStateNetworkData::NetworkGear::Create(kWeaponNotHeld, 1);
    mine.RPC_SetPlayerStateNetworkData(foreign);
    PlayerStateNetworkData inflated = record;
    // Empty slots stay empty.
    for (auto* gear : {&inflated.PrimaryWeapon, &inflated.AugmentSkillWeapon})
        if (!gear->IsEmpty()) gear->_level = 255;
    for (auto& gear : inflated.MissionWeapons)
        if (!gear.IsEmpty()) gear._level = 255;
    inflated.Strength = 9999;
    inflated.ValorLevel = 0;
    mine.RPC_SetPlayerStateNetworkData(inflated);
    PlayerSableBeanDisplayData companion;
    companion.B = "B01";
    companion.F = "F01";
    mine.SetPlayerSableBeanDisplayData(companion, kCompanionExpClaimed);
    std::printf("claimed\n");
    std::fflush(stdout);
    // The client's loop does not ready its player until this call returns true.
    _asked = true;
    return true;
}

}  // namespace Quillmoor::Tools
