/*
 * Shows one planet of the mission map at a time and works out its markers' states from the
 * profile's last completed mission. Hub events drive it: a show or planet request tears down the
 * current planet and sets up the wanted one, and two query events report the selection. These
 * steps share the handles to the planet, the selected marker and the last completed marker, so
 * tear-down has to come before set-up. After a new completion a tween flies the ship while input
 * is blocked, and a stored closing step gives input back. The final function builds the map's
 * scene objects.
 */
#include "home/scene/MissionSelectionPanel.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor::Home {

namespace {

// A marker's "planet-mission" id; a part that is not a number reads as 0.
std::pair<int32_t, int32_t> SplitMarkerId(std::string_view text) {
    // from_chars stops at the first character that does not fit and leaves the 0 in place when it
    // can read nothing: "12a" gives 12, "x" gives 0.
    auto number = [](std::string_view s) {
        int32_t v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    };
    // Only the first dash splits: "2-3" gives {2, 3} and "7" gives {7, 0}.
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) return {number(text), 0};
    return {number(text.substr(0, dash)), number(text.substr(dash + 1))};
}

}  // namespace

IMessageHub* MissionSelectionPanel::Hub() {
    auto* owner = MessageHubSingleton::Instance();
    return owner ? &owner->GetMessageHub() : nullptr;
}

std::pair<int32_t, int32_t> MissionSelectionPanel::LastCompletedMission() {
    auto* data = UserRuntimeData::Instance.get();
    // With (1, 0), marker "1-1" counts as the next mission, since 1 equals 0 + 1: it is unlocked
    // and selected while the rest of planet 1 stays locked.
    if (!data || !data->playerProfile.Profile()) return {1, 0};
    return data->playerProfile.Profile()->LastCompletedMission();
}

void MissionSelectionPanel::Awake() {
    if (IMessageHub* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<ShowMissionSelectionPanelEvent>(
            [this](const ShowMissionSelectionPanelEvent& e) { OnShowMissionSelectionPanelEvent(e); }));
        // This query is answered with a second event, whose id is empty when nothing is selected;
        // the planet query below is answered by filling in the event itself.
        _tokenList.push_back(hub->Subscribe<RequestSelectedMissionEvent>([this] {
            if (IMessageHub* h = Hub())
                h->Publish(SelectedMissionEvent{
                    _selectedMissionComponent ? _selectedMissionComponent->missionID : std::string()});
        }));
        _tokenList.push_back(hub->Subscribe<SetMissionPlanetEvent>(
            [this](const SetMissionPlanetEvent& e) { OnSetMissionPlanetEvent(e); }));
        _tokenList.push_back(hub->Subscribe<RequestCurrentSelectedPlanetEvent>(
            [this](RequestCurrentSelectedPlanetEvent& e) { OnRequestCurrentSelectedPlanetEvent(e); }));
    }
    for (auto& planet : _planets)
        if (planet) planet->gameObject()->SetActive(false);
}

void MissionSelectionPanel::OnDestroy() {
    // A flight under way is ended first, because its callbacks use this panel and its closing step
    // still has to publish that input is allowed again.
    if (_spaceshipTravelSequence.IsActive()) FinishTravelEarly();
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void MissionSelectionPanel::Init() {
    if (_planets.empty() || !_planets.front()) {
        loom::Log::Error("MissionSelectionPanel.Init: planets count <= 0!");
        return;
    }
    InitializeSelectedPlanet(*_planets.front());
}

// Compares each marker's id with the last completed mission. With (1, 3), "1-1" to "1-3" are
// completed, "1-4" is unlocked and selected, and "1-5" and "1-6" are locked; with (1, 6), all of
// planet 2 is locked. The selected and last completed handles must be empty on entry, since the
// fallbacks after the loop fill them only then.
void MissionSelectionPanel::InitializeSelectedPlanet(MissionSelectionPlanet& planet) {
    const auto [lastPlanet, lastMission] = LastCompletedMission();
    _selectedPlanet = &planet;
    planet.gameObject()->SetActive(true);
    for (auto& handle : planet.missionSelectionComponents) {
        MissionSelectionComponent* marker = handle.Get();
        if (!marker) continue;
        if (auto* canvas = marker->Canvas()) canvas->worldCamera = _missionSelectionCamera;
        // Installed before the states are set, so a marker that reports its selection during the
        // loop already reaches the panel.
        marker->OnSelected = [this](MissionSelectionComponent& selected) {
            MissionComponentOnSelected(selected);
        };
        const auto [c, b] = SplitMarkerId(marker->missionID);
        if (c > lastPlanet) {
            marker->Lock();
        } else if (c < lastPlanet || b <= lastMission) {
            marker->Unlock();
            marker->SetCompleted();
            if (c == lastPlanet && b == lastMission) _lastCompletedMissionComponent = marker;
        } else if (b == lastMission + 1) {
            marker->Unlock();
            marker->SelectComponent(true);
        } else {
            marker->Lock();
        }
    }
    const auto& markers = planet.missionSelectionComponents;
    // Gives the ship a place to start from when no marker matched exactly. A planet before the
    // last completed one takes its final marker, so planet 1 with (2, 1) takes "1-6"; a planet not
    // reached yet takes its first, so planet 2 with (1, 6) takes "2-1".
    if (!_lastCompletedMissionComponent && !markers.empty()) {
        const bool finished =
            planet.PlanetID() < lastPlanet ||
            (planet.PlanetID() == lastPlanet && static_cast<int32_t>(markers.size()) < lastMission);
        _lastCompletedMissionComponent = finished ? markers.back() : markers.front();
    }
    // If no selection has been recorded by now, the marker found above becomes it. The handle is
    // also set directly, so it holds whether or not SelectComponent reports back through
    // OnSelected.
    if (!_selectedMissionComponent && _lastCompletedMissionComponent) {
        _lastCompletedMissionComponent->SelectComponent(true);
        _selectedMissionComponent = _lastCompletedMissionComponent;
    }
}

// Does nothing when no planet is shown. The handles are emptied at the end, because values left
// from the old planet would keep the next set-up from choosing its own.
void MissionSelectionPanel::DeinitializeSelectedPlanet() {
    MissionSelectionPlanet* planet = _selectedPlanet.Get();
    if (!planet) return;
    planet->gameObject()->SetActive(false);
    for (auto& handle : planet->missionSelectionComponents) {
        MissionSelectionComponent* marker = handle.Get();
        if (!marker) continue;
        if (auto* canvas = marker->Canvas()) canvas->worldCamera = _missionSelectionCamera;
        marker->OnSelected = nullptr;
        marker->UnselectComponent();
    }
    _selectedPlanet = nullptr;
    _selectedMissionComponent = nullptr;
    _lastCompletedMissionComponent = nullptr;
}

void MissionSelectionPanel::MissionComponentOnSelected(MissionSelectionComponent& marker) {
    if (MissionSelectionComponent* previous = _selectedMissionComponent.Get();
        previous && previous != &marker)
        previous->UnselectComponent();
    _selectedMissionComponent = &marker;
}

void MissionSelectionPanel::OnSetMissionPlanetEvent(const SetMissionPlanetEvent& e) {
    // Matches by PlanetID, not by position in the list. The search comes before the tear-down, so
    // an unknown id logs an error and leaves the current planet as it is.
    for (auto& planet : _planets) {
        if (planet && planet->PlanetID() == e.PlanetID) {
            DeinitializeSelectedPlanet();
            InitializeSelectedPlanet(*planet);
            return;
        }
    }
    loom::Log::Error("MissionSelectionPanel.OnSetMissionPlanetEvent: Cannot find planet of ID " +
                     std::to_string(e.PlanetID) + "!");
}

void MissionSelectionPanel::OnRequestCurrentSelectedPlanetEvent(RequestCurrentSelectedPlanetEvent& e) {
    e.SelectedPlanetID = _selectedPlanet ? _selectedPlanet->PlanetID() : 0;
    e.SelectedMissionID = _selectedMissionComponent ? _selectedMissionComponent->missionID : std::string();
}

// Sets the planet up afresh from the profile for hiding as well as for showing. Ending a flight
// must come first: its closing step unlocks the destination marker and, run after the set-up,
// could undo a fresh lock.
void MissionSelectionPanel::OnShowMissionSelectionPanelEvent(const ShowMissionSelectionPanelEvent& e) {
    if (_spaceshipTravelSequence.IsActive()) FinishTravelEarly();
    DeinitializeSelectedPlanet();
    if (!_planets.empty()) {
        const auto [lastPlanet, lastMission] = LastCompletedMission();
        // A profile beyond the map (or before it) shows the nearest planet.
        const int32_t count = static_cast<int32_t>(_planets.size());
        // Planet numbers start at 1, the list at 0. With two planets, a last planet of 5 gives
        // index 1 and one of 0 gives index 0.
        const int32_t index = std::clamp(lastPlanet, 1, count) - 1;
        MissionSelectionPlanet* candidate = _planets[static_cast<size_t>(index)].Get();
        // Once a planet's final mission is done, the next planet is shown: with (1, 6) the final
        // marker "1-6" gives 6 >= 6, so the candidate becomes entry 1, planet 2. Clamped numbers
        // and the last planet in the list are left alone, which also keeps the second index inside
        // the list.
        if (candidate && index + 1 == lastPlanet && lastPlanet < count &&
            !candidate->missionSelectionComponents.empty()) {
            const MissionSelectionComponent* last = candidate->missionSelectionComponents.back().Get();
            if (last && lastMission >= SplitMarkerId(last->missionID).second)
                candidate = _planets[static_cast<size_t>(lastPlanet)].Get();
        }
        if (candidate) InitializeSelectedPlanet(*candidate);
    }
    if (auto* root = _missionSelectionPanel.Get()) root->SetActive(e.IsShow);
    if (auto* camera = _missionSelectionCamera.Get()) camera->SetEnabled(e.IsShow);
    if (!e.IsShow) return;
    MissionSelectionPlanet* planet = _selectedPlanet.Get();
    if (!planet) {
        loom::Log::Error(
            std::string("MissionSelectionPanel.OnShowMissionSelectionPanelEvent: _selectedPlanet == null! "
                        "[Debug Info] e.IsShow: ") +
            (e.IsShow ? "True" : "False") +
            ", e.HasJustCompletedNewMission: " + (e.HasJustCompletedNewMission ? "True" : "False"));
        return;
    }
    if (e.HasJustCompletedNewMission) {
        StartSpaceshipTravelSequence();
    } else if (MissionSelectionComponent* selected = _selectedMissionComponent.Get()) {
        planet->SetStartLocation(*selected);
        selected->PlaySelectedAnimation();
    }
}

void MissionSelectionPanel::StartSpaceshipTravelSequence() {
    MissionSelectionPlanet* planet = _selectedPlanet.Get();
    if (!planet) {
        loom::Log::Error("MissionSelectionPanel.StartSpaceshipTravelSequence: _selectedPlanet == null!");
        return;
    }
    MissionSelectionComponent* selected = _selectedMissionComponent.Get();
    if (!selected) return;
    // The ship flies in from the mission just completed (on a new planet the
    // first marker, which is also where it lands).
    MissionSelectionComponent* from =
        _lastCompletedMissionComponent ? _lastCompletedMissionComponent.Get() : selected;
    planet->SetStartLocation(*from);
    loom::Transform* ship = planet->Spaceship();
    loom::Transform* spot = selected->SpaceshipParkingSpot();

    loom::Handle<MissionSelectionComponent> marker = selected;
    loom::Handle<MissionSelectionPlanet> shown = planet;
    // Reverses the blocking done by the sequence's first callback. It uses the captured planet
    // instead of EnableMissionSelectionComponents, which acts on whichever planet is selected at
    // that moment and would miss these buttons after a planet change.
    _travelClosingStep = [this, marker, shown] {
        if (MissionSelectionComponent* m = marker.Get()) m->Unlock();
        if (IMessageHub* hub = Hub()) hub->Publish(SetCanInputInMissionSelectionEvent{true});
        if (MissionSelectionPlanet* p = shown.Get())
            for (auto& handle : p->missionSelectionComponents)
                if (MissionSelectionComponent* m = handle.Get())
                    if (auto* button = m->Button()) button->SetEnabled(true);
    };
    loom::tween::Sequence sequence = loom::tween::MakeSequence();
    sequence.AppendCallback([this, marker] {
        if (IMessageHub* hub = Hub()) hub->Publish(SetCanInputInMissionSelectionEvent{false});
        EnableMissionSelectionComponents(false);
        if (MissionSelectionComponent* m = marker.Get()) m->Lock();
    });
    // Without a ship or a parking spot, an empty interval of the same length replaces the flight,
    // so the closing step still runs at the same time.
    if (ship && spot)
        sequence.Append(
            loom::tween::DoMove(ship, spot->position(), kTravelSeconds).SetEase(loom::tween::Ease::OutQuad));
    else
        sequence.AppendInterval(kTravelSeconds);
    sequence.AppendCallback([this] {
        // Moved out and cleared before the call, so the step runs only once. A moved-from
        // std::function has an unspecified value, hence the explicit nullptr.
        auto closing = std::move(_travelClosingStep);
        _travelClosingStep = nullptr;
        if (closing) closing();
    });
    _spaceshipTravelSequence = sequence;
}

void MissionSelectionPanel::FinishTravelEarly() {
    _spaceshipTravelSequence.Kill(false);
    auto closing = std::move(_travelClosingStep);
    _travelClosingStep = nullptr;
    if (closing) closing();
}

void MissionSelectionPanel::EnableMissionSelectionComponents(bool isEnabled) {
    MissionSelectionPlanet* planet = _selectedPlanet.Get();
    if (!planet) {
        loom::Log::Error("MissionSelectionPanel.EnableMissionSelectionComponents: _selectedPlanet == null!");
        return;
    }
    for (auto& handle : planet->missionSelectionComponents)
        if (MissionSelectionComponent* marker = handle.Get())
            if (auto* button = marker->Button()) button->SetEnabled(isEnabled);
}

MissionSelectionPanel* PlaceMissionSelectionMap(loom::Scene& scene) {
    // Far from the hub's floor, so the map's camera films only the map.
    auto* root = loom::GameObject::Create("MissionSelectionMap", &scene);
    root->transform()->SetPosition({-1000.0f, 0.0f, 0.0f});
    root->SetActive(false);  // wired before it wakes
    auto* map = loom::GameObject::Create("Map", root);
    // Created after the map, so the markers wake (unlocked) before the panel
    // hides the planets; a marker waking later would undo its lock.
    auto* panel =
        loom::GameObject::Create("MissionSelectionPanel", root)->AddComponent<MissionSelectionPanel>();
    panel->_missionSelectionPanel = map;
    auto* cameraObject = loom::GameObject::Create("MissionSelectionCamera", root);
    cameraObject->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<loom::render::Camera>();
    camera->SetEnabled(false);
    panel->_missionSelectionCamera = camera;
    struct Planet {
        int32_t id;
        std::vector<loom::Vector3> places;
    };
    const Planet planets[] = {
        {1,
         {{-5.0f, -1.0f, 0.0f},
          {-3.0f, 1.5f, 0.0f},
          {-1.0f, -0.5f, 0.0f},
          {1.0f, 1.5f, 0.0f},
          {3.0f, -0.5f, 0.0f},
          {5.0f, 1.0f, 0.0f}}},
        {2, {{-3.0f, 0.0f, 0.0f}, {0.0f, 1.5f, 0.0f}, {3.0f, 0.0f, 0.0f}}},
    };
    for (const Planet& p : planets) {
        auto* planetObject = loom::GameObject::Create("Planet" + std::to_string(p.id), map);
        auto* planet = planetObject->AddComponent<MissionSelectionPlanet>();
        planet->planetID = p.id;
        planet->moveDuration = 3.0f;
        auto* ship = loom::GameObject::Create("Spaceship", planetObject);
        ship->AddComponent<loom::render::SpriteRenderer>();
        planet->spaceship = ship->transform();
        for (size_t i = 0; i < p.places.size(); ++i) {
            const std::string id = std::to_string(p.id) + "-" + std::to_string(i + 1);
            auto* object = loom::GameObject::Create("Mission" + id, planetObject);
            object->transform()->SetLocalPosition(p.places[i]);
            auto* marker = object->AddComponent<MissionSelectionComponent>();
            marker->missionID = id;
            marker->missionSelectionPlanet = planet;
            marker->canvas = object->AddComponent<loom::render::Canvas>();
            marker->button = object->AddComponent<loom::render::Button>();
            marker->missionTitle =
                loom::GameObject::Create("Title", object)->AddComponent<loom::render::Text>();
            marker->missionIcon =
                loom::GameObject::Create("Icon", object)->AddComponent<loom::render::Image>();
            auto* parking = loom::GameObject::Create("ParkingSpot", object);
            parking->transform()->SetLocalPosition({0.0f, 0.8f, 0.0f});
            marker->spaceshipParkingSpot = parking->transform();
            marker->button->onClick.Connect([marker] { marker->ButtonOnClick(); });
            planet->missionSelectionComponents.push_back(marker);
        }
        // The show handler looks a planet up at its number minus one, so planets have to be added
        // in ascending order without gaps.
        panel->_planets.push_back(planet);
    }
    // Root is activated while the map is still active, so the markers wake now. With the map
    // hidden first, they would wake at the first show, after the panel had set their locks.
    root->SetActive(true);
    map->SetActive(false);
    return panel;
}

}  // namespace Quillmoor::Home
