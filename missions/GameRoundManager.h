#pragma once
// The statistics of one mission round and its end. The state authority
// counts (round time, completion and failure times, kills, deaths, dashes,
// damage by attribute, minimap use, boss-room figures, adverts, failed
// waves); every peer keeps the resources and items anybody collected. At the
// end every peer with a room player sends its fruit, the authority waits
// until each room player reported or left, sends the per-player counters to
// all peers and starts the backend's game-end request, filling each player's
// record.
//
// The fruit in a record comes from the clients: only known item ids with
// quantities 0 to 9,999 are kept, at most 64 of them.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agents/records/PlayerStateNetworkData.h"
#include "backend/facade/APIGame.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "missions/CountingObjectives.h"
#include "net/RoomPlayer.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Missions {

class GameRoundManager final : public loom::net::NetworkBehaviour,
                               public IGameRoundManager,
                               public IRoundCollectedItems {
public:
    LOOM_COMPONENT(GameRoundManager)
    using PlayerRef = loom::net::PlayerRef;
    static constexpr int32_t kMaxFruitEntries = 64;
    static constexpr int32_t kMaxFruitQuantity = 9999;

    GameRoundManager();
    static GameRoundManager* Instance() { return _instance; }

    float CurrentAccumulatedGameRoundTime = -1.0f;
    float MissionCompletedTime = -1.0f;
    float MissionFailedTime = -1.0f;
    std::map<std::string, int32_t> killedEnemiesDictionary;

    void Init();
    void Restart();
    static void Local_OnGameSessionStart();
    static int32_t CountCollectedItemsByEveryone(const ItemDataSO* itemData);
    int32_t GetCollectedItemsCountByEveryone(const std::string& itemId) const override;
    void AddToCollectedResourcesAndItemsByEveryone(MapResourceType type,
                                                   const Maps::ResourceDataSO* resourceData);

    void Server_SetMissionCompletedTime();
    void UpdateGameEndData(bool isWin);
    void Server_UpdatePlayerLootPageData(bool isWin);
    void Server_CallGameEndAPI(bool isWin);
    void UpdateGameRoundDetails(APIGameRound::GameRoundDetails& details, bool isWin,
                                PlayerRef player) override;
    bool AllClientsUpdatedData() const;
    static std::string ModifiedFromSecondToMinutes(int32_t totalTime);

    // Starts the backend's game-end request (single player or the state
    // authority's for the room); by default the backend facade's.
    static inline std::function<void(bool isWin, IGameRoundManager* manager, bool singlePlayer)>
        gameEndRequest;
    // Whether an item id names a known item; by default the item data's.
    static inline std::function<bool(const std::string&)> isKnownItem;
    // On the state authority each collection is handed here before this
    // manager counts it, so the server's item ledger credits the drops while
    // the quest still sees the count from before the collection: the share
    // it takes is the one each device's inventory took (the boot installs it).
    // `kind` is the resource's kind as the round's report names it; a
    // resource may come without a definition.
    static inline std::function<void(loom::net::NetworkRunner&, const std::string& kind,
                                     const Maps::ResourceDataSO*)>
        serverCreditCollection;
    // On the state authority, the resources of each kind a player got this
    // round (those collected while it was in the room); while this is unset
    // or has no answer, a player's report holds everything anybody collected.
    static inline std::function<std::optional<std::map<std::string, int32_t>>(loom::net::NetworkRunner&,
                                                                              PlayerRef)>
        serverCollectedResources;
    // On the state authority, the items of those resources' drops a player
    // kept (less the quest's share), by id; unset or without an answer, the
    // report leaves them out and the backend goes by the kinds.
    static inline std::function<std::optional<std::map<std::string, int32_t>>(loom::net::NetworkRunner&,
                                                                              PlayerRef)>
        serverCollectedItems;
    // The client's fruit cut to what a record may carry (logged when cut).
    static std::map<std::string, ResourceInventoryItemQuantity> SanitizedFruit(
        const std::map<std::string, ResourceInventoryItemQuantity>& fruits);

    // Read-outs for the result screens and tests.
    const std::map<PlayerRef, PlayerLootPageData>& LootPageData() const {
        return _local_playerLootPageDataDict;
    }
    int32_t DashCount(PlayerRef p) const;
    int32_t WatchedAdCount() const { return _watchedAdCount; }
    const std::vector<int32_t>& FailedWaves() const { return _failedWaves; }
    // The wave definition's normal waves without the boss: one counter each.
    void OnNormalWaveSetup(int32_t totalWaveCountWithoutBoss);
    void CountWatchedAd() { ++_watchedAdCount; }
    void CountTemporaryFailure(int32_t waveIndex);

    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void SubscribeServerEvents();
    void FillPlayerTables(const std::vector<PlayerRef>& players);
    loom::Routine UpdateGameEndDataRoutine(bool isWin);
    IMessageHub* Hub() const;

    std::map<PlayerRef, int32_t> _playersDashCount;
    std::map<PlayerRef, int32_t> _playersStrengthDamage;
    std::map<PlayerRef, int32_t> _playersOccultDamage;
    std::map<PlayerRef, int32_t> _playersTechDamage;
    int32_t _turnOnMiniMapCount = 0;
    float _turnOnMiniMapTimestamp = 0.0f;
    float _totalMiniMapOnTime = 0.0f;
    int32_t _bossMeleeDamageDealth = 0;
    int32_t _bossRangeDamageDealth = 0;
    float _bossRoomEnterTimestamp = 0.0f;
    std::vector<int32_t> _bossMeleeDamageDealthList;
    std::vector<int32_t> _bossRangeDamageDealthList;
    std::vector<float> _bossRoomStayTimeList;
    float _timeNeededToKillBoss = 0.0f;
    std::map<PlayerRef, PlayerLootPageData> _local_playerLootPageDataDict;
    int32_t _watchedAdCount = 0;
    std::vector<int32_t> _failedWaves;
    TokenList _tokenList;
    TokenList _localTokens;
    bool _initialised = false;
    loom::SignalConnection _waveSetupConnection = 0;
    void DisconnectWaveSetup();
    loom::RoutineHandle _endRoutine;

    static inline std::vector<MapResourceType> _local_collectedResourcesByEveryone;
    static inline std::vector<const ItemDataSO*> _local_collectedItemsByEveryone;
    static inline loom::DeviceSlot<GameRoundManager> _instance;

    loom::net::Rpc<std::vector<PlayerLootPageDataStruct>, float, bool> rpcUpdatePlayerLootPageData;
};

}  // namespace Quillmoor::Missions
