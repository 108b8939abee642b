#pragma once
// What the connection managers need of the player manager: how many player
// agents the room still holds. The player-character subsystem implements it
// and installs it with `PlayerManager::Set` while it exists.
//
// One per device. Main thread only.

#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

class IPlayerManager {
public:
    virtual ~IPlayerManager() = default;
    virtual int PlayerAgentCount() const = 0;
};

class PlayerManager {
public:
    static void Set(IPlayerManager* manager) { instance_ = manager; }
    static IPlayerManager* Instance() { return instance_; }

private:
    static inline loom::DeviceSlot<IPlayerManager> instance_;
};

}  // namespace Quillmoor
