// The buff controller over the real networking layer: the rules of adding
// and removing, an instance's life in ticks, the ids of boolean states, and
// a host and a predicting client that both show and run a buff a hit gave.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "combat/tests/BuffTestKit.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"

namespace Quillmoor {
namespace {

using BuffTesting::BuffFixture;
using BuffTesting::HitDriver;
using BuffTesting::Probe;
using BuffTesting::RecordingEffect;
using BuffTesting::TestBuffAgent;
using loom::net::GameMode;
using loom::net::testing::Peer;

std::shared_ptr<Core::Projectiles::AddBuffActionData> AddBuffData(std::vector<BuffData*> buffs) {
    auto data = std::make_shared<Core::Projectiles::AddBuffActionData>();
    data->BuffsToAdd = std::make_shared<const std::vector<BuffData*>>(std::move(buffs));
    return data;
}

struct SoloBuffs : BuffFixture {
    void SetUp() override {
        ASSERT_TRUE(Start(solo, GameMode::Single).ok);
        object = solo.runner->Spawn("BuffAgent");
        Frames(1);
        controller = object->GetComponent<CharacterBuffController>();
        agent = object->GetComponent<TestBuffAgent>();
    }
    int32_t Tick() const { return solo.runner->tick(); }
    void RunUntil(int32_t tick) {
        for (int i = 0; i < 2000 && solo.runner->tick() < tick; ++i) Frames(1);
    }

    Peer& solo = MakePeer("Solo");
    loom::net::NetworkObject* object = nullptr;
    CharacterBuffController* controller = nullptr;
    TestBuffAgent* agent = nullptr;
};

TEST_F(SoloBuffs, AddingFollowsCapacityStackingLevelAndCategoryRules) {
    EXPECT_EQ(controller->wordCount(), 232);
    RecordingEffect forever;
    forever._effectDuration = EffectSO::UNLIMITED_DURATION;
    BuffData* filler = AddBuff(10, true, {&forever});
    filler->_maxStackCount = 32;
    BuffData* marker = AddBuff(9, false, {&forever});

    // Capacity: the 33rd is refused, even as a replacement; a removal makes room.
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(controller->Network_TryAddBuff(filler, 1)) << i;
    ASSERT_TRUE(controller->Network_TryAddBuff(marker, 1));
    EXPECT_FALSE(controller->Network_TryAddBuff(filler, 1));
    EXPECT_TRUE(log->Contains(
        loom::LogLevel::Error,
        "Reached max buff count! Current count: 32, max count: 32, Unable to add more buffs to"));
    EXPECT_FALSE(controller->Network_TryAddBuff(marker, 2));
    EXPECT_EQ(controller->Network_GetBuffCount(9), 1);
    controller->Network_TryRemoveBuff(10);
    EXPECT_TRUE(controller->Network_TryAddBuff(filler, 1));
    controller->Network_RemoveAllBuffs();
    EXPECT_EQ(controller->NetworkBuffs().size(), 0u);

    // Stacking: four records of their own, the fifth refused.
    std::set<std::string> guids;
    for (int level = 1; level <= 4; ++level) {
        loom::Guid guid;
        ASSERT_TRUE(controller->Network_TryAddBuff(rootedBuff, level, guid));
        guids.insert(guid.ToString());
    }
    EXPECT_EQ(guids.size(), 4u);
    loom::Guid refused = loom::Guid::NewGuid();
    EXPECT_FALSE(controller->Network_TryAddBuff(rootedBuff, 1, refused));
    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Buff Rooted has reached max stack amount 4!"));
    EXPECT_EQ(controller->Network_GetBuffCount(5), 4);
    // Removing by id takes the oldest (level 1).
    controller->Network_TryRemoveBuff(5);
    BuffRuntimeData first;
    ASSERT_TRUE(controller->Network_TryGetFirstExistingBuffRuntimeData(5, first));
    EXPECT_EQ(first.Level(), 2);

    // Levels: 0 passes with its error (even when warnings are ignored); 256 and -1 fail.
    const struct {
        int32_t level;
        bool ignoreWarning;
        bool admitted;
        const char* message;
    } levels[] = {
        {0, true, true, "Level does not start from 0! Should start from 1!"},
        {1, false, true, nullptr},
        {255, false, true, nullptr},
        {256, false, false, "Level (256) is larger than 255 or smaller than 0! Returning false..."},
        {-1, false, false, "Level (-1) is larger than 255 or smaller than 0! Returning false..."},
        {300, true, false, nullptr},
    };
    for (const auto& c : levels) {
        loom::ScopedLogCapture lines;
        EXPECT_EQ(controller->Network_CanAddBuff(marker, c.level, c.ignoreWarning), c.admitted) << c.level;
        if (c.message)
            EXPECT_TRUE(lines->Contains(loom::LogLevel::Error, c.message)) << c.level;
        else
            EXPECT_TRUE(lines->Records().empty()) << c.level;
    }

    // A present buff that refuses a category turns new buffs of it away silently.
    BuffData* occupy = AddBuff(11, false, {&forever});
    occupy->_buffCategories = {EBuffCategory::OccupyPlayer};
    occupy->_undesiredBuffCategories = {EBuffCategory::OccupyPlayer};
    BuffData* occupyToo = AddBuff(12, false, {&forever});
    occupyToo->_buffCategories = {EBuffCategory::OccupyPlayer};
    ASSERT_TRUE(controller->Network_TryAddBuff(occupy, 1));
    {
        loom::ScopedLogCapture lines;
        EXPECT_FALSE(controller->Network_TryAddBuff(occupyToo, 1));
        EXPECT_TRUE(lines->Records().empty());
    }
    EXPECT_TRUE(controller->IsContainingAnUndesiredBuffCategory(
        std::vector<EBuffCategory>{EBuffCategory::OccupyPlayer}));
    EXPECT_FALSE(controller->Network_TryAddBuff(nullptr, 1));

    // Ids by number: an unknown one, or one past a byte, adds the default buff.
    controller->Network_RemoveAllBuffs();
    for (int32_t id : {5, 42, 261, -3}) EXPECT_TRUE(controller->Network_TryAddBuff(id)) << id;
    EXPECT_EQ(controller->Network_GetBuffCount(5), 1);
    EXPECT_EQ(controller->Network_GetBuffCount(1), 1);  // not stackable: one default buff
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "DataManager.Cannot find buff with ID 261! Returning DefaultBuff instead..."));
}

TEST_F(SoloBuffs, AReplacedBuffExitsBeforeItsSuccessorEntersAndRemovalsFindTheirInstance) {
    RecordingEffect forever;
    forever._effectDuration = EffectSO::UNLIMITED_DURATION;
    BuffData* marker = AddBuff(9, false, {&forever});
    loom::Guid old, fresh;
    ASSERT_TRUE(controller->Network_TryAddBuff(marker, 1, old));
    ASSERT_TRUE(controller->Network_TryAddBuff(marker, 2, fresh));
    EXPECT_NE(old, fresh);
    EXPECT_EQ(controller->Network_GetBuffCount(9), 1);
    const std::string t = "@" + std::to_string(Tick());
    EXPECT_EQ(forever.log[solo.runner.Get()],
              (std::vector<std::string>{"enter" + t + " L1", "exit" + t + " L1", "enter" + t + " L2"}));
    EXPECT_TRUE(controller->Network_HasBuffInstance(fresh));
    EXPECT_FALSE(controller->Network_HasBuffInstance(old));

    // Unknown instances and an empty list change nothing and say nothing.
    const size_t lines = log->Records().size();
    controller->Network_TryRemoveBuffInstance(old);
    EXPECT_EQ(controller->Network_GetBuffCount(9), 1);
    controller->Network_TryRemoveBuffInstance(fresh);
    EXPECT_FALSE(controller->Network_HasBuff(9));
    controller->Network_RemoveAllBuffs();
    EXPECT_EQ(log->Records().size(), lines);

    // A hit's add-buff data adds each of its buffs at level 1; other data is ignored.
    controller->OnEnterHitbox(*AddBuffData({rootedBuff, nullptr, marker}));
    Core::Projectiles::HealActionData heal;
    controller->OnEnterHitbox(heal);
    EXPECT_EQ(controller->NetworkBuffs().size(), 2u);

    // Death: the listed buffs go one instance per entry, then the health's
    // death takes the rest, their running effects exiting.
    controller->Network_TryAddBuff(rootedBuff, 1);
    controller->_buffsToRemoveOnDeath = {rootedBuff};
    controller->Network_TryRemoveBuffsOnDeath();
    EXPECT_EQ(controller->Network_GetBuffCount(5), 1);
    EXPECT_TRUE(agent->IsImmobile());
    agent->GetHealth()->Server_OnAgentDead()(agent);
    EXPECT_TRUE(controller->NetworkBuffs().empty());
    EXPECT_FALSE(agent->IsImmobile());
    EXPECT_EQ(forever.log[solo.runner.Get()].back(), "exit@" + std::to_string(Tick()) + " L1");
}

TEST_F(SoloBuffs, ATwoSecondBuffExitsOnItsExitTickAndIsRemovedTheTickAfterWithoutASecondExit) {
    const int32_t at = Tick() + 3;
    HitDriver::at = at;
    HitDriver::data = AddBuffData({rootedBuff});
    RunUntil(at + 125);
    EXPECT_EQ(recording.log[solo.runner.Get()],
              (std::vector<std::string>{"enter@" + std::to_string(at) + " L1",
                                        "exit@" + std::to_string(at + 120) + " L1"}));
    EXPECT_GE(Probe::samples[solo.runner.Get()].size(), 125u);
    for (const Probe::Sample& s : Probe::samples[solo.runner.Get()]) {
        if (s.tick < at) continue;
        EXPECT_EQ(s.count, s.tick <= at + 120 ? 1 : 0) << s.tick;
        EXPECT_EQ(s.immobile, s.tick < at + 120) << s.tick;
    }
    EXPECT_FALSE(log->Contains("Current tick == exit tick!"));
    // Its mirror came and went once; a player publishes a HUD event each time.
    EXPECT_TRUE(controller->LocalBuffs().empty());

    // A buff of unlimited duration stays.
    RecordingEffect forever;
    forever._effectDuration = EffectSO::UNLIMITED_DURATION;
    controller->Network_TryAddBuff(AddBuff(9, false, {&forever}), 1);
    RunUntil(Tick() + 300);
    EXPECT_TRUE(controller->Network_HasBuff(9));
}

// Two instances added in one tick hold distinct Immobile ids: the first to
// go leaves the agent immobile until the second ends.
TEST_F(SoloBuffs, TwoImmobilisingInstancesAddedInOneTickKeepTheAgentImmobileUntilTheSecondEnds) {
    const int32_t at = Tick() + 2;
    HitDriver::at = at;
    HitDriver::data = AddBuffData({rootedBuff, rootedBuff});
    RunUntil(at + 30);
    EXPECT_EQ(controller->Network_GetBuffCount(5), 2);
    EXPECT_EQ(agent->_immobileIds.Count(), 2);
    controller->Network_TryRemoveBuff(5);
    EXPECT_TRUE(agent->IsImmobile());
    RunUntil(at + 119);
    EXPECT_TRUE(agent->IsImmobile());
    RunUntil(at + 121);
    EXPECT_FALSE(agent->IsImmobile());
    EXPECT_FALSE(log->Contains("CurrentIDs already contains"));
    EXPECT_FALSE(log->Contains("CurrentIDs does not contain"));
}

// Two instances of a buff with a visual share it: it stays while either is
// on the agent and goes with the last.
TEST_F(SoloBuffs, StackedInstancesOfABuffKeepTheirVisualUntilTheLastGoes) {
    Template("BuffSparkle", [](loom::GameObject&) {});
    rootedBuff->_buffVfx.key = "BuffSparkle";
    auto* visuals = object->gameObject()->AddComponent<CharacterBuffVisualController>();
    visuals->_characterBuffController = controller;
    visuals->_buffVfxParent = object->gameObject()->transform();
    Frames(1);
    loom::Guid first, second;
    ASSERT_TRUE(controller->Network_TryAddBuff(rootedBuff, 1, first));
    ASSERT_TRUE(controller->Network_TryAddBuff(rootedBuff, 1, second));
    Frames(2);
    ASSERT_EQ(controller->Network_GetBuffCount(5), 2);
    ASSERT_EQ(visuals->BuffVfxList.count(5), 1u);
    loom::GameObject* shown = visuals->BuffVfxList[5];
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeSelf());

    controller->Network_TryRemoveBuffInstance(first);
    Frames(2);
    ASSERT_EQ(controller->Network_GetBuffCount(5), 1);
    ASSERT_EQ(visuals->BuffVfxList.count(5), 1u) << "the other instance still holds the visual";
    EXPECT_EQ(visuals->BuffVfxList[5], shown);
    EXPECT_TRUE(shown->activeSelf());

    controller->Network_TryRemoveBuffInstance(second);
    Frames(2);
    EXPECT_EQ(controller->Network_GetBuffCount(5), 0);
    EXPECT_EQ(visuals->BuffVfxList.count(5), 0u) << "the last instance took the visual with it";

    // A new instance shows it again.
    ASSERT_TRUE(controller->Network_TryAddBuff(rootedBuff, 1));
    Frames(2);
    EXPECT_EQ(visuals->BuffVfxList.count(5), 1u);
}

// A host and a client that has input authority over the agent and predicts
// the hit: both run the buff's effects and both mirror it.
struct HostAndClientBuffs : BuffFixture {
    void StartPeers() {
        net.SetConditions({0.05, 0.01, 0.0});
        ASSERT_TRUE(Start(host, GameMode::Host).ok);
        client.runner->SetProvideInput(true);
        ASSERT_TRUE(Start(client, GameMode::Client).ok);
        id = host.runner->Spawn("BuffAgent", {}, loom::Quaternion::identity(), client.runner->localPlayer())
                 ->id();
        Frames(60);
        for (Peer* p : {&host, &client}) {
            CharacterBuffController* c = ControllerOn(*p, id);
            ASSERT_NE(c, nullptr);
            c->Local_OnBuffAdded.Connect(
                [this, p](BuffData* b) { mirrors[p].push_back("+" + b->assetName); });
            c->Local_OnBuffRemoved.Connect(
                [this, p](BuffData* b) { mirrors[p].push_back("-" + b->assetName); });
        }
        hudEvents = 0;
        MessageHubSingleton::Instance()->Subscribe<UpdateBuffUIEvent>([this](const UpdateBuffUIEvent& e) {
            ++hudEvents;
            lastHud = e.PropsList.size();
        });
    }
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
    loom::net::NetworkId id = 0;
    std::map<Peer*, std::vector<std::string>> mirrors;
    int hudEvents = 0;
    size_t lastHud = 0;
};

TEST_F(HostAndClientBuffs, ABuffFromAHitShowsOnBothPeersRunsOnBothAndIsGoneAtTheSameTick) {
    StartPeers();
    const int32_t at = client.runner->tick() + 20;
    HitDriver::at = at;
    HitDriver::data = AddBuffData({rootedBuff});
    for (int i = 0; i < 400 && host.runner->tick() < at + 140; ++i) {
        Frames(1);
        if (host.runner->tick() == at + 60) {
            // Both peers mirror the record the hit added, with the host's GUIDs.
            CharacterBuffController* onHost = ControllerOn(host, id);
            CharacterBuffController* onClient = ControllerOn(client, id);
            EXPECT_EQ(onClient->ControllerInstanceGuid(), onHost->ControllerInstanceGuid());
            EXPECT_EQ(onHost->LocalBuffs().size(), 1u);
            EXPECT_EQ(onClient->LocalBuffs().size(), 1u);
            EXPECT_EQ(lastHud, 1u);
        }
    }
    for (Peer* p : {&host, &client}) {
        EXPECT_EQ(recording.log[p->runner.Get()],
                  (std::vector<std::string>{"enter@" + std::to_string(at) + " L1",
                                            "exit@" + std::to_string(at + 120) + " L1"}))
            << p->scene->name();
        const auto& samples = Probe::samples[p->runner.Get()];
        EXPECT_EQ(std::count_if(samples.begin(), samples.end(),
                                [&](const Probe::Sample& s) { return s.tick >= at && s.tick <= at + 130; }),
                  131)
            << p->scene->name();
        for (const Probe::Sample& s : samples) {
            if (s.tick < at || s.tick > at + 130) continue;
            EXPECT_EQ(s.count, s.tick <= at + 120 ? 1 : 0) << p->scene->name() << " " << s.tick;
            EXPECT_EQ(s.immobile, s.tick < at + 120) << p->scene->name() << " " << s.tick;
        }
        EXPECT_EQ(mirrors[p], (std::vector<std::string>{"+Rooted", "-Rooted"})) << p->scene->name();
        EXPECT_FALSE(ControllerOn(*p, id)->Network_HasBuff(5));
    }
    // One HUD event per change on each peer: the add and the removal.
    EXPECT_EQ(hudEvents, 4);
    EXPECT_EQ(lastHud, 0u);
}

}  // namespace
}  // namespace Quillmoor
