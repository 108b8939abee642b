/*
 * Passes one flag on to the runner, the time scale and the message hub, in that order, so the
 * event goes out once the time scale is already set.
 */
#include "agents/PauseService.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "net/context/GameContext.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

using Maps::Models::GameContext;

void PauseService::TrySingleplayerPauseGame(bool isPause) {
    if (GameContext::CurrentGameState() != Attribute::EGameState::MainGame) return;
    SingleplayerGameScenePause(isPause);
}

void PauseService::SingleplayerGameScenePause(bool isPause) {
    loom::net::NetworkRunner* runner = nullptr;
    // Without a main-game runner the time scale and the event still follow.
    if (GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner) && runner) {
        runner->SetSimulationPaused(isPause);
    }
    FreezeLocalTimeScale(isPause);
    PublishLocalPauseEvent(isPause);
}

void PauseService::FreezeLocalTimeScale(bool isFreeze) {
    // Resuming writes 1, whatever the scale was before the pause.
    loom::Time::SetTimeScale(isFreeze ? 0.0f : 1.0f);
}

void PauseService::PublishLocalPauseEvent(bool isPause) {
    if (auto* hub = MessageHubSingleton::Instance()) {
        LocalGamePausedEvent e;
        e.isPause = isPause;
        hub->Publish(e);
    }
}

}  // namespace Quillmoor::Networking
