#pragma once
// The start of a round once its room exists: the whole single-player start,
// the two halves of a multiplayer start (the server's backend game start for
// all room players, each peer's local start), and the steps they share.
// Physics of the room stays off until one of them enables it.

#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Task.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Networking {

class SingleplayerStartGameSequence {
public:
    static loom::Task<bool> TryStartAsync(loom::net::NetworkRunner* runner);
};

class MultiplayerStartGameSequence {
public:
    static loom::Task<bool> Server_CallGameStartAPIAsync();
    // Every peer, clients first and the server last.
    static loom::Task<void> Local_StartAsync(loom::net::NetworkRunner* runner);
};

class StartGameUtilities {
public:
    static ViewInfo GetSingleplayerLoadingViewData();
    static ViewInfo GetDefaultLoadingViewData();
    static void TryToEnablePhysicsSimulation2D(loom::net::NetworkRunner* runner);
    static void TryToChangeMap();
    // Saves the player's parts, then removes the home-space and social-hub runners.
    static loom::Task<void> SaveAndLeaveHome();
};

}  // namespace Quillmoor::Networking
