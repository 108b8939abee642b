// The friend list panel on one device: redraws and remove mode, the
// session's invitation switch, the last time on line, lost entries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/hub/MessageHub.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/Logger.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIPackage.h"
#include "social/friends/FriendListLogic.h"
#include "ui/social/FriendList.h"

using namespace Quillmoor;

namespace {

// The real panel and the real list logic, joined only by the hub. Tests hand the logic a fetched
// list directly, so no service is needed.
struct FriendListPanelTest : ::testing::Test {
    void SetUp() override {
        // The last time on line is printed in local time; a fixed zone makes the expected text the
        // same on each machine, and tzset makes the C library take it over.
        setenv("TZ", "UTC", 1);
        tzset();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/FriendList/FriendList"));
        BindAllUIPackages();
        auto view = FriendList::UI_FriendList::CreateInstance();
        ASSERT_TRUE(view);
        panel = std::make_unique<UI_FriendList>(view);
        // Reports the player as not idle in a team room, which leaves the session events as the
        // way for an invitation to become available.
        UI_Friend::isIdleInTeamRoom = std::function<bool()>([] { return false; });
        panel->Init(&tokens, &hub);
    }
    void TearDown() override {
        // Ends the subscriptions while the panel still exists, so no event can reach a destroyed
        // one.
        hub.Unsubscribe(tokens);
        UI_Friend::isIdleInTeamRoom = std::function<bool()>();
    }
    static FriendData F(const std::string& user, std::string lastLogin = {}) {
        FriendData d(user, "D-" + user, "0x" + user, {});
        d.last_login_game_at = std::move(lastLogin);
        return d;
    }
    // The entry must exist: a missing one would be a null access, not a failed check.
    std::string Invitation(const std::string& user) {
        return panel->EntryOf(user)->m_GameInvitationButton->m_State->selectedPage();
    }

    // The logic keeps the hub's address, so the hub is declared before it; the panel comes last
    // and is destroyed first.
    loom::Engine engine;
    MessageHub hub;
    TokenList tokens;
    FriendListLogic logic{nullptr, &hub};
    std::unique_ptr<UI_FriendList> panel;
};

TEST_F(FriendListPanelTest, StatesRedrawTheFriendsTabExceptInRemoveMode) {
    // Bob's time is in milliseconds and carol's in seconds. Both mean 1700000000 s, 14 November
    // 2023 22:13:20 UTC, so they print alike; "soon" is no number and prints nothing.
    logic.OnFetchFriendListSuccess({F("bob", "1700000000000"), F("carol", "1700000000"), F("dave", "soon")});
    ASSERT_NE(panel->EntryOf("bob"), nullptr);
    EXPECT_EQ(panel->EntryOf("bob")->m_FriendStatus->selectedPage(), "Offline");
    EXPECT_EQ(panel->EntryOf("bob")->m_LastOnlineTime->text(), "14/11/2023 22:13");
    EXPECT_EQ(panel->EntryOf("carol")->m_LastOnlineTime->text(), "14/11/2023 22:13");
    EXPECT_EQ(panel->EntryOf("dave")->m_LastOnlineTime->text(), "");
    // Region and channel are printed as region(channel), so two empty values leave the bare
    // brackets.
    EXPECT_EQ(panel->EntryOf("carol")->m_RegionChannel->text(), "()");
    EXPECT_EQ(panel->EntryOf("bob")->m_PrivateMessageButton->m_State->selectedPage(), "Available");

    panel->EnterDeleteMode();
    EXPECT_EQ(panel->view()->m_Mode->selectedPage(), "DeleteFriend");
    EXPECT_EQ(panel->EntryOf("bob")->m_Mode->selectedPage(), "Delete");
    hub.Publish(UpdateFriendStateEvent{"bob", FriendState(EOnlineStatus::InBattle, "eu", "2")});
    EXPECT_EQ(panel->EntryOf("bob")->m_FriendStatus->selectedPage(), "Offline")
        << "no redraw under the player's hands";
    panel->ExitDeleteMode();
    // Published again after leaving remove mode; the test leaves open whether leaving alone would
    // show the state missed before.
    hub.Publish(UpdateFriendStateEvent{"bob", FriendState(EOnlineStatus::InBattle, "eu", "2")});
    EXPECT_EQ(panel->EntryOf("bob")->m_FriendStatus->selectedPage(), "InBattle");
    EXPECT_EQ(panel->EntryOf("bob")->m_RegionChannel->text(), "eu(2)");
}

TEST_F(FriendListPanelTest, OnlyTheSwitchsFirstPageFollowsTheSessionAndLostEntriesAreLoggedNotThrown) {
    logic.OnFetchFriendListSuccess({F("bob"), F("carol")});
    hub.Publish(UpdateFriendStateEvent{"bob", FriendState(EOnlineStatus::Online, "eu", "1")});
    hub.Publish(UpdateFriendStateEvent{"carol", FriendState(EOnlineStatus::InBattle, "eu", "1")});
    EXPECT_EQ(Invitation("bob"), "NotAvailable") << "not idle in a team room";
    // A session makes bob, who is online, open to invitations, while carol stays unavailable
    // because she is in battle.
    hub.Publish(MessageHubEvents::SessionSpawnedEvent{});
    EXPECT_EQ(Invitation("bob"), "Available");
    EXPECT_EQ(Invitation("carol"), "NotAvailable");
    loom::ui::EventContext click;
    // Calls the button's handlers directly, without a driver or a pointer position.
    panel->view()->m_SwitchFriendStateButton->onClick.Call(click);
    EXPECT_EQ(panel->view()->m_SwitchFriendStateButton->m_State->selectedIndex(), 1);
    hub.Publish(MessageHubEvents::SessionDespawnedEvent{});
    EXPECT_EQ(Invitation("bob"), "NotAvailable") << "the switch redrew the list";
    hub.Publish(MessageHubEvents::SessionSpawnedEvent{});
    EXPECT_EQ(Invitation("bob"), "NotAvailable") << "off the first page the session is ignored";

    // Collects log messages, since a refused removal shows only in the log.
    struct Sink : loom::LogSink {
        std::vector<std::string> lines;
        void Write(const loom::LogRecord& r) override { lines.push_back(r.message); }
    };
    auto sink = std::make_shared<Sink>();
    loom::Log::AddSink(sink);
    // An empty id, an unknown one, then bob twice: none may throw, bob goes and carol stays.
    panel->TryRemoveFriendUI("");
    panel->TryRemoveFriendUI("nobody");
    panel->TryRemoveFriendUI("bob");
    panel->TryRemoveFriendUI("bob");
    loom::Log::RemoveSink(sink);
    EXPECT_EQ(panel->EntryOf("bob"), nullptr);
    EXPECT_NE(panel->EntryOf("carol"), nullptr);
    int errors = 0;
    for (const auto& l : sink->lines)
        errors += l.find("UI_FriendList.TryRemoveFriendUI: friendId null!") != std::string::npos;
    // Only one of the four calls logs this text.
    EXPECT_EQ(errors, 1);
}

}  // namespace
