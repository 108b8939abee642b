/*
 * Checks that component settings survive two ways of building an object: cloning a live one with
 * Instantiate, and instantiating a template parsed from JSON. Both tests register the path-finding
 * and behaviour-tree components first, then set values, build the object and read them back
 * through its getters. The template test also relies on the shared tree library, which it fills
 * before registering a template and clears at the end.
 */
#include <gtest/gtest.h>

#include "PathTestSupport.h"
#include "platform/bt/BehaviorComponents.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Templates.h"
#include "platform/pathfinding/PathfindingComponents.h"

using namespace pftest;

namespace {

using Components = PathFixture;

TEST_F(Components, ClonesCarryTheSettingsOfAgentsObstaclesAndTrees) {
    RegisterComponents();
    bt::RegisterComponents();
    auto* enemy = GameObject::Create("Enemy");
    auto* agent = enemy->AddComponent<PathAgent>();
    agent->SetMaxSpeed(3.5f);
    agent->SetRadius(0.3f);
    agent->SetRepathRate(0.25f);
    enemy->AddComponent<LocalAvoidance>()->SetTimeHorizon(2.0f);
    enemy->AddComponent<GridObstacle>()->SetSize({2.0f, 1.0f});
    auto asset = bt::TreeAsset::FromString(
        R"({"name": "Idler", "variables": [{"name": "HP", "type": "Int", "value": 4}],
                                                "root": {"task": "Idle"}})");
    ASSERT_TRUE(asset) << asset.error;
    auto* tree = enemy->AddComponent<bt::BehaviorTree>();
    tree->SetStartWhenEnabled(false);
    tree->SetRestartWhenComplete(true);
    tree->SetBehavior(asset.asset);
    // Overrides the asset's default of 4 on this one tree, so that the last check can tell a
    // copied runtime value (9) from a variable built afresh from the asset (4).
    tree->SetVariableValue("HP", 9);

    GameObject* copy = Instantiate(enemy, Vector3(4, 0, 0), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    auto* a = copy->GetComponent<PathAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->maxSpeed(), 3.5f);
    EXPECT_EQ(a->radius(), 0.3f);
    EXPECT_EQ(a->repathRate(), 0.25f);
    EXPECT_EQ(copy->GetComponent<LocalAvoidance>()->timeHorizon(), 2.0f);
    EXPECT_EQ(copy->GetComponent<GridObstacle>()->size(), (Vector2{2.0f, 1.0f}));
    auto* t = copy->GetComponent<bt::BehaviorTree>();
    EXPECT_FALSE(t->startWhenEnabled());
    EXPECT_TRUE(t->restartWhenComplete());
    EXPECT_EQ(t->behaviorName(), "Idler") << "the clone shares the tree asset";
    ASSERT_NE(t->GetVariableValue<int>("HP"), nullptr);
    EXPECT_EQ(*t->GetVariableValue<int>("HP"), 4) << "with fresh variables of its own";
}

TEST_F(Components, TemplateDocumentsNameTreeAssetsOfTheLibrary) {
    RegisterComponents();
    bt::RegisterComponents();
    auto asset = bt::TreeAsset::FromString(R"({"name": "Patrol", "root": {"task": "Idle"}})");
    ASSERT_TRUE(asset);
    // The template refers to its tree by name, so the asset has to be in the library before
    // Register runs.
    bt::TreeAssetLibrary::Instance().Add(asset.asset);
    TemplateRegistry registry;
    ASSERT_TRUE(TemplateDocument::Register(R"({"name": "Guard", "components": [
        {"type": "PathAgent", "fields": {"maxSpeed": 1.5}},
        {"type": "BehaviorTree", "fields": {"behavior": "Patrol", "startWhenEnabled": false}}]})",
                                           "test", nullptr, registry));
    GameObject* guard = registry.Instantiate("Guard", nullptr, {}, Quaternion::identity());
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->GetComponent<bt::BehaviorTree>()->behaviorName(), "Patrol");
    EXPECT_EQ(guard->GetComponent<PathAgent>()->maxSpeed(), 1.5f);

    std::vector<std::string> errors;
    // An unknown tree name is refused at registration, before anything is instantiated, and the
    // reason goes into the errors list.
    EXPECT_FALSE(TemplateDocument::Register(
        R"({"name": "Bad", "components": [{"type": "BehaviorTree", "fields": {"behavior": "Nope"}}]})",
        "test", &errors, registry));
    // Ends the test on an empty list, because errors[0] below would read past its end.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("no tree asset named 'Nope'"), std::string::npos) << errors[0];
    // The library is one shared instance, so the asset would otherwise still be found by later
    // tests in the same process.
    bt::TreeAssetLibrary::Instance().Clear();
}

}  // namespace
