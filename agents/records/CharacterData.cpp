/*
 * Chooses a character's maximum health for the current map, shortens type names for error lines,
 * and describes the character data classes to the content layer. The health lookup walks its
 * override list and asks the global GameContext about each entry, so the answer depends on the
 * running session and not on the asset alone. The Reflect bodies bind field names to members, and
 * RegisterCharacterDataTypes hands over the class names, casts and enum names. That registration
 * has to run before the content layer can look these types up by name.
 */
#include "agents/records/CharacterData.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "core/boot/SessionProps.h"
#include "net/context/GameContext.h"
#include "platform/engine/ComponentRegistry.h"

namespace Quillmoor::Agents {

using Maps::Models::GameContext;

// Demangles the name and keeps what follows the last "::". For
// "Quillmoor::Agents::CharacterHealthData" rfind gives 17, so substr(19) leaves
// "CharacterHealthData".
std::string CharacterData::ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the buffer must go back through
    // std::free and not delete. On failure it returns null, for which unique_ptr does not call the
    // deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // Falls back to the raw mangled name when demangling fails. The text is copied into a
    // std::string, so it outlives the buffer.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    auto colon = name.rfind("::");
    // The npos test is needed: npos + 2 wraps round to 1, and a name without a namespace would
    // lose its first letter.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Writes hp on both paths, so the return value only tells where the number came from. With MaxHP
// 100 and the entries IsMissionMap 250 and TestMap 400, a mission map gives 250 and true; a map
// that fits neither gives 100 and false.
bool CharacterHealthData::TryGetOverrideMaxHP(int32_t& hp) const {
    if (_hasOverrides) {
        for (const auto& entry : _overrides) {
            // List order is the priority. When two cases fit the same map the earlier entry wins,
            // and a second entry for the same case has no effect.
            if (ShouldOverride(entry.OverrideCase)) {
                hp = entry.MaxHP;
                return true;
            }
        }
    }
    hp = MaxHP;
    return false;
}

bool CharacterHealthData::ShouldOverride(EOverrideCase overrideCase) const {
    // Repeats the caller's test because this method is public: asked directly, an asset with
    // overrides switched off answers false even on a matching map.
    if (!_hasOverrides) return false;
    auto specialEvent = [](ESpecialEvents event) {
        const auto& props = GameContext::SessionProps();
        // Without session props there is no map to compare, so the event cases simply do not match
        // and the default health stands.
        if (!props) return false;
        auto mapId = props->GetMapId();
        // The null test must stay first, as the rest dereferences mapId. The planet is checked as
        // well, so a SpecialEvents value on a map of another planet is ignored.
        return mapId && mapId->PlanetID == EPlanetID::Special && mapId->SpecialEvents == event;
    };
    // There is no default branch, which lets the compiler warn when a new enumerator is not
    // handled here. A number outside the enum, which a cast could produce, matches no case and
    // reaches the final return false.
    switch (overrideCase) {
        case EOverrideCase::Tutorial_Drill:
            // Tutorial_Drill goes with the quick match check; IsTutorialMap belongs to
            // BasicTutorial below.
            return GameContext::IsTutoriaQuickMatchMap();
        case EOverrideCase::BasicTutorial:
            return GameContext::IsTutorialMap();
        case EOverrideCase::IsMissionMap:
            return GameContext::IsMissionMap();
        case EOverrideCase::TestMap:
            // From here each case stands for one special event. The pairing is spelled out by
            // name, so it does not depend on the numbers of either enum.
            return specialEvent(ESpecialEvents::Testing);
        case EOverrideCase::Campaign001:
            return specialEvent(ESpecialEvents::DEPRECATED_Campaign001);
        case EOverrideCase::Campaign002:
            return specialEvent(ESpecialEvents::Campaign002_Drill);
        case EOverrideCase::Campaign003:
            return specialEvent(ESpecialEvents::Campaign003_Orb);
        case EOverrideCase::Campaign004:
            return specialEvent(ESpecialEvents::Campaign004_NewHammer);
        case EOverrideCase::Campaign005:
            return specialEvent(ESpecialEvents::Campaign005_Shotgun);
        case EOverrideCase::Campaign006:
            return specialEvent(ESpecialEvents::Campaign006_Boss);
        case EOverrideCase::TrainingRoom:
            return specialEvent(ESpecialEvents::TrainingRoom);
    }
    return false;
}

void CharacterSkillData::OnValidate() {
    // Only reports: the component stays as it is, so code that reads the skill still has to cope
    // with an empty reference.
    if (CharacterSkillSO.empty()) Logger::LogError(assetName + ": CharacterSkillSO is not set!");
}

void SimpleMeleeAttackData::Reflect(loom::Fields<SimpleMeleeAttackData>& f) {
    using T = SimpleMeleeAttackData;
    // Inherit comes first and pulls in the parent's fields, whose own Reflect does the same up to
    // DataAsset. Each string is the field's outward name, so renaming a member in C++ alone leaves
    // the name in the table unchanged.
    f.Inherit<CharacterAttackData>()
        .Add("BaseDamageAttribute", &T::BaseDamageAttribute)
        .Add("BaseDamage", &T::BaseDamage)
        .Add("AttackInterval", &T::AttackInterval)
        .Add("AttackRange", &T::AttackRange)
        .Add("AttackAnticipationDuration", &T::AttackAnticipationDuration);
}

void SimpleRangedAttackData::Reflect(loom::Fields<SimpleRangedAttackData>& f) {
    using T = SimpleRangedAttackData;
    // Unlike the melee data, this lists no damage attribute, so a reader has to get the attribute
    // from elsewhere.
    f.Inherit<CharacterAttackData>()
        .Add("BaseDamage", &T::BaseDamage)
        .Add("AttackStartUp", &T::AttackStartUp)
        .Add("AttackRecovery", &T::AttackRecovery)
        .Add("AttackInterval", &T::AttackInterval)
        .Add("AttackRange", &T::AttackRange)
        .Add("AttackAnticipationDuration", &T::AttackAnticipationDuration);
}

void StageSmallBugAttackData::Reflect(loom::Fields<StageSmallBugAttackData>& f) {
    using T = StageSmallBugAttackData;
    // No Inherit here: this is a plain record stored inside a list and not an asset, which is also
    // why it has no entry in RegisterCharacterDataTypes.
    f.Add("StageID", &T::StageID)
        .Add("BaseDamageAttribute", &T::BaseDamageAttribute)
        .Add("BaseDamage", &T::BaseDamage)
        .Add("AttackInterval", &T::AttackInterval)
        .Add("AttackRange", &T::AttackRange)
        .Add("BasicMeleeAnticipationDuration", &T::BasicMeleeAnticipationDuration);
}

void SmallBugAttackData::Reflect(loom::Fields<SmallBugAttackData>& f) {
    using T = SmallBugAttackData;
    // The stage records in StageSmallBugAttackDataList have no start-up or lunge fields, so those
    // values exist once for all stages. The key lungeDistance starts in lower case, exactly as the
    // member does.
    f.Inherit<CharacterAttackData>()
        .Add("BaseDamageAttribute", &T::BaseDamageAttribute)
        .Add("BaseDamage", &T::BaseDamage)
        .Add("AttackStartUp", &T::AttackStartUp)
        .Add("AttackInterval", &T::AttackInterval)
        .Add("AttackRange", &T::AttackRange)
        .Add("BasicMeleeAnticipationDuration", &T::BasicMeleeAnticipationDuration)
        .Add("StageSmallBugAttackDataList", &T::StageSmallBugAttackDataList)
        .Add("LungeDamage", &T::LungeDamage)
        .Add("LungeSpeed", &T::LungeSpeed)
        .Add("lungeDistance", &T::lungeDistance);
}

void SquirollAttackData::Reflect(loom::Fields<SquirollAttackData>& f) {
    using T = SquirollAttackData;
    // RollingDamage comes with its own attribute, separate from BaseDamageAttribute, so the two
    // can differ in one asset.
    f.Inherit<CharacterAttackData>()
        .Add("BaseDamageAttribute", &T::BaseDamageAttribute)
        .Add("BaseDamage", &T::BaseDamage)
        .Add("AttackInterval", &T::AttackInterval)
        .Add("AttackRange", &T::AttackRange)
        .Add("AttackAnticipationDuration", &T::AttackAnticipationDuration)
        .Add("CrawlingSpeed", &T::CrawlingSpeed)
        .Add("RollingSpeed", &T::RollingSpeed)
        .Add("CatchRange", &T::CatchRange)
        .Add("CatchSpeed", &T::CatchSpeed)
        .Add("CatchSuccessRange", &T::CatchSuccessRange)
        .Add("RollingDamage", &T::RollingDamage)
        .Add("RollingDamageAttribute", &T::RollingDamageAttribute)
        .Add("RollingDuration", &T::RollingDuration)
        .Add("RollingDamageInterval", &T::RollingDamageInterval)
        .Add("RollingAttckCount", &T::RollingAttckCount)
        .Add("RollingAttackDamage", &T::RollingAttackDamage)
        .Add("RollingAttackRollingSpeed", &T::RollingAttackRollingSpeed)
        .Add("RollingAttackDistance", &T::RollingAttackDistance)
        .Add("RollingAttackInterval", &T::RollingAttackInterval);
}

void GrabberAttackData::Reflect(loom::Fields<GrabberAttackData>& f) {
    using T = GrabberAttackData;
    f.Inherit<CharacterAttackData>()
        .Add("GrabRange", &T::GrabRange)
        .Add("GrabAnticipationDuration", &T::GrabAnticipationDuration)
        .Add("GrabMovementSpeed", &T::GrabMovementSpeed);
}

void IttanMomenAttackData::Reflect(loom::Fields<IttanMomenAttackData>& f) {
    using T = IttanMomenAttackData;
    f.Inherit<CharacterAttackData>()
        .Add("MummifyInterval", &T::MummifyInterval)
        .Add("MummifyRange", &T::MummifyRange)
        .Add("MummifySuccessRange", &T::MummifySuccessRange)
        .Add("HideDuration", &T::HideDuration)
        .Add("PreMummifyDuration", &T::PreMummifyDuration);
}

void StageMiniBombAttackData::Reflect(loom::Fields<StageMiniBombAttackData>& f) {
    using T = StageMiniBombAttackData;
    f.Add("StageID", &T::StageID)
        .Add("AttackRange", &T::AttackRange)
        .Add("AnticipationTime", &T::AnticipationTime);
}

void MiniBombAttackData::Reflect(loom::Fields<MiniBombAttackData>& f) {
    using T = MiniBombAttackData;
    // AttackRange and AnticipationTime appear both here and in each stage record; this table does
    // not say which of them wins.
    f.Inherit<CharacterAttackData>()
        .Add("AttackRange", &T::AttackRange)
        .Add("AnticipationTime", &T::AnticipationTime)
        .Add("StageMiniBombAttackDataList", &T::StageMiniBombAttackDataList);
}

void MotherBombAttackData::Reflect(loom::Fields<MotherBombAttackData>& f) {
    using T = MotherBombAttackData;
    // The interval amount, the maximum and the amount on death are three independent numbers.
    // Nothing here checks them against one another.
    f.Inherit<CharacterAttackData>()
        .Add("AttackAnimationEventName", &T::AttackAnimationEventName)
        .Add("SpawnDelay", &T::SpawnDelay)
        .Add("DelayBetweenEachSpawn", &T::DelayBetweenEachSpawn)
        .Add("StartIntervalAttackRange", &T::StartIntervalAttackRange)
        .Add("SpawnIntervalDuration", &T::SpawnIntervalDuration)
        .Add("SpawnOnIntervalAmount", &T::SpawnOnIntervalAmount)
        .Add("MaxSpawnAmount", &T::MaxSpawnAmount)
        .Add("SpawnOnDeathAmount", &T::SpawnOnDeathAmount);
}

void SquirmKingAttackData::Reflect(loom::Fields<SquirmKingAttackData>& f) {
    using T = SquirmKingAttackData;
    f.Inherit<CharacterAttackData>()
        .Add("AttackRange", &T::AttackRange)
        .Add("AttackInterval", &T::AttackInterval)
        .Add("LungeAttackSelectWeight", &T::LungeAttackSelectWeight)
        .Add("LungeDamage", &T::LungeDamage)
        .Add("LungeSpeed", &T::LungeSpeed)
        .Add("lungeDistance", &T::lungeDistance)
        .Add("JumpAttackSelectWeight", &T::JumpAttackSelectWeight)
        .Add("JumpAttackDamage", &T::JumpAttackDamage)
        .Add("JumpAttackTime", &T::JumpAttackTime)
        .Add("SpitAttackSelectWeight", &T::SpitAttackSelectWeight)
        .Add("SpitStartUp", &T::SpitStartUp)
        .Add("SpitRecovery", &T::SpitRecovery)
        .Add("SpitCount", &T::SpitCount);
}

void SquirmQueenAttackData::Reflect(loom::Fields<SquirmQueenAttackData>& f) {
    using T = SquirmQueenAttackData;
    // Of the spit, lunge and smash values only the lunge has a damage figure here; the other two
    // are given by range alone.
    f.Inherit<CharacterAttackData>()
        .Add("Stage3HP", &T::Stage3HP)
        .Add("SpitRange", &T::SpitRange)
        .Add("TailMovementSpeed", &T::TailMovementSpeed)
        .Add("HeadMovementSpeed", &T::HeadMovementSpeed)
        .Add("LungeRange", &T::LungeRange)
        .Add("LungeDamage", &T::LungeDamage)
        .Add("LungeSpeed", &T::LungeSpeed)
        .Add("SmashRange", &T::SmashRange)
        .Add("MaxClawAmountPerPlayer", &T::MaxClawAmountPerPlayer);
}

void SquirmQueenClawAttackData::Reflect(loom::Fields<SquirmQueenClawAttackData>& f) {
    using T = SquirmQueenClawAttackData;
    f.Inherit<CharacterAttackData>().Add("AttackSpeed", &T::AttackSpeed).Add("AttackRange", &T::AttackRange);
}

void RegisterCharacterDataTypes() {
    // A function-local static set by a lambda that is called on the spot: the body runs on the
    // first call, and the language makes other threads wait until it is done. The body must not
    // call this function again, since re-entering the initialization is undefined behaviour.
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<CharacterData>("CharacterData");
        types.RegisterDataAsset<CharacterBaseStat>("CharacterBaseStat");
        // The two intermediate base classes get a cast and no asset name. CharacterData refers to
        // its components through such a base type, while the assets themselves are of the derived
        // classes.
        types.RegisterCast<CharacterDataComponent>();
        types.RegisterCast<CharacterAttackData>();
        // A new component class needs a line in this list as well as its own Reflect; writing the
        // class alone does not register it.
        types.RegisterDataAsset<CharacterHealthData>("CharacterHealthData");
        types.RegisterDataAsset<CharacterMovementData>("CharacterMovementData");
        types.RegisterDataAsset<CharacterSkillData>("CharacterSkillData");
        types.RegisterDataAsset<SimpleMeleeAttackData>("SimpleMeleeAttackData");
        types.RegisterDataAsset<SimpleRangedAttackData>("SimpleRangedAttackData");
        types.RegisterDataAsset<SmallBugAttackData>("SmallBugAttackData");
        types.RegisterDataAsset<SquirollAttackData>("SquirollAttackData");
        types.RegisterDataAsset<GrabberAttackData>("GrabberAttackData");
        types.RegisterDataAsset<IttanMomenAttackData>("IttanMomenAttackData");
        types.RegisterDataAsset<MiniBombAttackData>("MiniBombAttackData");
        types.RegisterDataAsset<MotherBombAttackData>("MotherBombAttackData");
        types.RegisterDataAsset<RIK_PCEE_AttackData>("RIK_PCEE_AttackData");
        types.RegisterDataAsset<SquirmKingAttackData>("SquirmKingAttackData");
        types.RegisterDataAsset<SquirmQueenAttackData>("SquirmQueenAttackData");
        types.RegisterDataAsset<SquirmQueenClawAttackData>("SquirmQueenClawAttackData");
        // Pairs each override case with its text name. A new case has to be added in three places:
        // the enum, this table and the switch in ShouldOverride.
        loom::RegisterEnumNames<CharacterHealthData::EOverrideCase>({
            {"Tutorial_Drill", CharacterHealthData::EOverrideCase::Tutorial_Drill},
            {"Campaign001", CharacterHealthData::EOverrideCase::Campaign001},
            {"Campaign002", CharacterHealthData::EOverrideCase::Campaign002},
            {"TestMap", CharacterHealthData::EOverrideCase::TestMap},
            {"BasicTutorial", CharacterHealthData::EOverrideCase::BasicTutorial},
            {"Campaign003", CharacterHealthData::EOverrideCase::Campaign003},
            {"Campaign004", CharacterHealthData::EOverrideCase::Campaign004},
            {"Campaign005", CharacterHealthData::EOverrideCase::Campaign005},
            {"Campaign006", CharacterHealthData::EOverrideCase::Campaign006},
            {"TrainingRoom", CharacterHealthData::EOverrideCase::TrainingRoom},
            {"IsMissionMap", CharacterHealthData::EOverrideCase::IsMissionMap},
        });
        // Goes to the component registry and not to AssetTypes, because the helper is a scene
        // component and not a data asset.
        loom::ComponentRegistry::Instance().Register<CharacterDataHelper>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Agents
