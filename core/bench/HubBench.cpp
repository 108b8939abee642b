// Publishing with unchanged subscriptions reuses the thread's snapshot: no
// lock and no allocation on the way to the handlers.
#include <benchmark/benchmark.h>

#include "core/hub/MessageHub.h"
#include "core/util/RNG.h"

namespace {

struct BenchBase {
    QM_EVENT(BenchBase);
    int Value = 0;
};
struct BenchEvent : BenchBase {
    QM_EVENT(BenchEvent, BenchBase);
};

void PublishToSubscribers(benchmark::State& state) {
    Quillmoor::MessageHub hub;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 2) {
            hub.Subscribe<BenchBase>([&](BenchBase& e) { sum += e.Value; });
        } else {
            hub.Subscribe<BenchEvent>([&](BenchEvent& e) { sum += e.Value; });
        }
    }
    BenchEvent e;
    e.Value = 1;
    for (auto _ : state) {
        hub.Publish(e);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PublishToSubscribers)->Arg(1)->Arg(16)->Arg(256);

void SeededIntegerDraw(benchmark::State& state) {
    Quillmoor::Common::Services::RNG::Set("bench");
    for (auto _ : state) benchmark::DoNotOptimize(Quillmoor::Common::Services::RNG::Next(0, 100));
}
BENCHMARK(SeededIntegerDraw);

}  // namespace
