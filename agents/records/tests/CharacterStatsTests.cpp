/*
 * Checks how character stats are computed, how timed effects reach registered state, and how
 * character data picks its health override and its components. The stat tests build objects
 * directly and compare them with worked numbers. The state manager tests register lambdas over
 * local variables, then apply and remove effects and look at what changed. The health tests depend
 * on the static GameContext, which their fixture resets after each test. The component test
 * installs a temporary global asset resolver and has to take it out again.
 */
#include <gtest/gtest.h>

#include "agents/records/tests/LoggedTest.h"

#include <map>
#include <set>
#include <typeindex>

#include "agents/records/AgentStat.h"
#include "agents/records/CharacterData.h"
#include "agents/records/CharacterStateManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Agents {
namespace {

// The empty fixtures only give the suites their names; the engine and the log capture come from
// LoggedTest.
class CatCharacterStatTest : public Quillmoor::testing::LoggedTest {};
class CharacterDataTest : public Quillmoor::testing::LoggedTest {};
class CharacterStatTest : public Quillmoor::testing::LoggedTest {};
class CharacterStateManagerTest : public Quillmoor::testing::LoggedTest {};

// Builds a stat from six attribute points and compares the derived values. The constructor takes
// strength, tech, occult, agility, vitality, resilience, in that order, and UpdateCharacterStat
// uses the same one.
TEST_F(CatCharacterStatTest, FormulasFromAttributePoints) {
    struct Case {
        int strength, tech, occult, agility, vitality, resilience;
        int hp, stamina;
        float speed, negation, techDefence, totalDefence, totalAttack;
    };
    // The rows fit HP = 500 + 10 × vitality, stamina = 2000 + 20 × (agility + vitality), speed = 2
    // + 0.05 × agility and negation = 0.05 × resilience. Defence is the attribute plus 0.33 ×
    // resilience, so tech 2 with resilience 7 gives 4.31. Total defence drops the fraction of each
    // part before adding: 2.31, 2.31 and 4.31 count as 2 + 2 + 4 = 8. In the last row, vitality 9
    // and agility 7 give 590 HP and 2320 stamina.
    const Case cases[] = {
        {0, 0, 0, 4, 3, 0, 530, 2140, 2.2f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0, 2, 0, 0, 0, 7, 500, 2000, 2.0f, 0.35f, 4.31f, 2.0f + 2.0f + 4.0f, 2.0f},
        {5, 5, 5, 0, 0, 10, 500, 2000, 2.0f, 0.5f, 8.3f, 24.0f, 15.0f},
        {1, 2, 3, 7, 9, 0, 590, 2320, 2.35f, 0.0f, 2.0f, 6.0f, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "vitality " << c.vitality << " agility " << c.agility);
        CatCharacterStat stat(c.strength, c.tech, c.occult, c.agility, c.vitality, c.resilience);
        EXPECT_EQ(stat.MaxHP(), c.hp);
        EXPECT_EQ(CatCharacterStat::CalculateHP(c.vitality), c.hp);
        EXPECT_EQ(stat.GetStamina(), c.stamina);
        EXPECT_FLOAT_EQ(stat.MovementSpeed(), c.speed);
        EXPECT_FLOAT_EQ(stat.GetNegation(), c.negation);
        EXPECT_FLOAT_EQ(stat.GetDefenceStat(EAttribute::Tech), c.techDefence);
        EXPECT_FLOAT_EQ(stat.GetTotalDefenceStat(), c.totalDefence);
        EXPECT_FLOAT_EQ(stat.GetTotalAttackStat(), c.totalAttack);
        EXPECT_EQ(stat.GetExpDrop(), 0);
    }
    CatCharacterStat stat(1, 1, 1, 1, 1, 1);
    // A value outside the enum must yield zero, not another attribute's number.
    EXPECT_EQ(stat.GetAttackStat(static_cast<EAttribute>(9)), 0.0f);
    EXPECT_EQ(stat.GetDefenceStat(static_cast<EAttribute>(9)), 0.0f);
    stat.UpdateCharacterStat(2, 3, 4, 5, 6, 7);
    EXPECT_EQ(stat.Occult(), 4);
    EXPECT_EQ(stat.Resilience(), 7);
}

// The highest of strength, tech and occult is dominant. Ties are listed in that order and cut
// after two, so 7, 7, 7 gives Strength and Tech and leaves Occult out. All zeros count as a
// three-way tie as well, so the list is not empty for a character without points.
TEST_F(CatCharacterStatTest, DominantAttributesKeepAtMostTwoTiesInOrder) {
    struct Case {
        int strength, tech, occult;
        std::vector<EAttribute> expected;
    };
    using A = EAttribute;
    const Case cases[] = {
        {7, 7, 7, {A::Strength, A::Tech}},   {3, 9, 9, {A::Tech, A::Occult}},
        {9, 3, 9, {A::Strength, A::Occult}}, {1, 2, 3, {A::Occult}},
        {0, 0, 0, {A::Strength, A::Tech}},
    };
    for (const auto& c : cases) {
        CatCharacterStat stat(c.strength, c.tech, c.occult, 0, 0, 0);
        EXPECT_EQ(stat.GetAttributes(), c.expected) << c.strength << c.tech << c.occult;
    }
}

// Reads the stats of a character from its base record, then from a mission record laid over that
// base.
TEST_F(CharacterStatTest, ReadsTheBaseStatAndTheMissionOverride) {
    CharacterBaseStat base;
    base.StrengthAttack = 3.7f;
    base.TechAttack = 2.2f;
    base.OccultAttack = 1.9f;
    base.TechDefence = 5.5f;
    base.Negation = 0.25f;
    base.ExpDrop = 40;
    base.Energy = 9.0f;
    CharacterStat stat(base);
    // Stamina is 1200 although Energy is 9, and it stays 1200 for the mission stat below, where
    // Energy reads 0.
    EXPECT_EQ(stat.GetStamina(), 1200);
    EXPECT_FLOAT_EQ(stat.GetNegation(), 0.25f);
    EXPECT_EQ(stat.GetExpDrop(), 40);
    // Each attack loses its fraction before the sum: 3.7, 2.2 and 1.9 count as 3 + 2 + 1 = 6,
    // where the plain sum would be 7.8.
    EXPECT_FLOAT_EQ(stat.GetTotalAttackStat(), 6.0f);
    EXPECT_EQ(stat.GetAttackStat(static_cast<EAttribute>(5)), 0.0f);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Did not handle attribute 5"));

    MissionCharacterStat mission;
    mission.TechDefence = 11.0f;
    mission.Negation = 0.5f;
    mission.MaxHP = 900;
    // The mission record replaces the combat values as a whole instead of filling gaps from the
    // base. Its unset strength attack therefore reads 0 and not 3.7, and the base's Energy of 9 is
    // gone too. The experience drop is still taken from the base, hence 40.
    CharacterStat onMission(mission, base);
    EXPECT_FLOAT_EQ(onMission.GetDefenceStat(EAttribute::Tech), 11.0f);
    EXPECT_FLOAT_EQ(onMission.GetAttackStat(EAttribute::Strength), 0.0f);
    EXPECT_FLOAT_EQ(onMission.GetNegation(), 0.5f);
    EXPECT_EQ(onMission.GetExpDrop(), 40);
    EXPECT_EQ(onMission.BaseStat().Energy, 0.0f);
    EXPECT_EQ(onMission.GetStamina(), 1200);
}

// The game's logger passes only errors, so the manager's warnings are not
// checked here; what counts is that the state does not change.
TEST_F(CharacterStateManagerTest, DuplicateRegistrationKeepsTheFirstOwner) {
    CharacterStateManager manager;
    manager.OnSpawned("Cat");
    std::set<int> first, second;
    // Registers the same state over whichever set is passed in; the four callbacks answer "is it
    // active", "is this id in", "add" and "remove".
    auto reg = [&](std::set<int>& ids) {
        manager.RegisterBooleanState(
            EBooleanCharacterState::Immobile, [&] { return !ids.empty(); },
            [&](int id) { return ids.count(id) > 0; }, [&](int id) { ids.insert(id); },
            [&](int id) { ids.erase(id); });
    };
    reg(first);
    reg(second);
    // Only one set may receive the id. If the second registration replaced the first, the 3 would
    // land in the other set and the original owner would miss the effect.
    manager.ApplyBooleanEffect(EBooleanCharacterState::Immobile, 3);
    EXPECT_EQ(first, std::set<int>{3});
    EXPECT_TRUE(second.empty());
}

// Effects are tracked by source id, so applying id 7 twice still leaves one entry, and a single
// removal ends the state.
TEST_F(CharacterStateManagerTest, BooleanEffectsCountEachSourceOnce) {
    CharacterStateManager manager;
    manager.OnSpawned("Cat");
    std::set<int> ids;
    manager.RegisterBooleanState(
        EBooleanCharacterState::Invincible, [&] { return !ids.empty(); },
        [&](int id) { return ids.count(id) > 0; }, [&](int id) { ids.insert(id); },
        [&](int id) { ids.erase(id); });
    manager.ApplyBooleanEffect(EBooleanCharacterState::Invincible, 7);
    EXPECT_EQ(ids, std::set<int>{7});
    manager.ApplyBooleanEffect(EBooleanCharacterState::Invincible, 7);
    EXPECT_EQ(ids, std::set<int>{7});
    manager.RemoveBooleanEffect(EBooleanCharacterState::Invincible, 7);
    EXPECT_TRUE(ids.empty());
    // Removing an id that is already gone must return without failing.
    manager.RemoveBooleanEffect(EBooleanCharacterState::Invincible, 7);
}

// A multiplicative effect is undone by division, so a factor of zero could not be reversed. Both
// directions swap it for 0.01: speed goes from 1 to 0.01 and back to 1. If only one side used the
// fallback, the speed would not return to its start.
TEST_F(CharacterStateManagerTest, ZeroFactorBecomesTheFallbackBothWays) {
    CharacterStateManager manager;
    manager.OnSpawned("Cat");
    std::vector<float> applied, removed;
    float speed = 1.0f;
    manager.RegisterMultiplicativeState(
        EMultiplicativeCharacterState::MovementSpeedMultiplier, [&] { return speed; },
        [&](float v) { applied.push_back(v), speed *= v; },
        [&](float v) { removed.push_back(v), speed /= v; });
    manager.ApplyMultiplicativeEffect(EMultiplicativeCharacterState::MovementSpeedMultiplier, 0.0f);
    manager.RemoveMultiplicativeEffect(EMultiplicativeCharacterState::MovementSpeedMultiplier, 0.0f);
    EXPECT_EQ(applied, std::vector<float>{0.01f});
    EXPECT_EQ(removed, std::vector<float>{0.01f});
    EXPECT_FLOAT_EQ(speed, 1.0f);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "ApplyMultiplicativeEffect: valueToMultiply is zero! Applying fallback 0.01"));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "RemoveMultiplicativeEffect: valueToDivide is zero!"));
}

// Registrations belong to one spawn: OnSpawned and OnDespawned both clear them, so owners have to
// register after the manager has spawned.
TEST_F(CharacterStateManagerTest, SpawnDropsRegistrationsAndUnregisteredStatesOnlyWarn) {
    CharacterStateManager manager;
    float offset = 0.0f;
    manager.RegisterAdditiveState(
        EAdditiveCharacterState::PotencyOffset, [&] { return offset; }, [&](float v) { offset += v; },
        [&](float v) { offset -= v; });
    manager.OnSpawned("Bug");  // a registration before spawning does not survive it
    // With the registration gone, the effect has no callback to reach and the offset stays at 0.
    manager.ApplyAdditiveEffect(EAdditiveCharacterState::PotencyOffset, 2.0f);
    EXPECT_EQ(offset, 0.0f);
    manager.RegisterAdditiveState(
        EAdditiveCharacterState::PotencyOffset, [&] { return offset; }, [&](float v) { offset += v; },
        [&](float v) { offset -= v; });
    manager.ApplyAdditiveEffect(EAdditiveCharacterState::PotencyOffset, 2.0f);
    manager.RemoveAdditiveEffect(EAdditiveCharacterState::PotencyOffset, 0.5f);
    // Additive effects sum directly, 0 + 2 - 0.5 = 1.5, and the amount removed need not equal the
    // amount applied.
    EXPECT_FLOAT_EQ(offset, 1.5f);
    manager.OnDespawned();
    EXPECT_EQ(manager.GetRegisteredState(EAdditiveCharacterState::PotencyOffset), nullptr);
}

// Health overrides depend on the map of the current room, which is static state shared by the
// whole process.
class CharacterHealthDataTest : public Quillmoor::testing::LoggedTest {
protected:
    // Without the reset, the room set by one test would decide the overrides of the next.
    void TearDown() override { Maps::Models::GameContext::ResetForTesting(); }
    // Replaces the current session with a new one on the given planet and biome; a session without
    // a mission id is not a mission map.
    static void OnMap(int planet, int biome, std::optional<std::string> mission = std::nullopt) {
        auto props = std::make_shared<Networking::Models::SessionProps>();
        props->PlanetId = planet;
        props->BiomeId = biome;
        props->MissionId = std::move(mission);
        Maps::Models::GameContext::SetSessionProps(props);
    }
};

// Walks one health record through several rooms. The output is written on failure too: it then
// holds the plain MaxHP of 250, so a caller can use it without looking at the result.
TEST_F(CharacterHealthDataTest, OverridesFollowTheRoomsMap) {
    using C = CharacterHealthData::EOverrideCase;
    CharacterHealthData health;
    health.MaxHP = 250;
    health._overrides = {{C::TrainingRoom, 50}, {C::IsMissionMap, 900}};
    int hp = 0;
    OnMap(0, 10);
    EXPECT_FALSE(health.TryGetOverrideMaxHP(hp));  // overrides switched off
    EXPECT_EQ(hp, 250);

    health._hasOverrides = true;
    EXPECT_TRUE(health.TryGetOverrideMaxHP(hp));
    EXPECT_EQ(hp, 50);

    // The training room entry comes first in the list but does not match here, so the mission
    // entry gives 900.
    OnMap(1, 2, "1-3");
    EXPECT_TRUE(health.TryGetOverrideMaxHP(hp));
    EXPECT_EQ(hp, 900);

    // This room counts as the test map, yet the list has no entry for that case, so the plain 250
    // comes back.
    OnMap(0, 1);
    EXPECT_FALSE(health.TryGetOverrideMaxHP(hp));
    EXPECT_EQ(hp, 250);
    EXPECT_TRUE(health.ShouldOverride(C::TestMap));
    EXPECT_FALSE(health.ShouldOverride(C::Campaign002));

    Maps::Models::GameContext::ResetForTesting();  // no room: no map case holds
    EXPECT_FALSE(health.ShouldOverride(C::TestMap));
    // A case outside the enum matches no room.
    EXPECT_FALSE(health.ShouldOverride(static_cast<C>(42)));
}

// Looks up components by type, first in an empty list, then through a resolver. GetDataComponent
// logs an error when it finds nothing, while TryGetDataComponent reports the same miss only by its
// result.
TEST_F(CharacterDataTest, ComponentLookupByType) {
    CharacterData data;
    data.assetName = "Squiroll";
    EXPECT_EQ(data.GetDataComponent<CharacterHealthData>(), nullptr);  // nothing listed, no resolver needed
    EXPECT_EQ(data.GetDataComponent<CharacterMovementData>(), nullptr);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "Squiroll: Cannot find component 'CharacterMovementData'! Returning null..."));
    // Drops the error logged just above, so the count below covers the Try call alone.
    log->Clear();
    CharacterMovementData* movement = nullptr;
    EXPECT_FALSE(data.TryGetDataComponent(movement));
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 0u);

    // With components listed, the first one of the type (subclasses count) wins.
    struct Resolver final : loom::AssetResolver {
        // Holds base class pointers, because the pointer leaves Resolve as void* and has to be
        // read back as exactly the type that was asked for.
        std::map<std::string, CharacterDataComponent*, std::less<>> assets;
        void* Resolve(std::type_index type, std::string_view key) override {
            auto it = assets.find(key);
            if (it == assets.end() || type != std::type_index(typeid(CharacterDataComponent*)))
                return nullptr;
            return it->second;
        }
    } resolver;
    CharacterHealthData healthA, healthB;
    SimpleMeleeAttackData melee;
    resolver.assets = {{"a", &healthA}, {"b", &healthB}, {"m", &melee}};
    loom::AssetResolver::SetCurrent(&resolver);
    // The melee component stands first, so the health lookup has to skip it and then take "a" over
    // "b". The same entry answers the search for the base type CharacterAttackData.
    data._characterDataComponents = {loom::AssetRef<CharacterDataComponent>("m"),
                                     loom::AssetRef<CharacterDataComponent>("a"),
                                     loom::AssetRef<CharacterDataComponent>("b")};
    EXPECT_EQ(data.GetDataComponent<CharacterHealthData>(), &healthA);
    CharacterAttackData* attack = nullptr;
    EXPECT_TRUE(data.TryGetDataComponent(attack));
    EXPECT_EQ(attack, &melee);
    EXPECT_FALSE(data.TryGetDataComponent(movement));
    // The resolver is a local variable, so the global pointer to it must be cleared before the
    // test returns.
    loom::AssetResolver::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Quillmoor::Agents
