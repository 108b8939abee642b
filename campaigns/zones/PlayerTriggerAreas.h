#pragma once
// Small areas that mission scenes and collectables are made of: a trigger
// that signals for a moment which player entered or left; an area that keeps
// the players inside it on the state authority; and the pick-up magnet that
// flies a collectable to a target and collects it on every peer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/EventCommand.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/PlayerRef.h"
#include "platform/physics/Collision2D.h"

namespace loom::physics {
class Collider2D;
class PolygonCollider2D;
}  // namespace loom::physics

// An event command in a document: {"type": "CollectedExpShardEventCommand",
// "_exp": 10}; another type is refused with an error.
template <>
struct loom::FieldTraits<std::shared_ptr<Quillmoor::EventCommand>>
    : loom::ValueCopy<std::shared_ptr<Quillmoor::EventCommand>> {
    static const char* Name() { return "event command"; }
    static bool Read(const loom::Json& j, std::shared_ptr<Quillmoor::EventCommand>& out,
                     loom::FieldReadContext& ctx);
};

namespace Quillmoor::Campaigns {

class PlayerTriggerCollider final : public loom::net::NetworkBehaviour,
                                    public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(PlayerTriggerCollider)
    bool _playerFeet = false;
    bool _playerBody = false;
    float _pingTime = 0.2f;

    bool HasPlayerEntered() const { return _hasPlayerEntered.Get(); }
    loom::net::PlayerRef PlayerThatEntered() const { return _playerThatEntered.Get(); }
    bool HasPlayerExited() const { return _hasPlayerExited.Get(); }
    loom::net::PlayerRef PlayerThatExited() const { return _playerThatExited.Get(); }

    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
    void OnTriggerExit2D(loom::physics::Collider2D* other) override;

private:
    // The player whose collider this is, when it passes the tag options and
    // this peer decides; none otherwise.
    std::optional<loom::net::PlayerRef> AcceptedPlayer(loom::physics::Collider2D* other) const;
    loom::Routine Signal(bool entered, loom::net::PlayerRef player);

    loom::net::Networked<bool> _hasPlayerEntered{this, "_hasPlayerEntered"};
    loom::net::Networked<loom::net::PlayerRef> _playerThatEntered{this, "_playerThatEntered",
                                                                  loom::net::PlayerRef::None()};
    loom::net::Networked<bool> _hasPlayerExited{this, "_hasPlayerExited"};
    loom::net::Networked<loom::net::PlayerRef> _playerThatExited{this, "_playerThatExited",
                                                                 loom::net::PlayerRef::None()};
};

class PlayerAwarenessCollider final : public loom::net::NetworkBehaviour,
                                      public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(PlayerAwarenessCollider)
    static constexpr int MaxPlayers = 4;
    bool _canOnlySeeAlivePlayers = false;
    loom::physics::PolygonCollider2D* _polygonCollider2D = nullptr;

    std::vector<loom::net::PlayerRef> PlayersInProximity() const { return _playersInProximity.ToVector(); }
    bool IsPlayerWithinAwarenessArea(loom::net::PlayerRef player) const {
        return _playersInProximity.Contains(player);
    }
    void SetColliderPoints(std::vector<loom::Vector2> points);
    void Init();
    std::string ToString() const;

    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
    void OnTriggerStay2D(loom::physics::Collider2D* other) override;
    void OnTriggerExit2D(loom::physics::Collider2D* other) override;

protected:
    void Start() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;

private:
    void Enter(loom::net::PlayerRef player, bool dead);
    void Shutdown();

    loom::net::NetworkLinkedList<loom::net::PlayerRef, MaxPlayers> _playersInProximity{this,
                                                                                       "_playersInProximity"};
};

// A collectable that a magnet flies to its target over `_timeNeeded` seconds
// of scaled time; arrived, its commands run, the collect sound plays and it
// is removed, on every peer by itself.
// A collectable's flight to a target on scaled time (held while the game is
// paused); on arrival it collects, posts "Play_CollectSuccess" on the
// collectable and removes it.
class AutoCollectFlight {
public:
    void Start(loom::Transform* self, loom::Transform* target);
    // One frame of the flight; `collect` runs once, on arrival.
    void Step(loom::Component& self, float timeNeeded, const std::function<void()>& collect);
    bool IsFlying() const { return _flying; }

private:
    loom::Handle<loom::Transform> _target;
    bool _flying = false;
    float _startTime = 0.0f;
    loom::Vector3 _origin;
};

class AutoCollectByPlayer final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(AutoCollectByPlayer)
    std::vector<std::shared_ptr<EventCommand>> _eventCommands;
    float _timeNeeded = 0.5f;
    static void Reflect(loom::Fields<AutoCollectByPlayer>& f) {
        f.Add("_eventCommands", &AutoCollectByPlayer::_eventCommands)
            .Add("_timeNeeded", &AutoCollectByPlayer::_timeNeeded);
    }

    void StartAutoCollect(loom::Transform* target);
    void AutoCollected();
    bool IsFlying() const { return _flight.IsFlying(); }

protected:
    void Update() override;

private:
    AutoCollectFlight _flight;
};

// The magnet: whatever collectable touches it flies to `_autoCollectToTarget`.
class AutoCollectItem final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(AutoCollectItem)
    loom::Transform* _autoCollectToTarget = nullptr;
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
};

}  // namespace Quillmoor::Campaigns
