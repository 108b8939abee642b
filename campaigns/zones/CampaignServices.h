#pragma once
// What the mission zones reach of other layers on this device: the quest
// messages of the dialogue system.

#include "missions/DialogueBridges.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Campaigns {

// A stand-in message system (tests); none means the round's own.
inline loom::DeviceSlot<loom::dialogue::MessageSystem> questMessages;

inline loom::dialogue::MessageSystem* QuestMessages() {
    if (loom::dialogue::MessageSystem* installed = questMessages.get()) return installed;
    return Missions::DialogueSystemUtilities::Messages();
}

}  // namespace Quillmoor::Campaigns
