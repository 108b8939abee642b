#pragma once
// The round's characters no player drives, as the mission manager above this
// layer needs them: the NPC manager fills the slot while it is spawned.

#include <string>

#include "core/wiring/RequiredLink.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Enemies {

class IMissionNPCs {
public:
    virtual ~IMissionNPCs() = default;
    // The first character whose quest giver has this id; null when none.
    virtual loom::GameObject* FindByQuestGiverId(const std::string& questGiverId) = 0;
    // Every character stops following the players.
    virtual void StopFollowingPlayers() = 0;
    static inline Wiring::RequiredSlot<IMissionNPCs> Current{
        "IMissionNPCs", Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};
};

}  // namespace Quillmoor::Enemies
