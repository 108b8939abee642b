#include "backend/records/APIGameRound.h"

#include <mutex>

namespace Quillmoor {

namespace {
std::mutex versionMutex;
std::string applicationVersion;
}  // namespace

void SetApplicationVersionForRounds(std::string version) {
    std::lock_guard lock(versionMutex);
    applicationVersion = std::move(version);
}

APIGameRound::GameRoundDetails::GameRoundDetails() {
    std::lock_guard lock(versionMutex);
    gameVersion = applicationVersion;
}

APIGameRound APIGameRound::CreateIgnoreBackendGameRound(GameRoundDetails details) {
    APIGameRound round;
    round.details = std::move(details);
    round.hasSpentEnergy = true;
    return round;
}

}  // namespace Quillmoor
