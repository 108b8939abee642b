#include "enemies/attacks/GrabberAttack.h"

#include <algorithm>
#include <cmath>

#include "combat/projectiles/ProjectileActionData.h"
#include "core/services/Logger.h"
#include "enemies/attacks/CharacterAttackUtilities.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterPresentation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Enemies {

GrabberAttack::GrabberAttack() {
    _network_tryToGrabFlag.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::GRAB_EVENT);
    });
    _network_grabTargetAgent.OnChanged([this](const auto&, const auto&) { Local_OnGrabTargetChanged(); });
}

void GrabberAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_grabBuffData) Logger::LogError("GrabberAttack: the grab buff is not assigned!");
    if (!_grabPoint) Logger::LogError("GrabberAttack: the grab point is not assigned!");
}

void GrabberAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    Network_ReleaseGrabTarget();
}

void GrabberAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::GrabberAttackData>();
    if (!data) return;
    _server_anticipateGrabTicks = SecondsToTicks(data->GrabAnticipationDuration);
    if (CharacterBehavior* behavior = Behavior()) {
        behavior->Server_TrySetVariable(Variables::GRAB_RANGE, data->GrabRange);
        behavior->Server_TrySetVariable(Variables::GRAB_MOVEMENT_SPEED, data->GrabMovementSpeed);
    }
}

void GrabberAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    _deathSubscription.Subscribe(Agent(), [this] { Network_ReleaseGrabTarget(); });
    if (!_local_heldAgent && GrabTarget()) Local_OnGrabTargetChanged();
}

void GrabberAttack::OnDespawned() {
    _deathSubscription.Unsubscribe();
    Network_ReleaseGrabTarget();
    _network_grabTick = 0;
}

Agents::Agent* GrabberAttack::GrabTarget() const {
    Agents::Agent* target = nullptr;
    if (runner()) runner()->TryFindBehaviour(_network_grabTargetAgent.Get(), target);
    return target;
}

bool GrabberAttack::IsOwnCharacterDead() const {
    CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    return agent && agent->TryGetCharacterHealth(health) && health->IsDead();
}

void GrabberAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::GRAB) {
        Server_Grab();
    } else {
        LogUnknownAction(actionName);
    }
}

bool GrabberAttack::Server_CheckBool(std::string_view boolName) {
    return boolName == BoolName::IS_GRABBING && _network_grabTargetAgent.Get().IsValid();
}

void GrabberAttack::Server_Grab() {
    // A second grab while holding would leave the first agent hanging without
    // colliders: the grabber keeps what it holds.
    if (!_hasStateAuthority || _network_grabTargetAgent.Get().IsValid()) return;
    _network_tryToGrabFlag = !_network_tryToGrabFlag.Get();
    if (_server_anticipateGrabTicks > 0) _network_grabTick = runner()->tick() + _server_anticipateGrabTicks;
}

void GrabberAttack::OnFixedUpdate() {
    if (!_hasStateAuthority || !runner()) return;
    // A held agent that left the game (its player gone, its object back in
    // the pool) is let go of at once: the grabber is free again and the
    // object does not ride along under the grab point.
    if (_network_grabTargetAgent.Get().IsValid() && !GrabTarget()) Network_ReleaseGrabTarget();
    if (IsStrikeTick(_network_grabTick.Get(), runner()->tick())) Server_TryGrab();
}

void GrabberAttack::Server_TryGrab() {
    if (IsOwnCharacterDead() || _network_grabTargetAgent.Get().IsValid()) return;
    CharacterBehavior* behavior = Behavior();
    Agents::AgentList* candidates =
        behavior ? behavior->Server_TryGetAgentListVariable(CommonVariables::TARGET_AGENTS) : nullptr;
    _grabAgentCondition.UpdateReferencePosition(transform()->position());
    Agents::Agent* agent = nullptr;
    loom::Guid guid;
    if (CharacterAttackUtilities::TryAddBuffToNearestAgent(candidates, &_grabAgentCondition, _grabBuffData,
                                                           agent, guid)) {
        _network_grabTargetAgent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
        _network_grabBuffGuid = guid;
    } else if (CharacterAgent* self = Agent()) {
        self->Local_TryPlayAnimation(AnimationEvent::EXIT_GRAB_EVENT);
    }
}

void GrabberAttack::Local_OnGrabTargetChanged() {
    Agents::Agent* held = GrabTarget();
    Logger::Log(std::string(gameObject()->name()) + ": " + (held ? "grabbing" : "not grabbing"));
    if (!held) {
        // Another peer let go: this one still shows the agent held.
        if (Agents::Agent* shown = _local_heldAgent.Get()) Local_ShowRelease(*shown);
        return;
    }
    _local_heldAgent = loom::Handle<Agents::Agent>(held);
    if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::GRAB_SUCCESS_EVENT);
    if (_hasStateAuthority) {
        if (auto* flip = held->GetComponent<CharacterFlip>()) flip->_enableFlip = false;
    }
    held->Local_EnableInterpolation(false);
    held->transform()->SetParent(_grabPoint ? _grabPoint : transform(), false);
    held->transform()->SetLocalPosition({0.0f, -0.5f * held->Height(), 0.0f});
    Local_DisableFeetCollider(held);
}

void GrabberAttack::Network_ReleaseGrabTarget() {
    if (!object()) return;
    Agents::Agent* held = GrabTarget();
    if (!held) held = _local_heldAgent.Get();
    const loom::Guid grabBuff = _network_grabBuffGuid.Get();
    // Forgotten first, so nothing the release touches can leave the grabber
    // holding on.
    _local_heldAgent = {};
    _network_grabTargetAgent = {};
    _network_grabBuffGuid = loom::Guid::Empty();
    if (held) {
        // Only a held agent still in the game carries the grab's buff.
        if (held->IsSpawned()) TryRemoveBuffInstance(held, grabBuff);
        Local_ShowRelease(*held);
    }
}

namespace {

// The radius of the feet an agent stands on: its root's solid circle.
float GrabbedFeetRadius(const Agents::Agent& agent) {
    for (const auto* feet : agent.gameObject()->GetComponents<loom::physics::CircleCollider2D>())
        if (!feet->isTrigger()) return feet->radius();
    return 0.0f;
}

}  // namespace

// A held agent hangs below the grab point, half its height from the
// grabber's feet, and has no colliders while it hangs, so that spot may lie
// inside a wall the grabber stands against, or beyond a thin one. Set down
// there, its feet would be pushed out of the wall on whichever side is
// nearer, which can be the far side: a cat let go beside a one-cell wall
// would stand in the rock behind it, with no way back. It is set down on the
// grabber's side instead: where it hangs when the way there from the
// grabber's feet is clear of every solid collider without a body (walls,
// resources), else just short of the first one.
void GrabberAttack::Local_SetDownOnOwnSide(Agents::Agent& held) const {
    const loom::Vector3 from = transform()->position();
    const loom::Vector3 hanging = held.transform()->position();
    const loom::Vector2 way{hanging.x - from.x, hanging.y - from.y};
    const float length = std::hypot(way.x, way.y);
    if (length < 1e-4f) return;
    const float radius = GrabbedFeetRadius(held);
    const loom::Vector2 along{way.x / length, way.y / length};
    const float clear = ClearDistanceAlong(gameObject()->scene(), {from.x, from.y}, along, length + radius);
    if (clear >= length + radius) return;
    // Stopped short of the wall by its feet, and a little more, so the feet
    // do not start in contact with it.
    const float reach = std::max(0.0f, std::min(length, clear - radius - 0.02f));
    held.transform()->SetPosition({from.x + along.x * reach, from.y + along.y * reach, hanging.z});
}

void GrabberAttack::Local_ShowRelease(Agents::Agent& held) {
    if (!IsOwnCharacterDead()) {
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::EXIT_GRAB_EVENT);
    }
    ReturnToWorldRoot(*held.transform(), _hasStateAuthority);
    Local_SetDownOnOwnSide(held);
    if (_hasStateAuthority) {
        if (auto* flip = held.GetComponent<CharacterFlip>()) flip->_enableFlip = true;
    }
    held.Local_EnableInterpolation(true);
    Local_EnableFeetCollider(&held);
    _local_heldAgent = {};
}

void GrabberAttack::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    if (dynamic_cast<Core::Projectiles::DamageActionData*>(&actionData) &&
        _network_grabTargetAgent.Get().IsValid())
        Network_ReleaseGrabTarget();
}

void GrabberAttack::Local_EnableFeetCollider(Agents::Agent* agent) {
    if (agent) agent->Local_EnableColliders(Agents::EDisableCollidersSource::IsGrabbed);
}

void GrabberAttack::Local_DisableFeetCollider(Agents::Agent* agent) {
    if (agent) agent->Local_DisableColliders(Agents::EDisableCollidersSource::IsGrabbed);
}

}  // namespace Quillmoor::Enemies
