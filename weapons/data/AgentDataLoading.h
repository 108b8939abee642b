#pragma once
// The process's agent data manager as a booting peer makes it: created with
// the boot's objects, filled from the shipped settings, and with what the
// weapon definitions refer to by key loaded, so a peer that never loads the
// common bundle (a dedicated server, the network client) still arms its
// players with complete weapons.

#include <string>

#include "platform/content/ContentSystem.h"
#include "platform/engine/Task.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Weapons {

inline constexpr const char* AgentDataManagerSettingsKey = "Data/AgentDataManager.json";

// A new manager on its own object (returned) that survives scene changes;
// the first one becomes the instance.
loom::GameObject* CreateAgentDataManager();

// Applies the settings at `settingsKey` to the manager's instance, then loads
// the assets its local weapon definitions refer to. False, with an error
// line, when there is no manager, the settings or any referenced asset did
// not load, or the manager went away meanwhile.
loom::Task<bool> LoadAgentDataManagerAsync(loom::content::ContentSystem& content,
                                           std::string settingsKey = AgentDataManagerSettingsKey);

}  // namespace Quillmoor::Weapons
