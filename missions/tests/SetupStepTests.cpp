// The set-up steps hand their data to the scene's managers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "missions/RoundSteps.h"
#include "missions/SetupSteps.h"
#include "net/context/GameContext.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {
namespace {

using Maps::Models::GameContext;

// Runs set-up steps as coroutines on an engine with fake managers behind the static Current
// pointers, and checks what the fakes were handed. A test puts its fakes in place, fills in a
// step's fields and passes it to Run, which starts the step on the host component and tells
// whether its end callback was called. The fakes keep strings, counts or pointers for the test to
// compare. The fixture also makes the current map, and its destructor clears the pointers again.
struct StepHost final : loom::Component {
    LOOM_COMPONENT(StepHost)
};

// Init and PostInit write to one list, so the test sees their order as well as their arguments.
// The duration is cut to a whole number: 6 gives "init boss-intro 6".
struct FakeBoss final : IBossBattleManager {
    std::vector<std::string> calls;
    Maps::BossRoomDataSO* room = nullptr;
    void Init(Maps::BossRoomDataSO* bossRoomData, Agents::CharacterData*, Agents::CharacterAgent*,
              const std::string& cutscene, float duration) override {
        room = bossRoomData;
        calls.push_back("init " + cutscene + " " + std::to_string(static_cast<int>(duration)));
    }
    void PostInit() override { calls.push_back("post"); }
};

struct FakePortals final : IPortalGenerator {
    Maps::Map* map = nullptr;
    void Init(Maps::Map* m) override { map = m; }
};

struct FakeSkill final : IGearSkillAssets {
    // Points at the test's own counter, which several skills share, so the counter must outlive
    // them.
    int* loads;
    explicit FakeSkill(int* l) : loads(l) {}
    loom::Task<void> Local_LoadAddressableAssetsAsync() override {
        ++*loads;
        co_return;
    }
};

struct FakeCatalogue final : IGearSkillCatalogue {
    std::vector<IGearSkillAssets*> skills;
    std::vector<IGearSkillAssets*> GetAllGearSkillSOs() override { return skills; }
};

// Each overload leaves its own mark, so the record shows which kind of place the step chose: none,
// a cell or a world position.
struct FakeNPCs final : INPCManager {
    std::vector<std::string> calls;
    loom::Routine SpawnNPC(Characters) override {
        calls.push_back("default");
        co_return;
    }
    loom::Routine SpawnNPC(Characters, loom::Vector3Int cell) override {
        calls.push_back("cell " + std::to_string(cell.x) + "," + std::to_string(cell.y));
        co_return;
    }
    loom::Routine SpawnNPC(Characters, loom::Vector3) override {
        calls.push_back("world");
        co_return;
    }
};

class SetupSteps : public ::testing::Test {
protected:
    SetupSteps() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        engine.scenes().CreateScene("Main");
        host = loom::GameObject::Create("Host")->AddComponent<StepHost>();
        auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
        map = std::make_unique<Maps::Map>(8, 8, 2, grid);
        GameContext::SetCurrentMap(map.get());
    }
    // The fakes are locals of the test body and are gone by now, so a pointer left set would
    // dangle into the next test.
    ~SetupSteps() override {
        IBossBattleManager::Current = nullptr;
        IPortalGenerator::Current = nullptr;
        IGearSkillCatalogue::Current = nullptr;
        INPCManager::Current = nullptr;
        GameContext::ResetForTesting();
    }
    // Runs a step as its stage does and tells whether it ended.
    bool Run(Maps::BuildStep& step) {
        bool ended = false;
        host->StartCoroutine(step.ExecuteStep(nullptr, [&ended](bool) -> loom::Routine {
            ended = true;
            co_return;
        }));
        // A step gets three frames; one that needs more counts as not ended.
        engine.RunFrames(3);
        return ended;
    }

    loom::Engine engine;
    StepHost* host = nullptr;
    std::unique_ptr<Maps::Map> map;
};

TEST_F(SetupSteps, TheBossAndPortalStepsHandTheMapDataToTheirManagers) {
    FakeBoss boss;
    FakePortals portals;
    IBossBattleManager::Current = &boss;
    IPortalGenerator::Current = &portals;
    Maps::BossRoomDataSO bossRoom;
    struct Resolver final : loom::AssetResolver {
        Maps::BossRoomDataSO* room;
        void* Resolve(std::type_index type, std::string_view key) override {
            // The result travels as void*, which forgets its type, so the room is first turned
            // into the DataAsset* that was asked for. Without the cast the address of the derived
            // object would be handed on, which need not be that of its base.
            return key == "boss-room" && type == std::type_index(typeid(DataAsset*))
                       ? static_cast<DataAsset*>(room)
                       : nullptr;
        }
    } resolver;
    resolver.room = &bossRoom;
    loom::AssetResolver::SetCurrent(&resolver);
    SetupBossStep setup;
    setup._bossRoomData = AssetRef<DataAsset>("boss-room");
    setup._bossCutscene = "boss-intro";
    setup._cutsceneDuration = 6;
    PostSetupBossStep post;
    SetupPortalStep portal;
    EXPECT_TRUE(Run(setup));
    EXPECT_TRUE(Run(post));
    EXPECT_TRUE(Run(portal));
    // The resolver is a local too, so it is taken away before the test body ends.
    loom::AssetResolver::SetCurrent(nullptr);
    EXPECT_EQ(map->BossRoomData, &bossRoom);
    EXPECT_EQ(boss.room, &bossRoom);
    EXPECT_EQ(boss.calls, (std::vector<std::string>{"init boss-intro 6", "post"}));
    EXPECT_EQ(portals.map, map.get());
}

TEST_F(SetupSteps, TheWeaponStepLoadsEverySkillAndSkipsMissingOnes) {
    int loads = 0;
    FakeSkill a(&loads), b(&loads);
    FakeCatalogue catalogue;
    // The null stands between two real skills, so stopping at it would give one load instead of
    // two.
    catalogue.skills = {&a, nullptr, &b};
    IGearSkillCatalogue::Current = &catalogue;
    InitializeWeaponStep step;
    EXPECT_TRUE(Run(step));
    EXPECT_EQ(loads, 2);
    // Without managers every step still ends, so the round is not held.
    IGearSkillCatalogue::Current = nullptr;
    // This test sets no portal or boss manager, so these two steps run without one, as the weapon
    // step now does.
    SetupPortalStep portal;
    PostSetupBossStep post;
    EXPECT_TRUE(Run(step));
    EXPECT_TRUE(Run(portal));
    EXPECT_TRUE(Run(post));
}

}  // namespace
}  // namespace Quillmoor::Missions::testing

namespace Quillmoor::Missions::testing {
namespace {

TEST_F(SetupSteps, TheNPCStepFallsBackToTheDefaultPlacesOrTheLocalPlayer) {
    FakeNPCs npcs;
    INPCManager::Current = &npcs;
    struct Case {
        SpawnNPCStep::SpawnMethod method;
        const char* expected;
    };
    // The map has no placement index and no players: every method falls back.
    for (const Case c : {Case{SpawnNPCStep::SpawnMethod::Randomly, "default"},
                         Case{SpawnNPCStep::SpawnMethod::RandomlyOnTargetTile, "default"},
                         Case{SpawnNPCStep::SpawnMethod::CloseToPlayer, "world"}}) {
        // Cleared for each case, so the comparison below shows exactly one call for this method.
        npcs.calls.clear();
        SpawnNPCStep step;
        step._spawnMethod = c.method;
        EXPECT_TRUE(Run(step));
        EXPECT_EQ(npcs.calls, std::vector<std::string>{c.expected}) << static_cast<int>(c.method);
    }
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
