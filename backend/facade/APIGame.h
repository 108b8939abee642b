#pragma once
// Opening and closing a mission round on the backend: the single-player start
// and end a device sends for itself, and the server-run start and end the state
// authority of a room sends once for all its players.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIGameRound.h"
#include "core/boot/SessionProps.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

// A player of the networked room, as the round requests see it.
class IRoundRoomPlayer {
public:
    virtual ~IRoundRoomPlayer() = default;
    virtual int32_t CatCharacterID() const = 0;
    virtual std::vector<std::string> GetAllGearIDsForBackend() const = 0;
    virtual std::string Address() const = 0;
    virtual PlayerRef InputAuthority() const = 0;
    // Tells the player's input authority that its round is open.
    virtual void RPC_FetchedGameStartAPI(bool hasSpentEnergy) = 0;
};

// What the round requests need of the running session; the networking
// subsystem implements it and installs it with `APIGame::SetSession`.
class IRoundSession {
public:
    virtual ~IRoundSession() = default;
    virtual IRoundRoomPlayer* TryGetLocalRoomPlayer() = 0;
    virtual std::vector<IRoundRoomPlayer*> RoomPlayers() = 0;
    virtual SessionProps MainGameSessionProps() const = 0;
    virtual PlayerRef LocalPlayer() const = 0;
    virtual void SetHasLocalPlayerCalledGameStart(bool called) = 0;
};

// Fills the end statistics of a round (the round manager).
class IGameRoundManager {
public:
    virtual ~IGameRoundManager() = default;
    virtual void UpdateGameRoundDetails(APIGameRound::GameRoundDetails& details, bool isWin, PlayerRef player) = 0;
};

class APIGame {
public:
    static void SetSession(IRoundSession* session) { session_ = session; }
    static IRoundSession* session() { return session_; }

    static loom::Task<bool> CallGameStartAPI_Singleplayer();
    // Fire-and-forget; retried from its failure popup. `gameRoundManager` must
    // outlive the returned task.
    static loom::Task<void> CallGameEndAPI_SinglePlayer(bool isWin, IGameRoundManager* gameRoundManager);

    // On the state authority: opens the rounds of every room player at once.
    static loom::Task<bool> Server_CallGameStartAPI_Multiplayer();
    // On the state authority; the room always receives a game-end event.
    static loom::Task<void> Server_CallGameEndAPI_Multiplayer(bool isWin, IGameRoundManager* gameRoundManager);

    class GameStartUtilities {
    public:
        static APIGameRound::GameRoundDetails InitGameRoundDetails(const IRoundRoomPlayer& roomPlayer);
        static bool IsTrainingRoom();
        static bool TryGetAPIGameRound(const IRoundRoomPlayer* roomPlayer,
                                       const std::map<std::string, APIGameRound>& gameRoundResponse,
                                       Nullable<APIGameRound>& apiGameRound);
    };

private:
    static inline IRoundSession* session_ = nullptr;
};

}  // namespace Quillmoor
