#pragma once
// Opening and closing a mission round on the backend: the single-player start
// and end a device sends for itself, and the server-run start and end the state
// authority of a room sends once for all its players.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIGameRound.h"
#include "core/boot/SessionProps.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/net/Session.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

// Fills the end statistics of a round (the round manager).
class IGameRoundManager {
public:
    virtual ~IGameRoundManager() = default;
    virtual void UpdateGameRoundDetails(APIGameRound::GameRoundDetails& details, bool isWin,
                                        PlayerRef player) = 0;
};

class APIGame {
public:
    static loom::Task<bool> CallGameStartAPI_Singleplayer();
    // Fire-and-forget; retried from its failure popup. `gameRoundManager` must
    // outlive the returned task.
    static loom::Task<void> CallGameEndAPI_SinglePlayer(bool isWin, IGameRoundManager* gameRoundManager);

    // On the state authority: opens the rounds of every room player at once.
    static loom::Task<bool> Server_CallGameStartAPI_Multiplayer();
    // On the state authority; the room always receives a game-end event.
    static loom::Task<void> Server_CallGameEndAPI_Multiplayer(bool isWin,
                                                              IGameRoundManager* gameRoundManager);

    // Multiplies a finished round's rewards after a watched advert. Fails with
    // "Not Login" while nobody is signed in; a failed request is logged, runs
    // `onFailedCallback` (when given) and answers none, as does the switched-off
    // backend.
    static loom::Task<Nullable<APIGameEndAdRewardsMultiplierResponse>> GameEndAdRewardMultiplier(
        std::vector<ResourceInventoryItem> items, int32_t nPhoton, int32_t multiplier,
        std::function<void()> onFailedCallback);

    class GameStartUtilities {
    public:
        static APIGameRound::GameRoundDetails InitGameRoundDetails(const IRoomPlayer& roomPlayer);
        static bool IsTrainingRoom();
        static bool TryGetAPIGameRound(const IRoomPlayer* roomPlayer,
                                       const std::map<std::string, APIGameRound>& gameRoundResponse,
                                       Nullable<APIGameRound>& apiGameRound);
    };
};

}  // namespace Quillmoor
