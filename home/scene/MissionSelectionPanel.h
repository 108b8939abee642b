#pragma once
// The mission map behind the mission selection screen: one planet at a time
// with its mission markers and spaceship. From the player's last completed
// mission it locks, unlocks, completes and selects the markers, parks the
// spaceship at the selected one and, right after a newly completed mission,
// flies it there for two seconds while the screen's input is blocked. The
// screen and the map talk only through hub events.
//
// Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "ui/markers/MissionSelection.h"

namespace loom {
class GameObject;
class Scene;
}  // namespace loom

namespace Quillmoor {

struct ShowMissionSelectionPanelEvent;
struct SetMissionPlanetEvent;
struct RequestCurrentSelectedPlanetEvent;
class IMessageHub;

namespace Home {

class MissionSelectionPanel final : public loom::Component {
public:
    LOOM_COMPONENT(MissionSelectionPanel)

    static constexpr float kTravelSeconds = 2.0f;

    // Scene values.
    loom::Handle<loom::GameObject> _missionSelectionPanel;
    loom::Handle<loom::render::Camera> _missionSelectionCamera;
    std::vector<loom::Handle<MissionSelectionPlanet>> _planets;  // entry i is planet i + 1

    // Shows the first planet; the social hub calls it once at start-up.
    void Init();

    MissionSelectionPlanet* selectedPlanet() const { return _selectedPlanet.Get(); }
    MissionSelectionComponent* selectedMission() const { return _selectedMissionComponent.Get(); }
    MissionSelectionComponent* lastCompletedMission() const { return _lastCompletedMissionComponent.Get(); }
    bool isTravelling() const { return _spaceshipTravelSequence.IsActive(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static IMessageHub* Hub();
    // (planet, mission) of the profile's last completed mission; (1, 0) for none.
    static std::pair<int32_t, int32_t> LastCompletedMission();
    void InitializeSelectedPlanet(MissionSelectionPlanet& planet);
    void DeinitializeSelectedPlanet();
    void MissionComponentOnSelected(MissionSelectionComponent& marker);
    void OnShowMissionSelectionPanelEvent(const ShowMissionSelectionPanelEvent& e);
    void OnSetMissionPlanetEvent(const SetMissionPlanetEvent& e);
    void OnRequestCurrentSelectedPlanetEvent(RequestCurrentSelectedPlanetEvent& e);
    void StartSpaceshipTravelSequence();
    // Stops a travel under way and still runs its closing step, so the
    // marker, the buttons and the screen's input are never left blocked.
    void FinishTravelEarly();
    void EnableMissionSelectionComponents(bool isEnabled);

    TokenList _tokenList;
    loom::Handle<MissionSelectionPlanet> _selectedPlanet;
    loom::Handle<MissionSelectionComponent> _selectedMissionComponent;
    loom::Handle<MissionSelectionComponent> _lastCompletedMissionComponent;
    loom::tween::Sequence _spaceshipTravelSequence;
    std::function<void()> _travelClosingStep;
};

// The shipped mission map: planet 1 with missions "1-1" to "1-6", planet 2
// with "2-1" to "2-3", each with its spaceship and a parking spot beside
// every marker, filmed by the map's own camera; hidden until shown.
MissionSelectionPanel* PlaceMissionSelectionMap(loom::Scene& scene);

}  // namespace Home
}  // namespace Quillmoor
