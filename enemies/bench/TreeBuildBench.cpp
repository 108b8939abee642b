// What a spawn pays to build a shipped enemy's behaviour tree: its tasks built
// and freed again, for a few of the kinds the mission waves send. Two sides
// in the same run: the tasks built by walking the asset's document again
// (the baseline, as every spawn once did) and from what the asset kept when
// it loaded. "allocs" counts the heap allocations of one build and its
// freeing; both sides are checked to write the same tree before timing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "enemies/content/EnemyContent.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Log.h"

namespace {
std::atomic<long> g_treeBuildAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_treeBuildAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using loom::bt::TreeAsset;

std::shared_ptr<const TreeAsset> ShippedTreeToBuild(const std::string& name) {
    Quillmoor::Enemies::RegisterEnemyContentTypes();
    loom::Log::SetStderrEnabled(false);
    auto load = TreeAsset::FromFile(std::string(QUILLMOOR_CONTENT_DIR) + "/Data/Behaviors/" + name + ".json");
    return load ? load.asset : nullptr;
}

int CountTreeBuildTasks(loom::bt::Task& task) {
    int count = 1;
    if (loom::bt::ParentTask* parent = task.AsParent())
        for (int i = 0; i < parent->childCount(); ++i) count += CountTreeBuildTasks(*parent->child(i));
    return count;
}

enum class BuildSide { Document, Kept };

void BuildShippedTree(benchmark::State& state, const std::string& name, BuildSide side) {
    auto asset = ShippedTreeToBuild(name);
    if (!asset) {
        state.SkipWithError(("the tree " + name + " does not load").c_str());
        return;
    }
    loom::bt::VariableSet variables = asset->CreateVariables();
    std::string error;
    auto build = [&] {
        return side == BuildSide::Kept ? asset->BuildTasks(variables, error)
                                       : asset->BuildTasksFromDocument(variables, error);
    };
    {
        auto kept = asset->BuildTasks(variables, error);
        auto walked = asset->BuildTasksFromDocument(variables, error);
        if (!kept || !walked ||
            loom::bt::TreeBuilder::Write(*kept) != loom::bt::TreeBuilder::Write(*walked)) {
            state.SkipWithError(("the two builds of " + name + " differ: " + error).c_str());
            return;
        }
    }
    int tasks = 0;
    {
        auto root = build();
        tasks = CountTreeBuildTasks(*root);
    }
    const long allocationsBefore = g_treeBuildAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        auto root = build();
        benchmark::DoNotOptimize(root.get());
    }
    const long allocations = g_treeBuildAllocations.load(std::memory_order_relaxed) - allocationsBefore;
    state.counters["tasks"] = tasks;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void RegisterTreeBuildBenchmarks() {
    for (const char* name : {"Rootling", "MeleeGrunt", "RangedShooter", "Wanderer", "SquirmKing"}) {
        for (BuildSide side : {BuildSide::Document, BuildSide::Kept}) {
            const std::string label = std::string("TreeBuild/") + name +
                                      (side == BuildSide::Kept ? "/kept" : "/document (baseline)");
            benchmark::RegisterBenchmark(
                label.c_str(),
                [name = std::string(name), side](benchmark::State& s) { BuildShippedTree(s, name, side); });
        }
    }
}

const bool g_treeBuildRegistered = (RegisterTreeBuildBenchmarks(), true);

}  // namespace
