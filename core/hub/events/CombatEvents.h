#pragma once
// Hub events of agents, weapons, skills and the camera.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor {

class BaseWeaponSO;
class BuffData;

struct KilledEnemyServerEvent {
    QM_EVENT(KilledEnemyServerEvent);
    loom::Vector3 DeadPosition;
    std::string EnemyName;
    std::string EnemyID;
    PlayerRef PlayerThatKilledEnemy;
};
struct KilledEnemyLocalEvent {
    QM_EVENT(KilledEnemyLocalEvent);
};
struct DealDamageServerEvent {
    QM_EVENT(DealDamageServerEvent);
    PlayerRef DamagePlayerRef;  // the instigator
    EAttribute DamageAttribute{};
    int32_t Damage = 0;
};
struct DashEvent {
    QM_EVENT(DashEvent);
    bool isDashing = false;
    float cooldownTime = 0.0f;
    PlayerRef playerRef;
};
// The stack values of a stack display, set in a chain so that a publisher
// sends only what changed; receivers update only the values that are present.
template <class Self>
struct StackUIFields {
    std::optional<int32_t> StackCount;
    std::optional<float> CooldownDuration;

    Self& WithStackCount(int32_t stackCount) {
        StackCount = stackCount;
        return static_cast<Self&>(*this);
    }
    Self& WithCooldownDuration(float duration) {
        CooldownDuration = duration;
        return static_cast<Self&>(*this);
    }
};

struct UpdateDashStackUIEvent : StackUIFields<UpdateDashStackUIEvent> {
    QM_EVENT(UpdateDashStackUIEvent);
    UpdateDashStackUIEvent() = default;
    explicit UpdateDashStackUIEvent(bool hasStack) : HasStack(hasStack) {}

    bool HasStack = false;
};
struct ShootServerEvent {
    QM_EVENT(ShootServerEvent);
    PlayerRef playerRef;
};
struct ShootLocalEvent {
    QM_EVENT(ShootLocalEvent);
    PlayerRef playerRef;
    float cooldown = 0.0f;
};
struct AllowPlayerInputEvent {
    QM_EVENT(AllowPlayerInputEvent);
    EBlockLocalInputSource Source{};
    bool CanInput = false;
};
struct LocalPlayerToggleUIEvent {
    QM_EVENT(LocalPlayerToggleUIEvent);
    bool isOn = false;
};
struct LocalPlayerSpawnedEvent {
    QM_EVENT(LocalPlayerSpawnedEvent);
    NetworkObject* PlayerGameObject = nullptr;
};
struct SocialHubPlayerSpawnedEvent {
    QM_EVENT(SocialHubPlayerSpawnedEvent);
    NetworkObject* SocialHubPlayer = nullptr;
};
struct OnIsPlayerDeadLocalEvent {
    QM_EVENT(OnIsPlayerDeadLocalEvent);
    bool IsDead = false;
};
struct UpdateSkillIconEvent {
    QM_EVENT(UpdateSkillIconEvent);
    ESkillType SkillType{};
    // The sprite's content key; empty for a slot without an icon.
    loom::AssetRef<loom::render::Sprite> Icon;
};
struct LocalPlayerEquppiedAugmentWeaponEvent {
    QM_EVENT(LocalPlayerEquppiedAugmentWeaponEvent);
    bool HasAugmentSkillWeapon = false;
};
struct NetworkWeaponPickupEquippedServerEvent {
    QM_EVENT(NetworkWeaponPickupEquippedServerEvent);
};
struct ShakeCameraEvent {
    QM_EVENT(ShakeCameraEvent);
    loom::Vector2 shakeAmplitude;
};
struct EnvironmentalShakeCameraEvent {
    QM_EVENT(EnvironmentalShakeCameraEvent);
    loom::Vector2 shakeAmplitude;
};
struct ToggleCameraFollowOtherPlayersEvent {
    QM_EVENT(ToggleCameraFollowOtherPlayersEvent);
    PlayerRef PlayerThatDied;
    bool IsOn = false;
};
struct ToggleCycleViewUIEvent {
    QM_EVENT(ToggleCycleViewUIEvent);
    bool IsOn = false;
};
struct TogglePlayersPingView {
    QM_EVENT(TogglePlayersPingView);
    bool IsToggleOn = false;
};

// On the state authority: a character friendly to the players, or a
// non-player character, died; its definition's or profile's name.
struct FriendlyCharacterKilledServerEvent {
    QM_EVENT(FriendlyCharacterKilledServerEvent);
    std::string FriendlyName;
};

// One offered weapon: its definition, the upgrade level it comes with and
// the buffs it would carry.
struct UI_WeaponOptionProps {
    UI_WeaponOptionProps() = default;
    UI_WeaponOptionProps(const BaseWeaponSO* weaponSO, int32_t upgradeLevel, std::vector<BuffData*> buffs)
        : WeaponSO(weaponSO), UpgradeLevel(upgradeLevel), Buffs(std::move(buffs)) {}
    const BaseWeaponSO* WeaponSO = nullptr;
    int32_t UpgradeLevel = 0;
    std::vector<BuffData*> Buffs;
};
// One weapon slot of the choice: what it holds, whether it is locked, and
// what a chosen option does there.
struct UI_WeaponSlotProps {
    const BaseWeaponSO* WeaponSO = nullptr;
    int32_t UpgradeLevel = 0;
    bool IsLocked = false;
    std::function<void(const UI_WeaponOptionProps&)> OnSelected = [](const UI_WeaponOptionProps&) {};
    UI_WeaponSlotProps& WithWeapon(const BaseWeaponSO* weaponSO, int32_t upgradeLevel) {
        WeaponSO = weaponSO;
        UpgradeLevel = upgradeLevel;
        return *this;
    }
    UI_WeaponSlotProps& WithIsLocked(bool isLocked) {
        IsLocked = isLocked;
        return *this;
    }
    UI_WeaponSlotProps& WithOnSelectedCallback(std::function<void(const UI_WeaponOptionProps&)> callback) {
        OnSelected = std::move(callback);
        return *this;
    }
};

// Weapon options are offered to the player (the tutorial's equip step, the
// weapon-selection state).
struct ShowWeaponOptionsEvent {
    QM_EVENT(ShowWeaponOptionsEvent);
    std::vector<UI_WeaponOptionProps> WeaponOptionPropsList;
    UI_WeaponSlotProps PrimaryWeaponSlotProps;
    UI_WeaponSlotProps SecondaryWeaponSlotProps;
    bool ShowKeepExistingWeaponButton = false;
    Callback KeepExistingWeaponsCallback;
    bool ShowTutorialWithoutWaiting = false;
};

namespace MessageHubEvents {
struct PlayerAgentSpawnedEvent {
    QM_EVENT(PlayerAgentSpawnedEvent);
    NetworkObject* Player = nullptr;
};
struct PlayerSpawnedInSingleMode {
    QM_EVENT(PlayerSpawnedInSingleMode);
    NetworkObject* Player = nullptr;
};
struct PlayerDyingServerEvent {
    QM_EVENT(PlayerDyingServerEvent);
    PlayerRef Player;  // the dying player
};
struct UpdatePlayerHPEvent {
    QM_EVENT(UpdatePlayerHPEvent);
    int32_t CurrentHP = 0;
    int32_t MaxHP = 0;
};
struct UpdateOtherPlayerHPEvent {
    QM_EVENT(UpdateOtherPlayerHPEvent);
    int32_t CurrentHP = 0;
    int32_t MaxHP = 0;
    Quillmoor::PlayerRef PlayerRef;
};
struct SetMaxPlayerHPEvent {
    QM_EVENT(SetMaxPlayerHPEvent);
    int32_t MaxHP = 0;
    int32_t CurrentHP = 0;
};
struct UpdatePlayerEnergyEvent {
    QM_EVENT(UpdatePlayerEnergyEvent);
    int32_t CurrentEnergy = 0;
    int32_t MaxEnergy = 0;
    float DeltaTime = 0.0f;
};
struct UpdatePlayerDepletedStateEvent {
    QM_EVENT(UpdatePlayerDepletedStateEvent);
    bool EnergyDepletedState = false;
};
// The local player's energy ran out (true) or refilled completely (false).
struct SetEnergyDepletedStateEvent {
    QM_EVENT(SetEnergyDepletedStateEvent);
    SetEnergyDepletedStateEvent() = default;
    explicit SetEnergyDepletedStateEvent(bool isDepleted) : IsDepleted(isDepleted) {}
    bool IsDepleted = false;
};
struct UpdateSkillAimModeEvent {
    QM_EVENT(UpdateSkillAimModeEvent);
    ESkillType SkillIndex{};
    ESkillAimMode SkillAimMode{};
};
struct StartSkillCooldownUIEvent {
    QM_EVENT(StartSkillCooldownUIEvent);
    ESkillType SkillType{};
    float CooldownDuration = 0.0f;
};
struct UpdateSkillStackUIEvent : StackUIFields<UpdateSkillStackUIEvent> {
    QM_EVENT(UpdateSkillStackUIEvent);
    UpdateSkillStackUIEvent() = default;
    UpdateSkillStackUIEvent(ESkillType skillType, bool hasStack) : SkillType(skillType), HasStack(hasStack) {}

    ESkillType SkillType{};
    bool HasStack = false;
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
