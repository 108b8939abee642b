// The shipped trees as the spawns build them: from what each asset kept when
// it loaded, the same tasks as its document describes, and every enemy its
// own tasks and variables.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ShippedContentKit.h"
#include "enemies/content/EnemyContent.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TreeAsset.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Adds nothing to ShippedContentFixture beyond a suite name. One test builds each shipped tree
// twice from its loaded asset, from the kept form and from the document, and compares the results
// as JSON; the other spawns two enemies from one asset and checks that they share no state. Both
// need the content types registered and the loads finished before anything is built or spawned.
struct ShippedTreeBuild : ShippedContentFixture {};

TEST_F(ShippedTreeBuild, EveryShippedTreeBuildsFromWhatItKeptTheTasksItsDocumentDescribes) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-tree-build-cache"));
    RegisterEnemyTemplates();
    std::vector<std::string> keys;
    const std::string folder = std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Behaviors";
    // The keys come from the folder itself, so a newly added tree is covered without touching this
    // test.
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.path().extension() == ".json")
            keys.push_back("Data/Behaviors/" + file.path().filename().string());
    // Directory iteration has no specified order; sorting makes the order of checks and failures
    // repeatable.
    std::sort(keys.begin(), keys.end());
    ASSERT_GE(keys.size(), 20u);
    std::vector<loom::content::AsyncOperation> loads;
    // Loaded without naming a type, so the dynamic_cast below also proves that each key resolves
    // to a behaviour tree asset.
    for (const std::string& key : keys) loads.push_back(content.LoadUntyped(key));
    Pump([&] { return AllDone(loads); });
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_NE(loads[i].AssetResult(), nullptr) << keys[i] << ": " << loads[i].ErrorMessage();
        auto* asset = dynamic_cast<BehaviorTreeAsset*>(loads[i].AssetResult());
        ASSERT_NE(asset, nullptr) << keys[i];
        const loom::bt::TreeAsset& tree = *asset->Tree;
        loom::bt::VariableSet variables = tree.CreateVariables();
        std::string error, documentError;
        auto kept = tree.BuildTasks(variables, error);
        auto walked = tree.BuildTasksFromDocument(variables, documentError);
        // Compared before the null check, so the two builds must agree on the error text even when
        // they fail.
        EXPECT_EQ(error, documentError) << keys[i];
        // Two builds that fail alike would pass the comparison above, so a missing tree is
        // recorded as a failure here. Using continue instead of a fatal assertion keeps the null
        // pointers from being dereferenced and still lets the remaining trees be checked.
        if (!kept || !walked) {
            ADD_FAILURE() << keys[i] << ": " << error << documentError;
            continue;
        }
        EXPECT_EQ(loom::bt::TreeBuilder::Write(*kept), loom::bt::TreeBuilder::Write(*walked)) << keys[i];
        // Agreement between the two builds is not enough, since both could drop the same property;
        // this holds the result against the document's own root.
        EXPECT_EQ(loom::bt::TreeBuilder::Write(*kept), tree.ToJson()["root"]) << keys[i];
    }
}

// Two rootlings from the one loaded asset: neither task nor variable is
// shared, a write to one's variables is not seen by the other, and stopping
// one's tree leaves the other's running.
TEST_F(ShippedTreeBuild, TwoEnemiesOfOneKindRunTreesOfTheirOwn) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-tree-build-cache"));
    RegisterEnemyTemplates();
    auto data = content.LoadAssetAsync<Agents::CharacterData>(std::string(RootlingData));
    auto tree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/Rootling.json");
    Pump([&] { return data.IsDone() && tree.IsDone(); });
    ASSERT_NE(tree.Result(), nullptr) << tree.ErrorMessage();
    CharacterAgent* one = SpawnAtOrigin(RootlingTemplate);
    CharacterAgent* two = SpawnAtOrigin(RootlingTemplate);
    ASSERT_TRUE(one && two);
    int frames = 0;
    Pump([&] { return ++frames > 5; });
    auto* treeOne = one->GetComponent<loom::bt::BehaviorTree>();
    auto* treeTwo = two->GetComponent<loom::bt::BehaviorTree>();
    ASSERT_TRUE(treeOne && treeTwo);
    // The checks below rest on this: trees from two separate assets would say nothing about
    // sharing.
    ASSERT_EQ(treeOne->activeAsset(), treeTwo->activeAsset()) << "one asset builds both";
    ASSERT_TRUE(treeOne->isRunning() && treeTwo->isRunning());

    const std::vector<loom::bt::Task*> tasksOne = treeOne->tasks(), tasksTwo = treeTwo->tasks();
    ASSERT_FALSE(tasksOne.empty());
    ASSERT_EQ(tasksOne.size(), tasksTwo.size());
    // Holding all of the first tree's tasks in a set catches a shared task at any position, not
    // just at the same index.
    const std::set<loom::bt::Task*> seen(tasksOne.begin(), tasksOne.end());
    for (size_t i = 0; i < tasksTwo.size(); ++i) {
        EXPECT_EQ(seen.count(tasksTwo[i]), 0u) << "task " << i;
        EXPECT_EQ(tasksOne[i]->typeName(), tasksTwo[i]->typeName());
        EXPECT_EQ(tasksOne[i]->owner(), treeOne);
        EXPECT_EQ(tasksTwo[i]->owner(), treeTwo);
    }
    const auto variablesOne = treeOne->GetAllVariables(), variablesTwo = treeTwo->GetAllVariables();
    ASSERT_EQ(variablesOne.size(), variablesTwo.size());
    for (size_t i = 0; i < variablesOne.size(); ++i) EXPECT_NE(variablesOne[i], variablesTwo[i]);

    auto* behaviorOne = one->GetComponent<CharacterBehavior>();
    auto* behaviorTwo = two->GetComponent<CharacterBehavior>();
    const int32_t hp = behaviorTwo->Server_TryGetVariable<int32_t>("HP");
    // The offset makes the two values differ: with an HP of 100, one reads 107 and the other stays
    // at 100. No frame runs between the write and the reads, so no update can change either value
    // in between.
    ASSERT_TRUE(behaviorOne->Server_TrySetVariable<int32_t>("HP", hp + 7));
    EXPECT_EQ(behaviorOne->Server_TryGetVariable<int32_t>("HP"), hp + 7);
    EXPECT_EQ(behaviorTwo->Server_TryGetVariable<int32_t>("HP"), hp);

    treeOne->DisableBehavior();
    // The earlier wait left the counter above 3, so without this reset the next predicate would
    // hold on its first call and the stopped tree would get no frames in which to show itself
    // running again.
    frames = 0;
    Pump([&] { return ++frames > 3; });
    EXPECT_FALSE(treeOne->isRunning());
    EXPECT_TRUE(treeTwo->isRunning());
    EXPECT_EQ(tasksTwo.front()->status(), loom::bt::TaskStatus::Running) << "the other's root still runs";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
