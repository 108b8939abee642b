/*
 * Describes a character as one asset that refers to a list of smaller component assets, and finds
 * a component by trying a dynamic_cast on each in turn. A new kind of data therefore needs a new
 * class but no new field in CharacterData. Components derive from a common base, with the attack
 * parameters grouped under a second one, and mostly hold numbers with defaults. Health is the
 * exception: its value should be asked for through its override lookup, which takes the current
 * map into account.
 */
#pragma once
// The data asset that defines a non-player character: base stats, stats per
// mission and a list of data components (health, movement, skill, attack
// parameters) looked up by type.

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "agents/records/AgentStat.h"
#include "core/services/Logger.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Component.h"

// Only a reference to the skill is kept here; the skill's definition is included where it is read.
namespace Quillmoor {
class GearSkillSO;
}

namespace Quillmoor::Agents {

using loom::content::DataAsset;

// The element type of a character's component list. Its virtual method makes the class
// polymorphic, which the dynamic_cast in CharacterData::Find requires.
class CharacterDataComponent : public DataAsset {
public:
    // The editor's check of the component's references; nothing by default.
    virtual void OnValidate() {}
    static void Reflect(loom::Fields<CharacterDataComponent>& f) { f.Inherit<DataAsset>(); }
};

class CharacterHealthData final : public CharacterDataComponent {
public:
    // The numbers are written out, so reordering the lines does not change a value. Add a new case
    // with the next free number, 11, and leave the existing ones alone, as reused numbers would
    // change the meaning of any stored value.
    enum class EOverrideCase : int32_t {
        Tutorial_Drill = 0,
        Campaign001 = 1,
        Campaign002 = 2,
        TestMap = 3,
        BasicTutorial = 4,
        Campaign003 = 5,
        Campaign004 = 6,
        Campaign005 = 7,
        Campaign006 = 8,
        TrainingRoom = 9,
        IsMissionMap = 10,
    };
    struct OverrideMaxHP {
        // An untouched entry means Tutorial_Drill with 0 health, and the lookup takes MaxHP as
        // written, without a test for zero.
        EOverrideCase OverrideCase = EOverrideCase::Tutorial_Drill;
        int32_t MaxHP = 0;
        static void Reflect(loom::Fields<OverrideMaxHP>& f) {
            f.Add("OverrideCase", &OverrideMaxHP::OverrideCase).Add("MaxHP", &OverrideMaxHP::MaxHP);
        }
    };

    // The health for maps without a matching override. Reading this field directly bypasses the
    // overrides.
    int32_t MaxHP = 100;
    // Master switch for the list below: while it is false the entries are kept but not consulted.
    bool _hasOverrides = false;
    std::vector<OverrideMaxHP> _overrides;

    // The first matching override's health and true; else MaxHP and false.
    bool TryGetOverrideMaxHP(int32_t& hp) const;
    // Whether the current map is the case's map (by the room's map id).
    bool ShouldOverride(EOverrideCase overrideCase) const;

    static void Reflect(loom::Fields<CharacterHealthData>& f) {
        f.Inherit<CharacterDataComponent>()
            .Add("MaxHP", &CharacterHealthData::MaxHP)
            .Add("_hasOverrides", &CharacterHealthData::_hasOverrides)
            .Add("_overrides", &CharacterHealthData::_overrides);
    }
};

class CharacterMovementData final : public CharacterDataComponent {
public:
    // MissionCharacterStat holds a speed and an acceleration too; nothing in this class chooses
    // between the two sources.
    float MovementSpeed = 0.0f;
    float MovementAcceleration = 0.0f;
    static void Reflect(loom::Fields<CharacterMovementData>& f) {
        f.Inherit<CharacterDataComponent>()
            .Add("MovementSpeed", &CharacterMovementData::MovementSpeed)
            .Add("MovementAcceleration", &CharacterMovementData::MovementAcceleration);
    }
};

class CharacterSkillData final : public CharacterDataComponent {
public:
    loom::AssetRef<GearSkillSO> CharacterSkillSO;
    // A skill component without a skill is an authoring error.
    void OnValidate() override;
    static void Reflect(loom::Fields<CharacterSkillData>& f) {
        f.Inherit<CharacterDataComponent>().Add("CharacterSkillSO", &CharacterSkillData::CharacterSkillSO);
    }
};

// Parameters of the enemies' attack components.
class CharacterAttackData : public CharacterDataComponent {
public:
    // Adds no field but must stay in the chain, because the derived classes reach the asset's own
    // fields through it.
    static void Reflect(loom::Fields<CharacterAttackData>& f) { f.Inherit<CharacterDataComponent>(); }
};

class SimpleMeleeAttackData final : public CharacterAttackData {
public:
    EAttribute BaseDamageAttribute = EAttribute::Strength;
    // The defaults form a complete attack, so a component with nothing filled in still has 10
    // damage, a 1.5 interval and a 0.75 range.
    int32_t BaseDamage = 10;
    float AttackInterval = 1.5f, AttackRange = 0.75f, AttackAnticipationDuration = 0.0f;
    static void Reflect(loom::Fields<SimpleMeleeAttackData>& f);
};

class SimpleRangedAttackData final : public CharacterAttackData {
public:
    int32_t BaseDamage = 10;
    float AttackStartUp = 0.5f, AttackRecovery = 0.5f, AttackInterval = 1.5f, AttackRange = 0.75f,
          AttackAnticipationDuration = 0.0f;
    static void Reflect(loom::Fields<SimpleRangedAttackData>& f);
};

// Attack values for one stage, with defaults of their own. They do not fall back to the enclosing
// SmallBugAttackData: if that has BaseDamage 25 and an entry sets only StageID, the entry's
// BaseDamage is 10 and not 25.
struct StageSmallBugAttackData {
    std::string StageID;
    EAttribute BaseDamageAttribute = EAttribute::Strength;
    int32_t BaseDamage = 10;
    float AttackInterval = 1.5f, AttackRange = 0.75f, BasicMeleeAnticipationDuration = 0.0f;
    static void Reflect(loom::Fields<StageSmallBugAttackData>& f);
};

class SmallBugAttackData final : public CharacterAttackData {
public:
    EAttribute BaseDamageAttribute = EAttribute::Strength;
    int32_t BaseDamage = 10;
    float AttackStartUp = 0.0f, AttackInterval = 1.5f, AttackRange = 0.75f,
          BasicMeleeAnticipationDuration = 0.0f;
    // Nothing here enforces that a StageID occurs once, so the code that searches the list decides
    // which duplicate counts.
    std::vector<StageSmallBugAttackData> StageSmallBugAttackDataList;
    int32_t LungeDamage = 0;
    float LungeSpeed = 0.0f, lungeDistance = 0.0f;
    static void Reflect(loom::Fields<SmallBugAttackData>& f);
};

class SquirollAttackData final : public CharacterAttackData {
public:
    EAttribute BaseDamageAttribute = EAttribute::Strength;
    int32_t BaseDamage = 10;
    float AttackInterval = 1.5f, AttackRange = 0.75f, AttackAnticipationDuration = 0.0f, CrawlingSpeed = 0.0f,
          RollingSpeed = 0.0f, CatchRange = 0.0f, CatchSpeed = 0.0f, CatchSuccessRange = 0.0f;
    // Damage is held in whole numbers while ranges, speeds and times are floats, as in the other
    // attack classes that have damage.
    int32_t RollingDamage = 0;
    EAttribute RollingDamageAttribute = EAttribute::Strength;
    float RollingDuration = 0.0f, RollingDamageInterval = 0.0f;
    int32_t RollingAttckCount = 0, RollingAttackDamage = 0;
    float RollingAttackRollingSpeed = 0.0f, RollingAttackDistance = 0.0f, RollingAttackInterval = 0.0f;
    static void Reflect(loom::Fields<SquirollAttackData>& f);
};

class GrabberAttackData final : public CharacterAttackData {
public:
    float GrabRange = 0.25f, GrabAnticipationDuration = 0.75f, GrabMovementSpeed = 0.0f;
    static void Reflect(loom::Fields<GrabberAttackData>& f);
};

class IttanMomenAttackData final : public CharacterAttackData {
public:
    // All values start at zero, so useful numbers have to come from the asset; the simple attacks
    // differ in this.
    float MummifyInterval = 0.0f, MummifyRange = 0.0f, MummifySuccessRange = 0.0f, HideDuration = 0.0f,
          PreMummifyDuration = 0.0f;
    static void Reflect(loom::Fields<IttanMomenAttackData>& f);
};

struct StageMiniBombAttackData {
    std::string StageID;
    // Zero here is a value like any other: no flag tells an unset range or time from one
    // deliberately set to 0.
    float AttackRange = 0.0f, AnticipationTime = 0.0f;
    static void Reflect(loom::Fields<StageMiniBombAttackData>& f);
};

class MiniBombAttackData final : public CharacterAttackData {
public:
    float AttackRange = 0.0f, AnticipationTime = 0.0f;
    std::vector<StageMiniBombAttackData> StageMiniBombAttackDataList;
    static void Reflect(loom::Fields<MiniBombAttackData>& f);
};

class MotherBombAttackData final : public CharacterAttackData {
public:
    std::string AttackAnimationEventName;
    float SpawnDelay = 0.0f, DelayBetweenEachSpawn = 0.0f, StartIntervalAttackRange = 0.0f,
          SpawnIntervalDuration = 0.0f;
    int32_t SpawnOnIntervalAmount = 0, MaxSpawnAmount = 0, SpawnOnDeathAmount = 0;
    static void Reflect(loom::Fields<MotherBombAttackData>& f);
};

// The drill structure's attack has no parameters.
class RIK_PCEE_AttackData final : public CharacterAttackData {
public:
    // The type itself is the information: a lookup for RIK_PCEE_AttackData succeeds or fails by
    // its presence in the list, even though it adds no fields.
    static void Reflect(loom::Fields<RIK_PCEE_AttackData>& f) { f.Inherit<CharacterAttackData>(); }
};

class SquirmKingAttackData final : public CharacterAttackData {
public:
    // The lunge, jump and spit each have a select weight. Nothing here makes the three add up to
    // 1, so a reader should not assume that they do.
    float AttackRange = 0.0f, AttackInterval = 0.0f, LungeAttackSelectWeight = 0.0f;
    int32_t LungeDamage = 0;
    float LungeSpeed = 0.0f, lungeDistance = 0.0f, JumpAttackSelectWeight = 0.0f;
    int32_t JumpAttackDamage = 0;
    float JumpAttackTime = 0.0f, SpitAttackSelectWeight = 0.0f, SpitStartUp = 0.0f, SpitRecovery = 0.0f;
    int32_t SpitCount = 0;
    static void Reflect(loom::Fields<SquirmKingAttackData>& f);
};

class SquirmQueenAttackData final : public CharacterAttackData {
public:
    int32_t Stage3HP = 0;
    float SpitRange = 0.0f, TailMovementSpeed = 0.0f, HeadMovementSpeed = 0.0f, LungeRange = 0.0f;
    int32_t LungeDamage = 0;
    float LungeSpeed = 0.0f, SmashRange = 0.0f;
    // The limit on claws sits with the queen, while a claw's own speed and range are in
    // SquirmQueenClawAttackData.
    int32_t MaxClawAmountPerPlayer = 0;
    static void Reflect(loom::Fields<SquirmQueenAttackData>& f);
};

class SquirmQueenClawAttackData final : public CharacterAttackData {
public:
    float AttackSpeed = 0.0f, AttackRange = 0.0f;
    static void Reflect(loom::Fields<SquirmQueenClawAttackData>& f);
};

class CharacterData : public DataAsset {
public:
    std::string _characterID;
    std::string _characterName;
    std::string _description;
    loom::AssetRef<CharacterBaseStat> _baseStat;
    // Only stored and exposed as a whole; a caller that wants one mission's stats has to search it
    // by MissionID.
    std::vector<MissionCharacterStatByMissionID> _missionCharacterBaseStatList;
    // The order carries meaning: when several components fit a requested type, the first one is
    // returned.
    std::vector<loom::AssetRef<CharacterDataComponent>> _characterDataComponents;

    const std::string& CharacterID() const { return _characterID; }
    const std::string& CharacterName() const { return _characterName; }
    const std::string& Description() const { return _description; }
    CharacterBaseStat* BaseStat() const { return _baseStat.Get(); }
    const std::vector<MissionCharacterStatByMissionID>& MissionCharacterBaseStatList() const {
        return _missionCharacterBaseStatList;
    }

    // The first component in list order that is a T; null, with an error
    // line, when there is none.
    template <class T>
    T* GetDataComponent() const {
        // Meant for components the character must have, as each miss writes an error; use
        // TryGetDataComponent for optional ones. A miss on an asset named "Bug" logs "Bug: Cannot
        // find component 'CharacterSkillData'! Returning null...", and the caller still has to
        // test the result.
        if (T* found = Find<T>()) return found;
        Logger::LogError(std::string(AssetName()) + ": Cannot find component '" + TypeName<T>() +
                         "'! Returning null...");
        return nullptr;
    }
    // The same without the error line.
    template <class T>
    bool TryGetDataComponent(T*& dataComponent) const {
        // The argument is overwritten on a miss too, so a pointer it held before the call is
        // replaced by null.
        dataComponent = Find<T>();
        return dataComponent != nullptr;
    }

    static void Reflect(loom::Fields<CharacterData>& f) {
        // The keys keep the leading underscore of the members; the accessor names without it are
        // not keys.
        f.Inherit<DataAsset>()
            .Add("_characterID", &CharacterData::_characterID)
            .Add("_characterName", &CharacterData::_characterName)
            .Add("_description", &CharacterData::_description)
            .Add("_baseStat", &CharacterData::_baseStat)
            .Add("_missionCharacterBaseStatList", &CharacterData::_missionCharacterBaseStatList)
            .Add("_characterDataComponents", &CharacterData::_characterDataComponents);
    }

private:
    template <class T>
    T* Find() const {
        for (const auto& ref : _characterDataComponents) {
            // Matches derived classes as well as T itself. In a list of health, simple melee and
            // movement data, Find<CharacterAttackData> passes over the health data and returns the
            // melee one. A null pointer casts to null, so the loop just moves on to the next
            // entry.
            if (auto* hit = dynamic_cast<T*>(ref.Get())) return hit;
        }
        return nullptr;
    }
    template <class T>
    static std::string TypeName() {
        // Uses the requested type T and not an object's type, since on a miss there is no object
        // to ask.
        return ShortTypeName(typeid(T));
    }
    // The class name without its namespaces.
    static std::string ShortTypeName(const std::type_info& type);
    // Prefers the assetName field and falls back to name(), so an error line can still identify
    // the asset when the field is empty.
    std::string AssetName() const { return assetName.empty() ? name() : assetName; }
};

// A scene marker for the characters' data; it has no members.
class CharacterDataHelper final : public loom::Component {
public:
    LOOM_COMPONENT(CharacterDataHelper)
};

// Makes the character data assets known to the content layer. Safe to call
// more than once.
void RegisterCharacterDataTypes();

}  // namespace Quillmoor::Agents
