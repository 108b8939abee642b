#pragma once
// Hub events of the home space, its menus and the mission selection.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
}
namespace Quillmoor::Home {
class IsoCatDisplay;
}

namespace Quillmoor {

struct EnableHomeSpaceCameraEvent {
    QM_EVENT(EnableHomeSpaceCameraEvent);
    bool Enabled = false;
};
struct DisableMainGameRunnerPhysicsEvent {
    QM_EVENT(DisableMainGameRunnerPhysicsEvent);
};
struct OpenATMEvent {
    QM_EVENT(OpenATMEvent);
    bool isOpen = false;
};
struct PopupWeaponRewardEvent {
    QM_EVENT(PopupWeaponRewardEvent);
    const Quillmoor::BaseWeaponSO* BaseWeaponSO = nullptr;
    Callback ClaimRewardButtonOnClick;
};
struct HomeSpaceStartPopupItemRewardEvent {
    QM_EVENT(HomeSpaceStartPopupItemRewardEvent);
    std::string Title;
    const Quillmoor::ItemDataSO* ItemDataSO = nullptr;
    Callback ClaimRewardButtonOnClick;
};
struct UpdateMapDropUIEvent {
    QM_EVENT(UpdateMapDropUIEvent);
};
struct SelectedMissionEvent {
    QM_EVENT(SelectedMissionEvent);
    std::string MissionID;
};
// A request: the mission-selection panel fills both answer fields; without a
// panel they stay 0 and empty.
struct RequestCurrentSelectedPlanetEvent {
    QM_EVENT(RequestCurrentSelectedPlanetEvent);
    int32_t SelectedPlanetID = 0;
    std::string SelectedMissionID;
};
struct SetCanInputInMissionSelectionEvent {
    QM_EVENT(SetCanInputInMissionSelectionEvent);
    bool CanInput = false;
};
// The mission selection screen asks the map for its selected mission, which
// answers with a `SelectedMissionEvent`.
struct RequestSelectedMissionEvent {
    QM_EVENT(RequestSelectedMissionEvent);
};
// The mission selection screen's planet buttons: show the planet of this id.
struct SetMissionPlanetEvent {
    QM_EVENT(SetMissionPlanetEvent);
    int32_t PlanetID = 0;
};
struct ToggleShakeCameraEvent {
    QM_EVENT(ToggleShakeCameraEvent);
    bool isToggleOn = false;
};

// The first-name panel saved the display name and the onboarding state.
struct ConfirmPlayerNameSuccessEvent {
    QM_EVENT(ConfirmPlayerNameSuccessEvent);
};
// A successful daily check-in: the backend's check-in count, and whether less
// than a whole day passed since the previous one.
struct ClaimDailyRewardEvent {
    QM_EVENT(ClaimDailyRewardEvent);
    int32_t ClaimRewardDay = 0;
    bool IsClaimedConsecutively = false;
};

namespace MessageHubEvents {
struct LeaveHomeSpaceEvent {
    QM_EVENT(LeaveHomeSpaceEvent);
};
}  // namespace MessageHubEvents

// Screen cats and the companion, asked of the player spawner.
struct HomeSpaceSpawnSableBeanEvent {
    QM_EVENT(HomeSpaceSpawnSableBeanEvent);
    loom::Vector3 SpawnPosition;
};
// A cat model for a screen, drawn as the cat character (with a weapon when
// one is given); the callback gets the model once its look is on its
// front-left rig.
struct SpawnFairyGUIMirelEvent {
    QM_EVENT(SpawnFairyGUIMirelEvent);
    const Quillmoor::CatCharacterSO* CatCharacterSO = nullptr;
    std::optional<int32_t> WeaponID;
    std::function<void(loom::GameObject*, Quillmoor::Home::IsoCatDisplay*)> OnCatDisplaySet;
};
// The first-name panel asks the onboarding for the player's cat model; the
// callback gets the model and its display once it is spawned.
struct SpawnSetPlayerNameMirelEvent {
    QM_EVENT(SpawnSetPlayerNameMirelEvent);
    std::function<void(loom::GameObject*, Quillmoor::Home::IsoCatDisplay*)> OnCatDisplaySet;
};
struct SimpleSpawnFairyGUIMirelEvent {
    QM_EVENT(SimpleSpawnFairyGUIMirelEvent);
    std::function<void(loom::GameObject*)> OnFairyguiCatSpawned;
    loom::Vector3 SpawnPosition;
};

struct OpenIncubatorEvent {
    QM_EVENT(OpenIncubatorEvent);
    bool isOpen = false;
};
// The top bar asks the mission-selection panels to show; after a won mission
// with the news that a new one was completed.
struct ShowMissionSelectionPanelEvent {
    QM_EVENT(ShowMissionSelectionPanelEvent);
    bool IsShow = false;
    bool HasJustCompletedNewMission = false;
};

}  // namespace Quillmoor
