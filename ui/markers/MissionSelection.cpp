/*
 * A click on a marker selects it, tells the planet where the ship should go and publishes the
 * chosen mission on the hub. The planet then moves the ship one marker at a time along its row,
 * starting the next hop when the last one ends. Since the destination is read again after each
 * hop, it can change while the ship is under way. Markers and planet refer to each other through
 * handles, and a missing part is skipped.
 */
#include "ui/markers/MissionSelection.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

// ---- MissionSelectionComponent ------------------------------------------------------

bool MissionSelectionComponent::IsTouchOnScreenUI() {
    // Without a UI root there is no screen to hold the touch, so the answer is false.
    loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull();
    return root && root->touchTarget() != nullptr;
}

void MissionSelectionComponent::Awake() {
    // A marker starts unlocked, so a Lock has to come after Awake to last.
    Unlock();
    if (auto* title = missionTitle.Get()) title->text = missionID;
}

void MissionSelectionComponent::Update() {
    // A locked marker keeps its last value; ButtonOnClick tests the lock separately.
    if (!_isLocked) _interactable = !IsTouchOnScreenUI();
}

void MissionSelectionComponent::PlayNormalAnimation() {
    if (auto* a = animator.Get()) a->SetTrigger("Normal");
}

void MissionSelectionComponent::PlaySelectedAnimation() {
    if (auto* a = animator.Get()) a->SetTrigger("Selected");
}

// The selection flag survives the lock although the normal animation plays, which lets Unlock
// bring the selected look back.
void MissionSelectionComponent::Lock() {
    PlayNormalAnimation();
    if (auto* b = button.Get()) b->interactable = false;
    _isLocked = true;
}

void MissionSelectionComponent::Unlock() {
    if (_isSelected) PlaySelectedAnimation();
    if (auto* b = button.Get()) b->interactable = true;
    _isLocked = false;
}

void MissionSelectionComponent::SetCompleted() {
    if (auto* icon = missionIcon.Get()) icon->sprite = exploredIcon;
}

void MissionSelectionComponent::ButtonOnClick() {
    // The touch state comes from the latest Update, so a click over a screen is dropped here even
    // when the button itself accepts it.
    if (_isLocked || !_interactable) return;
    SelectComponent(false);
    // This is published even if the marker was selected already, since SelectComponent then
    // returns without doing anything.
    if (IMessageHub* hub = Hub()) hub->Publish(MissionViewStageClickedEvent{missionID});
}

void MissionSelectionComponent::SelectComponent(bool isInstant) {
    if (_isSelected) return;
    PlaySelectedAnimation();
    // The flag is set before the callback and the events, so a listener that selects this marker
    // again stops at the check above.
    _isSelected = true;
    if (OnSelected) OnSelected(*this);
    if (MissionSelectionPlanet* planet = missionSelectionPlanet.Get())
        planet->SetDestination(*this, isInstant);
    if (IMessageHub* hub = Hub()) hub->Publish(SelectedMissionEvent{missionID});
}

void MissionSelectionComponent::UnselectComponent() {
    PlayNormalAnimation();
    _isSelected = false;
}

// ---- MissionSelectionPlanet ---------------------------------------------------------

void MissionSelectionPlanet::Awake() {
    auto* background = backgroundRectTransform.Get();
    auto* field = stars.Get();
    if (!background || !field) return;
    const loom::Vector2 size = background->sizeDelta();
    // A background without a size would mean a division by zero below.
    if (size.x == 0.0f || size.y == 0.0f) return;
    // The star field is scaled by the screen's size over the background's: a screen 1920 wide over
    // a background 960 wide gives 2.
    field->shape.scale = loom::Vector3(static_cast<float>(loom::Screen::width()) / size.x,
                                       static_cast<float>(loom::Screen::height()) / size.y, 1.0f);
}

int32_t MissionSelectionPlanet::IndexOf(const MissionSelectionComponent& marker) const {
    for (size_t i = 0; i < missionSelectionComponents.size(); ++i)
        if (missionSelectionComponents[i].Get() == &marker) return static_cast<int32_t>(i);
    return -1;
}

void MissionSelectionPlanet::SetStartLocation(MissionSelectionComponent& marker) {
    loom::Log::Info("MissionSelectionPlanet.SetStartLocation: " + marker.missionID);
    const int32_t index = IndexOf(marker);
    // A marker outside this planet's row is ignored and the ship stays where it is.
    if (index < 0) return;
    _currentLocation = index;
    if (loom::Transform* ship = spaceship.Get())
        if (loom::Transform* spot = marker.SpaceshipParkingSpot()) ship->SetPosition(spot->position());
}

void MissionSelectionPlanet::SetDestination(MissionSelectionComponent& marker, bool isInstant) {
    const int32_t index = IndexOf(marker);
    if (index < 0) return;
    _destination = index;
    if (isInstant) {
        // The running hop has to stop before the ship is placed, or it would move the ship on and
        // later overwrite the current location.
        _spaceshipTween.Kill(false);
        _hasOngoingSequence = false;
        _currentLocation = index;
        if (loom::Transform* ship = spaceship.Get())
            if (loom::Transform* spot = marker.SpaceshipParkingSpot()) ship->SetPosition(spot->position());
        return;
    }
    // A hop under way finishes first and then heads for the new destination.
    if (!_hasOngoingSequence) TweenMoveToTargetPoint();
}

void MissionSelectionPlanet::TweenMoveToTargetPoint() {
    if (_currentLocation == _destination) {
        _hasOngoingSequence = false;
        return;
    }
    _hasOngoingSequence = true;
    // The ship passes every marker on the way: from 1 to 4 it stops at 2, 3 and 4. If the
    // destination becomes 0 during the hop to 2, it reaches 2 first and then turns back.
    const int32_t next = _currentLocation + (_destination > _currentLocation ? 1 : -1);
    MissionSelectionComponent* marker = missionSelectionComponents[static_cast<size_t>(next)].Get();
    loom::Transform* ship = spaceship.Get();
    loom::Transform* spot = marker ? marker->SpaceshipParkingSpot() : nullptr;
    if (!ship || !spot) {
        // With the flag left set, SetDestination would wait for a hop that never ends.
        _hasOngoingSequence = false;
        return;
    }
    // The planet may be gone when the hop completes, so the callback holds a handle and checks it
    // instead of keeping this.
    loom::Handle<MissionSelectionPlanet> self = this;
    _spaceshipTween = loom::tween::DoMove(ship, spot->position(), moveDuration).OnComplete([self, next] {
        MissionSelectionPlanet* planet = self.Get();
        if (!planet) return;
        planet->_currentLocation = next;
        if (next == planet->_destination) {
            planet->_hasOngoingSequence = false;
        } else {
            planet->TweenMoveToTargetPoint();
        }
    });
}

}  // namespace Quillmoor
