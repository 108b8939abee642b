#pragma once
// What the mission zones reach of other layers on this device: the quest
// messages of the dialogue system, installed by whoever owns it.

#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Campaigns {

inline loom::DeviceSlot<loom::dialogue::MessageSystem> questMessages;

}  // namespace Quillmoor::Campaigns
