#pragma once
// Measures every player's round-trip time on the state authority and writes
// it into the player's room player, once a second of real time.

#include <cstdint>

#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Networking {

class SessionPingService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SessionPingService)

    void Server_StartUpdatingPlayerPing();
    void Server_StopUpdatingPlayerPing();
    // Milliseconds of a round trip in seconds, cut toward zero.
    static int32_t ToMilliseconds(double roundTripSeconds);

private:
    loom::Routine UpdatePlayersPingUI();
    loom::RoutineHandle _updatePlayersPingUICoroutine;
};

}  // namespace Quillmoor::Networking
