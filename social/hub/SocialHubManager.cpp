/*
 * Brings up the social hub scene and keeps it running. Awake subscribes to the hub events and
 * starts one long routine that fetches the player's data, loads assets, waits for the networked
 * player manager, builds the floor and its path grid, spawns the local player and opens the
 * home-space screen. The order is fixed, since later steps use what earlier ones leave behind, and
 * the start is given up when the profile or the player manager does not arrive in time. Many of
 * the calls can be replaced through the services table. An energy poll runs beside all this, and
 * OnDestroy gives back what the scene took.
 */
#include "social/hub/SocialHubManager.h"

#include <chrono>

#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerSpawner.h"
#include "backend/facade/APIManager.h"
#include "backend/facade/APIMap.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/content/AddressablesManager.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/net/SocialHubPlayers.h"
#include "core/services/AudioService.h"
#include "core/ui/ViewHelper.h"
#include "home/scene/MissionSelectionPanel.h"
#include "inventory/InventoryManager.h"
#include "maps/model/Map.h"
#include "maps/model/TileInfo.h"
#include "maps/pathfinding/SetupAStarStep.h"
#include "maps/steps/BuildStep.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionManager.h"
#include "missions/QuestSetupSteps.h"
#include "net/ConnectionUtilities.h"
#include "net/GameHandlerUtilities.h"
#include "net/context/GameContext.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"
#include "platform/tracing/Tracer.h"
#include "platform/tween/Tween.h"
#include "social/chat/ChatMessageContext.h"
#include "social/friends/APIChat.h"
#include "social/friends/FriendEvents.h"
#include "social/hub/SocialHubPlayer.h"
#include "social/hub/SocialHubScene.h"
#include "social/hub/SocialHubSpawners.h"
#include "social/hub/SocialHubTutorial.h"
#include "ui/camera/VirtualCamera.h"

namespace Quillmoor {

using loom::tracing::Span;
using Maps::Map;
using Maps::Models::GameContext;

namespace {

// Uses the steady clock, so a change of the system time cannot distort the result.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the place of a load whose manager does not exist, so that callers can wait for it like any
// other task.
loom::Task<void> Done() {
    co_return;
}

// Runs exactly one of the two: the replacement from the services table if it is set, otherwise the
// real call.
loom::Task<void> Call(const std::function<loom::Task<void>()>& set,
                      const std::function<loom::Task<void>()>& real) {
    return set ? set() : real();
}

// Drops the result, so that a task with a bool fits where a plain one is expected.
loom::Task<void> Discard(loom::Task<bool> task) {
    co_await task;
}

loom::Task<void> LoadDataManager() {
    auto* manager = DataManager::Instance();
    return manager ? manager->LoadAddressablesDataManager() : Done();
}

loom::Task<void> LoadAgentDataManager() {
    auto* manager = AgentDataManager::Instance();
    return manager ? manager->LoadAddressablesDataManager() : Done();
}

loom::Task<void> FetchRandomPlayerAsync() {
    auto fetch = APIs::APIChat::TryGetRandomPlayers();
    Nullable<std::vector<FriendData>> players = co_await fetch;
    // None, the sign of a failed fetch, is stored as an empty list, which also clears the players
    // of an earlier fetch.
    FriendRuntimeData::RandomPlayers = players.value_or(std::vector<FriendData>{});
    if (IMessageHub* hub = Hub())
        hub->Publish(RandomPlayersFetchSuccessEvent{players.value_or(std::vector<FriendData>{})});
}

loom::Task<void> FetchGameConfig() {
    auto fetch = APIs::APIManager::FetchGameConfig();
    co_await fetch;
}

loom::Task<void> FetchGameProfile() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto fetch = data->playerProfile.FetchGameProfile();
    co_await fetch;
}

loom::Task<void> FetchInventoryData(std::vector<APIInventorySchemaV2::InventoryType> types) {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto fetch = data->playerInventoryData.FetchInventoryDataAsync(std::move(types));
    co_await fetch;
}

loom::Task<void> FetchDailyBonusData() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto fetch = data->playerProfile.FetchDailyBonusData();
    co_await fetch;
}

// Waits in a routine, a frame at a time, for a task to end.
loom::Routine WaitFor(loom::Task<void> task) {
    // The task is a parameter and so lives in this routine's frame, which keeps the reference in
    // the lambda valid across frames. Only completion is looked at, not success, so callers have
    // to check for the result they need.
    co_await loom::WaitUntil([&task] { return task.IsCompleted(); });
}

// Null until the user data exists and a profile has arrived. The pointer leads into the user data,
// so ask again after a wait instead of keeping it.
const APIProfile* Profile() {
    auto* data = UserRuntimeData::Instance.get();
    return data && data->playerProfile.Profile() ? &*data->playerProfile.Profile() : nullptr;
}

// Gives 0 when the profile or its tutorial record is missing, so such a player is compared as
// state 0 in FetchUpdateEnergy.
int32_t OnboardingState() {
    const APIProfile* profile = Profile();
    return profile && profile->skipTutorial ? static_cast<int32_t>(profile->skipTutorial->OnboardingState)
                                            : 0;
}

// Waits up to the start limit (real time) for `ready`; false, after an
// error line and the connection popup, when it never came.
loom::Routine WaitOrFail(std::function<bool()> ready, std::string what, std::shared_ptr<bool> ok) {
    // Real time, so that a paused or slowed game clock does not stretch the limit. The arguments
    // are taken by value because the routine outlives the call that made it.
    const double until = loom::Time::realtimeSinceStartup() + SocialHubManager::StartWaitSeconds;
    co_await loom::WaitUntil([&] { return ready() || loom::Time::realtimeSinceStartup() >= until; });
    *ok = ready();
    // The condition was asked once more after the wait, so one that came true right at the limit
    // still counts. The answer goes out through the shared flag.
    if (*ok) co_return;
    loom::Log::Error("SocialHubManager.InitCoroutine: " + what + " did not arrive; the hub does not start");
    Networking::detail::ShowPopup(Networking::detail::PopupText("ConnectionFailed"),
                                  Networking::detail::PopupText("ConnectionFailedContext"),
                                  [] { Networking::detail::Publish(ConnectHomeSpaceEvent{{}}); });
}

}  // namespace

// The player state is fetched each time, the rest only where no local copy exists. With the
// characters cached, the gears and resources not, and the saved parts loaded, the result is
// player_state, gear, resource_inventories.
std::vector<SocialHubManager::InventoryType> SocialHubManager::InventoryTypesToFetch(bool charactersCached,
                                                                                     bool gearsCached,
                                                                                     bool resourcesCached,
                                                                                     bool savedPartsLoaded) {
    std::vector<InventoryType> types = {InventoryType::player_state};
    // A player who signs in straight into the hub has not read them yet; a
    // mission started from here saves before it leaves, and a save that would
    // write back lists and a quest record it never read is refused.
    if (!savedPartsLoaded) {
        types.push_back(InventoryType::inventories);
        types.push_back(InventoryType::misc);
    }
    if (!charactersCached) types.push_back(InventoryType::character);
    if (!gearsCached) types.push_back(InventoryType::gear);
    if (!resourcesCached) types.push_back(InventoryType::resource_inventories);
    return types;
}

SocialHubManager::SocialHubManager() = default;
SocialHubManager::~SocialHubManager() = default;

void SocialHubManager::Awake() {
    AudioService::SetState("ChooseBGM", "SpaceStation");
    GameContext::UpdateCurrentGameState();
    if (IMessageHub* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<SocialHubPlayerSpawnedEvent>(
            [this](const SocialHubPlayerSpawnedEvent& e) { OnSocialHubPlayerSpawned(e.SocialHubPlayer); }));
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerLeftEvent>(
            [this](const MessageHubEvents::PlayerLeftEvent& e) {
                OnPlayerLeft(e.PlayerRef, e.GameSessionType);
            }));
        // Stops the energy poll when the account signs out. The handle is emptied too, so that a
        // later FetchUpdateEnergy does not take the stopped poll for a running one.
        _tokenList.push_back(hub->Subscribe<LogoutEvent>([this](const LogoutEvent&) {
            if (_updateEnergyCoroutine) StopCoroutine(_updateEnergyCoroutine);
            _updateEnergyCoroutine = {};
        }));
        _tokenList.push_back(
            hub->Subscribe<EnableHomeSpaceCameraEvent>([this](const EnableHomeSpaceCameraEvent& e) {
                if (_socialHubStageCamera) _socialHubStageCamera->SetEnabled(e.Enabled);
            }));
        // Single mode and networked play announce the player with different events; this one and
        // the next set the same flag.
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerSpawnedInSingleMode>(
            [this](const MessageHubEvents::PlayerSpawnedInSingleMode&) { _isPlayerSpawned = true; }));
        _tokenList.push_back(hub->Subscribe<LocalPlayerSpawnedEvent>(
            [this](const LocalPlayerSpawnedEvent&) { _isPlayerSpawned = true; }));
    }
    // Started after the subscriptions, so that avatars spawning or leaving during the long start
    // are not missed.
    StartCoroutine(InitCoroutine(), "SocialHubManager.InitCoroutine");
}

// Files the avatar under the peer that has input authority over it, the key OnPlayerLeft later
// removes it by. Network objects without a SocialHubPlayer are passed over.
void SocialHubManager::OnSocialHubPlayerSpawned(loom::net::NetworkObject* object) {
    if (!object) return;
    auto* avatar = object->gameObject()->GetComponent<SocialHubPlayer>();
    if (avatar) SocialHubPlayers::Set(object->inputAuthority(), avatar);
}

void SocialHubManager::OnPlayerLeft(loom::net::PlayerRef player, EGameSessionType type) {
    // Players also leave other kinds of session, and that must not remove a hub avatar.
    if (type != EGameSessionType::SocialHub) return;
    SocialHubPlayers::Remove(player);
}

// Picks up avatars that spawned before this manager subscribed and whose events it therefore never
// got. An avatar without a network object has no peer to be filed under and is skipped.
void SocialHubManager::AssignExistingSocialHubPlayers() {
    // Spawned avatars live in the persistent scene, beside this one.
    for (loom::Scene* s : loom::Engine::Current().scenes().LoadedScenes(true)) {
        if (!s) continue;
        for (SocialHubPlayer* avatar : s->FindObjectsOfType<SocialHubPlayer>())
            if (avatar->object()) SocialHubPlayers::Set(avatar->object()->inputAuthority(), avatar);
    }
}

// Runs the whole start as one routine, with a tracing span around each step. The two early exits
// leave _isStarted false and the screen unopened, so nothing after them may be counted on until
// that flag is set.
loom::Routine SocialHubManager::InitCoroutine() {
    const Services& s = services;
    std::shared_ptr<Span> trace;
    // While the game's startup trace is still open, the hub's start becomes a child of it;
    // otherwise it gets a transaction of its own.
    if (auto startup = GameInit::GetInitTrace(); startup && !startup->IsFinished()) {
        trace = startup->StartChild("SocialHubManager.InitCoroutine");
    } else {
        trace = loom::tracing::Tracer::StartTransaction("SocialHubManager", "InitCoroutine");
    }
    auto step = [&trace](const char* name) { return trace->StartChild(name); };

    // 1. The stamps that decide which local caches are fresh.
    auto span = step("FetchGameDataLastUpdate");
    loom::Log::Info("SocialHubManager.InitCoroutine");
    const APIProfile* profile = Profile();
    const std::string username = profile ? profile->username.value_or("") : std::string();
    GameDataLastUpdate::Username = Nullable<std::string>(username);
    // The old stamps are loaded only for a known name, and before the new ones are fetched. A
    // player whose profile is not here yet goes on with an empty name.
    if (!username.empty()) GameDataLastUpdate::LoadOldAPIGameDataLastUpdate();
    // Waited for on its own, ahead of the batch, because FetchPlayerProfileAsync tries the local
    // caches whose freshness these stamps decide.
    co_await WaitFor(
        Call(s.fetchGameDataLastUpdate, [] { return Discard(APIs::APIManager::FetchGameDataLastUpdate()); }));
    span->Finish();

    // 2. Region and map drops run on their own; the data assets are awaited.
    span = step("LoadDataManager");
    if (s.setupRegion)
        s.setupRegion();
    else
        Networking::GameHandlerUtilities::SetupRegionAsync();
    if (s.fetchMapDrop)
        s.fetchMapDrop();
    else
        APIs::APIMap::FetchMapDropFromAPIAsync();
    // Both elapsed times logged further down count from here, so the stamp fetch is not part of
    // them.
    const double started = loom::Time::realtimeSinceStartup();
    co_await WaitFor(Call(s.loadDataManager, LoadDataManager));
    span->Finish();

    // 3. Everything else of the player's data, together.
    span = step("BatchLoading");
    {
        // The four tasks and the character assets load side by side, so the step takes as long as
        // the slowest of them and not their sum.
        std::vector<loom::Task<void>> batch;
        batch.push_back(Call(s.loadAgentDataManager, LoadAgentDataManager));
        batch.push_back(Call(s.fetchRandomPlayers, FetchRandomPlayerAsync));
        batch.push_back(Call(s.fetchGameConfig, FetchGameConfig));
        batch.push_back(FetchPlayerProfileAsync());
        LoadCharacterContent();
        // Polls for completion only, so a failed load does not hold up the start. A profile that
        // did not come is caught by the next step.
        co_await loom::WaitUntil([&batch, this] {
            for (auto& t : batch)
                if (!t.IsCompleted()) return false;
            for (const auto& operation : _characterContent)
                if (!operation.IsDone()) return false;
            return true;
        });
    }
    span->Finish();

    // 4. The profile, the energy refresh, the chat.
    span = step("WaitForProfile");
    auto profileArrived = std::make_shared<bool>(false);
    co_await WaitOrFail([] { return Profile() != nullptr; }, std::string("the player's profile"),
                        profileArrived);
    if (!*profileArrived) {
        // This exit skips the ends of the routine, so the step's span and the whole trace are
        // closed here, both marked as failed.
        span->Finish(loom::tracing::SpanStatus::InternalError);
        trace->Finish(loom::tracing::SpanStatus::InternalError);
        co_return;
    }
    // Started and left to run beside the remaining steps. It reads the onboarding state from the
    // profile straight away, which is why it may not come before the wait above.
    FetchUpdateEnergy();
    loom::Log::Info(loom::Format("SocialHubManager.Batch Loading: elapsed time: {0}",
                                 Maps::SecondsText(loom::Time::realtimeSinceStartup() - started)));
    loom::tween::KillAll(false);
    // Held back until the profile is there, since the user name is also the chat service's user
    // id.
    if (IMessageHub* hub = Hub()) hub->Publish(ConnectChatEvent{});
    span->Finish();

    // 5. The scene's networked player manager and its runner's spawner.
    span = step("WaitForPlayerManager");
    auto managerArrived = std::make_shared<bool>(false);
    co_await WaitOrFail(
        [this] {
            // SpawnPlayerCoroutine returns without a word when the manager, its runner or the
            // runner's spawner is missing, so all of them are waited for here, where a failure is
            // reported.
            if (!playerManager || !playerManager->IsSpawned()) return false;
            loom::net::NetworkRunner* runner = playerManager->runner();
            return runner && Agents::PlayerSpawner::Of(*runner) != nullptr;
        },
        std::string("the hub's player manager"), managerArrived);
    span->Finish();
    if (!*managerArrived) {
        trace->Finish(loom::tracing::SpanStatus::InternalError);
        co_return;
    }

    // 6-9. Avatars already here, the floor, the buildings, the grid.
    span = step("AssignExistingSocialHubPlayers");
    AssignExistingSocialHubPlayers();
    span->Finish();
    span = step("GenerateSocialHubTileData");
    // Floor, buildings and grid must keep this order: the buildings are placed on the map's tiles,
    // and the grid takes its walkable nodes from the map as the buildings left it.
    if (!_socialHubMap) GenerateSocialHubTileData();
    span->Finish();
    span = step("Temp_SetTileOccupied");
    Temp_SetTileOccupied();
    span->Finish();
    span = step("SetupGridGraph");
    SetupGridGraph();
    span->Finish();

    // 10. The phone controls for the home-space screen.
    span = step("SetupMobileUI");
    // Filled here but handed over only in the last step, when the screen opens.
    ViewInfo viewInfo;
    SetupMobileUI(viewInfo);
    span->Finish();

    // 11. The local player at the spawn point.
    span = step("SpawnPlayerCoroutine");
    co_await SpawnPlayerCoroutine();
    span->Finish();

    // 12. Quests and dialogue, the warrior, the onboarding steps.
    span = step("InitQuestAndDialogue");
    co_await InitQuestAndDialogue();
    span->Finish();

    // 13. Visitors now enter at the entrance; the screen opens.
    span = step("Complete");
    if (_socialHubAIPlayerSpawner) _socialHubAIPlayerSpawner->Init();
    if (s.missionSelectionInit) {
        s.missionSelectionInit();
    } else if (auto* panel = gameObject()->scene()->FindFirstObjectOfType<Home::MissionSelectionPanel>()) {
        panel->Init();
    }
    IMessageHub* hub = Hub();
    if (hub) hub->Publish(LoadGameCompleteEvent{});
    if (auto* dialogue = Missions::DialogueSystemUtilities::Manager.get())
        dialogue->SetLanguage(Localization::LocalizationData::GetSelectedLocale().code);
    // The player may move only now, with the avatar, the floor, the quests and the dialogue in
    // place.
    if (hub) hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Default, true});
    // Moves viewInfo away, so nothing below may read it.
    ViewHelper::ChangeView(EViewLogicID::HomeSpace, std::move(viewInfo));
    if (s.tutorialPostInit)
        s.tutorialPostInit();
    else if (ISocialHubTutorial* tutorial = TutorialManager())
        tutorial->PostInit();
    loom::Log::Info(loom::Format("SocialHubManager.Completed: elapsed time: {0}",
                                 Maps::SecondsText(loom::Time::realtimeSinceStartup() - started)));
    span->Finish();
    trace->Finish();
    // Set as the very last step, so true means that the start ran to its end.
    _isStarted = true;
}

// Null when the scene names no tutorial object, and also when the object does not implement the
// interface; callers then skip the tutorial.
ISocialHubTutorial* SocialHubManager::TutorialManager() const {
    return dynamic_cast<ISocialHubTutorial*>(_socialHubTutorialManager.Get());
}

loom::Routine SocialHubManager::InitQuestAndDialogue() {
    const Services& s = services;
    if (_missionManager) _missionManager->Init();
    // The flag keeps a repeated call from adding the database twice. OnDestroy reads the same flag
    // to know whether there is one to remove.
    if (!_socialHubDialogueDatabase.empty() && !_hubDatabaseAdded) {
        loom::dialogue::DialogueManager* dialogue = Missions::DialogueSystemUtilities::Manager.get();
        _hubDatabaseAdded =
            dialogue && Missions::QuestSetupStep::LoadDialogueDatabase(*dialogue, _socialHubDialogueDatabase);
        // Removed by the name inside it, which need not be its key.
        if (_hubDatabaseAdded && !dialogue->databases().empty())
            _hubDatabaseName = dialogue->databases().back()->name;
        // A database that could not be added is logged and the start goes on; the characters and
        // the tutorial are still set up.
        if (!_hubDatabaseAdded)
            loom::Log::Error("SocialHubManager.InitQuestAndDialogue: the dialogue database " +
                             _socialHubDialogueDatabase + " was not added");
    }
    if (_socialHubNPCSpawner) _socialHubNPCSpawner->Init();
    if (s.tutorialInit) {
        co_await s.tutorialInit();
    } else if (ISocialHubTutorial* tutorial = TutorialManager()) {
        loom::Routine setup = tutorial->InitCoroutine();
        co_await setup;
    }
}

// Tries the local caches first and asks the backend only for the parts they lack, next to the
// profile and the daily bonus.
loom::Task<void> SocialHubManager::FetchPlayerProfileAsync() {
    const Services& s = services;
    auto* data = UserRuntimeData::Instance.get();
    // Without user data all four stay false, which asks for the full set of types.
    bool characters = false, gears = false, resources = false, saved = false;
    if (data) {
        characters = data->playerProfile.TryLoadCachedCharacters();
        gears = data->playerProfile.TryLoadCachedGears();
        resources = data->playerProfile.TryLoadCachedResourceInventories();
        // Every full read brings the lists and the misc block together.
        saved = data->playerMiscData.loaded();
    }
    std::vector<InventoryType> types = InventoryTypesToFetch(characters, gears, resources, saved);
    // Resources found in the cache are left out of the fetch below, so the inventory manager is
    // given them here.
    if (resources && data) {
        if (auto* inventory = Inventory::InventoryManager::Instance())
            inventory->UpdateResourceInventories(data->playerProfile.GetResourceInventories());
    }
    std::vector<loom::Task<void>> tasks;
    tasks.push_back(Call(s.fetchGameProfile, FetchGameProfile));
    tasks.push_back(s.fetchInventoryData ? s.fetchInventoryData(std::move(types))
                                         : FetchInventoryData(std::move(types)));
    tasks.push_back(Call(s.fetchDailyBonusData, FetchDailyBonusData));
    // All three fetches were started above and overlap. Waiting for them in turn therefore takes
    // about as long as the slowest one.
    for (auto& t : tasks) co_await t;
}

// The handles are kept for two reasons: InitCoroutine polls them until they are done, and
// OnDestroy releases each, so every load is matched by one release.
void SocialHubManager::LoadCharacterContent() {
    for (const std::string& key : characterContent)
        _characterContent.push_back(
            MyAddressables::AddressablesManager::Content().LoadAssetAsync<loom::content::Asset>(key));
}

// Builds the hub's map once; a further call keeps the one that exists. Without a scene grid, or
// when the map cannot be made, it logs an error and leaves no map, and the building and grid steps
// check for that and do nothing.
void SocialHubManager::GenerateSocialHubTileData() {
    if (_socialHubMap) return;
    if (!grid) {
        loom::Log::Error("SocialHubManager.GenerateSocialHubTileData: the scene has no grid; no hub floor");
        return;
    }
    std::unique_ptr<Map> map;
    try {
        // Two tiles more each way than the floor, for a border one tile wide on every side. A
        // Width of 10 makes the map 12 wide: x 0 and 11 are the border, 1 to 10 the floor.
        map = std::make_unique<Map>(Width + 2, Depth + 2, Height, grid.Get(), nullptr);
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("SocialHubManager.GenerateSocialHubTileData: ") + e.what());
        return;
    }
    Maps::MapAreaData& area = map->MainArea();
    const int32_t w = area.Width(), d = area.Depth();
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < d; ++y) {
            // Tile type and edge mark go on the ground level alone, while the loop below gives the
            // hub's area type and id to every level above it as well.
            Maps::TileRef ground = (*area.TileData)(x, y, 0);
            ground.TileType = Maps::TileType::Ground;
            ground.TileAreaType = (x == 0 || y == 0 || x == w - 1 || y == d - 1) ? Maps::TileAreaType::Edge
                                                                                 : Maps::TileAreaType::Normal;
            for (int32_t z = 0; z < Height; ++z) {
                Maps::TileRef tile = (*area.TileData)(x, y, z);
                tile.AreaType = Maps::AreaType::SocialHub;
                tile.MapAreaId = HubMapAreaId;
            }
        }
    }
    map->InitRegionalPlaceObjectAlgorithm();
    // The context gets a bare pointer and the manager stays the owner. Moving the map into the
    // member keeps its address, so the pointer remains good until OnDestroy withdraws it.
    GameContext::SetCurrentMap(map.get());
    _socialHubMap = std::move(map);
}

void SocialHubManager::Temp_SetTileOccupied() {
    if (Map* map = _socialHubMap.get())
        Home::PlaceStaticBuildings(*map, StaticBuildings, Maps::AreaType::SocialHub);
}

void SocialHubManager::SetupGridGraph() {
    auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene());
    Map* hub = _socialHubMap.get();
    if (!system || !hub) {
        loom::Log::Warning("SocialHubManager.SetupGridGraph: no path-finding object or hub map in the scene");
        return;
    }
    loom::pathfinding::GridGraph* graph = system->gridGraph();
    // A graph that the scene already has keeps its other settings; only one added here is
    // configured from scratch. Size and centre are set in both cases.
    if (!graph) {
        graph = system->AddGridGraph();
        Maps::SetupAStarStep::ConfigureGrid(*graph, hub->MainArea());
    }
    // Two nodes per floor tile in each direction, the border not counted: a floor of 20 by 10 gets
    // 40 by 20 nodes.
    graph->SetDimensions(2 * Width, 2 * Depth, GridNodeSize);
    const Maps::MapAreaData& area = hub->MainArea();
    // Centres the grid on the middle tile of the floor. If the map does not hold that tile, the
    // graph keeps the centre it had.
    if (area.TileData->Contains(Width / 2, Depth / 2, 0))
        graph->SetCenter((*area.TileData)(Width / 2, Depth / 2, 0).WorldPosition);
    const auto scanStart = std::chrono::steady_clock::now();
    // The scan comes first, because the work item queued below sets the walkability of the nodes
    // from the hub map, and that needs the nodes to be in place.
    system->Scan(*graph);
    loom::Log::Info(loom::Format("SocialHub Grid graph scanned! Time elapsed: {0}s",
                                 Maps::SecondsText(SecondsSince(scanStart))));
    // The work item may run after the scene has gone, so it holds a handle instead of this, and
    // checks both the manager and its map before it touches them.
    loom::Handle<SocialHubManager> self(this);
    system->AddWorkItem([graph, self] {
        if (!self || !self->_socialHubMap) return;
        const auto start = std::chrono::steady_clock::now();
        Maps::SetupAStarStep::SetUpWalkableNodes(*graph, *self->_socialHubMap, HubMapAreaId);
        loom::Log::Info(loom::Format("HomeSpace Walkable nodes for grid graph {0} setup! Time elapsed: {1}s",
                                     static_cast<int32_t>(HubMapAreaId),
                                     Maps::SecondsText(SecondsSince(start))));
    });
}

// The keys are plain texts that the home-space screen has to use in exactly this spelling; the
// compiler will not notice a mismatch.
void SocialHubManager::SetupMobileUI(ViewInfo& viewInfo) const {
    viewInfo["movementJoystick"] = _mobileJoystick.Get();
    viewInfo["switchGunButton"] = _switchGunButton.Get();
    viewInfo["backpackButton"] = _backpackButton.Get();
    viewInfo["useItemButton"] = _useItemButton.Get();
    viewInfo["shootButton"] = _shootButton.Get();
    viewInfo["dashButton"] = _dashButton.Get();
    viewInfo["settingButton"] = _settingButton.Get();
    viewInfo["emoteButton"] = _emoteButton.Get();
}

loom::Routine SocialHubManager::SpawnPlayerCoroutine() {
    if (!playerManager) co_return;
    loom::net::NetworkRunner* runner = playerManager->runner();
    Agents::PlayerSpawner* spawner = runner ? Agents::PlayerSpawner::Of(*runner) : nullptr;
    if (!spawner) co_return;
    // An empty template name leaves the spawner with the prefab it already has.
    if (!playerTemplate.empty()) spawner->_playerPrefab = playerTemplate;
    loom::net::NetworkObject* player = spawner->SpawnPlayer(*runner, runner->localPlayer());
    if (player) {
        // Without a spawn point in the scene the player starts at the manager's own position.
        const loom::Vector3 at = spawnPoint ? spawnPoint->position() : transform()->position();
        player->transform()->SetPosition(at);
        // The networked body would pull its old position back on the next tick.
        if (auto* networked = player->gameObject()->GetComponent<loom::net::NetworkTransform>())
            networked->Teleport({at.x, at.y});
        // Done after the move, so that the camera takes up the player at the spawn point and not
        // where the object first appeared.
        if (auto* camera = VirtualCamera::Instance()) camera->InitWithTarget(player->transform());
    }
    // This peer's hub identity, its own input authority: the agent's names
    // and state record, on every peer that holds it.
    if (loom::TemplateRegistry::Instance().Has(kSocialHubPlayerTemplate)) {
        // The local player is passed as the input authority, and that is the key under which
        // OnSocialHubPlayerSpawned files the avatar. The callback prepares the avatar as part of
        // the spawn.
        runner->Spawn(kSocialHubPlayerTemplate, {}, loom::Quaternion::identity(), runner->localPlayer(),
                      [](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                          if (auto* avatar = object.gameObject()->GetComponent<SocialHubPlayer>())
                              avatar->OnBeforeSpawn();
                      });
    }
    // Leaves the spawned objects one frame before the quest and dialogue step begins.
    co_await loom::NextFrame();
}

// Makes one energy call and then starts the poll that repeats it. A player who has not reached the
// GetDrawGachaTicket state gets neither.
loom::Task<void> SocialHubManager::FetchUpdateEnergy() {
    if (OnboardingState() < static_cast<int32_t>(EOnboardingState::GetDrawGachaTicket)) co_return;
    // The manager can be destroyed during any of the waits below, so the handle is checked after
    // each one before a member is touched.
    loom::Handle<SocialHubManager> self(this);
    const Services& s = services;
    auto call = Call(s.fetchUpdateEnergy, [] { return APIs::APIManager::FetchUpdateEnergy(); });
    co_await call;
    if (!self) co_return;
    // A poll left from an earlier call is stopped first, so that two of them do not run side by
    // side.
    if (_updateEnergyCoroutine) {
        co_await loom::NextFrame();
        if (!self) co_return;
        StopCoroutine(_updateEnergyCoroutine);
        _updateEnergyCoroutine = {};
    }
    co_await loom::NextFrame();
    if (!self) co_return;
    _updateEnergyCoroutine =
        StartCoroutine(UpdateEnergyCoroutine(), "SocialHubManager.UpdateEnergyCoroutine");
}

// Makes one pass of the poll and tells whether it called the backend. The services table can
// replace both the call and the clock.
loom::Task<bool> SocialHubManager::UpdateEnergyOnce() {
    const Services& s = services;
    const int64_t now =
        s.unixNowMilliseconds ? s.unixNowMilliseconds() : loom::DateTime::UnixNowMilliseconds();
    loom::Handle<SocialHubManager> self(this);
    auto pass = _energyPoll.Once(loom::Handle<loom::Component>(this), s.fetchUpdateEnergy, now);
    const Home::EnergyPoll::Outcome outcome = co_await pass;
    // Announced only when the stamp moved, so a pass that brought nothing new stays quiet. The
    // handle is asked because the manager may have gone during the call.
    if (outcome == Home::EnergyPoll::Outcome::CalledStampMoved && self) {
        if (IMessageHub* hub = Hub()) hub->Publish(UpdateEnergyEvent{});
    }
    co_return outcome != Home::EnergyPoll::Outcome::NotCalled;
}

// Waits a second after a pass has ended, not after it began, so passes do not overlap: one that
// takes 3 seconds puts the next start about 4 seconds after its own. The loop has no end of its
// own; a logout, a new FetchUpdateEnergy or OnDestroy stops it.
loom::Routine SocialHubManager::UpdateEnergyCoroutine() {
    loom::WaitForSecondsRealtime second(1.0f);
    while (true) {
        co_await WaitFor(Discard(UpdateEnergyOnce()));
        co_await second;
    }
}

void SocialHubManager::OnDestroy() {
    // Unsubscribed first, so that no event reaches the manager while the rest is being taken down.
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // Ends the energy poll, and also the start routine if the scene closes before it is through.
    StopAllCoroutines();
    if (auto* dialogue = Missions::DialogueSystemUtilities::Manager.get()) {
        // Conversations are stopped before the database goes, since one may still be running on
        // its content. Only a database that this hub added is removed.
        dialogue->StopAllConversations();
        if (_hubDatabaseAdded) dialogue->RemoveDatabase(_hubDatabaseName);
    }
    _hubDatabaseAdded = false;
    // Withdrawn only while it is still this hub's map; a map that another scene has set in the
    // meantime stays.
    if (GameContext::CurrentMap() == _socialHubMap.get()) GameContext::SetCurrentMap(nullptr);
    // Matches the loads in LoadCharacterContent one for one; clearing the list afterwards keeps a
    // handle from being released twice.
    for (const auto& operation : _characterContent)
        MyAddressables::AddressablesManager::Content().Release(operation);
    _characterContent.clear();
}

}  // namespace Quillmoor
