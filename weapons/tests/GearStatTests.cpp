// Attack and defence totals of a player hero, the runtime stat offsets and
// the level factor of non-player characters.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "agents/records/AgentStat.h"
#include "agents/records/CharacterStateManager.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/tests/NetTestKit.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/stats/AgentGearController.h"
#include "weapons/stats/RuntimeLevelService.h"
#include "weapons/stats/RuntimeStatService.h"

namespace Quillmoor::Weapons {
namespace {

using Agents::CatCharacterStat;
using Core::Projectiles::IAttackStatGetter;
using Core::Projectiles::IDefenceStatGetter;
using T = EWeaponType;

// One stored value answers for whichever attribute is asked, so a defence offset of 3 shows up in
// the Strength total and in the Occult total alike. The tests change the fields between calls.
struct Offsets final : IAttackStatGetter, IDefenceStatGetter {
    float attack = 0.0f, defence = 0.0f;
    float GetAttackStat(EAttribute) const override { return attack; }
    float GetDefenceStat(EAttribute) const override { return defence; }
};

// Four weapons by id: two katanas, a pistol and a shield; strength values
// at level 50.
struct GearStats : ::testing::Test {
    loom::Engine engine;
    // Owns the definitions. The agent data manager receives raw pointers to them, so they have to
    // outlive it.
    std::vector<std::unique_ptr<BaseWeaponSO>> weapons;
    AgentDataManager* agents = nullptr;

    // The first argument is strength and counts in both totals: it is the 100 in the expected
    // attack and in the expected defence. The second is tech, which the replaced hero later sets
    // to 10.
    std::unique_ptr<CatCharacterStat> hero = std::make_unique<CatCharacterStat>(100, 0, 0, 0, 0, 0);
    NetworkGear active, primary, secondary;
    std::vector<NetworkGear> augments;
    Offsets offsets;
    int characterReads = 0;

    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        const struct {
            int32_t id;
            T type;
            float attack, defence;
        } definitions[] = {
            {1, T::Katana, 50, 30}, {2, T::Katana, 40, 20}, {3, T::Pistol, 40, 5}, {4, T::Shield, 10, 100}};
        // Only the strength fields are filled in, so in Tech and Occult a total is left with the
        // hero's stat and the offset.
        for (const auto& d : definitions) {
            auto weapon = std::make_unique<BaseWeaponSO>();
            weapon->baseWeaponID = d.id;
            weapon->_weaponType = d.type;
            weapon->_gearStats.StrengthAttack = d.attack;
            weapon->_gearStats.StrengthDefence = d.defence;
            agents->_localBaseWeaponSOList.push_back(weapon.get());
            weapons.push_back(std::move(weapon));
        }
    }
    // The manager still points into the weapons vector, so it is destroyed and flushed here,
    // before the fixture's members are released.
    void TearDown() override {
        loom::Object::Destroy(agents->gameObject());
        engine.FlushDestroyed();
    }

    // The lambdas capture the fixture, not the values, so a getter built from these sources sees
    // later changes to the hero, the gear and the offsets. The hero is fetched through the
    // unique_ptr at each call, which is why a test may replace the object while a getter exists.
    GearStatSources Sources() {
        GearStatSources s;
        s.CharacterAttackStatGetter = [this]() -> const IAttackStatGetter* {
            ++characterReads;
            return hero.get();
        };
        s.CharacterDefenceStatGetter = [this]() -> const IDefenceStatGetter* { return hero.get(); };
        s.ActiveWeaponGetter = [this] { return active; };
        s.PrimaryWeaponGetter = [this] { return primary; };
        s.SecondaryWeaponGetter = [this] { return secondary; };
        s.NonSkillAugmentsGetter = [this] { return augments; };
        s.AttackOffsetGetter = [this]() -> const IAttackStatGetter* { return &offsets; };
        s.DefenceOffsetGetter = [this]() -> const IDefenceStatGetter* { return &offsets; };
        return s;
    }
    static NetworkGear Gear(uint16_t id, uint8_t level = 50) {
        // Id 0 stands for an empty slot. The default level 50 has a level factor of 1, so the
        // strength values of the definitions enter the sums unscaled.
        return id ? NetworkGear::Create(id, level) : NetworkGear();
    }
};

// Each sum starts from the hero's 100 plus the active weapon in full. The three rates given to the
// getter apply to the other gear: same type as the active weapon (0.1), another type (0), and any
// type while a shield is active (0.1).
TEST_F(GearStats, AttackAddsTheActiveWeaponInFullAndOtherGearAtItsRate) {
    // Worked sums: 100 + 50 + 0.1 * 40 = 154 with a second katana; the pistol adds 0, giving 150;
    // with the shield active, 100 + 10 + 0.1 * 40 = 114. When the secondary is the active weapon
    // the primary takes the reduced place: 100 + 40 + 0.1 * 50 = 145. The augments add 0 for the
    // pistol and 4 for the katana to 154, and the empty slots add nothing.
    const struct {
        const char* what;
        uint16_t active, primary, secondary;
        std::vector<uint16_t> augments;
        float strength;
    } cases[] = {
        {"same-type secondary", 1, 1, 2, {}, 154},
        {"other-type secondary", 1, 1, 3, {}, 150},
        {"shield active: the shield rate", 4, 4, 3, {}, 114},
        {"secondary active: the primary adds", 2, 1, 2, {}, 145},
        {"no secondary", 1, 1, 0, {}, 150},
        {"augments after the secondary", 1, 1, 2, {3, 0, 2, 0}, 158},
    };
    for (const auto& c : cases) {
        active = Gear(c.active);
        primary = Gear(c.primary);
        secondary = Gear(c.secondary);
        augments.clear();
        for (uint16_t id : c.augments) augments.push_back(Gear(id));
        // The class keyword is needed because the controller also has a member function called
        // AttackStatGetter, which hides the type of the same name.
        const class AgentGearController::AttackStatGetter getter({0.1f, 0.0f, 0.1f}, Sources());
        EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Strength), c.strength) << c.what;
        EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Tech), 0.0f) << c.what;
    }
}

// The terms are hero 100, active katana 30, secondary katana 20, shield augment 100 and offset 3.
// The primary is the active weapon here, so its 30 is counted once. Occult has no hero or gear
// value and shows the bare offset.
TEST_F(GearStats, DefenceAddsAllGearInFull) {
    active = primary = Gear(1);
    secondary = Gear(2);
    augments = {Gear(4), Gear(0)};
    offsets.defence = 3;
    const class AgentGearController::DefenceStatGetter getter(Sources());
    EXPECT_FLOAT_EQ(getter.GetDefenceStat(EAttribute::Strength), 100 + 30 + 20 + 100 + 3);
    EXPECT_FLOAT_EQ(getter.GetDefenceStat(EAttribute::Occult), 3);
    loom::ScopedLogCapture capture;
    // An attribute value outside the handled ones gives 0 and an error, and not even the offset of
    // 3 is added.
    EXPECT_EQ(getter.GetDefenceStat(static_cast<EAttribute>(7)), 0.0f);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Did not handle attribute 7"));
}

// One getter is kept through the whole test. It must hold no cached total and no pointer to the
// hero's stat, since either would give an old number or read a destroyed object after the
// replacement below.
TEST_F(GearStats, TheTotalsFollowOffsetsGearAndTheHeroStatChangedInPlaceOrReplaced) {
    active = primary = Gear(1);
    secondary = Gear(2);
    const class AgentGearController::AttackStatGetter getter({0.1f, 0.0f, 0.1f}, Sources());
    EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Strength), 154);
    offsets.attack = 5;
    EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Strength), 159);
    offsets.attack = 0;
    // Level 40 of the active weapon: 0.8 of its level-50 value.
    active = primary = Gear(1, 40);
    // 100 + 0.8 * 50 + 0.1 * 40 = 144. The secondary stays at level 50, so its share is still 4.
    EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Strength), 144);
    // The player's stat object is updated in place when its stats change.
    hero->UpdateCharacterStat(120, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Strength), 164);
    // A new hero replaces the object; the old one is gone.
    hero = std::make_unique<CatCharacterStat>(80, 10, 0, 0, 0, 0);
    // 80 + 40 + 4 = 124, read from the new object through the same getter.
    EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Strength), 124);
    EXPECT_FLOAT_EQ(getter.GetAttackStat(EAttribute::Tech), 10);
    loom::ScopedLogCapture capture;
    EXPECT_EQ(getter.GetAttackStat(static_cast<EAttribute>(3)), 0.0f);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "AttackStatGetter: Did not handle attribute 3"));
}

TEST(RuntimeLevel, TheFactorStepsEveryTenLevelsAndTheRoomLevelIsTheRoundedMean) {
    using Service::RuntimeLevelService;
    // The expected factors are 1.25 to the power of (level - 50) / 10, cut towards zero. Level 41
    // gives -0.9, cut to 0, so 1.0; level 40 gives -1, so 0.8; level 79 gives 2.9, cut to 2, so
    // 1.5625. Below 50 a step therefore falls just after a multiple of ten, above 50 on it.
    const struct {
        int32_t level;
        float factor;
    } factors[] = {{1, 0.4096f}, {10, 0.4096f}, {11, 0.512f}, {30, 0.64f},   {40, 0.8f},
                   {41, 1.0f},   {59, 1.0f},    {60, 1.25f},  {79, 1.5625f}, {100, 3.0517578f}};
    for (const auto& f : factors)
        EXPECT_FLOAT_EQ(RuntimeLevelService::LevelFactor(f.level), f.factor) << f.level;
    // A mean of one half goes to the even neighbour: 11.5 becomes 12 and 10.5 becomes 10. An empty
    // room gets level 50, where the factor is 1.
    const struct {
        std::vector<int32_t> valor;
        int32_t level;
    } rooms[] = {{{10, 10, 11}, 10}, {{11, 12}, 12}, {{10, 11}, 10}, {{7}, 7}, {{}, 50}};
    for (const auto& r : rooms)
        EXPECT_EQ(RuntimeLevelService::MeanValorLevel(r.valor), r.level) << r.valor.size();
}

// The networked parts on one peer.
struct NetworkedStats : loom::net::testing::NetFixture {
    // The template has to be registered before the runner spawns it by name in SetUp, hence the
    // constructor.
    NetworkedStats() {
        Template("StatAgent", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Service::RuntimeStatService>();
            root.AddComponent<Service::RuntimeLevelService>();
            root.AddComponent<AgentGearController>();
        });
    }
    void SetUp() override {
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        ASSERT_TRUE(Start(solo, loom::net::GameMode::Single).ok);
        object = solo.runner->Spawn("StatAgent");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // object without a null check.
        ASSERT_NE(object, nullptr);
        Frames(2);
    }
    loom::net::testing::Peer& solo = MakePeer("Solo");
    loom::net::NetworkObject* object = nullptr;
};

// The running sums of the attack effects are 2.5, then 6.0, then 3.5 after the removal, and they
// read as 2, 6 and 4. Rounding halves up would already show 3 at the first step. The defence
// effect of -1.5 reads as -2.
TEST_F(NetworkedStats, AdditiveOffsetsRoundHalfToEvenAndAreReadAtOnce) {
    auto* stats = object->GetComponent<Service::RuntimeStatService>();
    EXPECT_EQ(stats->wordCount(), 6);
    Agents::CharacterStateManager states;
    // The set-up steps are called by hand and in this order: prepare, hand over the state manager,
    // then initialise, so that the manager is available when the service starts to use it.
    stats->OnBeforeSpawned();
    stats->InjectDependencies({[&states] { return &states; }});
    stats->InitializeOnSpawned();
    using S = Agents::EAdditiveCharacterState;
    const struct {
        S state;
        float value;
        float attack, defence;
    } steps[] = {
        {S::StrengthAttackOffset, 2.5f, 2, 0},
        {S::StrengthAttackOffset, 3.5f, 6, 0},
        {S::StrengthDefenceOffset, -1.5f, 6, -2},
    };
    for (const auto& s : steps) {
        // No frame runs between applying an effect and reading the offset, so the change has to be
        // visible within the same tick.
        states.ApplyAdditiveEffect(s.state, s.value);
        EXPECT_EQ(stats->GetAttackStat(EAttribute::Strength), s.attack) << s.value;
        EXPECT_EQ(stats->GetDefenceStat(EAttribute::Strength), s.defence) << s.value;
    }
    states.RemoveAdditiveEffect(S::StrengthAttackOffset, 2.5f);
    EXPECT_EQ(stats->AttackOffset()->GetAttackStat(EAttribute::Strength), 4);
    // Direct changes go to one attribute of one total: the 7 on Occult attack and the -3 on Tech
    // defence leave Tech attack at 0. A defence offset may go below zero.
    stats->IncreaseAttack(EAttribute::Occult, 7);
    stats->DecreaseDefence(EAttribute::Tech, 3);
    EXPECT_EQ(stats->GetAttackStat(EAttribute::Occult), 7);
    EXPECT_EQ(stats->DefenceOffset()->GetDefenceStat(EAttribute::Tech), -3);
    EXPECT_EQ(stats->GetAttackStat(EAttribute::Tech), 0);

    // Not spawned: no offsets, no level factor.
    auto* loose = loom::GameObject::Create("Loose");
    // These components sit on an object that was never spawned and so have no networked state. The
    // getters must answer 0 instead of reading it.
    EXPECT_EQ(loose->AddComponent<Service::RuntimeStatService>()->GetAttackStat(EAttribute::Strength), 0.0f);
    EXPECT_EQ(loose->AddComponent<Service::RuntimeLevelService>()->GetDefenceStat(), 0.0f);
    auto* level = object->GetComponent<Service::RuntimeLevelService>();
    level->SetLevel(60);
    EXPECT_FLOAT_EQ(level->GetDefenceStat(EAttribute::Tech), 1.25f);
}

TEST_F(NetworkedStats, AugmentSlotsCheckTheirIndexAndTheGettersAreMadeOnce) {
    auto* gear = object->GetComponent<AgentGearController>();
    EXPECT_EQ(gear->wordCount(), 16);
    gear->OnBeforeSpawned();
    AgentGearControllerDependencies weapons;
    // Active and primary weapon share one getter, so the controller sees the primary in hand.
    weapons.ActiveWeaponGetter = weapons.PrimaryWeaponGetter = [] { return NetworkGear::Create(11036, 50); };
    gear->InjectDependencies(weapons);
    // Callers may keep the pointer: asking again, by either accessor, returns the same getter
    // object.
    EXPECT_EQ(gear->GetAttackStatGetter(), gear->GetAttackStatGetter());
    EXPECT_EQ(gear->AttackStatGetter(), gear->GetAttackStatGetter());

    // Slot 2 takes the gear with its level. In slot 1 the id 0 means no gear, so the level 9 is
    // dropped and the slot still equals an empty one.
    gear->Network_TryEquipNonSkillAugment(2, 11036, 4);
    gear->Network_TryEquipNonSkillAugment(1, 0, 9);
    const std::vector<NetworkGear> expected{NetworkGear(), NetworkGear(), NetworkGear::Create(11036, 4),
                                            NetworkGear()};
    EXPECT_EQ(gear->Network_GetNonSkillAugments(), expected);
    {
        loom::ScopedLogCapture capture;
        // Valid slots are 0 to 3. One past the end, a negative index and an unequip out of range
        // each log one error, three in all, and the slots stay as they were.
        gear->Network_TryEquipNonSkillAugment(4, 11036, 1);
        gear->Network_TryEquipNonSkillAugment(-1, 11036, 1);
        gear->Network_UnequipAugment(4);
        EXPECT_EQ(capture->Count(loom::LogLevel::Error), 3u);
        EXPECT_TRUE(
            capture->Contains(loom::LogLevel::Error, "Invalid augment index 4! Should be within 0 and 3!"));
    }
    EXPECT_EQ(gear->Network_GetNonSkillAugments(), expected);
    // Unequipping empties the slot but keeps it: the list still has four entries.
    gear->Network_UnequipAugment(2);
    EXPECT_EQ(gear->Network_GetNonSkillAugments(), std::vector<NetworkGear>(4));
}

}  // namespace
}  // namespace Quillmoor::Weapons
