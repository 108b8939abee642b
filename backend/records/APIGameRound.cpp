#include "backend/records/APIGameRound.h"

#include "backend/client/API.h"

namespace Quillmoor {

// The version the request headers carry, so a round's details and the request
// that sends them never disagree.
APIGameRound::GameRoundDetails::GameRoundDetails() : gameVersion(APIs::API::GameVersion()) {}

APIGameRound APIGameRound::CreateIgnoreBackendGameRound(GameRoundDetails details) {
    APIGameRound round;
    round.details = std::move(details);
    round.hasSpentEnergy = true;
    return round;
}

}  // namespace Quillmoor
