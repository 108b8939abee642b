/*
 * Pins down how a signal behaves when callbacks change it, mostly while it is being raised.
 * Callbacks append letters or words to a log, so one comparison shows who was called, in which
 * order and how often. The rule that emerges is that a raise keeps to the callbacks present when
 * it began and skips those disconnected since, while new ones wait for the next raise. Further
 * tests cover nested raises, the lifetime of captures, destruction of the signal and moves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Signal.h"

namespace loom {
namespace {

TEST(SignalTest, RaisesInConnectionOrderAndForgetsWhatWasDisconnected) {
    Signal<int> signal;
    std::vector<std::string> calls;
    const auto a = signal.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    signal.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    signal.Connect(nullptr);  // an empty callback is skipped, not called
    signal.Connect([&](int v) { calls.push_back("c" + std::to_string(v)); });
    signal.Raise(1);
    EXPECT_TRUE(signal.Disconnect(a));
    EXPECT_FALSE(signal.Disconnect(a));
    EXPECT_FALSE(signal.Disconnect(9999));
    signal.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "b2", "c2"}));
    // The empty callback counts as a connection although it is not called: it, b and c make 3.
    EXPECT_EQ(signal.Count(), 3u);
    signal.DisconnectAll();
    EXPECT_TRUE(signal.Empty());
    signal.Raise(3);
    EXPECT_EQ(calls.size(), 5u);
}

// What a callback changes while the signal is being raised: callbacks e, x, a
// and b are connected in that order and x acts in the first raise; `first` is
// what that raise calls after e, `second` all that the next raise calls.
TEST(SignalTest, ChangesDuringARaiseTakeEffectAsDocumented) {
    enum class Act {
        ConnectNew,
        DisconnectLater,
        DisconnectEarlier,
        DisconnectSelf,
        DisconnectAll,
        ClearThenConnect
    };
    struct Row {
        Act act;
        std::string first;
        std::string second;
    };
    // Read "xab" then "xab" for DisconnectEarlier as: e had already run when x removed it, so the
    // first raise is unchanged and only the next one lacks e. ClearThenConnect drops a and b at
    // once, but n waits for the next raise.
    const std::vector<Row> rows = {
        {Act::ConnectNew, "xab", "exabn"},      {Act::DisconnectLater, "xa", "exa"},
        {Act::DisconnectEarlier, "xab", "xab"}, {Act::DisconnectSelf, "xab", "eab"},
        {Act::DisconnectAll, "x", ""},          {Act::ClearThenConnect, "x", "n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.act));
        Signal<> signal;
        std::string calls;
        bool acted = false;
        SignalConnection early = signal.Connect([&] { calls += 'e'; });
        // Declared ahead of the callback, which captures them by reference: their ids are known
        // only after Connect returns, and x reads them during the raise.
        SignalConnection self = 0, later = 0;
        self = signal.Connect([&] {
            calls += 'x';
            // Acts in the first raise only. Otherwise ConnectNew would add another n in the second
            // raise, and the disconnecting cases would expect success for an id already gone.
            if (acted) return;
            acted = true;
            switch (row.act) {
                case Act::ConnectNew:
                    signal.Connect([&] { calls += 'n'; });
                    break;
                case Act::DisconnectLater:
                    EXPECT_TRUE(signal.Disconnect(later));
                    break;
                case Act::DisconnectEarlier:
                    EXPECT_TRUE(signal.Disconnect(early));
                    break;
                case Act::DisconnectSelf:
                    EXPECT_TRUE(signal.Disconnect(self));
                    break;
                case Act::DisconnectAll:
                    signal.DisconnectAll();
                    break;
                case Act::ClearThenConnect:
                    signal.DisconnectAll();
                    signal.Connect([&] { calls += 'n'; });
                    break;
            }
        });
        signal.Connect([&] { calls += 'a'; });
        later = signal.Connect([&] { calls += 'b'; });
        signal.Raise();
        ASSERT_EQ(calls.substr(0, 1), "e");
        EXPECT_EQ(calls.substr(1), row.first);
        const size_t countAfter = signal.Count();
        calls.clear();
        signal.Raise();
        EXPECT_EQ(calls, row.second);
        // Every callback adds one letter, so the connections left after the first raise must equal
        // the letters of the second.
        EXPECT_EQ(countAfter, row.second.size());
    }
}

TEST(SignalTest, ACallbackThatDisconnectsItselfKeepsItsCapturesUntilItReturns) {
    Signal<> signal;
    auto owned = std::make_shared<std::string>("still here");
    std::weak_ptr<std::string> watch = owned;
    std::string seenAfterDisconnect;
    SignalConnection id = 0;
    // The id is captured by reference because it is assigned after the lambda is made; the shared
    // pointer is copied so that the callback owns the text.
    id = signal.Connect([&, owned] {
        signal.Disconnect(id);
        seenAfterDisconnect = *owned;  // the capture must outlive the disconnect
    });
    // Leaves the callback as sole owner, so the weak pointer shows exactly when its captures are
    // released.
    owned.reset();
    signal.Raise();
    EXPECT_EQ(seenAfterDisconnect, "still here");
    EXPECT_TRUE(watch.expired()) << "the captures are released once the callback returned";

    // Disconnected while not running, the captures go at once.
    auto other = std::make_shared<int>(1);
    std::weak_ptr<int> otherWatch = other;
    const auto otherId = signal.Connect([other] {});
    other.reset();
    signal.Disconnect(otherId);
    EXPECT_TRUE(otherWatch.expired());
}

// The outer raise stands at its first callback while that callback connects, raises again and
// disconnects. The inner raise starts later and so includes the added callback, and still runs the
// second one. Back outside, the second is skipped as disconnected and the added one is left out,
// leaving "third0". The test on depth keeps the inner raise from recursing.
TEST(SignalTest, ANestedRaiseSeesTheOuterRaisesChangesAndTheOuterOneCarriesOn) {
    Signal<int> signal;
    std::vector<std::string> calls;
    SignalConnection second = 0;
    signal.Connect([&](int depth) {
        calls.push_back("first" + std::to_string(depth));
        if (depth == 0) {
            signal.Connect([&](int d) { calls.push_back("added" + std::to_string(d)); });
            signal.Raise(1);  // the inner raise runs the added callback, the outer one does not
            signal.Disconnect(second);
        }
    });
    second = signal.Connect([&](int depth) { calls.push_back("second" + std::to_string(depth)); });
    signal.Connect([&](int depth) { calls.push_back("third" + std::to_string(depth)); });
    signal.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first0", "first1", "second1", "third1", "added1", "third0"}));
    EXPECT_EQ(signal.Count(), 3u);
    calls.clear();
    signal.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first2", "third2", "added2"}));
}

// Destroying the signal differs from DisconnectAll: the callbacks still to come in the running
// raise are called. The captured locals belong to the test, not to the owner, so b can still write
// to them.
TEST(SignalTest, ACallbackMayDestroyTheSignalsOwnerAndTheRaiseEndsSafely) {
    struct Owner {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    std::string calls;
    owner->changed.Connect([&] {
        calls += 'a';
        owner.reset();
    });
    owner->changed.Connect([&] { calls += 'b'; });
    owner->changed.Raise();
    // The raise walks the list it began with, as before the owner went.
    EXPECT_EQ(calls, "ab");
    EXPECT_EQ(owner, nullptr);
}

// A move takes the connections along: raising both signals calls the callback once, through the
// new one.
TEST(SignalTest, AMovedFromOrNeverConnectedSignalIsEmptyAndRaisesNothing) {
    Signal<> never;
    EXPECT_TRUE(never.Empty());
    EXPECT_FALSE(never.Disconnect(1));
    never.DisconnectAll();
    never.Raise();

    Signal<> from;
    int calls = 0;
    from.Connect([&] { ++calls; });
    Signal<> to = std::move(from);
    to.Raise();
    from.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(from.Empty());
}

}  // namespace
}  // namespace loom
