#pragma once
// The social hub scene's manager: when the scene loads it refreshes the
// player's data (local caches while fresh), loads the data assets, fetches the
// random players who walk the hub as visitor cats, waits for the scene's
// networked player manager, builds the hub's floor and path-finding grid,
// spawns the local player, starts the warrior, the onboarding steps and the
// visitors, announces that loading is complete and opens the home-space
// screen over the hub. While it lives it files the hub avatars by player
// (`SocialHubPlayers`), keeps the player's energy up to date and follows the
// hub camera switch.
//
// Main thread only; the routines interleave at their waiting points.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "home/scene/EnergyPoll.h"
#include "home/scene/HomeSpaceManager.h"
#include "platform/content/Operation.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace loom::tilemap {
class Grid;
}
namespace loom::render {
class Camera;
}
namespace loom::net {
class NetworkRunner;
}
namespace Quillmoor::Maps {
class Map;
}
namespace Quillmoor::Agents {
class PlayerManager;
}
namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor {

class ISocialHubTutorial;
class SocialHubAIPlayerSpawner;
class SocialHubNPCSpawner;

class SocialHubManager final : public loom::Component {
public:
    LOOM_COMPONENT(SocialHubManager)
    using StaticBuilding = Home::StaticBuilding;
    using InventoryType = APIInventorySchemaV2::InventoryType;

    static constexpr float GridNodeSize = 0.35355338f;  // a quarter of √2
    static constexpr uint8_t HubMapAreaId = 255;
    // How long the start waits for the profile and the player manager.
    static constexpr double StartWaitSeconds = 30.0;

    // What the start routine awaits and the energy poll calls; an unset entry
    // is the real backend facade, data manager or system.
    struct Services {
        std::function<loom::Task<void>()> fetchGameDataLastUpdate;
        std::function<loom::Task<void>()> loadDataManager;
        std::function<loom::Task<void>()> loadAgentDataManager;
        std::function<loom::Task<void>()> fetchRandomPlayers;
        std::function<loom::Task<void>()> fetchGameConfig;
        std::function<loom::Task<void>()> fetchGameProfile;
        std::function<loom::Task<void>(std::vector<InventoryType>)> fetchInventoryData;
        std::function<loom::Task<void>()> fetchDailyBonusData;
        std::function<loom::Task<void>()> fetchUpdateEnergy;
        std::function<void()> setupRegion;
        std::function<void()> fetchMapDrop;
        std::function<int64_t()> unixNowMilliseconds;
        // The onboarding coordinator's two calls; unset: the scene's
        // `_socialHubTutorialManager`, nothing without one.
        std::function<loom::Routine()> tutorialInit;
        std::function<void()> tutorialPostInit;
        // The hub's mission station; unset: the scene's mission selection map.
        std::function<void()> missionSelectionInit;
    };
    static inline loom::DeviceValue<Services> services;

    SocialHubManager();
    ~SocialHubManager() override;

    // Scene data.
    int32_t Width = 20;
    int32_t Depth = 16;
    int32_t Height = 2;
    loom::Handle<loom::tilemap::Grid> grid;
    loom::Handle<loom::Component> _socialHubStageCamera;
    loom::Handle<Agents::PlayerManager> playerManager;
    loom::Handle<SocialHubAIPlayerSpawner> _socialHubAIPlayerSpawner;
    loom::Handle<SocialHubNPCSpawner> _socialHubNPCSpawner;
    // The onboarding steps (a component that is an `ISocialHubTutorial`).
    loom::Handle<loom::Component> _socialHubTutorialManager;
    // The hub's quests and its dialogue database (a content key).
    loom::Handle<Missions::MissionManager> _missionManager;
    std::string _socialHubDialogueDatabase;
    loom::Handle<loom::Transform> spawnPoint;
    loom::Handle<loom::GameObject> _mobileJoystick, _switchGunButton, _backpackButton, _useItemButton,
        _dashButton, _shootButton, _settingButton, _emoteButton;
    std::vector<StaticBuilding> StaticBuildings;
    // What the runner's player spawner places here (empty: its own).
    std::string playerTemplate;
    // Content the hub's characters are built from (definitions, trees,
    // profiles), loaded with the player's data and held while the scene lives.
    std::vector<std::string> characterContent;

    // The hub's map once built; also the current map.
    Maps::Map* SocialHubMap() const { return _socialHubMap.get(); }

    // The inventory types the start fetches given which caches loaded, and
    // whether the parts a save writes back (slot lists, misc block) were read
    // since the sign-in.
    static std::vector<InventoryType> InventoryTypesToFetch(bool charactersCached, bool gearsCached,
                                                            bool resourcesCached,
                                                            bool savedPartsLoaded = true);

    void GenerateSocialHubTileData();
    void Temp_SetTileOccupied();
    void SetupGridGraph();
    void SetupMobileUI(ViewInfo& viewInfo) const;
    // One pass of the energy poll; true when it called the backend.
    loom::Task<bool> UpdateEnergyOnce();
    // The energy refresh at start-up; nothing below onboarding state 8.
    loom::Task<void> FetchUpdateEnergy();

    void OnSocialHubPlayerSpawned(loom::net::NetworkObject* object);
    void OnPlayerLeft(loom::net::PlayerRef player, EGameSessionType type);

    // The start routine reached its end (the screen is open).
    bool isStarted() const { return _isStarted; }
    bool isEnergyRoutineRunning() const { return static_cast<bool>(_updateEnergyCoroutine); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    loom::Routine InitCoroutine();
    loom::Task<void> FetchPlayerProfileAsync();
    void LoadCharacterContent();
    loom::Routine SpawnPlayerCoroutine();
    loom::Routine UpdateEnergyCoroutine();
    void AssignExistingSocialHubPlayers();

    loom::Routine InitQuestAndDialogue();
    ISocialHubTutorial* TutorialManager() const;

    bool _isStarted = false;
    bool _hubDatabaseAdded = false;
    std::string _hubDatabaseName;
    bool _isPlayerSpawned = false;
    TokenList _tokenList;
    std::unique_ptr<Maps::Map> _socialHubMap;
    std::vector<loom::content::AsyncOperation> _characterContent;
    loom::RoutineHandle _updateEnergyCoroutine;
    Home::EnergyPoll _energyPoll;
};

}  // namespace Quillmoor
