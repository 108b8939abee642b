// The daily check-in panel and the redeem-code view on a stand-in home
// space (its start queue and reward button), over the shipped package and a
// loopback backend, tried as a new player would.

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/ui/ActionQueue.h"
#include "generated/ui/HomeSpace.h"
#include "platform/engine/Clipboard.h"
#include "platform/localization/LocalizationSettings.h"
#include "shop/rewards/DailyBonus.h"
#include "ui/shop/DailyBonusPanel.h"
#include "ui/shop/EnterRedeemCodeView.h"

using namespace Quillmoor;

namespace {

// Both check-in routes below are built from this id, so the stub backend answers for the same
// campaign the profile asks about.
const std::string kCampaign = PlayerProfile::DailyBonusId;

// Seven rewards; the third names an item nobody defined.
DailyBonusData Campaign() {
    // Eight entries go in and seven days come out. The look-up stub in SetUp finds nothing for
    // I_unknown, so that entry is dropped and the later ones move up: O_1 becomes day 3, and the
    // last entry, 50 SableGamma, becomes day 7 in the large slot.
    DailyBonusData c;
    c.id = kCampaign;
    // The list has to be created before push_back below can reach it through the arrow.
    c.rewards.emplace();
    for (auto [type, quantity, item] : std::vector<std::array<std::string, 3>>{{"SablePhoton", "100", ""},
                                                                               {"SableGamma", "5", ""},
                                                                               {"Items", "1", "I_unknown"},
                                                                               {"Items", "2", "O_1"},
                                                                               {"SablePhoton", "200", ""},
                                                                               {"SableGamma", "10", ""},
                                                                               {"Gear", "1", "G_11036"},
                                                                               {"SableGamma", "50", ""}}) {
        c.rewards->push_back({type, quantity, item});
    }
    return c;
}

// Each test gets the home view on the UI root, a profile past onboarding with the campaign already
// fetched, and a record of the two hub events the panel raises. The queue and the panel logic are
// built in the test bodies, because some cases change the profile first.
struct HomeRewards : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        // The profile is looked up on each call, so replacing or updating it later in SetUp or in
        // a test is still seen.
        APIs::Neighbours().currentProfile = [] {
            return &*UserRuntimeData::Instance->playerProfile.Profile();
        };
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        Await(settings.InitializationOperation());
        // The look-up is a static that outlives the fixture. It is saved before the first ASSERT
        // in SetUp, because TearDown runs even when SetUp stops there and would otherwise put back
        // an empty one.
        savedLook = DailyBonus::lookUp;
        // No value and an empty Look mean different things here. No value, given for any Items id
        // but O_1, removes the reward from the panel; an empty Look, given for the currencies,
        // keeps the reward but leaves its name blank.
        DailyBonus::lookUp = [](DailyBonus::DailyBonusItemType type,
                                const std::string& id) -> std::optional<DailyBonus::Look> {
            if (type == DailyBonus::DailyBonusItemType::Items)
                return id == "O_1"
                           ? std::optional<DailyBonus::Look>(DailyBonus::Look{"ui://Icons/Orb", "Orb"})
                           : std::nullopt;
            if (type == DailyBonus::DailyBonusItemType::Gear)
                return DailyBonus::Look{"ui://Icons/Gun", "Gun"};
            return DailyBonus::Look{};
        };
        // Returning true marks the request as answered and false passes it on. The paths are
        // compared whole, so the campaign route does not swallow the longer check-in route that
        // shares its beginning.
        extraRoutes = [](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/check-in-reward/" + kCampaign) {
                res.set_content(ToJson(Campaign()), "application/json");
                return true;
            }
            if (req.path == "/check-in-reward/check-in/" + kCampaign) {
                // The reply reports one check-in made at the moment of the request, which is what
                // turns day 1 into a received day.
                res.set_content(R"({"check_in_count":1,"last_check_in_ts":)" +
                                    std::to_string(loom::DateTime::UnixNowSeconds()) + "}",
                                "application/json");
                return true;
            }
            if (req.path == "/redeem/game") {
                // A body without a code reads as an empty string and so gets the same 400 as a
                // wrong code.
                if (Json::parse(req.body).value("code", "") == "ABC123") {
                    res.set_content(
                        R"({"code":"ABC123","rewards":{"items":[],"characters":[],"gears":["G_11036"]},"nGammaFree":30,"nPhoton":0})",
                        "application/json");
                } else {
                    res.status = 400;
                    res.set_content(R"({"statusCode":400,"message":"used"})", "application/json");
                }
                return true;
            }
            return false;
        };
        // A new player past the early onboarding, with the campaign and no progress yet.
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.skipTutorial = TutorialSave{true, EOnboardingState::Completed};
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        // The fetch is awaited here, so the campaign is in the profile before a test calls Init on
        // a panel, and the requests counted later do not include a late campaign fetch.
        Await(UserRuntimeData::Instance->playerProfile.FetchDailyBonusData());
        ASSERT_TRUE(UserRuntimeData::Instance->playerProfile.GetDailyBonusData());
        PackageManager::AddPackage("HomeSpace");
        home = HomeSpace::UI_HomeSpaceView::CreateInstance();
        ASSERT_TRUE(home);
        // The driver's paths start at HomeSpaceView, so the view has to hang on the UI root before
        // anything can be clicked.
        loom::ui::UIRoot::inst()->AddChild(home);
        // Values are kept in order rather than as a last state, so a test can tell one block
        // followed by one release from repeated events.
        tokens.push_back(hub->GetMessageHub().Subscribe<AllowPlayerInputEvent>(
            [this](AllowPlayerInputEvent& e) { input.push_back(e.CanInput); }));
        tokens.push_back(hub->GetMessageHub().Subscribe<ClaimDailyRewardEvent>([this] { ++claims; }));
    }
    void TearDown() override {
        // The handlers capture this fixture, and the hub comes from the base class, so they are
        // removed first, while both still exist.
        hub->GetMessageHub().Unsubscribe(tokens);
        DailyBonus::lookUp = savedLook;
        loom::Clipboard::SetSystemCopyBuffer("");
        FacadeTest::TearDown();
    }
    bool Until(const std::function<bool()>& done) { return loom::http::testing::PumpUntil(engine, done); }
    // Writes one letter per day, the small items first and the large one last: R for received, T
    // for today, a dot for neither. Received wins when both are set. Six small items and the large
    // one with only day 1 received give "R......".
    std::string Marks(HomeSpace::UI_DailyBonusPanel& panel) {
        std::string out;
        auto* list = panel.m_small_icon_list;
        for (int i = 0; i < list->numChildren(); ++i) {
            auto* item = dynamic_cast<HomeSpace::UI_SmallDailyBonusItem*>(list->GetChildAt(i));
            out += item->m_isReceived->selectedIndex() ? 'R' : item->m_isToday->selectedIndex() ? 'T' : '.';
        }
        auto* large = panel.m_LargeDailyBonusItem;
        out += large->m_isReceived->selectedIndex() ? 'R' : large->m_isToday->selectedIndex() ? 'T' : '.';
        return out;
    }

    std::shared_ptr<HomeSpace::UI_HomeSpaceView> home;
    DailyBonus::LookUp savedLook;
    TokenList tokens;
    std::vector<bool> input;
    int claims = 0;
};

}  // namespace

TEST_F(HomeRewards, ANewPlayerIsCheckedInByTheStartQueueAndTheRewardButtonThenOnlyShowsThePanel) {
    ActionQueue queue;
    queue.Init();
    // The shared pointer is built from home's ownership but points at the child panel. It keeps
    // the whole home view alive and never deletes the child on its own.
    UI_DailyBonusPanel panel(std::dynamic_pointer_cast<HomeSpace::UI_DailyBonusPanel>(
                                 std::shared_ptr<loom::ui::UIObject>(home, home->m_DailyBonusPanel)),
                             &hub->GetMessageHub());
    // Init queues the panel's action, and it has to come before the marker action below. The
    // marker then runs only when the panel lets the queue go on, which makes next a sign that the
    // panel has closed.
    panel.Init(&queue);
    bool next = false;
    queue.AddAction([&] { next = true; });
    queue.StartActionQueue();
    auto& view = *home->m_DailyBonusPanel;
    EXPECT_TRUE(view.visible());
    EXPECT_EQ(input, std::vector<bool>{false}) << "input blocked for a full-screen panel";
    EXPECT_TRUE(view.m_InputBlock->visible());
    // The claim event and the result display are awaited together, since both follow the backend's
    // reply and not the start of the queue.
    ASSERT_TRUE(Until([&] { return claims == 1 && view.m_ReceiveResult->visible(); }));
    // Ten further frames let the receive animation end, which the click on the blocker depends on.
    // They also leave time for a second check-in request to show up in the count below.
    engine.RunFrames(10, 0.1);
    EXPECT_EQ(RequestsTo("POST", "/check-in-reward/check-in/").size(), 1u);
    EXPECT_EQ(Marks(view), "R......") << "day 1 marked received; the unknown item's day is gone";
    EXPECT_EQ(view.m_small_icon_list->numChildren(), 6);
    EXPECT_EQ(view.m_LargeDailyBonusItem->m_ItemAmount->text(), "50") << "the eighth reward became day 7";
    EXPECT_EQ(view.m_ItemName->text(), "") << "day 1's currency has no name";
    EXPECT_EQ(dynamic_cast<HomeSpace::UI_SmallDailyBonusItem*>(view.m_small_icon_list->GetChildAt(0))
                  ->m_DayText->text(),
              "Day 1");
    // Index 2 is day 3. It shows the amount 2 of O_1, the fourth entry sent, because the unknown
    // third one was dropped.
    EXPECT_EQ(dynamic_cast<HomeSpace::UI_SmallDailyBonusItem*>(view.m_small_icon_list->GetChildAt(2))
                  ->m_ItemAmount->text(),
              "2");

    // A click on the blocker after the animation hides it; the close goes on with the queue.
    ASSERT_TRUE(driver.Click("HomeSpaceView/DailyBonusPanel/InputBlock"));
    // The first click removes only the blocker. The panel stays open and the queue keeps waiting
    // until the close button is pressed.
    EXPECT_FALSE(view.m_InputBlock->visible());
    EXPECT_FALSE(next);
    ASSERT_TRUE(driver.Click("HomeSpaceView/DailyBonusPanel/CloseBtn"));
    EXPECT_FALSE(view.visible());
    EXPECT_TRUE(next);
    EXPECT_EQ(input, (std::vector<bool>{false, true}));

    // The reward button: no request, and its close leaves the queue alone.
    const size_t sent = server.RequestCount();
    // next is still true from the first close and must be cleared, or the last check could not
    // tell whether this close moved the queue.
    next = false;
    panel.RewardButtonOnClick();
    EXPECT_TRUE(view.visible());
    engine.RunFrames(5, 0.1);
    EXPECT_EQ(server.RequestCount(), sent);
    ASSERT_TRUE(driver.Click("HomeSpaceView/DailyBonusPanel/CloseWindow"));
    EXPECT_FALSE(view.visible());
    EXPECT_FALSE(next);
}

TEST_F(HomeRewards, EarlyOnboardingOrAFailedCheckInLeavesNoBlocker) {
    // Onboarding state 6: nothing queued, the reward button does nothing.
    auto& profile = *UserRuntimeData::Instance->playerProfile.Profile();
    // The profile reference points at the live profile, so this write is what Init and
    // RewardButtonOnClick see.
    profile.skipTutorial = TutorialSave{true, EOnboardingState::ShotgunCampaign};
    ActionQueue queue;
    queue.Init();
    auto view = std::dynamic_pointer_cast<HomeSpace::UI_DailyBonusPanel>(
        std::shared_ptr<loom::ui::UIObject>(home, home->m_DailyBonusPanel));
    UI_DailyBonusPanel early(view, &hub->GetMessageHub());
    early.Init(&queue);
    EXPECT_FALSE(queue.HasQueueAction());
    early.RewardButtonOnClick();
    EXPECT_FALSE(view->visible());

    // A refused check-in: the blocker goes and the panel stays closable.
    profile.skipTutorial = TutorialSave{true, EOnboardingState::Completed};
    // The failure has to be in place before the queue starts, because starting it opens the panel
    // and sends the check-in.
    FailPath("/check-in-reward/check-in/", 500, R"({"statusCode":500,"message":"down"})");
    UI_DailyBonusPanel panel(view, &hub->GetMessageHub());
    panel.Init(&queue);
    queue.StartActionQueue();
    // Starting the queue shows the blocker at once, as the first test checks, so this wait ends on
    // the failed reply and not on a blocker that was never shown.
    ASSERT_TRUE(Until([&] { return !view->m_InputBlock->visible(); }));
    // The claim event belongs to a successful check-in only; a refused one must not announce a
    // reward.
    EXPECT_EQ(claims, 0);
    ASSERT_TRUE(driver.Click("HomeSpaceView/DailyBonusPanel/CloseBtn"));
    EXPECT_FALSE(view->visible());
}

TEST_F(HomeRewards, APastedCodeArrivesWithoutSpacesOrLineEndAndARefusedOneShowsInvalid) {
    auto viewPtr = std::dynamic_pointer_cast<HomeSpace::UI_EnterRedeemCodeView>(
        std::shared_ptr<loom::ui::UIObject>(home, home->m_EnterRedeemCodeView));
    UI_EnterRedeemCodeView redeem(viewPtr);
    redeem.Init();
    auto& view = *viewPtr;
    view.SetVisible(true);

    loom::Clipboard::SetSystemCopyBuffer("   ");
    ASSERT_TRUE(driver.Click("HomeSpaceView/EnterRedeemCodeView/InputTextButton"));
    EXPECT_EQ(view.m_hasInputed->selectedIndex(), 0) << "only spaces: nothing pasted";

    // The paste drops the inner space but leaves the line end in the field. The line end goes when
    // the code is sent: the field holds "ABC123\r\n" while the request body holds "ABC123".
    loom::Clipboard::SetSystemCopyBuffer("ABC 123\r\n");
    ASSERT_TRUE(driver.Click("HomeSpaceView/EnterRedeemCodeView/InputTextButton"));
    EXPECT_EQ(view.m_InputCodeText->text(), "ABC123\r\n");
    EXPECT_EQ(view.m_hasInputed->selectedIndex(), 1);
    ASSERT_TRUE(driver.Click("HomeSpaceView/EnterRedeemCodeView/ConfirmButton"));
    ASSERT_TRUE(Until([&] { return view.m_isComplete->selectedIndex() == 1; }));
    auto sent = RequestsTo("POST", "/redeem/game");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body).at("code"), "ABC123");
    // The 30 comes from nGammaFree in the redeem reply, so the profile is updated from that reply.
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->nGammaFree, 30);
    ASSERT_TRUE(Until([&] { return RequestsTo("GET", "/game/inventory/").size() == 1; }))
        << "a granted gear refetches";

    // The paste button on a filled input clears it; a refused code shows invalid.
    ASSERT_TRUE(driver.Click("HomeSpaceView/EnterRedeemCodeView/InputTextButton"));
    EXPECT_EQ(view.m_InputCodeText->text(), "");
    // Typing must switch the filled state just as pasting does. USED1 is not the one code the stub
    // accepts, so it is answered with a 400.
    view.m_InputCodeText->Type("USED1");
    EXPECT_EQ(view.m_hasInputed->selectedIndex(), 1);
    ASSERT_TRUE(driver.Click("HomeSpaceView/EnterRedeemCodeView/ConfirmButton"));
    ASSERT_TRUE(Until([&] { return view.m_invalidCode->selectedIndex() == 1; }));
    // The refusal is shown inside the view, so no general error popup may open on top of it.
    EXPECT_FALSE(PopupOpen());

    // Cancel resets and hides.
    ASSERT_TRUE(driver.Click("HomeSpaceView/EnterRedeemCodeView/CancelButton"));
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(view.m_invalidCode->selectedIndex(), 0);
    EXPECT_EQ(view.m_isComplete->selectedIndex(), 0);
}
