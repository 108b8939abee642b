/*
 * Holds six integer offsets, zeroed before spawn, that character states and direct calls then move
 * up and down, and hands them out as floats to stat queries. AttackOf and DefenceOf map an
 * attribute to its field for the direct changes and the queries alike, so a new attribute has to
 * be added there first. InitializeOnSpawned ties the same fields to the state manager, which means
 * both ways of changing an offset add up in one number. The sums have no lower or upper limit
 * here.
 */
#include "weapons/stats/RuntimeStatService.h"

#include "agents/records/CharacterStateManager.h"
#include "core/services/Logger.h"
#include "core/util/DamageFormula.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Weapons::Service {

namespace {
using Agents::EAdditiveCharacterState;
using Common::Utilities::DamageFormula;
}  // namespace

RuntimeStatService::RuntimeStatService() {
    for (auto* offset : {&_strengthAtkOffset, &_techAtkOffset, &_occultAtkOffset, &_strengthDefOffset,
                         &_techDefOffset, &_occultDefOffset}) {
        offset->OnChanged([this](int32_t, int32_t) { OnStatChanged(); });
    }
}

void RuntimeStatService::OnBeforeSpawned() {
    // Assigns rather than adds, so a change made before this step is lost.
    for (auto* offset : {&_strengthAtkOffset, &_techAtkOffset, &_occultAtkOffset, &_strengthDefOffset,
                         &_techDefOffset, &_occultDefOffset}) {
        *offset = 0;
    }
}

void RuntimeStatService::InitializeOnSpawned() {
    Agents::CharacterStateManager* states = _externalDependencies.CharacterStateManager();
    // Without a manager no state is registered and nothing here tries again, but the direct
    // increase and decrease methods still work.
    if (!states) return;
    // Each state must stand beside its own field: a swapped pair would still compile and would
    // change the wrong stat.
    const std::pair<EAdditiveCharacterState, loom::net::Networked<int32_t>*> table[] = {
        {EAdditiveCharacterState::StrengthAttackOffset, &_strengthAtkOffset},
        {EAdditiveCharacterState::TechAttackOffset, &_techAtkOffset},
        {EAdditiveCharacterState::OccultAttackOffset, &_occultAtkOffset},
        {EAdditiveCharacterState::StrengthDefenceOffset, &_strengthDefOffset},
        {EAdditiveCharacterState::TechDefenceOffset, &_techDefOffset},
        {EAdditiveCharacterState::OccultDefenceOffset, &_occultDefOffset},
    };
    for (const auto& [state, offset] : table) {
        // The callbacks copy the field pointer and not the table entry, because the table is gone
        // once this method returns. The fields belong to this service, so the callbacks must not
        // be called after it is destroyed.
        states->RegisterAdditiveState(
            state, [offset] { return static_cast<float>(offset->Get()); },
            [offset](float value) { *offset = offset->Get() + DamageFormula::RoundHalfToEven(value); },
            [offset](float value) { *offset = offset->Get() - DamageFormula::RoundHalfToEven(value); });
    }
}

// Answers null for a value outside the three attributes, so callers test the pointer before using
// it.
loom::net::Networked<int32_t>* RuntimeStatService::AttackOf(EAttribute attribute) {
    switch (attribute) {
        case EAttribute::Strength:
            return &_strengthAtkOffset;
        case EAttribute::Tech:
            return &_techAtkOffset;
        case EAttribute::Occult:
            return &_occultAtkOffset;
    }
    return nullptr;
}

loom::net::Networked<int32_t>* RuntimeStatService::DefenceOf(EAttribute attribute) {
    switch (attribute) {
        case EAttribute::Strength:
            return &_strengthDefOffset;
        case EAttribute::Tech:
            return &_techDefOffset;
        case EAttribute::Occult:
            return &_occultDefOffset;
    }
    return nullptr;
}

float RuntimeStatService::GetAttackStat(EAttribute attribute) const {
    if (!IsSpawned()) return 0.0f;
    // The lookup is not const because the changing methods write through its result; here the
    // field is only read.
    const auto* offset = const_cast<RuntimeStatService*>(this)->AttackOf(attribute);
    if (!offset) {
        Logger::LogError(loom::Format(
            "RuntimeStatService.AttackOffset: Did not handle attribute {0}! Returning stat as 0...",
            static_cast<int32_t>(attribute)));
        return 0.0f;
    }
    return static_cast<float>(offset->Get());
}

float RuntimeStatService::GetDefenceStat(EAttribute attribute) const {
    const auto* offset = const_cast<RuntimeStatService*>(this)->DefenceOf(attribute);
    if (!offset) {
        Logger::LogError(loom::Format(
            "RuntimeStatService.DefenceOffset: Did not handle attribute {0}! Returning stat as 0...",
            static_cast<int32_t>(attribute)));
        return 0.0f;
    }
    return static_cast<float>(offset->Get());
}

void RuntimeStatService::IncreaseAttack(EAttribute attribute, int32_t value) {
    // An attribute without a field changes nothing and logs nothing, unlike a query for it.
    if (auto* offset = AttackOf(attribute)) *offset = offset->Get() + value;
}
void RuntimeStatService::DecreaseAttack(EAttribute attribute, int32_t value) {
    // The result may fall below zero: taking 5 from an offset of 3 leaves -2.
    if (auto* offset = AttackOf(attribute)) *offset = offset->Get() - value;
}
void RuntimeStatService::IncreaseDefence(EAttribute attribute, int32_t value) {
    if (auto* offset = DefenceOf(attribute)) *offset = offset->Get() + value;
}
void RuntimeStatService::DecreaseDefence(EAttribute attribute, int32_t value) {
    if (auto* offset = DefenceOf(attribute)) *offset = offset->Get() - value;
}

}  // namespace Quillmoor::Weapons::Service
