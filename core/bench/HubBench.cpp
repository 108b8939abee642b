// Publishing with unchanged subscriptions reuses the thread's snapshot: no
// lock and no allocation on the way to the handlers. Each hub figure is printed
// beside a per-type vector of handlers measured in the same run ("ratio" =
// hub time / baseline time).
#include <benchmark/benchmark.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/hub/MessageHub.h"
#include "core/util/RNG.h"
#include "platform/engine/SideBySide.h"

namespace {

struct BenchBase {
    QM_EVENT(BenchBase);
    int Value = 0;
};
struct BenchEvent : BenchBase {
    QM_EVENT(BenchEvent, BenchBase);
};

template <int N>
struct TypedEvent {
    QM_EVENT(TypedEvent);
    int Value = 1;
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

// The plain form of a hub: one vector of handlers per event type.
struct PerTypeVectors {
    std::unordered_map<const Quillmoor::EventType*, std::vector<std::function<void(void*)>>> handlers;
    void Publish(const Quillmoor::EventType& type, void* e) {
        auto it = handlers.find(&type);
        if (it == handlers.end()) return;
        for (auto& h : it->second) h(e);
    }
};

// `types` event types with `perType` subscriptions each; one publish reaches
// the `perType` handlers of one type.
template <int... I>
void PublishAmongManyTypes(benchmark::State& state, std::integer_sequence<int, I...>) {
    const int perType = static_cast<int>(state.range(0));
    Quillmoor::MessageHub hub;
    PerTypeVectors plain;
    int sum = 0;
    auto add = [&]<int N>(std::integral_constant<int, N>) {
        for (int k = 0; k < perType; ++k) {
            hub.Subscribe<TypedEvent<N>>([&](TypedEvent<N>& e) { sum += e.Value; });
            plain.handlers[&TypedEvent<N>::StaticEventType()].push_back(
                [&](void* e) { sum += static_cast<TypedEvent<N>*>(e)->Value; });
        }
    };
    (add(std::integral_constant<int, I>{}), ...);
    TypedEvent<77> e;
    const Quillmoor::EventType& type = TypedEvent<77>::StaticEventType();
    loom::SideBySide timing;
    for (auto _ : state) {
        timing.Round([&] { hub.Publish(e); }, [&] { plain.Publish(type, &e); }, 20000);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["types"] = sizeof...(I);
    state.counters["ours_ns"] = timing.ours;
    state.counters["baseline_ns"] = timing.baseline;
    state.counters["ratio"] = timing.ratio();
}
void PublishAmong128Types(benchmark::State& state) {
    PublishAmongManyTypes(state, std::make_integer_sequence<int, 128>{});
}
void PublishToOneSubscription(benchmark::State& state) {
    PublishAmongManyTypes(state, std::integer_sequence<int, 77>{});
}
BENCHMARK(PublishAmong128Types)->Arg(8)->Iterations(20);
BENCHMARK(PublishToOneSubscription)->Arg(1)->Iterations(20);

void SeededIntegerDraw(benchmark::State& state) {
    Quillmoor::Common::Services::RNG::Set("bench");
    for (auto _ : state) benchmark::DoNotOptimize(Quillmoor::Common::Services::RNG::Next(0, 100));
}
BENCHMARK(SeededIntegerDraw);

}  // namespace
