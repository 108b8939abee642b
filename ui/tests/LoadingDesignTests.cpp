// The game's loading-screen designs inside the loading view: a row per room
// player with its tweened bar and its finished and left states, the map's
// name and background, the download bar of the default and companion
// screens, the home-space percentage tween, the screens' particle effects,
// the start screen and the release on closing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/player/UserRuntimeData.h"
#include "core/boot/ParticleManager.h"
#include "core/content/AddressablesManager.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/FairySpriteAnimationManager.h"
#include "core/ui/LoadingViewLogic.h"
#include "core/util/CSVReader.h"
#include "generated/ui/Loading.h"
#include "generated/ui/Login.h"
#include "generated/ui/UIBindings.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/HudServices.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/loading/SplashUI.h"
#include "ui/tests/RecordingParticles.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;
using Content = MyAddressables::AddressablesManager;

namespace {

// Drives the loading screens through hub events, service hooks and the content manager's download
// event, then reads the resulting widget tree. The fixture's room and map members are the data
// source: a test fills them first and opens a screen afterwards, since the service lambdas return
// whatever they hold when called. Tweens advance as a test runs frames of a chosen length, so
// their values can be checked at known moments. LoadGameCompleteEvent closes the view, which lets
// one test open several cases in turn. The start screen test builds its own object instead, and
// the tips test reads a CSV file without the fixture.
PlayerRef Ref(int index) {
    return PlayerRef::FromIndex(index);
}

using Quillmoor::testing::RecordingParticles;

// Sets up what the screens read: localization, the local profile, the HUD and loading hooks, and
// the view service. Much of this is static state that outlives a test, so the constructor resets
// the hooks before filling them and the destructor clears them again.
class LoadingDesigns : public ScreenTest {
protected:
    LoadingDesigns() {
        loom::Log::SetStderrEnabled(false);
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = settings.InitializationOperation();
        // Initialization is asynchronous, so the engine has to be pumped until it completes before
        // the localization manager is built. EXPECT is used because gtest's fatal ASSERT macros
        // cannot be used in a constructor.
        EXPECT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return init.IsCompleted(); }));
        auto* object = loom::GameObject::Create("Localization");
        // The object stays inactive while the component is added and its tip tables are filled, so
        // activation finds the fields already set.
        object->SetActive(false);
        localization = object->AddComponent<Localization::LocalizationManager>();
        localization->_generalTutorialTipsCSV = "English\nTip A\nTip B\n";
        // A header without rows gives the platform-specific tables no tips, which leaves Tip A and
        // Tip B of the general table as the ones to show.
        localization->_pcTutorialTipsCSV = "English\n";
        localization->_mobileTutorialTipsCSV = "English\n";
        object->SetActive(true);
        localization->Init(nullptr);

        UserRuntimeData::Initialize();
        // The profile name matches the first name in Players, and Ref(1) is the local player, so
        // room and profile describe the same person unless a test makes them differ.
        APIProfile profile;
        profile.display_name = std::string("Mirel");
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        HudServices::Reset();
        HudServices::Current().localPlayer = [] { return Ref(1); };
        // Captures the fixture, not a copy of the list: a test can change room between two
        // openings, and the destructor must reset the hook before the member is gone.
        HudServices::Current().roomPlayers = [this] { return room; };
        LoadingScreenServices::Reset();
        LoadingScreenServices::Current().mapInfo = [this] { return map; };
        content = loom::GameObject::Create("Content")->AddComponent<Content>();
        // Both registrations come before the view service starts and before the first ChangeView,
        // so the loading view and its designs are known when a screen is asked for.
        RegisterLoadingScreens();
        RegisterLoadingScreenDesigns();
        UIService::Initialize(content, nullptr);
    }
    ~LoadingDesigns() override {
        // Views are removed first, while the hooks, the profile and the localization object they
        // may use still exist.
        hub->Publish(RemoveAllViewsEvent{});
        // A static member, so without this the factory would stay in place for tests that run
        // later in the same process.
        LoadingViewLogic::designFactory = nullptr;
        HudServices::Reset();
        LoadingScreenServices::Reset();
        UserRuntimeData::Shutdown();
        loom::Object::Destroy(localization->gameObject());
        // Destroy defers the real removal, so the queue is flushed here to have the localization
        // object gone before the next fixture creates its own.
        engine.FlushDestroyed();
        loom::Log::SetStderrEnabled(true);
    }
    // Changes to the loading view for the given scene name and returns the design its loader
    // created. The message key is added only when there is text, so a plain call leaves it absent.
    // The function returns a value and so cannot use ASSERT; it records the failure and returns
    // null, and the caller has to stop.
    loom::ui::UIComponent* Open(const char* scene, std::string message = {}) {
        ViewInfo info{{"LoadingScene", std::string(scene)}};
        if (!message.empty()) info["LoadingMessage"] = message;
        ViewHelper::ChangeView(EViewLogicID::Loading, std::move(info));
        auto* loader = dynamic_cast<loom::ui::UILoader*>(driver.Find("LoadingView/LoadingLoader"));
        EXPECT_NE(loader, nullptr);
        return loader ? loader->component() : nullptr;
    }
    loom::ui::UIComponent* Rows(loom::ui::UIComponent* screen) {
        return screen->GetChild<loom::ui::UIComponent>("PlayerLoadingList");
    }
    static loom::ui::UIComponent* Row(loom::ui::UIComponent* list, int i) {
        return dynamic_cast<loom::ui::UIComponent*>(list->GetChildAt(i));
    }
    // The page index of the row's controller: 0 while loading, 1 when finished, 2 when the player
    // has left.
    static int State(loom::ui::UIComponent* row) {
        return row->GetController("LoadingState")->selectedIndex();
    }
    static double Bar(loom::ui::UIComponent* row) {
        return row->GetChild<loom::ui::UIProgressBar>("LoadingProgress")->value();
    }
    // Fills the room with n players, where entry i gets Ref(i + 1); n = 2 gives Mirel as Ref(1)
    // and Bram as Ref(2). The name table has four entries, so n must stay between 0 and 4.
    void Players(int n) {
        room.clear();
        const char* names[] = {"Mirel", "Bram", "Ysolde", "Odo"};
        for (int i = 0; i < n; ++i) room.push_back({Ref(i + 1), names[i], 0, {}, nullptr});
    }

    Localization::LocalizationManager* localization = nullptr;
    Content* content = nullptr;
    // The order matters: the tests expect row i of the list to show entry i.
    std::vector<HudRoomPlayer> room;
    // Empty stands for a round whose map is not known, the third case of the map test.
    std::optional<LoadingMapInfo> map;
};

TEST_F(LoadingDesigns, TheMissionScreenKeepsARowPerRoomPlayer) {
    for (int n : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(n);
        Players(n);
        auto* screen = Open("GameScene");
        ASSERT_NE(screen, nullptr);
        auto* list = Rows(screen);
        // An empty room still gets one row, so n = 0 expects max(0, 1) = 1. The loop below then
        // runs zero times and leaves that row's content unchecked.
        ASSERT_EQ(list->numChildren(), std::max(n, 1));
        for (int i = 0; i < n; ++i) {
            auto* row = Row(list, i);
            EXPECT_EQ(row->GetChild<loom::ui::UITextField>("name")->text(),
                      room[static_cast<size_t>(i)].displayName);
            EXPECT_EQ(row->GetController("HasPlayer")->selectedIndex(), 1);
            EXPECT_EQ(State(row), 0);
        }
        // Closes the view so that the next count starts from a newly opened screen rather than the
        // rows of this one.
        hub->Publish<LoadGameCompleteEvent>();
    }
    // Alone, the row shows the local profile's name.
    room = {{Ref(1), "Stale name", 0, {}, nullptr}};
    // With one player in the loop above, room and profile both said Mirel. Only a room name that
    // differs can tell which of the two sources the row uses.
    auto* screen = Open("GameScene");
    EXPECT_EQ(Row(Rows(screen), 0)->GetChild<loom::ui::UITextField>("name")->text(), "Mirel");
}

TEST_F(LoadingDesigns, TheMissionScreenShowsTheMapAndItsFallbackBackground) {
    Players(2);
    // The map's three strings are its name, its own background and the fallback. Salt Flats has an
    // empty background, so the fallback address is expected; without a map both the name and the
    // address are empty.
    struct Case {
        std::optional<LoadingMapInfo> map;
        const char* name;
        const char* background;
    } cases[] = {
        {LoadingMapInfo{"Mossy Hollow", "ui://Maps/hollow", "ui://Maps/any"}, "Mossy Hollow",
         "ui://Maps/hollow"},
        {LoadingMapInfo{"Salt Flats", "", "ui://Maps/any"}, "Salt Flats", "ui://Maps/any"},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        // Has to be set before Open, because the mapInfo hook returns the member as it is at the
        // time of the call.
        map = c.map;
        auto* screen = Open("GameScene");
        EXPECT_EQ(screen->GetChild<loom::ui::UITextField>("MapName")->text(), c.name);
        auto* background = screen->GetChild<loom::ui::UILoader>("LoadingBackground");
        EXPECT_EQ(background->url(), c.background);
        EXPECT_TRUE(screen->GetChild("FancyLoadingBackground")->visible());
        // The plain loader carries the address but stays hidden behind the fancy background. Its
        // visibility is checked only for the cases with a map.
        if (c.map) {
            EXPECT_FALSE(background->visible());
        }
        hub->Publish<LoadGameCompleteEvent>();
    }
}

TEST_F(LoadingDesigns, ARowFinishesASecondAfterItsBarReachesAHundredUnlessANewerReportCame) {
    Players(2);
    auto* list = Rows(Open("GameScene"));
    auto* mirel = Row(list, 0);
    auto* bram = Row(list, 1);

    // Room entry 0 is Ref(1), so this report belongs to the first row. Five frames of 0.1 s are
    // half of the one-second tween, hence a value near 50, and five more complete it.
    hub->Publish(UpdateRoomPlayerLoadingStateEvent{Ref(1), 100});
    Frames(5, 0.1);
    EXPECT_NEAR(Bar(mirel), 50, 1) << "the bar tweens over a second";
    Frames(5, 0.1);
    EXPECT_EQ(Bar(mirel), 100);
    EXPECT_EQ(State(mirel), 0) << "finished only a second later";
    // 1.1 s rather than exactly one, so that rounding in the summed frame times cannot leave the
    // finish just short of due.
    Frames(11, 0.1);
    EXPECT_EQ(State(mirel), 1);

    // A newer report within the second restarts the bar and cancels the finish.
    hub->Publish(UpdateRoomPlayerLoadingStateEvent{Ref(2), 100});
    // After 1.5 s the bar has been full for half a second and the finish is still half a second
    // away, so the report of 90 lands inside the waiting time. The three seconds that follow would
    // expose a finish that was not cancelled.
    Frames(15, 0.1);
    hub->Publish(UpdateRoomPlayerLoadingStateEvent{Ref(2), 90});
    Frames(30, 0.1);
    EXPECT_EQ(Bar(bram), 90);
    EXPECT_EQ(State(bram), 0);

    // Leaving the round marks the row; other sessions and strangers change nothing.
    hub->Publish(PlayerLeftEvent{nullptr, Ref(2), EGameSessionType::HomeSpace});
    EXPECT_EQ(State(bram), 0);
    hub->Publish(PlayerLeftEvent{nullptr, Ref(2), EGameSessionType::MainGame});
    EXPECT_EQ(State(bram), 2);
    // Ref(7) has no row in a room of two. Nothing is asserted here: both events must simply find
    // no row and do no harm.
    hub->Publish(PlayerLeftEvent{nullptr, Ref(7), EGameSessionType::MainGame});
    hub->Publish(UpdateRoomPlayerLoadingStateEvent{Ref(7), 40});

    // Closing kills the running tweens before the rows go: none touches a
    // freed row afterwards.
    hub->Publish(UpdateRoomPlayerLoadingStateEvent{Ref(1), 30});
    hub->Publish<LoadGameCompleteEvent>();
    // Three seconds outlast the one-second tween, so one that survived closing would have written
    // to its row by now.
    Frames(30, 0.1);
}

TEST_F(LoadingDesigns, DownloadBarsShowForUnfinishedDownloadsAndSlideClamped) {
    for (const char* scene : {"Default", "SableBean"}) {
        SCOPED_TRACE(scene);
        auto* screen = Open(scene);
        auto* bar = screen->GetChild<loom::ui::UIComponent>("LoadingProgress");
        auto* fill = bar->GetChild<loom::ui::UIComponent>("FillBar");
        auto* inner = fill->GetChild("bar");
        // The inner bar is moved, not resized: at p percent its x is -width × (1 - p / 100), which
        // gives half a width to the left at 50 and 0 at 100.
        const float width = fill->width();
        EXPECT_FALSE(bar->visible());
        content->OnDownloadPercentageProgressUpdate.Raise(100);
        EXPECT_FALSE(bar->visible()) << "a finished download on a hidden bar stays hidden";
        content->OnDownloadPercentageProgressUpdate.Raise(99);
        // Any unfinished value reveals the bar, even 99, while the 100 before it did not.
        EXPECT_TRUE(bar->visible());
        content->OnDownloadPercentageProgressUpdate.Raise(50);
        // One frame of 0.05 s is too short to reach the target; the three further frames make 0.2
        // s in all, by which the slide has ended.
        Frames(1, 0.05);
        EXPECT_LT(inner->x(), -width * 0.5f) << "still sliding in from the left";
        Frames(3, 0.05);
        EXPECT_FLOAT_EQ(inner->x(), -width * 0.5f);
        content->OnDownloadPercentageProgressUpdate.Raise(180);
        Frames(4, 0.05);
        EXPECT_FLOAT_EQ(inner->x(), 0.0f) << "clamped to 100";
        hub->Publish<LoadGameCompleteEvent>();
    }
    EXPECT_EQ(content->OnDownloadPercentageProgressUpdate.Count(), 0u) << "closing removes the handler";

    // The companion screen also follows the round's progress events and
    // shows a fixed message instead of tips.
    auto* screen = Open("SableBean", "Waking your companion...");
    EXPECT_EQ(screen->GetChild<loom::ui::UIButton>("TutorialMessage")->title(), "Waking your companion...");
    // No download has been reported on this new screen, so the round's progress event alone must
    // be what reveals the bar.
    hub->Publish(ProgressBarValueUpdatedEvent{25});
    EXPECT_TRUE(screen->GetChild("LoadingProgress")->visible());
}

TEST_F(LoadingDesigns, TheHomeSpacePercentageRunsOnFromTheLastReport) {
    auto* screen = Open("HomeSpace");
    auto* bar = screen->GetChild<loom::ui::UIComponent>("LoadingProgress");
    auto* title = bar->GetChild<loom::ui::UITextField>("title");
    hub->Publish(ProgressBarValueUpdatedEvent{20});
    EXPECT_TRUE(bar->visible());
    // Only 0.1 s of the first tween has run when the second report comes, so the 20% checked next
    // cannot have been reached by time alone.
    Frames(1, 0.1);
    hub->Publish(ProgressBarValueUpdatedEvent{60});
    EXPECT_EQ(title->text(), "20%") << "the first tween finishes at once";
    // A quarter of a second is half of the tween: from 20 towards 60 that is 20 + 40 / 2 = 40. The
    // next quarter completes it.
    Frames(2, 0.125);
    EXPECT_EQ(title->text(), "40%");
    Frames(2, 0.125);
    EXPECT_EQ(title->text(), "60%");

    hub->Publish(ProgressBarInfoTextUpdatedEvent{"Joining the home space..."});
    EXPECT_EQ(screen->GetChild<loom::ui::UITextField>("LoadingProgressText")->text(),
              "Joining the home space...");
    // Tips go to the message button.
    EXPECT_FALSE(screen->GetChild<loom::ui::UIButton>("TutorialMessage")->title().empty());
    // Closes the screen with this tween still running; the frames afterwards would let a tween
    // that was not stopped write to a title that is gone.
    hub->Publish(ProgressBarValueUpdatedEvent{90});
    hub->Publish<LoadGameCompleteEvent>();
    Frames(10, 0.1);
}

TEST_F(LoadingDesigns, TheCatOverlayFadesInShownAndOutHiddenAndANewFadeStopsTheRunningOne) {
    auto object = loom::ui::UIPackage::CreateObject("Loading", "CatLoading");
    auto overlay = std::dynamic_pointer_cast<loom::ui::UIComponent>(object);
    ASSERT_NE(overlay, nullptr);
    // Hidden beforehand, so the visible state checked right after the call can only come from the
    // fade-in, which shows the overlay before its first frame.
    overlay->SetVisible(false);
    UI_CatLoading cat(overlay.get());

    auto in = cat.PlayFadeInTransitionAsync();
    EXPECT_TRUE(overlay->visible());
    EXPECT_FALSE(in.IsCompleted());
    Frames(5, 0.1);
    EXPECT_TRUE(in.IsCompleted());

    auto out = cat.PlayFadeOutTransitionAsync();
    Frames(1, 0.1);
    EXPECT_TRUE(overlay->visible()) << "hidden only once faded";
    // Starts while the fade-out is 0.1 s old. The older task must complete, or its awaiter would
    // hang, but it must skip the hiding that a full fade-out ends with.
    auto again = cat.PlayFadeInTransitionAsync();
    Frames(1, 0.01);
    EXPECT_TRUE(out.IsCompleted()) << "the stopped fade ends";
    EXPECT_TRUE(overlay->visible()) << "and leaves the overlay to the newer fade";
    Frames(5, 0.1);
    EXPECT_TRUE(again.IsCompleted());
    out = cat.PlayFadeOutTransitionAsync();
    Frames(5, 0.1);
    EXPECT_TRUE(out.IsCompleted());
    EXPECT_FALSE(overlay->visible());
}

TEST(ShippedTips, ThePhoneTipsAreThreeAndSayEveryLanguage) {
    std::ifstream file(std::string(QUILLMOOR_SOURCE_DIR) +
                       "/content/Resources/Localization/MobileTutorialTips.csv");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const auto rows = Services::CSVReader::Read(text.str());
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.size(), 12u) << "a comma inside a tip splits it";
        for (const auto& [language, value] : row) {
            // The cell is a variant, so get_if yields null when it was read as something other
            // than text; such a cell fails just like an empty one.
            const auto* tip = std::get_if<std::string>(&value);
            EXPECT_TRUE(tip && !tip->empty()) << language;
        }
    }
}

}  // namespace

TEST_F(LoadingDesigns, TheHomeSpaceScreenPlacesItsLightAuraWhenAParticleManagerIsInstalled) {
    // Without a manager (none handed to the boot object) the screen opens the
    // same, with no extra warning.
    size_t warnings[2] = {};
    for (bool installed : {false, true}) {
        // The pass without a manager runs first, while the hook is still as the fixture's reset
        // left it.
        SCOPED_TRACE(installed ? "installed" : "none");
        RecordingParticles particles;
        if (installed) LoadingScreenServices::Current().particleManager = [&] { return &particles; };
        loom::ScopedLogCapture log;
        auto* screen = Open("HomeSpace");
        ASSERT_NE(screen, nullptr);
        // The two passes are compared with each other, not with zero, so messages that opening
        // gives in either case do not fail the test.
        warnings[installed ? 0 : 1] = log->Count(loom::LogLevel::Warning) + log->Count(loom::LogLevel::Error);
        if (installed) {
            auto* light = screen->GetChild<loom::ui::UIComponent>("Loading");
            ASSERT_EQ(particles.placed.size(), 1u);
            EXPECT_EQ(particles.placed[0].id, IParticleManager::ParticleID::HomeSpaceLoadingLightAura);
            // Pins the enumerator's number as well as its name, so inserting or reordering values
            // in the enum is noticed here.
            EXPECT_EQ(static_cast<int>(particles.placed[0].id), 6);
            EXPECT_EQ(particles.placed[0].holder,
                      light->GetChild<loom::ui::UIGraph>("background_light_holder"));
            EXPECT_EQ(particles.placed[0].scale, 1.0f);
        }
        hub->Publish<LoadGameCompleteEvent>();
        // Also covers the time after closing, when no second effect may be placed. The bound is at
        // most one because the pass without a manager records none.
        Frames(3, 0.1);
        EXPECT_LE(particles.placed.size(), 1u) << "placed once, on opening";
    }
    EXPECT_EQ(warnings[0], warnings[1]);
}

TEST_F(LoadingDesigns, TheStartScreenShowsTheLogoAndBothPanelsAndOnlyTheLogoutRoadPlaysTheLaunchSound) {
    // The order counts: the root has to be set before the package is found, and the package loaded
    // and its classes bound before CreateInstance can fill the typed members.
    loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
    ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Login/Login"));
    BindAllUIPackages();
    auto& templates = loom::TemplateRegistry::Instance();
    // Empty templates are enough, since the test looks only at whether each holder gets an object
    // and at its scale.
    for (const char* name : {"LeftPanel", "RightPanel"}) templates.Register(name, [](loom::GameObject&) {});
    auto* animations = loom::GameObject::Create("Animations");
    animations->SetActive(false);
    animations->AddComponent<FairySpriteAnimationManager>()->_spriteAnimList = {"LeftPanel", "RightPanel"};
    animations->SetActive(true);

    struct Case {
        const char* road;
        bool logout;
        bool manager;
    };
    for (const Case& c :
         {Case{"start", false, true}, Case{"logout", true, true}, Case{"no manager", false, false}}) {
        SCOPED_TRACE(c.road);
        RecordingParticles particles;
        // Assigned anew in each pass because it captures that pass's recorder and case by
        // reference. The third case returns null from a hook that is set.
        LoadingScreenServices::Current().particleManager = [&]() -> IParticleManager* {
            return c.manager ? &particles : nullptr;
        };
        auto splash = Login::UI_SplashUI::CreateInstance();
        ASSERT_TRUE(splash);
        ASSERT_TRUE(splash->m_ParticleHolder && splash->m_LeftHolder && splash->m_RightHolder &&
                    splash->m_Show);
        splash->SetVisible(false);
        // The count keeps running over the passes, so the test compares the difference: 1 for the
        // logout road, 0 for the other two.
        const int launches = loom::audio::AudioEngine::PostCount("Play_LaunchMission");
        loom::ScopedLogCapture log;
        if (c.logout) {
            SplashUI::ShowStartScreen_Logout(splash.get());
        } else {
            SplashUI::ShowStartScreen(splash.get());
        }
        EXPECT_TRUE(splash->visible());
        EXPECT_TRUE(splash->m_Show->playing());
        EXPECT_EQ(log->Count(loom::LogLevel::Warning) + log->Count(loom::LogLevel::Error), 0u);
        if (c.manager) {
            ASSERT_EQ(particles.placed.size(), 1u);
            EXPECT_EQ(static_cast<int>(particles.placed[0].id), 0);
            EXPECT_EQ(particles.placed[0].holder, splash->m_ParticleHolder);
            EXPECT_EQ(particles.placed[0].scale, 1.0f);
        }
        // Checked in every case: the panels do not depend on a particle manager.
        for (auto* holder : {splash->m_LeftHolder, splash->m_RightHolder}) {
            auto* panel = holder->nativeObject();
            ASSERT_NE(panel, nullptr);
            const loom::Vector3 scale = panel->transform()->localScale();
            EXPECT_EQ(scale.x, 100.0f);
            EXPECT_EQ(scale.y, 100.0f);
            EXPECT_EQ(scale.z, 100.0f);
        }
        // Guards against both holders sharing one object, which would pass the scale checks above.
        EXPECT_NE(splash->m_LeftHolder->nativeObject(), splash->m_RightHolder->nativeObject());
        EXPECT_EQ(loom::audio::AudioEngine::PostCount("Play_LaunchMission") - launches, c.logout ? 1 : 0);
    }
    SplashUI::ShowSplash(nullptr);  // a login view without its start screen
    // The registry is a singleton, so the two names would otherwise remain registered after this
    // test.
    for (const char* name : {"LeftPanel", "RightPanel"}) templates.Remove(name);
    loom::Object::Destroy(animations);
}
