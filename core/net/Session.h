#pragma once
// What the core and the backend requests need of the networked session and its
// room players. The networking subsystem implements both interfaces and
// installs its session with `Session::Set` while one exists; until then there
// is none, and callers act as a game with no room.
//
// Main thread only.

#include <string>
#include <vector>

#include "core/boot/SessionProps.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

// A player of the networked room.
class IRoomPlayer {
public:
    virtual ~IRoomPlayer() = default;
    virtual int32_t CatCharacterID() const = 0;
    virtual std::vector<std::string> GetAllGearIDsForBackend() const = 0;
    // The player's account address; empty when unset.
    virtual std::string Address() const = 0;
    virtual PlayerRef InputAuthority() const = 0;
    // From the input authority: whether the player is ready to enter the game.
    virtual void RPC_SetIsReady(bool ready) = 0;
    // From the state authority: tells the player's input authority that its
    // round is open.
    virtual void RPC_FetchedGameStartAPI(bool hasSpentEnergy) = 0;
};

class ISession {
public:
    virtual ~ISession() = default;
    // The local player's room player, or null (the session logs why).
    virtual IRoomPlayer* TryGetLocalRoomPlayer() = 0;
    // In the order of the session's networked map.
    virtual std::vector<IRoomPlayer*> RoomPlayers() = 0;
    virtual SessionProps MainGameSessionProps() const = 0;
    virtual PlayerRef LocalPlayer() const = 0;
    virtual void SetHasLocalPlayerCalledGameStart(bool called) = 0;
    virtual bool HasLocalPlayerCalledGameStart() const { return false; }
    // From the state authority: sends every room player but the host away;
    // false when that failed.
    virtual loom::Task<bool> Server_TryDisconnectAllRoomPlayersExceptHostAsync() { co_return true; }
};

class Session {
public:
    static void Set(ISession* session) { instance_ = session; }
    static bool HasInstance() { return instance_ != nullptr; }
    static ISession* Instance() { return instance_; }

private:
    static inline loom::DeviceSlot<ISession> instance_;
};

}  // namespace Quillmoor
