#pragma once
// What the connection managers need of the player manager: how many player
// agents the room still holds; the frame-rate logger reads the local
// player's primary weapon. The player-character subsystem implements it
// and installs it with `PlayerManager::Set` while it exists.
//
// One per device. Main thread only.

#include "platform/engine/EngineLocal.h"

#include <cstdint>
#include <optional>

namespace Quillmoor {

class IPlayerManager {
public:
    virtual ~IPlayerManager() = default;
    virtual int PlayerAgentCount() const = 0;
    // The id of the local player's primary weapon; none while the local
    // player or its weapon controller is missing.
    virtual std::optional<uint16_t> LocalPlayerPrimaryWeaponID() const { return std::nullopt; }
};

class PlayerManager {
public:
    static void Set(IPlayerManager* manager) { instance_ = manager; }
    static IPlayerManager* Instance() { return instance_; }

private:
    static inline loom::DeviceSlot<IPlayerManager> instance_;
};

}  // namespace Quillmoor
