// Hits: the height and faction matrix, enter and exit tracked per projectile,
// impacts delivered at once, disabled hitboxes; and the action data the hits
// carry: the spawn-tick-seeded damage roll and the knockback toward a target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "agents/AgentServices.h"
#include "agents/AgentTemplates.h"
#include "agents/Factions.h"
#include "agents/player/PlayerAgent.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/hits/HitReceivers.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ScratchList.h"
#include "combat/tests/CombatTestKit.h"
#include "core/services/Global.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Core::Projectiles {
namespace {

using Agents::EDesignTimeFaction;
using Agents::ERelationship;
using H = EHitHeight;

// MID on either side meets every known height, while HIGH and LOW meet only themselves and MID. A
// value outside the enum hits nothing, not even together with MID.
TEST(HitMatching, HeightMatrix) {
    struct Case {
        H projectile, hitbox;
        bool hits;
    } cases[] = {
        {H::MID, H::MID, true},
        {H::MID, H::HIGH, true},
        {H::MID, H::LOW, true},
        {H::HIGH, H::MID, true},
        {H::HIGH, H::HIGH, true},
        {H::HIGH, H::LOW, false},
        {H::LOW, H::MID, true},
        {H::LOW, H::HIGH, false},
        {H::LOW, H::LOW, true},
        {static_cast<H>(7), H::MID, false},
        {H::MID, static_cast<H>(7), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HitUtility::MatchesHitHeight(c.projectile, c.hitbox), c.hits)
            << static_cast<int>(c.projectile) << " on " << static_cast<int>(c.hitbox);
    }
}

// Records what a target's receiver is handed.
class Receiver final : public loom::Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(Receiver)
    std::vector<std::string> calls;
    // The text holds the potency, so a test can tell which tick's data was delivered and not only
    // that something was.
    void OnEnterHitbox(IProjectileActionData& data) override { calls.push_back("enter " + Name(data)); }
    void OnExitHitbox(IProjectileActionData& data) override { calls.push_back("exit " + Name(data)); }
    // Damage and impact are told apart by their dynamic type; anything else, knockback included,
    // reads as "other".
    static std::string Name(const IProjectileActionData& data) {
        if (auto* damage = dynamic_cast<const DamageActionData*>(&data)) {
            return "damage " + std::to_string(damage->FinalPotency);
        }
        if (dynamic_cast<const ImpactActionData*>(&data)) return "impact";
        return "other";
    }
};

// Distinct numbers give distinct projectile ids, and the same number names the same projectile
// again.
loom::Guid GuidOf(uint8_t n) {
    loom::Guid guid;
    guid.bytes[0] = n;
    return guid;
}

// A shooter of the Player faction and a way to make targets of any faction, with no runner behind
// them. Hits are reported through the context, and a target's OnFixedUpdate stands for the end of
// a tick, when enters and exits are handed to its receiver.
struct HitFixture : ::testing::Test {
    // Declared first, so it exists before the constructor body creates objects and is torn down
    // after the context below.
    loom::Engine engine{loom::ManualClockOptions()};
    HitFixture() {
        loom::Log::SetStderrEnabled(false);
        auto* services = loom::GameObject::Create("Services");
        factions = services->AddComponent<Agents::FactionManager>();
        // The factions are set before the initialize calls, and early initialization comes before
        // late.
        factions->SetDesignTimeFactions(Agents::ShippedDesignTimeFactions());
        services->AddComponent<Global>(factions);
        factions->OnEarlyInitialize();
        factions->OnLateInitialize();
        auto* shooter = loom::GameObject::Create("Shooter");
        auto* member = shooter->AddComponent<Agents::FactionMember>();
        member->SetDesignTimeFaction(Agents::ShippedFaction(EDesignTimeFaction::Player));
        spawner = shooter->AddComponent<ProjectileSpawner>();
        spawner->SetFactionMember(member);
        // The context takes the shooter's faction through its spawner; the null runner and tick 0
        // are enough for these hits.
        context = std::make_unique<ProjectileContext>(nullptr, 0, spawner);
    }
    // The switch is global, so it is turned back on for tests that follow.
    ~HitFixture() override { loom::Log::SetStderrEnabled(true); }

    struct Target {
        HitboxCallbacks* hitbox;
        Receiver* receiver;
    };
    // Each target has its own object, faction member and receiver, so calls recorded for one
    // target never mix with another's.
    Target MakeTarget(EDesignTimeFaction faction, H height = H::MID) {
        auto* object = loom::GameObject::Create("Target");
        auto* member = object->AddComponent<Agents::FactionMember>();
        member->SetDesignTimeFaction(Agents::ShippedFaction(faction));
        auto* receiver = object->AddComponent<Receiver>();
        auto* hitbox = object->AddComponent<HitboxCallbacks>();
        hitbox->_factionMember = member;
        hitbox->_hitHeight = height;
        hitbox->AddCallback(receiver);
        return {hitbox, receiver};
    }
    // Hits hostile targets only, unless told otherwise; the flags are friendly, hostile and
    // neutral in that order. The potency given is also the FinalPotency that receivers see.
    static std::shared_ptr<DamageActionData> Damage(int32_t potency, TargetRelationship to = {0, 1, 0},
                                                    bool sameFaction = false) {
        auto data = std::make_shared<DamageActionData>(
            DamageActionData::CreateWithDefaults(potency, EAttribute::Tech));
        data->Match.TargetRelationship = to;
        data->Match.TargetSameFaction = sameFaction;
        return data;
    }

    // These two belong to their game objects; only the context is owned here.
    Agents::FactionManager* factions = nullptr;
    ProjectileSpawner* spawner = nullptr;
    std::unique_ptr<ProjectileContext> context;
};

// Each row pairs one set of flags with one target faction, and both the immediate response and the
// later delivery must agree with it.
TEST_F(HitFixture, FactionsDecideWithTheRelationshipFlagsAndTheSameFactionFlag) {
    Agents::Faction* player = factions->GetFaction(EDesignTimeFaction::Player);
    // The rows rest on these two relationships, so a change in the shipped factions stops the test
    // here instead of failing rows for no visible reason.
    ASSERT_EQ(factions->GetRelationship(player, factions->GetFaction(EDesignTimeFaction::Enemy)),
              ERelationship::Hostile);
    ASSERT_EQ(factions->GetRelationship(player, factions->GetFaction(EDesignTimeFaction::Obstacle)),
              ERelationship::Neutral);
    // A player target counts as friendly to the player's shooter, so {1, 0, 0} hits it without the
    // same-faction flag. That flag opens the own faction only: with it set, the neutral obstacle
    // is still missed.
    struct Case {
        TargetRelationship to;
        bool sameFaction;
        EDesignTimeFaction target;
        bool hits;
    } cases[] = {
        {{0, 1, 0}, false, EDesignTimeFaction::Enemy, true},
        {{0, 1, 0}, false, EDesignTimeFaction::Player, false},
        {{0, 1, 0}, true, EDesignTimeFaction::Player, true},  // own faction through the flag
        {{0, 1, 0}, true, EDesignTimeFaction::Obstacle, false},
        {{0, 0, 1}, false, EDesignTimeFaction::Obstacle, true},
        {{1, 0, 0}, false, EDesignTimeFaction::Player, true},
        {{0, 0, 0}, false, EDesignTimeFaction::Enemy, false},
    };
    uint8_t n = 0;
    for (const auto& c : cases) {
        Target target = MakeTarget(c.target);
        // A new id for each row, so no row continues an overlap from an earlier one.
        const auto response =
            target.hitbox->Network_OnOverlapHitbox(GuidOf(++n), *context, {Damage(10, c.to, c.sameFaction)});
        EXPECT_EQ(response.HasOverlappedHitbox, c.hits) << ToString(c.target) << " same=" << c.sameFaction;
        // Damage alone overlaps; an impact needs impact data in the list.
        EXPECT_FALSE(response.HasImpacted);
        // The response is immediate but the receiver hears nothing until this pass, so the count
        // is read after it.
        target.hitbox->OnFixedUpdate();
        EXPECT_EQ(target.receiver->calls.size(), c.hits ? 1u : 0u) << ToString(c.target);
    }
    // Relationship flags alone, for other code.
    EXPECT_TRUE(HitUtility::MatchesTargetRelationship({0, 0, 1}, ERelationship::Neutral));
    EXPECT_FALSE(HitUtility::MatchesTargetRelationship({1, 1, 0}, ERelationship::Neutral));
}

// Tracking goes by projectile id: the first report gives an enter, further reports only replace
// the data, and a pass without a report gives an exit.
TEST_F(HitFixture, OneEnterAndOneExitPerProjectileWithTheLastReportedData) {
    Target target = MakeTarget(EDesignTimeFaction::Enemy);
    const loom::Guid a = GuidOf(1), b = GuidOf(2);
    // Five ticks of overlap for a; b joins on the third.
    for (int tick = 0; tick < 5; ++tick) {
        // The potency grows from 10 to 14 so that the first and the last report can be told apart:
        // the enter carries 10, the exit 14, and 11 to 13 are not delivered.
        target.hitbox->Network_OnOverlapHitbox(a, *context, {Damage(10 + tick)});
        // Starts on the third tick, so its enter comes after the one for a.
        if (tick >= 2) target.hitbox->Network_OnOverlapHitbox(b, *context, {Damage(50)});
        target.hitbox->OnFixedUpdate();
    }
    target.hitbox->OnFixedUpdate();  // neither reported: both leave
    // A second pass without reports shows that an exit is not repeated.
    target.hitbox->OnFixedUpdate();
    // Leavers go in the order of the last pass, most recently reported first.
    const std::vector<std::string> expected = {"enter damage 10", "enter damage 50", "exit damage 50",
                                               "exit damage 14"};
    EXPECT_EQ(target.receiver->calls, expected);
}

// An impact ends the projectile, so there is no later tick on which its exit could be noticed;
// both calls are made inside the report itself.
TEST_F(HitFixture, AnImpactDeliversEnterThenExitAtOnceAndCachesNothing) {
    Target target = MakeTarget(EDesignTimeFaction::Enemy);
    auto impact = std::make_shared<ImpactActionData>();
    impact->Match.TargetRelationship = {0, 1, 0};
    // All enters come before any exit, each in the order of this list, and the damage that arrives
    // beside the impact is delivered the same way.
    const auto response = target.hitbox->Network_OnOverlapHitbox(GuidOf(1), *context, {Damage(33), impact});
    EXPECT_TRUE(response.HasImpacted);
    EXPECT_TRUE(response.HasOverlappedHitbox);
    const std::vector<std::string> expected = {"enter damage 33", "enter impact", "exit damage 33",
                                               "exit impact"};
    EXPECT_EQ(target.receiver->calls, expected);
    // Two more passes add no calls. A cached projectile would be entered or left here a second
    // time.
    target.hitbox->OnFixedUpdate();
    target.hitbox->OnFixedUpdate();
    EXPECT_EQ(target.receiver->calls, expected);

    // An impact that does not match this target is no impact here.
    Target friendly = MakeTarget(EDesignTimeFaction::Player);
    // The impact accepts hostile targets only, so a shot passing a friendly one is not stopped by
    // it.
    const auto missed = friendly.hitbox->Network_OnOverlapHitbox(GuidOf(2), *context, {impact});
    EXPECT_FALSE(missed.HasImpacted);
}

// Two ways to switch a hitbox off that differ in one point: a disable source drops the projectile
// inside without a word, while disabling the component sends its exit.
TEST_F(HitFixture, DisabledHitboxes) {
    // Switched off by a source: nothing is reported or delivered, and the
    // projectile inside leaves the tracking at the next pass unheard.
    Target toggled = MakeTarget(EDesignTimeFaction::Enemy);
    bool off = false;
    // The function is asked again as the test goes on, so changing the variable is enough to
    // switch the hitbox.
    toggled.hitbox->AddDisableSource(EDisableHitboxSource::Toggle, [&] { return off; });
    toggled.hitbox->Network_OnOverlapHitbox(GuidOf(1), *context, {Damage(10)});
    toggled.hitbox->OnFixedUpdate();
    off = true;
    const auto response = toggled.hitbox->Network_OnOverlapHitbox(GuidOf(1), *context, {Damage(10)});
    EXPECT_FALSE(response.HasOverlappedHitbox);
    // This pass runs while the source is still on and drops the projectile that entered before.
    toggled.hitbox->OnFixedUpdate();
    off = false;
    // With the source off again, a projectile still being tracked would now get its exit; the
    // single enter in the record shows that it was gone.
    toggled.hitbox->OnFixedUpdate();
    EXPECT_EQ(toggled.receiver->calls, std::vector<std::string>{"enter damage 10"});

    // The component switched off: what was inside hears its exit first, so
    // a receiver that started something on enter can end it.
    Target disabled = MakeTarget(EDesignTimeFaction::Enemy);
    disabled.hitbox->Network_OnOverlapHitbox(GuidOf(2), *context, {Damage(20)});
    disabled.hitbox->OnFixedUpdate();
    // The exit is sent at the switch, with the data last reported, and no pass is needed for it.
    disabled.hitbox->SetEnabled(false);
    disabled.hitbox->SetEnabled(true);
    // The same id is reported once more and enters as a new projectile, because the switch cleared
    // the tracking.
    disabled.hitbox->Network_OnOverlapHitbox(GuidOf(2), *context, {Damage(21)});
    disabled.hitbox->OnFixedUpdate();
    const std::vector<std::string> expected = {"enter damage 20", "exit damage 20", "enter damage 21"};
    EXPECT_EQ(disabled.receiver->calls, expected);
}

// Counts the adaptations, so a refused hit shows it adapted nothing.
class CountingData final : public IProjectileActionData {
public:
    // Holds a reference, so the counter must outlive this object and the copies made from it.
    explicit CountingData(int& adapted) : _adapted(adapted) {}
    EHitHeight HitHeight() const override { return EHitHeight::MID; }
    // Every relationship matches, and so does MID with every height. A refusal in the test
    // therefore cannot come from the matching of height or faction.
    TargetRelationship GetTargetRelationship() const override { return {1, 1, 1}; }
    bool TargetSameFaction() const override { return false; }
    std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(HitboxCallbacks*, ProjectileContext&,
                                                                       ProjectileNetworkData&,
                                                                       ProjectileBase&) override {
        ++_adapted;
        // The new object shares the counter, so adapting it in turn would be counted too.
        return std::make_shared<CountingData>(_adapted);
    }

private:
    int& _adapted;
};

// Each refusal must come before the data is adapted to the target, which the shared counter shows
// by staying at 0.
TEST_F(HitFixture, InactiveTargetsOwnHitboxesAndMissingDataAreRefusedBeforeAnyAdapting) {
    int adapted = 0;
    const ProjectileActionDataList list = {std::make_shared<CountingData>(adapted)};
    ProjectileNetworkData record;

    Target inactive = MakeTarget(EDesignTimeFaction::Enemy);
    inactive.hitbox->gameObject()->SetActive(false);
    // No projectile is passed. The refusal comes before one is needed, as it does in the calls
    // below.
    EXPECT_FALSE(HitUtility::Network_ProcessHit(*context, record, nullptr, inactive.hitbox, &list, false)
                     .HasOverlappedHitbox);

    Target own = MakeTarget(EDesignTimeFaction::Player);
    // The shooter's own hitbox would match the data, since friendly targets are accepted; only
    // this list keeps the shot from hitting it.
    spawner->SetHitboxCallbacksList({own.hitbox});
    EXPECT_FALSE(HitUtility::Network_ProcessHit(*context, record, nullptr, own.hitbox, &list, true)
                     .HasOverlappedHitbox);
    EXPECT_EQ(adapted, 0);

    loom::ScopedLogCapture log;
    Target target = MakeTarget(EDesignTimeFaction::Enemy);
    // A null list is refused with an error in the log instead of being read. The target itself is
    // active, hostile and not the shooter's own.
    EXPECT_FALSE(HitUtility::Network_ProcessHit(*context, record, nullptr, target.hitbox, nullptr, false)
                     .HasOverlappedHitbox);
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error, "HitUtility.Network_ProcessHit: actionDataList is null!"));
}

// The hit path's borrowed lists: a hit made from inside another (a receiver
// whose reaction shoots) borrows a list of its own, never the one its caller
// is still walking, and a list comes back empty with its room kept.
TEST(HitLists, ABorrowedListIsItsCallersAloneAndComesBackEmptyWithItsRoom) {
    // Remembers where the outer list kept its values, to recognise that memory once it is borrowed
    // again.
    const int* outerRoom = nullptr;
    {
        ScratchList<int> outer;
        outer->assign({1, 2, 3});
        outerRoom = outer->data();
        {
            ScratchList<int> inner;
            EXPECT_TRUE(inner->empty());
            // The outer list is still held, so the inner one must have memory of its own; sharing
            // it would overwrite 1, 2, 3 with 7, 8.
            EXPECT_NE(inner->data(), outer->data());
            inner->assign({7, 8});
            {
                ScratchList<int> deepest;
                EXPECT_TRUE(deepest->empty());
                deepest->push_back(9);
            }
            // Checked after the deepest list has gone back, so returning one list must not disturb
            // another that is still in use.
            EXPECT_EQ(*inner, (std::vector<int>{7, 8}));
        }
        EXPECT_EQ(*outer, (std::vector<int>{1, 2, 3}));
    }
    // The lists handed back are borrowed again, emptied, before any new one.
    ScratchList<int> again;
    EXPECT_TRUE(again->empty());
    // The outer list held three values and the inner one two, so room for two shows that the
    // memory was kept and not released.
    EXPECT_GE(again->capacity(), 2u);
    ScratchList<int> second;
    ScratchList<int> third;
    // All three lists are held at the same time, so between them they take up the three handed
    // back. The check accepts any order of reuse.
    const bool outersRoomCameBack =
        again->data() == outerRoom || second->data() == outerRoom || third->data() == outerRoom;
    EXPECT_TRUE(outersRoomCameBack);
}

// The hits of a shot are delivered in a sorted order that equal keys keep
// from the query: the short sort must agree with std::stable_sort, on both
// sides of where it hands over to it.
TEST(HitOrder, TheShortSortKeepsEqualKeysInTheirOrderLikeTheStableSort) {
    // A fixed seed gives the same items on every run, so a failure can be repeated.
    std::mt19937 draws(5);
    // Covers empty and single-item ranges, small ones, and the sizes just below, at and above 32.
    for (const size_t n : {0u, 1u, 2u, 3u, 8u, 31u, 32u, 33u, 64u}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::pair<int, size_t>> items;
            // With only four keys, ties are frequent: five items already hold at least one. The
            // second value is the starting index and shows whether equal keys kept their order.
            for (size_t i = 0; i < n; ++i) items.emplace_back(static_cast<int>(draws() % 4), i);
            auto expected = items;
            // Compares the key alone, while the check below compares whole pairs, so equal keys in
            // swapped order count as a failure.
            auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
            std::stable_sort(expected.begin(), expected.end(), less);
            StableSortFew(items.begin(), items.end(), less);
            EXPECT_EQ(items, expected) << n << " items, round " << round;
        }
    }
}

// The small health of a test target.
class TestHealth final : public Agents::HealthCallbacks {
public:
    int32_t hp = 100;
    int32_t CurrentHP() const override { return hp; }
    int32_t BaseMaxHP() const override { return 100; }
    int32_t RuntimeMaxHP() const override { return 100; }
    bool IsDamageable() const override { return true; }
    bool IsDead() const override { return hp <= 0; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    // Takes off FinalPotency alone, with no attack stat or multiplier, so the expected health is
    // plain arithmetic. Neither damage nor healing is clamped.
    void Network_DealDamage(const DamageActionData& damage) override { hp -= damage.FinalPotency; }
    void Network_Heal(int32_t value) override { hp += value; }
    void Network_SetBaseMaxHP(int32_t) override {}
    void Network_SetCurrentHP(int32_t value) override { hp = value; }
    void Network_SetDamageable(bool) override {}
};

// One hit carries four kinds of data, and each receiver must act on its own kind once, although
// every receiver hears all of them on enter and again on exit.
TEST_F(HitFixture, ReceiversApplyDamageHealAndKnockbackOnceOnEnter) {
    Target target = MakeTarget(EDesignTimeFaction::Enemy);
    TestHealth health;
    auto* healthReceiver = target.hitbox->gameObject()->AddComponent<HealthHitboxReceiver>();
    // The receiver asks for the health through this function. It refers to a local of the test,
    // which lives until the last hit has been delivered.
    healthReceiver->HealthGetter = [&] { return static_cast<Agents::IHealth*>(&health); };
    auto* knockbackReceiver = target.hitbox->gameObject()->AddComponent<KnockbackHitboxReceiver>();
    std::vector<loom::Vector3> pushes;
    knockbackReceiver->OnKnockback = [&](loom::Vector3 force, float, float) { pushes.push_back(force); };
    target.hitbox->AddCallback(healthReceiver);
    target.hitbox->AddCallback(knockbackReceiver);

    auto heal = std::make_shared<HealActionData>();
    heal->Match.TargetRelationship = {0, 1, 0};
    heal->HealAmount = 4;
    auto knockback = std::make_shared<KnockbackActionData>();
    knockback->Match.TargetRelationship = {0, 1, 0};
    // The hit is reported straight to the hitbox, so this vector reaches the receiver as it is set
    // here.
    knockback->ForceVector = {3, 0, 0};
    auto impact = std::make_shared<ImpactActionData>();
    impact->Match.TargetRelationship = {0, 1, 0};
    // The impact makes enter and exit arrive inside this call; the pass after it must add nothing.
    target.hitbox->Network_OnOverlapHitbox(GuidOf(1), *context, {Damage(34), heal, knockback, impact});
    target.hitbox->OnFixedUpdate();
    // 100 - 34 + 4 is 70. Acting on the exit as well would give 40.
    EXPECT_EQ(health.hp, 100 - 34 + 4);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_FLOAT_EQ(pushes[0].x, 3.0f);

    // Contact damage without a projectile goes through the default record.
    InstallDefaultDamageRecords();
    // The default records must be installed before this call. The 10 comes off the 70 left by the
    // hit.
    Agents::DamageRecords::DealDefaultDamage(health, 10, EAttribute::Occult);
    EXPECT_EQ(health.hp, 60);
}

// Records the knockback force each hit hands it, on enter and on exit.
class PushRecorder final : public loom::Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(PushRecorder)
    std::vector<std::string> calls;
    void OnEnterHitbox(IProjectileActionData& data) override { Record("enter", data); }
    void OnExitHitbox(IProjectileActionData& data) override { Record("exit", data); }

private:
    // Data other than knockback is skipped. The force is rounded to whole numbers, so tiny float
    // errors, and a negative zero, do not show in the text.
    void Record(const char* what, const IProjectileActionData& data) {
        if (auto* push = dynamic_cast<const KnockbackActionData*>(&data)) {
            calls.push_back(std::string(what) + " push " + std::to_string(std::lround(push->ForceVector.x)) +
                            "," + std::to_string(std::lround(push->ForceVector.y)));
        }
    }
};

// One shot over four targets around it: each hears a knockback away from
// the shot, its own, on enter and again when the shot leaves, though all
// four keep the shot's values at once while it is inside; and so again on
// the next pass, once those values were let go.
TEST_F(HitFixture, EachTargetKeepsItsOwnKnockbackWhileTheOthersKeepTheirs) {
    // A live projectile is needed here because ProcessHit adapts the knockback to each target,
    // unlike the tests that report to the hitbox directly.
    auto* shot = loom::GameObject::Create("Shot")->AddComponent<Testing::TestKind>();
    auto knockback = std::make_shared<KnockbackActionData>();
    // Accepts every relationship, so the missing spawner, and with it the missing faction, does
    // not decide these hits.
    knockback->Match.TargetRelationship = {1, 1, 1};
    knockback->KnockbackType = EKnockbackType::Explode;
    knockback->Force = 3.0f;
    const ProjectileActionDataList list = {Damage(7, {1, 1, 1}), knockback};
    // A shot of no spawner (a spawner's shots need it spawned on a runner).
    ProjectileContext shotContext(nullptr, 0, nullptr);
    ProjectileNetworkData record;  // fired at the origin, standing still
    record.SetIsActive(true);
    // Four sides of the shot at the origin. An explosion pushes along the line from the shot to
    // the target, so (0, 5, 0) gives the unit vector (0, 1, 0) times the force 3, which is "0,3"
    // in the list below.
    const loom::Vector3 places[] = {{5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, {0, -5, 0}};
    const char* forces[] = {"3,0", "0,3", "-3,0", "0,-3"};
    std::vector<Target> targets;
    std::vector<PushRecorder*> pushes;
    for (const loom::Vector3& at : places) {
        Target target = MakeTarget(EDesignTimeFaction::Enemy);
        target.hitbox->transform()->SetPosition(at);
        pushes.push_back(target.hitbox->gameObject()->AddComponent<PushRecorder>());
        target.hitbox->AddCallback(pushes.back());
        targets.push_back(target);
    }
    // The second round uses the same shot, list and targets, so values taken up again after the
    // first round must not carry an old force.
    for (int pass = 0; pass < 2; ++pass) {
        // All four hits are processed before any target runs its pass. If they shared one adapted
        // object, every target would hear the last force, "0,-3".
        for (const Target& target : targets) {
            EXPECT_TRUE(HitUtility::Network_ProcessHit(shotContext, record, shot, target.hitbox, &list, false)
                            .HasOverlappedHitbox);
        }
        // Two passes with no report between them: the first delivers the enters, the second the
        // exits.
        for (const Target& target : targets) target.hitbox->OnFixedUpdate();  // all enter
        for (const Target& target : targets) target.hitbox->OnFixedUpdate();  // all leave
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string push = std::string(" push ") + forces[i];
        const std::vector<std::string> once = {"enter" + push, "exit" + push};
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(pushes[i]->calls, twice) << "target " << i;
        // The plain receiver on the same hitbox hears the damage and then the knockback, which it
        // calls "other", in the order of the list.
        const std::vector<std::string> damage = {"enter damage 7", "enter other",    "exit damage 7",
                                                 "exit other",     "enter damage 7", "enter other",
                                                 "exit damage 7",  "exit other"};
        EXPECT_EQ(targets[i].receiver->calls, damage) << "target " << i;
    }
    // The template's own knockback is left as it was.
    EXPECT_EQ(knockback->ForceVector, loom::Vector3());
}

// Builds a player from its template and checks that its hitbox is wired to that player's own
// health, knockback and buffs.
TEST_F(HitFixture, PlayerTemplatesGetHitboxCallbacksWithHealthAndKnockbackReceivers) {
    // Must come before the template is registered and instantiated, as the receivers are added
    // while the player is built.
    InstallPlayerHitboxReceivers();
    Agents::RegisterAgentTemplates();
    loom::GameObject* player = loom::Instantiate(std::string(Agents::MissionPlayerTemplate));
    // The hook is global; clearing it keeps these receivers out of players that later tests build.
    Agents::PlayerHitboxExtension = nullptr;
    ASSERT_NE(player, nullptr);
    loom::Transform* hitbox = player->transform()->Find("Hitbox");
    ASSERT_NE(hitbox, nullptr);
    auto* callbacks = hitbox->gameObject()->GetComponent<HitboxCallbacks>();
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->Faction(), factions->GetFaction(EDesignTimeFaction::Player));
    HealthHitboxReceiver* health = nullptr;
    KnockbackHitboxReceiver* knockback = nullptr;
    // The lookup fills the typed pointer when a callback of that type is on the hitbox, and both
    // pointers are used further down.
    EXPECT_TRUE(callbacks->TryGetCallback(health));
    EXPECT_TRUE(callbacks->TryGetCallback(knockback));
    // The same object, not an equal one: damage on the hitbox must change the health the agent
    // itself reads.
    EXPECT_EQ(health->HealthGetter(), player->GetComponent<Agents::PlayerAgent>()->GetHealth());
    // A push reaches the player's knockback without a running simulation.
    knockback->OnKnockback({1, 0, 0}, 0.2f, 0.1f);
    // A projectile's record reaches the player's damage formula (an enemy's
    // default record, no map scaling: the potency as it stands); an immune
    // player ignores damage but still takes heals.
    auto& hp = player->GetComponent<Agents::PlayerAgent>()->PlayerHealth();
    // A known start for the sums below: 500 - 34 is 466, the second hit is ignored, and 466 + 4 is
    // 470.
    hp.InitHealth(500, 500);
    health->OnEnterHitbox(*Damage(34));
    EXPECT_EQ(hp.CurrentHP(), 466);
    hp.AddImmunity(1);
    // The same damage as before, so only the immunity can explain that it has no effect.
    health->OnEnterHitbox(*Damage(34));
    HealActionData heal;
    heal.HealAmount = 4;
    health->OnEnterHitbox(heal);
    EXPECT_EQ(hp.CurrentHP(), 470);
    // The player's buffs sit on its root and take the add-buff data of the
    // hitbox's hits.
    auto* buffs = player->GetComponent<Quillmoor::CharacterBuffController>();
    ASSERT_NE(buffs, nullptr);
    EXPECT_TRUE(buffs->isPlayer);
    EXPECT_EQ(buffs->agent.Get(), player->GetComponent<Agents::PlayerAgent>());
    Quillmoor::CharacterBuffController* received = nullptr;
    EXPECT_TRUE(callbacks->TryGetCallback(received));
    // The controller found through the hitbox must be the one on the player's root, or buffs from
    // hits would land on a different object.
    EXPECT_EQ(received, buffs);
}

// ---- the data ----

TEST(DamageActionData, DeterministicRandomRange) {
    // The result is the low end plus the remainder of the seed by the width, with the high end
    // left out: in 33 to 37 the width is 4, so 101 leaves 1 and gives 34, and 4 wraps round to 33.
    // Equal ends would mean a division by zero, so such ranges are answered without it.
    struct Case {
        int32_t seed, low, high, expected;
    } cases[] = {
        {101, 33, 37, 34}, {0, 33, 37, 33},  {3, 33, 37, 36},
        {4, 33, 37, 33},   {-1, 33, 37, 32},  // the remainder keeps the seed's sign
        {9, 35, 35, 35},   {9, 35, 30, 35},   // empty ranges give the low end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DamageActionData::DeterministicRandomRange(c.seed, c.low, c.high), c.expected)
            << c.seed << " in [" << c.low << ", " << c.high << ")";
    }
}

// The roll depends on the spawn tick and the fields alone, so the same tick gives the same damage
// wherever it is worked out.
TEST(DamageActionData, TheRollIsSeededByTheSpawnTickThenOffsetAndMultiplied) {
    DamageActionData base;
    base.BasePotency = 35;
    // 5 percent of 35 is 1.75, which counts as 2. The range is therefore 33 up to but not
    // including 37, and the tick modulo 4 picks the value.
    base.PotencyFluctuation = 0.05f;
    for (int32_t tick : {100, 101, 102, 103, 104}) {
        EXPECT_EQ(base.UpdateOnSpawn(tick, nullptr, 0, 1.0f).FinalPotency, 33 + tick % 4) << tick;
    }
    const DamageActionData boosted = base.UpdateOnSpawn(101, nullptr, 5, 1.5f);
    // Tick 101 rolls 34 and the offset of 5 is added to it. The multiplier is kept in a field of
    // its own and is not worked into the potency, which would otherwise be higher than 39.
    EXPECT_EQ(boosted.FinalPotency, 34 + 5);
    EXPECT_FLOAT_EQ(boosted.FinalDamageMultiplier, 1.5f);

    base.PotencyFluctuation = 0.0f;
    // Without fluctuation the range is empty and gives its low end, the base potency, at any tick.
    EXPECT_EQ(base.UpdateOnSpawn(12345, nullptr, 0, 1.0f).FinalPotency, 35);

    base.BasePotency = 1;
    base.PotencyFluctuation = 2.0f;  // F = 2: low clamps to 0, high is 3
    // The range 0 to 3 has three values, so the rolls run 0, 1, 2 and start again at tick 3.
    for (int32_t tick = 0; tick < 6; ++tick)
        EXPECT_EQ(base.UpdateOnSpawn(tick, nullptr, 0, 1.0f).FinalPotency, tick % 3);

    base.UseStandaloneAttackStat = true;
    // With the flag set, the attack stat comes from the data's own field; no other source is
    // passed in here.
    base.StandaloneAttackStat = 7.5f;
    EXPECT_FLOAT_EQ(base.UpdateOnSpawn(0, nullptr, 0, 1.0f).FinalAttackStat, 7.5f);
}

TEST(DamageActionData, DefaultsHitHostilesAtEveryHeight) {
    const DamageActionData data = DamageActionData::CreateWithDefaults(50, EAttribute::Tech);
    // MID is the height that matches every hitbox, as the height matrix shows.
    EXPECT_EQ(data.HitHeight(), EHitHeight::MID);
    EXPECT_EQ(data.GetTargetRelationship().Hostile, 1);
    // Both flags are added up to check in one line that neither is set.
    EXPECT_EQ(data.GetTargetRelationship().Friendly + data.GetTargetRelationship().Neutral, 0);
    EXPECT_FALSE(data.TargetSameFaction());
    EXPECT_EQ(data.FinalPotency, 50);
    EXPECT_FLOAT_EQ(data.FinalDamageMultiplier, 1.0f);
    // The default instigator is a real object with id 0 and an attack stat of 0, so code that
    // reads it needs no null check for this data.
    ASSERT_NE(data.DamageInstigator, nullptr);
    EXPECT_EQ(data.DamageInstigator->ObjectID(), 0u);
    EXPECT_FLOAT_EQ(data.DamageInstigator->AttackStat()->GetAttackStat(EAttribute::Tech), 0.0f);
}

TEST(KnockbackActionData, ForceVectors) {
    using V = loom::Vector3;
    // A push follows the fire direction and ignores both positions: (0, 2, 0) is brought to unit
    // length and times 3 gives (0, 3, 0). An explosion goes from origin to target and ignores the
    // fire direction. Where the direction has no length, or the type is unknown, the force is
    // zero.
    struct Case {
        EKnockbackType type;
        V fire, origin, target, expected;
    } cases[] = {
        {EKnockbackType::Push, V(0, 2, 0), V(5, 5, 0), V(9, 9, 0), V(0, 3, 0)},
        {EKnockbackType::Push, V(), V(0, 0, 0), V(1, 0, 0), V()},  // no fire direction
        {EKnockbackType::Explode, V(0, 1, 0), V(1, 1, 0), V(1, 5, 0), V(0, 3, 0)},
        {EKnockbackType::Explode, V(0, 1, 0), V(2, 2, 0), V(2, 2, 0), V()},  // origin on the target
        {static_cast<EKnockbackType>(9), V(1, 0, 0), V(), V(1, 0, 0), V()},
    };
    for (const auto& c : cases) {
        KnockbackActionData data;
        data.KnockbackType = c.type;
        data.Force = 3.0f;
        // The update returns new data and the force is read from that.
        const V force = data.Network_UpdateDataOnHit(c.fire, c.origin, c.target).ForceVector;
        EXPECT_NEAR(force.x, c.expected.x, 1e-5f) << static_cast<int>(c.type);
        EXPECT_NEAR(force.y, c.expected.y, 1e-5f) << static_cast<int>(c.type);
    }
    // The error below is expected, so it is kept off the console while the capture still records
    // it.
    loom::Log::SetStderrEnabled(false);
    loom::ScopedLogCapture log;
    KnockbackActionData negative;
    negative.KnockbackDuration = -1.0f;
    negative.StunDuration = 0.25f;
    // Only the negative duration is replaced, by 0; the valid stun duration of 0.25 passes through
    // unchanged.
    const KnockbackActionData clamped = negative.Network_UpdateDataOnHit({1, 0, 0}, {}, {});
    EXPECT_FLOAT_EQ(clamped.KnockbackDuration, 0.0f);
    EXPECT_FLOAT_EQ(clamped.StunDuration, 0.25f);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "is less than 0! Setting to fallback values..."));
    // This test has no fixture to turn the output back on, so it does so itself.
    loom::Log::SetStderrEnabled(true);
}

TEST(ImpactActionData, TheSpawnKeyWrapsIn32Bits) {
    EXPECT_EQ(ImpactActionData::ImpactPredictionKey(2, 10, 7), (2u + 10u - 1u) * 7u);
    // 1 + 0xFFFFFFFF - 1 is 0xFFFFFFFF, and three times that wraps to 0xFFFFFFFD. The expected
    // values are unsigned too, so they wrap in the same way.
    EXPECT_EQ(ImpactActionData::ImpactPredictionKey(1, 0xFFFFFFFFu, 3), (0xFFFFFFFFu) * 3u);
    // No player: the raw value −1 enters as is.
    EXPECT_EQ(ImpactActionData::ImpactPredictionKey(-1, 5, 2), 6u);
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
