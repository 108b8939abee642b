#pragma once
// Hub events of the mission screen: its controls, the movement stick, the
// minimap camera switch, the top-left panel and the conversation panel.
// Several are published without an object; their subscribers only need to
// know that it happened.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"

namespace loom {
class Transform;
namespace render {
class Sprite;
}
}  // namespace loom

namespace Quillmoor {

// The shoot stick was let go, whether or not a shot left.
struct AttackButtonReleasedEvent {
    QM_EVENT(AttackButtonReleasedEvent);
};
struct MoveJoystickOnPointerDownEvent {
    QM_EVENT(MoveJoystickOnPointerDownEvent);
};
struct MoveJoystickOnPointerMoveEvent {
    QM_EVENT(MoveJoystickOnPointerMoveEvent);
};
struct MoveJoystickOnPointerUpEvent {
    QM_EVENT(MoveJoystickOnPointerUpEvent);
};
struct EnableMiniMapCameraEvent {
    QM_EVENT(EnableMiniMapCameraEvent);
    bool IsEnabled = false;
};
// Points the HUD's indicator at a place of the map; no target hides it.
struct SetPortalIndicatorEvent {
    QM_EVENT(SetPortalIndicatorEvent);
    loom::Transform* PointTarget = nullptr;
};
struct UpdateEscapeZoneProgressEvent {
    QM_EVENT(UpdateEscapeZoneProgressEvent);
    float CurrentProgress = 0.0f;
    float MaxProgress = 0.0f;
};
struct DisplayGameTopLeftPanelEvent {
    QM_EVENT(DisplayGameTopLeftPanelEvent);
    bool IsEnabled = false;
};
struct ShowBuffPanelEvent {
    QM_EVENT(ShowBuffPanelEvent);
};
struct HideBuffOptionsEvent {
    QM_EVENT(HideBuffOptionsEvent);
};
// One offered buff as the wave action panel shows it; `OptionID` comes back
// through the click callback.
struct UI_BuffOptionProps {
    UI_BuffOptionProps() = default;
    UI_BuffOptionProps(loom::render::Sprite* icon, std::string name, std::string description,
                       uint8_t optionID)
        : Icon(icon), Name(std::move(name)), Description(std::move(description)), OptionID(optionID) {}
    loom::render::Sprite* Icon = nullptr;
    std::string Name;
    std::string Description;
    uint8_t OptionID = 0;
};
struct ShowBuffOptionsEvent {
    QM_EVENT(ShowBuffOptionsEvent);
    std::vector<UI_BuffOptionProps> BuffOptionPropsList;
    std::function<void(uint8_t)> OnClickCallback;
};
struct HideWeaponOptionsEvent {
    QM_EVENT(HideWeaponOptionsEvent);
};

// ---- conversations

// One choice as the panel shows it; the callback answers the dialogue system.
struct DialogResponse {
    bool IsClickable = false;
    std::string ResponseText;
    std::function<void()> OnClickCallback;
};
struct DialogLineUpdateEvent {
    QM_EVENT(DialogLineUpdateEvent);
    std::string SpeakerName;
    std::string DialogLine;
};
struct DialogResponsesUpdateEvent {
    QM_EVENT(DialogResponsesUpdateEvent);
    std::string SpeakerName;
    std::string DialogLine;
    std::vector<DialogResponse> ResponseList;
};
struct DialogExitEvent {
    QM_EVENT(DialogExitEvent);
};
struct EnterCinemaModeEvent {
    QM_EVENT(EnterCinemaModeEvent);
    std::function<void()> OnEnteredCinemaMode;
};
struct ExitCinemaModeEvent {
    QM_EVENT(ExitCinemaModeEvent);
    std::function<void()> OnExitedCinemaMode;
};
struct UpdateDialogueUIByConversantDistanceEvent {
    QM_EVENT(UpdateDialogueUIByConversantDistanceEvent);
    bool isCloseToConversant = false;
};
// A choice made by the room host, as every peer receives it.
struct ReceiveDialogChoiceEvent {
    QM_EVENT(ReceiveDialogChoiceEvent);
    int32_t choice = 0;
};
struct ClientReceiveServerDialogHoverChoiceEvent {
    QM_EVENT(ClientReceiveServerDialogHoverChoiceEvent);
    int32_t choice = 0;
    bool isHover = false;
};
struct MissionControlDialogLineUpdateEvent {
    QM_EVENT(MissionControlDialogLineUpdateEvent);
    std::string SpeakerName;
    std::string DialogueLine;
};

// ---- the quest tracker

namespace QuestHUD {
struct SubtaskData {
    std::string QuestNodeId;
    std::string Caption;
    bool IsCompleted = false;
    std::string Icon;  // the icon's address; empty without one
};
struct QuestHUDContent {
    std::string questId;
    std::string heading;
    std::vector<SubtaskData> subtasks;
};
struct ShowHUDEvent {
    QM_EVENT(ShowHUDEvent);
};
struct HideHUDEvent {
    QM_EVENT(HideHUDEvent);
};
struct UpdateContentEvent {
    QM_EVENT(UpdateContentEvent);
    std::vector<QuestHUDContent> generalQuestContent;
    std::vector<QuestHUDContent> coreQuestContent;
    std::vector<QuestHUDContent> sideQuestContent;
};
// The tracker widget asks for its content when it starts.
struct RequestUpdateContentEvent {
    QM_EVENT(RequestUpdateContentEvent);
};
}  // namespace QuestHUD

}  // namespace Quillmoor
