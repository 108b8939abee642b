// The quest set-up steps: the session's objective from the map definition
// (the first one when none has the quest id), the databases one a frame
// with the map's characters' first, the mission manager started, and the
// every-map build steps before the current map's.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/boot/SessionProps.h"
#include "core/data/MapDefinitions.h"
#include "maps/definitions/MapProfileSO.h"
#include "missions/MissionManager.h"
#include "missions/QuestSetupSteps.h"
#include "missions/tests/QuestTestKit.h"
#include "missions/tests/RoundTestKit.h"
#include "net/context/GameContext.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/engine/testing/Devices.h"

namespace Quillmoor::Missions::testing {
namespace {

using Maps::Models::GameContext;

// Runs the quest set-up against a hand-filled asset table and checks which objective is chosen and
// in what order the work happens. The first test calls the objective lookups directly. The second
// starts the whole set-up step as a coroutine, lets frames pass, and then reads back one shared
// trace list that both the database hook and the tracing steps append to. The trace, the current
// asset resolver, the GameContext and the database hook outlive a single test, so the tests clear
// or reset what they touch.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Stands in for a real build step: it records its asset name and ends without waiting for a frame.
// The co_return is what makes the body a coroutine; without it the function would have no Routine
// to return.
struct TracingStep final : QuestAlgorithm {
    loom::Routine ExecuteAsyn(Maps::Map*, QuestObjective*, QuestRunner*) override {
        Trace().push_back("step " + assetName);
        co_return;
    }
};

// Never reports completion, so the quest cannot count as finished while the set-up frames run.
struct Objective final : QuestObjective {
    bool IsQuestCompleted() override { return false; }
};

// The table keeps raw pointers and owns nothing, so each registered object has to stay alive for
// as long as it may be resolved.
struct Assets final : loom::AssetResolver {
    std::map<std::pair<std::type_index, std::string>, void*> table;
    template <class T>
    void Add(const std::string& key, T* asset) {
        // T is the type the asset is looked up as, not its own class. An Objective added as
        // DataAsset is converted to DataAsset* before it becomes void*, so the pointer is valid
        // when read back as that type. Adding the same type and key again replaces the entry.
        table[{std::type_index(typeid(T*)), key}] = asset;
    }
    void* Resolve(std::type_index type, std::string_view key) override {
        auto it = table.find({type, std::string(key)});
        // A known key asked for under another type also gives null, because the type is part of
        // the key.
        return it == table.end() ? nullptr : it->second;
    }
};

TEST(QuestSetup, TheMapsObjectiveByQuestIdOrElseTheFirstOneAndNoneOnlyForAnEmptyList) {
    loom::testing::Devices devices(1);
    auto in = devices.Enter(0);
    Assets assets;
    loom::AssetResolver::SetCurrent(&assets);
    Objective a, b;
    a._questID = "m00g002";
    b._questID = "m00g003";
    assets.Add<DataAsset>("A", &a);
    assets.Add<DataAsset>("B", &b);
    MapDataSO map;
    map.GeneralQuestObjectives = {AssetRef<DataAsset>("A"), AssetRef<DataAsset>("B")};
    EXPECT_EQ(TryGetGeneralQuestObjective(map, "m00g003"), &b);
    {
        // The fallback is reported as an error, and the capture lets the test read that message.
        // Neither objective has m00g999, so the first in the list, a, is returned.
        loom::ScopedLogCapture capture;
        EXPECT_EQ(TryGetGeneralQuestObjective(map, "m00g999"), &a);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "no objective has the quest id m00g999"));
    }
    // The core list was never filled, so there is no first entry to fall back on.
    EXPECT_EQ(TryGetCoreQuestObjective(map, "m00g002"), nullptr) << "an empty list";
    // B carries m00g003 but m00g002 is asked for, so this result also comes from the fallback and
    // not from a match.
    map.TutorialGeneralQuestObjective = {AssetRef<DataAsset>("B")};
    EXPECT_EQ(TryGetTutorialGeneralQuestObjective(map, "m00g002"), &b);
    // The resolver is a local of this test, so the global pointer to it is dropped before it goes
    // out of scope.
    loom::AssetResolver::SetCurrent(nullptr);
}

TEST(QuestSetup, DatabasesOneAFrameThenTheManagerThenEveryMapStepsBeforeTheMapsOwn) {
    loom::testing::Devices devices(1);
    auto in = devices.Enter(0);
    // The list is static and would otherwise still hold entries from an earlier run in the same
    // process.
    Trace().clear();
    QuestPeer peer;
    Assets assets;
    loom::AssetResolver::SetCurrent(&assets);
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    Maps::MapProfileSO profile;
    // This id selects the {2, 3} entry below and rules out {1, 1}.
    profile.MapId = MapIdData{2, 3};
    auto map = std::make_unique<Maps::Map>(8, 8, 3, grid, &profile);
    GameContext::SetCurrentMap(map.get());
    auto props = std::make_shared<SessionProps>();
    props->QuestId = "m00g002";
    GameContext::SetSessionProps(props);

    TracingStep shared, own, other;
    shared.assetName = "shared";
    own.assetName = "own";
    other.assetName = "other";
    assets.Add<QuestAlgorithm>("shared", &shared);
    assets.Add<QuestAlgorithm>("own", &own);
    assets.Add<QuestAlgorithm>("other", &other);
    Objective objective;
    objective._questID = "m00g002";
    objective._dialogueDatabases = {"QuestDb"};
    // The map's own step is listed before the shared one, so plain list order would trace "own"
    // first; the expected order shows that ALL entries are run ahead. The ALL entry's 7 differs
    // from the map's 3 and its step still runs.
    objective._questBuildStepsByMap = {
        {MapIdData{1, 1}, {AssetRef<QuestAlgorithm>("other")}},
        {MapIdData{2, 3}, {AssetRef<QuestAlgorithm>("own")}},
        {MapIdData{static_cast<int32_t>(EPlanetID::ALL), 7}, {AssetRef<QuestAlgorithm>("shared")}},
    };
    assets.Add<DataAsset>("Objective", &objective);
    MapDataSO mapData;
    mapData.GeneralQuestObjectives = {AssetRef<DataAsset>("Objective")};

    auto* manager = loom::GameObject::Create("MissionManager")->AddComponent<MissionManager>();
    std::vector<int64_t> frames;
    // Replaces the real loading and notes the frame of each call. It captures locals by reference,
    // so it must be removed before the test returns.
    QuestSetupStep::loadDialogueDatabase = [&](loom::dialogue::DialogueManager&, const std::string& key) {
        Trace().push_back("database " + key);
        frames.push_back(loom::detail::CurrentFrame());
        return true;
    };
    SetupGeneralQuestStep step;
    // NpcDb comes from the step and QuestDb from the objective, which makes the order of the two
    // sources visible in the trace.
    step._npcDialogueDatabases = {"NpcDb"};
    peer.routines->StartCoroutine(step.ExecuteAsync(&mapData));
    devices.RunFrames(10);
    // Two databases and two steps make four entries; a fifth would mean the step for map {1, 1}
    // had run. It is an ASSERT because the lines below index the list.
    ASSERT_EQ(Trace().size(), 4u);
    EXPECT_EQ(Trace()[0], "database NpcDb");
    EXPECT_EQ(Trace()[1], "database QuestDb");
    EXPECT_LT(frames[0], frames[1]) << "one database a frame";
    EXPECT_EQ(Trace()[2], "step shared");
    EXPECT_EQ(Trace()[3], "step own");
    EXPECT_EQ(MissionManager::CurrentQuestObjective(), &objective);
    EXPECT_TRUE(manager->Initialized());

    QuestSetupStep::loadDialogueDatabase = nullptr;
    loom::GameObject::Destroy(manager->gameObject());
    devices.RunFrames(1);  // the manager and its quest giver go before the dialogue system
    // GameContext was given a raw pointer to the map, so it is reset while the map still exists.
    GameContext::ResetForTesting();
    loom::AssetResolver::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
