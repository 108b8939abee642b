/*
 * Reads players out of trigger contacts for two networked areas and flies collectables to a
 * target. Both areas identify a player by the input authority of the network object on the
 * collider's parent, and act on a contact only where this peer has state authority. For a pick-up,
 * the magnet's contact starts the flight, each Update steps it, and arrival runs the commands
 * before the object is destroyed. The final function reads those commands from JSON.
 */
#include "campaigns/zones/PlayerTriggerAreas.h"

#include <climits>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonCollider2D.h"

namespace Quillmoor::Campaigns {

namespace {
// Null at any step, including a null collider, gives null, so callers need only one check.
loom::GameObject* ParentOf(loom::physics::Collider2D* collider) {
    loom::Transform* parent = collider && collider->transform() ? collider->transform()->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}
}  // namespace

// ---- PlayerTriggerCollider

std::optional<loom::net::PlayerRef> PlayerTriggerCollider::AcceptedPlayer(
    loom::physics::Collider2D* other) const {
    if (!other) return std::nullopt;
    // The tag options narrow the match and are tested on the collider itself; the "Player" tag is
    // always required on its parent. With both options off, any collider directly under a player
    // passes.
    if (_playerFeet && !other->gameObject()->CompareTag("PlayerFeet")) return std::nullopt;
    if (_playerBody && !other->gameObject()->CompareTag("PlayerBody")) return std::nullopt;
    loom::GameObject* parent = ParentOf(other);
    if (!parent || !parent->CompareTag("Player")) return std::nullopt;
    auto* network = parent->GetComponent<loom::net::NetworkObject>();
    if (!network || !object() || !IsSpawned() || !HasStateAuthority()) return std::nullopt;
    return network->inputAuthority();
}

void PlayerTriggerCollider::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (auto player = AcceptedPlayer(other)) StartCoroutine(Signal(true, *player));
}

void PlayerTriggerCollider::OnTriggerExit2D(loom::physics::Collider2D* other) {
    if (auto player = AcceptedPlayer(other)) StartCoroutine(Signal(false, *player));
}

// Each signal ends on its own: an earlier one's end clears the flag even
// while a later one runs.
loom::Routine PlayerTriggerCollider::Signal(bool entered, loom::net::PlayerRef player) {
    (entered ? _hasPlayerEntered : _hasPlayerExited) = true;
    (entered ? _playerThatEntered : _playerThatExited) = player;
    // The wait is in real time, so a signal also ends while scaled time stands still. With the
    // default of 0.2 the flag is due to drop about a fifth of a second after the contact.
    co_await loom::WaitForSecondsRealtime(_pingTime);
    // The object may have despawned during the wait, and its networked fields must not be written
    // after that.
    if (!IsSpawned()) co_return;
    (entered ? _hasPlayerEntered : _hasPlayerExited) = false;
    (entered ? _playerThatEntered : _playerThatExited) = loom::net::PlayerRef::None();
}

// ---- PlayerAwarenessCollider

void PlayerAwarenessCollider::SetColliderPoints(std::vector<loom::Vector2> points) {
    if (_polygonCollider2D) _polygonCollider2D->SetPath(0, std::move(points));
}

void PlayerAwarenessCollider::Init() {
    // Peers without state authority leave here, so they neither clear the shared list nor enable
    // the polygon.
    if (!object() || !IsSpawned() || !HasStateAuthority()) return;
    // Clear before enabling the collider, so that contacts it reports are added to an empty list
    // and not wiped afterwards.
    _playersInProximity.Clear();
    if (_polygonCollider2D) _polygonCollider2D->SetEnabled(true);
}

std::string PlayerAwarenessCollider::ToString() const {
    std::string text = "PlayerAwarenessCollider: _playersInProximity(";
    // The networked list is read only while spawned; otherwise the text shows an empty pair of
    // brackets.
    if (IsSpawned())
        for (loom::net::PlayerRef player : _playersInProximity.ToVector())
            text += loom::Format("Player ID {0}, ", player.playerId());
    return text + ")";
}

void PlayerAwarenessCollider::Start() {
    if (!runner()) Init();
}

void PlayerAwarenessCollider::Spawned() {
    Init();
}

void PlayerAwarenessCollider::Shutdown() {
    StopAllCoroutines();
    if (_polygonCollider2D) _polygonCollider2D->SetEnabled(false);
}

void PlayerAwarenessCollider::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    Shutdown();
}

// With a runner the cleanup belongs to Despawned; this covers an object that has none.
void PlayerAwarenessCollider::OnDestroy() {
    if (!runner()) Shutdown();
}

namespace {
// A networked player in feet mode: "PlayerFeet" on the collider or "Player"
// on its parent, and a network object on the parent.
struct FeetPlayer {
    loom::net::PlayerRef player;
    bool dead = false;
};
std::optional<FeetPlayer> NetworkedFeetPlayer(loom::physics::Collider2D* other) {
    loom::GameObject* parent = ParentOf(other);
    if (!parent) return std::nullopt;
    // Either tag is enough here, unlike in AcceptedPlayer, where the parent must be tagged
    // "Player". `other` is known to be non-null because ParentOf found a parent for it.
    if (!other->gameObject()->CompareTag("PlayerFeet") && !parent->CompareTag("Player")) return std::nullopt;
    auto* network = parent->GetComponent<loom::net::NetworkObject>();
    if (!network) return std::nullopt;
    // A player without an agent or a state machine counts as alive.
    FeetPlayer out{network->inputAuthority(), false};
    if (auto* agent = parent->GetComponent<Agents::Agent>())
        if (Agents::AgentFSM* fsm = agent->GetAgentFSM())
            out.dead = fsm->Network_IsInState(Agents::EAgentState::Dead, /*logUnhandled*/ false);
    return out;
}
}  // namespace

void PlayerAwarenessCollider::Enter(loom::net::PlayerRef player, bool dead) {
    if (dead || !IsSpawned() || !HasStateAuthority()) return;
    // A player can touch with several colliders, and Stay comes through here again and again; this
    // check keeps one entry per player.
    if (!_playersInProximity.Contains(player)) _playersInProximity.Add(player);
}

void PlayerAwarenessCollider::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (auto feet = NetworkedFeetPlayer(other)) Enter(feet->player, feet->dead);
}

void PlayerAwarenessCollider::OnTriggerStay2D(loom::physics::Collider2D* other) {
    // Without the option the list changes only on enter and exit, so a player who dies inside
    // stays listed. With it, each Stay contact removes a dead player and adds a living one, which
    // also brings back a revived player who never left.
    if (!_canOnlySeeAlivePlayers) return;
    auto feet = NetworkedFeetPlayer(other);
    if (!feet) return;
    if (feet->dead)
        OnTriggerExit2D(other);
    else
        Enter(feet->player, false);
}

void PlayerAwarenessCollider::OnTriggerExit2D(loom::physics::Collider2D* other) {
    auto feet = NetworkedFeetPlayer(other);
    // Death is deliberately not tested: Stay uses this method to remove dead players.
    if (!feet || !IsSpawned() || !HasStateAuthority()) return;
    _playersInProximity.Remove(feet->player);
}

// ---- auto-collect

void AutoCollectFlight::Start(loom::Transform* self, loom::Transform* target) {
    _target = loom::Handle<loom::Transform>(target);
    // A null target leaves the collectable at rest, and also ends a flight already under way.
    _flying = target != nullptr;
    _startTime = loom::Time::time();
    // A second start in mid-flight begins again from the current position with a fresh clock, so
    // the full time applies once more.
    _origin = self->position();
}

void AutoCollectFlight::Step(loom::Component& self, float timeNeeded, const std::function<void()>& collect) {
    if (!_flying) return;
    loom::Transform* target = _target.Get();
    if (!target) {
        // The target went away mid-flight: the collectable stays where it is.
        _flying = false;
        return;
    }
    const float elapsed = loom::Time::time() - _startTime;
    // A time of zero or less gives 1 at once, which avoids the division and puts the collectable
    // on its target in the first step.
    float t = timeNeeded > 0.0f ? elapsed / timeNeeded : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Interpolates from the fixed origin to the target's present position, so a moving target is
    // still met. With 0.5 seconds needed and 0.2 elapsed, t is 0.4 and the collectable is 40
    // percent of the way.
    self.transform()->SetPosition(_origin + (target->position() - _origin) * t);
    // Strictly greater: at exactly 0.5 of 0.5 seconds the collectable sits on the target, and a
    // later frame collects it.
    if (elapsed > timeNeeded) {
        // Cleared before the callback, so a further step cannot collect a second time.
        _flying = false;
        collect();
        loom::audio::AudioEngine::PostEvent("Play_CollectSuccess", self.gameObject());
        loom::Object::Destroy(self.gameObject());
    }
}

void AutoCollectByPlayer::StartAutoCollect(loom::Transform* target) {
    _flight.Start(transform(), target);
}

void AutoCollectByPlayer::AutoCollected() {
    for (const auto& command : _eventCommands)
        if (command) command->Execute(runner());
}

void AutoCollectByPlayer::Update() {
    _flight.Step(*this, _timeNeeded, [this] { AutoCollected(); });
}

void AutoCollectItem::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (!other) return;
    // The collectable is looked up through the parents, so the collider that is touched may sit on
    // a child of it.
    if (auto* collectable = other->gameObject()->GetComponentInParent<AutoCollectByPlayer>())
        collectable->StartAutoCollect(_autoCollectToTarget);
}

}  // namespace Quillmoor::Campaigns

bool loom::FieldTraits<std::shared_ptr<Quillmoor::EventCommand>>::Read(
    const loom::Json& j, std::shared_ptr<Quillmoor::EventCommand>& out, loom::FieldReadContext& ctx) {
    if (loom::detail::IsNull(j)) {
        // Null is a valid value and means no command.
        out.reset();
        return true;
    }
    std::string type;
    long long exp = 0;
    bool ok = true;
    // Each read stands to the left of `&& ok`, so it runs even after an earlier failure and one
    // pass can report several errors. The outer `&& ok` is evaluated after the walk and so picks
    // up failures noted inside it.
    ok = loom::detail::ForEachMember(
             j,
             [&](const std::string& name, const loom::Json& value) {
                 if (name == "type")
                     ok = loom::detail::ReadString(value, type, ctx) && ok;
                 else if (name == "_exp")
                     ok = loom::detail::ReadInteger(value, exp, INT32_MIN, INT32_MAX, ctx) && ok;
                 else {
                     ctx.Error("event command: unknown field '" + name + "'");
                     ok = false;
                 }
             },
             ctx) &&
         ok;
    // Every failure returns before `out` is assigned, so the caller's previous command stays in
    // place.
    if (!ok) return false;
    if (type != "CollectedExpShardEventCommand") {
        ctx.Error("event command: unknown type '" + type + "'");
        return false;
    }
    auto command = std::make_shared<Quillmoor::CollectedExpShardEventCommand>();
    // The value was read with the int32 limits, so the cast keeps it whole. A document without
    // `_exp` gives 0.
    command->_exp = static_cast<int32_t>(exp);
    out = std::move(command);
    return true;
}
