/*
 * Pure decisions for bringing a player agent into a scene: position, source of starting state, hit
 * points and name tag. The functions share no state and depend on their arguments alone; the only
 * side effect is the error logging in AssignSpawnPositions.
 */
#include "agents/player/PlayerSpawnRules.h"

#include <cstddef>
#include <string>

#include "core/services/Logger.h"

namespace Quillmoor::Agents {

namespace {
std::string FallbackPositionText(const loom::Vector3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}
}  // namespace

std::vector<loom::Vector3> AssignSpawnPositions(const std::vector<loom::Vector3>& spawnPositions,
                                                int playerCount) {
    loom::Vector3 fallback{0.0f, 0.0f, 0.0f};
    if (spawnPositions.empty()) {
        Logger::LogError("PlayerSpawner.PlacePlayers: spawnPositionQueue is empty (count " +
                         std::to_string(spawnPositions.size()) + ")! Using origin as fallback...");
    } else {
        fallback = spawnPositions.front();
    }
    std::vector<loom::Vector3> assigned;
    // The sign check matters because a negative count cast to size_t would ask for an enormous
    // reservation. Such a count skips the loop and returns an empty vector.
    assigned.reserve(playerCount > 0 ? static_cast<std::size_t>(playerCount) : 0u);
    for (int i = 0; i < playerCount; ++i) {
        if (static_cast<std::size_t>(i) < spawnPositions.size()) {
            assigned.push_back(spawnPositions[static_cast<std::size_t>(i)]);
            continue;
        }
        // Logged once per player without a position: three players and positions A and B give A,
        // B, A and one error.
        Logger::LogError(
            "PlayerSpawner.PlacePlayers: Unable to dequeue spawnPositionQueue! Setting spawn position to "
            "fallback " +
            FallbackPositionText(fallback) + "...");
        assigned.push_back(fallback);
    }
    return assigned;
}

std::optional<EPlayerStateSource> PlayerStateSourceFor(Attribute::EGameState state) {
    switch (state) {
        case Attribute::EGameState::HomeSpace:
            return EPlayerStateSource::LocalProfile;
        case Attribute::EGameState::MainGame:
            return EPlayerStateSource::RoomPlayerRecord;
        case Attribute::EGameState::SocialHub:
            return EPlayerStateSource::HubPlayerEntry;
        default:
            return std::nullopt;
    }
}

int StartingHitPoints(int recordHP, int maxHP) {
    // With a maximum of 9, a record of 4 stays 4, while 0 and 12 both become 9.
    return (recordHP <= 0 || recordHP > maxHP) ? maxHP : recordHP;
}

std::string NameTagText(bool isInputAuthority, const std::string& displayName) {
    return isInputAuthority ? std::string("YOU") : displayName;
}

}  // namespace Quillmoor::Agents
