// The build steps and waves that work with the round's characters, on a
// host: the NPC step reaches the scene's NPC manager, the companion cats
// learn whom they escort, the tutorial machine finds its place, and the
// escort's grabbers come in waves around the escape zone.

#include <cmath>
#include <optional>
#include <typeindex>

#include "agents/CharacterEvents.h"
#include "agents/player/PlayerManager.h"
#include "combat/buffs/Effects.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/util/RNG.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "enemies/content/EnemyContent.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NetNPCManager.h"
#include "enemies/tests/EnemyTestKit.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "maps/model/PositionInfo.h"
#include "missions/EscortObjective.h"
#include "missions/QuestBuildSteps.h"
#include "missions/RoundSteps.h"
#include "missions/WaveEvents.h"
#include "missions/tests/RoundTestKit.h"
#include "net/context/GameContext.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/tilemap/Grid.h"
#include "ui/bars/WorldBars.h"

namespace Quillmoor::Missions::testing {
namespace {

using Enemies::testing::EnemyAssets;
using Enemies::testing::TestTree;
using Maps::Models::GameContext;

// Keys of the test templates. RegisterTemplates files them in the template registry, and steps,
// spawner and fixture later ask for a character by these strings alone, so a key must be
// registered before a test uses it.
constexpr const char* kManager = "MissionsTest.NpcManager";
constexpr const char* kSmith = "MissionsTest.Smith";
constexpr const char* kGuide = "MissionsTest.Guide";
constexpr const char* kCat = "MissionsTest.CompanionCat";
constexpr const char* kMachine = "MissionsTest.TutorialMachine";
constexpr const char* kGrabber = "MissionsTest.Grabber";
constexpr const char* kPlayers = "MissionsTest.PlayerManager";

// Finds or creates the profile for an id. The templates keep a raw pointer to the result, which
// holds up because the map is static and std::map never moves its nodes when others are added.
// Both smiths therefore share one profile.
NPCProfile& Profile(const char* id) {
    static std::map<std::string, NPCProfile> profiles;
    NPCProfile& profile = profiles[id];
    profile.NpcId = id;
    return profile;
}

// Adds the parts the test characters have in common. `variables` is a JSON fragment that continues
// the tree's variable list, which is why the fragments passed in begin with a comma.
void Character(loom::GameObject& root, const std::string& tree, const std::string& variables) {
    root.AddComponent<loom::net::NetworkObject>();
    root.AddComponent<Enemies::CharacterHealth>();
    root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(tree, variables));
    root.AddComponent<Enemies::CharacterBehavior>();
    root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
        Agents::ShippedFaction(Agents::EDesignTimeFaction::FriendlyNPCs));
    root.AddComponent<Agents::CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
}

void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The manager's key stands for the whole set: it is registered first, so finding it means an
    // earlier SetUp has already been through here and nothing is registered twice.
    if (registry.Has(kManager)) return;
    registry.Register(kManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Enemies::NetNPCManager>();
    });
    for (const auto& [name, id] : {std::pair{kSmith, "NPC_Smith"}, std::pair{kGuide, "NPC_Guide"}}) {
        // `id` is copied into the lambda because the registry runs it at spawn time, long after
        // the loop's variables are gone. It points at a string literal, so the copied pointer
        // stays valid.
        registry.Register(name, [id](loom::GameObject& root) {
            Character(root, "Npc", R"(, {"name": "FollowingTarget", "type": "GameObject"})");
            root.AddComponent<Enemies::NPC>()->_npcProfile = &Profile(id);
        });
    }
    registry.Register(kCat, [](loom::GameObject& root) {
        Character(root, "Cat",
                  R"(, {"name": "FollowingTarget", "type": "GameObject"},
                     {"name": "EscortTargetAgents", "type": "AgentList"})");
        root.AddComponent<Enemies::CatCharacterAttack>()->_setupDialogActor = false;
    });
    // An empty object is enough here, since the tests look only at whether the machine exists and
    // where its transform stands.
    registry.Register(kMachine, [](loom::GameObject&) {});
    registry.Register(kPlayers, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::PlayerManager>();
    });
    registry.Register(kGrabber, [](loom::GameObject& root) {
        Character(
            root, "Grabber",
            R"(, {"name": "TargetAgents", "type": "AgentList"}, {"name": "EscortZone", "type": "Transform"})");
    });
}

// One host with the global object and the NPC manager already spawned. `in` keeps the host's
// engine entered while a test body runs, so calls on singletons and scene objects reach that
// device; Frames leaves it for as long as the devices run.
struct CharacterSteps : Agents::testing::DevicesFixture {
    std::optional<loom::Engine::Scope> in;

    void SetUp() override {
        // The hook is set before StartPeers, so the shared test assets are already the current
        // resolver when the peer starts and the first objects spawn.
        beforeStart = [](size_t, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&EnemyAssets::Shared());
        };
        Enemies::testing::RegisterEnemyTemplate();
        RegisterTemplates();
        StartPeers({loom::net::GameMode::Host});
        Spawn(0, Agents::testing::kGlobal);
        Spawn(0, kManager);
        devices->RunFrames(10);
        in.emplace(devices->engine(0));
    }
    void TearDown() override {
        // The manager and the current map are cleared while the host's engine is still entered.
        // The scope goes next, and the devices last, because the scope refers to an engine they
        // own.
        Enemies::NetNPCManager::Reset();
        GameContext::SetCurrentMap(nullptr);
        in.reset();
        devices.reset();
    }
    // Runs a routine to its end on the host.
    void Run(loom::Routine routine) {
        bool ended = false;
        // The wrapper takes the routine and the flag as parameters, not captures. A coroutine's
        // parameters are moved into its frame, whereas captures would stay in the temporary
        // lambda, which is gone once this statement ends.
        Enemies::NetNPCManager::Instance()->StartCoroutine(
            [](loom::Routine inner, bool* done) -> loom::Routine {
                co_await std::move(inner);
                *done = true;
            }(std::move(routine), &ended));
        // Steps one frame at a time and stops as soon as the flag is set. The limit of 60 turns a
        // routine that never finishes into a failed expectation instead of a hang.
        for (int f = 0; f < 60 && !ended; ++f) Frames(1);
        EXPECT_TRUE(ended);
        Frames(5);
    }
    void Frames(int count) {
        // The scope is left before the devices run and entered anew afterwards, so test code must
        // not rely on being inside the host's engine during the frames themselves.
        in.reset();
        devices->RunFrames(count);
        in.emplace(devices->engine(0));
    }
};

TEST_F(CharacterSteps, TheNpcStepSpawnsThroughTheScenesManagerAndTheCatsEscortTheListedProfiles) {
    ASSERT_EQ(INPCManager::Current.get(), nullptr) << "no stand-in: the scene's manager answers";
    SpawnNPCStep spawn;
    // The order matters below: the cases refer to these characters by index, so 0 and 2 are the
    // smiths and 1 is the guide.
    spawn._characterAgents = {kSmith, kGuide, kSmith};
    Run(spawn.ExecuteAsync(nullptr));
    const std::vector<Enemies::NPC*> npcs = Enemies::NetNPCManager::NPCs();
    ASSERT_EQ(npcs.size(), 3u);
    EXPECT_EQ(npcs[0]->transform()->position(), (loom::Vector3{0.0f, 0.25f, 2.0f}))
        << "no map: the default place is the origin's cell";
    auto data = std::make_shared<Agents::AgentSpawnData>();
    Agents::CharacterAgent* cat = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(kCat, data);
    ASSERT_NE(cat, nullptr);
    Frames(5);

    // The cases tell apart a walk over characters from a walk over profiles. Guide then Smith
    // still gives 0, 1, 2, in character order. Smith listed twice gives 0, 0, 2, 2 and not 0, 2,
    // 0, 2, since both matches of one character come before the next character.
    struct Case {
        std::vector<std::string> profiles;
        std::vector<size_t> escorted;  // indices into `npcs`
    };
    // Characters in announcement order, each once per matching profile.
    const Case cases[] = {
        {{"NPC_Guide", "NPC_Smith"}, {0, 1, 2}},
        {{"NPC_Smith", "NPC_Smith"}, {0, 0, 2, 2}},
        {{"NPC_Nobody"}, {}},
    };
    // The same cat serves all cases, so the lists must be replaced and not extended: the last case
    // expects an empty list although the one before it left four entries.
    for (const Case& c : cases) {
        SetupAICatEscortTarget step;
        step._npcProfile = c.profiles;
        Run(step.ExecuteAsyn(nullptr, nullptr, peers[0].runner.Get()));
        const auto list =
            cat->GetComponent<Enemies::CharacterBehavior>()->Server_TryGetVariable<Agents::AgentList>(
                SetupAICatEscortTarget::ESCORT_TARGET_AGENTS);
        // Both sides are reduced to plain agent pointers, so the comparison covers identity, order
        // and repeated entries at once.
        std::vector<Agents::Agent*> expected, actual;
        for (size_t i : c.escorted) expected.push_back(npcs[i]->CharacterAgent());
        for (const auto& agent : list) actual.push_back(agent.Get());
        EXPECT_EQ(actual, expected) << c.profiles.front();
    }
}

TEST_F(CharacterSteps, TheTutorialMachineStandsAtTheRoomsPositionWithoutADraw) {
    auto* gridObject = loom::GameObject::Create("Grid");
    Maps::Map map(10, 10, 2, gridObject->AddComponent<loom::tilemap::Grid>());
    Maps::RoomDataSO room;
    auto position = std::make_shared<Maps::PositionInfo>();
    position->ShiftedPosition = {3.0f, 4.0f, 2.0f};
    room.PositionsInfo[SpawnTutorialMachineStep::PositionInfoKey::TutorialMachineSpawnPosition] = position;
    map.RoomData = &room;
    GameContext::SetCurrentMap(&map);
    // Seeding gives a known generator, and the count taken here is compared after the step has
    // run. An equal count shows that placing the machine from the room's data used no random
    // number, which would otherwise shift later draws of the round.
    Common::Services::RNG::Set("machine");
    const int32_t draws = Common::Services::RNG::CheckCount();
    SpawnTutorialMachineStep step;
    step._tutorialMachine = kMachine;
    Run(step.ExecuteAsyn(&map, nullptr, peers[0].runner.Get()));
    ASSERT_NE(step.TutorialMachine().Get(), nullptr);
    EXPECT_EQ(step.TutorialMachine()->transform()->position(), position->ShiftedPosition);
    EXPECT_EQ(Common::Services::RNG::CheckCount(), draws);

    // Without the room's position and without players both fallbacks are
    // logged and nothing is built.
    room.PositionsInfo.clear();
    // The capture starts after the successful run, so both errors must come from the second one.
    // The step object is reused on purpose: its machine has to become null again instead of still
    // naming the first.
    loom::ScopedLogCapture log;
    Run(step.ExecuteAsyn(&map, nullptr, peers[0].runner.Get()));
    EXPECT_EQ(step.TutorialMachine().Get(), nullptr);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Cannot place tutorial machine from room data"));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Cannot place tutorial machine near player tile"));
}

// Without the room's position the machine goes on a matching cell around a
// drawn player, else on the free tile next to one.
TEST_F(CharacterSteps, WithoutTheRoomsPositionTheTutorialMachineStandsNearAPlayer) {
    // Ground on the lowest layer, on a grid of unit squares.
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
    grid->SetCellSize({1, 1, 1});
    auto map = std::make_unique<Maps::Map>(16, 16, 2, grid);
    Maps::TileGrid& tiles = *map->MainArea().TileData;
    for (int32_t x = 0; x < 16; ++x)
        for (int32_t y = 0; y < 16; ++y) tiles(x, y, 0).TileType = Maps::TileType::Ground;
    map->InitRegionalPlaceObjectAlgorithm();
    GameContext::SetCurrentMap(map.get());
    // The player manager is spawned in this test alone; the previous one relies on there being no
    // players.
    Spawn(0, kPlayers);
    Frames(3);
    auto data = std::make_shared<Agents::AgentSpawnData>();
    // With unit cells this is the middle of cell (8, 8). A reach of 3 cells covers 5 to 11 on both
    // axes, well inside the 16 by 16 map, so the edge cannot limit the choice.
    data->WithSpawnPosition({8.5f, 8.5f, 2.0f});
    // The grabber template doubles as the player: the manager is handed a character agent, and the
    // step needs no more from it than a position.
    Agents::CharacterAgent* player =
        Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(kGrabber, data);
    ASSERT_NE(player, nullptr);
    Agents::PlayerManager::Instance()->Server_AddPlayer(player);
    Frames(3);
    const loom::Vector3Int at = map->GetGrid()->WorldToCell(player->transform()->position());
    struct Case {
        std::vector<Maps::CoreTileInfo> tiles;
        int32_t reach;          // cells from the player's
        bool nearPlayerFailed;  // the second way was logged as failed
    };
    const Case cases[] = {
        {Maps::Map::DefaultValidTiles(), 3, false},
        // No cell matches water: the free tile next to the player.
        {{Maps::CoreTileInfo(Maps::TileType::Water, Maps::AreaType::ALL, Maps::TileAreaType::ALL, -1)},
         1,
         true},
    };
    for (const Case& c : cases) {
        SpawnTutorialMachineStep step;
        step._tutorialMachine = kMachine;
        step._validTiles = c.tiles;
        step.minDistanceFromPlayer = 2;
        step.maxDistanceFromPlayer = 3;
        loom::ScopedLogCapture log;
        Run(step.ExecuteAsyn(map.get(), nullptr, peers[0].runner.Get()));
        ASSERT_NE(step.TutorialMachine().Get(), nullptr) << c.reach;
        const loom::Vector3Int cell =
            map->GetGrid()->WorldToCell(step.TutorialMachine()->transform()->position());
        // The distance is the larger of the two axis differences, so a diagonal neighbour counts
        // as 1. A machine at (11, 9) with the player at (8, 8) gives max(3, 1) = 3, which the
        // first case still accepts and the second does not.
        EXPECT_LE(std::max(std::abs(cell.x - at.x), std::abs(cell.y - at.y)), c.reach);
        // Expected in both cases, as this map is given no room data. What differs is whether the
        // search around the player fails as well.
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Cannot place tutorial machine from room data"));
        EXPECT_EQ(log->Contains(loom::LogLevel::Error, "Cannot place tutorial machine near player tile"),
                  c.nearPlayerFailed);
    }
}

// The escape zone step as content, beside the test characters' definition.
struct ZoneResolver final : loom::AssetResolver {
    RandomlySpawnEscapeZone* zone = nullptr;
    // Answers the one zone key itself and passes other requests on to the shared assets, so the
    // grabbers' data still resolves while this resolver is current.
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type == std::type_index(typeid(RandomlySpawnEscapeZone*)) && key == "EscapeZone") return zone;
        return EnemyAssets::Shared().Resolve(type, key);
    }
};

TEST_F(CharacterSteps, GrabberWavesComeAroundTheEscapeZoneAndNeverExceedTheMostAliveAtOnce) {
    auto map = GroundMap(16, 16);
    RandomlySpawnEscapeZone zoneStep;
    zoneStep._escapeZoneSize = 2;
    zoneStep._validTiles = Maps::Map::DefaultValidTiles();
    // The spawn hook is static and outlives the test, so it is replaced by a plain object at the
    // requested place and set back to null once the step has finished.
    RandomlySpawnEscapeZone::serverSpawnEscapeZone =
        [](const std::string&, loom::Vector3 at, const std::vector<Agents::Agent*>&,
           const RandomlySpawnEscapeZone::ZoneProgressSettings&) -> loom::GameObject* {
        auto* zone = loom::GameObject::Create("EscapeZone");
        zone->transform()->SetPosition(at);
        return zone;
    };
    Run(zoneStep.ExecuteAsyn(map.get(), nullptr, peers[0].runner.Get()));
    RandomlySpawnEscapeZone::serverSpawnEscapeZone = nullptr;
    loom::GameObject* zone = zoneStep.Server_SpawnedEscapeZone();
    ASSERT_NE(zone, nullptr);
    ZoneResolver resolver;
    resolver.zone = &zoneStep;
    loom::AssetResolver::SetCurrent(&resolver);

    EscortQuestObjective objective;
    objective._grabber = "Grabber";
    objective._grabberPrefab = kGrabber;
    objective._randomlySpawnEscapeZone = AssetRef<RandomlySpawnEscapeZone>("EscapeZone");
    // Two grabbers come per wave and at most three may live at once. The first wave brings 2, the
    // second is cut to 1, and later ones bring none until a kill is reported.
    objective._grabberWave = {1.0f, 2, 3, 1.0f, 3.0f};
    objective.map = map.get();
    objective.runner = peers[0].runner.Get();
    std::vector<Agents::CharacterAgent*> grabbers;
    auto* hub = MessageHubSingleton::Instance();
    // Collects the characters announced from here on. The list counts spawns, not survivors, so it
    // never shrinks when a kill is reported.
    const SubscriptionToken token = hub->Subscribe<Agents::CharacterSpawnedServerEvent>(
        [&grabbers](const Agents::CharacterSpawnedServerEvent& e) {
            grabbers.push_back(e.CharacterInstance);
        });
    Enemies::NetNPCManager* host = Enemies::NetNPCManager::Instance();
    const loom::RoutineHandle waves = host->StartCoroutine(objective.Server_SpawnEnemiesCoroutine());
    Frames(600);
    ASSERT_EQ(grabbers.size(), 3u) << "two, then the one the most alive at once leaves room for";
    EXPECT_EQ(objective._totalEnemyCount, 3);
    const loom::Vector3 centre = zone->transform()->position();
    for (Agents::CharacterAgent* grabber : grabbers) {
        const loom::Vector3 at = grabber->transform()->position();
        EXPECT_EQ(at.z, 2.0f);
        EXPECT_LE(std::hypot(at.x - centre.x, at.y - centre.y), 3.0f + 1.5f) << "around the zone";
        auto* behavior = grabber->GetComponent<Enemies::CharacterBehavior>();
        EXPECT_TRUE(behavior->Server_TryGetVariable<bool>("IsHostile"));
        EXPECT_EQ(behavior->Server_TryGetVariable<loom::Handle<loom::Transform>>("EscortZone").Get(),
                  zone->transform());
    }
    // The kill is only reported to the objective; no grabber is removed from the scene. The living
    // count drops from 3 to 2, which leaves room for exactly one more, so the spawns go from 3 to
    // 4.
    objective.OnKilledEnemyServerEvent("Grabber");
    Frames(300);
    EXPECT_EQ(grabbers.size(), 4u) << "a kill makes room for one more";

    // Without the zone the waves end.
    loom::GameObject::Destroy(zone);
    Frames(1);
    // This second report makes room again, so a count that stays at 4 can be put down to the
    // missing zone and not to the limit.
    objective.OnKilledEnemyServerEvent("Grabber");
    Frames(300);
    EXPECT_EQ(grabbers.size(), 4u);
    // The routine, the subscription and the resolver all reach locals of this test, so they are
    // ended or replaced before those locals are destroyed.
    host->StopCoroutine(waves);
    hub->Unsubscribe(token);
    loom::AssetResolver::SetCurrent(&EnemyAssets::Shared());
}

// The shipped drill of a drill wave: its countdown bar runs over the wave's
// self-destruct time and its light beam is told to start its countdown look.
struct ShippedDrill : Agents::testing::DevicesFixture {};

TEST_F(ShippedDrill, ADrillWaveSpawnsTheDrillWithItsCountdownBarAndItsBeamTriggered) {
    // The types are registered before any content is loaded, because the loader has to know them
    // to build the objects the drill's data names.
    Enemies::RegisterEnemyContentTypes();
    RegisterBuffAssetTypes();
    RegisterMissionTypes();
    // The drill's data brings the ring turrets it raises.
    Quillmoor::RegisterUniqueFiringObjectTypes();
    StartPeers({loom::net::GameMode::Host});
    Spawn(0, Agents::testing::kGlobal);
    std::optional<loom::Engine::Scope> in(std::in_place, devices->engine(0));
    auto frames = [&](int count) {
        in.reset();
        devices->RunFrames(count);
        in.emplace(devices->engine(0));
    };
    loom::content::ContentSystem content;
    // A fatal assertion inside the helper returns only from the helper. The macro carries the
    // failure over, so the test stops here instead of going on without content.
    ASSERT_NO_FATAL_FAILURE(
        Testing::StartShippedContent(devices->engine(0), content, "missions-drill-cache"));
    Enemies::RegisterEnemyTemplates();
    auto data = content.LoadAssetAsync<Agents::CharacterData>("Data/Bosses/Drill.json");
    for (int i = 0; i < 600 && !data.IsDone(); ++i) frames(1);
    ASSERT_NE(data.Result(), nullptr) << data.ErrorMessage();

    auto map = GroundMap(8, 8);
    // A single position under the same key the event is given below, so the one drill has exactly
    // one place to go.
    map->PositionListsInfo["Drills"] =
        std::make_shared<Maps::PositionListInfo>(std::vector<loom::Vector3>{{3.0f, 3.0f, 2.0f}});
    std::vector<Agents::CharacterAgent*> spawned;
    auto* hub = MessageHubSingleton::Instance();
    const SubscriptionToken token = hub->Subscribe<Agents::CharacterSpawnedServerEvent>(
        [&spawned](const Agents::CharacterSpawnedServerEvent& e) { spawned.push_back(e.CharacterInstance); });
    SpawnDrillerWaveEvent event;
    event._drillPrefab = Enemies::DrillTemplate;
    event._numberOfDrills = 1;
    event._drillerSpawnPositionsKey = "Drills";
    event._drillSelfDestructCountdownDuration = 30.0f;
    SpawnDrillerWaveEvent::RuntimeData round;
    event.Server_Execute(round);
    frames(2);
    // Unsubscribed ahead of the assertions, since a failing one returns at once and would leave
    // the hub with a callback into a destroyed list.
    hub->Unsubscribe(token);
    ASSERT_EQ(spawned.size(), 1u);
    ASSERT_EQ(round.SpawnedDrills.size(), 1u);
    auto* bar = spawned[0]->gameObject()->GetComponentInChildren<SelfDestructBar>();
    ASSERT_NE(bar, nullptr) << "the drill carries its countdown bar";
    EXPECT_EQ(bar->Duration(), 30.0f);
    EXPECT_TRUE(bar->IsSliderShown());
    // Two frames of a 30 second countdown take off very little: at 60 frames a second the slider
    // stands near 0.999. The strict comparison is therefore enough to show that it moves.
    EXPECT_LT(bar->SliderValue(), 1.0f) << "it runs down from the spawn";
    auto* drill = spawned[0]->GetComponent<Enemies::RIK_PCEE_Attack>();
    ASSERT_NE(drill, nullptr);
    ASSERT_NE(drill->LightBeamAnimator(), nullptr);
    EXPECT_TRUE(drill->LightBeamAnimator()->GetBool(Enemies::DrillSelfDestructIdleTrigger));
    // The fixture adds no TearDown of its own, so the current map is cleared here, before the
    // local `map` is destroyed.
    GameContext::SetCurrentMap(nullptr);
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
