#pragma once
// The agent of every character no player drives: enemies, bosses,
// non-player characters and AI cats. It owns an ordered list of its agent
// components and calls their hooks at the fixed moments of the networked
// object's life, always in the order of the table below, whatever their
// order on the object:
//   health, movement, knockback, projectile spawner, attack, fade-out,
//   flip, animator, behaviour, interactable, bark.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "agents/AgentSpawnData.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Agents {

class CharacterAnimator;
class FactionMember;

class CharacterAgent : public Agent {
public:
    LOOM_COMPONENT(CharacterAgent)

    enum class ENetworkBoolState : int32_t {
        IsSpawning = 0,
        IsInKnockbackState = 1,
        IsDead = 2,
        IsFollowingPlayer = 3
    };

    struct GameObjectActiveState {
        loom::Handle<loom::GameObject> GameObject;
        bool IsActive = false;
    };

    // Stores nothing but what is assigned; every hit point reads 0.
    class DummyHealth final : public HealthCallbacks {
    public:
        int32_t CurrentHP() const override { return 0; }
        int32_t BaseMaxHP() const override { return 0; }
        int32_t RuntimeMaxHP() const override { return 0; }
        bool IsDamageable() const override { return false; }
        bool IsDead() const override { return false; }
        ObjectMaterial GetObjectMaterial() const override { return ObjectMaterial::Flesh; }
        void Network_DealDamage(const DamageActionData&) override {}
        void Network_Heal(int32_t) override {}
        void Network_SetBaseMaxHP(int32_t) override {}
        void Network_SetCurrentHP(int32_t) override {}
        void Network_SetDamageable(bool) override {}
    };

    // Level scale x base + offset, per attribute.
    class CharacterAttackStatGetter final : public Core::Projectiles::IAttackStatGetter {
    public:
        CharacterAttackStatGetter(const Core::Projectiles::IAttackStatGetter* baseCharacterStat,
                                  const Core::Projectiles::IAttackStatGetter* runtimeOffset);
        // No level scale keeps the constant 1.
        CharacterAttackStatGetter& WithLevelScale(
            std::shared_ptr<const Core::Projectiles::IAttackStatGetter> levelScale);
        float GetAttackStat(EAttribute attribute) const override;

    private:
        const Core::Projectiles::IAttackStatGetter* _baseCharacterStat;
        const Core::Projectiles::IAttackStatGetter* _runtimeOffset;
        std::shared_ptr<const Core::Projectiles::IAttackStatGetter> _levelScale;
    };

    CharacterAgent();
    ~CharacterAgent() override;

    // For this life's stat block; the agent must outlive the getter's use.
    std::shared_ptr<CharacterAttackStatGetter> CreateAttackStatGetter() const;

    AgentSpawnData::AgentCallback Server_OnAgentBeforeSpawn;
    std::any PlacedObjectData;  // the map's placement record, stored only

    const CharacterData* Data() const { return _characterData ? _characterData : _characterDataRef.Get(); }
    Agents::FactionMember* FactionMember() const { return _factionMember.Get(); }
    void SetCharacterData(const CharacterData* data) { _characterData = data; }
    // The definition by its content key, resolved when the character spawns.
    void SetCharacterData(loom::AssetRef<CharacterData> data) { _characterDataRef = std::move(data); }
    void SetFactionMember(Agents::FactionMember* member);
    void SetStatServices(IRuntimeStatService* runtimeStat, IRuntimeLevelService* runtimeLevel);
    void SetOnSpawnedStates(std::vector<GameObjectActiveState> states) {
        _onSpawnedStates = std::move(states);
    }
    void SetOnDeathStates(std::vector<GameObjectActiveState> states) { _onDeathStates = std::move(states); }

    IRuntimeStatService* RuntimeStat() const override { return _runtimeStatService; }
    IHealth* GetHealth() override;

    bool TryGetCharacterHealth(ICharacterHealth*& out) const { return Found(_characterHealth, out); }
    bool TryGetCharacterMovement(ICharacterMovement*& out) const { return Found(_characterMovement, out); }
    bool TryGetCharacterKnockback(ICharacterKnockback*& out) const { return Found(_characterKnockback, out); }
    bool TryGetCharacterAttack(ICharacterAttack*& out) const { return Found(_characterAttack, out); }
    bool TryGetCharacterAnimator(CharacterAnimator*& out) const;
    bool TryGetCharacterFadeOutEffect(ICharacterFadeOutEffect*& out) const {
        return Found(_characterFadeOutEffect, out);
    }
    bool TryGetCharacterFlip(ICharacterFlip*& out) const { return Found(_characterFlip, out); }
    bool TryGetCharacterBehavior(ICharacterBehavior*& out) const { return Found(_characterBehavior, out); }
    bool TryGetCharacterInteractable(ICharacterInteractable*& out) const {
        return Found(_characterInteractable, out);
    }
    bool TryGetCharacterBark(ICharacterBark*& out) const { return Found(_characterBark, out); }
    const std::vector<IAgentComponent*>& CharacterComponents() const { return _characterComponents; }

    void Server_DespawnFromGame();
    void Server_SetLevel(int32_t level);
    bool Network_TryGetLevel(int32_t& level) const;
    float GetLevelAttackStat() const;
    float GetLevelDefenceStat() const;
    void Network_SetOnSpawnedGameObjectActiveStates();
    void Local_SetOnDeathGameObjectActiveStates();
    void Local_TryPlayAnimation(std::string_view triggerName);
    void Local_TrySetAnimatorBool(std::string_view boolName, bool value);
    bool GetNetworkBoolValue(ENetworkBoolState state) const;
    void DEBUG_NetworkBoolValue(ENetworkBoolState state) const;
    void PauseCharacter(bool isPause);

    // Map placement.
    float GetWeight() const { return 1.0f; }
    loom::Vector2Int GetSize() const { return {1, 1}; }
    std::string GetAssetID() const { return "Enemy"; }
    void PlaceAndInit(loom::Vector3Int worldCoord, int32_t instanceId);
    loom::Vector3 TransformPosition() const;
    void SetTransformPosition(loom::Vector3 position);
    void SetActive(bool active);
    loom::GameObject* GameObject() const { return gameObject(); }

    // Run by the character spawner inside the spawn, on the state authority.
    void OnBeforeSpawned(AgentSpawnData& spawnData);

protected:
    void Awake() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    template <class T>
    static bool Found(T* component, T*& out) {
        out = component;
        return component != nullptr;
    }
    // Finds the components on the object and lists them in table order.
    void BuildComponentList();
    void ApplyActiveStates(const std::vector<GameObjectActiveState>& states);
    // The stat block of this life: the mission's override of the base stat
    // on a mission map, else the base stat.
    void Local_CreateCharacterStat();

    const CharacterData* _characterData = nullptr;
    loom::AssetRef<CharacterData> _characterDataRef;
    loom::Handle<Agents::FactionMember> _factionMember;
    IRuntimeStatService* _runtimeStatService = nullptr;
    IRuntimeLevelService* _runtimeLevelService = nullptr;
    ICharacterHealth* _characterHealth = nullptr;
    ICharacterMovement* _characterMovement = nullptr;
    ICharacterKnockback* _characterKnockback = nullptr;
    ICharacterBehavior* _characterBehavior = nullptr;
    loom::Handle<CharacterAnimator> _characterAnimator;
    ICharacterFadeOutEffect* _characterFadeOutEffect = nullptr;
    ICharacterFlip* _characterFlip = nullptr;
    ICharacterAttack* _characterAttack = nullptr;
    ICharacterInteractable* _characterInteractable = nullptr;
    ICharacterBark* _characterBark = nullptr;
    IProjectileSpawner* _projectileSpawner = nullptr;
    std::vector<GameObjectActiveState> _onSpawnedStates;
    std::vector<GameObjectActiveState> _onDeathStates;
    std::unique_ptr<IHealth> _dummyHealth;
    std::vector<AgentSpawnData::Callback> _server_onDespawnedCallbacks;
    std::vector<IAgentComponent*> _characterComponents;
    bool _componentsBuilt = false;
    TokenList _tokenList;
};

}  // namespace Quillmoor::Agents
