// Publishing with unchanged subscriptions reuses the thread's snapshot: no
// lock and no allocation on the way to the handlers. Each hub figure is printed
// beside a per-type vector of handlers measured in the same run ("ratio" =
// hub time / baseline time), including events whose bases have subscribers.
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
// An interface as a second base, at an offset inside the event.
struct IBenchScored {
    QM_EVENT(IBenchScored);
    virtual ~IBenchScored() = default;
    virtual int Score() const = 0;
};
struct BenchScoredEvent : BenchEvent, IBenchScored {
    QM_EVENT(BenchScoredEvent, BenchEvent, IBenchScored);
    int Score() const override { return 2; }
};

template <int N>
struct TypedEvent {
    QM_EVENT(TypedEvent);
    int Value = 1;
};

// The plain form of a hub: one vector of handlers per event type.
struct PerTypeVectors {
    std::unordered_map<const Quillmoor::EventType*, std::vector<std::function<void(void*)>>> handlers;
    void Publish(const Quillmoor::EventType& type, void* e) {
        auto it = handlers.find(&type);
        if (it == handlers.end()) return;
        for (auto& h : it->second) h(e);
    }
};

// `range(0)` subscriptions spread in turn over the published type and its
// three bases (its base, that one's base and an interface), beside the same
// number of handlers in the published type's own vector.
void PublishToTypeAndBaseSubscribers(benchmark::State& state) {
    Quillmoor::MessageHub hub;
    PerTypeVectors plain;
    int sum = 0;
    const Quillmoor::EventType& type = BenchScoredEvent::StaticEventType();
    for (int i = 0; i < state.range(0); ++i) {
        switch (i % 4) {
            case 0:
                hub.Subscribe<BenchScoredEvent>([&](BenchScoredEvent& e) { sum += e.Value; });
                break;
            case 1:
                hub.Subscribe<BenchBase>([&](BenchBase& e) { sum += e.Value; });
                break;
            case 2:
                hub.Subscribe<IBenchScored>([&](IBenchScored& e) { sum += e.Score(); });
                break;
            default:
                hub.Subscribe<BenchEvent>([&](BenchEvent& e) { sum += e.Value; });
                break;
        }
        plain.handlers[&type].push_back([&](void* e) { sum += static_cast<BenchScoredEvent*>(e)->Value; });
    }
    BenchScoredEvent e;
    e.Value = 1;
    loom::SideBySide timing;
    for (auto _ : state) {
        timing.Round([&] { hub.Publish(e); }, [&] { plain.Publish(type, &e); }, 20000);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["subscribers"] = static_cast<double>(state.range(0));
    state.counters["ours_ns"] = timing.ours;
    state.counters["baseline_ns"] = timing.baseline;
    state.counters["ratio"] = timing.ratio();
}
BENCHMARK(PublishToTypeAndBaseSubscribers)->Arg(2)->Arg(4)->Arg(16)->Arg(256)->Iterations(20);

// As above with the subscriptions changing before every publish, as objects
// come and go: the cost of filing the list again, beside the plain vector
// taking the same change.
void PublishAfterEachChange(benchmark::State& state) {
    Quillmoor::MessageHub hub;
    PerTypeVectors plain;
    int sum = 0;
    const Quillmoor::EventType& type = BenchScoredEvent::StaticEventType();
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 2) {
            hub.Subscribe<BenchBase>([&](BenchBase& e) { sum += e.Value; });
        } else {
            hub.Subscribe<BenchScoredEvent>([&](BenchScoredEvent& e) { sum += e.Value; });
        }
        plain.handlers[&type].push_back([&](void* e) { sum += static_cast<BenchScoredEvent*>(e)->Value; });
    }
    BenchScoredEvent e;
    e.Value = 1;
    loom::SideBySide timing;
    for (auto _ : state) {
        timing.Round(
            [&] {
                hub.Unsubscribe(hub.Subscribe<BenchBase>([&](BenchBase& b) { sum += b.Value; }));
                hub.Publish(e);
            },
            [&] {
                auto& list = plain.handlers[&type];
                list.push_back([&](void* p) { sum += static_cast<BenchScoredEvent*>(p)->Value; });
                list.pop_back();
                plain.Publish(type, &e);
            },
            2000);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["subscribers"] = static_cast<double>(state.range(0));
    state.counters["ours_ns"] = timing.ours;
    state.counters["baseline_ns"] = timing.baseline;
    state.counters["ratio"] = timing.ratio();
}
BENCHMARK(PublishAfterEachChange)->Arg(16)->Iterations(20);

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
