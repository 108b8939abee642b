// One frame of 1,000 scene objects with one Update component each, beside the
// plain loop of 1,000 virtual calls measured in the same run ("ratio" = frame
// time / loop time). Both are timed one frame at a time with cold private
// caches, as in a game tick where other systems ran before; the warm figures
// (each side in a block of its own) are printed beside them.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SideBySide.h"

using namespace loom;

// Outside the anonymous namespace: a class hierarchy the compiler can see
// whole would let it replace the virtual calls of the plain loop by the one
// override's body.
namespace plain {
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainSpinner : PlainBase {
    int ticks = 0;
    void Update() override { ++ticks; }
};
}  // namespace plain
using plain::PlainBase;
using plain::PlainSpinner;

namespace {

int kObjects = 1000;

// The same small piece of work on both sides: a count of its own.
class Spinner : public Component {
public:
    LOOM_COMPONENT(Spinner)
    int ticks = 0;

protected:
    void Update() override { ++ticks; }
};

void BM_FrameOf1000UpdateObjects(benchmark::State& state) {
    kObjects = static_cast<int>(state.range(0));
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    Scene* scene = engine.scenes().CreateScene("Bench");
    std::vector<Spinner*> spinners;
    for (int i = 0; i < kObjects; ++i)
        spinners.push_back(GameObject::Create("Spinner", scene)->AddComponent<Spinner>());
    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < kObjects; ++i) plain.push_back(std::make_unique<PlainSpinner>());
    engine.RunFrames(3, 1.0 / 60.0);  // Start, then the phases settle

    auto frame = [&] { engine.RunFrames(1, 1.0 / 60.0); };
    auto loop = [&] {
        for (auto& p : plain) {
            PlainBase* object = p.get();
            benchmark::DoNotOptimize(object);  // a real virtual call, as the engine makes
            object->Update();
        }
    };
    SideBySide cold, warm;
    for (auto _ : state) {
        cold.Alternate(frame, loop, 200);
        warm.Round(frame, loop, 500);
        if (kObjects > 0) {
            benchmark::DoNotOptimize(spinners.front()->ticks);
            benchmark::DoNotOptimize(plain.front().get());
        }
    }
    loom::SideBySide::Report(state, cold, warm);
}
BENCHMARK(BM_FrameOf1000UpdateObjects)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace
