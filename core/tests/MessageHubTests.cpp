#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/hub/MessageHub.h"
#include "core/hub/MessageHubSingleton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace Quillmoor;

namespace {

struct BaseEvent {
    QM_EVENT(BaseEvent);
    int Value = 0;
};
struct DerivedEvent : BaseEvent {
    QM_EVENT(DerivedEvent, BaseEvent);
    std::string Name;
};
// An interface as a second base: its sub-object does not start at the
// derived object's address, so delivery must adjust the pointer.
struct IHasScore {
    QM_EVENT(IHasScore);
    virtual ~IHasScore() = default;
    virtual int Score() const = 0;
};
struct ScoredEvent : DerivedEvent, IHasScore {
    QM_EVENT(ScoredEvent, DerivedEvent, IHasScore);
    int Score() const override { return Value * 10; }
};
struct OtherEvent {
    QM_EVENT(OtherEvent);
};
struct AnswerEvent {
    QM_EVENT(AnswerEvent);
    int Answer = 0;
};

TEST(MessageHub, DeliversByPublishedTypeToItsBasesAndInterfaces) {
    MessageHub hub;
    std::vector<std::string> calls;
    hub.Subscribe<BaseEvent>([&](BaseEvent& e) { calls.push_back("base" + std::to_string(e.Value)); });
    hub.Subscribe<DerivedEvent>([&](DerivedEvent& e) { calls.push_back("derived:" + e.Name); });
    hub.Subscribe<IHasScore>([&](IHasScore& e) { calls.push_back("score" + std::to_string(e.Score())); });
    hub.Subscribe<OtherEvent>([&] { calls.push_back("other"); });

    hub.Publish(BaseEvent{1});
    EXPECT_EQ(calls, (std::vector<std::string>{"base1"}));

    calls.clear();
    DerivedEvent d;
    d.Value = 2;
    d.Name = "d";
    hub.Publish(d);
    EXPECT_EQ(calls, (std::vector<std::string>{"base2", "derived:d"}));

    // The type the publisher names decides, not the run-time class.
    calls.clear();
    hub.Publish<BaseEvent>(d);
    EXPECT_EQ(calls, (std::vector<std::string>{"base2"}));

    calls.clear();
    ScoredEvent s;
    s.Value = 3;
    s.Name = "s";
    hub.Publish(s);
    EXPECT_EQ(calls, (std::vector<std::string>{"base3", "derived:s", "score30"}));

    calls.clear();
    hub.Publish<OtherEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"other"}));
}

TEST(MessageHub, CallsHandlersInSubscriptionOrderAndAnswersRequests) {
    MessageHub hub;
    std::string order;
    hub.Subscribe<AnswerEvent>([&](AnswerEvent& e) {
        order += "a";
        e.Answer = 1;
    });
    hub.Subscribe<AnswerEvent>([&](AnswerEvent& e) {
        order += "b";
        e.Answer += 41;
    });
    AnswerEvent request;
    hub.Publish(request);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(request.Answer, 42);

    // Nobody subscribed: nothing happens, the fields stay unset.
    MessageHub empty;
    AnswerEvent unanswered;
    empty.Publish(unanswered);
    EXPECT_EQ(unanswered.Answer, 0);
}

TEST(MessageHub, ChangesDuringADeliveryTakeEffectAsSpecified) {
    MessageHub hub;
    std::vector<std::string> calls;
    SubscriptionToken self;
    self = hub.Subscribe<OtherEvent>([&] {
        calls.push_back("self");
        hub.Unsubscribe(self);
    });
    bool added = false;
    hub.Subscribe<OtherEvent>([&] {
        calls.push_back("adder");
        if (!added) {
            added = true;
            hub.Subscribe<OtherEvent>([&] { calls.push_back("late"); });
        }
    });
    SubscriptionToken victim;
    hub.Subscribe<OtherEvent>([&] {
        calls.push_back("remover");
        hub.Unsubscribe(victim);
    });
    victim = hub.Subscribe<OtherEvent>([&] { calls.push_back("victim"); });

    hub.Publish<OtherEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "adder", "remover"}));
    calls.clear();
    hub.Publish<OtherEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "remover", "late"}));
}

// Subscribers of an event's type and of its bases are kept apart, yet run
// as one list in subscription order; one added for a base during a delivery
// of the derived type waits for the next publish.
TEST(MessageHub, BaseAndDerivedSubscribersRunInOneOrderAndLateOnesWait) {
    MessageHub hub;
    std::vector<std::string> calls;
    hub.Subscribe<DerivedEvent>([&](DerivedEvent&) { calls.push_back("derived1"); });
    bool added = false;
    hub.Subscribe<BaseEvent>([&](BaseEvent&) {
        calls.push_back("base1");
        if (!added) {
            added = true;
            hub.Subscribe<BaseEvent>([&](BaseEvent&) { calls.push_back("late base"); });
            hub.Subscribe<DerivedEvent>([&](DerivedEvent&) { calls.push_back("late derived"); });
        }
    });
    hub.Subscribe<IHasScore>([&](IHasScore&) { calls.push_back("score"); });
    hub.Subscribe<DerivedEvent>([&](DerivedEvent&) { calls.push_back("derived2"); });

    ScoredEvent e;
    hub.Publish(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"derived1", "base1", "score", "derived2"}));
    calls.clear();
    hub.Publish(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"derived1", "base1", "score", "derived2", "late base",
                                               "late derived"}));
    calls.clear();
    hub.Publish<BaseEvent>(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"base1", "late base"}));
}

// Two bases that share one: without virtual inheritance the event holds the
// shared base twice, once in each side.
struct SharedBaseEvent {
    QM_EVENT(SharedBaseEvent);
    int Side = 0;
};
struct LeftEvent : SharedBaseEvent {
    QM_EVENT(LeftEvent, SharedBaseEvent);
};
struct RightEvent : SharedBaseEvent {
    QM_EVENT(RightEvent, SharedBaseEvent);
};
struct BothSidesEvent : LeftEvent, RightEvent {
    QM_EVENT(BothSidesEvent, LeftEvent, RightEvent);
};

// The merged list of a type and its bases: a base reached by two paths runs
// once, with the event as the first-named base's part; a handler may publish
// another type with bases (whose list is then built) in the middle of the
// walk, and one removed in the middle is not called later in it.
TEST(MessageHub, MergedBaseListsKeepOrderThroughNestedPublishesAndRemovals) {
    MessageHub hub;
    std::vector<std::string> calls;
    hub.Subscribe<RightEvent>([&](RightEvent& e) { calls.push_back("right" + std::to_string(e.Side)); });
    hub.Subscribe<SharedBaseEvent>(
        [&](SharedBaseEvent& e) { calls.push_back("shared" + std::to_string(e.Side)); });
    SubscriptionToken victim;
    hub.Subscribe<BothSidesEvent>([&] {
        calls.push_back("both");
        DerivedEvent nested;
        nested.Name = "n";
        hub.Publish(nested);
        hub.Unsubscribe(victim);
    });
    hub.Subscribe<BaseEvent>([&](BaseEvent&) { calls.push_back("base"); });
    victim =
        hub.Subscribe<LeftEvent>([&](LeftEvent& e) { calls.push_back("left" + std::to_string(e.Side)); });
    hub.Subscribe<DerivedEvent>([&](DerivedEvent& e) { calls.push_back("derived:" + e.Name); });

    BothSidesEvent e;
    static_cast<LeftEvent&>(e).Side = 1;
    static_cast<RightEvent&>(e).Side = 2;
    hub.Publish(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"right2", "shared1", "both", "base", "derived:n"}));
    calls.clear();
    hub.Publish(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"right2", "shared1", "both", "base", "derived:n"}));
    calls.clear();
    hub.Publish<RightEvent>(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"right2", "shared2"}));
}

TEST(MessageHub, NestedPublishAfterAChangeKeepsTheOuterDelivery) {
    MessageHub hub;
    std::vector<std::string> calls;
    hub.Subscribe<OtherEvent>([&] {
        calls.push_back("outer1");
        hub.Subscribe<BaseEvent>([&](BaseEvent&) { calls.push_back("nested"); });
        hub.Publish(BaseEvent{});
    });
    hub.Subscribe<OtherEvent>([&] { calls.push_back("outer2"); });
    hub.Publish<OtherEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer1", "nested", "outer2"}));
}

// Subscriptions coming and going between publishes, as objects appear and
// leave: after each change every type reaches exactly its own and its bases'
// current subscribers, in subscription order, and a removed handler's
// captures are let go.
TEST(MessageHub, ChurnBetweenPublishesDeliversTheCurrentSubscribersOnly) {
    MessageHub hub;
    std::vector<std::string> calls;
    struct Live {
        std::string name;
        SubscriptionToken token;
    };
    std::vector<Live> live;
    auto subscribe = [&](const std::string& name, bool base) {
        const SubscriptionToken token =
            base ? hub.Subscribe<BaseEvent>([&calls, name](BaseEvent&) { calls.push_back(name); })
                 : hub.Subscribe<OtherEvent>([&calls, name] { calls.push_back(name); });
        live.push_back({name, token});
    };
    auto drop = [&](const std::string& name) {
        for (auto it = live.begin(); it != live.end(); ++it) {
            if (it->name != name) continue;
            hub.Unsubscribe(it->token);
            live.erase(it);
            return;
        }
    };
    auto expectDelivered = [&](const std::vector<std::string>& base, const std::vector<std::string>& other) {
        calls.clear();
        hub.Publish(DerivedEvent{});
        EXPECT_EQ(calls, base);
        calls.clear();
        hub.Publish<OtherEvent>();
        EXPECT_EQ(calls, other);
    };
    subscribe("b1", true);
    subscribe("o1", false);
    expectDelivered({"b1"}, {"o1"});
    for (int i = 2; i <= 9; ++i) subscribe("b" + std::to_string(i), true);
    drop("o1");
    expectDelivered({"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"}, {});
    for (int i = 1; i <= 8; ++i) drop("b" + std::to_string(i));
    subscribe("o2", false);
    expectDelivered({"b9"}, {"o2"});
    subscribe("b10", true);
    drop("b9");
    expectDelivered({"b10"}, {"o2"});

    auto owned = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owned;
    const SubscriptionToken holder = hub.Subscribe<OtherEvent>([owned] {});
    owned.reset();
    hub.Publish<OtherEvent>();
    hub.Unsubscribe(holder);
    hub.Publish<OtherEvent>();
    EXPECT_TRUE(watch.expired());
}

TEST(MessageHub, TokensAndTokenLists) {
    MessageHub hub;
    int count = 0;
    TokenList tokens;
    tokens.push_back(hub.Subscribe<OtherEvent>([&] { ++count; }));
    tokens.push_back(hub.Subscribe<OtherEvent>([&] { ++count; }));
    SubscriptionToken kept = hub.Subscribe<OtherEvent>([&] { count += 100; });
    EXPECT_NE(tokens[0], tokens[1]);

    TokenList none;
    hub.Unsubscribe(none);
    hub.Unsubscribe(static_cast<TokenList*>(nullptr));
    EXPECT_EQ(hub.SubscriptionCount(), 3u);

    hub.Unsubscribe(tokens);
    EXPECT_TRUE(tokens.empty());
    hub.Unsubscribe(kept);
    hub.Unsubscribe(kept);                   // twice: nothing
    hub.Unsubscribe(loom::Guid::NewGuid());  // unknown: nothing
    hub.Publish<OtherEvent>();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(hub.SubscriptionCount(), 0u);
}

TEST(MessageHub, RefusesNullHandlersAndLetsHandlerErrorsReachThePublisher) {
    MessageHub hub;
    std::function<void(OtherEvent&)> null;
    EXPECT_THROW(hub.Subscribe<OtherEvent>(null), std::invalid_argument);

    bool later = false;
    hub.Subscribe<OtherEvent>([] { throw std::runtime_error("boom"); });
    hub.Subscribe<OtherEvent>([&] { later = true; });
    EXPECT_THROW(hub.Publish<OtherEvent>(), std::runtime_error);
    EXPECT_FALSE(later);
}

TEST(MessageHub, EachThreadDeliversFromItsOwnSnapshot) {
    MessageHub hub;
    std::atomic<int> count{0};
    hub.Subscribe<OtherEvent>([&] { ++count; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                hub.Publish<OtherEvent>();
                auto token = hub.Subscribe<BaseEvent>([](BaseEvent&) {});
                hub.Unsubscribe(token);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(count.load(), 800);
}

TEST(MessageHubSingleton, KeepsTheFirstInstanceAndDestroysLaterCopies) {
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine(std::move(options));
    EXPECT_EQ(MessageHubSingleton::Instance(), nullptr);

    auto* first = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    EXPECT_EQ(MessageHubSingleton::Instance(), first);
    EXPECT_TRUE(first->gameObject()->scene()->isPersistent());

    auto* secondObject = loom::GameObject::Create("Hub copy");
    secondObject->AddComponent<MessageHubSingleton>();
    EXPECT_TRUE(secondObject->IsDestroying());
    engine.RunFrame();
    EXPECT_EQ(MessageHubSingleton::Instance(), first);

    int got = 0;
    first->Subscribe<AnswerEvent>([&](AnswerEvent& e) { got = e.Answer; });
    MessageHubSingleton::Instance()->GetMessageHub().Publish(AnswerEvent{7});
    EXPECT_EQ(got, 7);

    loom::Object::Destroy(first->gameObject());
    engine.RunFrame();
    EXPECT_EQ(MessageHubSingleton::Instance(), nullptr);
}

}  // namespace
