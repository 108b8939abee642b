/*
 * Carries requests to create, show, hide or remove views, along with notices that views were added
 * or removed. Requests and notices about a single view name it by the same Id type, so a
 * subscriber can match one to the other. The rest are signals for toasts, warnings, loading and
 * saving.
 */
#pragma once
// Hub events of the screen framework and of start-up.

#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

struct CreateViewEvent {
    QM_EVENT(CreateViewEvent);
    EViewLogicID Id{};
    // The type is qualified because the member has the same name, which would otherwise change
    // what ViewInfo means inside the struct.
    Quillmoor::ViewInfo ViewInfo;
};
struct CreatePopupEvent {
    QM_EVENT(CreatePopupEvent);
    EViewLogicID Id{};
    Quillmoor::ViewInfo ViewInfo;
    bool HideLastView = false;
};
struct SetViewVisibleEvent {
    QM_EVENT(SetViewVisibleEvent);
    EViewLogicID Id{};
    bool IsVisible = false;
};
struct RemoveViewEvent {
    QM_EVENT(RemoveViewEvent);
    EViewLogicID Id{};
    Quillmoor::ViewInfo ViewInfo;
};
struct RemoveAllViewsEvent {
    QM_EVENT(RemoveAllViewsEvent);
    // False by default, so an event published as constructed asks for all views to go, not just
    // the popups.
    bool OnlyPopup = false;
};
struct RemovedAllViewEvent {
    QM_EVENT(RemovedAllViewEvent);
};
struct RemovedViewEvent {
    QM_EVENT(RemovedViewEvent);
    EViewLogicID Id{};
    Quillmoor::ViewInfo ViewInfo;
};
struct AddedViewEvent {
    QM_EVENT(AddedViewEvent);
    EViewLogicID Id{};
    Quillmoor::ViewInfo ViewInfo;
};
struct RemoveControlViewEvent {
    QM_EVENT(RemoveControlViewEvent);
};
struct GameViewCreatedEvent {
    QM_EVENT(GameViewCreatedEvent);
};
struct ToggleToastMessageEvent {
    QM_EVENT(ToggleToastMessageEvent);
    bool IsActive = false;
    // Goes with IsActive, which starts false: showing a toast needs both fields set.
    std::string Message;
};
struct CompleteTeleportTransitionEvent {
    QM_EVENT(CompleteTeleportTransitionEvent);
};
struct ShowWarningPopupEvent {
    QM_EVENT(ShowWarningPopupEvent);
    std::string Content;
    float Duration = 0.0f;
};
struct OpenControlPanelEvent {
    QM_EVENT(OpenControlPanelEvent);
    bool isOpen = false;
};
struct ChangeSceneHelperStartEvent {
    QM_EVENT(ChangeSceneHelperStartEvent);
};
struct SaveGameResultEvent {
    QM_EVENT(SaveGameResultEvent);
    // A publisher has to set this explicitly, or the event reports a failed save.
    bool success = false;
};

namespace MessageHubEvents {
struct ShowLoadingProgressEvent {
    QM_EVENT(ShowLoadingProgressEvent);
};
// Published without an event object when the essential interface packages are loaded.
struct BeforeInitAddressableLoadedEvent {
    QM_EVENT(BeforeInitAddressableLoadedEvent);
};
struct StartDownloadBeforeInitAddressableEvent {
    QM_EVENT(StartDownloadBeforeInitAddressableEvent);
    bool HasBundleToDownload = false;
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
