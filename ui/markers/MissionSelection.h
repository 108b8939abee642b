/*
 * Declares the two halves of the selection scene and a small holder of a mission ID. A marker
 * keeps its own selected, locked and touch state and passes a selection on to its planet. The
 * planet keeps the current and destination indexes, both counted along its list of markers, and
 * the tween that moves the ship between them.
 */
#pragma once
// The mission selection scene: each planet shows a row of mission markers and
// a spaceship that hops from marker to marker. The markers are engine buttons
// in the world, behind the screens' interface; a marker publishes which
// mission was chosen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/widgets/Button.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Image.h"
#include "platform/render/widgets/RectTransform.h"
#include "platform/render/widgets/Text.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

// The marker holds a handle to its planet and the planet a list of markers, so one of the two has
// to be declared ahead.
class MissionSelectionPlanet;

class MissionSelectionComponent final : public loom::Component {
public:
    LOOM_COMPONENT(MissionSelectionComponent)

    bool IsSelected() const { return _isSelected; }
    // Runs during SelectComponent, before the planet gets its new destination and before
    // SelectedMissionEvent is published. It may be empty.
    std::function<void(MissionSelectionComponent&)> OnSelected;

    // Shown as the marker's title and sent in both events, so it has to be set before Awake for
    // the title to show it.
    std::string missionID;
    loom::Handle<MissionSelectionPlanet> missionSelectionPlanet;
    loom::Handle<loom::render::Canvas> canvas;
    loom::Handle<loom::render::Button> button;
    loom::Handle<loom::animation::Animator> animator;
    loom::Handle<loom::render::Text> missionTitle;
    loom::Handle<loom::render::Image> missionIcon;
    std::shared_ptr<loom::render::Sprite> unexploreIcon, exploredIcon;
    // The ship is placed at this transform's position rather than at the marker's own; without it
    // a hop to this marker is not started.
    loom::Handle<loom::Transform> spaceshipParkingSpot;

    loom::render::Canvas* Canvas() const { return canvas.Get(); }
    loom::render::Button* Button() const { return button.Get(); }
    loom::Transform* SpaceshipParkingSpot() const { return spaceshipParkingSpot.Get(); }

    void Lock();
    void Unlock();
    void PlayNormalAnimation();
    void PlaySelectedAnimation();
    void SetCompleted();
    void ButtonOnClick();
    // With isInstant the ship jumps to the marker, otherwise it travels there. Selecting a
    // selected marker does nothing.
    void SelectComponent(bool isInstant);
    void UnselectComponent();

    // Whether the screens' interface holds the current touch, so a touch on
    // a screen never selects a marker behind it.
    static bool IsTouchOnScreenUI();

protected:
    void Awake() override;
    void Update() override;

private:
    bool _isSelected = false;
    bool _isLocked = false;
    // Refreshed in Update while unlocked: false as long as a screen holds the touch.
    bool _interactable = true;
};

class MissionSelectionPlanet final : public loom::Component {
public:
    LOOM_COMPONENT(MissionSelectionPlanet)

    int32_t planetID = 0;
    loom::Handle<loom::Transform> spaceship;
    // Seconds for one hop, not for the whole way: three markers away takes 9 seconds at the
    // default.
    float moveDuration = 3.0f;
    // The order is the route, since the ship moves between neighbouring indexes.
    std::vector<loom::Handle<MissionSelectionComponent>> missionSelectionComponents;
    loom::Handle<loom::render::RectTransform> backgroundRectTransform;
    loom::Handle<loom::render::ParticleSystem> stars;

    int32_t PlanetID() const { return planetID; }
    loom::Transform* Spaceship() const { return spaceship.Get(); }

    // Places the ship and sets the current location, but leaves the destination untouched.
    void SetStartLocation(MissionSelectionComponent& marker);
    void SetDestination(MissionSelectionComponent& marker, bool isInstant);

    int32_t currentLocation() const { return _currentLocation; }
    int32_t destination() const { return _destination; }
    bool hasOngoingSequence() const { return _hasOngoingSequence; }

protected:
    void Awake() override;

private:
    // Compares addresses, not mission IDs, and gives -1 for a marker that is not in the list.
    int32_t IndexOf(const MissionSelectionComponent& marker) const;
    void TweenMoveToTargetPoint();
    // Index of the last marker reached; during a hop it still names the one the ship left.
    int32_t _currentLocation = 0;
    int32_t _destination = 0;
    // True from the start of the first hop until the destination is reached, so that no second
    // chain of hops starts beside the first.
    bool _hasOngoingSequence = false;
    loom::tween::Tween _spaceshipTween;
};

class MissionSelectionData final : public loom::Component {
public:
    LOOM_COMPONENT(MissionSelectionData)
    std::string missionID;
    const std::string& MissionID() const { return missionID; }
};

}  // namespace Quillmoor
