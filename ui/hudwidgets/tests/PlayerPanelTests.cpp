// The player panel on the real game screen: the half-scale bars and their
// tweens, the depleted flash, the small minimap while the full map is open,
// and the edge icons of allies out of the minimap's view.

#include <gtest/gtest.h>

#include <cmath>

#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/hudwidgets/PlayerPanel.h"
#include "ui/minimap/MiniMapManager.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;

namespace {

// Each field is live test state. The fixture hands the panel closures over it, so changing a
// position or flag mid-test changes what the panel reads next, with no event. The exceptions are
// index and hasMiniMap, which are copied when the list of allies is built and so must be set
// before the game opens. dead and revived start empty and hold whatever callbacks the panel passes
// in.
struct FakeAlly {
    int index = -1;  // -1: an AI cat
    bool hasMiniMap = true;
    bool onMiniMap = false;
    bool exists = true;
    loom::Vector2 position;
    std::function<void()> dead, revived;
};

class PlayerPanelTest : public HudTest {
protected:
    PlayerPanelTest() {
        // The services are shared static state, so the reset drops anything an earlier test
        // installed before this fixture sets its own.
        PlayerPanelServices::Reset();
        auto& s = PlayerPanelServices::Current();
        s.localPlayer = [] { return Ref(1); };
        s.localHealth = [this] { return health; };
        s.localPosition = [this] { return localPosition; };
        s.miniMapTexture = [] { return nullptr; };
        s.pressMapToggle = [this] { ++mapToggles; };
        // Nothing here calls the update on a timer. The test keeps the function and runs it by
        // hand, and an empty function stored later shows that the panel has withdrawn it.
        s.setEdgeIconUpdate = [this](std::function<void()> update) { edgeIconUpdate = std::move(update); };
        // Runs whenever the panel asks for its allies, and builds fresh HudAlly records over the
        // same FakeAlly objects. The closures capture references to the elements, not to the loop
        // variable, so they stay usable after this returns for as long as the deque keeps the
        // elements.
        s.playerSideCats = [this] {
            std::vector<HudAlly> out;
            for (auto& a : allies) {
                HudAlly ally;
                // An AI cat has no player behind it, so it gets None, which cannot be mistaken for
                // the local player, Ref(1).
                ally.inputAuthority = a.index < 0 ? PlayerRef::None() : Ref(a.index);
                ally.hasMiniMap = a.hasMiniMap;
                ally.exists = [&a] { return a.exists; };
                ally.position = [&a] { return a.position; };
                // The return type is spelled out because the lambda would otherwise deduce plain
                // bool. The optional always holds a value here, so the case of an unknown
                // visibility is not covered.
                ally.avatarVisible = [&a]() -> std::optional<bool> { return a.onMiniMap; };
                // Only stores the callbacks. A test plays the death or the revival by calling them
                // itself.
                ally.followDeath = [&a](std::function<void()> dead, std::function<void()> revived) {
                    a.dead = std::move(dead);
                    a.revived = std::move(revived);
                };
                out.push_back(std::move(ally));
            }
            return out;
        };
        InstallInRoundHudWidgets();
        tokens.push_back(
            hub->Subscribe<ZoomMiniMapEvent>([this](ZoomMiniMapEvent& e) { zooms.push_back(e.IsZoomIn); }));
    }
    // The installed lambdas capture this fixture, so they have to go before it does.
    ~PlayerPanelTest() override { PlayerPanelServices::Reset(); }
    Game::UI_PlayerPanel& View() { return *Layout().m_TopLeftComponent->m_PlayerPanel; }
    std::shared_ptr<UI_PlayerPanel> Panel() { return UI_PlayerPanel::Of(&View()); }
    std::string HpText() { return Layout().m_TopLeftComponent->m_HpValue->text(); }

    std::optional<std::pair<int32_t, int32_t>> health = std::pair{80, 100};
    std::optional<loom::Vector2> localPosition = loom::Vector2{10, 10};
    // A deque, because emplace_back leaves references to existing elements valid. The closures in
    // playerSideCats hold such references, and a growing vector would break them.
    std::deque<FakeAlly> allies;
    std::function<void()> edgeIconUpdate;
    int mapToggles = 0;
    std::vector<bool> zooms;
};

// The bars use half of the fill range, so a full bar is 0.5. The ratio is clamped before it is
// halved: 50/100 gives 0.25, 150/100 stays at 0.5 and -5/100 gives 0. A maximum of zero gives 0
// instead of a division.
TEST_F(PlayerPanelTest, HalfScaleFillsClampAndAnEmptyMaximumShowsEmpty) {
    struct Case {
        double v, m;
        float fill;
    };
    for (auto c : {Case{50, 100, 0.25f}, Case{150, 100, 0.5f}, Case{-5, 100, 0.0f}, Case{3, 0, 0.0f}})
        EXPECT_FLOAT_EQ(UI_PlayerPanel::HalfFill(c.v, c.m), c.fill) << c.v << "/" << c.m;

    // The same edge through the screen: 0/0 in floating point would be NaN. The value is set
    // before opening because the panel takes its first health from the service, without an event.
    health = std::pair{0, 0};
    OpenGame();
    EXPECT_EQ(HpText(), "HP: 0/0");
    EXPECT_FALSE(std::isnan(View().m_HPBar->fillAmount));
    EXPECT_FLOAT_EQ(View().m_HPBar->fillAmount, 0.0f);
}

TEST_F(PlayerPanelTest, HealthTweensOverASecondAndANewValueCompletesTheRunningTween) {
    OpenGame();
    EXPECT_EQ(HpText(), "HP: 80/100");
    EXPECT_FLOAT_EQ(View().m_HPBar->fillAmount, 0.4f);
    // No energy event has been sent yet, so this is the bar's starting state: full, on the half
    // scale.
    EXPECT_FLOAT_EQ(View().m_EnergyBar->fillAmount, 0.5f);

    // 40 of 100 is a fill of 0.2, reached from 0.4 over one second. The checks after half a second
    // only ask for a value strictly between the two, so they hold for different easing curves.
    hub->Publish(UpdatePlayerHPEvent{40, 100});
    Frames(5, 0.1);  // half way
    EXPECT_GT(View().m_HPBar->fillAmount, 0.2f);
    EXPECT_LT(View().m_HPBar->fillAmount, 0.4f);
    // Sent while the first tween is still running. The bar jumps to that tween's end, 0.2, before
    // any frame passes, and starts from there towards 0.5. The text changes at once and shows the
    // raw 150, while the fill is clamped.
    hub->Publish(UpdatePlayerHPEvent{150, 100});
    EXPECT_FLOAT_EQ(View().m_HPBar->fillAmount, 0.2f);  // the first tween's end
    EXPECT_EQ(HpText(), "HP: 150/100");
    Frames(11, 0.1);
    EXPECT_FLOAT_EQ(View().m_HPBar->fillAmount, 0.5f);
}

TEST_F(PlayerPanelTest, EnergyTweensOverItsDeltaOrAThirdOfASecondAndFlashesWhileDepleted) {
    OpenGame();
    auto& bar = *View().m_EnergyBar;
    // The third value is the tween's length in seconds, and 0 selects the default of a third of a
    // second. After 0.2 s the bar is still above empty, after 0.4 s it has arrived.
    hub->Publish(UpdatePlayerEnergyEvent{0, 100, 0.0f});
    Frames(2, 0.1);
    EXPECT_GT(bar.fillAmount, 0.0f);
    Frames(2, 0.1);  // 0.4 s: past 0.333 s
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.0f);
    // With a length of 2 s the bar is still on its way after 1 s and done after 2.1 s.
    hub->Publish(UpdatePlayerEnergyEvent{100, 100, 2.0f});
    Frames(10, 0.1);
    EXPECT_GT(bar.fillAmount, 0.0f);
    EXPECT_LT(bar.fillAmount, 0.5f);
    Frames(11, 0.1);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.5f);

    hub->Publish(UpdatePlayerDepletedStateEvent{true});
    // The colour changes with the event itself, before a frame runs. The flash then moves between
    // red and white, 0.25 s each way, and the green channel tells them apart: 0 for red, 1 for
    // white.
    EXPECT_EQ(bar.color, UI_PlayerPanel::kDepletedColor);
    Frames(1, 0.25);
    EXPECT_NEAR(bar.color.g, 1.0f, 1e-4);  // white after 0.25 s
    Frames(1, 0.25);
    EXPECT_NEAR(bar.color.g, 0.0f, 1e-4);  // and back to red
    hub->Publish(UpdatePlayerDepletedStateEvent{false});
    EXPECT_EQ(bar.color, UI_PlayerPanel::kNormalEnergyColor);
    // The extra frames show that the flash has really stopped. A tween still alive would write its
    // colour over the normal one.
    Frames(3, 0.1);
    EXPECT_EQ(bar.color, UI_PlayerPanel::kNormalEnergyColor);
}

// The round's end removes the game screen while the flash runs (a cat out of
// energy when the last wave falls): the flash ends with the bar, and so do
// the bars' fills under way.
TEST_F(PlayerPanelTest, TheDepletedFlashAndTheFillsEndWithTheScreen) {
    OpenGame();
    hub->Publish(UpdatePlayerDepletedStateEvent{true});
    hub->Publish(UpdatePlayerHPEvent{40, 100});
    // The length of 2 s keeps this fill running well past the single frame below, so the flash and
    // both fills are all under way when the views are removed.
    hub->Publish(UpdatePlayerEnergyEvent{10, 100, 2.0f});
    Frames(1, 0.1);
    ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});
    // Each frame would write the freed bars' colour and fill, which the
    // sanitizers' run stops at.
    Frames(5, 0.1);
}

TEST_F(PlayerPanelTest, TheSmallMapHidesAndIgnoresTapsWhileTheFullMapIsOpen) {
    OpenGame();
    const std::string panel = "GameView_Mobile/TopLeftComponent/PlayerPanel/";
    EXPECT_TRUE(driver.Click(panel + "ZoomInButton"));
    EXPECT_TRUE(driver.Click(panel + "ZoomOutButton"));
    EXPECT_TRUE(driver.Click(panel + "Minimap"));
    // Zooming in publishes true and zooming out false. The tap on the map itself adds no zoom and
    // goes to pressMapToggle instead.
    EXPECT_EQ(zooms, (std::vector<bool>{true, false}));
    EXPECT_EQ(mapToggles, 1);

    hub->Publish(MiniMapToggleEvent{true});
    EXPECT_FALSE(View().m_Minimap->m_MinimapHolder->visible());
    // The result of these clicks is not checked, since what matters is that neither the zoom list
    // nor the toggle count grows.
    driver.Click(panel + "ZoomInButton");
    driver.Click(panel + "Minimap");
    EXPECT_EQ(zooms.size(), 2u);
    EXPECT_EQ(mapToggles, 1);

    hub->Publish(MiniMapToggleEvent{false});
    EXPECT_TRUE(View().m_Minimap->m_MinimapHolder->visible());
    EXPECT_TRUE(driver.Click(panel + "ZoomInButton"));
    EXPECT_EQ(zooms.size(), 3u);

    hub->Publish(DisplayGameTopLeftPanelEvent{false});
    EXPECT_FALSE(View().visible());
}

TEST_F(PlayerPanelTest, EdgeIconsSitOnTheBoundaryCircleTowardsAlliesOutOfView) {
    // Index 1 is the local player, so that cat gets no icon and the icons shift by one: icon 0 is
    // allies[1], icon 1 the AI cat in allies[2], icon 2 allies[3]. The list is filled before the
    // game opens because the icons are already there once it has.
    for (int index : {1, 2, -1, 3}) allies.emplace_back().index = index;
    allies[1].position = {10, 20};  // straight up in the world
    allies[2].position = {10, 10};  // on the local player
    allies[3].hasMiniMap = false;
    OpenGame();
    auto panel = Panel();
    ASSERT_EQ(panel->farawayPlayerIcons().size(), 3u);  // not the local player's own cat
    ASSERT_TRUE(edgeIconUpdate);
    edgeIconUpdate();

    auto* boundary = View().m_FarAwayAllyMinimapBoundary;
    // The boundary's x and y serve as the circle's centre, and half its width as the radius.
    const float r = boundary->width() * 0.5f;
    auto* up = panel->farawayPlayerIcons()[0]->view();
    auto* same = panel->farawayPlayerIcons()[1]->view();
    EXPECT_TRUE(up->visible());
    EXPECT_FLOAT_EQ(up->x(), boundary->x());
    EXPECT_FLOAT_EQ(up->y(), boundary->y() - r);  // the screen's y grows downward
    EXPECT_TRUE(same->visible());
    EXPECT_FLOAT_EQ(same->x(), boundary->x());
    // With no distance between ally and player there is no direction to normalise, so the icon
    // stays at the centre of the circle.
    EXPECT_FLOAT_EQ(same->y(), boundary->y());
    EXPECT_FALSE(panel->farawayPlayerIcons()[2]->view()->visible());  // no minimap avatar

    // The offset from {10, 10} is (3, 4) with length 5, so the unit direction is (0.6, 0.8). The
    // icon moves right by 0.6 r and up by 0.8 r, and up means a smaller y.
    allies[1].position = {13, 14};  // 3-4-5 to the upper right
    edgeIconUpdate();
    EXPECT_FLOAT_EQ(up->x(), boundary->x() + 0.6f * r);
    EXPECT_FLOAT_EQ(up->y(), boundary->y() - 0.8f * r);
    // The edge icon stands in for an avatar that is out of view, so it hides as soon as the avatar
    // is visible on the minimap.
    allies[1].onMiniMap = true;
    edgeIconUpdate();
    EXPECT_FALSE(up->visible());

    // Dead until revived.
    allies[1].dead();
    EXPECT_EQ(panel->farawayPlayerIcons()[0]->view()->m_State->selectedIndex(), 1);
    allies[1].revived();
    EXPECT_EQ(panel->farawayPlayerIcons()[0]->view()->m_State->selectedIndex(), 0);

    // A destroyed ally's icon is left as it was; the screen's removal ends the calls.
    allies[2].exists = false;
    // The move makes the check meaningful: an icon that still followed this ally would go to the
    // right edge, at the centre's x plus r.
    allies[2].position = {50, 10};
    edgeIconUpdate();
    EXPECT_FLOAT_EQ(same->x(), boundary->x());
    ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});
    // The removal passes an empty function to setEdgeIconUpdate. The test's own shared pointer
    // keeps the panel alive, so its icon list can still be read afterwards.
    EXPECT_FALSE(edgeIconUpdate);
    EXPECT_TRUE(panel->farawayPlayerIcons().empty());
}

}  // namespace
