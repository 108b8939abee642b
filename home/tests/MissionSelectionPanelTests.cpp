// The mission map: marker states from the last completed mission, the planet
// shown after a finished planet or a garbled record, the two-second travel
// with the screen's input blocked (also when hidden half way), and the
// screen's requests answered within the publish.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "home/scene/MissionSelectionPanel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace Quillmoor::Home {
namespace {

// Tests the mission map by writing a player profile, publishing show and request events, and
// reading back marker states, ship position and the recorded input events. The fixture builds a
// planet of six missions and one of three by hand, and a manual clock moves time in known steps,
// so a flight can be inspected or cut short half way. The profile has to be set before the map is
// shown, because the markers are worked out from it then. A separate test at the end checks the
// map made by PlaceMissionSelectionMap in the same way.
struct MissionMap : ::testing::Test {
    MissionMap() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("SocialHub");
        engine.scenes().SetActiveScene(scene);
        hub = &loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>()->GetMessageHub();
        tokens.push_back(hub->Subscribe<SetCanInputInMissionSelectionEvent>(
            [this](const SetCanInputInMissionSelectionEvent& e) { canInput.push_back(e.CanInput); }));
        tokens.push_back(hub->Subscribe<SelectedMissionEvent>(
            [this](const SelectedMissionEvent& e) { selected.push_back(e.MissionID); }));
        // Done before the panel exists and wakes, since the map reads the player's profile from
        // this shared instance.
        UserRuntimeData::Initialize();
        auto texture = loom::render::Texture2D::Create("icons", 8, 8);
        explored = loom::render::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f});

        auto* root = loom::GameObject::Create("MissionMap", scene);
        root->SetActive(false);  // wired before it wakes, as a scene is
        auto* panelObject = loom::GameObject::Create("Panel", root);
        panel = panelObject->AddComponent<MissionSelectionPanel>();
        panel->_missionSelectionPanel = loom::GameObject::Create("MapRoot", root);
        panel->_missionSelectionCamera =
            loom::GameObject::Create("MapCamera", root)->AddComponent<loom::render::Camera>();
        // The ship and the explored icon have to exist before AddPlanet, which copies both into
        // the planets and markers.
        ship = loom::GameObject::Create("Ship", root)->transform();
        AddPlanet(root, 1, 6);
        AddPlanet(root, 2, 3);
        root->SetActive(true);
        engine.RunFrame();
    }
    // The body runs before the members are destroyed, so the hub, which lives in the engine's
    // scene, is still there to unsubscribe from.
    ~MissionMap() override {
        hub->Unsubscribe(tokens);
        UserRuntimeData::Shutdown();
        loom::Log::SetStderrEnabled(true);
    }

    // Builds planet id with missions numbered from 1, so AddPlanet(root, 2, 3) makes 2-1, 2-2 and
    // 2-3. Planet and markers point at each other, and the markers are listed in mission order,
    // which is the order States() prints them in.
    void AddPlanet(loom::GameObject* root, int id, int count) {
        auto* object = loom::GameObject::Create("Planet" + std::to_string(id), root);
        auto* planet = object->AddComponent<MissionSelectionPlanet>();
        planet->planetID = id;
        planet->spaceship = ship;
        for (int i = 1; i <= count; ++i) {
            const std::string missionId = std::to_string(id) + "-" + std::to_string(i);
            auto* markerObject = loom::GameObject::Create(missionId, object);
            auto* marker = markerObject->AddComponent<MissionSelectionComponent>();
            marker->missionID = missionId;
            marker->missionSelectionPlanet = planet;
            marker->button = markerObject->AddComponent<loom::render::Button>();
            marker->missionIcon = markerObject->AddComponent<loom::render::Image>();
            marker->exploredIcon = explored;
            auto* spot = loom::GameObject::Create("Parking", markerObject);
            // Gives each mission its own spot, so the ship's position tells which marker it is
            // parked at: 2-1 lies at (20, 1) and 2-2 at (20, 2).
            spot->transform()->SetPosition({10.0f * id, 1.0f * i, 0.0f});
            marker->spaceshipParkingSpot = spot->transform();
            planet->missionSelectionComponents.push_back(marker);
            markers[missionId] = marker;
        }
        panel->_planets.push_back(planet);
    }

    // Replaces the profile with one that holds just the mission id. The tests follow it with Show
    // or Init, which bring the markers up to date.
    void SetLastCompleted(const std::string& missionId) {
        APIProfile profile;
        profile.missionId = missionId;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // With justCompleted left false the ship is placed at once; true starts the flight.
    void Show(bool isShow, bool justCompleted = false) {
        hub->Publish(ShowMissionSelectionPanelEvent{isShow, justCompleted});
    }
    // One letter per marker of the shown planet: L locked, C completed,
    // S selected (unlocked), U unlocked.
    std::string States() const {
        std::string out;
        MissionSelectionPlanet* planet = panel->selectedPlanet();
        if (!planet) return "(none)";
        for (auto& handle : planet->missionSelectionComponents) {
            MissionSelectionComponent* m = handle.Get();
            const bool locked = !m->Button()->interactable;
            // Selection is tested first, so a finished mission that is also selected prints S, not
            // C. A lowercase s means selected but still locked, as the first mission of a new
            // planet is before the ship arrives. Completion is recognised by the marker showing
            // the explored icon.
            out += m->IsSelected()                      ? (locked ? 's' : 'S')
                   : locked                             ? 'L'
                   : m->missionIcon->sprite == explored ? 'C'
                                                        : 'U';
        }
        return out;
    }
    // Enabled is separate from interactable: a locked marker's button can be enabled yet not
    // interactable. Needs a planet to be selected, since the pointer is used unchecked.
    bool ButtonsEnabled() const {
        for (auto& handle : panel->selectedPlanet()->missionSelectionComponents)
            if (!handle->Button()->enabled()) return false;
        return true;
    }
    // Turns seconds into frames of 0.1 s. Adding a half before the cast rounds to the nearest
    // frame, so 1.2 s gives 12 frames even if the float product falls just short of 12.
    void RunSeconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 10.0f + 0.5f), 0.1); }

    // Declared first, so it is destroyed last, after the tokens and the sprite that were made
    // while it was running.
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    IMessageHub* hub = nullptr;
    TokenList tokens;
    MissionSelectionPanel* panel = nullptr;
    loom::Transform* ship = nullptr;
    std::shared_ptr<loom::render::Sprite> explored;
    std::map<std::string, MissionSelectionComponent*> markers;
    std::vector<bool> canInput;
    std::vector<std::string> selected;
};

TEST_F(MissionMap, TheLastCompletedMissionSetsEveryMarkerOfThePlanetShown) {
    struct Case {
        const char* lastCompleted;
        int planet;
        const char* states;
        const char* selected;
    };
    // One panel goes through all the cases in turn, so each Show also has to clear what the case
    // before left behind.
    for (const Case& c : {
             // Missions up to 1-3 count as done, the next one is selected and unlocked, and the
             // two after it stay locked.
             Case{"1-3", 1, "CCCSLL", "1-4"},
             Case{"", 1, "SLLLLL", "1-1"},
             Case{"1-6", 2, "sLL", "2-1"},  // planet 1 done: the next one, locked until the travel
             Case{"2-1", 2, "CSL", "2-2"},
             Case{"7-2", 2, "CCS", "2-3"},     // beyond the map: the last planet, all done
             Case{"0-3", 1, "SLLLLL", "1-1"},  // garbled records count as nothing done
             Case{"1-x", 1, "SLLLLL", "1-1"},
             Case{"-4-2", 1, "SLLLLL", "1-1"},
         }) {
        SetLastCompleted(c.lastCompleted);
        Show(true);
        ASSERT_NE(panel->selectedPlanet(), nullptr) << c.lastCompleted;
        EXPECT_EQ(panel->selectedPlanet()->PlanetID(), c.planet) << c.lastCompleted;
        EXPECT_EQ(States(), c.states) << c.lastCompleted;
        ASSERT_NE(panel->selectedMission(), nullptr);
        EXPECT_EQ(panel->selectedMission()->missionID, c.selected) << c.lastCompleted;
        // No flight was asked for, so the ship is already at the selected marker when Publish
        // returns, even where that marker is locked.
        EXPECT_EQ(ship->position(), markers[c.selected]->SpaceshipParkingSpot()->position())
            << c.lastCompleted;
        EXPECT_TRUE(panel->_missionSelectionPanel->activeSelf());
        EXPECT_TRUE(panel->_missionSelectionCamera->enabled());
        for (auto& other : panel->_planets)
            EXPECT_EQ(other->gameObject()->activeSelf(), other.Get() == panel->selectedPlanet())
                << c.lastCompleted;
    }
    Show(false);
    EXPECT_FALSE(panel->_missionSelectionPanel->activeSelf());
    EXPECT_FALSE(panel->_missionSelectionCamera->enabled());
}

TEST_F(MissionMap, AFinishedPlanetFliesToTheNextAndUnlocksItsFirstMissionAfterTwoSeconds) {
    SetLastCompleted("1-6");
    Show(true, true);
    engine.RunFrame();
    EXPECT_TRUE(panel->isTravelling());
    // A single false so far: input is blocked once at the start of the flight, not again on later
    // frames.
    EXPECT_EQ(canInput, std::vector<bool>{false});
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_EQ(States(), "sLL");
    RunSeconds(1.0f);
    EXPECT_EQ(States(), "sLL") << "locked for the whole flight";
    // The 10 and 12 frames add up to 2.2 s, just past the two-second flight, so the arrival has
    // been handled by the checks below.
    RunSeconds(1.2f);
    EXPECT_FALSE(panel->isTravelling());
    EXPECT_EQ(canInput, (std::vector<bool>{false, true}));
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(States(), "SLL");
    EXPECT_EQ(ship->position(), markers["2-1"]->SpaceshipParkingSpot()->position());

    // On the same planet the ship flies in from the mission just completed.
    SetLastCompleted("2-1");
    // Checked before any frame runs, so the ship has to be put back at 2-1 within the publish.
    Show(true, true);
    EXPECT_EQ(ship->position(), markers["2-1"]->SpaceshipParkingSpot()->position());
    RunSeconds(1.0f);
    // The ship goes from y = 1 to y = 2. At half time an out-quadratic curve has covered 1 - 0.5 ×
    // 0.5 = 0.75 of the way, about y = 1.75, where a linear one would be at 1.5.
    const float halfWay = ship->position().y;
    EXPECT_GT(halfWay, 1.5f) << "out-quadratic: more than half the way in half the time";
    EXPECT_LT(halfWay, 2.0f);
    RunSeconds(1.2f);
    EXPECT_EQ(ship->position(), markers["2-2"]->SpaceshipParkingSpot()->position());
}

TEST_F(MissionMap, HidingDuringTheFlightStillUnblocksTheMarkerTheButtonsAndTheInput) {
    SetLastCompleted("1-6");
    Show(true, true);
    // Five frames of 0.1 s, about a quarter of the flight.
    RunSeconds(0.5f);
    ASSERT_TRUE(panel->isTravelling());
    Show(false);
    EXPECT_FALSE(panel->isTravelling());
    // Hiding has to send the true that the arrival would have sent; otherwise the screen's input
    // would stay blocked.
    EXPECT_EQ(canInput, (std::vector<bool>{false, true}));
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(States(), "sLL")
        << "the hidden map is rebuilt from the profile, so 2-1 waits for the next flight";
    // Longer than a whole flight, so a leftover arrival would have added a third input event by
    // now.
    RunSeconds(3.0f);
    EXPECT_EQ(canInput.size(), 2u) << "the killed flight does not finish later";
}

TEST_F(MissionMap, TheScreensRequestsAndPlanetChangesAreAnsweredAtOnce) {
    SetLastCompleted("2-1");
    // Init picks the first planet although the profile is already on the second. Mission 1-6 is
    // done as well, but prints S because it is the selected one.
    panel->Init();  // the first planet, finished: every marker done, the last selected
    EXPECT_EQ(States(), "CCCCCS");

    RequestCurrentSelectedPlanetEvent request;
    // The handler writes its answer into the event object during the publish, so the fields can be
    // read as soon as the call returns.
    hub->Publish(request);
    EXPECT_EQ(request.SelectedPlanetID, 1);
    EXPECT_EQ(request.SelectedMissionID, "1-6");

    // The new planet's markers are set from the same profile: 2-1 done, 2-2 next, 2-3 locked.
    hub->Publish(SetMissionPlanetEvent{2});
    EXPECT_EQ(States(), "CSL");
    EXPECT_FALSE(markers["1-6"]->IsSelected()) << "the planet left is unselected";
    // A finished mission can be selected again, which moves the selection back from 2-2.
    markers["2-1"]->ButtonOnClick();
    // Drops whatever was recorded up to the click, so the list below holds just the answer to the
    // request.
    selected.clear();
    hub->Publish(RequestSelectedMissionEvent{});
    EXPECT_EQ(selected, std::vector<std::string>{"2-1"});
    EXPECT_FALSE(markers["2-2"]->IsSelected());

    loom::ScopedLogCapture log;
    // An unknown id logs an error and leaves planet 2 selected instead of clearing the selection.
    hub->Publish(SetMissionPlanetEvent{9});
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Cannot find planet of ID 9!"));
    EXPECT_EQ(panel->selectedPlanet()->PlanetID(), 2);
}

}  // namespace
}  // namespace Quillmoor::Home

namespace Quillmoor::Home {
namespace {

// Uses no fixture, so it sets up its own engine, hub and player data and shuts the data down by
// hand at the end.
TEST(ShippedMissionMap, TwoPlanetsOfSixAndThreeMissionsHiddenUntilShownThenSetFromTheProfile) {
    loom::Engine engine(loom::ManualClockOptions());
    loom::Log::SetStderrEnabled(false);
    loom::Scene* scene = engine.scenes().CreateScene("SocialHubScene");
    engine.scenes().SetActiveScene(scene);
    IMessageHub& hub =
        loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>()->GetMessageHub();
    UserRuntimeData::Initialize();
    MissionSelectionPanel* panel = PlaceMissionSelectionMap(*scene);
    engine.RunFrame();
    ASSERT_EQ(panel->_planets.size(), 2u);
    std::vector<std::string> ids;
    for (auto& planet : panel->_planets) {
        EXPECT_FALSE(planet->gameObject()->activeSelf());
        for (auto& marker : planet->missionSelectionComponents) ids.push_back(marker->missionID);
    }
    // Compares the order too: planets in sequence and their missions counted upwards, as unlocking
    // the next mission relies on it.
    EXPECT_EQ(ids, (std::vector<std::string>{"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3"}));
    EXPECT_FALSE(panel->_missionSelectionPanel->activeSelf());
    EXPECT_FALSE(panel->_missionSelectionCamera->enabled());

    APIProfile profile;
    profile.missionId = std::string("1-3");
    UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    hub.Publish(ShowMissionSelectionPanelEvent{true, false});
    // The planet was inactive until now, so its markers may first wake in this frame; the locks
    // set by the publish have to survive that.
    engine.RunFrame();
    std::vector<bool> locked;
    for (auto& marker : panel->selectedPlanet()->missionSelectionComponents)
        locked.push_back(!marker->Button()->interactable);
    // With 1-3 done, the three finished missions and the selected 1-4 can be clicked, while 1-5
    // and 1-6 are locked.
    EXPECT_EQ(locked, (std::vector<bool>{false, false, false, false, true, true}))
        << "waking on show undoes no lock";
    EXPECT_EQ(panel->selectedMission()->missionID, "1-4");
    // The marker's canvas has to use the map's own camera, the one that is switched on while the
    // map is shown.
    EXPECT_EQ(panel->selectedMission()->Canvas()->worldCamera.Get(), panel->_missionSelectionCamera.Get());
    EXPECT_TRUE(panel->_missionSelectionCamera->enabled());
    UserRuntimeData::Shutdown();
    loom::Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace Quillmoor::Home
