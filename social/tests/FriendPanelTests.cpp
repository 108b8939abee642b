// The friend panels' managers: toggles by screen id and full-screen
// toggles, invitation cards stacked at the marker.

#include <gtest/gtest.h>

#include "core/hub/MessageHub.h"
#include "core/ui/UIToggleMediator.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UIComponent.h"
#include "social/friends/FriendListManager.h"

using namespace Quillmoor;

namespace {

// Stands in for a friend list panel and records calls without drawing. Counting the shows lets a
// test tell one show from a repeated one, while `visible` keeps only the last value set and also
// reads false when nothing was ever set.
struct FakeList : IFriendListPanel {
    int shows = 0, resets = 0;
    bool visible = false;
    void Init(TokenList*, IMessageHub*) override {}
    void ShowFriendListAsync() override { ++shows; }
    void SetVisible(bool v) override { visible = v; }
    void ResetFriendList() override { ++resets; }
};
struct FakeSearch : ISearchFriendPanel {
    int suggestions = 0, hides = 0;
    IFriendListPanel* list = nullptr;
    // Keeps the list pointer so that a test can check which list the manager joined to this search
    // panel.
    void Init(IFriendListPanel* l, IMessageHub*) override { list = l; }
    void AddFriendPanelButtonOnClick() override { ++suggestions; }
    void Hide() override { ++hides; }
};

struct PanelTest : ::testing::Test {
    void SetUp() override {
        // The mediator is used through static calls, so it has to be given this fixture's hub
        // before toggles are registered or switched.
        UIToggleMediator::Initialize(&hub);
        for (auto t : {EUIToggle::FriendList, EUIToggle::SearchFriendPanel, EUIToggle::MapSelection}) {
            UIToggleMediator::Register(t);
        }
    }
    void TearDown() override {
        // The managers are locals of the test body and are gone by now, so their subscriptions are
        // dropped before the mediator is reset. The mediator lets go of the hub last, because the
        // hub dies with the fixture while the static state lives on.
        hub.Unsubscribe(homeTokens);
        hub.Unsubscribe(teamTokens);
        UIToggleMediator::ResetAll();
        UIToggleMediator::Initialize(nullptr);
    }
    loom::Engine engine;
    MessageHub hub;
    TokenList homeTokens, teamTokens;
    FakeList homeList, teamList;
    FakeSearch homeSearch, teamSearch;
};

TEST_F(PanelTest, TogglesReachTheirScreenAndAFullScreenToggleClosesBothPanels) {
    FriendListManager home(FriendListManager::InstanceID::HomeSpaceView, &homeTokens, &hub, &homeList,
                           &homeSearch);
    FriendListManager team(FriendListManager::InstanceID::TeamRoomView, &teamTokens, &hub, &teamList,
                           &teamSearch);
    EXPECT_EQ(homeSearch.list, &homeList);

    UIToggleMediator::AutoToggle(EUIToggle::FriendList, "TeamRoomView");
    EXPECT_EQ(teamList.shows, 1);
    EXPECT_TRUE(teamList.visible);
    EXPECT_EQ(homeList.shows, 0) << "another screen's toggle";
    EXPECT_FALSE(homeList.visible);

    UIToggleMediator::AutoToggle(EUIToggle::SearchFriendPanel, "TeamRoomView");
    EXPECT_EQ(teamSearch.suggestions, 1);
    EXPECT_EQ(homeSearch.suggestions, 0);

    // This toggle carries no screen id, yet it has to close the panels opened on the team screen.
    // Only a lower bound is set on the hides, so extra Hide calls along the way do not fail the
    // test.
    UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
    EXPECT_FALSE(teamList.visible);
    EXPECT_GE(teamSearch.hides, 1);
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::FriendList));
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::SearchFriendPanel));

    // Without an id the toggle reaches both screens.
    hub.Publish(ResponseUIToggleEvent{EUIToggle::FriendList, true, "", EUIViewType::Windowed, std::nullopt});
    // The event went straight to the hub. The home list goes from 0 to 1 show and the team list
    // from 1 to 2.
    EXPECT_EQ(homeList.shows, 1);
    EXPECT_EQ(teamList.shows, 2);

    home.Reset();
    EXPECT_EQ(homeList.resets, 1);
    EXPECT_EQ(teamList.resets, 0);
}

TEST_F(PanelTest, InvitationCardsStackJustBelowTheMarker) {
    auto host = std::make_shared<loom::ui::UIComponent>();
    auto named = [](const std::string& name) {
        auto o = std::make_shared<loom::ui::UIComponent>();
        o->SetName(name);
        return o;
    };
    auto marker = named("marker");
    host->AddChild(named("a"));
    host->AddChild(marker);
    host->AddChild(named("b"));
    int made = 0;
    // The factory is static and captures the locals `made` and `named` by reference, so it must be
    // cleared before this test returns.
    GameInviteManager::cardFactory = [&](const ReceiveGameInvitationEvent& e, const loom::ui::UIObject& m,
                                         loom::ui::UIObject*) -> std::shared_ptr<loom::ui::UIObject> {
        EXPECT_EQ(m.name(), "marker");
        return named("card" + std::to_string(++made) + "-" + e.SenderFriendData.username);
    };
    TokenList tokens;
    GameInviteManager invites(&tokens, &hub, host.get(), marker.get(), nullptr);
    hub.Publish(ReceiveGameInvitationEvent{FriendData("bob", "Bob", "0xb", {}), {}, "eu", 1});
    // The same invitation is sent twice on purpose: each one gets its own card and they are not
    // merged.
    hub.Publish(ReceiveGameInvitationEvent{FriendData("bob", "Bob", "0xb", {}), {}, "eu", 1});
    std::vector<std::string> order;
    for (const auto& c : host->children()) order.push_back(c->name());
    // This fits an insertion one place before the marker. The marker starts at index 1, so card1
    // goes to 0; that pushes the marker to 2, so card2 goes to 1.
    EXPECT_EQ(order, (std::vector<std::string>{"card1-bob", "card2-bob", "a", "marker", "b"}));

    auto first = std::make_shared<loom::ui::UIComponent>();
    auto lone = named("marker");
    first->AddChild(lone);
    GameInviteManager atTop(&tokens, &hub, first.get(), lone.get(), nullptr);
    // Both managers were given these tokens. Dropping them now leaves nothing on the hub when the
    // locals die, and the handler is then called directly.
    hub.Unsubscribe(tokens);
    atTop.OnReceiveGameInvitation(ReceiveGameInvitationEvent{FriendData("c", "C", "0xc", {}), {}, "eu", 1});
    // The marker is the first child here, so there is no place before it and the card has to land
    // at index 0. The number is 3 because `made` keeps counting from the two cards above.
    EXPECT_EQ(first->GetChildAt(0)->name(), "card3-c");
    GameInviteManager::cardFactory = nullptr;
}

}  // namespace
