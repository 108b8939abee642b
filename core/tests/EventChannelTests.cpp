/*
 * Exercises three ways of passing a signal: channels that call their listeners directly, commands
 * that publish through the hub, and a popup that holds commands to run later. The command test
 * builds an Engine first because the hub is a component on a GameObject.
 */
#include <gtest/gtest.h>

#include "core/hub/EventChannels.h"
#include "core/hub/EventCommand.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace Quillmoor;

namespace {

TEST(EventChannels, RaiseCallsEveryListener) {
    VoidEventChannelSO empty;
    empty.RaiseEvent();  // no callback: nothing
    int raised = 0;
    empty.OnEventRaised = [&] { ++raised; };
    empty.RaiseEvent();
    EXPECT_EQ(raised, 1);

    BoolFuncEventChannelSO channel;
    EXPECT_FALSE(channel.RaiseEvent());
    std::string calls;
    channel.AddListener([&] {
        calls += "a";
        return false;
    });
    auto second = channel.AddListener([&] {
        calls += "b";
        return true;
    });
    channel.AddListener([&] {
        calls += "c";
        return false;
    });
    EXPECT_TRUE(channel.RaiseEvent());
    // A listener that returns true does not end the round: "c" still runs after "b", and one true
    // makes the whole result true.
    EXPECT_EQ(calls, "abc");
    channel.RemoveListener(second);
    EXPECT_FALSE(channel.RaiseEvent());
}

struct Recording : EventCommand {
    explicit Recording(std::string* log, std::string n) : log_(log), name(std::move(n)) {}
    // The suffix records whether a runner arrived, "+" for one and "-" for null.
    void Execute(NetworkRunner* runner) override { *log_ += name + (runner ? "+" : "-"); }
    std::string* log_;
    std::string name;
};

TEST(EventCommands, ExperienceShardsAndPopupLists) {
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine(std::move(options));

    CollectedExpShardEventCommand shard;
    shard._exp = 25;
    shard.Execute(nullptr);  // no hub yet: logged, nothing granted

    auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    int gained = 0;
    hub->Subscribe<ServerGainExpEvent>([&](ServerGainExpEvent& e) { gained += e.Exp; });
    shard.Execute(nullptr);
    EXPECT_EQ(gained, 25);

    std::string log;
    CreatePopupEventCommand popup;
    popup._eventCommands = {std::make_shared<Recording>(&log, "one"), nullptr,
                            std::make_shared<Recording>(&log, "two")};
    popup.Execute(nullptr);
    // Execute leaves the listed commands alone; they run on ExecuteCommands, which skips the null
    // entry and keeps the order.
    EXPECT_EQ(log, "");
    // The cast pointer is just a non-null marker: Recording tests it and never dereferences it.
    popup.ExecuteCommands(reinterpret_cast<NetworkRunner*>(&log));
    EXPECT_EQ(log, "one+two+");
}

}  // namespace
