/*
 * Works out combat figures for two kinds of stat holder. CatCharacterStat keeps six integer
 * attributes and derives stamina, negation, attack and defence from them when asked, so these need
 * no refresh after UpdateCharacterStat. CharacterStat returns ready-made attack and defence values
 * copied at construction. AgentStat's totals add up what the attack and defence getters return for
 * the three attack attributes.
 */
#include "agents/records/AgentStat.h"

#include <array>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

namespace {
constexpr std::array<EAttribute, 3> kAttributes = {EAttribute::Strength, EAttribute::Tech,
                                                   EAttribute::Occult};

int32_t AttributeNumber(EAttribute attribute) {
    return static_cast<int32_t>(attribute);
}
}  // namespace

float AgentStat::TotalOfAttackStats() const {
    int32_t total = 0;
    // Each stat is cut to a whole number before it is added: three stats of 1.6 give 3, not 4.
    for (EAttribute a : kAttributes) total += static_cast<int32_t>(GetAttackStat(a));
    return static_cast<float>(total);
}

float AgentStat::TotalOfDefenceStats() const {
    int32_t total = 0;
    // Cutting first matters here, as defence can be fractional: 5 in each attribute and a
    // resilience of 10 give 8.3 three times, so the total is 24 and not 24.9.
    for (EAttribute a : kAttributes) total += static_cast<int32_t>(GetDefenceStat(a));
    return static_cast<float>(total);
}

CatCharacterStat::CatCharacterStat(int32_t strength, int32_t tech, int32_t occult, int32_t agility,
                                   int32_t vitality, int32_t resilience) {
    UpdateCharacterStat(strength, tech, occult, agility, vitality, resilience);
}

void CatCharacterStat::UpdateCharacterStat(int32_t strength, int32_t tech, int32_t occult, int32_t agility,
                                           int32_t vitality, int32_t resilience) {
    _strength = strength;
    _tech = tech;
    _occult = occult;
    _agility = agility;
    _vitality = vitality;
    _resilience = resilience;
}

int32_t CatCharacterStat::CalculateHP(int32_t vitality) {
    // Vitality 10 gives 600; vitality 0 leaves the base of 500.
    return 500 + 10 * vitality;
}

// With vitality 10 and agility 5 the product is 300 and the result 2300.
int32_t CatCharacterStat::CalculateStamina(float vitality, float agility) {
    // The product is taken in single precision and cut toward zero.
    float product = (vitality + agility) * 20.0f;
    return 2000 + static_cast<int32_t>(product);
}

float CatCharacterStat::CalculateMovementSpeed(float agility) {
    // Linear without a cap: agility 10 gives 2.5 and 40 gives 4.
    return 2.0f + 0.05f * agility;
}

float CatCharacterStat::CalculateNegation(float resilience) {
    // Resilience 20 gives 1.0, and nothing here limits the result.
    return 0.05f * resilience;
}

int32_t CatCharacterStat::GetStamina() const {
    return CalculateStamina(static_cast<float>(_vitality), static_cast<float>(_agility));
}

float CatCharacterStat::GetNegation() const {
    return CalculateNegation(static_cast<float>(_resilience));
}

float CatCharacterStat::GetAttackStat(EAttribute attribute) const {
    switch (attribute) {
        case EAttribute::Strength:
            return static_cast<float>(_strength);
        case EAttribute::Tech:
            return static_cast<float>(_tech);
        case EAttribute::Occult:
            return static_cast<float>(_occult);
    }
    // An attribute outside the three counts as 0 without a log line, unlike in CharacterStat.
    return 0.0f;
}

float CatCharacterStat::GetDefenceStat(EAttribute attribute) const {
    switch (attribute) {
        case EAttribute::Strength:
        case EAttribute::Tech:
        case EAttribute::Occult:
            // Resilience raises all three defences alike, on top of the matching attack stat.
            return 0.33f * static_cast<float>(_resilience) + GetAttackStat(attribute);
    }
    return 0.0f;
}

std::vector<EAttribute> CatCharacterStat::GetAttributes() const {
    std::array<AttributeCompareData, 3> values = {
        AttributeCompareData{EAttribute::Strength, static_cast<float>(_strength)},
        AttributeCompareData{EAttribute::Tech, static_cast<float>(_tech)},
        AttributeCompareData{EAttribute::Occult, static_cast<float>(_occult)}};
    float highest = values[0].Attack;
    for (const auto& v : values) highest = std::max(highest, v.Attack);
    std::vector<EAttribute> result;
    for (const auto& v : values) {
        // The exact comparison holds because the highest is copied from one of these same values.
        // Ties keep the order of the array and stop at two: 7, 7, 7 gives Strength and Tech, while
        // 3, 7, 7 gives Tech and Occult.
        if (v.Attack == highest && result.size() < 2) result.push_back(v.Attribute);
    }
    return result;
}

CharacterStat::CharacterStat(const CharacterBaseStat& baseStat) : _baseStat(baseStat) {}

CharacterStat::CharacterStat(const MissionCharacterStat& stage, const CharacterBaseStat& baseStat) {
    _baseStat.StrengthAttack = stage.StrengthAttack;
    _baseStat.TechAttack = stage.TechAttack;
    _baseStat.OccultAttack = stage.OccultAttack;
    _baseStat.StrengthDefence = stage.StrengthDefence;
    _baseStat.TechDefence = stage.TechDefence;
    _baseStat.OccultDefence = stage.OccultDefence;
    _baseStat.Negation = stage.Negation;
    // ExpDrop is the one value taken from the base stat; the stage supplies attack, defence and
    // negation.
    _baseStat.ExpDrop = baseStat.ExpDrop;
    _baseStat.Energy = 0.0f;
}

float CharacterStat::GetAttackStat(EAttribute attribute) const {
    switch (attribute) {
        case EAttribute::Strength:
            return _baseStat.StrengthAttack;
        case EAttribute::Tech:
            return _baseStat.TechAttack;
        case EAttribute::Occult:
            return _baseStat.OccultAttack;
    }
    // A value outside the three cases is logged by its number and counts as 0, so the caller
    // carries on.
    Logger::LogError(loom::Format(
        "CharacterStatGetter.GetAttackStat: Did not handle attribute {0}! Returning stat as 0...",
        AttributeNumber(attribute)));
    return 0.0f;
}

float CharacterStat::GetDefenceStat(EAttribute attribute) const {
    switch (attribute) {
        case EAttribute::Strength:
            return _baseStat.StrengthDefence;
        case EAttribute::Tech:
            return _baseStat.TechDefence;
        case EAttribute::Occult:
            return _baseStat.OccultDefence;
    }
    Logger::LogError(loom::Format(
        "CharacterStatGetter.GetDefenceStat: Did not handle attribute {0}! Returning stat as 0...",
        AttributeNumber(attribute)));
    return 0.0f;
}

}  // namespace Quillmoor::Agents
