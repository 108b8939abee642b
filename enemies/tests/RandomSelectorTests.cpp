// The two random composites in a tree of scripted children: the weighted one
// runs one child per execution in proportion to its weights, the stage one
// tries the stage's children once each in a random order, and a stage that
// does not name its children fails the composite with an error.

#include <map>
#include <set>

#include "core/services/Logger.h"
#include "enemies/tasks/RandomSelectors.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/tests/BtTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace Quillmoor::BehaviorTree {
namespace {

using bttest::Journal;

// Builds behavior trees from JSON text and records which of their children ran. Each test puts the
// output of Children under a root composite, hands the text to MakeTree and reads the run order
// from RunOnce. Children are named c0, c1 and so on by position, so an expectation can name a
// child by its index. The enemy tasks are registered in the constructor, before a test can make a
// tree that names them.
struct RandomSelectors : bttest::BtFixture {
    RandomSelectors() {
        RegisterEnemyTasks();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
    }

    // Gives the list without its square brackets, which the caller writes. Counts must stay at ten
    // or below: RunOnce keeps two characters of a name, so c10 would be read as c1.
    static std::string Children(int count, const char* script) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += std::string(i ? ", " : "") + R"({"task": "Scripted", "name": "c)" + std::to_string(i) +
                   R"(", "properties": {"script": ")" + script + R"("}})";
        }
        return out;
    }
    // Runs the tree once from the start; the children that updated, in order.
    std::vector<std::string> RunOnce(loom::bt::BehaviorTree* tree) {
        tree->DisableBehavior();
        tree->EnableBehavior();
        std::vector<std::string> updated;
        for (const std::string& line : TickJournal()) {
            // The size test comes first because size() - 7 would wrap around on a shorter line.
            // For c1.update, nine characters, the compare starts at index 2 and the name kept is
            // c1.
            if (line.size() > 7 && line.compare(line.size() - 7, 7, ".update") == 0)
                updated.push_back(line.substr(0, 2));
        }
        return updated;
    }
};

TEST_F(RandomSelectors, TheWeightedSelectorRunsOneChildInProportionToItsWeights) {
    struct Case {
        const char* weights;
        int children;
        std::vector<double> shares;
    };
    // A child without a weight counts as 1: [2] over three children is 2, 1, 1, hence 2/4, 1/4 and
    // 1/4. With both weights zero the first child takes every execution.
    for (const Case& c : {Case{"[1, 3]", 2, {0.25, 0.75}}, Case{"[2]", 3, {0.5, 0.25, 0.25}},
                          Case{"[0, 0]", 2, {1.0, 0.0}}}) {
        loom::Random::InitState(7);
        auto* tree =
            MakeTree(std::string(R"({"root": {"task": "ExculsiveWeightedRandomSelector", "properties":
            {"ChildrenWeightingList": )") +
                     c.weights + R"(}, "children": [)" + Children(c.children, "S") + "]}}");
        std::map<std::string, int> runs;
        const int executions = 4000;
        for (int i = 0; i < executions; ++i) {
            const auto updated = RunOnce(tree);
            ASSERT_EQ(updated.size(), 1u) << "exactly one child per execution";
            ++runs[updated[0]];
        }
        for (int child = 0; child < c.children; ++child) {
            // Indexing the map gives 0 for a child that never ran, which the second child of the
            // [0, 0] case relies on.
            EXPECT_NEAR(runs["c" + std::to_string(child)] / double(executions), c.shares[child], 0.03)
                << c.weights << " child " << child;
        }
    }
}

TEST_F(RandomSelectors, TheStageSelectorTriesItsStagesChildrenOnceEachUntilOneSucceeds) {
    struct Case {
        const char* stage;
        const char* script;
        size_t runs;
        bool succeeded;
    };
    // CurrentStage 1 selects the second entry, so c3 from the first must not run. Failing children
    // are all tried, three runs; with succeeding ones the first ends the stage, so "4, 0" gives
    // one run of either c4 or c0. Spaces around an index are accepted.
    for (const Case& c :
         {Case{"0,1,2", "F", 3, false}, Case{" 2", "S", 1, true}, Case{"4, 0", "S", 1, true}}) {
        auto* tree = MakeTree(std::string(R"({"root": {"task": "StageRandomSelector", "properties":
            {"CurrentStage": 1, "IncludedTasksPerStage": ["3", ")") +
                              c.stage + R"("]}, "children": [)" + Children(5, c.script) + "]}}");
        const auto updated = RunOnce(tree);
        EXPECT_EQ(updated.size(), c.runs) << c.stage;
        EXPECT_EQ(std::set<std::string>(updated.begin(), updated.end()).size(), updated.size())
            << "each at most once";
        if (std::string(c.stage) == " 2") {
            EXPECT_EQ(updated, std::vector<std::string>{"c2"});
        }
        EXPECT_EQ(tree->executionStatus() == loom::bt::TaskStatus::Success, c.succeeded) << c.stage;
    }
}

TEST_F(RandomSelectors, AStageThatDoesNotNameItsChildrenFailsWithAnError) {
    // CurrentStage is left out, and the error names stage 0. The entries cover a gap between
    // commas, a letter, index 7 where the children end at 2, and a list that has no stage at all.
    for (const char* stages : {R"(["0,,1"])", R"(["0,x"])", R"([""])", R"(["0,7"])", R"([])"}) {
        loom::ScopedLogCapture log;
        auto* tree = MakeTree(std::string(R"({"root": {"task": "StageRandomSelector", "properties":
            {"IncludedTasksPerStage": )") +
                              stages + R"(}, "children": [)" + Children(3, "S") + "]}}");
        EXPECT_TRUE(RunOnce(tree).empty()) << stages;
        EXPECT_EQ(tree->executionStatus(), loom::bt::TaskStatus::Failure) << stages;
        EXPECT_TRUE(log->Contains("StageRandomSelector: stage 0")) << stages;
    }
}

TEST_F(RandomSelectors, TheSameSeedDrawsTheSameChildren) {
    auto draws = [&] {
        auto* tree = MakeTree(R"({"root": {"task": "ExculsiveWeightedRandomSelector", "properties":
            {"useSeed": true, "seed": 42}, "children": [)" +
                              Children(4, "S") + "]}}");
        std::vector<std::string> seen;
        for (int i = 0; i < 20; ++i) seen.push_back(RunOnce(tree).at(0));
        return seen;
    };
    const auto first = draws();
    // Moving the shared generator between the two rounds shows that the draws follow the task's
    // own seed.
    loom::Random::InitState(1234);
    EXPECT_EQ(draws(), first);
}

}  // namespace
}  // namespace Quillmoor::BehaviorTree
