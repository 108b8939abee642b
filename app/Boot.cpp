#include "app/Boot.h"

#include "app/HomeEconomy.h"
#include "app/LinkInstalls.h"
#include "app/ServerLifecycle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/AgentTemplates.h"
#include "agents/Factions.h"
#include "agents/player/InputActionBased.h"
#include "agents/player/InputActionManager.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/SignedInPlayer.h"
#include "agents/revive/AgentReviveControllers.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsProviders.h"
#include "analytics/FPSLoggerManager.h"
#include "backend/client/API.h"
#include "backend/facade/APICharacter.h"
#include "backend/facade/PopupText.h"
#include "backend/links/Neighbours.h"
#include "backend/player/UserRuntimeData.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "campaigns/curse/CurseRoom.h"
#include "campaigns/portals/MapEntryArrival.h"
#include "campaigns/portals/MissionExits.h"
#include "campaigns/roguelike/RoguelikeActions.h"
#include "campaigns/roguelike/RoguelikeManager.h"
#include "campaigns/roguelike/RoguelikePlayerState.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "campaigns/zones/ZoneProgress.h"
#include "combat/buffs/Effects.h"
#include "combat/hits/CollectHits.h"
#include "combat/hits/HitReceivers.h"
#include "core/content/AddressablesManager.h"
#include "core/content/AnalyticsLog.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/VideoService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/LoadingViewLogic.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/CoroutineHelper.h"
#include "core/wiring/RequiredLink.h"
#include "enemies/content/EnemyContent.h"
#include "enemies/npcs/NetNPCManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "home/appearance/CatModels.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/Local_AgentWeaponController.h"
#include "home/appearance/PlayerFairyGUICatSpawner.h"
#include "home/appearance/PlayerMirelData.h"
#include "home/scene/CharacterPanel.h"
#include "home/scene/HomeScene.h"
#include "home/scene/HomeSpaceManager.h"
#include "home/scene/MissionSelectionPanel.h"
#include "home/stations/HomeStations.h"
#include "inventory/HudItemLinks.h"
#include "inventory/InventoryManager.h"
#include "inventory/PlayerItemLinks.h"
#include "inventory/RoundItemLedger.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "missions/DialogueBridges.h"
#include "missions/EscortObjective.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionManager.h"
#include "missions/MissionRoundPlacement.h"
#include "missions/QuestBuildSteps.h"
#include "missions/RoundSteps.h"
#include "missions/SetupSteps.h"
#include "missions/WaveEvents.h"
#include "net/GameHandler.h"
#include "net/MainGameConnectionManager.h"
#include "net/NetworkTemplates.h"
#include "net/PlayerVerification.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScene.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "onboarding/startup/LoginManager.h"
#include "onboarding/startup/Onboarding.h"
#include "onboarding/tutorial/TutorialLoadout.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/TutorialMapPlacement.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/bt/BehaviorComponents.h"
#include "platform/content/Resources.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/http/HttpClient.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/net/NetComponents.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/metrics/AgonesSdk.h"
#include "platform/net/udp/UdpNetwork.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/tilemap/TilemapComponents.h"
#include "platform/ui/UIPackage.h"
#include "shop/ads/AdsRewardsManager.h"
#include "shop/ads/GoogleMobileAdsManager.h"
#include "shop/store/IAPManager.h"
#include "social/chat/ChatManager.h"
#include "social/friends/FriendListLogic.h"
#include "social/hub/SocialHubScene.h"
#include "ui/dialog/DialogPanel.h"
#include "ui/effects/PresentationContent.h"
#include "ui/emotes/EmoteWheel.h"
#include "ui/enquiry/EnquiryForm.h"
#include "ui/home/HomeChatBox.h"
#include "ui/home/HomeFriendPanels.h"
#include "ui/home/HomeProfilePanels.h"
#include "ui/home/HomeQuestTracker.h"
#include "ui/home/HomeRewardPanels.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/home/SableBeansScreen.h"
#include "ui/home/preview/AppearancePreviews.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/Joystick.h"
#include "ui/hud/PopupScreens.h"
#include "ui/hud/QuestTracker.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/inventory/InventoryToolbar.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/loadout/EquipWeaponPanelViewLogic.h"
#include "ui/loadout/ItemTooltipLink.h"
#include "ui/missions/MissionScreenServices.h"
#include "ui/missions/QuickMatchPanel.h"
#include "ui/missions/ResultPanel.h"
#include "ui/onboarding/OnboardingScreens.h"
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"
#include "ui/particles/ParticleManager.h"
#include "ui/popups/OverlayPopups.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/shop/AchievementViewLogic.h"
#include "ui/shop/GachaStationViewLogic.h"
#include "ui/shop/ShopViewLogic.h"
#include "ui/social/MailBoxViewLogic.h"
#include "ui/social/NewsScreen.h"
#include "ui/social/ScreenFriendPanels.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/AgentDataLoading.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/AgentSkillController.h"
#include "weapons/stats/RuntimeLevelService.h"
#include "weapons/telegraph/AimTelegraph.h"

namespace Quillmoor::App {

void RegisterEngineComponents() {
    loom::physics::RegisterComponents();
    loom::tilemap::RegisterComponents();
    loom::animation::RegisterComponents();
    loom::render::RegisterComponents();
    loom::bt::RegisterComponents();
    loom::pathfinding::RegisterComponents();
    loom::net::RegisterComponents();
}

namespace {
// $QUILLMOOR_TEST_CHARACTER_AT, "x,y": the state authority places one test
// character there in every mission scene, a target for trying out shots.
std::optional<loom::Vector3> TestCharacterPosition() {
    const char* text = std::getenv("QUILLMOOR_TEST_CHARACTER_AT");
    if (!text || !*text) return std::nullopt;
    const char* end = text + std::strlen(text);
    float x = 0, y = 0;
    auto [p, ec] = std::from_chars(text, end, x);
    if (ec == std::errc() && p < end && *p == ',') {
        auto [q, ec2] = std::from_chars(p + 1, end, y);
        if (ec2 == std::errc() && q == end && std::isfinite(x) && std::isfinite(y))
            return loom::Vector3{x, y, 2.0f};
    }
    loom::Log::Error(std::string("Quillmoor: QUILLMOOR_TEST_CHARACTER_AT '") + text +
                     "' is not a position such as 1.5,-2; no test character is placed");
    return std::nullopt;
}
}  // namespace

namespace {
// The colours of the art set's palette behind each scene's world.
constexpr loom::Color kStartSceneColor{0.169f, 0.133f, 0.200f, 1.0f};
constexpr loom::Color kHomeSceneColor{0.231f, 0.192f, 0.278f, 1.0f};
constexpr loom::Color kHubSceneColor{0.184f, 0.290f, 0.361f, 1.0f};
// The home space and the hub are seen closer than a mission's map, so the
// cats there are large enough to read.
constexpr float kWalkingSceneViewSize = 4.5f;
}  // namespace

void RegisterScenes() {
    // The map and mission kinds the content's documents and templates name:
    // the common bundle loads them at sign-in, long before any round.
    Maps::RegisterMapTypes();
    Missions::RegisterMissionTypes();
    // The buff definitions the agent data manager lists refer to effect kinds.
    RegisterBuffAssetTypes();
    // Weapon definitions are read whole, with the weapons layer's fields.
    Weapons::RegisterWeaponDefinitionTypes();
    // Enemy trees are content assets; the shipped enemies are templates.
    Enemies::RegisterEnemyContentTypes();
    Enemies::RegisterEnemyTemplates();
    // Characters no player drives talk through the round's dialogue bridges.
    Enemies::NpcDialogue::findManager = [] { return Missions::DialogueSystemUtilities::Manager.get(); };
    Enemies::NpcDialogue::findPlayer = [] { return Missions::DialogueSystemUtilities::Player(); };
    Enemies::NpcDialogue::isAnyConversationWithPlayerActive = [] {
        return Missions::DialogueSystemUtilities::IsAnyConversationWithPlayerActive();
    };
    Enemies::NpcDialogue::isInConversationWithPlayer = [](const loom::GameObject* conversant) {
        return Missions::DialogueSystemUtilities::IsInConversationWithPlayer(conversant);
    };
    Enemies::NpcDialogue::closeConversationWithPlayer = [](const loom::GameObject* conversant) {
        Missions::DialogueSystemUtilities::CloseConversationWithPlayer(conversant);
    };
    // The round level-ups and the curse room are built from content templates.
    RoguelikeMode::RegisterRoguelikeTypes();
    Campaigns::RegisterCurseRoomTypes();
    Campaigns::RegisterCampaignChapterTypes();
    RegisterTutorialTypes();
    TutorialLoadout::InstallQuestCompleteHooks();
    // The win sequence fades each player's cat out before the game ends.
    Missions::MissionManager::fadeOutPlayer = Home::FadeOutPlayerCat;
    Campaigns::InstallBossBattleServices();
    // The escort's escape zone and the exit portal.
    Campaigns::RegisterMissionExitTemplates();
    // A portal's players arrive by the linked entry; teleport zones find theirs.
    Campaigns::InstallMapEntryLinks();
    // A mission runner spawns its players through the spawner on its object.
    Networking::RegisterNetworkTemplates(Agents::AddPlayerSpawner);
    auto* engine = loom::Engine::CurrentOrNull();
    if (!engine || engine->scenes().HasScene("GameInit")) return;
    // The boot's own objects are persistent and carry over, so the scene starts
    // empty; the server-side objects of later subsystems are built here.
    // Every shipped scene has a camera, so the window behind the screens shows
    // the scene's colour and the world a player walks in is drawn.
    engine->scenes().RegisterScene("GameInit", [](loom::Scene& scene) {
        if (!Settings::ApplicationSettings::IsDedicatedServer()) PlaceSceneCamera(scene, kStartSceneColor);
    });
    // Scenes of the sessions; their subsystems add their objects.
    // The shared hub every signed-in player lands in, with the mission map
    // behind the mission selection screen (a dedicated server shows none).
    RegisterSocialHubTemplates();
    engine->scenes().RegisterScene(kSocialHubSceneName, [](loom::Scene& scene) {
        BuildSocialHubScene(scene);
        if (!Settings::ApplicationSettings::IsDedicatedServer()) {
            Home::PlaceMissionSelectionMap(scene);
            PlaceGameplayCamera(scene, kHubSceneColor, kWalkingSceneViewSize);
            // The selection's start opens the loadout, whose panel the hub
            // holds as the home space does.
            loom::GameObject::Create("EquipWeapon_Panel", &scene)->AddComponent<Home::EquipWeapon_Panel>();
        }
        // The new player's lessons in the hub: the warrior, the big bone, the shotgun.
        PlaceSocialHubOnboarding(scene);
    });
    engine->scenes().RegisterScene("ChangeSceneHelperScene", [](loom::Scene& scene) {
        if (!Settings::ApplicationSettings::IsDedicatedServer()) PlaceSceneCamera(scene, kStartSceneColor);
    });
    // The player's home space: its floor, stations and the session's player manager.
    Home::RegisterHomeSceneTemplates();
    Home::RegisterEquipWeaponScene();
    engine->scenes().RegisterScene(Home::kHomeSceneName, [](loom::Scene& scene) {
        Home::BuildHomeScene(scene);
        if (!Settings::ApplicationSettings::IsDedicatedServer())
            PlaceGameplayCamera(scene, kHomeSceneColor, kWalkingSceneViewSize);
    });
    engine->scenes().RegisterScene(Home::Preview::kCatsPreviewScene, Home::Preview::BuildCatsPreviewScene);
    engine->scenes().RegisterScene(Home::Preview::kSableBeanPreviewScene,
                                   Home::Preview::BuildSableBeanPreviewScene);
    Agents::RegisterAgentTemplates();
    RegisterPresentationComponents();
    RegisterMissionSelectionPlanetTemplate();
    engine->scenes().RegisterScene("GameScene", [](loom::Scene& scene) {
        Agents::PlaceMissionSceneObjects(scene);
        // The exit portal the quests end through, before the round joins
        // the scene's networked objects to the runner.
        Campaigns::PlaceMissionExit(scene);
        // The round's build places the players (its spawn step) on every peer.
        Missions::PlaceMissionRound(scene);
        if (auto at = TestCharacterPosition()) Agents::PlaceTestCharacter(scene, *at);
        // The minimap, the gameplay camera and the screen effects; a dedicated
        // server shows none of them.
        if (!Settings::ApplicationSettings::IsDedicatedServer()) PlaceMissionPresentationObjects(scene);
        // A dedicated server shows nothing: this line is how its log tells the room reached the mission.
        loom::Log::Info("Quillmoor: the mission scene 'GameScene' is placed");
    });
    // The first tutorial map's lessons: the peer hosting a tutorial game
    // places their manager in the mission scene.
    engine->scenes().sceneLoaded.Connect([](loom::Scene* scene, loom::LoadSceneMode) {
        if (scene && scene->name() == "GameScene") PlaceTutorialMapObjects(*scene);
    });
}

namespace {
// Shipped UI packages from the streaming assets, until content bundles are read.
std::optional<std::string> ReadShippedPackage(const std::string& name, const std::string& extension) {
    auto slash = name.find('/');
    std::string package = slash == std::string::npos ? name : name.substr(0, slash);
    if (package.find("..") != std::string::npos) return std::nullopt;
    std::ifstream in(loom::Application::streamingAssetsPath() + "/ui/" + package + "/" + package + extension);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<loom::Task<void>>& TablesInitialization() {
    static std::optional<loom::Task<void>> task;
    return task;
}
}  // namespace

namespace {
// The network of every runner of this device when a directory address is
// set; it goes with the device.
std::unique_ptr<loom::net::udp::UdpNetwork>& UdpNetwork() {
    static loom::DeviceLocal<std::unique_ptr<loom::net::udp::UdpNetwork>> network;
    return *network;
}

void InstallNetwork() {
    const char* directory = std::getenv("QUILLMOOR_DIRECTORY_URL");
    if (!directory || !*directory) return;
    // With a directory the hub is the shared session of the player's channel.
    Networking::GameHandler::sharedSocialHub = true;
    loom::net::udp::UdpNetworkSettings settings;
    settings.directory.address = directory;
    if (Settings::ApplicationSettings::IsDedicatedServer()) {
        const char* port = std::getenv("QUILLMOOR_SERVER_PORT");
        int value = 0;
        if (port && *port) {
            auto [p, ec] = std::from_chars(port, port + std::strlen(port), value);
            if (ec != std::errc() || *p != '\0' || value < 0 || value > 65535) {
                loom::Log::Error(std::string("Quillmoor: QUILLMOOR_SERVER_PORT '") + port +
                                 "' is not a port; serving on any free port");
                value = 0;
            }
        }
        settings.transport.port = static_cast<uint16_t>(value);
        // In a container the server binds its pod's address and publishes
        // where the players reach it: the address an operator sets, or in a
        // fleet the node's address and the port the fleet gave it.
        if (const char* host = std::getenv("QUILLMOOR_SERVER_HOST"); host && *host)
            settings.transport.bindHost = host;
        if (const char* address = std::getenv("QUILLMOOR_SERVER_ADDRESS"); address && *address) {
            settings.transport.publicAddress = address;
        } else if (const int sidecar = loom::net::AgonesSdk::PortFromEnvironment()) {
            settings.transport.publicAddress = loom::net::AgonesSdk::PublicAddress(sidecar, "game", 5000);
            const auto published = loom::net::udp::ParseAddress(settings.transport.publicAddress);
            // A port passed through as it is (no port set here): the server
            // binds the port the fleet published.
            if (published && value == 0) settings.transport.port = published->address.port;
            if (!published)
                loom::Log::Error(
                    "Quillmoor: the fleet's record has no address for the port 'game'; "
                    "publishing the bound address");
        }
        if (!settings.transport.publicAddress.empty())
            loom::Log::Info("Quillmoor: the server is published at " + settings.transport.publicAddress);
    }
    // An operator measuring over loopback: every process of the round reads
    // the same setting, so each direction of the link goes through it once.
    if (const char* link = std::getenv("QUILLMOOR_NET_LINK"); link && *link) {
        std::string error;
        if (auto parsed = loom::net::udp::ParseSimulatedLink(link, error)) {
            settings.transport.SimulateSending(*parsed);
            loom::Log::Warning(
                std::string("Quillmoor: what this process sends goes through a simulated link: ") + link);
        } else {
            loom::Log::Error("Quillmoor: QUILLMOOR_NET_LINK '" + std::string(link) + "': " + error +
                             "; sending without a simulated link");
        }
    }
    UdpNetwork() = std::make_unique<loom::net::udp::UdpNetwork>(std::move(settings));
    Networking::GameHandler::deviceStart->network = UdpNetwork().get();
    loom::Log::Info(std::string("Quillmoor: sessions run over UDP through the directory ") + directory);
}

// A backend on a private certificate (a staging or test one) is trusted only
// through the CA file this names; without it the system's roots apply.
void InstallBackendTrust() {
    const char* ca = std::getenv("QUILLMOOR_CA_FILE");
    if (!ca || !*ca) return;
    loom::http::Client::Shared().SetCaFile(ca);
    loom::Log::Info(std::string("Quillmoor: HTTPS peers are verified against ") + ca);
}
}  // namespace

namespace {
// The reward cat of the first map's end: its look draws on the agent data's
// sprite catalogues, which nothing before the first map loads; the first
// map's scene has no screen-cat spawner, so the model is made and dressed on
// the process's routine helper.
loom::Task<void> SpawnRewardCat(const CatCharacterSO* cat, std::optional<uint16_t> weapon,
                                Home::PlayerFairyGUICatSpawner::OnCatDisplaySet done) {
    if (AgentDataManager* agents = AgentDataManager::Instance()) {
        try {
            auto loading = agents->LoadAddressablesDataManager();
            co_await loading;
        } catch (const std::exception& e) {
            loom::Log::Error(std::string("Boot: the reward cat is drawn without its look: ") + e.what());
        }
    }
    CoroutineHelper::HelpStartCoroutine(Home::PlayerFairyGUICatSpawner::SpawnScreenCat(
        Home::kScreenCatTemplate, cat, weapon, std::move(done)));
}

// The reward screen's hold on the reward cat model.
class RewardCatDisplay final : public loom::Component, public IRewardCatDisplay {
public:
    LOOM_COMPONENT(RewardCatDisplay)
    loom::Handle<Home::IsoCatDisplay> display;
    void HideCatDisplay(bool hide) override {
        if (display) display->Local_HideCatDisplay(hide);
    }
    void SetAimDirection(float x, float y) override {
        if (!display) return;
        display->_isOverrideDirection = true;
        display->_overrideDirection = {x, y};
        display->Local_ForceSetDirectionIndex(loom::Vector2{x, y});
    }
    void SetAllAnimatorTrigger(const std::string& trigger) override {
        if (display) display->Local_SetAllAnimatorTrigger(trigger);
    }
};

void InstallPlayerLinks() {
    using Agents::PlayerAgent;
    // Screen cat models: the reward cat and the player spawner's.
    Home::InstallCatDisplayLinks();
    Home::RegisterCatModelTemplates();
    TutorialRewardClaimViewLogic::spawnRewardMirel =
        [](const CatCharacterSO* cat, int32_t weaponID,
           std::function<void(loom::GameObject*, IRewardCatDisplay*)> done) {
            std::optional<uint16_t> weapon;
            if (weaponID > 0 && weaponID <= 0xFFFF) weapon = static_cast<uint16_t>(weaponID);
            (void)SpawnRewardCat(cat, weapon, [done](loom::GameObject* model, Home::IsoCatDisplay* display) {
                auto* hold = model->GetComponent<RewardCatDisplay>();
                if (!hold) hold = model->AddComponent<RewardCatDisplay>();
                hold->display = display;
                if (done) done(model, hold);
            });
        };
    // A campaign result shows its chapter's fixed hero.
    MissionScreenServices::Current().campaignHero = [](const std::string& questId) {
        return Campaigns::ChapterHero(questId);
    };
    // The result panels' loot rows show the item's tooltip while touched.
    MissionScreenServices::Current().attachItemTooltip = [](loom::ui::UIObject* button,
                                                            const std::string& itemID) {
        auto* data = DataManager::Instance();
        Loadout::AttachItemTooltip(button,
                                   data ? data->FindItemByID(itemID, ItemReferenceType::ANY) : nullptr,
                                   EViewLogicID::ResultPanel);
    };
    // The result panel's cat: the spawned screen cat, smaller, dressed as the
    // hero with the weapon, then shown facing the viewer with the weapon's pose.
    MissionScreenServices::Current().dressCat = [](loom::GameObject* cat, const CatCharacterSO* hero,
                                                   int32_t weaponID, std::function<void()> onCatDisplaySet) {
        if (!cat) return loom::RoutineHandle{};
        cat->transform()->SetLocalScale(loom::Vector3(0.7f, 0.7f, 0.7f));
        std::optional<uint16_t> weapon;
        if (weaponID > 0 && weaponID <= 0xFFFF) weapon = static_cast<uint16_t>(weaponID);
        auto* weapons = AgentDataManager::Instance();
        const BaseWeaponSO* definition = weapons && weapon ? weapons->GetBaseWeaponSO(*weapon) : nullptr;
        const std::string trigger = definition ? definition->selectCharacterAnimation : std::string();
        return CoroutineHelper::HelpStartCoroutine(Home::PlayerFairyGUICatSpawner::DressScreenCat(
            cat, hero, weapon, [onCatDisplaySet, trigger](loom::GameObject*, Home::IsoCatDisplay* display) {
                if (onCatDisplaySet) onCatDisplaySet();
                if (!display) return;
                display->Local_HideCatDisplay(false);
                display->_isOverrideDirection = true;
                display->_overrideDirection = {-1.0f, -0.05f};
                display->Local_ForceSetDirectionIndex(loom::Vector2{-1.0f, -0.05f});
                display->Local_SetAllAnimatorTrigger("FadeIn");
                if (!trigger.empty()) display->Local_SetAllAnimatorTrigger(trigger);
            }));
    };
    PlayerAgent::localPlayerData = Agents::SignedInPlayerData;
    PlayerAgent::localControls = PlayerAgent::ControlsSource(&Agents::PlayerInputAction::ReadInstance);
    PlayerAgent::reviveHealthScaling = [] {
        MapScaling* scaling = MapScaling::Instance();
        return scaling ? scaling->GetScaledData(MapScalingDataKey::ReviveHealthScaling) : 1.0f;
    };
    PlayerAgent::onPausePressed = [] { UIToggleMediator::ToggleOn(EUIToggle::GameSettings); };
    // Item use reads this device's inventory; used items ask the local player character.
    Inventory::InstallPlayerItemLinks();
    // In a mission the state authority counts every player's item uses, and
    // credits each collection and its fruit to the players in the room
    // before the round counts it.
    Inventory::InstallRoundItemLedger();
    Missions::GameRoundManager::serverCreditCollection =
        [](loom::net::NetworkRunner& runner, const std::string& kind, const Maps::ResourceDataSO* resource) {
            Inventory::CreditCollectedResource(runner, kind, resource);
        };
    // Each player's round report counts the resources it got, not the room's,
    // and the items of their drops it kept once the quest took its share.
    Missions::GameRoundManager::serverCollectedResources = Inventory::ServerCollectedResources;
    Missions::GameRoundManager::serverCollectedItems = Inventory::ServerCollectedItems;
    // A room going into another round or map also forgets which characters
    // followed the players.
    Agents::RoomResetExtension = [ledgerReset =
                                      Agents::RoomResetExtension](loom::net::NetworkRunner& runner) {
        if (ledgerReset) ledgerReset(runner);
        Enemies::NetNPCManager::Reset();
    };
    Networking::Session::SetDespawnHook([](Networking::Session&) { Enemies::NetNPCManager::Reset(); });
    // The mission screen's use-item button shows the first fruit stack.
    Inventory::InstallHudItemLinks();
    // The round's quest takes its share of collected items; the first map's
    // tutorial empties the toolbar and backpack afterwards.
    Missions::MissionManager::setCollectedItemHook =
        [](std::function<int32_t(const std::string&, int32_t)> hook) {
            // A server's ledger takes the same share for each player.
            Inventory::RoundItemLedger::amountLeftAfterQuest = hook;
            if (Inventory::InventoryManager* inventory = Inventory::InventoryManager::Instance()) {
                if (hook)
                    inventory->SetCollectedItemHook(std::move(hook));
                else
                    inventory->ClearCollectedItemHook();
            }
        };
    // A weapon wave's first selection of a roguelike round may offer the
    // weapons the player holds.
    Missions::SelectWeaponWaveEvent::localWeaponSelectionCount =
        [](loom::net::PlayerRef player) -> std::optional<int32_t> {
        RoguelikeMode::RoguelikePlayerState* state = nullptr;
        if (!RoguelikeMode::RoguelikeManager::TryGetPlayerState(player, state) || !state) return std::nullopt;
        const auto* weapons = state->ActionContext().WeaponState();
        if (!weapons) return std::nullopt;
        return weapons->Local_EnterWeaponSelectionCount();
    };
    // The escort's escape zone: spawned by the server or host; its progress
    // counts the escort's characters.
    Missions::RandomlySpawnEscapeZone::serverSpawnEscapeZone =
        [](const std::string& zoneTemplate, loom::Vector3 position,
           const std::vector<Agents::Agent*>& targets,
           const Missions::RandomlySpawnEscapeZone::ZoneProgressSettings& settings) -> loom::GameObject* {
        loom::net::NetworkRunner* runner = nullptr;
        if (!Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner) ||
            !runner)
            return nullptr;
        const float interval = settings.ProgressInterval;
        auto rates = std::make_shared<std::vector<float>>(settings.ProgressRatePerAgent);
        loom::net::NetworkObject* zone = runner->Spawn(
            zoneTemplate, position, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
            [targets, interval, rates](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                auto* progress = object.gameObject()->GetComponentInChildren<Campaigns::ZoneProgress>();
                if (!progress) return;
                progress->SetupZoneTargetAgents(targets);
                progress->Server_SetupZoneProgress(interval, rates);
            });
        return zone ? zone->gameObject() : nullptr;
    };
    Missions::FirstMapTutorialPostStep::clearInventoryItems = [] {
        if (Inventory::InventoryManager* inventory = Inventory::InventoryManager::Instance())
            inventory->ClearInventoryItems();
    };
    // An advert revive starts (or stacks) the local player's being revived;
    // nothing while this device has no local player.
    AdsRewardsManager::startLocalPlayerBeingRevived =
        &Agents::AgentBeingRevivedController::Network_StartOrStackLocalPlayerBeingRevived;
}
}  // namespace

namespace {
// The device's controls; they hold the input system's actions and go before it.
loom::Handle<loom::GameObject>& PlayerControls() {
    static loom::Handle<loom::GameObject> controls;
    return controls;
}
}  // namespace

void InstallPlayerControls(loom::input::InputSystem& system) {
    const std::string path = loom::Application::streamingAssetsPath() + "/Input/InputActionBased.json";
    std::string error;
    std::unique_ptr<Agents::InputActionBased> actions =
        Agents::InputActionBased::FromFile(system, path, &error);
    if (!actions) {
        loom::Log::Error("Quillmoor: no player controls: " + error);
        return;
    }
    auto* object = loom::GameObject::Create("PlayerInputAction");
    loom::GameObject::DontDestroyOnLoad(object);
    auto* manager = object->AddComponent<Agents::InputActionManager>();
    manager->SetActionAssets(Agents::InputActionManager::AssetList{&actions->asset()});
    manager->EnableInput();
    object->AddComponent<Agents::PlayerInputAction>()->SetActions(std::move(actions));
    PlayerControls() = object;
    RegisterHudTemplates(&system);
}

namespace {

// The mission screen's touches on the local player's aim telegraph.
class HudTelegraph final : public ISkillTelegraph {
public:
    Weapons::AimTelegraph* target = nullptr;
    void OnTouchStart(ESkillType type) override {
        if (target) target->Local_UpdateTelegraph_OnTouchStart(type);
    }
    void OnTouchMove(ESkillType type, float x, float y, float maxRadius) override {
        if (target) target->Local_UpdateTelegraph_OnTouchMove(type, {x, y}, maxRadius);
    }
    void OnTouchEnd(ESkillType) override {
        if (target) target->Local_UpdateTelegraph_OnTouchEnd();
    }
};

// The gear skills a round loads before it starts: the data manager's, each
// behind one adapter kept for the process (a step may still await it).
class GearSkillCatalogue final : public Missions::IGearSkillCatalogue {
public:
    std::vector<Missions::IGearSkillAssets*> GetAllGearSkillSOs() override {
        std::vector<Missions::IGearSkillAssets*> list;
        for (const Weapons::GearSkillSO* full : Weapons::GearSkillSO::All()) {
            if (!full) {
                list.push_back(nullptr);
                continue;
            }
            auto& adapter = _adapters[full];
            if (!adapter) adapter = std::make_unique<Assets>(full);
            list.push_back(adapter.get());
        }
        return list;
    }

private:
    struct Assets final : Missions::IGearSkillAssets {
        explicit Assets(const Weapons::GearSkillSO* s) : skill(s) {}
        loom::Task<void> Local_LoadAddressableAssetsAsync() override {
            return skill->Local_LoadAddressableAssetsAsync();
        }
        const Weapons::GearSkillSO* skill;
    };
    std::map<const Weapons::GearSkillSO*, std::unique_ptr<Assets>> _adapters;
};

ISkillTelegraph* LocalPlayerTelegraph() {
    static HudTelegraph adapter;
    auto* local =
        Agents::PlayerManager::HasInstance()
            ? dynamic_cast<Agents::PlayerAgent*>(Agents::PlayerManager::Instance()->LocalPlayer.Get())
            : nullptr;
    adapter.target = local ? local->GetComponent<Weapons::AimTelegraph>() : nullptr;
    return adapter.target ? &adapter : nullptr;
}

}  // namespace

namespace {

// The current boss battle's clip on the main video service. A clip's length
// comes with its content; the popup waits for the service either way.
class BossBattleCutsceneVideo final : public IBossCutsceneVideo {
public:
    explicit BossBattleCutsceneVideo(const std::string& clipName)
        : _clip(std::make_shared<loom::video::VideoClip>()) {
        _clip->name = clipName;
    }
    const std::string& clipName() const { return _clip->name; }
    void Prepare(std::function<void()> onPrepared) override { PrepareThen(_clip, std::move(onPrepared)); }
    void Play(std::function<void()> onEnded) override {
        std::shared_ptr<VideoService> service = VideoService::MainVideoService.Get();
        if (service)
            service->PlayVideo(std::move(onEnded), false);
        else if (onEnded)
            onEnded();  // no video service: the popup must not wait forever
    }

private:
    static loom::Task<void> PrepareThen(std::shared_ptr<loom::video::VideoClip> clip,
                                        std::function<void()> done) {
        std::shared_ptr<VideoService> service = VideoService::MainVideoService.Get();
        if (service) {
            auto preparing = service->PrepareVideoCoroutine(clip);
            co_await preparing;
        }
        if (done) done();
    }
    std::shared_ptr<loom::video::VideoClip> _clip;
};

// Kept per device: the popup holds the video by pointer while it plays.
loom::DeviceValue<std::unique_ptr<BossBattleCutsceneVideo>> bossCutsceneVideo;

BossCutsceneViewLogic::Cutscene CurrentBossCutscene() {
    BossCutsceneViewLogic::Cutscene cutscene;
    auto* battle = Campaigns::BossBattleManager::Instance();
    if (!battle) return cutscene;
    cutscene.animation = static_cast<EBossCutsceneAnimation>(battle->FairyGUIBossCutscene());
    if (!battle->BossCutscene().empty()) {
        auto& video = bossCutsceneVideo.Get();
        if (!video || video->clipName() != battle->BossCutscene())
            video = std::make_unique<BossBattleCutsceneVideo>(battle->BossCutscene());
        cutscene.video = video.get();
    }
    return cutscene;
}

}  // namespace

namespace {

// The quick-match panel in the home space's widget slot.
class QuickMatchWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic&, loom::ui::UIComponent* phoneView) override {
        auto* hub = MessageHubSingleton::Instance();
        _panel = UI_QuickMatchPanel::OpenOnHomeSpace(phoneView, hub ? &hub->GetMessageHub() : nullptr);
    }
    void Release(HomeSpaceViewLogic&) override { _panel.reset(); }
    void OnUpdateFrame() override {
        if (_panel) _panel->OnUpdateFrame();
    }
    void TryStartQuickMatch(const std::string& roomName) override {
        if (_panel) (void)_panel->TryStartQuickMatchAsync(roomName);
    }

private:
    std::unique_ptr<UI_QuickMatchPanel> _panel;
};

// The dialogue panel in the home space's widget slot.
class DialogWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        if (!phoneView) return;
        if (auto panel = UI_Dialog::Of(phoneView->GetChild("Dialog")))
            panel->Init(screen.tokens(), screen.hub());
    }
    void Release(HomeSpaceViewLogic&) override {}
};

}  // namespace

namespace {
// The operator's log level, $QUILLMOOR_LOG_LEVEL: a device writes the game's
// errors only, a dedicated server its warnings and the engine's information
// too, so its health shows. A level that is set moves the engine log's
// threshold with the game's.
void InstallLogLevel() {
    const bool server = Settings::ApplicationSettings::IsDedicatedServer();
    ELogThreshold level = server ? ELogThreshold::Info : ELogThreshold::Error;
    const char* text = std::getenv("QUILLMOOR_LOG_LEVEL");
    if (text && *text) {
        if (auto parsed = ParseLogThreshold(text)) {
            level = *parsed;
            loom::Log::SetStderrMinimumLevel(level == ELogThreshold::Error     ? loom::LogLevel::Error
                                             : level == ELogThreshold::Warning ? loom::LogLevel::Warning
                                                                               : loom::LogLevel::Info);
        } else {
            loom::Log::Error(std::string("Quillmoor: QUILLMOOR_LOG_LEVEL '") + text +
                             "' is not one of error, warning, info, verbose; logging at " + ToString(level));
        }
    }
    Logger::SetThreshold(level);
    if (server) LogServerStart();
}
}  // namespace

namespace {
// $QUILLMOOR_ICON_HOSTS: the hosts (comma-separated) whose pictures a peer
// takes as other players' icons, over verified HTTPS only; none listed, no
// icon is fetched.
void InstallIconHosts() {
    const char* text = std::getenv("QUILLMOOR_ICON_HOSTS");
    std::vector<std::string> hosts;
    const std::string list = text ? text : "";
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string host = list.substr(start, comma - start);
        host.erase(0, host.find_first_not_of(" \t"));
        host.erase(host.find_last_not_of(" \t") + 1);
        if (!host.empty()) hosts.push_back(std::move(host));
        start = comma + 1;
    }
    Networking::RoomPlayer::trustedIconHosts = std::move(hosts);
}
}  // namespace

void InstallBootLinks() {
    auto& links = GameInit::links();
    InstallLogLevel();
    InstallIconHosts();
    // A dedicated server seats a player only as the account of the join
    // ticket its Connect carries, redeemed with the server's key; a device's
    // rooms seat whoever connects.
    Networking::GameHandler::deviceStart->connectVerifier =
        Settings::ApplicationSettings::IsDedicatedServer() ? std::make_shared<Networking::AccountVerifier>()
                                                           : nullptr;
    InstallPlayerLinks();
    // The screens' onboarding hooks reach the social hub's onboarding.
    SocialHubOnboardingScreens::Install();
    // The level of a mission map's enemies: the valor level of the map's enemy waves.
    Weapons::Service::RuntimeLevelService::missionWaveValorLevel = Maps::MissionWaveValorLevel;
    // Hits: default damage records for hits without a projectile, and the
    // players' hitbox receivers.
    Core::Projectiles::InstallDefaultDamageRecords();
    Core::Projectiles::InstallPlayerHitboxReceivers();
    Core::Projectiles::InstallTestCharacterHitReceivers();
    // The players' weapon controller and services.
    Weapons::InstallPlayerWeaponController();
    // Their skill controller beside the weapons (the same words on every peer).
    Weapons::InstallPlayerSkillController();
    // Their emotes and status texts (the same on every peer); the HUD's
    // emote wheel and full-screen minimap.
    InstallPlayerPresentation();
    InstallPresentationHudWidgets();
    InstallOverlayPopups();
    InstallQuestTrackerHudWidget();
    InstallHomeQuestTracker();
    InstallInRoundHudWidgets();
    // The HUD's buttons drive the local player's aim telegraph.
    HudServices::Current().telegraph = [] { return LocalPlayerTelegraph(); };
    // The boss cutscene popup plays what the current boss battle holds.
    BossCutsceneViewLogic::currentCutscene = CurrentBossCutscene;
    static GearSkillCatalogue gearSkills;
    Missions::IGearSkillCatalogue::Current = &gearSkills;
    // The collection gun's hits on collectables.
    Core::Projectiles::CollectHits::Install();
    using Analytics::AnalyticsManager;
    links.forceLogEvent = [](const std::string& key) { AnalyticsManager::ForceLogEvent(key); };
    AnalyticsLog::forceLogEvent = [](const std::string& key) { AnalyticsManager::ForceLogEvent(key); };
    AnalyticsLog::forceLogEventWithParameter = [](const std::string& key, const std::string& name,
                                                  const std::string& value) {
        AnalyticsManager::ForceLogEvent(key, name, value);
    };
    LoadingViewLogic::tutorialRewardClaimAPICheckStart = [] {
        return AnalyticsManager::TutorialRewardClaimAPICheckStart();
    };
    APIs::Neighbours().serverAPIStage = [] {
        return std::optional<std::string>(AnalyticsManager::ServerAPIStage());
    };
    APIs::Neighbours().serverAPIStageKey = [] {
        return std::optional<std::string>(AnalyticsManager::ServerAPIStageKey());
    };
    // Before the first scene, as the service asks.
    Analytics::JsonAnalyticsProvider::SuperEarlyIndependentInitAnalytic();
    links.initAPI = [](const std::string& gameVersion, const std::string& buildKey) {
        APIs::API::SetGameVersion(gameVersion);
        APIs::API::SetBuildKey(buildKey);
    };
    links.enableIgnoreBackend = [] { APIs::API::EnableIgnoreBackend(APIs::EIgnoreBackendSource::GameInit); };
    links.initUserRuntimeData = [] { UIService::SetUserRuntimeData(UserRuntimeData::Initialize()); };
    InstallNetwork();
    InstallBackendTrust();
    // The agent data manager's load reads the heroes' base data from the backend.
    APIs::InstallCharacterBaseDataSource();
    Networking::MainGameConnectionManager::mapProfileName = [](const MapDataSO& map) {
        auto* profile = Maps::ProfileOf(map);
        return profile ? profile->mapName : std::string();
    };
    links.localizationTablesReady = [] {
        auto& task = TablesInitialization();
        if (!task) task = loom::localization::LocalizationSettings::Instance().InitializationOperation();
        return task->IsCompleted();
    };
    links.localizationInit = [](IMessageHub* hub) {
        if (auto* manager = Localization::LocalizationManager::Instance()) manager->Init(hub);
    };
    APIs::PopupText::lookup = [](const std::string& table, const std::string& key) {
        return Localization::LocalizationData::GetLocaleString(table, key);
    };
    loom::ui::UIPackage::SetContentRoot(loom::Application::streamingAssetsPath());
    PackageManager::SetBundleLoadFunc(ReadShippedPackage);
    InstallOnboardingLinks();
    RegisterOnboardingScreens();
    RegisterHudScreens();
    RegisterMissionScreens();
    RegisterAchievementScreen();
    RegisterShopScreen();
    RegisterGachaStationScreen();
    Loadout::RegisterEquipWeaponPanelScreen();
    InventoryUI::InstallInventoryScreens();
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::QuickMatch, std::make_shared<QuickMatchWidget>());
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::Dialog, std::make_shared<DialogWidget>());
    UI_Dialog::InstallHudWidget();
    // A cat or weapon change on the loadout screens re-initialises the local player.
    Loadout::LocalCatHooks::reinitialiseCat = [](const CatCharacterSO& cat) {
        auto* data = UserRuntimeData::Instance.get();
        const auto* character = data ? data->playerProfile.CurrentCatCharacter() : nullptr;
        const auto stats =
            character && character->stats ? *character->stats : APIInventorySchemaV2::InvCharacterStats{};
        for (Agents::Agent* agent : Agents::AgentManager::GetAlivePlayerAgents()) {
            auto* player = dynamic_cast<Agents::PlayerAgent*>(agent);
            if (!player || !player->HasInputAuthority()) continue;
            player->InitCatCharacterStatAndSkill(&cat, stats.strength, stats.tech, stats.occult,
                                                 stats.agility, stats.vitality, stats.resilience);
            Home::ApplyCatLook(*player, cat);
            // The new cat holds the weapon it was showing.
            if (auto* weapons =
                    player->gameObject()->GetComponentInChildren<Home::Local_AgentWeaponController>();
                weapons && !weapons->ActiveWeapon().IsEmpty())
                weapons->Local_SetActiveWeaponAndUpdateVisuals(
                    static_cast<uint16_t>(weapons->ActiveWeapon()._baseWeaponID));
        }
    };
    // A chapter's hero dresses the local player's cat the same way.
    Campaigns::ChapterFrame::applyCatLook = [](Agents::Agent& agent, const CatCharacterSO& cat) {
        if (auto* player = dynamic_cast<Agents::PlayerAgent*>(&agent)) Home::ApplyCatLook(*player, cat);
    };
    // A chapter's teleport fades the local player's held weapon with its cat.
    Campaigns::ChapterFrame::fadeWeaponDisplay = [](Agents::Agent& agent, bool fadeIn) {
        auto* player = dynamic_cast<Agents::PlayerAgent*>(&agent);
        auto* display = player ? dynamic_cast<Home::IsoCatDisplay*>(player->CatDisplay()) : nullptr;
        if (!display) return;
        if (fadeIn)
            display->Local_FadeInWeaponDisplay();
        else
            display->Local_FadeOutWeaponDisplay();
    };
    Loadout::LocalCatHooks::reinitialiseWeapons = [] {
        for (Agents::Agent* agent : Agents::AgentManager::GetAlivePlayerAgents()) {
            auto* player = dynamic_cast<Agents::PlayerAgent*>(agent);
            if (player && player->HasInputAuthority())
                player->InitWeaponAndGearComponentsFromCurrentWeaponSet();
        }
    };
    // The run's one store connection; a release build carries no store, and
    // the dedicated server sells nothing.
    if (!Settings::ApplicationSettings::IsDedicatedServer()) {
        auto* catalog = loom::content::Resources::Load(IAPManager::CatalogResource);
        IAPManager::Create(IAPManager::MakePlatformStore(catalog ? catalog->text : std::string()))->Start();
    }
    RegisterMailBoxScreen();
    RegisterNewsScreens();
    RegisterSettingsScreens();
    // The loading screen closes itself once the game reports its load done.
    RegisterLoadingScreens();
    RegisterLoadingScreenDesigns();
    RegisterEnquiryScreen();
    // The settings' account page signs in through the onboarding's manager;
    // its failures arrive as the manager's own event.
    SettingsServices::Current().signInExternal = [](std::function<void(const std::string*)> done) {
        LoginManager::SignInGoogle([done](const SignInResult& result) { done(&result.idToken); });
    };
    SettingsServices::Current().signOutExternal = [] { LoginManager::SignOutGoogle(); };
    InstallAdvertSettings();
    links.chatInitInstance = [] { ChatManager::InitInstance(); };
    links.loadAgentData = [] {
        Weapons::LoadAgentDataManagerAsync(MyAddressables::AddressablesManager::Content());
        // The map catalogue the mission selection and every round look
        // missions up in; held for the run, by each device of the process.
        static loom::DeviceLocal<std::optional<loom::content::Operation<MapListSO*>>> mapLists;
        auto& mapList = *mapLists;
        if (!mapList)
            mapList = MyAddressables::AddressablesManager::Content().LoadAssetAsync<MapListSO>(
                std::string(Missions::kMapListAsset));
    };
    RegisterFriendListLogic();
    // The team room's friend panels.
    InstallTeamRoomFriendPanels();
    RegisterHomeSpaceScreen();
    RegisterSableBeansScreen();
    InstallHomeProfilePanels();
    InstallHomeRewardPanels();
    // The home space's friend panels and invitation cards.
    InstallHomeFriendPanels();
    // The home space's chat box and its join links.
    InstallHomeChatBox();
    Home::HomeSpaceManager::services->stopAllConversations = [] {
        if (auto* dialogue = Missions::DialogueSystemUtilities::Manager.get())
            dialogue->StopAllConversations();
    };
    InstallRequiredLinks();
}

GameInit* CreateInitialScene() {
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    // The services host, with the factions of the design.
    auto* services = loom::GameObject::Create("Global");
    auto* factions = services->AddComponent<Agents::FactionManager>();
    factions->SetDesignTimeFactions(Agents::ShippedDesignTimeFactions());
    services->AddComponent<Global>(factions);
    auto* hub = loom::GameObject::Create("MessageHub")->AddComponent<MessageHubSingleton>();
    hub->gameObject()->AddComponent<CoroutineHelper>();
    loom::GameObject::Create("AddressablesManager")->AddComponent<MyAddressables::AddressablesManager>();
    // Filled once the content is up (the boot's loadAgentData link).
    Weapons::CreateAgentDataManager();
    // The map catalogue's holder, read by the mission selection before any round.
    loom::GameObject::Create("MapDataManager")->AddComponent<MapDataManager>()->_mapList =
        AssetRef<MapListSO>(std::string(Missions::kMapListAsset));
    loom::GameObject::Create("ChatManager")->AddComponent<ChatManager>();
    GameInit::links().gameHandler =
        loom::GameObject::Create("GameHandler")->AddComponent<Networking::GameHandler>();
    // The providers sit on children of the manager's object, which finds them
    // when it is created.
    auto* analytics = loom::GameObject::Create("AnalyticsManager");
    auto child = [analytics](const char* name) {
        auto* object = loom::GameObject::Create(name);
        object->transform()->SetParent(analytics->transform());
        return object;
    };
    child("ParameterAnalytics")->AddComponent<Analytics::ParameterAnalyticsProvider>();
    child("JsonAnalytics")->AddComponent<Analytics::JsonAnalyticsProvider>();
    child("ActivationAnalytics")->AddComponent<Analytics::ActivationAnalyticsProvider>();
    child("Adverts")->AddComponent<GoogleMobileAdsManager>();
    analytics->AddComponent<Analytics::AnalyticsManager>();
    analytics->AddComponent<Analytics::FPSLoggerManager>();
    auto* boot = loom::GameObject::Create("GameInit");
    boot->AddComponent<Localization::LocalizationManager>();
    // The screens' effects and materials outlast scene loads on objects of their own.
    auto* particles = loom::GameObject::Create("ParticleManager")->AddComponent<ParticleManager>();
    if (!particles->LoadTemplates(loom::Application::streamingAssetsPath() + "/Templates/UIParticles.json"))
        loom::Log::Error("Boot: the screens' particle templates were refused");
    auto* materials = loom::GameObject::Create("MaterialManager")->AddComponent<MaterialManager>();
    materials->LoadMaterials(loom::Application::streamingAssetsPath() + "/Data/UIMaterials.json");
    auto* init = boot->AddComponent<GameInit>();
    PlaceHomeEconomy(*init);
    init->particleManager = particles;
    init->_buildKey = QUILLMOOR_BUILD_KEY;
    return init;
}

GameInit* Boot() {
    RegisterEngineComponents();
    Maps::RegisterMapTypes();
    Missions::RegisterMissionTypes();
    RegisterScenes();
    InstallBootLinks();
    return CreateInitialScene();
}

int CheckWiring() {
    const bool server = Settings::ApplicationSettings::IsDedicatedServer();
    const Wiring::Road road = server ? Wiring::Road::Server : Wiring::Road::Device;
    const std::string roadName = Wiring::ToString(road);
    const auto unset = Wiring::UnsetAtBoot(road);
    if (unset.empty()) {
        size_t needed = 0;
        for (const Wiring::Link* link : Wiring::AllLinks())
            if (!link->isSlot() && link->roads().Has(road)) ++needed;
        loom::Log::Info("Quillmoor: the " + roadName + " road's boot installs all " + std::to_string(needed) +
                        " links it needs");
        return 0;
    }
    loom::Log::Error("Quillmoor: the " + roadName + " road's boot leaves " + std::to_string(unset.size()) +
                     " required links unset:\n" + Wiring::Describe(unset));
    return 1;
}

void Shutdown() {
    // The hub's onboarding overlays listen to the dialogue system, which goes
    // with the scenes when the engine ends: they go before it.
    SocialHubOnboardingScreens::DestroyInstance();
    if (loom::GameObject* controls = PlayerControls().Get()) {
        controls->GetComponent<Agents::InputActionManager>()->SetActionAssets(
            Agents::InputActionManager::AssetList{});
        controls->GetComponent<Agents::PlayerInputAction>()->SetActions(nullptr);
        loom::Object::Destroy(controls);
    }
    PlayerControls() = {};
    // The on-screen sticks drive the controls' input system.
    UnregisterHudTemplates();
    Networking::GameHandler::deviceStart->network = nullptr;
    Networking::GameHandler::deviceStart->connectVerifier = nullptr;
    GameInit::links().gameHandler = nullptr;
    TablesInitialization().reset();
    APIs::PopupText::lookup = nullptr;
    UIService::Shutdown();
    UserRuntimeData::Shutdown();
}

}  // namespace Quillmoor::App
