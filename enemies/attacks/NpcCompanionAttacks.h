#pragma once
// The attack kinds of two non-player characters that never attack. The
// Timido of escort missions starts hidden, comes out while led, hides (and
// turns invincible, leaving the player side) after a number of hits and
// comes out when the hide time passes without more hits, and stops being
// led near the escape zone. The extraction drone follows the players until
// the quest activates it, then stands, invincible, filling its bar, and
// tells the quest that the game is won.

#include <cstdint>
#include <memory>
#include <string>

#include "combat/hits/HitboxCallbacks.h"
#include "core/hub/SubscriptionToken.h"
#include "core/wiring/RequiredLink.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Signal.h"
#include "platform/net/Networked.h"
#include "platform/net/TickTimer.h"

namespace Quillmoor {
class BuffData;
class CharacterBuffController;
}  // namespace Quillmoor

namespace Quillmoor::Enemies {

class CharacterHealth;
class CharacterInteractable;
class CharacterMovement;
class NPC;

class TimidoCharacterAttack final : public CharacterAttack, public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(TimidoCharacterAttack)
    struct ActionName {
        static constexpr const char* HIDE = "Hide";
        static constexpr const char* UNHIDE = "Unhide";
    };
    struct Variables {
        static constexpr const char* IS_IN_ESCAPE_ZONE = "IsInEscapeZone";
        static constexpr const char* FOLLOWING_TARGET = "FollowingTarget";
        static constexpr const char* IS_HIDING = "IsHiding";
    };
    static constexpr const char* ESCAPE_ZONE = "EscapeZone";

    TimidoCharacterAttack();

    // Editor set-up; the components are taken from the object when unset.
    loom::AssetRef<BuffData> _invincibleBuffData;
    const BuffData* _invincibleBuff = nullptr;
    uint8_t _damageCountToHide = 5;
    float _hideDuration = 5.0f;
    // Where the escape zone stands (the first of the scene's); its owner
    // installs it.
    static inline Wiring::RequiredLink<loom::GameObject*()> findEscapeZone{
        "TimidoCharacterAttack::findEscapeZone",
        Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

    void Server_InvokeAction(std::string_view name) override;
    void Attack(std::string_view) override {}
    void Hide();
    void Unhide();
    void StartToCollect(Agents::Agent* agent);
    void StopCollecting(Agents::Agent*) {}

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    bool IsHiding() const { return _isHiding.Get(); }
    int32_t ReceivedDamagedCount() const { return _receivedDamagedCount.Get(); }
    bool IsHideTimerRunning() const;
    loom::Guid InvincibleBuffGuid() const { return _network_invincibleBuffGuid.Get(); }

private:
    void OnHidingChanged(bool hiding);
    void OnInteract();
    void OnFollowing(bool following);
    void OnCloseToZone(const std::string& zone);
    bool IsFollowing() const;
    const BuffData* InvincibleBuff() const;
    CharacterBuffController* Buffs() const;

    CharacterHealth* _characterHealth = nullptr;
    CharacterInteractable* _characterInteractable = nullptr;
    NPC* _npc = nullptr;
    std::shared_ptr<bool> _alive;
    std::vector<loom::SignalConnection> _connections;
    loom::SignalConnection _followConnection = 0;

    loom::net::Networked<bool> _isHiding{this, "_isHiding"};
    loom::net::Networked<loom::Guid> _network_invincibleBuffGuid{this, "_network_invincibleBuffGuid"};
    loom::net::Networked<int32_t> _receivedDamagedCount{this, "_receivedDamagedCount"};
    loom::net::Networked<loom::net::TickTimer> _hideTimer{this, "_hideTimer"};
};

class ExtractionDroneAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(ExtractionDroneAttack)
    enum class DroneState : int32_t { Normal = 0, Activating = 1, Activated = 2 };

    loom::AssetRef<BuffData> _invincibleBuffData;
    const BuffData* _invincibleBuff = nullptr;
    loom::GameObject* _normalDisplay = nullptr;
    loom::GameObject* _activatingDisplay = nullptr;
    loom::GameObject* _loadingBarGroup = nullptr;
    float _activatingDuration = 3.0f;
    // The bar's fill amount, 0 to 1.
    float _loadingBarFill = 0.0f;

    void Server_InvokeAction(std::string_view) override {}
    void Attack(std::string_view) override {}

    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    DroneState State() const { return _network_droneState.Get(); }
    bool IsLoadingBarShown() const;

private:
    void Enter(DroneState state);

    NPC* _npc = nullptr;
    DroneState _local_lastDroneState = DroneState::Normal;
    TokenList _tokens;
    loom::net::Networked<DroneState> _network_droneState{this, "_network_droneState"};
    loom::net::Networked<loom::net::TickTimer> _tickTimerToFinishActivate{this, "_tickTimerToFinishActivate"};
};

// Writes "MovementSpeed" from the character's movement data into its tree.
void WriteMovementSpeed(CharacterAttack& attack, const Agents::CharacterData* data,
                        CharacterBehavior* behavior);

}  // namespace Quillmoor::Enemies
