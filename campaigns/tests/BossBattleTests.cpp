// The boss fight of a mission on a host and a client: the battle trigger,
// the cut-scene and the bosses' start, the room's door and barrier, the last
// death's slow motion and the way out, through the exit portal to the next
// map; the teleport into the room; the room's wake-up object and authoring
// step.

#include <algorithm>

#include "CampaignsTestKit.h"
#include "agents/player/PlayerManager.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "campaigns/bosses/BossRoomPieces.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/tests/EnemyTestKit.h"
#include "maps/model/Map.h"
#include "net/ChangeMapEvents.h"
#include "net/context/GameContext.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;
using Agents::testing::TestPlayerAgent;

// These names are the keys the templates are registered and spawned under. The fixture's Spawned
// compares them with the spawned objects' own names, so a template and what is counted must share
// one constant.
inline constexpr const char* kManager = "CampaignsTest.BossBattleManager";
inline constexpr const char* kBoss = "CampaignsTest.Boss";
inline constexpr const char* kEntrance = "CampaignsTest.PostEntrance";
inline constexpr const char* kWakeUp = "CampaignsTest.WakeUp";
inline constexpr const char* kPlayers = "CampaignsTest.PlayerManager";
inline constexpr const char* kPortal = "CampaignsTest.ExitPortal";
inline constexpr const char* kHomePortal = "CampaignsTest.BossRoomHomePortal";
inline constexpr const char* kZone = "CampaignsTest.TeleportZone";
inline constexpr const char* kChest = "CampaignsTest.RareChest";

// The registry outlives a single test while SetUp runs for each one, so the first name doubles as
// the mark that the whole set is there. A new template has to be registered below that check,
// together with the others.
void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kManager)) return;
    Enemies::testing::RegisterEnemyTemplate();
    registry.Register(kManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* manager = root.AddComponent<BossBattleManager>();
        // The manager holds template names, not objects. A test can therefore swap one on the live
        // manager before the boss dies, as the portal home test does with exitPortal.
        manager->exitPortal = kPortal;
        manager->teleportZone = kZone;
        manager->rareChest = kChest;
    });
    registry.Register(kBoss, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Enemies::CharacterHealth>();
        root.AddComponent<Enemies::testing::TreeBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<Agents::CharacterAgent>()->SetCharacterData(
            &Enemies::testing::EnemyAssets::Shared().data);
        root.AddComponent<Enemies::BossBehavior>()->_bossBGMEvent = "BossTheme";
    });
    registry.Register(kEntrance, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* entrance = root.AddComponent<BossRoomPostEntrance>();
        entrance->_displayGroup = loom::GameObject::Create("Display", &root);
        entrance->_gridGraphObstacle = loom::GameObject::Create("Obstacle", &root);
        // Far from the positions the barrier test expects: a touching player must land at x 1, the
        // room's first spawn position, or stay at x 9. Landing at x 30 would fail both checks.
        entrance->_teleportPosition = {30.0f, 30.0f, 0.0f};
    });
    registry.Register(kWakeUp, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        // Half a second between the first hit and the teleport. The wake-up test runs 45 frames to
        // get past it, so a longer delay here needs more frames there.
        root.AddComponent<BossRoomTeleportTrigger>()->durationBeforeDisplayBossCutscene = 0.5f;
    });
    registry.Register(kPlayers, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::PlayerManager>();
    });
    // The way to the next map: shown as authored, its countdown waits for
    // whoever stands in it (no targets given).
    // The way home: hidden until it is opened.
    for (const bool home : {false, true})
        registry.Register(home ? kHomePortal : kPortal, [home](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* portal = root.AddComponent<ExtractionPortal>();
            // The flag is captured by value because the registry keeps the function after the loop
            // variable is gone.
            portal->toHomeSpace = home;
            portal->size = 2;
            portal->display = loom::GameObject::Create("Display", &root);
            auto* zone = loom::GameObject::Create("Zone", &root)->AddComponent<ZoneCountdown>();
            // The countdown reports to the root, the object that carries the portal component.
            zone->_callbacks = {&root};
            portal->zoneCountdown = zone;
            // One zone fills both roles: the tests send players in through zoneCountdown and read
            // the agents it waits for through _playerZone.
            portal->_playerZone = zone;
        });
    // These two need no behaviour of their own; the tests only count how many the runner holds.
    for (const char* name : {kZone, kChest})
        registry.Register(name,
                          [](loom::GameObject& root) { root.AddComponent<loom::net::NetworkObject>(); });
}

// The ground a map-change portal takes, by device.
struct RecordingGround final : IPortalGround {
    // Every request in call order, as position and size. Nothing is really placed, so an empty
    // list proves that the peer never asked for ground.
    std::vector<std::pair<loom::Vector3, int>> taken;
    void ForcePlaceObject(loom::Vector3 position, int size) override { taken.emplace_back(position, size); }
};

// Runs a host and a client against one shared room and writes what each peer's message hub
// publishes into heard as short text lines. A test drives the host, runs frames, then compares
// both peers' lines, scenes and spawned objects. Code that reads or sets a peer's singletons must
// first enter that peer's device and keep the returned scope alive.
struct BossBattle : DevicesFixture {
    void SetUp() override {
        RegisterTemplates();
        // The hook has to be set before StartPeers, which starts the peers it is meant for.
        beforeStart = [](size_t, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&Enemies::testing::EnemyAssets::Shared());
        };
        // The order fixes the indexes used throughout: peer 0 is the host and so the state
        // authority, peer 1 the client.
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        Spawn(0, Agents::testing::kGlobal);
        // Both peers' maps point at this one room, so a test that changes an option here changes
        // it for the host and the client alike.
        room.Width = room.Depth = room.Height = 4;
        room.SpawnPortalAfterBossDead = true;
        room.SpawnTeleportZoneAfterBossDead = true;
        room.PortalMapEntryData = "CampaignsTest.CaveMouth";
        room.PositionsInfo["MapExitPortal"] = std::make_shared<Maps::PositionInfo>();
        room.PositionsInfo["MapExitPortal"]->ShiftedPosition = {20.0f, 5.0f, 0.0f};
        room.PositionsInfo["BossRoomTeleportZone"] = std::make_shared<Maps::PositionInfo>();
        room.PositionsInfo["BossRoomTeleportZone"]->ShiftedPosition = {22.0f, 5.0f, 0.0f};
        room.PositionListsInfo["LootBox"] = std::make_shared<Maps::PositionListInfo>();
        room.PositionListsInfo["LootBox"]->ShiftedPositions = std::vector<loom::Vector3>{{21.0f, 6.0f, 0.0f}};
        room.PositionListsInfo["PlayerSpawnPositions"] = std::make_shared<Maps::PositionListInfo>();
        // Three positions, on purpose fewer than the four players of the teleport test, so that
        // the fourth has to start again at the first. The first is also where the barrier sends a
        // player who touches it.
        room.PositionListsInfo["PlayerSpawnPositions"]->ShiftedPositions =
            std::vector<loom::Vector3>{{1.0f, 1.0f, 2.0f}, {2.0f, 1.0f, 2.0f}, {3.0f, 1.0f, 2.0f}};
        for (size_t peer = 0; peer < peers.size(); ++peer) {
            auto in = devices->Enter(peer);
            auto* grid =
                loom::GameObject::Create("Grid", peers[peer].scene)->AddComponent<loom::tilemap::Grid>();
            // The fixture owns the map and the game context gets only a raw pointer, which is why
            // TearDown clears it before the maps are destroyed.
            maps.push_back(std::make_unique<Maps::Map>(8, 8, 1, grid));
            maps.back()->BossRoomData = &room;
            Maps::Models::GameContext::SetCurrentMap(maps.back().get());
            auto props = std::make_shared<Networking::Models::SessionProps>();
            // Planet 2, biome 3: a request for this map is noted as "change map 2.3".
            props->SetMapId(Common::Models::MapId(2, 3));
            Maps::Models::GameContext::SetSessionProps(props);
            // Each peer gets its own recorder, which lets a test tell which of them took ground
            // for a portal.
            portalGround = &grounds[peer];
            auto* hub = MessageHubSingleton::Instance();
            ViewHelper::messageHub = &hub->GetMessageHub();
            // The peer index is copied into the function, since the subscriptions go on being
            // called after this turn of the loop has ended.
            auto note = [this, peer](std::string line) { heard[peer].push_back(std::move(line)); };
            hub->Subscribe<BossBattleEvent>([note](const BossBattleEvent& e) {
                // Gives lines such as "battle on 120" or "battle off 0": the trigger flag, then
                // the boss's current health. The tests compare the whole text, so a change of
                // format here must be made there too.
                note(std::string("battle ") + (e.hasTriggerBattle ? "on " : "off ") +
                     std::to_string(e.currentHp));
            });
            hub->Subscribe<CreatePopupEvent>([note](const CreatePopupEvent& e) {
                // Popups other than the cut-scene are left out, so counting this line counts
                // cut-scenes alone.
                if (e.Id == EViewLogicID::BossCutscene) note("cutscene popup");
            });
            hub->Subscribe<ServerPauseEnemySpawnEvent>(
                [note](const ServerPauseEnemySpawnEvent&) { note("waves paused"); });
            hub->Subscribe<ServerResumeEnemySpawnEvent>(
                [note](const ServerResumeEnemySpawnEvent&) { note("waves resumed"); });
            hub->Subscribe<BossDeadEvent>([note](const BossDeadEvent&) { note("boss dead"); });
            hub->Subscribe<ShowBossBattleVictoryEvent>(
                [note](const ShowBossBattleVictoryEvent&) { note("victory"); });
            hub->Subscribe<ServerRequestChangeMapEvent>([note](const ServerRequestChangeMapEvent& e) {
                note("change map " + std::to_string(static_cast<int>(e.MapId.PlanetID)) + "." +
                     std::to_string(e.MapId.GetBiomeID()));
            });
            hub->Subscribe<TeleportPlayerInServerEvent>([note](const TeleportPlayerInServerEvent& e) {
                // The number is how many player refs the event carries, and the ending tells the
                // start of loading from its end: "teleported 2 loading", later "teleported 2
                // done".
                note(std::string("teleported ") + std::to_string(e.PlayerRefs.size()) +
                     (e.IsFinished ? " done" : " loading"));
            });
        }
        devices->RunFrames(5);
    }
    // Takes back the pointers into this fixture, which would dangle once it is destroyed. The time
    // scale is reset as well, because a test that stops during the slow motion would leave it at
    // 0.1.
    void TearDown() override {
        for (size_t peer = 0; peer < peers.size(); ++peer) {
            auto in = devices->Enter(peer);
            Maps::Models::GameContext::SetCurrentMap(nullptr);
            Maps::Models::GameContext::SetSessionProps(nullptr);
            portalGround = nullptr;
            loom::Time::SetTimeScale(1.0f);
            ViewHelper::messageHub = nullptr;
        }
    }
    // Null when the peer has no object with this id or the object lacks the component; the wake-up
    // test uses that to see that its object is gone. The device is entered for the lookup only, so
    // a caller that goes on to use the peer's singletons must enter it again.
    template <class T>
    T* On(size_t peer, loom::net::NetworkId objectId) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(objectId);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Instance answers for the device that is entered, so the same call gives the host's manager
    // for 0 and the client's for 1.
    BossBattleManager* Manager(size_t peer) {
        auto in = devices->Enter(peer);
        return BossBattleManager::Instance();
    }
    bool Has(size_t peer, const std::string& line) const {
        return std::find(heard[peer].begin(), heard[peer].end(), line) != heard[peer].end();
    }
    int Count(size_t peer, const std::string& line) const {
        return static_cast<int>(std::count(heard[peer].begin(), heard[peer].end(), line));
    }
    // Counts what the runner holds at this moment, by object name. Asking both peers shows that a
    // spawn on the host also reached the client, and reached it once.
    int Spawned(size_t peer, const char* templateName) {
        auto in = devices->Enter(peer);
        int count = 0;
        for (loom::net::NetworkObject* object : peers[peer].runner->objects())
            count += object->gameObject()->name() == templateName ? 1 : 0;
        return count;
    }

    // Declared before the maps that point to it: members are destroyed in reverse order, so the
    // room outlives them.
    Maps::BossRoomDataSO room;
    std::vector<std::unique_ptr<Maps::Map>> maps;
    // Indexed by peer, like heard; a third peer in StartPeers would need both arrays to grow.
    RecordingGround grounds[2];
    std::vector<std::string> heard[2];
};

// Follows one fight from the trigger to the map change. Each stage relies on the state the one
// before it left behind, so the stages can't be reordered or run alone.
TEST_F(BossBattle, TheFightStartsOnceOnBothPeersAndTheLastDeathOpensTheWayOut) {
    // A copy whose address is handed to both managers, so it stays in the test's own scope until
    // the end.
    Agents::CharacterData bossData = Enemies::testing::EnemyAssets::Shared().data;
    auto* managerObject = Spawn(0, kManager);
    ASSERT_TRUE(managerObject);
    devices->RunFrames(5);
    // The room's scene pieces on every peer; the barrier is networked.
    auto* entranceObject = Spawn(0, kEntrance);
    devices->RunFrames(5);
    loom::physics::Collider2D* doorCollider[2] = {};
    for (size_t peer = 0; peer < 2; ++peer) {
        auto in = devices->Enter(peer);
        auto* doorObject = loom::GameObject::Create("Door", peers[peer].scene);
        auto* door = doorObject->AddComponent<BossRoomDoor>();
        door->display = loom::GameObject::Create("Drawing", doorObject)->transform();
        // The door and the test share the collider. Its enabled flag is how the test reads closed
        // (true) or open (false) on each peer.
        doorCollider[peer] = door->col = doorObject->AddComponent<loom::physics::BoxCollider2D>();
        // Each peer has a trigger in its scene, but only the host's is touched below. The client
        // must learn of the battle from the host.
        loom::GameObject::Create("Trigger", peers[peer].scene)->AddComponent<BossBattleTrigger>();
    }
    devices->RunFrames(2);
    for (size_t peer = 0; peer < 2; ++peer) {
        auto in = devices->Enter(peer);
        BossBattleManager* manager = BossBattleManager::Instance();
        ASSERT_TRUE(manager) << "peer " << peer;
        EXPECT_EQ(Maps::IBossBattleManager::Instance(), manager);
        Agents::CharacterAgent* prototype = Missions::SetupBossStep::resolveBossAgent(kBoss);
        ASSERT_TRUE(prototype);
        // The last argument is the wait in seconds between the cut-scene and the bosses' start. It
        // is 1 here so that the gap can be observed; the other tests pass 0.
        manager->Init(&room, &bossData, prototype, "", 1.0f);
        manager->PostInit();
        EXPECT_EQ(manager->bossCharacterAgent(), kBoss);
        EXPECT_EQ(manager->BossBGMEvent(), "BossTheme") << "read from the boss's settings";
        EXPECT_FALSE(peers[peer].scene->FindFirstObjectOfType<BossRoomPostEntrance>()->IsDisplayed());
        EXPECT_FALSE(peers[peer].scene->FindFirstObjectOfType<BossRoomDoor>()->IsOpen())
            << "closed from its first frame";
    }
    (void)entranceObject;
    // Kept outside the block because the same boss is killed much later in the test.
    loom::net::NetworkObject* bossObject = nullptr;
    {
        auto in = devices->Enter(0);
        auto request = std::make_shared<Agents::AgentSpawnData>();
        bossObject = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(kBoss, request)->object();
    }
    devices->RunFrames(5);
    // Nothing here hands the boss to either manager: spawning it on the host has to be enough for
    // both to list it.
    for (size_t peer = 0; peer < 2; ++peer)
        EXPECT_EQ(Manager(peer)->BossCharacterAgents().size(), 1u) << peer;

    // Both players' feet touch the trigger on the host; the battle starts once.
    Agents::Agent* players[2] = {};
    {
        auto in = devices->Enter(0);
        auto* trigger = peers[0].scene->FindFirstObjectOfType<BossBattleTrigger>();
        // A reference to the array's element, so the spawned players stay available for the
        // portal's zone at the end. The second touch follows with no frame in between and must not
        // start a second battle.
        for (auto*& player : players) {
            player = peers[0].runner->Spawn(kPlayer)->GetComponent<TestPlayerAgent>();
            trigger->OnTriggerEnter2D(Feet(player));
        }
        // Read before any frame runs; the client is given the frames below to follow.
        EXPECT_TRUE(BossBattleManager::Instance()->IsBattleStarted()) << "at once on the authority";
    }
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer) {
        EXPECT_TRUE(Manager(peer)->IsBattleStarted()) << peer;
        EXPECT_EQ(Count(peer, "cutscene popup"), 1) << "once, peer " << peer;
        EXPECT_FALSE(Has(peer, "battle on 120")) << "the bosses wait for the cut-scene";
    }
    // The cut-scene shows on every peer: the room closes, the waves pause.
    for (size_t peer = 0; peer < 2; ++peer) {
        auto in = devices->Enter(peer);
        // Published on each device, since a hub reaches only its own peer. The barrier and the
        // door are checked with no frame in between, so their handlers have to act within the
        // publish call.
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::PlayBossCutsceneEvent{true});
        EXPECT_TRUE(peers[peer].scene->FindFirstObjectOfType<BossRoomPostEntrance>()->IsDisplayed());
        EXPECT_TRUE(doorCollider[peer]->enabled());
    }
    EXPECT_TRUE(Has(0, "waves paused"));
    EXPECT_FALSE(Has(1, "waves paused")) << "the authority's waves";
    // Enough frames to pass the 1 s wait given to Init; the same line was still missing before the
    // cut-scene.
    devices->RunFrames(70);
    for (size_t peer = 0; peer < 2; ++peer)
        EXPECT_TRUE(Has(peer, "battle on 120")) << "after 1 s, peer " << peer;

    // The host kills the boss: 2 real seconds of slow motion, then victory.
    {
        auto in = devices->Enter(0);
        // Only the host kills. The client's slow motion and victory below must therefore come to
        // it through the network.
        bossObject->GetComponent<Enemies::CharacterHealth>()->Network_Kill();
    }
    devices->RunFrames(10);
    for (size_t peer = 0; peer < 2; ++peer) {
        auto in = devices->Enter(peer);
        EXPECT_FLOAT_EQ(loom::Time::timeScale(), 0.1f) << "peer " << peer;
    }
    EXPECT_EQ(Count(0, "boss dead"), 1);
    EXPECT_FALSE(Has(0, "victory"));
    // With the 10 frames above this covers 2 real seconds. A wait measured in scaled time would
    // need 20 real seconds at a scale of 0.1, and the victory would still be missing here.
    devices->RunFrames(120);
    for (size_t peer = 0; peer < 2; ++peer) {
        auto in = devices->Enter(peer);
        EXPECT_FLOAT_EQ(loom::Time::timeScale(), 1.0f) << "peer " << peer;
        EXPECT_TRUE(Has(peer, "victory")) << peer;
        EXPECT_TRUE(Has(peer, "battle off 0")) << "the boss bar closes, peer " << peer;
        EXPECT_TRUE(Has(peer, "waves resumed")) << peer;
        EXPECT_TRUE(BossBattleManager::Instance()->IsBossDead());
        EXPECT_FALSE(doorCollider[peer]->enabled()) << "the door opens, peer " << peer;
        EXPECT_FALSE(peers[peer].scene->FindFirstObjectOfType<BossRoomPostEntrance>()->IsDisplayed());
    }
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer) {
        // One of each on both peers: the room has both options on, and the host's spawns are
        // copied to the client without the client adding its own.
        EXPECT_EQ(Spawned(peer, kPortal), 1) << peer;
        EXPECT_EQ(Spawned(peer, kZone), 1) << peer;
        EXPECT_EQ(Spawned(peer, kChest), 1) << peer;
    }

    // The last leg: the portal leads to the session's map by the room's
    // entry; it took its ground on the host only.
    ExtractionPortal* portal = nullptr;
    {
        auto in = devices->Enter(0);
        portal = peers[0].scene->FindFirstObjectOfType<ExtractionPortal>();
        ASSERT_TRUE(portal);
        EXPECT_EQ(portal->MapEntryData(), "CampaignsTest.CaveMouth");
        EXPECT_TRUE(portal->display->activeSelf()) << "shown as authored";
    }
    // An assertion that stops the test, because the next lines read the first entry.
    ASSERT_EQ(grounds[0].taken.size(), 1u);
    // x 20 comes from the room's MapExitPortal position, and the 2 below from the size set on the
    // portal template.
    EXPECT_FLOAT_EQ(grounds[0].taken[0].first.x, 20.0f);
    EXPECT_EQ(grounds[0].taken[0].second, 2);
    EXPECT_TRUE(grounds[1].taken.empty()) << "the state authority takes the ground";
    // Both stand in it for its 3 s; only the host asks for the map, once.
    {
        auto in = devices->Enter(0);
        for (Agents::Agent* player : players) portal->zoneCountdown->TriggerEnter(Feet(player));
    }
    // Must end before the 3 s countdown does, while the 100 frames after it must carry the total
    // past it. This holds while a frame lasts less than 20 ms and 250 of them last more than 3 s.
    devices->RunFrames(150);
    EXPECT_EQ(Count(0, "change map 2.3"), 0) << "not before the countdown ends";
    devices->RunFrames(100);
    EXPECT_EQ(Count(0, "change map 2.3"), 1);
    // Finding the text at position 0 means the line starts with it, so a request for any map would
    // fail, not just one for 2.3.
    for (const std::string& line : heard[1])
        EXPECT_NE(line.rfind("change map", 0), 0u) << "the client asks nothing";
    {
        auto in = devices->Enter(0);
        // Tries both ways to a second request: the end of the countdown called directly, and the
        // players entering again with frames for another full countdown.
        portal->OnCountdownEnd();
        for (Agents::Agent* player : players) portal->zoneCountdown->TriggerEnter(Feet(player));
    }
    devices->RunFrames(250);
    EXPECT_EQ(Count(0, "change map 2.3"), 1) << "once per spawn";
    (void)managerObject;
}

TEST_F(BossBattle, TeleportedPlayersTakeTheRoomsPositionsInTurnAndJoinTheRoomList) {
    // Off in the other tests, which never set it; with it on, the cut-scene event moves the
    // players.
    room.TeleportPlayers = true;
    Agents::CharacterData bossData = Enemies::testing::EnemyAssets::Shared().data;
    Spawn(0, kManager);
    Spawn(0, kPlayers);
    devices->RunFrames(5);
    std::vector<Agents::Agent*> players;
    {
        auto in = devices->Enter(0);
        auto* list = Agents::PlayerManager::Instance();
        // All four start at x 9, which is none of the room's positions, so a player left behind
        // would show.
        for (int i = 0; i < 4; ++i) {
            players.push_back(
                peers[0].runner->Spawn(kPlayer, {9.0f, 9.0f, 2.0f})->GetComponent<TestPlayerAgent>());
            list->Server_AddPlayer(players.back());
        }
        BossBattleManager* manager = BossBattleManager::Instance();
        manager->Init(&room, &bossData, Missions::SetupBossStep::resolveBossAgent(kBoss), "", 0.0f);
        manager->PostInit();
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::PlayBossCutsceneEvent{true});
        // Four players over three positions: indexes 0, 1, 2 and then 0 again give x 1, 2, 3, 1.
        const float expectedX[] = {1.0f, 2.0f, 3.0f, 1.0f};
        for (size_t i = 0; i < players.size(); ++i) {
            EXPECT_FLOAT_EQ(players[i]->transform()->position().x, expectedX[i]) << "player " << i;
            EXPECT_FLOAT_EQ(players[i]->transform()->position().z, 2.0f) << "z kept";
        }
        EXPECT_EQ(BossBattleManager::PlayersInBossRoom().size(), 4u);
        // This player is already listed through the teleport, so entering by the other way must
        // not add a second entry.
        manager->PlayerEnterBattle(players[0]);
        EXPECT_EQ(BossBattleManager::PlayersInBossRoom().size(), 4u) << "listed once";
        MessageHubEvents::PlayerLeftEvent left;
        left.PlayerRef = players[1]->object()->inputAuthority();
        MessageHubSingleton::Instance()->Publish(left);
        EXPECT_EQ(BossBattleManager::PlayersInBossRoom().size(), 3u) << "a player who left is removed";
    }
    // The 2 stands for the players of the session, host and client, not for the four agents
    // spawned above.
    EXPECT_TRUE(Has(0, "teleported 2 done")) << "every active player leaves the loading state";
}

TEST_F(BossBattle, APostInitAfterTheBossDiedBringsBackTheWayOutByEachOption) {
    struct Case {
        bool portal, zone;
        // What this case adds, not the total. Objects from earlier cases stay, so the loop
        // compares running sums: 1 and 1, then 1 and 2, then 2 and 2 portals and zones.
        int portals, zones;
    };
    Agents::CharacterData bossData = Enemies::testing::EnemyAssets::Shared().data;
    Spawn(0, kManager);
    devices->RunFrames(5);
    // The boss dies with neither option, so nothing spawns at the death.
    {
        auto in = devices->Enter(0);
        room.SpawnPortalAfterBossDead = room.SpawnTeleportZoneAfterBossDead = false;
        BossBattleManager* manager = BossBattleManager::Instance();
        manager->Init(&room, &bossData, Missions::SetupBossStep::resolveBossAgent(kBoss), "", 0.0f);
        // The death is reported directly, without a boss in the scene; this test needs only the
        // state it leaves on the manager.
        manager->Server_OnBossCharacterDead(nullptr);
    }
    // Lets the slow motion and what follows it run out, so that later spawns can come only from
    // PostInit.
    devices->RunFrames(150);
    int portals = 0, zones = 0;
    for (const Case& c : {Case{true, true, 1, 1}, Case{false, true, 0, 1}, Case{true, false, 1, 0}}) {
        {
            auto in = devices->Enter(0);
            room.SpawnPortalAfterBossDead = c.portal;
            room.SpawnTeleportZoneAfterBossDead = c.zone;
            BossBattleManager* manager = BossBattleManager::Instance();
            // Checked before Init runs again: without a recorded death PostInit would have no
            // reason to bring back the way out.
            ASSERT_TRUE(manager->IsBossDead());
            manager->Init(&room, &bossData, Missions::SetupBossStep::resolveBossAgent(kBoss), "", 0.0f);
            manager->PostInit();
        }
        // Two frames are enough, unlike after a death, because PostInit does not go through the
        // slow motion again.
        devices->RunFrames(2);
        portals += c.portals;
        zones += c.zones;
        EXPECT_EQ(Spawned(0, kPortal), portals) << c.portal << c.zone;
        EXPECT_EQ(Spawned(0, kZone), zones) << c.portal << c.zone;
    }
}

// A room whose way out leads home: the portal its boss's death brings is
// open at once on every peer and waits for the room's players, and it takes
// no ground.
TEST_F(BossBattle, APortalHomeOpensAtTheBossDeathForThePlayers) {
    Agents::CharacterData bossData = Enemies::testing::EnemyAssets::Shared().data;
    Spawn(0, kManager);
    Spawn(0, kPlayers);
    devices->RunFrames(5);
    std::vector<Agents::Agent*> players;
    {
        auto in = devices->Enter(0);
        for (int i = 0; i < 2; ++i) {
            players.push_back(peers[0].runner->Spawn(kPlayer)->GetComponent<TestPlayerAgent>());
            Agents::PlayerManager::Instance()->Server_AddPlayer(players.back());
        }
        room.SpawnTeleportZoneAfterBossDead = false;
        BossBattleManager* manager = BossBattleManager::Instance();
        // Set on the host's manager alone, as the host does the spawning, and before the death
        // that uses it.
        manager->exitPortal = kHomePortal;
        manager->Init(&room, &bossData, Missions::SetupBossStep::resolveBossAgent(kBoss), "", 0.0f);
        manager->Server_OnBossCharacterDead(nullptr);
    }
    devices->RunFrames(150);
    for (size_t peer = 0; peer < 2; ++peer) {
        auto in = devices->Enter(peer);
        auto* portal = peers[peer].scene->FindFirstObjectOfType<ExtractionPortal>();
        ASSERT_TRUE(portal) << peer;
        EXPECT_TRUE(portal->IsPortalActive()) << peer;
        EXPECT_TRUE(portal->display->activeSelf()) << peer;
        if (peer == 0) {
            // Compared on the host only, because the list holds pointers to the host's agents. The
            // order counts too: the order in which they were added.
            EXPECT_EQ(portal->_playerZone->TargetAgents(), players) << "the room's players";
        }
    }
    // The same room gives a portal to the next map one entry here, so an empty list shows that the
    // way home skips this step.
    EXPECT_TRUE(grounds[0].taken.empty());
}

TEST_F(BossBattle, TheWakeUpObjectActsOnItsFirstHitAndTheBarrierMovesOnlyItsPlayer) {
    Spawn(0, kManager);
    auto* wakeObject = Spawn(0, kWakeUp);
    auto* entranceObject = Spawn(0, kEntrance);
    // The id is taken while the object exists. After the boss's death the pointer may no longer be
    // used, so the lookup goes by id.
    const loom::net::NetworkId wakeId = wakeObject->id();
    devices->RunFrames(5);
    Agents::CharacterData bossData = Enemies::testing::EnemyAssets::Shared().data;
    {
        auto in = devices->Enter(0);
        BossBattleManager::Instance()->Init(&room, &bossData,
                                            Missions::SetupBossStep::resolveBossAgent(kBoss), "", 0.0f);
        auto* wake = wakeObject->GetComponent<BossRoomTeleportTrigger>();
        Core::Projectiles::DamageActionData hit;
        // Two hits in the same frame, before the delayed routine can have finished: the first must
        // already close the object to the second.
        wake->OnEnterHitbox(hit);
        wake->OnEnterHitbox(hit);
        EXPECT_TRUE(wake->HasInteracted());
    }
    devices->RunFrames(45);
    EXPECT_EQ(Count(0, "teleported 2 loading"), 1) << "one routine for two hits";
    EXPECT_TRUE(Manager(0)->IsBattleStarted());
    {
        auto in = devices->Enter(0);
        // Published by hand, as no boss is spawned in this test.
        MessageHubSingleton::Instance()->Publish(BossDeadEvent{});
    }
    devices->RunFrames(3);
    EXPECT_EQ(On<BossRoomTeleportTrigger>(0, wakeId), nullptr) << "gone a frame after the boss's death";

    // The barrier: only the touching player moves, to the room's first spawn.
    heard[0].clear();
    {
        auto in = devices->Enter(0);
        auto* entrance = entranceObject->GetComponent<BossRoomPostEntrance>();
        entrance->DisplayPostEntrance(true);
        auto* toucher = peers[0].runner->Spawn(kPlayer, {9.0f, 9.0f, 2.0f});
        auto* other = peers[0].runner->Spawn(kPlayer, {8.0f, 9.0f, 2.0f});
        // The tag sits on the player's object while the touching collider is on its child, so the
        // barrier has to find the player from the body part that hit it.
        toucher->gameObject()->SetTag("Player");
        auto* body = loom::GameObject::Create("Body", toucher->gameObject())
                         ->AddComponent<loom::physics::BoxCollider2D>();
        entrance->OnTriggerEnter2D(body);
        EXPECT_FLOAT_EQ(toucher->transform()->position().x, 1.0f);
        EXPECT_FLOAT_EQ(toucher->transform()->position().z, 2.0f);
        EXPECT_FLOAT_EQ(other->transform()->position().x, 8.0f);

        // A room without player spawn positions moves nobody.
        room.PositionListsInfo.erase("PlayerSpawnPositions");
        // Moved back to x 9 first; left at x 1, the player would look the same whether or not the
        // barrier had moved it.
        toucher->transform()->SetPosition({9.0f, 9.0f, 2.0f});
        entrance->OnTriggerEnter2D(body);
        EXPECT_FLOAT_EQ(toucher->transform()->position().x, 9.0f);
    }
    // Two touches but one line: the touch that moved nobody announces no teleport either.
    EXPECT_EQ(Count(0, "teleported 1 done"), 1);
}

TEST_F(BossBattle, AuthoringPutsTheBossOnTheTruncatedAverageOfTheMarkedCells) {
    auto in = devices->Enter(0);
    loom::ScopedLogCapture log;
    // Hides the fixture's room of the same name, so authoring starts from a room without any
    // positions.
    Maps::BossRoomDataSO room;
    room.Width = room.Depth = room.Height = 5;
    room.RoomTilesData.resize(1);
    room.RoomTilesData[0].Position = {1, 1, 0};
    auto* root = loom::GameObject::Create("Room");
    auto* grid = root->AddComponent<loom::tilemap::Grid>();
    auto* marks = loom::GameObject::Create("Boss", root)->AddComponent<loom::tilemap::Tilemap>();
    auto* triggers = loom::GameObject::Create("Triggers", root)->AddComponent<loom::tilemap::Tilemap>();
    auto tile = std::make_shared<loom::tilemap::Tile>();
    // The two marks average to x 2.5 and y 4. Cutting off the fraction gives cell (2, 4), which is
    // the position expected below.
    marks->SetTile({2, 4, 0}, tile);
    marks->SetTile({3, 4, 0}, tile);
    triggers->SetTile({1, 1, 0}, tile);
    // This cell has no entry in RoomTilesData, so there is no tile to flag; the mark at (1, 1) has
    // one and gets HasTrigger.
    triggers->SetTile({2, 2, 0}, tile);
    auto* edit = root->AddComponent<EditBossRoom>();
    edit->roomData = &room;
    edit->grid = grid;
    edit->bossBattleTriggerTilemap = triggers;
    edit->bossPositionTilemap = marks;
    edit->GenerateRoomTileData();
    ASSERT_TRUE(room.PositionsInfo.contains("Boss"));
    EXPECT_EQ(room.PositionsInfo.at("Boss")->Position, grid->CellToWorld({2, 4, 0}));
    EXPECT_TRUE(room.RoomTilesData[0].HasTrigger) << "a marked cell with a room tile";
    // The list exists although no loot tile was marked.
    EXPECT_TRUE(room.PositionListsInfo.contains("LootBox"));

    Maps::BossRoomDataSO unmarked;
    edit->roomData = &unmarked;
    // The trigger map now serves as the boss map, and it is emptied before the second run. The
    // step must then log the message and add no "Boss" entry, rather than average zero cells.
    edit->bossPositionTilemap = triggers;
    triggers->SetTile({1, 1, 0}, nullptr);
    triggers->SetTile({2, 2, 0}, nullptr);
    edit->GenerateRoomTileData();
    EXPECT_TRUE(log->Contains("You have not marked the boss position."));
    EXPECT_FALSE(unmarked.PositionsInfo.contains("Boss"));
    // The root was created outside the peers' scenes, so the test removes it itself, while the two
    // rooms its component pointed to still exist.
    loom::Object::Destroy(root);
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
