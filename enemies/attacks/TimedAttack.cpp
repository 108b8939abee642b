/*
 * Turns a request into at most one strike: Attack cues the animation and stores a tick,
 * OnFixedUpdate waits for it, and the subclass's Server_Strike decides whether the sound is cued.
 */
#include "enemies/attacks/TimedAttack.h"

#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

TimedAttack::TimedAttack() {
    _network_startAttacking.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::ATTACK_EVENT);
    });
    _network_attacked.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_PostSoundEvent(_basicAttackEventName);
    });
}

void TimedAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_attackTick = 0;
    _network_startAttacking = false;
    _network_attacked = false;
}

void TimedAttack::Attack(std::string_view) {
    if (!_hasStateAuthority || !CanAttack()) return;
    // Flipped instead of set, because the change itself is the cue; setting true twice would show
    // only the first attack.
    if (Server_PrepareAttack()) _network_startAttacking = !_network_startAttacking.Get();
    if (_server_anticipationTicks < 1) {
        Server_TryStrike();
        return;
    }
    _network_attackTick = runner()->tick() + _server_anticipationTicks;
}

void TimedAttack::OnFixedUpdate() {
    if (_hasStateAuthority && IsStrikeTick(_network_attackTick.Get(), runner()->tick())) Server_TryStrike();
}

void TimedAttack::Server_TryStrike() {
    // Asked again because the ability to attack may be lost during the anticipation; then there is
    // neither strike nor sound.
    if (CanAttack() && Server_Strike()) _network_attacked = !_network_attacked.Get();
}

}  // namespace Quillmoor::Enemies
