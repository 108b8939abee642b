#pragma once
// What the ordinary blow and shot share: the tree's request plays the attack
// animation on every peer and schedules the strike for the anticipation's
// exact tick (at once without anticipation); the strike plays the attack's
// sound on every peer. One strike is pending at most: a second request
// moves it.

#include <string>

#include "enemies/attacks/CharacterAttack.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {

class TimedAttack : public CharacterAttack {
public:
    struct AnimationEvent {
        static constexpr const char* ATTACK_EVENT = "AttackEvent";
    };

    TimedAttack();

    // Editor setting: the sound of a landed strike.
    std::string _basicAttackEventName;

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnFixedUpdate() override;
    void Attack(std::string_view attackEventName) override;

    int32_t AnticipationTicks() const { return _server_anticipationTicks; }

protected:
    bool RequiresAttackData() const override { return true; }
    // Before the animation: whether this request shows one.
    virtual bool Server_PrepareAttack() { return true; }
    // The strike itself; true when it landed (its sound plays).
    virtual bool Server_Strike() = 0;

    int32_t _server_anticipationTicks = 0;

private:
    void Server_TryStrike();

    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};
    loom::net::Networked<bool> _network_startAttacking{this, "_network_startAttacking"};
    loom::net::Networked<bool> _network_attacked{this, "_network_attacked"};
};

}  // namespace Quillmoor::Enemies
