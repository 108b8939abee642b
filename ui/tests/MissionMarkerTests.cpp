// The planet's mission markers: the spaceship hops marker by marker, clicks
// publish the chosen mission, and locked markers ignore them.

#include <gtest/gtest.h>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "ui/markers/MissionSelection.h"

namespace Quillmoor::test {
namespace {

using loom::Vector3;

// Drives the mission markers on a manual clock: five of them stand 10 units apart along x, the
// ship starts at marker 1, and a test clicks or selects a marker, lets time run and reads the
// ship's x. Two hub subscriptions write the mission ids to selected and clicked, which lets a test
// tell a change of selection from a bare click. The planet is wired while inactive, then woken,
// given its start marker and run for one frame, in that order. Both subscriptions end in the
// destructor, because their callbacks write to members of the fixture.
struct MissionMarkerTest : ::testing::Test {
    MissionMarkerTest() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("MissionSelection");
        engine.scenes().SetActiveScene(scene);
        hub = &loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>()->GetMessageHub();
        tokens.push_back(hub->Subscribe<SelectedMissionEvent>(
            [this](SelectedMissionEvent& e) { selected.push_back(e.MissionID); }));
        tokens.push_back(hub->Subscribe<MissionViewStageClickedEvent>(
            [this](MissionViewStageClickedEvent& e) { clicked.push_back(e.MissionID); }));
        auto* planetObject = loom::GameObject::Create("Planet", scene);
        planetObject->SetActive(false);  // wired before it wakes, as a scene is
        planet = planetObject->AddComponent<MissionSelectionPlanet>();
        planet->spaceship = loom::GameObject::Create("Ship", scene)->transform();
        for (int i = 0; i < 5; ++i) {
            auto* object = loom::GameObject::Create("Marker" + std::to_string(i), planetObject);
            auto* spot = loom::GameObject::Create("Spot", object);
            spot->transform()->SetPosition(Vector3(10.0f * i, 0, 0));
            auto* marker = object->AddComponent<MissionSelectionComponent>();
            marker->missionID = "M" + std::to_string(i);
            marker->missionSelectionPlanet = planet;
            marker->spaceshipParkingSpot = spot->transform();
            markers.push_back(marker);
            planet->missionSelectionComponents.push_back(marker);
        }
        planetObject->SetActive(true);
        // Marker 1 leaves room on both sides: one test sends the ship up to marker 4, another
        // first to 2 and then back down to 0.
        planet->SetStartLocation(*markers[1]);
        engine.RunFrame();
    }
    ~MissionMarkerTest() override {
        hub->Unsubscribe(tokens);
        // The constructor switched this off through a static call, so it is switched on again for
        // whatever runs after this test.
        loom::Log::SetStderrEnabled(true);
    }
    float ShipX() const { return planet->Spaceship()->position().x; }
    // Runs to `seconds` after now in steps of 0.25 s.
    void RunSeconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 4.0f + 0.5f), 0.25); }

    loom::Engine engine;
    loom::Scene* scene = nullptr;
    IMessageHub* hub = nullptr;
    TokenList tokens;
    MissionSelectionPlanet* planet = nullptr;
    std::vector<MissionSelectionComponent*> markers;
    std::vector<std::string> selected, clicked;
};

TEST_F(MissionMarkerTest, TheShipHopsOneMarkerAtATimeAndARepeatClickOnlyRepublishesTheClick) {
    EXPECT_EQ(ShipX(), 10.0f);
    markers[4]->ButtonOnClick();
    EXPECT_EQ(selected, (std::vector<std::string>{"M4"}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"M4"}));
    // One hop takes 3 s, which RunSeconds turns into 12 steps of 0.25 s (3.0 * 4 + 0.5, cut to
    // 12). From marker 1 to 4 that makes three hops, with the ship over the next marker after
    // each.
    for (const float at : {20.0f, 30.0f, 40.0f}) {
        RunSeconds(3.0f);
        EXPECT_NEAR(ShipX(), at, 1e-3f);
    }
    EXPECT_FALSE(planet->hasOngoingSequence());
    EXPECT_EQ(planet->currentLocation(), 4);

    // Marker 4 is selected by now, so this click must add a second entry to clicked and none to
    // selected.
    markers[4]->ButtonOnClick();
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_EQ(clicked, (std::vector<std::string>{"M4", "M4"}));
}

TEST_F(MissionMarkerTest, ANewDestinationDuringAHopTurnsBackAfterIt) {
    markers[2]->ButtonOnClick();
    RunSeconds(1.5f);  // half way from 1 to 2
    // The test takes the selection off marker 2 itself before it clicks marker 0. Neither step
    // stops the hop under way, as the check at x = 20 shows.
    markers[2]->UnselectComponent();
    markers[0]->ButtonOnClick();
    RunSeconds(1.5f);
    EXPECT_NEAR(ShipX(), 20.0f, 1e-3f);  // the running hop ended at 2
    // The way back from marker 2 leads over marker 1, so it needs two more hops of 3 s: x = 10
    // first, then 0.
    RunSeconds(3.0f);
    EXPECT_NEAR(ShipX(), 10.0f, 1e-3f);
    RunSeconds(3.0f);
    EXPECT_NEAR(ShipX(), 0.0f, 1e-3f);
    EXPECT_EQ(planet->currentLocation(), 0);
}

TEST_F(MissionMarkerTest, ALockedMarkerIgnoresClicksAndAnInstantSelectionJumps) {
    markers[3]->Lock();
    markers[3]->ButtonOnClick();
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(markers[3]->IsSelected());
    markers[3]->Unlock();
    // With true the ship stands at x = 30 as soon as the call returns, for no frame runs before
    // the check. The selection is still published.
    markers[3]->SelectComponent(true);
    EXPECT_EQ(ShipX(), 30.0f);
    EXPECT_EQ(selected, (std::vector<std::string>{"M3"}));
    EXPECT_TRUE(clicked.empty()) << "only a click reports the click";
}

}  // namespace
}  // namespace Quillmoor::test
