/*
 * Gathers the statistics of one game round and, when the round ends, hands them to every player
 * and to the game-end request. Init resets the counters on the state authority and subscribes
 * handlers to the message hub; those handlers then fill the per-player and shared tables while the
 * round runs. At the end UpdateGameEndData starts a routine that sends the local player's fruit,
 * waits on the authority for every room player, sends the loot pages by RPC and then starts the
 * request. UpdateGameRoundDetails turns the same tables into one player's record. Most counters
 * belong to the state authority, while the lists of collected resources and items are kept by each
 * peer that receives the collection event.
 */
#include "missions/GameRoundManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerTravelDistance.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/util/TimeHelper.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "maps/definitions/WaveSO.h"
#include "maps/resources/MapResource.h"
#include "maps/tiles/ResourceDataSO.h"
#include "missions/DialogueBridges.h"
#include "missions/EnemyGenerator.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "ui/minimap/MiniMapManager.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Missions {

using loom::Log;
using loom::net::RpcSources;
using loom::net::RpcTargets;
using Maps::Models::GameContext;
using Networking::RoomPlayer;
using Networking::Session;
using namespace MessageHubEvents;

namespace {

// The table is indexed by the enum's numeric value, so its order must follow the enum: 4 gives
// "Rock". A value outside the 17 entries, such as -1 or 17, gives "NONE". These strings become the
// keys of the collected resources in the round's record, so changing one changes that data.
const char* ResourceName(MapResourceType type) {
    static const char* const names[] = {
        "NONE",           "VelkStone",      "Glass",           "SpaceRuinsCrop",
        "Rock",           "Ores",           "Flower_Bloom",    "Flower_Cactus",
        "Flower_Octopus", "Flower_Unbloom", "Old_Purple_Wood", "Purple_Wood",
        "SpaceWreckage",  "AmmoCreator",    "HealingVortex",   "ATM",
        "SableBun"};
    const auto i = static_cast<int32_t>(type);
    return i >= 0 && i < static_cast<int32_t>(std::size(names)) ? names[i] : "NONE";
}

// Indexed by enum value in the same way: 4 gives "shotgun", and 10, one past the end, gives
// "none".
const char* WeaponTypeName(Core::Weapons::EWeaponType type) {
    static const char* const names[] = {"none",   "hammer",     "katana",    "shield", "shotgun",
                                        "pistol", "machinegun", "spellbook", "staff",  "boomerang"};
    const auto i = static_cast<int32_t>(type);
    return i >= 0 && i < static_cast<int32_t>(std::size(names)) ? names[i] : "none";
}

// An installed isKnownItem replaces the data lookup entirely. With neither the hook nor a
// DataManager no id is known, and SanitizedFruit then drops every entry.
bool KnownItem(const std::string& id) {
    if (GameRoundManager::isKnownItem) return GameRoundManager::isKnownItem(id);
    DataManager* data = DataManager::Instance();
    return data && data->FindItemByID(id, ItemReferenceType::ANY) != nullptr;
}

// Null when there is no player manager or when it leaves the agent unset, so callers have to test
// the result.
Agents::Agent* PlayerAgent(loom::net::PlayerRef player) {
    Agents::Agent* agent = nullptr;
    if (Agents::PlayerManager::HasInstance()) Agents::PlayerManager::Instance()->TryGetPlayer(player, agent);
    return agent;
}

// -1 means that there was no agent or no health to read, which keeps that case apart from an agent
// at 0 HP.
int32_t HealthOf(Agents::Agent* agent) {
    Agents::IHealth* health = agent ? agent->GetHealth() : nullptr;
    return health ? health->CurrentHP() : -1;
}

}  // namespace

// The state authority sends this RPC and every peer runs the handler. All pages arrive together,
// and each peer picks out its own and announces the end of the mission on its local hub.
GameRoundManager::GameRoundManager()
    : rpcUpdatePlayerLootPageData(
          this, "RPC_UpdatePlayerLootPageData", RpcSources::StateAuthority, RpcTargets::All,
          [this](const std::vector<PlayerLootPageDataStruct>& pages, float roundTime, bool isWin) {
              // The local player's own counters; all zero where there is no
              // local player (a dedicated server).
              PlayerLootPageDataStruct mine{};
              // Without a runner the local reference is None, and the IsRealPlayer test below
              // keeps None from matching a page.
              const loom::net::NetworkRunner* r = runner();
              const PlayerRef local = r ? r->localPlayer() : PlayerRef::None();
              for (const PlayerLootPageDataStruct& page : pages)
                  if (local.IsRealPlayer() && page.PlayerRef == local) mine = page;
              if (IMessageHub* hub = Hub()) hub->Publish(MissionCompletedEvent(mine, roundTime, isWin));
          }) {}

IMessageHub* GameRoundManager::Hub() const {
    return RoundHub();
}

// The first manager to wake takes both static slots; a later one leaves them alone. OnDestroy
// mirrors this by emptying a slot only if it still points at this object.
void GameRoundManager::Awake() {
    if (!_instance) _instance = this;
    if (!IRoundCollectedItems::Current) IRoundCollectedItems::Current = this;
}

void GameRoundManager::OnDestroy() {
    // The handlers capture this object, so they must be off the hub and the wave callback before
    // it goes.
    if (IMessageHub* hub = Hub()) {
        hub->Unsubscribe(_tokenList);
        hub->Unsubscribe(_localTokens);
    }
    DisconnectWaveSetup();
    if (IRoundCollectedItems::Current.get() == this) IRoundCollectedItems::Current = nullptr;
    if (_instance.get() == this) _instance = nullptr;
}

void GameRoundManager::Spawned() {}

void GameRoundManager::Despawned(loom::net::NetworkRunner&, bool) {
    if (IMessageHub* hub = Hub()) {
        hub->Unsubscribe(_tokenList);
        hub->Unsubscribe(_localTokens);
    }
    // Emptying the lists keeps a later OnDestroy from handing the same tokens to the hub again.
    _tokenList.clear();
    _localTokens.clear();
    DisconnectWaveSetup();
    // The end routine may still be waiting for players at this point and would go on using this
    // object if it were not stopped.
    if (_endRoutine) StopCoroutine(_endRoutine);
}

// Zero stands for no connection, so calling this twice, or before Init has connected anything,
// does nothing.
void GameRoundManager::DisconnectWaveSetup() {
    if (_waveSetupConnection)
        Maps::EnemyWaveCallbacks::OnNormalWaveSetupCallback.Get().Disconnect(_waveSetupConnection);
    _waveSetupConnection = 0;
}

// The round clock runs only on the server and only after Init has set _initialised. Other peers
// get the round time through the loot page RPC.
void GameRoundManager::Update() {
    const loom::net::NetworkRunner* r = runner();
    if (_initialised && r && r->isServer()) CurrentAccumulatedGameRoundTime += loom::Time::deltaTime();
}

// Creates the rows the kill and death handlers look for. Those handlers ignore a player without a
// row, so this list decides whose kills and deaths are counted.
void GameRoundManager::FillPlayerTables(const std::vector<PlayerRef>& players) {
    for (PlayerRef p : players) {
        _playersDashCount[p] = 0;
        PlayerLootPageData page;
        page.PlayerRef = p;
        _local_playerLootPageDataDict[p] = page;
    }
}

// May be called again for a new round: the old subscriptions and the wave connection are dropped
// before new ones are made, so no event is counted twice. Peers without state authority only get
// the collection handler and empty collection lists.
void GameRoundManager::Init() {
    _initialised = true;
    CurrentAccumulatedGameRoundTime = -1.0f;
    if (HasStateAuthority()) {
        _playersDashCount.clear();
        _playersStrengthDamage.clear();
        _playersOccultDamage.clear();
        _playersTechDamage.clear();
        killedEnemiesDictionary.clear();
        _local_playerLootPageDataDict.clear();
        std::vector<PlayerRef> players;
        // Without a session the list stays empty and no player rows are made.
        if (Session::HasInstance())
            for (const auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers())
                players.push_back(player);
        FillPlayerTables(players);
        // -1 marks a time that has not been set; Server_SetMissionCompletedTime tests for exactly
        // this value.
        MissionCompletedTime = MissionFailedTime = -1.0f;
        _turnOnMiniMapCount = 0;
        _turnOnMiniMapTimestamp = _totalMiniMapOnTime = 0.0f;
        _bossMeleeDamageDealth = _bossRangeDamageDealth = 0;
        _bossRoomEnterTimestamp = _timeNeededToKillBoss = 0.0f;
        _bossMeleeDamageDealthList.clear();
        _bossRangeDamageDealthList.clear();
        _bossRoomStayTimeList.clear();
        _watchedAdCount = 0;
        // The old connection must go first, because its id is overwritten by the next assignment
        // and could then no longer be disconnected.
        DisconnectWaveSetup();
        _waveSetupConnection =
            Maps::EnemyWaveCallbacks::OnNormalWaveSetupCallback.Get().Connect([this](Maps::WaveSO* wave) {
                if (wave) OnNormalWaveSetup(wave->TotalWaveCountWithoutBoss);
            });
        SubscribeServerEvents();
    }
    if (IMessageHub* hub = Hub()) {
        hub->Unsubscribe(_localTokens);
        _localTokens.clear();
        _localTokens.push_back(
            hub->Subscribe<CollectedResourceLocalEvent>([this](CollectedResourceLocalEvent& e) {
                // The credit hook runs only on the state authority with a runner, while the shared
                // lists below are extended on whichever peer received the event.
                if (serverCreditCollection && HasStateAuthority() && runner())
                    serverCreditCollection(*runner(), ResourceName(e.ResourceType), e.ResourceData);
                AddToCollectedResourcesAndItemsByEveryone(e.ResourceType, e.ResourceData);
            }));
    }
    Local_OnGameSessionStart();
}

// Called from Init on the state authority only. Without a hub nothing is subscribed and the
// counters keep their reset values.
void GameRoundManager::SubscribeServerEvents() {
    IMessageHub* hub = Hub();
    if (!hub) return;
    hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    _tokenList.push_back(hub->Subscribe<KilledEnemyServerEvent>([this](KilledEnemyServerEvent& e) {
        // A killer without a row ends the handler here, so the kill is left out of
        // killedEnemiesDictionary too and both tables describe the same set of kills.
        auto it = _local_playerLootPageDataDict.find(e.PlayerThatKilledEnemy);
        if (it == _local_playerLootPageDataDict.end()) return;
        ++it->second.KillEnemyCount;
        ++killedEnemiesDictionary[e.EnemyID];
        Log::Info(loom::Format("Player ID {0} just killed an enemy named {1}.",
                               e.PlayerThatKilledEnemy.ToString(), e.EnemyName));
    }));
    _tokenList.push_back(hub->Subscribe<PlayerDyingServerEvent>([this](PlayerDyingServerEvent& e) {
        auto it = _local_playerLootPageDataDict.find(e.Player);
        if (it != _local_playerLootPageDataDict.end()) ++it->second.DeathCount;
    }));
    // Both the start and the end of a dash count.
    _tokenList.push_back(
        hub->Subscribe<DashEvent>([this](DashEvent& e) { ++_playersDashCount[e.playerRef]; }));
    _tokenList.push_back(hub->Subscribe<DealDamageServerEvent>([this](DealDamageServerEvent& e) {
        // The attribute's number picks the table: 0 strength, 1 tech, 2 occult, and others are
        // ignored. Each event adds one and not an amount, so three strength events from a player
        // give 3.
        switch (static_cast<int32_t>(e.DamageAttribute)) {
            case 0:
                ++_playersStrengthDamage[e.DamagePlayerRef];
                break;
            case 1:
                ++_playersTechDamage[e.DamagePlayerRef];
                break;
            case 2:
                ++_playersOccultDamage[e.DamagePlayerRef];
                break;
            default:
                break;
        }
    }));
    // One event type covers both entering and leaving. Entering only stores the time; leaving
    // closes the visit, so entering at 100 and leaving at 160 records a stay of 60.
    _tokenList.push_back(hub->Subscribe<BossBattleEvent>([this](BossBattleEvent& e) {
        const float now = loom::Time::time();
        if (e.hasTriggerBattle) {
            _bossRoomEnterTimestamp = now;
            return;
        }
        _bossRoomStayTimeList.push_back(now - _bossRoomEnterTimestamp);
        // The two damage lists and the stay list grow together, so one index describes the same
        // visit in all three. The running sums are zeroed afterwards so that the next visit starts
        // from nothing.
        _bossMeleeDamageDealthList.push_back(_bossMeleeDamageDealth);
        _bossRangeDamageDealthList.push_back(_bossRangeDamageDealth);
        _bossMeleeDamageDealth = _bossRangeDamageDealth = 0;
        Log::Info("Leave room");
    }));
    _tokenList.push_back(hub->Subscribe<MiniMapToggleEvent>([this](MiniMapToggleEvent& e) {
        const float now = loom::Time::time();
        if (e.IsMiniMapOpened) {
            ++_turnOnMiniMapCount;
            _turnOnMiniMapTimestamp = now;
        } else {
            // Time is added on closing: a map opened at 10 and closed at 25 adds 15 to the total.
            _totalMiniMapOnTime += now - _turnOnMiniMapTimestamp;
        }
    }));
    // Measured from the latest entry and not summed over visits: entering at 100, leaving,
    // entering again at 200 and killing the boss at 230 gives 30.
    _tokenList.push_back(hub->Subscribe<BossDeadEvent>(
        [this] { _timeNeededToKillBoss = loom::Time::time() - _bossRoomEnterTimestamp; }));
    _tokenList.push_back(hub->Subscribe<RevivePanelContinueMissionEvent>([this] { CountWatchedAd(); }));
    // The wave index is read when the failure happens, so the failure is booked on the wave that
    // was current then.
    _tokenList.push_back(hub->Subscribe<TemporarilyFailMissionEvent>(
        [this] { CountTemporaryFailure(EnemyGenerator::WaveIndex()); }));
    _tokenList.push_back(hub->Subscribe<BossDamageEvent>([this](BossDamageEvent& e) {
        (e.isMelee ? _bossMeleeDamageDealth : _bossRangeDamageDealth) += e.damage;
    }));
}

// Starts the round's player tables and times over without touching the hub; the subscriptions made
// by Init stay in place and go on filling the new tables. The players come from the runner here,
// and not from the session's room players as in Init.
void GameRoundManager::Restart() {
    if (HasStateAuthority()) {
        _playersDashCount.clear();
        killedEnemiesDictionary.clear();
        _local_playerLootPageDataDict.clear();
        const loom::net::NetworkRunner* r = runner();
        FillPlayerTables(r ? r->activePlayers() : std::vector<PlayerRef>{});
        CurrentAccumulatedGameRoundTime = MissionCompletedTime = MissionFailedTime = -1.0f;
    }
    Local_OnGameSessionStart();
}

// Runs on every peer that calls Init or Restart, whatever its authority, because each peer keeps
// its own copy of these lists.
void GameRoundManager::Local_OnGameSessionStart() {
    _local_collectedItemsByEveryone.clear();
    _local_collectedResourcesByEveryone.clear();
}

// Matches by address, so it counts this very item object, whereas GetCollectedItemsCountByEveryone
// matches by item id. In both, each collected unit is one entry in the list.
int32_t GameRoundManager::CountCollectedItemsByEveryone(const ItemDataSO* itemData) {
    return static_cast<int32_t>(
        std::count(_local_collectedItemsByEveryone.begin(), _local_collectedItemsByEveryone.end(), itemData));
}

int32_t GameRoundManager::GetCollectedItemsCountByEveryone(const std::string& itemId) const {
    int32_t n = 0;
    for (const ItemDataSO* item : _local_collectedItemsByEveryone)
        if (item && item->itemId == itemId) ++n;
    return n;
}

// Without resource data the type is still recorded and the event still published; only the item
// drops are skipped.
void GameRoundManager::AddToCollectedResourcesAndItemsByEveryone(MapResourceType type,
                                                                 const Maps::ResourceDataSO* resourceData) {
    Log::Info(std::string("MissionManager.AddToCollectedResourcesAndItemsByEveryone(): New resource ") +
              (resourceData ? resourceData->assetName : std::string()) + " is collected.");
    _local_collectedResourcesByEveryone.push_back(type);
    if (resourceData)
        for (const Maps::ItemDrop& drop : resourceData->ItemDrops) {
            const ItemDataSO* item = drop.itemData.Get();
            // Skips a drop with no item, so the list holds no null pointers from here, and one
            // with a count of zero.
            if (!item || drop.ItemCount == 0) continue;
            // One entry per unit: a drop of 3 adds the same pointer three times, which is what the
            // counting methods rely on.
            for (int32_t i = 0; i < drop.ItemCount; ++i) _local_collectedItemsByEveryone.push_back(item);
            Log::Info(
                loom::Format("MissionManager.AddToCollectedResourcesAndItemsByEveryone(): New item of {0}, "
                             "count {1}, is collected.",
                             item->itemId, drop.ItemCount));
        }
    // Published last, so that a listener reading the counts in its handler already sees the new
    // items.
    if (IMessageHub* hub = Hub()) hub->Publish<CollectedResourceInGameRoundManagerEvent>();
}

// The first completion wins: once 120 is stored, a second call at 150 changes nothing. Peers
// without state authority leave the time alone.
void GameRoundManager::Server_SetMissionCompletedTime() {
    if (!HasStateAuthority() || MissionCompletedTime != -1.0f) return;
    MissionCompletedTime = CurrentAccumulatedGameRoundTime;
    Log::Info(
        loom::Format("MissionManager: Completed Quest! missionCompletedTime: {0}", MissionCompletedTime));
}

// Uses find because indexing the map would insert a row. An unknown player gives 0, and one dash
// with both its start and its end reported gives 2.
int32_t GameRoundManager::DashCount(PlayerRef p) const {
    auto it = _playersDashCount.find(p);
    return it == _playersDashCount.end() ? 0 : it->second;
}

// Sizes the list and clears old counts in one step: a total of 5 gives five zeros, and a negative
// total gives an empty list.
void GameRoundManager::OnNormalWaveSetup(int32_t totalWaveCountWithoutBoss) {
    _failedWaves.assign(static_cast<size_t>(std::max(0, totalWaveCountWithoutBoss)), 0);
}

// An index outside the list is ignored. That covers failures before any wave setup, when the list
// is still empty.
void GameRoundManager::CountTemporaryFailure(int32_t waveIndex) {
    if (waveIndex >= 0 && waveIndex < static_cast<int32_t>(_failedWaves.size())) ++_failedWaves[waveIndex];
}

std::string GameRoundManager::ModifiedFromSecondToMinutes(int32_t totalTime) {
    return TimeHelper::ModifiedFromSecondToMinutes(totalTime);
}

// ---- the end of the round

bool GameRoundManager::AllClientsUpdatedData() const {
    // True when there is no session or no room player, so the end routine does not wait in those
    // cases. A null room player counts as not ready, and the loop stops at the first one that is
    // not.
    bool all = true;
    if (Session::HasInstance())
        for (const auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers()) {
            if (!roomPlayer || !roomPlayer->UpdatedFruitData()) {
                all = false;
                break;
            }
            Log::Info(loom::Format("Player {0} finished updating client data", player.ToString()));
        }
    Log::Info(loom::Format("All players finished update client data before game end api: {0}", all));
    return all;
}

void GameRoundManager::UpdateGameEndData(bool isWin) {
    // The handle is kept so that Despawned can stop the routine while it waits.
    _endRoutine = StartCoroutine(UpdateGameEndDataRoutine(isWin), "GameRoundManager.UpdateGameEndData");
}

// Every peer runs the first part and reports its own fruit; only the state authority goes on to
// wait and to end the round.
loom::Routine GameRoundManager::UpdateGameEndDataRoutine(bool isWin) {
    RoomPlayer* local = nullptr;
    if (Session::HasInstance() && Session::Instance()->TryGetLocalRoomPlayer(local) && local) {
        std::vector<RoomPlayer::FruitStack> fruits;
        if (RoomPlayer::localFruitStacks) fruits = RoomPlayer::localFruitStacks();
        // Sent even when the list is empty, as it is when no localFruitStacks hook is installed.
        local->ClientUpdateFruitsToServer(fruits);
    }
    if (!HasStateAuthority()) co_return;
    // No time-out: a player who left is no longer a room player.
    while (!AllClientsUpdatedData()) co_await loom::NextFrame();
    // Both calls come after the wait because the round's record reads the fruit the room players
    // reported. The failure event follows last, after the loot pages have been sent.
    Server_UpdatePlayerLootPageData(isWin);
    Server_CallGameEndAPI(isWin);
    if (!isWin)
        if (IMessageHub* hub = Hub()) hub->Publish<MapFailedEvent>();
}

// Sends the pages of all players in one call; the handler set up in the constructor finds the
// local one on each peer.
void GameRoundManager::Server_UpdatePlayerLootPageData(bool isWin) {
    std::vector<PlayerLootPageDataStruct> pages;
    for (const auto& [player, page] : _local_playerLootPageDataDict) pages.push_back(page.ConvertToStruct());
    rpcUpdatePlayerLootPageData(pages, CurrentAccumulatedGameRoundTime, isWin);
}

// Publishes the closing events on the authority's own hub first and then starts the request. None
// of these events depends on isWin; the MapFailedEvent for a loss comes afterwards from
// UpdateGameEndDataRoutine.
void GameRoundManager::Server_CallGameEndAPI(bool isWin) {
    Log::Info(loom::Format("GameRoundManager.Server_CallGameEndAPI: isWin: {0}", isWin));
    if (!HasStateAuthority()) return;
    IMessageHub* hub = Hub();
    if (hub) hub->Publish<MapCompletedEvent>();
    // Missing session properties or ids become empty strings, and an empty quest id skips the
    // per-quest counting below.
    const auto& props = GameContext::SessionProps();
    const std::string sessionId = props ? props->SessionId.value_or(std::string()) : std::string();
    const std::string questId = props ? props->QuestId.value_or(std::string()) : std::string();
    MapFinishedEvent finished;
    finished.GameRoundID = sessionId;
    finished.MapDuration = CurrentAccumulatedGameRoundTime;
    Agents::Agent* localAgent =
        Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayer.Get() : nullptr;
    // On a device without a local player, such as a dedicated server, this is -1.
    finished.PlayerHealth = HealthOf(localAgent);
    if (hub) hub->Publish(finished);
    QuestCompletedEvent quest;
    quest.QuestID = questId;
    // Still -1 if Server_SetMissionCompletedTime never stored a time in this round.
    quest.QuestDuration = MissionCompletedTime;
    if (hub) hub->Publish(quest);
    if (questId == "m00g002" || questId == "m00g003" || questId == "m00g006") {
        const std::string key = "Mission_Complete_Count_" + questId;
        loom::PlayerPrefs::SetInt(key, loom::PlayerPrefs::GetInt(key, 0) + 1);
        // Read after the increment, so a stored 0 has become 1 and counts as the first time, while
        // a stored 1 has become 2 and gives the "again" event. The count lives in this device's
        // PlayerPrefs and so outlasts the round.
        const bool first = loom::PlayerPrefs::GetInt(key, 0) == 1;
        if (hub) {
            if (questId == "m00g002")
                first ? hub->Publish<FirstTimeCompletingEliminationQuestEvent>()
                      : hub->Publish<AgainCompletingEliminationQuestEvent>();
            else if (questId == "m00g003")
                first ? hub->Publish<FirstTimeCompletingCollectionQuestEvent>()
                      : hub->Publish<AgainCompletingCollectionQuestEvent>();
            else
                first ? hub->Publish<FirstTimeCompletingEscortQuestEvent>()
                      : hub->Publish<AgainCompletingEscortQuestEvent>();
        }
    }
    // Without a runner the mode counts as not single, which leads to the multiplayer request.
    const loom::net::NetworkRunner* r = runner();
    // The requests start at once and run on; this object outlives them
    // because the round ends before the scene goes.
    const bool single = r && r->gameMode() == loom::net::GameMode::Single;
    // An installed gameEndRequest takes the place of both API calls.
    if (gameEndRequest)
        gameEndRequest(isWin, this, single);
    else if (single)
        (void)APIGame::CallGameEndAPI_SinglePlayer(isWin, this);
    else
        (void)APIGame::Server_CallGameEndAPI_Multiplayer(isWin, this);
}

// Filters what a client reported before it enters the record. Entries are taken in the order of
// their ids, so once kMaxFruitEntries are kept, those with later ids are dropped.
std::map<std::string, ResourceInventoryItemQuantity> GameRoundManager::SanitizedFruit(
    const std::map<std::string, ResourceInventoryItemQuantity>& fruits) {
    std::map<std::string, ResourceInventoryItemQuantity> kept;
    int32_t dropped = 0;
    for (const auto& [id, quantity] : fruits) {
        // Both quantity limits are inclusive. The size test looks at the kept entries, so a
        // rejected one uses up no place, and the item lookup comes last so that it is skipped when
        // a cheaper test has already failed.
        const bool fits = quantity.quantity >= 0 && quantity.quantity <= kMaxFruitQuantity &&
                          static_cast<int32_t>(kept.size()) < kMaxFruitEntries && KnownItem(id);
        if (fits)
            kept[id] = quantity;
        else
            ++dropped;
    }
    if (dropped > 0)
        Log::Warning(loom::Format(
            "GameRoundManager: dropped {0} fruit entries a client reported outside what a record "
            "may carry (known items, 0 to {1} each, at most {2}).",
            dropped, kMaxFruitQuantity, kMaxFruitEntries));
    return kept;
}

// Fills the record for one player from a mix of sources: dashes, damage counts, health, distance,
// weapon and fruit are that player's own, while kills, boss figures, mini map figures and failed
// waves are shared by the round.
void GameRoundManager::UpdateGameRoundDetails(APIGameRound::GameRoundDetails& details, bool isWin,
                                              PlayerRef player) {
    details.isWin = isWin;
    std::optional<std::map<std::string, int32_t>> own;
    // The hook may answer nothing. The record then falls back to what everyone collected: Rock,
    // Rock and Ores become Rock 2 and Ores 1.
    if (serverCollectedResources && runner()) own = serverCollectedResources(*runner(), player);
    if (own) {
        details.collectedResources = std::move(*own);
    } else {
        std::map<std::string, int32_t> resources;
        for (MapResourceType type : _local_collectedResourcesByEveryone) ++resources[ResourceName(type)];
        details.collectedResources = resources;
    }
    // Cleared first, so that a details object used before cannot carry over old items when no hook
    // is installed.
    details.collectedItems.reset();
    if (serverCollectedItems && runner()) details.collectedItems = serverCollectedItems(*runner(), player);
    // The sum over all players, not this player's own: 3 and 5 kills give 8 in each player's
    // record.
    int32_t kills = 0;
    for (const auto& [p, page] : _local_playerLootPageDataDict) kills += page.KillEnemyCount;
    details.numKilledEnemies = kills;
    details.missionCompletedTime = MissionCompletedTime;
    details.gameRoundCompletedTime = CurrentAccumulatedGameRoundTime;
    details.tokenId = std::string();
    RoomPlayer* roomPlayer = Session::HasInstance() ? Session::Instance()->GetRoomPlayer(player) : nullptr;
    // A player without a room entry gets "C_0".
    details.characterId = "C_" + std::to_string(roomPlayer ? roomPlayer->CatCharacterID() : 0);
    details.tokenContractAddress = std::string();
    Agents::Agent* agent = PlayerAgent(player);
    if (!agent)
        Log::Info(loom::Format(
            "GameRoundManager.CreateGameRoundEndEvent: Player {0} does not exist! Setting fallback "
            "values -1 for currentHP and travelDistance...",
            player.ToString()));
    details.gameEndedPlayerHealth = HealthOf(agent);
    details.killedEnemies = killedEnemiesDictionary;
    details.dashCount = DashCount(player);
    const auto* travel = agent ? agent->GetComponent<Agents::PlayerTravelDistance>() : nullptr;
    // -1 means there is no agent, and 0 an agent without the travel component.
    details.moveDistance = agent ? (travel ? travel->TravelDistance() : 0.0) : -1.0;
    details.turnOnMiniMapCount = _turnOnMiniMapCount;
    details.miniMapOnTime = _totalMiniMapOnTime;
    details.bossMeleeDamageDealthList = _bossMeleeDamageDealthList;
    details.bossRangeDamageDealthList = _bossRangeDamageDealthList;
    details.bossRoomStayTimeList =
        std::vector<double>(_bossRoomStayTimeList.begin(), _bossRoomStayTimeList.end());
    details.bossRoomEnterCount = 0;
    details.timeNeededToKillBoss = _timeNeededToKillBoss;
    details.questCompletionCount = 1;
    // Stays empty unless the room player exists and its weapon id leads to a weapon.
    details.primaryWeapon.reset();
    if (roomPlayer) {
        const uint32_t weaponId = roomPlayer->GetPlayerStateNetworkData().PrimaryWeapon._baseWeaponID;
        AgentDataManager* agents = AgentDataManager::Instance();
        // The cast gives null both for an unknown id and for an entry that is not a BaseWeaponSO;
        // either way the id is logged and the weapon left out.
        const auto* weapon = agents ? dynamic_cast<const Weapons::BaseWeaponSO*>(
                                          agents->GetBaseWeaponSO(static_cast<int32_t>(weaponId)))
                                    : nullptr;
        if (weapon)
            details.primaryWeapon = std::string(WeaponTypeName(weapon->WeaponType()));
        else
            Log::Info(loom::Format(
                "CallServerGameStartAPI: cannot find the weaponSO for roomPlayerAddress {0} with "
                "primary weapon ID: {1}",
                roomPlayer->ContractAddress(), weaponId));
    }
    // Looks a player up without adding a row; one who caused no such event gets 0.
    auto count = [player](const std::map<PlayerRef, int32_t>& table) {
        auto it = table.find(player);
        return it == table.end() ? 0 : it->second;
    };
    details.strengthDamage = count(_playersStrengthDamage);
    details.techDamage = count(_playersTechDamage);
    details.occultDamage = count(_playersOccultDamage);
    details.fruit = SanitizedFruit(roomPlayer ? roomPlayer->Server_Fruits()
                                              : std::map<std::string, ResourceInventoryItemQuantity>{});
    // Each watched ad counts as one failure and a lost round adds one more: two ads and a loss
    // give 3, two ads and a win give 2.
    details.failedTimes = _watchedAdCount + (isWin ? 0 : 1);
    details.failedWaves = _failedWaves;
    details.watchedAd = _watchedAdCount;
}

}  // namespace Quillmoor::Missions
