#pragma once
// A networked behaviour on the networked session's object with no state of
// its own: when it spawns, and whenever the room is reset, it clears the
// per-round static data of the round manager (every peer) and of the portal
// generator (the session's state authority only). Those subsystems install
// their reset here.

#include <functional>

#include "platform/engine/EngineLocal.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Networking {

class SessionRuntimeData : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SessionRuntimeData)

    // The round manager's reset of the resources and items collected by
    // everyone; the portal generator's reset of the extraction portal record.
    static void SetRoundReset(std::function<void()> reset) { _roundReset = std::move(reset); }
    static void SetPortalReset(std::function<void()> reset) { _portalReset = std::move(reset); }

    void Local_Init() { Local_OnGameSessionStart(); }
    void Local_OnGameSessionStart();

protected:
    void Spawned() override { Local_OnGameSessionStart(); }

private:
    static inline loom::DeviceValue<std::function<void()>> _roundReset;
    static inline loom::DeviceValue<std::function<void()>> _portalReset;
};

}  // namespace Quillmoor::Networking
