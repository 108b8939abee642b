/*
 * Assembles the hub scene from code and registers what is later spawned into it by name.
 * BuildSocialHubScene works from the bottom up: the grid comes first because the points are placed
 * through it, the points come before the spawners that hold them, and the manager comes last
 * because it is handed nearly everything built before. RegisterSocialHubTemplates is a separate
 * step: the scene stores template names only as strings, so the templates must be registered
 * before a spawner uses those names.
 */
#include "social/hub/SocialHubScene.h"

#include "agents/AgentTemplates.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "core/net/SocialHubPlayers.h"
#include "enemies/content/EnemyContent.h"
#include "home/appearance/CatModels.h"
#include "missions/DialogueSystem.h"
#include "missions/MissionManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"
#include "social/hub/SocialHubManager.h"
#include "social/hub/SocialHubPlayer.h"
#include "social/hub/SocialHubSpawners.h"
#include "ui/hud/Joystick.h"

namespace Quillmoor {

namespace {

// Without a parent the object stays at the top level of the scene; with one it is created in the
// scene first and then moved under the parent.
loom::GameObject* Child(loom::Scene& scene, const char* name, loom::GameObject* parent = nullptr) {
    auto* object = loom::GameObject::Create(name, &scene);
    if (parent) object->transform()->SetParent(parent->transform());
    return object;
}

// Places a marker in the middle of a grid cell, so positions are given as cell indices and follow
// the grid's cell size. The spawners use only x and y of a marker and set their own z.
loom::Transform* Point(loom::Scene& scene, loom::tilemap::Grid& grid, const char* name,
                       loom::Vector3Int cell) {
    auto* object = Child(scene, name);
    object->transform()->SetPosition(grid.GetCellCenterWorld(cell));
    return object->transform();
}

}  // namespace

// The look-up is assigned on every call, the templates only on the first.
void RegisterSocialHubTemplates() {
    Home::RegisterCatModelTemplates();
    // A hub avatar's agent takes its names and state record from its entry.
    Agents::PlayerAgent::hubPlayerEntry =
        [](loom::net::PlayerRef player) -> std::optional<Agents::PlayerAgent::HubPlayerEntry> {
        auto* avatar = SocialHubPlayers::FindAs<SocialHubPlayer>(player);
        // An avatar that is not live yet counts as no entry, so the agent doesn't read values that
        // may still be unset.
        if (!avatar || !avatar->IsSpawned()) return std::nullopt;
        // Display name first, username second: both are strings, so swapping them would still
        // compile.
        return Agents::PlayerAgent::HubPlayerEntry{avatar->DisplayName(), avatar->Username(),
                                                   avatar->PlayerState()};
    };
    auto& registry = loom::TemplateRegistry::Instance();
    // One name stands for all three templates, which works because they are registered together
    // below. A template added to this group belongs after this check, in the same block.
    if (registry.Has(kSocialHubPlayerTemplate)) return;
    registry.Register(kSocialHubPlayerTemplate, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<SocialHubPlayer>();
    });
    // Holds nothing of a particular player: AIPlayerOnBeforeSpawned gives each spawned cat its
    // name and look.
    registry.Register(kSocialHubVisitorTemplate, [](loom::GameObject& root) {
        Enemies::BuildHubVisitorCat(root);
        Home::BuildCatModel(*loom::GameObject::Create("Cat", &root), true);
    });
    registry.Register(kSocialHubWarriorTemplate, [](loom::GameObject& root) {
        Enemies::BuildHubWarrior(root);
        Home::BuildCatModel(*loom::GameObject::Create("Cat", &root), true);
    });
}

void BuildSocialHubScene(loom::Scene& scene) {
    auto* gridObject = Child(scene, "Grid");
    auto* grid = gridObject->AddComponent<loom::tilemap::Grid>();
    Child(scene, "Pathfinding")->AddComponent<loom::pathfinding::PathfindingSystem>();

    // Built as trees, so each wakes with its references set.
    loom::BuildObjectTree(*Child(scene, "NetworkGlobal"), [](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        auto* global = object.AddComponent<Networking::NetworkGlobal>();
        // The character spawner sits on a child of the NetworkGlobal object and is handed to it
        // here, because SocialHubCharacterSpawn::Character asks NetworkGlobal for the spawner it
        // uses.
        auto* spawner =
            loom::GameObject::Create("CharacterSpawner", &object)->AddComponent<Agents::CharacterSpawner>();
        spawner->SetPlayerFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
        global->SetCharacterSpawner(spawner);
    });
    // Filled inside the lambda and read again for the manager further down, so the lambda has to
    // run before BuildObjectTree returns. The visitors, npcs and missions pointers work the same
    // way.
    Agents::PlayerManager* players = nullptr;
    loom::BuildObjectTree(*Child(scene, "PlayerManager"), [&players](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        players = object.AddComponent<Agents::PlayerManager>();
    });

    loom::Transform* spawnPoint = Point(scene, *grid, "SpawnPoint", {10, 8, 0});
    loom::Transform* entrance = Point(scene, *grid, "SocialHubEntrance", {10, 2, 0});
    // Cells for cats that arrive before the visitors' spawner is initialised; later ones use the
    // entrance.
    std::vector<loom::Handle<loom::Transform>> randomPoints = {
        Point(scene, *grid, "RandomSpawnPoint1", {5, 5, 0}),
        Point(scene, *grid, "RandomSpawnPoint2", {15, 6, 0}),
        Point(scene, *grid, "RandomSpawnPoint3", {8, 13, 0})};
    loom::Transform* warriorPoint = Point(scene, *grid, "WarriorSpawnPoint", {14, 11, 0});

    SocialHubAIPlayerSpawner* visitors = nullptr;
    loom::BuildObjectTree(*Child(scene, "SocialHubAIPlayerSpawner"), [&](loom::GameObject& object) {
        // The points must be set inside this lambda: the spawner's Awake reads them once to fill
        // its shuffled list, so points assigned after the wake would not be used.
        visitors = object.AddComponent<SocialHubAIPlayerSpawner>();
        visitors->_aiPlayer = kSocialHubVisitorTemplate;
        visitors->_randomSpawnPoints = randomPoints;
        visitors->_socialHubEntrance = entrance;
    });
    SocialHubNPCSpawner* npcs = nullptr;
    loom::BuildObjectTree(*Child(scene, "SocialHubNPCSpawner"), [&](loom::GameObject& object) {
        // This spawner is a network behaviour and despawns through its runner, so it gets a
        // network object; the visitors' spawner is a plain component and has none.
        object.AddComponent<loom::net::NetworkObject>();
        npcs = object.AddComponent<SocialHubNPCSpawner>();
        npcs->_warrior = kSocialHubWarriorTemplate;
        npcs->_warriorSpawnPoint = warriorPoint;
    });

    // The hub's quests: the device's dialogue system and the mission manager.
    Missions::DeviceDialogueSystem::Ensure();
    Missions::MissionManager* missions = nullptr;
    loom::BuildObjectTree(*Child(scene, "MissionManager"), [&missions](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        missions = object.AddComponent<Missions::MissionManager>();
    });

    auto* controls = Child(scene, "MobileControls");
    loom::BuildObjectTree(*Child(scene, "SocialHubManager"), [&](loom::GameObject& object) {
        auto* manager = object.AddComponent<SocialHubManager>();
        // The markers above reach cell 15 in x and 13 in y, below the width of 20 and the depth of
        // 16. Check them when the floor gets smaller.
        manager->Width = 20;
        manager->Depth = 16;
        manager->Height = 2;
        manager->grid = grid;
        manager->playerManager = players;
        manager->spawnPoint = spawnPoint;
        // A constant of the agents, separate from kSocialHubPlayerTemplate, whose object carries
        // only the player's networked identity.
        manager->playerTemplate = std::string(Agents::SocialHubPlayerTemplate);
        // Behaviour trees are known by bare name, so their file paths are put together here: a
        // tree named "Walk" would give "Data/Behaviors/Walk.json". The data constants are passed
        // as they are.
        manager->characterContent = {Enemies::CompanionCatData,
                                     std::string("Data/Behaviors/") + Enemies::HubVisitorWanderTree + ".json",
                                     Enemies::NPCData,
                                     std::string("Data/Behaviors/") + Enemies::NPCTree + ".json",
                                     Enemies::NPCProfileData,
                                     std::string("Data/Behaviors/") + Enemies::HubWarriorTree + ".json",
                                     Enemies::HubWarriorProfileData};
        manager->_socialHubAIPlayerSpawner = visitors;
        manager->_socialHubNPCSpawner = npcs;
        manager->_missionManager = missions;
        manager->_socialHubDialogueDatabase = kSocialHubDialogueDatabase;
        manager->StaticBuildings = {{{3, 10}, {3, 3}}, {{14, 3}, {2, 2}}};
        manager->_mobileJoystick = SceneMovementStick(*controls);
        // These buttons are bare named objects under the controls object; no component is added to
        // them here.
        manager->_switchGunButton = Child(scene, "SwitchGunButton", controls);
        manager->_backpackButton = Child(scene, "BackpackButton", controls);
        manager->_useItemButton = Child(scene, "UseItemButton", controls);
        manager->_shootButton = Child(scene, "ShootButton", controls);
        manager->_dashButton = Child(scene, "DashButton", controls);
        manager->_settingButton = Child(scene, "SettingButton", controls);
        manager->_emoteButton = Child(scene, "EmoteButton", controls);
    });
}

}  // namespace Quillmoor
