#pragma once
// Hub events of the home space, its menus and the mission selection.

#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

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

}  // namespace Quillmoor
