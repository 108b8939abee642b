// The mission start card and the result panel driven through the screen
// registry on the manual clock, with the subsystems around them replaced by
// the services' stand-ins.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/data/CatLevelData.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/RewardedAds.h"
#include "generated/ui/MissionStart.h"
#include "generated/ui/ResultPanel.h"
#include "inventory/InventoryEvents.h"
#include "inventory/ItemStack.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/missions/CampaignResults.h"
#include "ui/missions/GeneralMapResult.h"
#include "ui/missions/ResultPanel.h"
#include "ui/tests/RecordingParticles.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;

namespace {

// Fixture whose service functions read and write its own fields. Most of the lambdas capture this
// and look at a field when they are called, so a test can change questTitle, server or expBefore
// at any point before the screen asks and the screen sees the new value. Calls with side effects
// are recorded in counters and vectors for the test to compare.
class MissionScreensTest : public ScreenTest {
protected:
    // Order matters here. Reset clears what an earlier test installed, the functions are then
    // filled in, and only after that are the screens registered and started, so whatever they ask
    // for during start-up is answered by this fixture.
    MissionScreensTest() {
        loom::Log::SetStderrEnabled(false);
        MissionScreenServices::Reset();
        // A reference to the shared instance, so each assignment below takes effect for the
        // screens directly; a copy would leave them with the state after Reset.
        auto& s = MissionScreenServices::Current();
        s.mapName = [] { return std::string("Mossy Hollow"); };
        s.questTitle = [this] { return questTitle; };
        s.dialogFont = [] { return std::string("DialogueFont"); };
        s.isDedicatedServer = [this] { return dedicated; };
        // Group and value are joined into one text, so a state change reads as "audio
        // ChooseBGM=MissionComplete" in calls and can be compared in order with the cursor,
        // despawn and buffs entries.
        s.setAudioState = [this](const std::string& g, const std::string& v) {
            calls.push_back("audio " + g + "=" + v);
        };
        s.resetCursor = [this] { calls.push_back("cursor"); };
        s.despawnAllEnemies = [this] { calls.push_back("despawn"); };
        s.isServer = [this] { return server; };
        s.removeAllPlayerBuffs = [this] { calls.push_back("buffs"); };
        s.shownCat = [] { return ShownCat{nullptr, "7", 101}; };
        s.displayName = [] { return std::string("Mirel"); };
        s.isOnboardingMap = [] { return false; };
        s.isTutorialQuickMatchMap = [this] { return tutorialQuickMatch; };
        s.buttonClickSound = [] {};
        s.backToSocialHub = [this] { ++leftToHub; };
        s.resetRoomState = [this] { ++roomResets; };
        s.localPrimaryWeaponID = [] { return std::optional<int32_t>(); };
        // Hands out the address of the member, so a test that assigns a new table to levels
        // changes what the next lookup sees without replacing this function.
        s.catLevels = [this] { return &levels; };
        s.currentCatExp = [this] { return expBefore; };
        // Chosen for the attribute web: 30 lands exactly on the outer point and 15 half-way, as
        // the general result test checks for Strength.
        s.catStats = [](const std::string&) {
            APIInventorySchemaV2::InvCharacterStats st;
            st.strength = 30;
            st.occult = 15;
            return st;
        };
        // The id "unknown" is the one id without an item, which lets a test check that such
        // rewards are skipped. Any other id resolves to itself with an icon path built from it.
        s.findItem = [](const std::string& id) -> std::optional<ResultItem> {
            if (id == "unknown") return std::nullopt;
            return ResultItem{id, "ui://Icons/" + id};
        };
        s.requestCollectedItems = [] {};
        s.setPhoton = [this](int32_t p) { photon = p; };
        s.updateInventoryItem = [this](const std::string& id, int32_t q) { inventory.emplace_back(id, q); };
        s.showPopup = [this](const std::string& title, const std::string&) { popups.push_back(title); };
        // Returns the key as the text, so the expectations name keys such as "AdLoadedFailedTitle"
        // and do not depend on the wording in the tables.
        s.localize = [](const std::string&, const std::string& key) { return key; };
        // Appends the arguments to the key, separated by spaces, so one comparison covers both the
        // key and the order of its numbers: SmallBug_Points with 2, 1 and 2 becomes
        // "SmallBug_Points 2 1 2".
        s.localizeNumbers = [](const std::string&, const std::string& key, const std::vector<int32_t>& args) {
            std::string out = key;
            for (int32_t a : args) out += " " + std::to_string(a);
            return out;
        };
        // The 50 here is what chapter one reports as "RemainingHealth 50" and counts into its
        // total of 55.
        s.localPlayerHealth = [] { return std::optional<std::pair<int32_t, int32_t>>({50, 100}); };
        s.campaignHero = [](const std::string&) { return nullptr; };
        s.isOnboarding = [this] { return onboarding; };
        // One item whatever the quest, so the reward panel has something to show before its take
        // button appears.
        s.claimOnboardingReward = [](const std::string&) { return RewardEntries{{"W_MachineGun", 1}}; };
        s.completeOnboarding = [this] { ++onboardingCompleted; };
        LoadingScreenServices::Current().particleManager = [this] { return &particles; };
        RegisterMissionScreens();
        StartScreens();
        // Stored bests would otherwise carry over from one test to the next and decide whether a
        // score counts as a new record.
        for (const char* key :
             {"camp003_TotalOresHealth", "camp003_PersonalBestScore", "camp004_PersonalBestScore"})
            loom::PlayerPrefs::DeleteKey(key);
    }
    // The installed functions hold a pointer to this fixture, so they must be gone before its
    // fields are. The advert function is cleared here too, which covers the derived fixture that
    // installs it.
    ~MissionScreensTest() override {
        RewardedAds::SetShow(nullptr);
        MissionScreenServices::Reset();
        LoadingScreenServices::Reset();
        loom::Log::SetStderrEnabled(true);
    }

    // Looks the logic up on each call and keeps no pointer, because tests close and reopen the
    // panel several times. The result is null when the registered logic is of another type or
    // absent.
    ResultPanelViewLogic* Panel() {
        return dynamic_cast<ResultPanelViewLogic*>(
            UIService::viewManager()->GetViewLogic(EViewLogicID::ResultPanel));
    }
    // Dereferences twice without a check, so it may be called only after OpenResult, which asserts
    // that both pointers are set.
    ResultPanel::UI_MainPanel& Main() { return *Panel()->mainPanel(); }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void OpenResult(ViewInfo info) {
        ViewHelper::ChangeView(EViewLogicID::ResultPanel, std::move(info));
        ASSERT_NE(Panel(), nullptr);
        ASSERT_NE(Panel()->mainPanel(), nullptr);
    }
    // Builds the data a general map hands to the panel. Passing false for won selects the lost
    // state, index 1 of m_ResultState; the loot feeds the dead, revive and kill counters.
    static ViewInfo General(const std::string& quest = "m01g001", bool won = true,
                            PlayerLootPageDataStruct loot = {}) {
        return {{"QuestID", quest},
                {"IsCompleted", won},
                {"TimePassed", std::string("03:12")},
                {"PlayerLootPageData", loot}};
    }
    // Null in two cases: no result view exists yet, or the view shown belongs to a campaign
    // chapter. Tests use the null to tell the two kinds of view apart.
    UI_GeneralMapResultView* GeneralView() {
        return dynamic_cast<UI_GeneralMapResultView*>(Panel()->mapResult());
    }
    // Gives "?" for an object that is not a counter or has no value text, so a wrong component
    // shows up as a failed text comparison and not as a crash.
    std::string Counter(loom::ui::UIObject* counter) {
        auto* c = dynamic_cast<ResultPanel::UI_PlayerResultCounter*>(counter);
        return c && c->m_value ? c->m_value->text() : std::string("?");
    }
    // Takes the total experience after the round, while the event carries the gain. With expBefore
    // at 50, Result(60) sends 10 and the bar shows "+10". Set expBefore before calling this, since
    // the subtraction happens here.
    GameEndResult Result(int32_t expAfter, bool levelUp = false, NetworkValorStat prev = {1, 1, 10, 50},
                         NetworkValorStat now = {20, 1, 10, 50}) {
        GameEndResult e;
        // The backend's end gives the experience gained.
        e.CharacterExp = expAfter - expBefore;
        e.HasLevelUp = levelUp;
        e.PrevValorStat = prev;
        e.CurrentValorStat = now;
        return e;
    }
    // Adds the label once for each ResultPanelCompleteEvent from now on, so the size of completes
    // tells how often the panel completed. Events published before the call are not counted.
    void Count(const char* what) {
        tokens.push_back(
            hub->Subscribe<ResultPanelCompleteEvent>([this, what] { completes.push_back(what); }));
    }

    // Empty means the mission has no objective title, in which case the card keeps its own text,
    // "Mission".
    std::optional<std::string> questTitle;
    bool dedicated = false;
    bool server = false;
    bool tutorialQuickMatch = false;
    bool onboarding = false;
    int leftToHub = 0;
    int roomResets = 0;
    int onboardingCompleted = 0;
    // Experience before the round. It is used twice, by the currentCatExp service and by Result
    // for the gain, so both stay in step when a test changes it.
    int32_t expBefore = 50;
    // Starts at -1 so that a test can tell "never set" from any amount a response could bring.
    int32_t photon = -1;
    // Level thresholds: 250 experience has passed 100 and 200 but not 300, which makes level 2.
    CatLevelData levels{{100, 200, 300}};
    // Kept in call order; the opening test compares the whole vector, so a changed order fails as
    // well as a missing call.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, int32_t>> inventory;
    std::vector<std::string> popups;
    std::vector<std::string> completes;
    Quillmoor::testing::RecordingParticles particles;
};

// ---- the start card ----

TEST_F(MissionScreensTest, TheStartCardNamesTheMapAndMissionInTheDialogueFontThenOpensTheGameScreen) {
    // Covers a title, no title and a dedicated server. The last must keep the card open, the first
    // two must give way to the game screen.
    struct Case {
        std::optional<std::string> title;
        bool dedicated;
    } cases[] = {
        {std::string("Clear the burrows"), false}, {std::nullopt, false}, {std::string("Hold"), true}};
    for (const Case& c : cases) {
        questTitle = c.title;
        dedicated = c.dedicated;
        ViewHelper::ChangeView(EViewLogicID::MissionStart, {{"Minimap", std::string("texture-7")}});
        auto* card = dynamic_cast<MissionStartViewLogic*>(
            UIService::viewManager()->GetViewLogic(EViewLogicID::MissionStart));
        ASSERT_NE(card, nullptr);
        auto* view = card->MissionStartView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_MapName->text(), "Mossy Hollow");
        EXPECT_EQ(view->m_MapName2->m_MapName->text(), "Mossy Hollow");
        EXPECT_EQ(view->m_MapName->textFormat().font, "DialogueFont");
        const std::string title = c.title.value_or("Mission");  // the package's own text without an objective
        EXPECT_EQ(view->m_MissionTitle->text(), title);
        EXPECT_EQ(view->m_MissionTitle2->m_Title->text(), title);
        // The font is checked only when a title was set, because without one the text stays as the
        // package made it.
        if (c.title) {
            EXPECT_EQ(view->m_MissionTitle2->m_Title->textFormat().font, "DialogueFont");
        }
        // Thirty frames of 0.1 s move the manual clock on by 3 s, enough for the card to finish
        // and hand over to the game screen.
        Frames(30, 0.1);
        const auto& open = Open();
        const bool game = std::find(open.begin(), open.end(), EViewLogicID::Game) != open.end();
        const bool still = std::find(open.begin(), open.end(), EViewLogicID::MissionStart) != open.end();
        // Exactly one of the two views is open at the end: Game for a player, MissionStart on a
        // dedicated server, where the card does not move on.
        EXPECT_EQ(game, !c.dedicated) << c.title.value_or("none");
        EXPECT_EQ(still, c.dedicated);
        // Closes everything so that the next case opens a new card and the search through the open
        // views finds nothing left from this one.
        hub->Publish(RemoveAllViewsEvent{});
    }
}

// ---- the result panel ----

TEST_F(MissionScreensTest, OpeningStopsTheRoundsLeftoversAndWaitsForTheServersResultOnGeneralMaps) {
    for (bool isServer : {false, true}) {
        server = isServer;
        // Entries accumulate over the life of the fixture, so the second pass would otherwise also
        // contain those of the first.
        calls.clear();
        OpenResult(General("m01g001", false));
        // Both lists share the first three steps in the same order; removing the buffs comes last
        // and happens only on the server.
        const std::vector<std::string> expected =
            isServer
                ? std::vector<std::string>{"audio ChooseBGM=MissionComplete", "cursor", "despawn", "buffs"}
                : std::vector<std::string>{"audio ChooseBGM=MissionComplete", "cursor", "despawn"};
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(Main().m_ResultState->selectedIndex(), 1) << "lost";
        EXPECT_EQ(Main().m_PlayerResultPanel->m_CharacterName->text(), "Mirel");
        EXPECT_EQ(Panel()->mapResult(), nullptr) << "nothing shown before the server's result";
        hub->Publish(RemoveAllViewsEvent{});
    }
}

TEST_F(MissionScreensTest, TheQuestIdPicksTheViewAndTheWarningsFollowTheGeneralPath) {
    // Here campaignAtOnce means the view exists as soon as the panel opens, while the other quests
    // need a GameEndResult first. The warning is expected only for m01g001, although m00g002 ends
    // up on the same general view.
    struct Case {
        const char* quest;
        bool campaignAtOnce;
        bool warned;
    } cases[] = {{"camp002", true, false}, {"m00g002", false, false}, {"m01g001", false, true}};
    for (const Case& c : cases) {
        // One capture per case, so a warning logged for one quest cannot satisfy the check for the
        // next.
        loom::ScopedLogCapture log;
        OpenResult(General(c.quest));
        if (!c.campaignAtOnce) hub->Publish(Result(60));
        ASSERT_NE(Panel()->mapResult(), nullptr) << c.quest;
        const bool general = GeneralView() != nullptr;
        EXPECT_EQ(general, !c.campaignAtOnce) << c.quest;
        if (c.campaignAtOnce) {
            EXPECT_NE(Main().m_MapResult->componentAs<ResultPanel::UI_camp002ResultView>(), nullptr);
            EXPECT_NE(Main().m_TopBar->m_Loader->componentAs<ResultPanel::UI_CampTopbarMapInfo>(), nullptr);
        } else {
            auto* bar = Main().m_TopBar->m_Loader->componentAs<ResultPanel::UI_GeneralTopbarMapInfo>();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->m_MapName->text(), "Mossy Hollow");
            EXPECT_EQ(bar->m_Timer->text(), "03:12");
        }
        EXPECT_EQ((*log).Contains(loom::LogLevel::Warning, "Did not handle questID"), c.warned) << c.quest;
        hub->Publish(RemoveAllViewsEvent{});
    }
    // A chapter without a score sheet of its own (the queen's): no way on
    // at once, then the server's result on the general view under the
    // chapter's top bar, whose sequence offers Continue, which leaves.
    for (const char* quest : {"camp006", "camp009"}) {
        loom::ScopedLogCapture log;
        OpenResult(General(quest));
        // Two seconds pass without a result, which shows that Continue is really held back and not
        // just slow to appear.
        Frames(20, 0.1);
        EXPECT_FALSE(Main().m_ContinueButton->visible()) << quest << ": the server's result is awaited";
        hub->Publish(Result(60));
        // Twelve seconds let the whole sequence run, since Continue is offered at its end.
        Frames(120, 0.1);
        ASSERT_NE(GeneralView(), nullptr) << quest;
        EXPECT_EQ(GeneralView()->component()->m_CharacterExpBar->m_AddedExp->text(), "+10") << quest;
        EXPECT_NE(Main().m_TopBar->m_Loader->componentAs<ResultPanel::UI_CampTopbarMapInfo>(), nullptr)
            << quest;
        EXPECT_FALSE((*log).Contains(loom::LogLevel::Error, "unable to find IMapResult")) << quest;
        EXPECT_TRUE(Main().m_ContinueButton->visible()) << quest;
        // The counter is not reset between the two quests, so the click is measured against the
        // value just before it.
        const int left = leftToHub;
        EXPECT_TRUE(driver.Click("ResultPanelView/MainPanel/ContinueButton")) << quest;
        EXPECT_EQ(leftToHub, left + 1) << quest;
        hub->Publish(RemoveAllViewsEvent{});
    }
}

// The time for a counter is sqrt(target) / 10 seconds: 9 gives 0.3 s, 4 gives 0.2 s and 0 gives no
// wait at all. The frames below sample at 0.15, 0.25 and 0.35 s to fall between these limits.
TEST_F(MissionScreensTest, CountersCountUpOverTheSquareRootOfTheirTargetOverTen) {
    OpenResult(General("m01g001", true, {PlayerRef::None(), 0, 4, 9}));
    hub->Publish(Result(60));
    auto& player = *Main().m_PlayerResultPanel;
    EXPECT_EQ(Counter(player.m_DeadCounter), "0") << "a target of 0 is there at once";
    EXPECT_EQ(Counter(player.m_KillCounter), "0");
    // At 0.15 s the kill counter is about half-way through its 0.3 s, so it must be above 0 and
    // still below 9.
    Frames(1, 0.15);
    const int kills = std::stoi(Counter(player.m_KillCounter));
    EXPECT_GT(kills, 0);
    EXPECT_LT(kills, 9) << "9 kills take 0.3 s";
    // The clock now stands at 0.25 s: past the 0.2 s of the revives, still short of the 0.3 s of
    // the kills.
    Frames(1, 0.1);
    EXPECT_EQ(Counter(player.m_ReviveCounter), "4") << "4 revives take 0.2 s";
    Frames(1, 0.1);
    EXPECT_EQ(Counter(player.m_KillCounter), "9");
}

TEST_F(MissionScreensTest, ContinueLeavesOnceEvenAfterTwoResultsAndRemovalResetsTheRoom) {
    OpenResult(General());
    hub->Publish(Result(60));
    // Gives the first result 0.6 s to get its view on screen, so that the second one really
    // replaces a running view.
    Frames(6, 0.1);
    hub->Publish(Result(60));
    // The replaced view heard its last page update with its replacement.
    std::vector<InventoryItem> none;
    hub->Publish(UIPageUpdateEvent{nullptr, &none});
    Frames(200, 0.1);
    ASSERT_TRUE(Main().m_ContinueButton->visible());
    EXPECT_TRUE(driver.Click("ResultPanelView/MainPanel/ContinueButton"));
    // If the replaced view were still listening to the button, this one click would count twice.
    EXPECT_EQ(leftToHub, 1) << "one click, one leave";
    hub->Publish(RemoveAllViewsEvent{});
    // The room is reset by closing the panel, and two results must not make it two resets.
    EXPECT_EQ(roomResets, 1);
}

// Calls ShowLevelUp directly with a sequence of its own, so the pages are timed without the rest
// of the result sequence in front of them.
TEST_F(MissionScreensTest, LevelAndRankPagesLastFiveSecondsEachUnderOneBlur) {
    struct Case {
        bool levelUp;
        bool rankUp;
        std::vector<std::string> pages;  // sampled every 2.5 s from the pages' start
    } cases[] = {{true, false, {"LevelUp", "LevelUp", "Default"}},
                 {true, true, {"LevelUp", "LevelUp", "RankUp", "RankUp", "Default"}},
                 {false, false, {}}};
    for (const Case& c : cases) {
        // The recorder keeps effects from earlier cases, and the count below is exact.
        particles.placed.clear();
        OpenResult(General());
        auto* upgrade = Panel()->view()->m_UpgradeResultPanel;
        loom::tween::Sequence sequence = loom::tween::MakeSequence();
        const NetworkValorStat prev{1, 1, 10, 50};
        const NetworkValorStat now{60, c.rankUp ? 2 : 1, 50, 90};
        Panel()->ShowLevelUp(Result(150, c.levelUp, prev, now), sequence);
        std::vector<std::string> pages;
        bool blurred = false;
        // Samples at 0.01, 2.51, 5.01, 7.51 and 10.01 s. With five seconds a page, level and rank
        // give two samples each, then "Default" once the panel is hidden, which ends the loop. The
        // limit of 6 only stops a panel that would not close.
        for (int i = 0; i < 6 && (i == 0 || upgrade->visible()); ++i) {
            // The first step is a short 10 ms frame that lets the sequence start; the later ones
            // are 25 frames of 0.1 s, or 2.5 s each.
            Frames(i == 0 ? 1 : 25, i == 0 ? 0.01 : 0.1);
            // A panel still hidden after the first frame has no pages to show, so the list stays
            // empty as the last case expects.
            if (!upgrade->visible() && i == 0) break;
            // Remembers a blur seen in any sample, because the filter is already gone by the time
            // the loop ends.
            blurred = blurred || Main().filter().has_value();
            pages.push_back(upgrade->visible() ? upgrade->m_Page->selectedPage() : "Default");
        }
        if (c.pages.empty()) {
            EXPECT_TRUE(pages.empty());
            EXPECT_FALSE(Main().filter().has_value());
        } else {
            EXPECT_EQ(pages, c.pages);
            EXPECT_TRUE(blurred);
            EXPECT_FALSE(Main().filter().has_value()) << "the blur goes with the pages";
        }
        // Each page kind places two effects, so level and rank together make four and neither
        // makes none.
        const size_t effects = (c.levelUp ? 2u : 0u) + (c.rankUp ? 2u : 0u);
        EXPECT_EQ(particles.placed.size(), effects);
        if (c.rankUp) {
            EXPECT_EQ(upgrade->m_RankLevel->text(), "2") << "the hook shows the new rank";
        }
        hub->Publish(RemoveAllViewsEvent{});
    }
}

// Switching the blur off without a filter does nothing, and switching it on twice keeps the filter
// that is there. The 0.9 marks the existing filter so that an overwrite would show; only after
// switching off does switching on create a new one of 0.5.
TEST_F(MissionScreensTest, BlurIsOneFilterOfHalfSize) {
    OpenResult(General());
    Panel()->BlurMainPanel(false);
    EXPECT_FALSE(Main().filter().has_value());
    Panel()->BlurMainPanel(true);
    Main().SetFilter(loom::ui::BlurFilter{0.9f});  // a filter already there stays
    Panel()->BlurMainPanel(true);
    ASSERT_TRUE(Main().filter().has_value());
    EXPECT_FLOAT_EQ(Main().filter()->blurSize, 0.9f);
    Panel()->BlurMainPanel(false);
    Panel()->BlurMainPanel(true);
    EXPECT_FLOAT_EQ(Main().filter()->blurSize, 0.5f);
}

// ---- the general result ----

TEST(GeneralResultRules, GainsDurationsAndAttributePoints) {
    // Zero counts as a gain and gets a plus sign; a negative number brings its own minus and gets
    // nothing added.
    const std::pair<int32_t, const char*> gains[] = {{0, "+0"}, {12, "+12"}, {-30, "-30"}};
    for (auto [gain, text] : gains) EXPECT_EQ(SignedGain(gain), text);
    // SafeDuration writes the flag on every call, in both directions. The last call checks this:
    // the flag is still true from the NaN and has to come back false for 0.25.
    bool corrected = false;
    EXPECT_EQ(SafeDuration(-0.5f, corrected), 0.0f);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(SafeDuration(std::nanf(""), corrected), 0.0f);
    EXPECT_TRUE(corrected);
    EXPECT_FLOAT_EQ(SafeDuration(0.25f, corrected), 0.25f);
    EXPECT_FALSE(corrected);
    // The point moves from the centre towards the outer point by stat / 30. The distance is -60 in
    // y, so 15 gives 100 - 30 = 70 and 30 gives 40. Values above 30 are not held at the edge: 45
    // gives 100 - 90 = 10.
    const loom::Vector2 c{100, 100}, outer{100, 40};
    const std::pair<int32_t, float> points[] = {{0, 100}, {15, 70}, {30, 40}, {45, 10}};
    for (auto [stat, y] : points) EXPECT_FLOAT_EQ(AttributePoint(c, outer, stat).y, y) << stat;
}

TEST_F(MissionScreensTest, TheSequenceFillsTheBarsShowsRewardsThenContinueAndTheFirstClearReward) {
    Count("general");
    OpenResult(General());
    // Gains of both signs in one event: 250 - 50 experience shows as "+200", and valor falling
    // from 40 to 10 shows as "-30".
    GameEndResult e = Result(250, false, {40, 2, 30, 80}, {10, 2, 30, 80});
    e.SablePhotonGain = 20;
    e.FirstTimeGammaGain = 5;
    e.RewardItems = {{"E_fire", 3}, {"unknown", 9}};
    // The list and the item definition must live as long as the view may read them, since the
    // event passes a pointer to the list and the inventory item is built from the address of
    // stone.
    std::vector<InventoryItem> collected;
    ItemDataSO stone;
    stone.itemId = "R_Stone";
    collected.emplace_back(&stone, 4);
    tokens.push_back(hub->Subscribe<ResultPanelCompleteEvent>([] {}));
    // Replaces the fixture's empty function with one that answers inside the request itself. It
    // has to be installed before the result is published, or the request would go unanswered and
    // R_Stone would be missing.
    MissionScreenServices::Current().requestCollectedItems = [this, &collected] {
        hub->Publish(UIPageUpdateEvent{nullptr, &collected});
    };
    hub->Publish(e);
    Frames(6, 0.1);  // the start page's transition, then the view's presentation
    auto* general = GeneralView();
    ASSERT_NE(general, nullptr);
    auto* view = general->component();
    std::vector<std::string> ids;
    for (auto& item : general->collectedItems())
        ids.push_back(item.itemID + " " + std::to_string(item.amount));
    // The order is fixed as well: photons first, then the rewards of the event, then what was
    // collected in the round.
    EXPECT_EQ(ids, (std::vector<std::string>{"SablePhoton 20", "E_fire 3", "R_Stone 4"}))
        << "unknown items skipped";
    EXPECT_EQ(view->m_ResourcesCollectedList->numItems(), 3);
    auto* first =
        dynamic_cast<ResultPanel::UI_MapResultLootButton*>(view->m_ResourcesCollectedList->GetChildAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_amount->text(), "x20");
    EXPECT_EQ(view->m_CharacterExpBar->m_AddedExp->text(), "+200");
    EXPECT_EQ(view->m_ValorExpBar->m_AddedExp->text(), "-30");
    EXPECT_EQ(view->m_ValorExpBar->m_State->selectedIndex(), 0);
    // The web: Strength 30 on its outer point, Occult 15 half-way.
    auto* web = view->m_AttributePanel;
    // One point per attribute, and index 0 belongs to Strength.
    ASSERT_EQ(web->m_AttributeGraph->points.size(), 6u);
    EXPECT_FLOAT_EQ(web->m_AttributeGraph->points[0].y, web->m_StrengthMaxPoint->y());
    EXPECT_FLOAT_EQ(web->m_AttributeGraph->fillColor.a, 0.5f);
    auto* strength =
        dynamic_cast<ResultPanel::UI_AttributeDetail*>(web->m_AttributesDetailList->GetChild("Strength"));
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->m_value->text(), "30");
    EXPECT_EQ(strength->m_addValue->text(), "") << "no increment, no text";

    // Only 0.6 s have passed, so the sequence is still running and the player cannot leave yet.
    EXPECT_FALSE(Main().m_ContinueButton->visible());
    Frames(100, 0.1);
    EXPECT_EQ(view->m_CharacterExpBar->m_Level->text(), "2") << "250 experience is level 2 of 100/200/300";
    EXPECT_FLOAT_EQ(view->m_Divider->fillAmount, 1.0f);
    EXPECT_TRUE(Main().m_ContinueButton->visible());
    EXPECT_TRUE(Main().m_RewardDoubleButton->visible());
    EXPECT_FALSE(Main().m_PlayAgainButton->visible());
    // Count was called before the panel opened, so a completion at any stage would be included;
    // one is the full number.
    EXPECT_EQ(completes.size(), 1u);
    auto* reward = Panel()->view()->m_MissionClearRewardPanel;
    ASSERT_TRUE(reward->visible()) << "the first-clear reward";
    EXPECT_TRUE(Main().filter().has_value());
    // A single row, matching the one first-time gain set on the event.
    ASSERT_EQ(reward->m_RewardList->numChildren(), 1);
    // The take button appears only after the reward items, so it needs two more seconds before it
    // can be clicked.
    Frames(20, 0.1);
    ASSERT_TRUE(reward->m_GetRewardButton->visible()) << "after the items appeared";
    EXPECT_TRUE(driver.Click("ResultPanelView/MissionClearRewardPanel/GetRewardButton"));
    EXPECT_FALSE(reward->visible());
    EXPECT_FALSE(Main().filter().has_value());
}

// With one threshold of 100 and 100 experience already there, no further level exists to progress
// towards, so the bar shows its maximum text and hides its title.
TEST_F(MissionScreensTest, WithoutAThresholdTheExpBarShowsMaxAndTheTutorialMapOnlyCompletes) {
    OpenResult(General());
    levels = CatLevelData({100});
    // Must come before Result(120), which subtracts it and so sends a gain of 20.
    expBefore = 100;
    hub->Publish(Result(120));
    Frames(6, 0.1);
    auto* view = GeneralView()->component();
    EXPECT_TRUE(view->m_CharacterExpBar->m_MaxText->visible());
    EXPECT_EQ(view->m_CharacterExpBar->m_CurrentExpProgressBar->m_ShowTitle->selectedPage(), "false");
    hub->Publish(RemoveAllViewsEvent{});

    tutorialQuickMatch = true;
    // Subscribed only now, so a completion of the first panel cannot appear in the list checked
    // below.
    Count("tutorial");
    OpenResult(General("m00g002"));
    hub->Publish(Result(0));
    Frames(5, 0.1);
    EXPECT_EQ(completes, std::vector<std::string>{"tutorial"});
    EXPECT_FALSE(Main().m_ContinueButton->visible());
    EXPECT_FALSE(Main().m_RewardDoubleButton->visible());
}

// The advert doubling: a fake advert that earns at once and a fake backend
// that records what it is asked and answers as told.
class AdvertDoublingTest : public MissionScreensTest {
protected:
    // Runs after the base constructor has installed its services and therefore replaces only the
    // two functions that matter for adverts. The answer set up here is the successful one; a test
    // clears it to get a failure.
    AdvertDoublingTest() {
        RewardedAds::SetShow([this](AdRewardType type, RewardedAds::OnEarned earned) {
            adverts.push_back(type);
            if (earns) earned({"reward", 1});
        });
        MissionScreenServices::Current().gameEndAdRewardMultiplier =
            [this](std::vector<ResourceInventoryItem> items, int32_t nPhoton, int32_t multiplier,
                   std::function<void()> onFailed)
            -> loom::Task<Nullable<APIGameEndAdRewardsMultiplierResponse>> {
            // Writes the items into one line, for example "E_fire=3 R_Stone=4 photon=20 x2", so a
            // single comparison covers ids, amounts, order and multiplier.
            std::string sent;
            for (auto& i : items) sent += i.itemID.value_or("") + "=" + std::to_string(i.quantity) + " ";
            requests.push_back(sent + "photon=" + std::to_string(nPhoton) + " x" +
                               std::to_string(multiplier));
            // An empty answer plays the failed request: the callback is called first, then a
            // finished task without a response is returned.
            if (!answer) {
                if (onFailed) onFailed();
                return loom::FromResult<Nullable<APIGameEndAdRewardsMultiplierResponse>>(std::nullopt);
            }
            // The task is already complete when it is returned, so the whole exchange finishes
            // within the click and the tests can check the outcome without advancing the clock.
            return loom::FromResult<Nullable<APIGameEndAdRewardsMultiplierResponse>>(answer);
        };
        APIGameEndAdRewardsMultiplierResponse r;
        r.update.emplace();
        // A new total and not a gain, which is why the test expects 140 to be set although the
        // round brought only 20.
        r.update->nPhoton = 140;
        // The ids in the response differ from those in the inventory: E_fire_2 is expected as
        // ESSENCE_fire and F_ice as FRAGMENT_ice, while R_Stone passes through unchanged.
        r.update->essence = std::vector<IdQuantity>{IdQuantity{std::string("E_fire_2"), 6}};
        r.update->fragment = std::vector<IdQuantity>{IdQuantity{std::string("F_ice"), 2}};
        ResourceInventoryItem stone;
        stone.itemID = std::string("R_Stone");
        stone.quantity = 8;
        r.update->resource_items = std::vector<ResourceInventoryItem>{stone};
        answer = r;
        tokens.push_back(hub->Subscribe<UpdateCurrencyEvent>([this] { ++currencyUpdates; }));
    }
    // Plays a won round to the end, ten seconds, because the doubling button only appears then.
    // Any change to answer that the click should meet can be made before or after this call.
    void Finish() {
        OpenResult(General());
        GameEndResult e = Result(60);
        e.SablePhotonGain = 20;
        e.RewardItems = {{"E_fire", 3}, {"R_Stone", 4}};
        hub->Publish(e);
        Frames(100, 0.1);
        ASSERT_TRUE(Main().m_RewardDoubleButton->visible());
    }
    // Reads the amounts from the rows on screen and not from the view's data, so it also catches a
    // list that was not refreshed.
    std::vector<std::string> Amounts() {
        std::vector<std::string> out;
        auto* list = GeneralView()->component()->m_ResourcesCollectedList;
        for (int i = 0; i < list->numChildren(); ++i)
            out.push_back(
                dynamic_cast<ResultPanel::UI_MapResultLootButton*>(list->GetChildAt(i))->m_amount->text());
        return out;
    }
    bool earns = true;
    // Empty means the request fails. It is read at the time of the request.
    Nullable<APIGameEndAdRewardsMultiplierResponse> answer;
    std::vector<AdRewardType> adverts;
    std::vector<std::string> requests;
    int currencyUpdates = 0;
};

// Rows double on screen from 20, 3 and 4 to 40, 6 and 8, while the request carries the undoubled
// amounts together with the factor 2. Sending doubled amounts would multiply them twice.
TEST_F(AdvertDoublingTest, OneRequestWithTheRoundsAmountsThenEveryRowDoublesOnceAndTheButtonGreys) {
    Finish();
    EXPECT_TRUE(driver.Click("ResultPanelView/MainPanel/RewardDoubleButton"));
    EXPECT_EQ(adverts, std::vector<AdRewardType>{AdRewardType::DoubleMapReward});
    EXPECT_EQ(requests, std::vector<std::string>{"E_fire=3 R_Stone=4 photon=20 x2"})
        << "never doubled amounts";
    EXPECT_EQ(photon, 140);
    EXPECT_EQ(currencyUpdates, 1);
    EXPECT_EQ(inventory, (std::vector<std::pair<std::string, int32_t>>{
                             {"ESSENCE_fire", 6}, {"FRAGMENT_ice", 2}, {"R_Stone", 8}}));
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"x40", "x6", "x8"}));
    auto* doubled = Main().m_RewardPanel;
    EXPECT_TRUE(doubled->visible());
    ASSERT_EQ(doubled->m_RewardList->numChildren(), 3);
    EXPECT_EQ(
        dynamic_cast<ResultPanel::UI_RewardItem*>(doubled->m_RewardList->GetChildAt(0))->m_Count->text(),
        "x40");
    EXPECT_TRUE(Main().m_RewardDoubleButton->grayed());
    EXPECT_FALSE(Main().m_RewardDoubleButton->touchable());
    EXPECT_FALSE(Main().m_Loading->visible());
    // Even a call past the greyed button changes nothing.
    GeneralView()->WatchAdDoubleRewardOnClicked();
    // The second attempt must stop before the request; otherwise the rows would go to x80, x12 and
    // x16.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"x40", "x6", "x8"}));
}

// Both ways to fail must end alike: a popup, unchanged rows, no loading display and a button that
// can be clicked again.
TEST_F(AdvertDoublingTest, AFailedRequestShowsThePopupKeepsTheAmountsAndTheButton) {
    answer.reset();
    Finish();
    EXPECT_TRUE(driver.Click("ResultPanelView/MainPanel/RewardDoubleButton"));
    EXPECT_EQ(popups, std::vector<std::string>{"AdLoadedFailedTitle"});
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"x20", "x3", "x4"}));
    EXPECT_FALSE(Main().m_RewardDoubleButton->grayed());
    EXPECT_FALSE(Main().m_Loading->visible());
    // Still the starting value, so the photon total was never touched.
    EXPECT_EQ(photon, -1);
    // A request that throws (nobody signed in) is a failure too; the retry sends the same amounts.
    MissionScreenServices::Current().gameEndAdRewardMultiplier =
        [this](std::vector<ResourceInventoryItem>, int32_t, int32_t,
               std::function<void()>) -> loom::Task<Nullable<APIGameEndAdRewardsMultiplierResponse>> {
        requests.push_back("threw");
        throw std::runtime_error("Not Login");
    };
    // This click only gets through because the first failure left the button enabled; the second
    // popup proves that the exception was handled and did not escape.
    EXPECT_TRUE(driver.Click("ResultPanelView/MainPanel/RewardDoubleButton"));
    EXPECT_EQ(popups.size(), 2u);
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"x20", "x3", "x4"}));
}

// The fixture's localize returns keys unchanged, so the screen tests would pass with a text
// missing from the tables. This test reads the shipped files to close that gap.
TEST(MissionScreenTexts, TheScreensTextsShipInTheirTables) {
    const std::pair<const char*, std::vector<const char*>> tables[] = {
        {"PopupText",
         {"RetryText", "ReviveChanceTitle", "ReviveChanceContent", "AdLoadedFailedTitle",
          "AdLoadedFailedContent"}},
        {"CampaignLocalization", {"SmallBug_Points", "BigBug_Points", "Squiroll_Points", "RemainingHealth"}},
        {"TranslationTable", {"EnteringLoginMessage"}}};
    for (const auto& [table, keys] : tables) {
        std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization/Tables/" + table +
                         ".json");
        // Stops at a file that cannot be opened and names the table, before the parser would throw
        // on an empty stream.
        ASSERT_TRUE(in) << table;
        const nlohmann::json document = nlohmann::json::parse(in);
        for (const char* key : keys) EXPECT_TRUE(document["entries"].contains(key)) << table << " " << key;
    }
}

// ---- the campaign results ----

TEST(CampaignRules, RoundingTiesToEvenAndTextForms) {
    // Ties go to the even neighbour, so 2.5 falls to 2 and 3.5 rises to 4, where ordinary rounding
    // would give 3 and 4. Other values go to the nearest whole number.
    const std::pair<double, int32_t> cases[] = {{2.5, 2}, {3.5, 4}, {55.4, 55}, {199.6, 200}, {0.5, 0}};
    for (auto [v, r] : cases) EXPECT_EQ(RoundHalfToEven(v), r) << v;
    // std::any matches exact types, hence the explicit int32_t and std::string here.
    EXPECT_EQ(AnyText(std::any(int32_t{12})), "12");
    EXPECT_EQ(AnyText(std::any(std::string("9s"))), "9s");
}

TEST_F(MissionScreensTest, ChapterOneScoresKillsAndHealth) {
    OpenResult(
        {{"QuestID", std::string("camp001")},
         {"TimePassed", std::string("02:00")},
         {"EnemyCounter", std::map<std::string, int32_t>{{"smallbug", 2}, {"bigbug", 1}, {"squiroll", 0}}}});
    // Read straight after opening, without a server result, because the chapter's view is built
    // from the data handed to the panel.
    auto* view = Main().m_MapResult->componentAs<ResultPanel::UI_camp001ResultView>();
    ASSERT_NE(view, nullptr);
    // Made up of the 50 remaining health and 5 points for the kills.
    EXPECT_EQ(view->m_TotalValue->text(), "55");
    EXPECT_EQ(view->m_PersonalBestValue->text(), "55");
    EXPECT_EQ(view->m_Smallbug_text->text(), "SmallBug_Points 2 1 2");
    EXPECT_EQ(view->m_heart_text->text(), "RemainingHealth 50");
    // The sum over all kinds in EnemyCounter: 2 + 1 + 0.
    EXPECT_EQ(Counter(Main().m_PlayerResultPanel->m_KillCounter), "3");
}

// Each chapter runs three times: without a stored best, with an equal one and with a higher one.
// Only the first is a record. Chapter three scores 50 + 75 = 125 from the ore percentages; chapter
// four adds points, seconds and 100, so 40 + 60 + 100 = 200.
TEST_F(MissionScreensTest, ChapterThreeAndFourKeepPersonalBests) {
    struct Case {
        const char* quest;
        float top, bottom;
        int32_t points, seconds;
        // Empty removes the keys, which differs from a stored 0.
        std::optional<int32_t> stored;
        bool record;
        const char* best;
    } cases[] = {
        {"camp003", 0.5f, 0.75f, 0, 0, std::nullopt, true, "125"},
        {"camp003", 0.5f, 0.75f, 0, 0, 125, false, "125"},
        {"camp003", 0.1f, 0.1f, 0, 0, 125, false, "125"},
        {"camp004", 0, 0, 40, 60, std::nullopt, true, "200"},
        {"camp004", 0, 0, 40, 60, 200, false, "200"},
        {"camp004", 0, 0, 10, 10, 200, false, "200"},
    };
    for (const Case& c : cases) {
        // The same value goes into all three keys, so the ore health and the score of chapter
        // three are records together or not at all.
        for (const char* key :
             {"camp003_TotalOresHealth", "camp003_PersonalBestScore", "camp004_PersonalBestScore"}) {
            if (c.stored) {
                loom::PlayerPrefs::SetInt(key, *c.stored);
            } else {
                loom::PlayerPrefs::DeleteKey(key);
            }
        }
        OpenResult({{"QuestID", std::string(c.quest)},
                    {"TimePassed", std::string("01:00")},
                    {"SmallBugKilledAmount", int32_t{7}},
                    {"BigBugKilledAmount", int32_t{2}},
                    {"SquirollKilledAmount", int32_t{1}},
                    {"TopOreHpRemainingPercentage", c.top},
                    {"BottomOreHpRemainingPercentage", c.bottom},
                    {"Points", c.points},
                    {"TimePassedInSecond", c.seconds}});
        const std::string label = std::string(c.quest) + " stored " + std::to_string(c.stored.value_or(-1));
        if (std::string(c.quest) == "camp003") {
            auto* view = Main().m_MapResult->componentAs<ResultPanel::UI_camp003ResultView>();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->m_SmallbugInfo->m_count->text(), "7");
            EXPECT_EQ(view->m_PersonalBestScore->m_Score->text(), c.best) << label;
            EXPECT_EQ(view->m_TotalOresHealth->m_NewRecord->visible(), c.record) << label;
            EXPECT_EQ(view->m_PersonalBestScore->m_NewRecord->visible(), c.record) << label;
            // Checks the store as well as the screen: a record must be written, and an equal or
            // lower score must leave the old value in place.
            EXPECT_EQ(loom::PlayerPrefs::GetInt("camp003_PersonalBestScore", -1), c.record ? 125 : *c.stored)
                << label;
        } else {
            auto* view = Main().m_MapResult->componentAs<ResultPanel::UI_camp004ResultView>();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->m_SurvivalTime->m_value->text(), std::to_string(c.seconds) + "s");
            EXPECT_EQ(view->m_RemainingHealth->m_value->text(), "100%");
            // Always the score of this run, even below the best: the last case shows 10 + 10 + 100
            // = 120 while the best stays at 200.
            EXPECT_EQ(view->m_TotalScoreValue->text(), std::to_string(c.points + c.seconds + 100)) << label;
            EXPECT_EQ(view->m_PersonalBestValue->text(), c.best) << label;
            EXPECT_EQ(view->m_TotalScoreNewRecord->visible(), c.record) << label;
            EXPECT_EQ(loom::PlayerPrefs::GetInt("camp004_PersonalBestScore", -1), c.record ? 200 : *c.stored)
                << label;
        }
        hub->Publish(RemoveAllViewsEvent{});
    }
}

TEST_F(MissionScreensTest, OnboardingRewardsOnlyWhileOnboardingAndChapterFiveWaitsForTheTake) {
    // Subscribed once for both passes of the loop; a second subscription would count each
    // completion twice.
    Count("done");
    for (bool inOnboarding : {false, true}) {
        onboarding = inOnboarding;
        // The pass outside onboarding leaves one entry behind, which would spoil the count of 0
        // expected before the reward is taken.
        completes.clear();
        OpenResult({{"QuestID", std::string("camp005")}, {"TimePassed", std::string("01:00")}});
        Frames(20, 0.1);  // the reward items, then the take button
        auto* reward = Panel()->view()->m_MissionClearRewardPanel;
        EXPECT_EQ(reward->visible(), inOnboarding);
        EXPECT_EQ(completes.size(), inOnboarding ? 0u : 1u) << "outside onboarding at once";
        if (inOnboarding) {
            EXPECT_TRUE(driver.Click("ResultPanelView/MissionClearRewardPanel/GetRewardButton"));
            // During onboarding the completion is tied to taking the reward, so it arrives with
            // the click and not when the panel opens.
            EXPECT_EQ(completes.size(), 1u);
            EXPECT_FALSE(Main().filter().has_value());
        }
        // Chapter five offers no Continue in either case, even after the reward has been taken.
        EXPECT_FALSE(Main().m_ContinueButton->visible());
        hub->Publish(RemoveAllViewsEvent{});
    }
    // Chapter three in onboarding: Continue comes on the script's word and completes the onboarding.
    onboarding = true;
    OpenResult({{"QuestID", std::string("camp003")},
                {"TimePassed", std::string("01:00")},
                {"TopOreHpRemainingPercentage", 1.0f},
                {"BottomOreHpRemainingPercentage", 1.0f}});
    Frames(20, 0.1);
    // Two seconds have passed and the reward is on screen, yet Continue waits for the event
    // published next.
    EXPECT_FALSE(Main().m_ContinueButton->visible());
    hub->Publish(ShowQuitButtonInCamp003ResultViewEvent{});
    ASSERT_TRUE(Main().m_ContinueButton->visible());
    // The reward is taken first, and Continue is clicked once that panel is done.
    EXPECT_TRUE(driver.Click("ResultPanelView/MissionClearRewardPanel/GetRewardButton"));
    EXPECT_TRUE(driver.Click("ResultPanelView/MainPanel/ContinueButton"));
    EXPECT_EQ(onboardingCompleted, 1);
    // In onboarding Continue completes the onboarding in place of the usual return to the hub, so
    // this counter must not move.
    EXPECT_EQ(leftToHub, 0);
    // The button greys and changes its text after the click, which shows the player that the step
    // is under way.
    EXPECT_TRUE(Main().m_ContinueButton->grayed());
    EXPECT_EQ(Main().m_ContinueButton->title(), "EnteringLoginMessage");
}

}  // namespace
