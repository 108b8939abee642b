// The mission screen opened over a stand-in mission room: the friend list
// with pings, the boss bar, the map kinds, the per-quest panel and a clean
// removal.

#include <gtest/gtest.h>

#include "combat/buffs/CharacterBuffController.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "net/ChangeMapEvents.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;

namespace {

// Checks the mission screen from the outside: a test fills the room with players, opens the game
// screen, publishes hub events and reads the texts, visibility and selected pages that follow.
// Pings reach the screen by another path, the pingChanged callbacks of the room players. Settings
// such as the map kind or the quest id are put in place before the screen opens, and
// RemoveAllViewsEvent closes it between the rounds of a loop. Subscriber counts on the hub and on
// the players show whether closing gave everything back.
TEST(HudTexts, PingAndCooldownTexts) {
    // Both sides of each step are listed: 100 still gives page 0 and 101 gives page 1, 299 stays
    // on page 1 and 300 moves to page 2.
    const std::pair<int, int> pages[] = {{0, 0}, {100, 0}, {101, 1}, {299, 1}, {300, 2}, {900, 2}};
    for (auto [ping, page] : pages) EXPECT_EQ(PingPage(ping), page) << ping;
    EXPECT_EQ(PingText(42), "42 ms");
    // From 1 s upwards the text is whole seconds rounded up, so 2.3 reads "3" and 1.0 reads "1".
    // Below 1 s it has one decimal, so 0.99 reads "1.0" and 0.94 reads "0.9". A negative rest
    // reads as "0.0".
    const std::pair<float, const char*> cooldowns[] = {
        {2.3f, "3"}, {2.0f, "2"}, {1.0f, "1"}, {0.99f, "1.0"}, {0.94f, "0.9"}, {0.0f, "0.0"}, {-0.1f, "0.0"}};
    for (auto [remaining, text] : cooldowns) EXPECT_EQ(CooldownText(remaining), text) << remaining;
}

class MissionScreenTest : public HudTest {};

TEST_F(MissionScreenTest, ThreeRoomPlayersShowTwoFriendsWithPingsAndTheLocalPing) {
    // Mirel is the local player, so her name goes to the top left and the other two fill the
    // friend list in room order. The three pings fall on three different pages: 42 on 0, 150 on 1
    // and 320 on 2.
    Room({{1, "Mirel", 42}, {2, "Bram", 150}, {3, "Ysolde", 320}});
    int created = 0;
    tokens.push_back(hub->Subscribe<GameViewCreatedEvent>([&] { ++created; }));
    OpenGame();
    EXPECT_EQ(created, 1);
    auto& top = *Layout().m_TopLeftComponent;
    EXPECT_EQ(top.m_Username->text(), "Mirel");
    EXPECT_TRUE(top.m_Ping->visible()) << "more than one room player";
    EXPECT_EQ(top.m_Ping->m_Ping->text(), "42 ms");
    ASSERT_EQ(top.m_FriendList->numChildren(), 2);
    auto* bram = dynamic_cast<Game::UI_FriendIcon*>(top.m_FriendList->GetChildAt(0));
    auto* ysolde = dynamic_cast<Game::UI_FriendIcon*>(top.m_FriendList->GetChildAt(1));
    // A list item of another type makes the cast null, so both pointers are asserted before the
    // checks below read through them.
    ASSERT_TRUE(bram && ysolde);
    EXPECT_EQ(bram->m_Username->text(), "Bram");
    EXPECT_EQ(bram->m_Ping->m_Ping->text(), "150 ms");
    EXPECT_EQ(bram->m_Ping->m_PingState->selectedIndex(), 1);
    EXPECT_EQ(ysolde->m_Ping->m_PingState->selectedIndex(), 2);
    EXPECT_EQ(bram->m_HpBar->max(), 100);
    EXPECT_EQ(bram->m_HpBar->value(), 80);

    // Pings follow the room players' callbacks.
    room[1].pingChanged(Ref(2), 90);
    // 90 is within the limit of 100, so Bram's state goes from page 1 back to 0.
    EXPECT_EQ(bram->m_Ping->m_PingState->selectedIndex(), 0);
    // The own ping as well, with every measurement.
    room[0].pingChanged(Ref(1), 320);
    EXPECT_EQ(top.m_Ping->m_Ping->text(), "320 ms");
    EXPECT_EQ(top.m_Ping->m_PingState->selectedIndex(), 2);
    room[0].pingChanged(Ref(1), 35);
    EXPECT_EQ(top.m_Ping->m_Ping->text(), "35 ms");
    EXPECT_EQ(top.m_Ping->m_PingState->selectedIndex(), 0);

    // Friend health: half opacity at 0; events for unknown players do nothing.
    hub->Publish(UpdateOtherPlayerHPEvent{0, 100, Ref(3)});
    EXPECT_FLOAT_EQ(ysolde->alpha(), 0.5f);
    // A single point out of 100 brings back full opacity: alpha knows two levels here and does not
    // scale with health.
    hub->Publish(UpdateOtherPlayerHPEvent{1, 100, Ref(3)});
    EXPECT_FLOAT_EQ(ysolde->alpha(), 1.0f);
    hub->Publish(UpdateOtherPlayerHPEvent{0, 100, Ref(9)});

    // Leaving must take away the icon and also the callback on that player's pingChanged. A
    // callback left there would go on reporting pings for an icon no longer in the list.
    hub->Publish(PlayerLeftEvent{nullptr, Ref(2)});
    EXPECT_EQ(top.m_FriendList->numChildren(), 1);
    EXPECT_EQ(room[1].pingChanged.Count(), 0u);
}

TEST_F(MissionScreenTest, OnePlayerHidesTheTopLeftPingAndLeavesTheFriendListEmpty) {
    Room({{1, "Mirel", 42}});
    OpenGame();
    EXPECT_FALSE(Layout().m_TopLeftComponent->m_Ping->visible());
    EXPECT_EQ(Layout().m_TopLeftComponent->m_FriendList->numChildren(), 0);
}

TEST_F(MissionScreenTest, BuffsGoToTheirPlayersRowAndTheLocalPlayersOnlyOffAPhone) {
    std::vector<std::pair<loom::ui::UIObject*, size_t>> shown;
    // Replaces the drawing of a buff row with a recorder: each entry holds the list that was
    // addressed and how many buffs it was given.
    HudWidgets::SetBuffRow([&shown](loom::ui::UIObject* list, const std::vector<UI_BuffProps>& props) {
        shown.emplace_back(list, props.size());
    });
    Room({{1, "Mirel", 42}, {2, "Bram", 60}});
    for (bool phone : {true, false}) {
        mobile = phone;
        // Cleared before the screen opens, so entries of the round before do not count, while a
        // row filled by the opening itself would show up as an extra entry.
        shown.clear();
        OpenGame();
        auto& top = *Layout().m_TopLeftComponent;
        auto* bram = dynamic_cast<Game::UI_FriendIcon*>(top.m_FriendList->GetChildAt(0));
        ASSERT_NE(bram, nullptr);
        const std::vector<UI_BuffProps> two{{nullptr, 1}, {nullptr, 2}};
        hub->Publish(UpdateBuffUIEvent(Ref(2), two));
        hub->Publish(UpdateBuffUIEvent(Ref(1), {{nullptr, 3}}));
        hub->Publish(UpdateBuffUIEvent(Ref(9), two));  // no icon: ignored
        using Shown = std::vector<std::pair<loom::ui::UIObject*, size_t>>;
        // Entries come in the order of publishing. Bram's row gets 2 buffs in both rounds, the
        // local player's single buff follows only when phone is false, and the event for player 9
        // adds nothing.
        const Shown expected =
            phone ? Shown{{bram->m_Buffs, 2}} : Shown{{bram->m_Buffs, 2}, {top.m_Buffs, 1}};
        EXPECT_EQ(shown, expected) << (phone ? "phone" : "desktop");
        hub->Publish(RemoveAllViewsEvent{});
    }
}

TEST_F(MissionScreenTest, TheBossBarSetsRaisesAtOnceAndAnimatesALoss) {
    Room({{1, "Mirel", 42}});
    OpenGame();
    auto& bar = *Layout().m_BossHPBar;
    EXPECT_FALSE(Layout().m_BossBattle->visible());
    hub->Publish(BossBattleEvent{true, 500, 800, "Queen"});
    EXPECT_TRUE(Layout().m_BossBattle->visible());
    EXPECT_EQ(bar.value(), 500) << "value first, then the maximum";
    EXPECT_EQ(bar.max(), 800);
    EXPECT_EQ(Layout().m_BossName->text(), "Queen");

    hub->Publish(UpdateBossCurrentHPEvent{300});
    EXPECT_EQ(bar.value(), 500) << "a loss animates";
    // One frame of 0.1 s is half of the animation, so the value must lie strictly between 300 and
    // 500. Two more frames make 0.3 s in all, which is past the end.
    Frames(1, 0.1);
    EXPECT_GT(bar.value(), 300);
    EXPECT_LT(bar.value(), 500);
    Frames(2, 0.1);
    EXPECT_EQ(bar.value(), 300) << "over 0.2 s";
    // No frame runs between this event and the check, so the step from 300 to 700 has to happen
    // within the publish.
    hub->Publish(UpdateBossCurrentHPEvent{700});
    EXPECT_EQ(bar.value(), 700) << "a gain is set at once";
    hub->Publish(BossBattleEvent{false, 0, 0, ""});
    EXPECT_FALSE(Layout().m_BossBattle->visible());
}

// The tutorial map keeps its pause menu: its quit is the new player's way out.
TEST_F(MissionScreenTest, TheTutorialMapHidesControlsButKeepsThePauseMenu) {
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial map" : "mission map");
        tutorialMap = tutorial;
        Room({{1, "Mirel", 42}, {2, "Bram", 60}});
        OpenGame();
        auto& m = Layout();
        EXPECT_TRUE(IsOpen(EViewLogicID::GameSettings));
        EXPECT_TRUE(UIToggleMediator::IsRegistered(EUIToggle::GameSettings));
        EXPECT_EQ(UIToggleMediator::IsRegistered(EUIToggle::MiniMap), !tutorial);
        // The tutorial's map lesson shows the top-left panel, and its map opens from then on.
        hub->Publish(DisplayGameTopLeftPanelEvent{true});
        EXPECT_TRUE(UIToggleMediator::IsRegistered(EUIToggle::MiniMap));
        EXPECT_TRUE(UIToggleMediator::IsRegistered(EUIToggle::Backpack));
        // The top-left panel event has been published on both maps by now, yet m_view still
        // differs: page 1 on the tutorial map, page 0 on a mission map. The settings button shows
        // on both.
        EXPECT_EQ(m.m_view->selectedIndex(), tutorial ? 1 : 0);
        EXPECT_TRUE(m.m_TopLeftComponent->m_SettingButton->visible());
        for (loom::ui::UIObject* part : std::initializer_list<loom::ui::UIObject*>{
                 m.m_SwitchGunButton, m.m_SkillButton1, m.m_SkillButton2, m.m_SkillButton3, m.m_SkillButton4,
                 m.m_UseItemButton, m.m_ShootJoystick, m.m_DashPanel}) {
            // On a mission map the loop checks nothing; what it asserts holds for the tutorial map
            // alone.
            if (!tutorial) continue;
            // Visibility and touch are separate switches on a part, so both are checked.
            EXPECT_FALSE(part->visible()) << part->name();
            EXPECT_FALSE(part->touchable()) << part->name();
        }
        if (tutorial) {
            // The tutorial reveals them one by one.
            hub->Publish(TutorialShowSkill2{true});
            // Both switches were off above, so revealing the button has to turn on both: shown but
            // not touchable would leave it dead to the finger.
            EXPECT_TRUE(m.m_SkillButton2->visible() && m.m_SkillButton2->touchable());
            hub->Publish<TutorialShowDashButtonEvent>();
            EXPECT_TRUE(m.m_DashPanel->visible());
        }
        hub->Publish(RemoveAllViewsEvent{});
    }
}

TEST_F(MissionScreenTest, TheQuestPanelLoadsOnlyAnItemOfItsPackage) {
    struct Case {
        const char* questId;
        const char* url;  // empty: nothing loaded
        bool infoShown;
    };
    // The id decides both the package and the item name: camp001 becomes Campaign001 in Campaign,
    // while m01g001 keeps its name in Game. m00g000 loads nothing and hides the info button too.
    // camp999 and the id shaped like a path also load nothing, but the button stays.
    const Case cases[] = {
        {"camp001", "ui://Campaign/Campaign001", true},
        {"m01g001", "ui://Game/m01g001", true},
        {"m00g000", "", false},
        {"camp999", "", true},
        {"GameView_Mobile/../x", "", true},
    };
    Room({{1, "Mirel", 42}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.questId);
        questId = c.questId;
        OpenGame();
        EXPECT_EQ(Layout().m_QuestView->url(), c.url);
        EXPECT_EQ(Layout().m_TopLeftComponent->m_InfoButton->visible(), c.infoShown);
        hub->Publish(RemoveAllViewsEvent{});
    }
}

TEST_F(MissionScreenTest, TheWidgetsAreInitialisedAndResetAndRemovalLeavesNothingSubscribed) {
    std::vector<std::string> calls;
    // Each of the six widgets gets an init and a reset that only write down their call. A missing
    // part would add " (no part)" to the entry, so the comparison below also proves that each init
    // was handed its part. The name is captured by value because the lambdas are called long after
    // the loop has ended.
    for (const char* name : {"PlayerPanel", "QuestHUD", "Dialog", "AlertPopup", "ChatBox", "EmoteWheel"}) {
        HudWidgets::Register(
            name, {[&calls, name](loom::ui::UIObject* part, TokenList&, IMessageHub*) {
                       calls.push_back(std::string("init ") + name + (part ? "" : " (no part)"));
                   },
                   [&calls, name](loom::ui::UIObject*) { calls.push_back(std::string("reset ") + name); }});
    }
    Room({{1, "Mirel", 42}, {2, "Bram", 60}, {3, "Ysolde", 70}});
    // Counted before the screen opens, so subscriptions that exist without it are part of the
    // number. After the removal the count must return to this value, not to zero.
    const size_t before = Subscriptions();
    OpenGame();
    EXPECT_GT(Subscriptions(), before);
    EXPECT_EQ(room[1].pingChanged.Count(), 1u);
    EXPECT_EQ(room[0].pingChanged.Count(), 1u) << "the own ping follows its room player";
    // The order counts as well: it is the order in which the screen sets its widgets up, not the
    // order of registration above.
    EXPECT_EQ(calls, (std::vector<std::string>{"init PlayerPanel", "init ChatBox", "init EmoteWheel",
                                               "init QuestHUD", "init Dialog", "init AlertPopup"}));
    calls.clear();
    hub->Publish(RemoveAllViewsEvent{});
    EXPECT_FALSE(IsOpen(EViewLogicID::Game));
    // Five resets answer six inits: Dialog was set up but gets no reset when the screen is
    // removed. The order differs from that of the inits too, with ChatBox and EmoteWheel ahead of
    // PlayerPanel.
    EXPECT_EQ(calls, (std::vector<std::string>{"reset ChatBox", "reset EmoteWheel", "reset PlayerPanel",
                                               "reset QuestHUD", "reset AlertPopup"}));
    EXPECT_EQ(Subscriptions(), before) << "no subscription of the screen is left on the hub";
    for (auto& p : room) EXPECT_EQ(p.pingChanged.Count(), 0u) << p.name;
    EXPECT_EQ(Binder().calls, (std::vector<std::string>{"setup", "popup", "reset"}))
        << "the slot drag icon lives with the screen";
    // Time goes on with the screen closed, so a timer or callback it left behind would get its
    // chance to run before the next opening.
    Frames(5);

    // On the onboarding map the chat box and the emote wheel are neither set up nor reset.
    onboardingMap = true;
    calls.clear();
    OpenGame();
    hub->Publish(RemoveAllViewsEvent{});
    // The list was cleared before the opening, so it holds the inits and the resets of this round,
    // and one search per name covers both.
    for (const auto& call : calls) EXPECT_EQ(call.find("ChatBox"), std::string::npos) << call;
    for (const auto& call : calls) EXPECT_EQ(call.find("EmoteWheel"), std::string::npos) << call;
}

TEST_F(MissionScreenTest, SkippingTheTutorialAsksFirstWithItsPopupTexts) {
    Room({{1, "Mirel", 42}});
    int completed = 0;
    HudServices::Current().completeOnboarding = [&] { ++completed; };
    // Joins table and key instead of looking a text up, so the popup's texts reveal which table
    // and which key were asked for.
    HudServices::Current().localize = [](const std::string& table, const std::string& key) {
        return table + ":" + key;
    };
    OpenGame();
    // No comes first and must leave the count at 0; Yes then raises it to 1. The second round also
    // shows that the popup can be opened again after a No.
    for (bool yes : {false, true}) {
        Screen()->SkipTutorialConfirmation();
        EXPECT_EQ(driver.Text("GenericPopUpView/Title"), "PopupText:SkipTutorialTitle");
        EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "PopupText:SkipTutorialContent");
        ASSERT_TRUE(driver.Click(yes ? "GenericPopUpView/YesButton" : "GenericPopUpView/NoButton"));
        EXPECT_EQ(completed, yes ? 1 : 0);
    }
}

TEST_F(MissionScreenTest, AChangeOfMapOrALogoutEndsTheScreen) {
    struct Case {
        const char* name;
        std::function<void(IMessageHub&)> publish;
        EViewLogicID next;
    };
    // Both events close the game screen and its settings and release Bram's ping callback. They
    // differ in the view that opens next: Loading for a change of map, Login for a logout.
    const Case cases[] = {
        {"change of map", [](IMessageHub& h) { h.Publish<BeforeChangeMapLocalEvent>(); },
         EViewLogicID::Loading},
        {"logout", [](IMessageHub& h) { h.Publish(LogoutEvent{}); }, EViewLogicID::Login},
    };
    Room({{1, "Mirel", 42}, {2, "Bram", 60}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGame();
        c.publish(*hub);
        EXPECT_FALSE(IsOpen(EViewLogicID::Game));
        EXPECT_FALSE(IsOpen(EViewLogicID::GameSettings));
        EXPECT_TRUE(IsOpen(c.next));
        EXPECT_EQ(room[1].pingChanged.Count(), 0u);
        // The view that followed is still open here, so it is removed before the next case opens
        // the game screen again.
        hub->Publish(RemoveAllViewsEvent{});
    }
}

}  // namespace
