#pragma once
// Hub events of the content-bundle manager and the scene-change loader.

#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor::MyAddressables {

// Asks the content-bundle manager to release the scene's content.
struct ReleaseAddressablesHandleEvent {
    QM_EVENT(ReleaseAddressablesHandleEvent);
};
// The content of the new scene is loaded.
struct PlayerLoadedAddressablesEvent {
    QM_EVENT(PlayerLoadedAddressablesEvent);
};

}  // namespace Quillmoor::MyAddressables

namespace Quillmoor {

// Asks the scene-change loader to load the content of a scene (and of a
// map's planet with its special event).
struct ChangeSceneEvent {
    QM_EVENT(ChangeSceneEvent);
    std::string SceneName;
    std::string MapName;
    std::string SpecialEventName;
};

}  // namespace Quillmoor
