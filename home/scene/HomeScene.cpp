/*
 * Builds the home scene object by object and hands the parts to the manager, which does the work
 * once it starts. The grid comes first because the spawn point and the stations take their world
 * positions from its cells. The player manager is built next, since the home manager needs a
 * pointer to it.
 */
#include "home/scene/HomeScene.h"

#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerManager.h"
#include "home/appearance/CatModels.h"
#include "home/companion/SableBean.h"
#include "home/scene/HomeSpaceManager.h"
#include "home/stations/HomeStations.h"
#include "maps/paint/TilePainter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/tilemap/Grid.h"
#include "ui/hud/Joystick.h"

namespace Quillmoor::Home {

namespace {

// The object is created in the scene and parented afterwards; without a parent it stays at the top
// level.
loom::GameObject* Child(loom::Scene& scene, const char* name, loom::GameObject* parent = nullptr) {
    auto* object = loom::GameObject::Create(name, &scene);
    if (parent) object->transform()->SetParent(parent->transform());
    return object;
}

// A station at a cell: its prompt and the trigger the interaction finds.
template <class S>
S* Station(loom::Scene& scene, loom::tilemap::Grid& grid, const char* name, loom::Vector3Int cell) {
    auto* object = Child(scene, name);
    object->transform()->SetPosition(grid.GetCellCenterWorld(cell));
    auto* collider = object->AddComponent<loom::physics::CircleCollider2D>();
    // The trigger reaches half a unit around the cell's centre and, being a trigger, does not
    // block movement.
    collider->SetRadius(0.5f);
    collider->SetIsTrigger(true);
    auto* prompt = Child(scene, "PressToInteract", object)->AddComponent<Agents::InteractUI>();
    auto* station = object->AddComponent<S>();
    station->_pressToInteractUI = prompt;
    return station;
}

}  // namespace

void RegisterHomeSceneTemplates() {
    RegisterCatModelTemplates();
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kHomeSableBeanTemplate)) return;
    registry.Register(kHomeSableBeanTemplate, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::net::NetworkTransform>();
        BuildSableBeanFollower(root);
    });
}

void BuildHomeScene(loom::Scene& scene) {
    auto* gridObject = Child(scene, "Grid");
    auto* grid = gridObject->AddComponent<loom::tilemap::Grid>();
    auto* painter = gridObject->AddComponent<Maps::TilePainter>();
    Child(scene, "Pathfinding")->AddComponent<loom::pathfinding::PathfindingSystem>();

    Agents::PlayerManager* players = nullptr;
    // The callback writes to a local captured by reference, so it has to run before
    // BuildObjectTree returns; the pointer is passed to the manager below.
    loom::BuildObjectTree(*Child(scene, "PlayerManager"), [&players](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        players = object.AddComponent<Agents::PlayerManager>();
    });

    auto* spawnPoint = Child(scene, "SpawnPoint");
    spawnPoint->transform()->SetPosition(grid->GetCellCenterWorld({5, 3, 0}));

    auto* controls = Child(scene, "MobileControls");
    auto* manager = Child(scene, "HomeSpaceManager")->AddComponent<HomeSpaceManager>();
    // These sizes leave out the border. The manager adds one edge tile on each side, so the map is
    // 12 by 8 and the inner floor spans cells 1 to 10 and 1 to 6.
    manager->Width = 10;
    manager->Depth = 6;
    manager->Height = 2;
    manager->grid = grid;
    manager->tilePainter = painter;
    manager->playerManager = players;
    manager->spawnPoint = spawnPoint->transform();
    manager->playerTemplate = kHomePlayerTemplate;
    manager->sableBeanTemplate = kHomeSableBeanTemplate;
    // Two 2 by 2 footprints set one cell apart on both axes share exactly one cell.
    manager->StaticBuildings = {{{2, 2}, {2, 2}}, {{3, 3}, {2, 2}}};
    manager->_mobileJoystick = SceneMovementStick(*controls);
    manager->_switchGunButton = Child(scene, "SwitchGunButton", controls);
    manager->_backpackButton = Child(scene, "BackpackButton", controls);
    manager->_useItemButton = Child(scene, "UseItemButton", controls);
    manager->_shootJoystick = Child(scene, "ShootJoystick", controls);
    manager->_dashButton = Child(scene, "DashButton", controls);
    manager->_settingButton = Child(scene, "SettingButton", controls);
    manager->_emoteButton = Child(scene, "EmoteButton", controls);

    // The instance id tells the two ATMs apart, as they are otherwise the same station type.
    Station<ATM>(scene, *grid, "ATM_A", {8, 2, 0})->InstanceId = "ATM_A";
    Station<ATM>(scene, *grid, "ATM_B", {8, 5, 0})->InstanceId = "ATM_B";
    Station<ControlPanel>(scene, *grid, "ControlPanel", {2, 6, 0});
    Station<EquipWeapon_Panel>(scene, *grid, "EquipWeapon_Panel", {5, 6, 0});
    Station<GachaStationPanel>(scene, *grid, "GachaStationPanel", {10, 3, 0});
    Station<TutorialMachine>(scene, *grid, "TutorialMachine", {1, 1, 0});
    // Cell (10, 6) is the far corner of the inner floor; one step further on either axis is the
    // edge.
    auto* incubator = Station<Incubator>(scene, *grid, "Incubator", {10, 6, 0});
    // This is a different constant from kHomeSableBeanTemplate, the networked companion given to
    // the manager above.
    incubator->_SableBean = kSableBeanTemplate;
}

}  // namespace Quillmoor::Home
