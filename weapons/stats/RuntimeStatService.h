/*
 * Declares a service that is its own attack and defence getter, along with the small record
 * through which it reaches the character state manager. The manager getter has to be supplied
 * before InitializeOnSpawned, which asks for the manager once and registers the offsets with it.
 */
#pragma once
// Six networked integer offsets (attack and defence per attribute) that
// buffs, effects and gear skills add to and take from, as additive
// character states and directly. Block, 6 words.

#include <cstdint>
#include <functional>

#include "agents/AgentServices.h"
#include "core/projectiles/StatGetters.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Weapons::Service {

// Holds a function instead of a pointer, so the manager is looked up at the time of use and may be
// created after this record.
class RuntimeStatServiceDependencies {
public:
    std::function<Agents::CharacterStateManager*()> CharacterStateManagerGetter = [] {
        return static_cast<Agents::CharacterStateManager*>(nullptr);
    };
    Agents::CharacterStateManager* CharacterStateManager() const {
        // Calling an empty std::function throws, so a getter that was set to nothing is answered
        // with null here.
        return CharacterStateManagerGetter ? CharacterStateManagerGetter() : nullptr;
    }
};

class RuntimeStatService final : public loom::net::NetworkBehaviour,
                                 public Agents::IRuntimeStatService,
                                 public Core::Projectiles::IDefenceStatGetter {
public:
    LOOM_COMPONENT(RuntimeStatService)

    RuntimeStatService();

    // The conversion relies on IRuntimeStatService deriving from IAttackStatGetter, since the
    // class does not list that base itself. The pointer is the service, so it is valid only as
    // long as the service lives.
    const Core::Projectiles::IAttackStatGetter* AttackOffset() const { return this; }
    const Core::Projectiles::IDefenceStatGetter* DefenceOffset() const { return this; }

    // All six offsets 0.
    void OnBeforeSpawned() override;
    void InjectDependencies(RuntimeStatServiceDependencies dependencies) {
        // Replaces the whole record, including a getter set earlier through
        // SetCharacterStateManagerGetter.
        _externalDependencies = std::move(dependencies);
    }
    void SetCharacterStateManagerGetter(std::function<Agents::CharacterStateManager*()> getter) override {
        _externalDependencies.CharacterStateManagerGetter = std::move(getter);
    }
    // The six additive states; an applied value is rounded half to even.
    void InitializeOnSpawned() override;

    // 0 before the service is spawned.
    float GetAttackStat(EAttribute attribute) const override;
    float GetDefenceStat(EAttribute attribute) const override;

    void IncreaseAttack(EAttribute attribute, int32_t value);
    void DecreaseAttack(EAttribute attribute, int32_t value);
    void IncreaseDefence(EAttribute attribute, int32_t value);
    void DecreaseDefence(EAttribute attribute, int32_t value);

private:
    loom::net::Networked<int32_t>* AttackOf(EAttribute attribute);
    loom::net::Networked<int32_t>* DefenceOf(EAttribute attribute);
    void OnStatChanged() {}

    // These initializers run before the constructor body, which can therefore attach its change
    // callbacks to all six fields.
    loom::net::Networked<int32_t> _strengthAtkOffset{this, "_strengthAtkOffset"};
    loom::net::Networked<int32_t> _techAtkOffset{this, "_techAtkOffset"};
    loom::net::Networked<int32_t> _occultAtkOffset{this, "_occultAtkOffset"};
    loom::net::Networked<int32_t> _strengthDefOffset{this, "_strengthDefOffset"};
    loom::net::Networked<int32_t> _techDefOffset{this, "_techDefOffset"};
    loom::net::Networked<int32_t> _occultDefOffset{this, "_occultDefOffset"};
    RuntimeStatServiceDependencies _externalDependencies;
};

}  // namespace Quillmoor::Weapons::Service
