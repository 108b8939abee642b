// The projectile record as every peer reads it, and the ring store's slot
// rules.

#include <gtest/gtest.h>

#include <cstring>

#include "combat/projectiles/ProjectileNetworkData.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "combat/tests/CombatTestKit.h"
#include "core/util/RNG.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {
namespace {

// Checks the projectile record as raw 32-bit words and through its accessors, then the ring store
// that keeps such records. Word and Bits turn a record and its floats into bit patterns, so the
// layout test compares exact words instead of rounded values. SampleRecord supplies one filled
// record to the layout, spawn and store tests. The store tests run on an object spawned by a
// single-player runner, because the records live in that object's state words, where a write can
// be read back word by word.
uint32_t Word(const void* record, int index) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t*>(record) + index * 4, 4);
    return w;
}
// Copies the bytes instead of converting, so 1.5f gives its bit pattern and not the integer 1.
// memcpy also avoids the undefined behaviour of reading a float through a uint32_t pointer.
uint32_t Bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Fills the fields with mostly different values, so that two swapped fields show up as wrong
// words. PrefabId 200 needs the top bit of its byte.
ProjectileNetworkData SampleRecord() {
    ProjectileNetworkData d;
    d.FinishTick = 7;
    d.PrefabId = 200;
    d.FireTick = 11;
    d.SpawnerProjectileCount = 12;
    d.RespawnCount = 13;
    d.MaxLiveTimeTicks = 14;
    d.FirePosition = loom::Vector3(1.5f, -2.5f, 3.0f);
    d.FireDirection = loom::Vector3(0.0f, 1.0f, 0.0f);
    d.FireSpeed = 8.0f;
    d.SetImpactPosition({1.234f, -1.235f, 0.0f});
    d.Homing.TargetID = 0xABCDu;
    d.Homing.TargetPosition = loom::Vector3(4.0f, 5.0f, 6.0f);
    d.Homing.Position = loom::Vector3(7.0f, 8.0f, 9.0f);
    d.SetIsActive(true);
    d.SetIsFinished(true);
    return d;
}

// A single-player runner with one spawned store of capacity 4.
struct StoreOnRunner : ::testing::Test {
    // The lambda fills the options in place, since engine must be constructed before the body
    // creates a scene through it. The template has to be registered before Spawn asks for it by
    // name.
    StoreOnRunner()
        : engine([] {
              loom::EngineOptions o;
              o.clock = std::make_unique<loom::ManualClock>();
              return o;
          }()) {
        loom::Log::SetStderrEnabled(false);
        loom::TemplateRegistry::Instance().Register("Store4", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<ProjectileSpawnerStore_4>();
        });
        scene = engine.scenes().CreateScene("Peer");
        runner = loom::GameObject::Create("Runner", scene)->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = loom::net::GameMode::Single;
        args.scene = scene;
        // A constructor cannot hold a fatal ASSERT, so a failed start is recorded and the body
        // runs on.
        EXPECT_TRUE(runner->StartGame(args).Result().ok);
        object = runner->Spawn("Store4");
        store = object->GetComponent<ProjectileSpawnerStore_4>();
    }
    // The registry is a singleton that outlives the fixture, and each test registers the name
    // again.
    ~StoreOnRunner() override { loom::TemplateRegistry::Instance().Remove("Store4"); }

    loom::Engine engine;
    loom::Scene* scene = nullptr;
    loom::net::NetworkRunner* runner = nullptr;
    loom::net::NetworkObject* object = nullptr;
    ProjectileSpawnerStore* store = nullptr;
};

TEST(ProjectileRecord, TravelsAsTwentyFourWordsInTheFixedOrder) {
    const ProjectileNetworkData d = SampleRecord();
    // 24 words of 4 bytes make 96. This is asserted first because a smaller record would let the
    // loop below read past its end.
    ASSERT_EQ(sizeof(ProjectileNetworkData), 96u);
    // Six leading words, two vectors of three, the speed, three impact integers, seven homing
    // words and the flags: 6 + 6 + 1 + 3 + 7 + 1 = 24. The words 200 and 3 also need zero padding
    // after those narrow fields and a little-endian machine.
    const uint32_t expected[24] = {
        7u,         200u,
        11u,        12u,
        13u,        14u,  // FinishTick, PrefabId + padding, ticks
        Bits(1.5f), Bits(-2.5f),
        Bits(3.0f),  // FirePosition
        Bits(0.0f), Bits(1.0f),
        Bits(0.0f),  // FireDirection
        Bits(8.0f),  // FireSpeed
        123u,       static_cast<uint32_t>(-124),
        0u,  // ImpactPosition in hundredths
        0xABCDu,    Bits(4.0f),
        Bits(5.0f), Bits(6.0f),  // Homing target
        Bits(7.0f), Bits(8.0f),
        Bits(9.0f),  // Homing position
        3u,          // IsActive | IsFinished, padding 0
    };
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Word(&d, i), expected[i]) << "word " << i;
}

// Each setter may touch its own bit alone. The state goes 0, 2, 3 and back to 2, so clearing
// active leaves finished set.
TEST(ProjectileRecord, FlagBitsAreIndependent) {
    ProjectileNetworkData d;
    d.SetIsFinished(true);
    d.SetIsActive(true);
    d.SetIsActive(false);
    EXPECT_FALSE(d.IsActive());
    EXPECT_TRUE(d.IsFinished());
    EXPECT_EQ(d._booleanState, 2u);
}

// Storing hundredths also decides whether the record counts as a hit: an impact whose three stored
// integers are all zero reads as no impact, as the second case shows.
TEST(ProjectileRecord, ImpactPositionIsKeptToHundredthsHalfAwayFromZero) {
    // x, y and z are the stored integers. For the last case 100.996 becomes 10099.6 and rounds to
    // 10100, while -0.015 becomes -1.5 and rounds to -2, away from zero.
    struct Case {
        loom::Vector3 in;
        int32_t x, y, z;
        bool impacted;
    } cases[] = {
        {{1.234f, -1.235f, 0.0f}, 123, -124, 0, true},
        {{0.004f, -0.004f, 0.0049f}, 0, 0, 0, false},  // all round to the origin: no impact
        {{0.005f, 0.0f, 0.0f}, 1, 0, 0, true},
        {{-0.005f, 0.0f, 0.0f}, -1, 0, 0, true},
        {{0.0f, 0.0f, -2.0f}, 0, 0, -200, true},
        {{100.996f, -0.015f, 0.0f}, 10100, -2, 0, true},
    };
    for (const Case& c : cases) {
        ProjectileNetworkData d;
        d.SetImpacted(c.in);
        EXPECT_EQ(d._ImpactPosition[0], c.x) << c.in.x;
        EXPECT_EQ(d._ImpactPosition[1], c.y) << c.in.y;
        EXPECT_EQ(d._ImpactPosition[2], c.z) << c.in.z;
        EXPECT_EQ(d.HasImpacted(), c.impacted) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
    ProjectileNetworkData d;
    // Reading back divides by 100, so 123 gives 1.23 and the third decimal of 1.234 is lost for
    // good.
    d.SetImpacted({1.234f, -1.235f, 0.0f});
    EXPECT_FLOAT_EQ(d.ImpactPosition().x, 1.23f);
    EXPECT_FLOAT_EQ(d.ImpactPosition().y, -1.24f);
    EXPECT_FLOAT_EQ(d.ImpactPosition().z, 0.0f);
}

// InitializeOnSpawn works on a record that already carried a shot. It replaces the prefab, tick
// and count and clears finish and impact, but respawn count, live time, speed and homing carry
// over, so a caller that wants other values must set them itself.
TEST(ProjectileRecord, SpawnResetsTheRunButKeepsTheMotion) {
    ProjectileNetworkData d = SampleRecord();
    d.InitializeOnSpawn(3, 40, 41);
    EXPECT_TRUE(d.IsActive());
    EXPECT_FALSE(d.IsFinished());
    EXPECT_EQ(d.FinishTick, 0);
    EXPECT_EQ(d.PrefabId, 3);
    EXPECT_EQ(d.FireTick, 40);
    EXPECT_EQ(d.SpawnerProjectileCount, 41);
    EXPECT_FALSE(d.HasImpacted());
    EXPECT_EQ(d.RespawnCount, 13);
    EXPECT_EQ(d.MaxLiveTimeTicks, 14);
    EXPECT_FLOAT_EQ(d.FireSpeed, 8.0f);
    EXPECT_EQ(d.Homing.TargetID, 0xABCDu);
}

// Fired at tick 10, so render tick 17.5 gives 7.5. Once finished at 22 the result stays 22 - 10 =
// 12, even for 17.5, which lies before the end.
TEST(ProjectileRecord, ElapsedTicksFollowTheRenderTickUntilFinished) {
    ProjectileNetworkData d;
    d.InitializeOnSpawn(0, 10, 0);
    EXPECT_FLOAT_EQ(d.GetFloatElapsedTicks(17.5f), 7.5f);
    d.SetFinished(22);
    EXPECT_FLOAT_EQ(d.GetFloatElapsedTicks(17.5f), 12.0f);
    EXPECT_FLOAT_EQ(d.GetFloatElapsedTicks(1000.0f), 12.0f);
}

// The GUID depends on nothing but its three arguments, so peers that agree on them reach the same
// GUID without exchanging it.
TEST(ProjectileRecord, InstanceGuidIsTheSeededGuidOfSpawnerTickAndCount) {
    const loom::Guid spawner = *loom::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const loom::Guid other = *loom::Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    // The later cases take the tick and count to the int32 limits and below zero. The lowest value
    // is written as -2147483647 - 1 because 2147483648 does not fit an int.
    struct Case {
        loom::Guid spawner;
        int32_t tick, count;
    } cases[] = {{spawner, 10, 3}, {spawner, 10, 4}, {spawner, 11, 3},
                 {other, 10, 3},   {spawner, 1, 3},  {spawner, -2147483647 - 1, 2147483647},
                 {spawner, -1, 0}};
    std::vector<loom::Guid> seen;
    for (const Case& c : cases) {
        const loom::Guid g = ProjectileNetworkData::InstanceGuid(c.spawner, c.tick, c.count);
        EXPECT_EQ(g, ::Quillmoor::Common::Services::RNG::SeedToGuid(
                         c.spawner.ToString() + std::to_string(c.tick) + std::to_string(c.count)));
        EXPECT_EQ(g, ProjectileNetworkData::InstanceGuid(c.spawner, c.tick, c.count))
            << "alike on every call";
        // Comparing with the GUIDs seen so far covers each pair of the seven cases once.
        for (const loom::Guid& s : seen) EXPECT_NE(g, s);
        seen.push_back(g);
    }
}

TEST_F(StoreOnRunner, AFreshStoreIsAllZeroAndLaysItsRecordsOutAsWords) {
    EXPECT_EQ(store->wordCount(), 4 * 24);
    EXPECT_EQ(store->GetProjectileNetworkLength(), 4);
    EXPECT_EQ(store->GetProjectileVisualsLength(), 4);
    for (uint32_t w : object->stateWords()) EXPECT_EQ(w, 0u);

    const ProjectileNetworkData d = SampleRecord();
    store->SetProjectileNetworkData(2, d);
    const auto words = object->stateWords();
    // Records lie back to back, so slot 2 of the 96 words covers words 48 to 71.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(words[2 * 24 + i], Word(&d, i)) << "word " << i;
    auto [back, invalid] = store->GetProjectileNetworkData(2);
    EXPECT_FALSE(invalid);
    // The byte comparison includes the padding, so the round trip has to be exact.
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
}

// With capacity 4, the slots -1 and 4 are the nearest ones outside the ring. Five getters and four
// setters are called per slot, which gives the nine error lines.
TEST_F(StoreOnRunner, ASlotOutsideTheRingGivesTheInvalidPairOneErrorAndChangesNothing) {
    ProjectileServerData server;
    server.CurrentEffectCount = 5;
    ProjectileLocalNetworkData local;
    // One null entry makes the list non-empty, so a write that got through would be visible below.
    local.InitialColliderHits.push_back(nullptr);
    for (int slot : {-1, 4}) {
        loom::ScopedLogCapture log;
        const auto [record, badRecord] = store->GetProjectileNetworkData(slot);
        EXPECT_TRUE(badRecord);
        EXPECT_EQ(record.FireTick, 0);
        EXPECT_TRUE(store->Server_GetProjectileServerData(slot).second);
        EXPECT_TRUE(store->LocalNetwork_GetProjectileLocalNetworkData(slot).second);
        EXPECT_TRUE(store->Local_GetProjectileVisual(slot).second);
        EXPECT_TRUE(store->Local_GetProjectileActionData(slot).second);
        store->SetProjectileNetworkData(slot, SampleRecord());
        store->Server_SetProjectileServerData(slot, server);
        store->LocalNetwork_SetProjectileLocalNetworkData(slot, local);
        store->Local_SetProjectileActionData(slot, std::make_shared<ProjectileActionDataList>());
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 9u) << "one line per access of slot " << slot;
        const std::string expected =
            slot < 0 ? "ProjectileSpawnerStore.GetData.ProjectileNetworkData: ProjectileIndex -1!"
                     : "ProjectileSpawnerStore.GetData.ProjectileNetworkData: ProjectileIndex (4) > length - "
                       "1 (3)!";
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, expected)) << slot;
        EXPECT_TRUE(log->Contains("ProjectileSpawnerStore.GetData.ProjectileServerData"));
    }
    for (uint32_t w : object->stateWords()) EXPECT_EQ(w, 0u);
    // Looking at all four slots would catch an index that was wrapped or clamped into the ring,
    // such as 4 landing in slot 0.
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(store->Server_GetProjectileServerData(slot).first.CurrentEffectCount, 0);
        EXPECT_TRUE(
            store->LocalNetwork_GetProjectileLocalNetworkData(slot).first.InitialColliderHits.empty());
        EXPECT_EQ(store->Local_GetProjectileActionData(slot).first, nullptr);
    }
}

TEST(ProjectileStores, CapacitiesRunFromFourTo128) {
    EXPECT_EQ(ProjectileSpawnerStore_4::MAX_PROJECTILE_COUNT, 4);
    EXPECT_EQ(ProjectileSpawnerStore_8::MAX_PROJECTILE_COUNT, 8);
    EXPECT_EQ(ProjectileSpawnerStore_16::MAX_PROJECTILE_COUNT, 16);
    EXPECT_EQ(ProjectileSpawnerStore_32::MAX_PROJECTILE_COUNT, 32);
    EXPECT_EQ(ProjectileSpawnerStore_64::MAX_PROJECTILE_COUNT, 64);
    EXPECT_EQ(ProjectileSpawnerStore_128::MAX_PROJECTILE_COUNT, 128);
    // This store sits on a plain object without a runner, so its word count of 3072 is known
    // before any spawn.
    loom::Engine engine;
    auto* big = loom::GameObject::Create("Store")->AddComponent<ProjectileSpawnerStore_128>();
    EXPECT_EQ(big->wordCount(), 128 * 24);
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
