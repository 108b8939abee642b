/*
 * Tests how tree documents become assets and running trees: reading and writing JSON, refusing bad
 * input, typed variables, globals, external trees and reloading. Most tests build a tree from
 * inline JSON, tick it, and check its status, its variables or the journal that Scripted tasks
 * write. Errors are checked by their text, in a load result or in a captured log. Global variables
 * live in one shared instance, so the tests that set them clear them at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "BtTestSupport.h"
#include "platform/bt/Actions.h"
#include "platform/engine/Log.h"
#include "platform/testing/TempFolder.h"

using namespace bttest;

namespace {

// Element of a list type that the variable system does not know by itself; the specialization
// below makes it usable in trees.
struct AgentRef {
    int id = 0;
};

}  // namespace

// The unnamed namespace is closed around this because a template can be specialized only in a
// namespace that encloses it. kName is the type name a document uses, as in "type": "AgentList".
template <>
struct loom::bt::VariableTraits<std::vector<AgentRef>> : ReferenceVariableTraits<std::vector<AgentRef>> {
    static constexpr const char* kName = "AgentList";
};

namespace {

using Assets = BtFixture;

// Loads a file, writes it, reads the result and writes again. The two written forms are compared,
// not the file itself, because writing adds the defaults the file leaves out.
TEST_F(Assets, TreeAssetRoundTripsThroughJson) {
    auto load = TreeAsset::FromFile(QUILLMOOR_TEST_DATA "/guard.json");
    // An assertion and not an expectation, since the next lines dereference the asset.
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.asset->name(), "Guard");
    Json written = load.asset->ToJson();
    auto again = TreeAsset::FromJson(written);
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.asset->ToJson(), written);
    // Parameters the file left out are written with their defaults; bound
    // ones keep their binding.
    const Json& repeater = written["root"]["children"][1];
    EXPECT_EQ(repeater["properties"]["count"], 1);
    EXPECT_EQ(repeater["children"][0]["properties"]["duration"], Json({{"variable", "Speed"}}));
    EXPECT_EQ(written["root"]["children"][0]["abortType"], "LowerPriority");
}

// Each case has one mistake, and the error must contain the given fragment, mostly the offending
// name or place. Searching for a fragment leaves the rest of the wording free.
TEST_F(Assets, BadAssetsAreRefusedWithAnErrorThatNamesTheCulprit) {
    struct Case {
        const char* json;
        const char* mustName;
    };
    // The two large numbers are valid JSON that does not fit the property: 1e300 is beyond the
    // range of a float, and 18446744073709551615 is the largest unsigned 64-bit value, so it must
    // be refused and not cut to 32 bits.
    const Case cases[] = {
        {R"({"root": {"task": "Jump"}})", "unknown task 'Jump'"},
        {R"({"root": {"task": "Sequence", "children": [{"task": "Fly"}]}})",
         "unknown task 'Fly' at root.children[0]"},
        {R"({"root": {"task": "Wait", "properties": {"duration": {"variable": "Delay"}}}})",
         "unknown variable 'Delay'"},
        {R"({"variables": [{"name": "D", "type": "Int"}],
             "root": {"task": "Wait", "properties": {"duration": {"variable": "D"}}}})",
         "variable 'D' is of type Int, not Float"},
        {R"({"variables": [{"name": "D", "type": "Quaternion"}], "root": {"task": "Idle"}})",
         "unknown type 'Quaternion'"},
        {R"({"root": {"task": "Wait", "properties": {"length": 2}}})", "has no property 'length'"},
        {R"({"root": {"task": "Wait", "properties": {"duration": "long"}}})", "expected a number"},
        {R"({"root": {"task": "Wait", "properties": {"duration": 1e300}}})", "expected a number"},
        {R"({"root": {"task": "Repeater", "properties": {"count": 18446744073709551615}, "children": [{"task": "Idle"}]}})",
         "does not fit in 32 bits"},
        {R"({"root": {"task": "Inverter", "children": [{"task": "Idle"}, {"task": "Idle"}]}})", "at most 1"},
        {R"({"root": {"task": "Sequence"}})", "needs at least one child"},
        {R"({"root": {"task": "Idle", "children": [{"task": "Idle"}]}})", "takes no children"},
        {R"({"root": {"task": "Idle", "abortType": "Self"}})", "only composites"},
        {R"({"root": {"task": "Idle", "colour": "red"}})", "unknown key 'colour'"},
        {R"({"root": {"task": 5}})", "\"task\" type name"},
        {R"({"variables": [{"name": "A", "type": "Bool"}, {"name": "A", "type": "Int"}], "root": {"task": "Idle"}})",
         "declared twice"},
        {R"({"name": "T"})", "no \"root\""},
        {R"([1, 2])", "JSON object"},
        {R"({"root": {"task": "Sequence", "children": [)", "not valid JSON"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto load = TreeAsset::FromString(c.json, "Bad");
        EXPECT_FALSE(load);
        EXPECT_NE(load.error.find(c.mustName), std::string::npos) << load.error;
    }
    // Builds 200 Inverters inside each other around one Idle. Every Inverter has exactly one child
    // and the brackets match, so nesting depth is the only thing left to refuse.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += R"({"task": "Inverter", "children": [)";
    deep += R"({"task": "Idle"})";
    for (int i = 0; i < 200; ++i) deep += "]}";
    auto load = TreeAsset::FromString(R"({"root": )" + deep + "}", "Deep");
    EXPECT_FALSE(load);
    EXPECT_NE(load.error.find("deeper"), std::string::npos);
}

TEST_F(Assets, VariablesAreTypedAndErrorsNameTheVariable) {
    // Has to come before MakeTree, whose document already uses AgentList; a type name nobody
    // registered makes the load fail.
    RegisterVariableKind<std::vector<AgentRef>>();
    auto* tree = MakeTree(R"({"name": "Cat", "variables": [
        {"name": "IsHostile", "type": "Bool"}, {"name": "HP", "type": "Int", "value": 3},
        {"name": "Name", "type": "String", "value": "tom"}, {"name": "Dest", "type": "Vector2", "value": [1, 2]},
        {"name": "Player", "type": "Transform"}, {"name": "Target", "type": "GameObject"},
        {"name": "TargetAgents", "type": "AgentList"}],
        "root": {"task": "Idle"}})");
    // The list keeps the order of declaration, which is why index 3 is Dest and index 6 is
    // TargetAgents.
    auto all = tree->GetAllVariables();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[3]->name(), "Dest");
    EXPECT_STREQ(all[3]->kindName(), "Vector2");
    // A list declared without a value is an empty list, which is not the same as none.
    EXPECT_FALSE(all[6]->isNone());

    auto* other = GameObject::Create("Player");
    EXPECT_TRUE(tree->SetVariableValue("Player", other->transform()));
    EXPECT_EQ(tree->GetVariableValue<Handle<Transform>>("Player")->Get(), other->transform());
    // The cast gives the null pointer a type, so the call still says which kind of object is being
    // set to none.
    EXPECT_TRUE(tree->SetVariableValue("Player", static_cast<Transform*>(nullptr)))
        << "objects can be set to none";
    EXPECT_FALSE(*tree->GetVariableValue<Handle<Transform>>("Player"));
    EXPECT_TRUE(tree->SetVariableValue("TargetAgents", std::vector<AgentRef>{{4}, {5}}));
    EXPECT_EQ(tree->GetVariableValue<std::vector<AgentRef>>("TargetAgents")->size(), 2u);
    EXPECT_TRUE(tree->SetVariableValue("Name", "jerry"));
    EXPECT_EQ(tree->VariablesToJson()["Name"]["value"], "jerry");

    ScopedLogCapture log;
    // A float is not converted to fit: 2.5 is refused outright and not stored as 2, which the last
    // check of HP confirms.
    EXPECT_FALSE(tree->SetVariableValue("HP", 2.5f));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "variable 'HP' of tree 'Cat' is of type Int, not Float"));
    EXPECT_FALSE(tree->SetVariableValue("Speed", 1.0f));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "tree 'Cat' has no variable 'Speed'"));
    // Reading an unknown variable gives a null pointer, so callers must test the result before
    // they dereference it.
    EXPECT_EQ(tree->GetVariableValue<bool>("Missing"), nullptr);
    EXPECT_EQ(*tree->GetVariableValue<int>("HP"), 3) << "a refused write changes nothing";
}

// Follows one component through its own tree, a failed switch, a switch to an external tree and
// the way back.
TEST_F(Assets, ExternalTreesAreChosenByNameOrAssetAndReplaceTheOwnTree) {
    TreeAssetLibrary library;
    loom::TempFolder scratch;
    const auto dir = scratch.path();
    // The temporary stream is destroyed at the end of the statement, which closes the file, so its
    // text is on disk before LoadDirectory reads it.
    std::ofstream(dir / "Boss.json") << R"({"variables": [{"name": "Stage", "type": "Int"}],
                                            "root": {"task": "Scripted", "name": "boss", "properties": {"script": "R"}}})";
    std::ofstream(dir / "Broken.json") << R"({"root": {"task": "NoSuchTask"}})";
    {
        ScopedLogCapture log;
        // The count covers loaded trees only: Boss.json gives 1, while Broken.json is logged and
        // does not stop the rest of the folder.
        EXPECT_EQ(library.LoadDirectory(dir), 1);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "unknown task 'NoSuchTask'"));
    }
    auto* tree = MakeTree(R"({"name": "Own", "variables": [{"name": "IsHostile", "type": "Bool"}],
                              "root": {"task": "Scripted", "name": "own", "properties": {"script": "R"}}})");
    tree->EnableBehavior();
    EXPECT_EQ(TickJournal(), (Steps{"own.start", "own.update"}));

    ScopedLogCapture log;
    // The string is looked up as an asset name, finds nothing, and leaves the component with the
    // tree it had.
    EXPECT_FALSE(tree->SetExternalBehavior("../../etc/passwd", library));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no tree asset named '../../etc/passwd'"));
    EXPECT_EQ(tree->behaviorName(), "Own");

    // Cleared so that the next comparison sees only the steps the switch itself causes.
    Journal().clear();
    ASSERT_TRUE(tree->SetExternalBehavior("Boss", library));
    // The old task is ended and the new one woken within the call, but boss.start comes only with
    // the next tick.
    EXPECT_EQ(Journal(), (Steps{"own.end", "boss.awake"})) << "a running tree restarts with the external one";
    EXPECT_EQ(tree->behaviorName(), "Boss");
    // The external tree brings its own variables in place of the old ones: Stage is there and
    // IsHostile is gone.
    ASSERT_EQ(tree->GetAllVariables().size(), 1u);
    EXPECT_EQ(tree->GetAllVariables()[0]->name(), "Stage");
    EXPECT_EQ(TickJournal(), (Steps{"boss.start", "boss.update"}));

    // An empty asset pointer removes the external tree, and the component falls back to its own.
    tree->SetExternalBehavior(std::shared_ptr<const TreeAsset>{});
    EXPECT_EQ(tree->behaviorName(), "Own");
}

TEST_F(Assets, GlobalVariablesAreBoundWhenTheTreeIsBuilt) {
    auto asset = Load(R"({"root": {"task": "IsFlagSet", "properties": {"flag": {"global": "BossAwake"}}}})");
    auto* tree = GameObject::Create("E")->AddComponent<BehaviorTree>();
    tree->SetStartWhenEnabled(false);
    tree->SetBehavior(asset);
    {
        // The capture begins after SetBehavior, so the error has to come from EnableBehavior: a
        // missing global shows when the tree is built, and the tree then does not run.
        ScopedLogCapture log;
        tree->EnableBehavior();
        EXPECT_FALSE(tree->isRunning());
        EXPECT_TRUE(log->Contains(LogLevel::Error, "unknown global variable 'BossAwake'"));
    }
    // Writing to an unknown name creates the global, and this first value fixes its kind as Bool.
    // The write of 3 further down is refused for that reason.
    ASSERT_TRUE(GlobalVariables::SetValue("BossAwake", true));
    tree->EnableBehavior();
    manager->Tick();
    EXPECT_EQ(tree->executionStatus(), TaskStatus::Success);
    // The tree reads the global itself, not a copy.
    GlobalVariables::SetValue("BossAwake", false);
    // The tree completed in the tick before, so it has to be enabled again to read the changed
    // flag.
    tree->EnableBehavior();
    manager->Tick();
    EXPECT_EQ(tree->executionStatus(), TaskStatus::Failure);
    ScopedLogCapture log;
    EXPECT_FALSE(GlobalVariables::SetValue("BossAwake", 3));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "global variable 'BossAwake' is of type Bool, not Int"));
    // The globals outlive this test, so BossAwake would otherwise be visible to the tests that run
    // after it.
    GlobalVariables::Instance().Clear();
}

// Asked has no initial value and is set by the default of SetBool, while Kept starts as true and
// is set to false. Both thus end different from how they began, and a write that went missing
// would show. One tick is enough, since a Sequence goes straight on after an instant child.
TEST_F(Assets, SetBoolWritesItsValueIntoTheBoundVariable) {
    auto asset = Load(
        R"({"variables": [{"name": "Asked", "type": "Bool"}, {"name": "Kept", "type": "Bool", "value": true}],
        "root": {"task": "Sequence", "children": [
          {"task": "SetBool", "properties": {"variable": {"variable": "Asked"}}},
          {"task": "SetBool", "properties": {"variable": {"variable": "Kept"}, "value": false}}]}})");
    auto* tree = GameObject::Create("Flags")->AddComponent<BehaviorTree>();
    tree->SetStartWhenEnabled(false);
    tree->SetBehavior(asset);
    tree->EnableBehavior();
    manager->Tick();
    EXPECT_EQ(tree->executionStatus(), TaskStatus::Success);
    EXPECT_TRUE(*tree->GetVariableValue<bool>("Asked")) << "true unless told otherwise";
    EXPECT_FALSE(*tree->GetVariableValue<bool>("Kept"));
}

// The tree a spawn builds from what loading kept is the one the document
// describes: the same tasks, parameters and names, bound to the variables it
// is handed (found by name when they come in another order) and to the
// globals as they are when it is built, failing with the same words.
TEST_F(Assets, AKeptTreeBuildsWhatItsDocumentDescribes) {
    ASSERT_TRUE(GlobalVariables::SetValue("Alarm", true));
    auto asset = Load(R"({"name": "Kept", "variables": [{"name": "Asked", "type": "Bool"},
                                                       {"name": "HP", "type": "Int", "value": 3}],
      "root": {"task": "Selector", "abortType": "LowerPriority", "children": [
        {"task": "IsFlagSet", "name": "alarm", "properties": {"flag": {"global": "Alarm"}}},
        {"task": "Sequence", "name": "work", "children": [
          {"task": "IsIntAtMost", "properties": {"value": {"variable": "HP"}, "limit": 5}},
          {"task": "SetBool", "properties": {"variable": {"variable": "Asked"}, "value": {"none": true}}},
          {"task": "Repeater", "properties": {"count": 4},
           "children": [{"task": "Wait", "properties": {"duration": 2.5}}]}]}]}})");
    ASSERT_TRUE(asset);
    VariableSet own = asset->CreateVariables();
    // Holds clones in the order HP, Asked, the reverse of the document. Binding by position would
    // pair each property with a variable of the wrong kind, so this set passes only if names are
    // used.
    VariableSet reordered;
    reordered.Add(own.all()[1]->Clone());
    reordered.Add(own.all()[0]->Clone());
    for (const VariableSet* variables : {&own, &reordered}) {
        std::string error, documentError;
        // Builds the same tree in two ways, from the kept form and from the document, and both
        // must give the same JSON. Comparing with the asset's own root as well rules out that both
        // are wrong in the same way.
        auto kept = asset->BuildTasks(*variables, error);
        auto walked = asset->BuildTasksFromDocument(*variables, documentError);
        ASSERT_TRUE(kept && walked) << error << documentError;
        EXPECT_EQ(TreeBuilder::Write(*kept), TreeBuilder::Write(*walked));
        EXPECT_EQ(TreeBuilder::Write(*kept), asset->ToJson()["root"]);
        loom::bt::Task* work = kept->AsParent()->child(1);
        auto* atMost = dynamic_cast<IsIntAtMost*>(work->AsParent()->child(0));
        auto* setBool = dynamic_cast<SetBool*>(work->AsParent()->child(1));
        auto* alarm = dynamic_cast<IsFlagSet*>(kept->AsParent()->child(0));
        ASSERT_TRUE(atMost && setBool && alarm);
        // Compares addresses, not values: the task must be bound to the very variable in the set
        // it was given, and a copy with an equal value would fail.
        EXPECT_EQ(&atMost->value.variable(), variables->Find("HP"));
        EXPECT_EQ(&setBool->variable.variable(), variables->Find("Asked"));
        EXPECT_EQ(&alarm->flag.variable(), GlobalVariables::Instance().Find("Alarm"));
        EXPECT_EQ(atMost->limit.value(), 5);
        EXPECT_TRUE(setBool->value.isNone());
        EXPECT_EQ(work->friendlyName(), "work");
        EXPECT_EQ(kept->AsParent()->abortType(), AbortType::LowerPriority);
    }

    struct Case {
        const char* what;
        std::function<void()> globals;
        const char* error;
    };
    // The order of the cases matters. The first clears the globals, which lets the second create
    // Alarm anew as an Int; while it was still a Bool, writing 3 would have been refused.
    const Case cases[] = {
        {"no such global", [] { GlobalVariables::Instance().Clear(); },
         "tree 'Kept': task 'IsFlagSet', property 'flag': unknown global variable 'Alarm' at "
         "root.children[0] "
         "(IsFlagSet)"},
        {"a global of another kind", [] { GlobalVariables::SetValue("Alarm", 3); },
         "tree 'Kept': task 'IsFlagSet', property 'flag': global variable 'Alarm' is of type Int, not Bool "
         "at "
         "root.children[0] (IsFlagSet)"},
    };
    for (const Case& c : cases) {
        // Changes the globals after the asset was loaded and before it builds, so both builds have
        // to look them up at this moment.
        c.globals();
        std::string error, documentError;
        EXPECT_EQ(asset->BuildTasks(own, error), nullptr) << c.what;
        EXPECT_EQ(asset->BuildTasksFromDocument(own, documentError), nullptr) << c.what;
        // Whole messages are compared here, so the two ways of building must agree in wording and
        // in the place they name.
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(documentError, c.error) << c.what;
    }
    GlobalVariables::Instance().Clear();
}

// A reloaded asset of the same name brings its own kept tree: trees started
// before keep theirs, later ones build the new one, and a broken reload is
// refused as before and leaves the library's asset alone.
TEST_F(Assets, AReloadedAssetBuildsItsOwnTreeAndABrokenOneIsRefused) {
    TreeAssetLibrary library;
    // Makes documents that share the asset name Reloaded and differ only in the task's name, which
    // shows in the journal which one a tree was built from.
    auto version = [](const char* label) {
        return std::string(R"({"name": "Reloaded", "root": {"task": "Scripted", "name": ")") + label +
               R"(", "properties": {"script": "R"}}})";
    };
    library.Add(Load(version("first")));
    auto* before = MakeTree(R"({"root": {"task": "Idle"}})");
    ASSERT_TRUE(before->SetExternalBehavior("Reloaded", library));
    before->EnableBehavior();
    EXPECT_EQ(TickJournal(), (Steps{"first.start", "first.update"}));

    // Adding an asset under a name already in use replaces the entry for later lookups, while
    // `before` goes on running the tree it built.
    library.Add(Load(version("second")));
    // The property name is misspelt, so the load fails and there is no asset to add; the library
    // still holds the second version.
    auto broken = TreeAsset::FromString(R"({"name": "Reloaded", "root": {"task": "Scripted",
                                            "properties": {"scrip": "R"}}})");
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.error, "tree 'Reloaded': task 'Scripted' has no property 'scrip' at root (Scripted)");
    auto* after = MakeTree(R"({"root": {"task": "Idle"}})");
    ASSERT_TRUE(after->SetExternalBehavior("Reloaded", library));
    Journal().clear();
    after->EnableBehavior();
    EXPECT_EQ(Journal(), (Steps{"second.awake"}));
    // The first tree reports an update without a new start, so the reload did not disturb it,
    // while the new one starts from the second version in the same tick.
    EXPECT_EQ(TickJournal(), (Steps{"first.update", "second.start", "second.update"}));
}

}  // namespace
