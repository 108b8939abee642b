/*
 * Checks how UI switches are turned on, off and locked, and how queued actions wait for each
 * other. The switch state is static, so the fixture clears it before and after each test and
 * registers the switches it needs. A change travels from the mediator over the hub as an event,
 * which the fixture turns into a line of text for the tests to compare in order. The queue test
 * needs no engine and drives its queue by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "core/ui/ActionQueue.h"
#include "core/ui/UIToggleMediator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;
using T = EUIToggle;

namespace {
// Listens on a hub of its own and writes each response event down as text: Backpack turned on
// gives "Backpack on window", and an event with an id has the id before the view type.
class ToggleTest : public ::testing::Test {
protected:
    loom::Engine engine;
    IMessageHub* hub = nullptr;
    TokenList tokens;
    std::vector<std::string> said;
    ToggleTest() {
        hub = &loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->GetMessageHub();
        UIToggleMediator::Initialize();
        // Drops registrations left in the static mediator; a switch that is already known makes
        // Register log an error.
        UIToggleMediator::ResetAll();
        // The handler captures this fixture, so its token is kept and the destructor unsubscribes
        // before the members go away.
        tokens.push_back(hub->Subscribe<ResponseUIToggleEvent>([this](ResponseUIToggleEvent& e) {
            said.push_back(ToString(e.UIToggle) + (e.CanToggleOn ? " on" : " off") +
                           (e.Id.empty() ? "" : " " + e.Id) +
                           (e.UIViewType == EUIViewType::Fullscreen ? " full" : " window"));
        }));
        // MiniMap is left out on purpose of this list: the lock test uses it as the unregistered
        // switch.
        for (auto t : {T::Station, T::Backpack, T::Shop, T::Inventory, T::GameSettings})
            UIToggleMediator::Register(t);
    }
    ~ToggleTest() override {
        hub->Unsubscribe(tokens);
        UIToggleMediator::ResetAll();
        UIToggleMediator::Initialize(nullptr);
    }
};
}  // namespace

TEST_F(ToggleTest, SwitchesAnnounceEveryChangeWithTheirViewType) {
    UIToggleMediator::AutoToggle(T::Backpack);
    UIToggleMediator::AutoToggle(T::Backpack);
    UIToggleMediator::ToggleOn(T::Inventory);
    EXPECT_EQ(said,
              (std::vector<std::string>{"Backpack on window", "Backpack off window", "Inventory on full"}));

    said.clear();
    // Turning on a switch that is already on is not ignored. It adds a second entry to the active
    // list and is announced again.
    UIToggleMediator::ToggleOn(T::Shop, ViewInfo{{"tab", 1}});
    UIToggleMediator::ToggleOn(T::Shop, ViewInfo{{"tab", 2}});
    EXPECT_EQ(std::count(UIToggleMediator::activeToggles().begin(), UIToggleMediator::activeToggles().end(),
                         T::Shop),
              2);
    // Each active entry is turned off and announced by itself, in the order they were turned on:
    // Inventory first, then Shop twice.
    UIToggleMediator::ToggleOffAllActiveToggles();
    EXPECT_EQ(said, (std::vector<std::string>{"Shop on full", "Shop on full", "Inventory off full",
                                              "Shop off full", "Shop off full"}));
    EXPECT_FALSE(UIToggleMediator::HasActiveToggle());
    said.clear();
    // With no switch on, this is silent. ToggleOff for a named switch, below, is announced even
    // when that switch is off already.
    UIToggleMediator::ToggleOffMostRecentToggle();
    EXPECT_TRUE(said.empty());
    UIToggleMediator::ToggleOff(T::Backpack);  // off again: announced again
    EXPECT_EQ(said, (std::vector<std::string>{"Backpack off window"}));
}

TEST_F(ToggleTest, IdsDecideWhichInstanceATurnOffMeans) {
    UIToggleMediator::ToggleOn(T::Station, "forge", std::nullopt);
    // The id does not match the active "forge", so the station stays on. A turn-off without an id,
    // further down, does reach it.
    UIToggleMediator::ToggleOff(T::Station, "kitchen");
    EXPECT_TRUE(UIToggleMediator::IsActive(T::Station));
    EXPECT_TRUE(UIToggleMediator::IsActive(T::Station, "forge"));
    EXPECT_FALSE(UIToggleMediator::IsActive(T::Station, "kitchen"));
    UIToggleMediator::ToggleOff(T::Station);
    EXPECT_FALSE(UIToggleMediator::IsActive(T::Station));
    UIToggleMediator::AutoToggle(T::Station, "forge");
    // The second call with the same id finds that instance on and turns it off.
    UIToggleMediator::AutoToggle(T::Station, "forge");
    EXPECT_FALSE(UIToggleMediator::IsActive(T::Station));
}

TEST_F(ToggleTest, LocksHoldASwitchWhereItIsAndUnregisteredSwitchesAnswerFalse) {
    UIToggleMediator::ToggleOn(T::GameSettings);
    // A lock freezes the current state: the switch is on, so the next ToggleOff leaves it on until
    // the locks are lifted for all switches.
    UIToggleMediator::SetIsAllowedToToggle(T::GameSettings, false);
    UIToggleMediator::ToggleOff(T::GameSettings);
    EXPECT_TRUE(UIToggleMediator::IsActive(T::GameSettings));
    UIToggleMediator::SetIsAllowedToToggleForAllToggles(true);
    UIToggleMediator::ToggleOff(T::GameSettings);
    EXPECT_FALSE(UIToggleMediator::IsActive(T::GameSettings));

    loom::ScopedLogCapture log;
    UIToggleMediator::Register(T::Shop);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Key Shop is already registered!"));
    said.clear();
    // Turning on first asks whether the switch may change. For an unregistered one the answer is
    // false, so no event goes out and only the log tells of it.
    UIToggleMediator::ToggleOn(T::MiniMap);
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(log->Contains(
        "UIToggleMediator.IsAllowedToToggle: MiniMap is not registered! Returning false as fallback..."));
    EXPECT_FALSE(UIToggleMediator::IsActive(T::MiniMap));
    EXPECT_TRUE(log->Contains("UIToggleMediator.IsActive: MiniMap is not registered!"));
    // Shop is registered but off and MiniMap is unknown; both count as not active.
    EXPECT_FALSE(UIToggleMediator::IsAnyUIToggleActive({T::MiniMap, T::Shop}));
    UIToggleMediator::SetIsAllowedToToggle(T::MiniMap, true);  // ignored
    UIToggleMediator::ResetAll();
    // Shop was allowed a moment ago, but the reset forgot its registration, so it now gets the
    // fallback answer.
    EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(T::Shop));
}

TEST(ActionQueue, RunsActionsOneAfterAnotherOnceStarted) {
    ActionQueue queue;
    queue.Init();
    std::vector<int> ran;
    queue.AddAction([&] { ran.push_back(1); });
    queue.AddAction([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty()) << "actions only collect before the start";
    // Starting runs the first action only. The next one waits until ProceedToNextAction is called,
    // however many are queued.
    queue.StartActionQueue();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    queue.AddAction([&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1})) << "the running action has not proceeded";
    queue.ProceedToNextAction();
    queue.ProceedToNextAction();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // Action 3 has been taken out to run, so nothing is waiting, although it still counts as the
    // running action.
    EXPECT_FALSE(queue.HasQueueAction());
    // Ends action 3. Without this call the queue would still be busy and action 4 would only be
    // stored.
    queue.ProceedToNextAction();  // idle now
    queue.AddAction([&] { ran.push_back(4); });
    EXPECT_EQ(ran.back(), 4) << "a started, idle queue runs a new action at once";

    ActionQueue empty;
    empty.Init();
    // There is nothing to run, so the queue is started and idle, and the action added next runs at
    // once.
    empty.StartActionQueue();
    empty.AddAction([&] { ran.push_back(5); });
    EXPECT_EQ(ran.back(), 5);
    empty.Init();
    empty.AddAction([&] { ran.push_back(6); });
    EXPECT_EQ(ran.back(), 5) << "Init stops the queue again";
}
