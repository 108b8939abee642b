#pragma once
// What agents ask of the subsystems built on them: the buff controller, the
// runtime stat and level services, the cat display and the revive
// controllers, and the character components of enemies and other
// characters. Each is a thin interface that its subsystem implements on its
// own component; the agent finds the components on its object by these
// interfaces.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/AgentSpawnData.h"
#include "agents/IHealth.h"
#include "agents/INetworkGlobalService.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/projectiles/StatGetters.h"
#include "platform/engine/Guid.h"
#include "platform/net/PlayerRef.h"

namespace Quillmoor {
class BuffData;
// A buff's category; the buffs layer defines the values.
enum class EBuffCategory : int32_t;
}  // namespace Quillmoor

namespace Quillmoor::Agents {

class Faction;
class CharacterStateManager;
class AgentFSM;

// The networked buff list of an agent.
class ICharacterBuffController {
public:
    virtual ~ICharacterBuffController() = default;
    virtual void Network_TryRemoveBuffsOnDeath() = 0;
    // Whether a current buff of the agent reports `buff` among its undesired
    // categories.
    virtual bool IsContainingAnUndesiredBuffCategory(const BuffData& buff) const = 0;
    virtual bool IsContainingAnUndesiredBuffCategory(const std::vector<EBuffCategory>& categories) const = 0;
    virtual bool Network_HasBuffInstance(const loom::Guid& buffInstanceId) const = 0;
    // Adds one instance of the buff; removes the agent's instances of the
    // buff, or of each listed buff.
    virtual void Network_TryAddBuff(const BuffData& buff) = 0;
    // Adds one instance at the base level and gives its id; false when the
    // controller refuses the buff.
    virtual bool Network_TryAddBuff(const BuffData& buff, loom::Guid& instanceGuid) = 0;
    virtual void Network_TryRemoveBuff(const BuffData& buff) = 0;
    virtual void Network_TryRemoveBuffs(const std::vector<const BuffData*>& buffs) = 0;
};

// The six stat offsets of a character; as an attack-stat getter it answers
// the attack offset of the attribute.
class IRuntimeStatService : public Core::Projectiles::IAttackStatGetter {
public:
    virtual void OnBeforeSpawned() = 0;
    // Where the service registers its six additive states.
    virtual void SetCharacterStateManagerGetter(std::function<CharacterStateManager*()> getter) = 0;
    virtual void InitializeOnSpawned() = 0;
};

// A character's level.
class IRuntimeLevelService {
public:
    virtual ~IRuntimeLevelService() = default;
    virtual void OnBeforeSpawned() = 0;
    virtual void SetLevel(int32_t level) = 0;
    virtual int32_t CurrentLevel() const = 0;
    virtual float GetAttackStat() const = 0;
    virtual float GetDefenceStat() const = 0;
};

// The cat model of a player or an AI cat.
class ICatDisplay {
public:
    virtual ~ICatDisplay() = default;
    virtual void Local_ResetAnimationAndReturnToCatDisplay() = 0;
    virtual void Local_TriggerFrontLeftGenericAnimationEvent(std::string_view triggerName) = 0;
    // What the weapon layer asks of the display: how the character holds its
    // weapon (the weapon model's animation type as a number) and one trigger
    // on every animator of the display. A display without weapons ignores both.
    virtual void Local_UpdateWeaponAnimationType(int32_t weaponAnimationType) { (void)weaponAnimationType; }
    virtual void Local_SetAllAnimatorTrigger(std::string_view triggerName) { (void)triggerName; }
    // The weapon's sprites inside the rigs, by name: the hand-held ones (the
    // front one on the rigs facing the viewer, the back one on the others)
    // and the icon of the weapon-selection look.
    virtual void Local_OverrideHandheldSprites(const std::string& front, const std::string& back) {
        (void)front;
        (void)back;
    }
    virtual void Local_OverrideSelectWeaponIcon(const std::string& icon) { (void)icon; }
    // One bool parameter on every direction animator of the display.
    virtual void Local_SetAllAnimatorBool(std::string_view name, bool value) {
        (void)name;
        (void)value;
    }
};

// The agent side of being revived.
class IAgentBeingRevivedController {
public:
    virtual ~IAgentBeingRevivedController() = default;
    virtual void Local_StartBeingRevivedAnimation() = 0;
    virtual void Local_CancelBeingRevivedAnimation() = 0;
};

// The character components, each an agent component of the character's
// object.
class ICharacterHealth : public IAgentComponent, public IHealth {
public:
    virtual void Network_Revive() = 0;
};
class ICharacterMovement : public IAgentComponent {};
class ICharacterKnockback : public IAgentComponent {
public:
    virtual bool Network_IsInKnockbackState() const = 0;
};
class ICharacterAttack : public IAgentComponent {
public:
    virtual void TriggerEvent(std::string_view eventName) = 0;
    // What the behaviour tree asks of the attack, on the state authority:
    // a named command, a named condition, a named text and the periodic
    // basic attack. A kind answers only its own names.
    virtual void Server_InvokeAction(std::string_view) {}
    virtual bool Server_CheckBool(std::string_view) { return false; }
    virtual std::string Server_CheckString(std::string_view) { return {}; }
    virtual void Attack(std::string_view) {}
};
// The attack component of an AI cat, beside its ICharacterAttack (the
// attack kinds reach it by a cross-cast).
class ICatCharacterAttack {
public:
    virtual ~ICatCharacterAttack() = default;
    virtual ICatDisplay* CatDisplay() = 0;
    virtual IAgentBeingRevivedController* BeingRevivedController() = 0;
    // The cat's own state machine, which hears the mummify effect's events.
    virtual AgentFSM* GetAgentFSM() { return nullptr; }
};
class ICharacterFadeOutEffect : public IAgentComponent {
public:
    // Whether a death fades the character out, over how many seconds.
    virtual bool FadeOutOnDeath() const { return false; }
    virtual float DefaultFadeOutDuration() const { return 0.0f; }
    virtual void StartFadeOut() {}
};
class ICharacterFlip : public IAgentComponent {};
class ICharacterInteractable : public IAgentComponent {};
class ICharacterBark : public IAgentComponent {};
class ICharacterBehavior : public IAgentComponent {
public:
    virtual bool Server_TryToggleBehaviorTree(bool isOn) = 0;
    virtual bool Network_IsSpawning() const = 0;
    virtual bool IsFollowingPlayer() const = 0;
    // The tree's shared list of agents of that name, or null.
    virtual AgentList* Server_TryGetAgentListVariable(std::string_view name) = 0;
    // Sets the tree's boolean variable of that name; false when it has none.
    virtual bool Server_TrySetBoolVariable(std::string_view name, bool value) = 0;
    // Sets the tree's integer variable of that name; false when it has none.
    virtual bool Server_TrySetIntVariable(std::string_view, int32_t) { return false; }
    virtual bool Server_TrySetFloatVariable(std::string_view, float) { return false; }
    // Whether the tree plays a death sequence whose end despawns the character.
    virtual bool HasDeathSequence() const { return false; }
};

// A projectile spawner: an agent component, and as one of the mission
// scene's stand-alone spawners a service of its NetworkGlobal.
class IProjectileSpawner : public IAgentComponent, public Networking::INetworkGlobalService {
public:
    virtual Faction* GetFaction() = 0;
    virtual void Local_AllowProxyPrediction() = 0;
};

// The projectiles layer's damage records, which this layer cannot build: it
// installs the hit of a default record (its defaults factory with a potency
// and a main attribute) on a health, and the reading of a record's values
// for the healths of this layer.
struct DamageRecords {
    // What a damage record tells the player's health about one hit.
    struct Hit {
        int32_t potency = 0;
        float attack = 0.0f;
        EAttribute mainAttribute{};
        float damageMultiplier = 1.0f;
        Faction* instigatorFaction = nullptr;
        loom::net::PlayerRef instigator = loom::net::PlayerRef::None();
    };
    static inline std::function<void(IHealth& health, int32_t potency, EAttribute attribute)>
        DealDefaultDamage;
    static inline std::function<Hit(const DamageActionData&)> Read;
};

// The world-space bar above an agent: its numbers and hurt effect.
class IHealthBar {
public:
    virtual ~IHealthBar() = default;
    virtual void Local_Init() = 0;
    virtual void Local_Reset() = 0;
    virtual void Local_SetHealthBar(int32_t current, int32_t max) = 0;
    virtual void Local_DamagePopup(int32_t value, EAttribute attribute) = 0;
    virtual void Local_DamageEffect() = 0;
};

}  // namespace Quillmoor::Agents
