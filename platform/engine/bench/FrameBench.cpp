// One frame of 1,000 scene objects with one Update component each, beside the
// plain loop of 1,000 virtual calls measured in the same run ("ratio" = frame
// time / loop time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace loom;

namespace {

static int kObjects = 1000;

// The same small piece of work on both sides: a count of its own.
class Spinner : public Component {
public:
    LOOM_COMPONENT(Spinner)
    int ticks = 0;

protected:
    void Update() override { ++ticks; }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainSpinner : PlainBase {
    int ticks = 0;
    void Update() override { ++ticks; }
};

template <class F>
double NanosPer(F&& f, int calls) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_FrameOf1000UpdateObjects(benchmark::State& state) {
    kObjects = static_cast<int>(state.range(0));
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    Scene* scene = engine.scenes().CreateScene("Bench");
    std::vector<Spinner*> spinners;
    for (int i = 0; i < kObjects; ++i) spinners.push_back(GameObject::Create("Spinner", scene)->AddComponent<Spinner>());
    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < kObjects; ++i) plain.push_back(std::make_unique<PlainSpinner>());
    engine.RunFrames(3, 1.0 / 60.0);  // Start, then the phases settle

    double ours = 0, base = 0;
    for (auto _ : state) {
        ours = NanosPer([&] { engine.RunFrames(1, 1.0 / 60.0); }, 500);
        base = NanosPer(
            [&] {
                for (auto& p : plain) {
                    PlainBase* object = p.get();
                    benchmark::DoNotOptimize(object);  // a real virtual call, as the engine makes
                    object->Update();
                }
            },
            500);
        if (kObjects > 0) {
            benchmark::DoNotOptimize(spinners.front()->ticks);
            benchmark::DoNotOptimize(plain.front().get());
        }
    }
    state.counters["ours_us"] = ours / 1000.0;
    state.counters["baseline_us"] = base / 1000.0;
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_FrameOf1000UpdateObjects)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
