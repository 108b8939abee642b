#pragma once
// Lets an agent's character states switch its hitbox off: each source that
// disables it keeps its id in a short networked list, and the hitbox stays
// off while any id is there.

#include <cstdint>

#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Core::Projectiles {

class HitboxCallbacks;

class NetworkHitboxToggle final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkHitboxToggle)

    static constexpr int MAX_DISABLE_SOURCES = 4;

    // Configuration.
    void SetAgent(Agents::Agent* agent);
    void SetHitboxCallbacks(HitboxCallbacks* hitboxCallbacks);

    bool Network_IsHitboxDisabled() const { return _network_isDisabledList.Count() > 0; }
    // A fifth source is refused with an error line; the list stays as it was.
    void Network_AddDisableSource(int32_t id);
    void Network_RemoveDisableSource(int32_t id) { _network_isDisabledList.Remove(id); }
    bool Network_ContainsDisableSource(int32_t id) const { return _network_isDisabledList.Contains(id); }

    // Debugging aids.
    void DEBUG_AddToDisabledList() { Network_AddDisableSource(1); }
    void DEBUG_ClearDisabledList() { _network_isDisabledList.Clear(); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::Handle<Agents::Agent> _agent;
    loom::Handle<HitboxCallbacks> _hitboxCallbacks;
    loom::net::NetworkLinkedList<int32_t, MAX_DISABLE_SOURCES> _network_isDisabledList{
        this, "_network_isDisabledList"};
};

}  // namespace Quillmoor::Core::Projectiles
