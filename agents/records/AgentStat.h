/*
 * Puts two kinds of agent behind one abstract stat interface, so a caller can ask for attack,
 * defence, negation, stamina and experience without knowing which kind it holds. One
 * implementation keeps six whole numbers and works its figures out of them through static
 * formulas; the other keeps a data asset's block and hands out its floats. Both forward their
 * totals to shared helpers in the base class. The mission structs are plain reflected records, one
 * of which can stand in for the asset's figures when the second kind is built.
 */
#pragma once
// The stat blocks of agents: a player's cat from its six attribute points and
// a non-player character from its data asset, with the formulas for health,
// stamina, speed, negation, attack and defence.

#include <cstdint>
#include <string>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"
#include "core/projectiles/StatGetters.h"
#include "platform/content/AssetTypes.h"

namespace Quillmoor::Agents {

class AgentStat : public Core::Projectiles::IAttackStatGetter, public Core::Projectiles::IDefenceStatGetter {
public:
    virtual int32_t GetStamina() const = 0;
    virtual float GetNegation() const = 0;
    virtual int32_t GetExpDrop() const = 0;
    // Each of the three stats cut to a whole number before adding.
    virtual float GetTotalAttackStat() const = 0;
    virtual float GetTotalDefenceStat() const = 0;
    // Left pure again: "override" makes the compiler check the signature against the getter
    // interface, while "= 0" obliges each concrete class to supply the lookup.
    float GetAttackStat(EAttribute attribute) const override = 0;
    float GetDefenceStat(EAttribute attribute) const override = 0;

protected:
    // Non-virtual and shared by both concrete classes. The base has no stat fields, so the values
    // can come only through the virtual getters, which rules out a call from an AgentStat
    // constructor.
    float TotalOfAttackStats() const;
    float TotalOfDefenceStats() const;
};

// A player's cat.
class CatCharacterStat final : public AgentStat {
public:
    struct AttributeCompareData {
        EAttribute Attribute = EAttribute::Strength;
        float Attack = 0.0f;
    };

    // All six parameters are int32_t, so two swapped arguments compile without a warning. The
    // order is the same here, in UpdateCharacterStat and in the private fields.
    CatCharacterStat(int32_t strength, int32_t tech, int32_t occult, int32_t agility, int32_t vitality,
                     int32_t resilience);
    void UpdateCharacterStat(int32_t strength, int32_t tech, int32_t occult, int32_t agility,
                             int32_t vitality, int32_t resilience);

    int32_t Strength() const { return _strength; }
    int32_t Tech() const { return _tech; }
    int32_t Occult() const { return _occult; }
    int32_t Agility() const { return _agility; }
    int32_t Vitality() const { return _vitality; }
    int32_t Resilience() const { return _resilience; }

    // Worked out from the current vitality on each call and not stored, so it follows
    // UpdateCharacterStat at once; a figure a caller saved earlier does not.
    int32_t MaxHP() const { return CalculateHP(_vitality); }
    float MovementSpeed() const { return CalculateMovementSpeed(static_cast<float>(_agility)); }

    // The formulas are static and take plain numbers, so they can be evaluated for point counts
    // that no cat has.
    static int32_t CalculateHP(int32_t vitality);
    static int32_t CalculateStamina(float vitality, float agility);
    static float CalculateMovementSpeed(float agility);
    static float CalculateNegation(float resilience);

    // The highest of strength, tech and occult, and a second one only when it
    // is exactly as high (ties in the order Strength, Tech, Occult).
    std::vector<EAttribute> GetAttributes() const;

    int32_t GetStamina() const override;
    float GetNegation() const override;
    int32_t GetExpDrop() const override { return 0; }
    float GetTotalAttackStat() const override { return TotalOfAttackStats(); }
    float GetTotalDefenceStat() const override { return TotalOfDefenceStats(); }
    float GetAttackStat(EAttribute attribute) const override;
    float GetDefenceStat(EAttribute attribute) const override;

private:
    int32_t _strength = 0, _tech = 0, _occult = 0, _agility = 0, _vitality = 0, _resilience = 0;
};

// A non-player character's base stats.
class CharacterBaseStat : public loom::content::DataAsset {
public:
    float StrengthAttack = 0, TechAttack = 0, OccultAttack = 0;
    float StrengthDefence = 0, TechDefence = 0, OccultDefence = 0;
    float Energy = 0, Negation = 0;
    int32_t ExpDrop = 0;

    // Inherit brings in the asset's own fields, then each Add binds a name to a member. A member
    // left out of this chain is unknown to the field table.
    static void Reflect(loom::Fields<CharacterBaseStat>& f) {
        f.Inherit<loom::content::DataAsset>()
            .Add("StrengthAttack", &CharacterBaseStat::StrengthAttack)
            .Add("TechAttack", &CharacterBaseStat::TechAttack)
            .Add("OccultAttack", &CharacterBaseStat::OccultAttack)
            .Add("StrengthDefence", &CharacterBaseStat::StrengthDefence)
            .Add("TechDefence", &CharacterBaseStat::TechDefence)
            .Add("OccultDefence", &CharacterBaseStat::OccultDefence)
            .Add("Energy", &CharacterBaseStat::Energy)
            .Add("Negation", &CharacterBaseStat::Negation)
            .Add("ExpDrop", &CharacterBaseStat::ExpDrop);
    }
};

// A character's stats on one mission.
struct MissionCharacterStat {
    // Adds movement and health to the attack and defence figures but has no experience drop, which
    // is why a CharacterStat built from it takes a CharacterBaseStat as well.
    float StrengthAttack = 0, TechAttack = 0, OccultAttack = 0;
    float StrengthDefence = 0, TechDefence = 0, OccultDefence = 0;
    float Negation = 0, MovementSpeed = 0, MovementAcceleration = 0;
    int32_t MaxHP = 0;

    static void Reflect(loom::Fields<MissionCharacterStat>& f) {
        f.Add("StrengthAttack", &MissionCharacterStat::StrengthAttack)
            .Add("TechAttack", &MissionCharacterStat::TechAttack)
            .Add("OccultAttack", &MissionCharacterStat::OccultAttack)
            .Add("StrengthDefence", &MissionCharacterStat::StrengthDefence)
            .Add("TechDefence", &MissionCharacterStat::TechDefence)
            .Add("OccultDefence", &MissionCharacterStat::OccultDefence)
            .Add("Negation", &MissionCharacterStat::Negation)
            .Add("MovementSpeed", &MissionCharacterStat::MovementSpeed)
            .Add("MovementAcceleration", &MissionCharacterStat::MovementAcceleration)
            .Add("MaxHP", &MissionCharacterStat::MaxHP);
    }
};

struct MissionCharacterStatByMissionID {
    std::string MissionID;
    // Shares its name with the asset class, but its type is MissionCharacterStat; inside this
    // struct the name means the member.
    MissionCharacterStat CharacterBaseStat;

    static void Reflect(loom::Fields<MissionCharacterStatByMissionID>& f) {
        f.Add("MissionID", &MissionCharacterStatByMissionID::MissionID)
            .Add("CharacterBaseStat", &MissionCharacterStatByMissionID::CharacterBaseStat);
    }
};

// A non-player character.
class CharacterStat final : public AgentStat {
public:
    explicit CharacterStat(const CharacterBaseStat& baseStat);
    // The mission's attack, defence and negation with the base stat's
    // experience drop; no energy.
    CharacterStat(const MissionCharacterStat& stageCharacterStat, const CharacterBaseStat& baseStat);

    const CharacterBaseStat& BaseStat() const { return _baseStat; }

    // The same figure for each non-player character; the Energy of the base stat plays no part in
    // it.
    int32_t GetStamina() const override { return 1200; }
    float GetNegation() const override { return _baseStat.Negation; }
    int32_t GetExpDrop() const override { return _baseStat.ExpDrop; }
    float GetTotalAttackStat() const override { return TotalOfAttackStats(); }
    float GetTotalDefenceStat() const override { return TotalOfDefenceStats(); }
    float GetAttackStat(EAttribute attribute) const override;
    float GetDefenceStat(EAttribute attribute) const override;

private:
    // Held by value, so it neither follows later edits to the source asset nor depends on its
    // lifetime. It has no field for a mission's MaxHP or movement, so those must be read from the
    // mission record itself.
    CharacterBaseStat _baseStat;
};

}  // namespace Quillmoor::Agents
