/*
 * Ties an agent's DisableHitbox state and its hitbox to one networked list of source ids. Spawned
 * hands both sides lambdas that go through this list, so they agree on whether the hitbox is off.
 * The agent and the hitbox callbacks have to be set before Spawned, which skips whichever handle
 * is empty.
 */
#include "combat/hits/NetworkHitboxToggle.h"

#include "agents/Agent.h"
#include "agents/records/CharacterStateManager.h"
#include "combat/hits/HitboxCallbacks.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Core::Projectiles {

void NetworkHitboxToggle::SetAgent(Agents::Agent* agent) {
    _agent = agent;
}

void NetworkHitboxToggle::SetHitboxCallbacks(HitboxCallbacks* hitboxCallbacks) {
    _hitboxCallbacks = hitboxCallbacks;
}

void NetworkHitboxToggle::Network_AddDisableSource(int32_t id) {
    // The limit is tested before the id is looked at: with four entries kept, even an id already
    // in the list is refused.
    if (_network_isDisabledList.Count() >= MAX_DISABLE_SOURCES) {
        loom::Log::Error(
            loom::Format("NetworkHitboxToggle: Cannot add disable source {0}! At most {1} sources are "
                         "kept. Ignoring...",
                         id, MAX_DISABLE_SOURCES));
        return;
    }
    _network_isDisabledList.Add(id);
}

void NetworkHitboxToggle::Spawned() {
    _network_isDisabledList.Clear();
    if (HitboxCallbacks* callbacks = _hitboxCallbacks.Get()) {
        callbacks->AddDisableSource(EDisableHitboxSource::Toggle,
                                    [this] { return Network_IsHitboxDisabled(); });
    }
    if (Agents::Agent* agent = _agent.Get()) {
        agent->GetCharacterStateManager().RegisterBooleanState(
            Agents::EBooleanCharacterState::DisableHitbox, [this] { return Network_IsHitboxDisabled(); },
            [this](int32_t id) { return Network_ContainsDisableSource(id); },
            [this](int32_t id) { Network_AddDisableSource(id); },
            [this](int32_t id) { Network_RemoveDisableSource(id); });
    }
}

void NetworkHitboxToggle::Despawned(loom::net::NetworkRunner&, bool) {
    // The predicate added in Spawned captures this toggle, so the hitbox must drop it before the
    // toggle goes away.
    if (HitboxCallbacks* callbacks = _hitboxCallbacks.Get())
        callbacks->RemoveDisableSource(EDisableHitboxSource::Toggle);
}

}  // namespace Quillmoor::Core::Projectiles
