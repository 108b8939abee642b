#include "backend/records/APIGameRound.h"

#include "platform/engine/Application.h"

namespace Quillmoor {

APIGameRound::GameRoundDetails::GameRoundDetails() : gameVersion(loom::Application::version()) {}

APIGameRound APIGameRound::CreateIgnoreBackendGameRound(GameRoundDetails details) {
    APIGameRound round;
    round.details = std::move(details);
    round.hasSpentEnergy = true;
    return round;
}

}  // namespace Quillmoor
