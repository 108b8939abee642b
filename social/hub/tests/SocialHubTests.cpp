// The social hub's manager (floor, grid, fetched inventory types, energy
// upkeep, the table of hub avatars), the hub avatar's networked record, and
// the visitor cats, on a manager whose start routine is held at its first
// wait, a single-player runner for the avatars and a loopback backend for
// the energy calls.

#include "agents/CharacterAgent.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/SocialHubPlayers.h"
#include "enemies/components/CharacterBehavior.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"
#include "social/friends/FriendEvents.h"
#include "social/hub/SocialHubManager.h"
#include "social/hub/SocialHubPlayer.h"
#include "social/hub/SocialHubSpawners.h"

using namespace Quillmoor;
using Quillmoor::Maps::TileAreaType;
using Quillmoor::Maps::TileType;
using InventoryType = APIInventorySchemaV2::InventoryType;

namespace {

// In milliseconds, the unit of the stubbed clock and of last_energy_update.
constexpr int64_t kMinute = 60'000;
constexpr const char* kAvatarTemplate = "Tests/SocialHubPlayer";

// Holds one manager with a grid, a signed-in user and a game config, on top of the facade
// fixture's engine and loopback backend. Tests call the manager's steps directly and move time by
// changing now.
struct SocialHub : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        SocialHubPlayers::Clear();
        APIs::API::AccessToken = std::string("token-of-alice");
        // The start routine stays at its first wait: the tests call the steps.
        SocialHubManager::Services stubs;
        stubs.fetchGameDataLastUpdate = [this] { return gate.GetTask(); };
        stubs.setupRegion = [] {};
        stubs.fetchMapDrop = [] {};
        stubs.unixNowMilliseconds = [this] { return now; };
        // Set before the manager is added, so that its start routine already meets the gate. The
        // stubs capture this, which is why TearDown puts default services back.
        SocialHubManager::services = stubs;
        auto* gridObject = loom::GameObject::Create("Grid");
        manager = loom::GameObject::Create("SocialHubManager")->AddComponent<SocialHubManager>();
        manager->grid = gridObject->AddComponent<loom::tilemap::Grid>();
        APIs::GameConfig::APIGameConfig = APIGameConfigResponse{};
        // The energy tests rest on these two values: 20 counts as full, and 5 minutes is 300,000
        // ms between calls.
        APIs::GameConfig::APIGameConfig->maxEnergy = 20;
        APIs::GameConfig::APIGameConfig->energyGenerateIntervalInMinute = 5;
    }
    void TearDown() override {
        // A test that destroys the manager itself sets the pointer to null, and this check then
        // skips it. The frame that follows lets the destruction take effect before the services
        // and the config are reset.
        if (manager) loom::Object::Destroy(manager->gameObject());
        engine.RunFrame();
        SocialHubManager::services = SocialHubManager::Services{};
        SocialHubCharacterSpawn::spawn = SocialHubCharacterSpawn::Spawn{};
        APIs::GameConfig::APIGameConfig = std::nullopt;
        SocialHubPlayers::Clear();
        // The template registry, like the services and the avatar table, is shared by the whole
        // process, so what a test registered is taken out again.
        loom::TemplateRegistry::Instance().Remove(kAvatarTemplate);
        FacadeTest::TearDown();
    }
    // Replaces the whole profile. The onboarding state defaults to Completed, so tests that are
    // not about onboarding are not held back by it.
    void SetProfile(int32_t energy, int64_t lastUpdate,
                    EOnboardingState state = EOnboardingState::Completed) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.username = "alice";
        profile.display_name = "Alice";
        profile.energy = energy;
        profile.last_energy_update = lastUpdate;
        profile.skipTutorial = TutorialSave{true, state};
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // Counts the requests since the test began, so tests that loop over cases compare the count
    // before and after a step.
    size_t EnergyCalls() { return RequestsTo("POST", "/game/update-energy").size(); }

    // A single-player runner whose spawns are hub avatars.
    loom::net::NetworkRunner* StartRunner() {
        loom::TemplateRegistry::Instance().Register(kAvatarTemplate, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<SocialHubPlayer>();
        });
        auto* runner = loom::GameObject::Create("Runner")->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = loom::net::GameMode::Single;
        // A single-player start is complete when the call returns, so its result is read without
        // running a frame.
        EXPECT_TRUE(runner->StartGame(args).Result().ok);
        return runner;
    }
    // Spawns an avatar with the given player as input authority. The names are written first and
    // fill runs after them, both inside the spawn callback, so a test can set looks or an icon
    // address before the avatar is spawned. Returns null when the spawn yields no object.
    SocialHubPlayer* SpawnAvatar(loom::net::NetworkRunner& runner, int player, const std::string& name,
                                 const std::function<void(SocialHubPlayer&)>& fill = {}) {
        auto* object = runner.Spawn(kAvatarTemplate, {}, loom::Quaternion::identity(),
                                    loom::net::PlayerRef::FromIndex(player),
                                    [&](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                        auto* avatar = o.gameObject()->GetComponent<SocialHubPlayer>();
                                        avatar->SetNames(name, name + " (shown)");
                                        if (fill) fill(*avatar);
                                    });
        return object ? object->gameObject()->GetComponent<SocialHubPlayer>() : nullptr;
    }

    loom::TaskCompletionSource<void> gate;
    SocialHubManager* manager = nullptr;
    // Read through this by the clock stub at each call, so adding to it moves the manager's time
    // at once.
    int64_t now = 1'800'000'000'000;
};

}  // namespace

// Width and Depth give the inner field; the ring adds one tile on each side, so 20 by 16 becomes
// 22 by 18. Inner tiles run from 1 to 20 in x and from 1 to 16 in y.
TEST_F(SocialHub, TheFloorIsAGroundFieldInAnEdgeRingOfHubTilesOnEveryLevelAndIsBuiltOnce) {
    manager->Width = 20;
    manager->Depth = 16;
    manager->Height = 2;
    manager->GenerateSocialHubTileData();
    Maps::Map* map = manager->SocialHubMap();
    ASSERT_NE(map, nullptr);
    // Generating the floor also makes it the current map of the game context, so code that asks
    // there gets the same object.
    EXPECT_EQ(Maps::Models::GameContext::CurrentMap(), map);
    const auto& area = map->MainArea();
    ASSERT_EQ(area.Width(), 22);
    ASSERT_EQ(area.Depth(), 18);
    struct Case {
        int x, y;
        TileAreaType ring;
    };
    // Edge samples lie on x 0, x 21, y 0 and y 17. The Normal samples include the two opposite
    // inner corners, (1,1) and (20,16), where an off-by-one in the ring would show.
    for (const Case& c :
         {Case{0, 0, TileAreaType::Edge}, Case{21, 5, TileAreaType::Edge}, Case{7, 17, TileAreaType::Edge},
          Case{0, 9, TileAreaType::Edge}, Case{1, 1, TileAreaType::Normal},
          Case{20, 16, TileAreaType::Normal}, Case{10, 8, TileAreaType::Normal}}) {
        auto ground = (*area.TileData)(c.x, c.y, 0);
        EXPECT_EQ(ground.TileType, TileType::Ground) << c.x << "," << c.y;
        EXPECT_EQ(ground.TileAreaType, c.ring) << c.x << "," << c.y;
        // Area type and area id are set on both levels, while the ground type belongs to level 0
        // alone. The grid test looks tiles up by this same id, 255.
        for (int z = 0; z < 2; ++z) {
            auto tile = (*area.TileData)(c.x, c.y, z);
            EXPECT_EQ(tile.AreaType, Maps::AreaType::SocialHub) << c.x << "," << c.y << "," << z;
            EXPECT_EQ(tile.MapAreaId, 255) << c.x << "," << c.y << "," << z;
        }
        EXPECT_NE((*area.TileData)(c.x, c.y, 1).TileType, TileType::Ground) << "only level 0 is ground";
    }
    (*area.TileData)(3, 3, 0).TileAreaType = TileAreaType::Wall;
    // The tile turned into a wall just above is the marker: a rebuild would set it back to Normal,
    // even if the map pointer stayed the same.
    manager->GenerateSocialHubTileData();
    EXPECT_EQ(manager->SocialHubMap(), map);
    EXPECT_EQ((*map->MainArea().TileData)(3, 3, 0).TileAreaType, TileAreaType::Wall)
        << "an existing map is kept";
}

// The order of the steps matters: the tiles must exist before buildings can be marked on them, and
// both must be done before the grid is set up from the map.
TEST_F(SocialHub, TheGridIsTwiceTheFloorAndClosesEveryNodeOffTheInnerGround) {
    auto* system =
        loom::GameObject::Create("Pathfinding")->AddComponent<loom::pathfinding::PathfindingSystem>();
    manager->Width = 20;
    manager->Depth = 16;
    manager->GenerateSocialHubTileData();
    manager->StaticBuildings = {{{4, 4}, {2, 2}}};
    manager->Temp_SetTileOccupied();
    manager->SetupGridGraph();
    // Runs the queued graph work now, so the nodes read below are in their final state.
    system->FlushWorkItems();
    auto* graph = system->gridGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_FLOAT_EQ(graph->nodeSize(), 0.35355338f);
    // The node counts come from the inner field, not from the ringed floor: 2 x 20 = 40 and 2 x 16
    // = 32, where the ring would have given 44 and 36.
    EXPECT_EQ(graph->width(), 40);
    EXPECT_EQ(graph->depth(), 32);
    Maps::Map* map = manager->SocialHubMap();
    int walkable = 0, closedOnEdge = 0;
    for (int z = 0; z < graph->scannedDepth(); ++z) {
        for (int x = 0; x < graph->scannedWidth(); ++x) {
            auto* node = graph->GetNode(x, z);
            if (!node) continue;
            auto tile = map->GetTileByWorldPosition(node->position(), 255);
            // The expected state is read back from the map tile under each node, so grid and map
            // are compared node by node. A node with no tile under it must be closed as well.
            const bool inner =
                tile && tile->TileType == TileType::Ground && tile->TileAreaType == TileAreaType::Normal;
            EXPECT_EQ(node->walkable(), inner) << x << "," << z;
            walkable += inner ? 1 : 0;
            closedOnEdge += tile && tile->TileAreaType == TileAreaType::Edge ? 1 : 0;
        }
    }
    // Without these two counts the loop could pass on a grid that is closed everywhere or that
    // touches no edge tile.
    EXPECT_GT(walkable, 0);
    EXPECT_GT(closedOnEdge, 0) << "the border columns are under the grid and closed";
}

// A true flag means that cache is current and adds nothing. player_state is in every result, and
// the lists are compared as vectors, so the order of the types counts too.
TEST_F(SocialHub, OnlyStaleCachesAddTheirInventoryTypesToThePlayerState) {
    struct Case {
        bool characters, gears, resources;
        std::vector<InventoryType> types;
        // True for the cases that leave it out. When false, inventories and misc follow
        // player_state directly and come before the types added for stale caches, as the last case
        // shows with character at the end.
        bool saved = true;
    };
    for (const Case& c : {
             Case{true, true, true, {InventoryType::player_state}},
             Case{false, true, true, {InventoryType::player_state, InventoryType::character}},
             Case{true, false, true, {InventoryType::player_state, InventoryType::gear}},
             Case{true, true, false, {InventoryType::player_state, InventoryType::resource_inventories}},
             Case{false,
                  false,
                  false,
                  {InventoryType::player_state, InventoryType::character, InventoryType::gear,
                   InventoryType::resource_inventories}},
             // Lists and misc block not read since the sign-in: read with the state.
             Case{true,
                  true,
                  true,
                  {InventoryType::player_state, InventoryType::inventories, InventoryType::misc},
                  false},
             Case{false,
                  true,
                  true,
                  {InventoryType::player_state, InventoryType::inventories, InventoryType::misc,
                   InventoryType::character},
                  false},
         })
        EXPECT_EQ(SocialHubManager::InventoryTypesToFetch(c.characters, c.gears, c.resources, c.saved),
                  c.types)
            << c.characters << c.gears << c.resources << c.saved;
}

// A call needs both conditions: energy below 20, and strictly more than 300,000 ms since the last
// update. UpdateEnergyOnce returns whether it called, and the request count must agree with that.
TEST_F(SocialHub, TheEnergyPollAsksOnlyBelowTheMaximumAfterMoreThanTheInterval) {
    struct Case {
        int32_t energy;
        int64_t lastUpdate;
        bool calls;
    };
    const int64_t base = now;
    // Full energy stays quiet even after an hour. At 19, an age of exactly 300,000 ms is not
    // enough and 300,001 ms is. A stamp one minute ahead gives an age of -60,000 ms, so there is
    // no call even at 3 energy.
    for (const Case& c : {Case{20, base - 60 * kMinute, false}, Case{19, base - 5 * kMinute, false},
                          Case{19, base - 5 * kMinute - 1, true}, Case{3, base + kMinute, false}}) {
        SetProfile(c.energy, c.lastUpdate);
        const size_t before = EnergyCalls();
        EXPECT_EQ(Await(manager->UpdateEnergyOnce()), c.calls) << c.energy << " " << (base - c.lastUpdate);
        EXPECT_EQ(EnergyCalls() - before, c.calls ? 1u : 0u);
    }
}

// FetchUpdateEnergy is gated by the onboarding state alone here. With energy at 20 and a stamp of
// now the poll's own rule would not call, so the one request counted comes from the refresh.
TEST_F(SocialHub, NoEnergyRefreshBelowOnboardingStateEightAndTheRoutineStartsFromIt) {
    struct Case {
        EOnboardingState state;
        bool refreshes;
    };
    for (const Case& c :
         {Case{EOnboardingState::SetDisplayName, false}, Case{EOnboardingState::GetDrawGachaTicket, true}}) {
        SetProfile(20, now);
        const size_t before = EnergyCalls();
        SetProfile(20, now, c.state);
        Await(manager->FetchUpdateEnergy());
        EXPECT_EQ(EnergyCalls() - before, c.refreshes ? 1u : 0u) << static_cast<int>(c.state);
        // The refused state is tested first because both cases share one manager: once the routine
        // has started, nothing in the loop stops it, and a later check for false would fail.
        EXPECT_EQ(manager->isEnergyRoutineRunning(), c.refreshes);
    }
}

// Judged by the stamp alone, every poll would be due, since the stamp stays over five minutes old.
// The manager therefore has to measure from its own last call as well, or it would ask the backend
// at each poll.
TEST_F(SocialHub, AnEnergyAnswerThatKeepsTheStampMakesTheNextCallWaitOneInterval) {
    // The backend answers with the stamp it had: nothing regenerated yet.
    const int64_t stamp = now - 6 * kMinute;
    // Returning false leaves other paths to the fixture's usual routes. The stamp is captured by
    // value, so the answer stays the same while now moves on.
    extraRoutes = [stamp](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/game/update-energy") return false;
        res.set_content("{\"energy\":19,\"last_energy_update\":" + std::to_string(stamp) + "}",
                        "application/json");
        return true;
    };
    SetProfile(19, stamp);
    // The stamp is 360,000 ms old, past the interval of 300,000, so this first call is due.
    EXPECT_TRUE(Await(manager->UpdateEnergyOnce()));
    for (int second = 1; second <= 3; ++second) {
        now += 1000;
        EXPECT_FALSE(Await(manager->UpdateEnergyOnce())) << "no call " << second << "s later";
    }
    // Together with the three seconds above, 303,000 ms have passed since the first call, just
    // over the interval, so the second and last call goes out.
    now += 5 * kMinute;
    EXPECT_TRUE(Await(manager->UpdateEnergyOnce()));
    EXPECT_EQ(EnergyCalls(), 2u);
}

// Filing happens as part of the spawn: the table is read right after it, with no frame in between.
TEST_F(SocialHub, AvatarsAreFiledByInputAuthorityAndOnlyLeavingTheHubSessionRemovesThem) {
    auto* runner = StartRunner();
    SocialHubPlayer* ann = SpawnAvatar(*runner, 1, "ann");
    SpawnAvatar(*runner, 2, "ben");
    ASSERT_NE(ann, nullptr);
    const auto p1 = loom::net::PlayerRef::FromIndex(1), p2 = loom::net::PlayerRef::FromIndex(2);
    ASSERT_NE(SocialHubPlayers::Find(p1), nullptr);
    EXPECT_EQ(SocialHubPlayers::Find(p1)->Username(), "ann");
    EXPECT_EQ(SocialHubPlayers::Find(p2)->DisplayName(), "ben (shown)");
    // The first avatar of player 1 is still spawned at this point, so the newer one wins by
    // replacing the entry, not by finding the place empty.
    SpawnAvatar(*runner, 1, "ann-again");
    EXPECT_EQ(SocialHubPlayers::Find(p1)->Username(), "ann-again") << "a new avatar replaces the entry";

    struct Case {
        EGameSessionType type;
        bool removes;
    };
    // The removing case has to come last, because each round first checks that player 2 is still
    // filed. The event carries no runner, so the player and the session type decide.
    for (const Case& c : {Case{EGameSessionType::HomeSpace, false}, Case{EGameSessionType::MainGame, false},
                          Case{EGameSessionType::SocialHub, true}}) {
        EXPECT_TRUE(SocialHubPlayers::Contains(p2));
        MessageHubEvents::PlayerLeftEvent e;
        e.PlayerRef = p2;
        e.GameSessionType = c.type;
        hub->Publish(e);
        EXPECT_EQ(SocialHubPlayers::Contains(p2), !c.removes) << static_cast<int>(c.type);
    }

    // The table outlives the scene's manager.
    loom::Object::Destroy(manager->gameObject());
    // Keeps TearDown from destroying the manager a second time.
    manager = nullptr;
    engine.RunFrame();
    EXPECT_TRUE(SocialHubPlayers::Contains(p1));
    // No leave event is published here and the manager is already gone, so the lookup itself must
    // notice that the avatar no longer exists.
    runner->Despawn(SocialHubPlayers::FindAs<SocialHubPlayer>(p1)->object());
    engine.RunFrames(2);
    EXPECT_EQ(SocialHubPlayers::Find(p1), nullptr) << "a destroyed avatar reads as absent";
}

// Each avatar fills one half of the record: the first gets two look parts and no companion, the
// second a companion with level 4. What is left unset shows the defaults.
TEST_F(SocialHub, TheAvatarLooksFallBackToDefaultPartsAndCarriesCompanionDataOnlyWithABody) {
    auto* runner = StartRunner();
    Quillmoor::PlayerMirelDisplayData look;
    look.HH = "HH3";
    look.E = "E7";
    SocialHubPlayer* plain =
        SpawnAvatar(*runner, 1, "ann", [&](SocialHubPlayer& a) { a.SetCatTraits(look); });
    Quillmoor::PlayerSableBeanDisplayData bean;
    bean.B = "B2";
    bean.F = "F1";
    SocialHubPlayer* withBean =
        SpawnAvatar(*runner, 2, "ben", [&](SocialHubPlayer& a) { a.SetBean(bean, 4); });
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withBean, nullptr);

    const auto d = plain->PlayerMirelDisplayData();
    struct Case {
        const char* part;
        std::string got, expected;
    };
    // The two parts that were set come back unchanged. Of the unset ones M, W, B and T read as M0,
    // W0, B0 and T0, while the others stay empty, so a caller must be ready for empty parts.
    for (const Case& c :
         {Case{"HH", d.HH, "HH3"}, Case{"HA", d.HA, ""}, Case{"NE", d.NE, ""}, Case{"CLF", d.CLF, ""},
          Case{"FA", d.FA, ""}, Case{"IB", d.IB, ""}, Case{"E", d.E, "E7"}, Case{"M", d.M, "M0"},
          Case{"W", d.W, "W0"}, Case{"B", d.B, "B0"}, Case{"T", d.T, "T0"}, Case{"BG", d.BG, ""}})
        EXPECT_EQ(c.got, c.expected) << c.part;
    // An avatar without a companion gives no value at all, not an empty record, and its level
    // reads 0. Callers have to test the optional before they use it.
    EXPECT_FALSE(plain->PlayerSableBeanDisplayData().has_value());
    EXPECT_EQ(plain->SableBeanLevel(), 0);
    ASSERT_TRUE(withBean->PlayerSableBeanDisplayData().has_value());
    EXPECT_EQ(withBean->PlayerSableBeanDisplayData()->B, "B2");
    EXPECT_EQ(withBean->PlayerSableBeanDisplayData()->F, "F1");
    EXPECT_EQ(withBean->SableBeanLevel(), 4);
}

TEST_F(SocialHub, AnUnspawnedAvatarRefusesItsPropertiesAndAnUntrustedIconIsNeverFetched) {
    auto* unspawned = loom::GameObject::Create("Avatar")->AddComponent<SocialHubPlayer>();
    // The size of the networked record can be asked before the spawn; reading a property from it
    // cannot, and throws instead of returning a default.
    EXPECT_EQ(unspawned->wordCount(), 333);
    try {
        (void)unspawned->CatTraits();
        FAIL() << "a read before the spawn must fail";
    } catch (const loom::net::InvalidOperationError& e) {
        // The whole message is compared, including the class and field name, so renaming the field
        // behind CatTraits changes this text.
        EXPECT_STREQ(
            e.what(),
            "Error when accessing SocialHubPlayer._catTraitData. Networked properties can only be accessed "
            "when Spawned() has been called.");
    }

    Networking::RoomPlayer::trustedIconHosts = {"img.example.org"};
    auto* runner = StartRunner();
    const std::string base = server.baseUrl();
    // The three addresses are refused on different grounds: a loopback host that is not on the
    // list, a listed host over plain http, and https to a host that is not listed.
    for (const std::string& url : {base + "/icon.png", std::string("http://img.example.org/icon.png"),
                                   std::string("https://evil.example.org/icon.png")}) {
        SocialHubPlayer* avatar =
            SpawnAvatar(*runner, 3, "cat", [&](SocialHubPlayer& a) { a.SetImageUrl(url); });
        ASSERT_NE(avatar, nullptr);
        // Gives a download the chance to start and finish, so a null icon means more than that
        // nothing has run yet.
        engine.RunFrames(5);
        EXPECT_EQ(avatar->PlayerIcon(), nullptr) << url;
    }
    // The loopback server logs its own requests, so this covers the first address; the null icon
    // covers the other two.
    EXPECT_TRUE(RequestsTo("GET", "/icon.png").empty()) << "no untrusted address is fetched";
    // The host list is static and would otherwise carry over into later tests.
    Networking::RoomPlayer::trustedIconHosts.clear();
}

TEST_F(SocialHub, AnIconLargerThanTwoMegabytesFromATrustedHostIsDropped) {
    extraRoutes = [](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/big.png") return false;
        // One byte over the limit, the smallest body that must be dropped.
        res.set_content(std::string(SocialHubPlayer::kMaxIconBytes + 1, 'x'), "image/png");
        return true;
    };
    const std::string base = server.baseUrl();
    // Cuts the host out from between the scheme and the port. With the scheme's colon at index 4
    // and the port's colon at index 11, this is substr(7, 4), a host of four letters.
    const std::string host = base.substr(base.find("://") + 3, base.rfind(':') - base.find("://") - 3);
    Networking::RoomPlayer::trustedIconHosts = {host};
    auto* runner = StartRunner();
    // Capturing starts before the spawn, because the spawn is what sets off the download.
    loom::ScopedLogCapture log;
    SocialHubPlayer* avatar =
        SpawnAvatar(*runner, 3, "cat", [&](SocialHubPlayer& a) { a.SetImageUrl(base + "/big.png"); });
    ASSERT_NE(avatar, nullptr);
    // The download runs in the background, so the test pumps until the refusal is logged. Checking
    // the icon straight away would pass without proving anything.
    EXPECT_TRUE(Pump([&] { return log->Contains("larger than the limit"); }));
    // One request shows that the host passed the trust check, so the icon was dropped for its size
    // and not for its address.
    EXPECT_EQ(RequestsTo("GET", "/big.png").size(), 1u);
    EXPECT_EQ(avatar->PlayerIcon(), nullptr);
    Networking::RoomPlayer::trustedIconHosts.clear();
}

namespace {

// One record per call of the spawn hook: where the cat was asked for, and the test's own running
// time at that moment.
struct Spawned {
    std::string username;
    loom::Vector3 at;
    double second;
};

APINFT Nft(const char* name) {
    APINFT nft;
    nft.name = std::string(name);
    return nft;
}

}  // namespace

// Cats appear at 0.05 s per frame on a manual clock. Until Init is called they take the shuffled
// points in turn and start over when these run out; afterwards they enter at the entrance. The
// list is published before Init, so early visitors do not wait for the hub.
TEST_F(SocialHub, TenPlayersGiveSixCatsOneASecondAtShuffledPointsThenTheEntranceAndADuplicateCostsNoWait) {
    std::vector<Spawned> spawned;
    double second = 0;
    SocialHubCharacterSpawn::spawn = [&](const std::string&,
                                         std::shared_ptr<Agents::AgentSpawnData> request) {
        spawned.push_back({"", request->SpawnPosition, second});
        return static_cast<Agents::CharacterAgent*>(nullptr);
    };
    std::vector<loom::Transform*> points;
    auto* spawnerObject = loom::GameObject::Create("Visitors");
    // The object stays inactive while its points and entrance are filled in, so the component does
    // not come to life with empty fields. The shuffled positions are read only after activation.
    spawnerObject->SetActive(false);
    auto* spawner = spawnerObject->AddComponent<SocialHubAIPlayerSpawner>();
    for (float x : {1.0f, 2.0f, 3.0f}) {
        auto* point = loom::GameObject::Create("Point");
        point->transform()->SetPosition({x, 0.0f, 0.0f});
        spawner->_randomSpawnPoints.push_back(point->transform());
    }
    auto* entrance = loom::GameObject::Create("Entrance");
    entrance->transform()->SetPosition({9.0f, 9.0f, 0.0f});
    spawner->_socialHubEntrance = entrance->transform();
    spawnerObject->SetActive(true);
    const auto shuffled = spawner->shuffledRandomSpawnPositions();
    ASSERT_EQ(shuffled.size(), 3u);

    std::vector<FriendData> list;
    // Ten entries with p1 twice leave nine different names, still more than the limit of six, so
    // both the duplicate rule and the limit come into play.
    for (const char* name : {"p0", "p1", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"})
        list.emplace_back(name, std::string(name) + "!", "0x" + std::string(name),
                          std::vector<APINFT>{Nft("Mirel #1")});
    hub->Publish(RandomPlayersFetchSuccessEvent{list});
    // 240 frames of 0.05 s make 12 seconds, about twice what six cats need, so a seventh would
    // have had time to appear.
    for (int frame = 0; frame < 20 * 12; ++frame) {
        // Frame 70 is 3.5 s in, between the fourth cat and the fifth.
        if (frame == 70) spawner->Init();  // four cats are out when the hub has started
        engine.manualClock()->Advance(0.05);
        second += 0.05;
        engine.RunFrame();
    }
    ASSERT_EQ(spawned.size(), 6u) << "at most six cats; the rest never appear";
    ASSERT_EQ(spawner->playerFriendDataList().size(), 6u);
    std::vector<std::string> names;
    for (const auto& f : spawner->playerFriendDataList()) names.push_back(f.username);
    EXPECT_EQ(names, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5"}))
        << "the duplicate is skipped";
    // The tolerance is just over one frame of 0.05 s. If the duplicate used up a turn, the gap
    // between p1 and p2 would be two seconds.
    for (size_t i = 1; i < spawned.size(); ++i)
        EXPECT_NEAR(spawned[i].second - spawned[i - 1].second, 1.0, 0.06)
            << "one a second, also past the duplicate " << i;
    // With three points, the fourth cat wraps round to the first shuffled one. The fifth and sixth
    // come after Init and so use the entrance.
    const loom::Vector3 expected[] = {shuffled[0], shuffled[1], shuffled[2],
                                      shuffled[0], {9, 9, 0},   {9, 9, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(spawned[i].at.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(spawned[i].at.y, expected[i].y) << i;
        // The points and the entrance all lie at z 0, so the height of 2 is set by the spawner and
        // not taken from them.
        EXPECT_FLOAT_EQ(spawned[i].at.z, 2.0f) << i;
    }
}

// Init is not called, so the spawner would pick a random point; with none set it must fall back to
// the entrance instead of indexing an empty list.
TEST_F(SocialHub, WithoutRandomPointsAnEarlyCatEntersAtTheEntrance) {
    std::vector<loom::Vector3> at;
    SocialHubCharacterSpawn::spawn = [&](const std::string&,
                                         std::shared_ptr<Agents::AgentSpawnData> request) {
        at.push_back(request->SpawnPosition);
        return static_cast<Agents::CharacterAgent*>(nullptr);
    };
    auto* spawner = loom::GameObject::Create("Visitors")->AddComponent<SocialHubAIPlayerSpawner>();
    auto* entrance = loom::GameObject::Create("Entrance");
    entrance->transform()->SetPosition({4.0f, 5.0f, 0.0f});
    spawner->_socialHubEntrance = entrance->transform();
    // The hook has run by the time this returns, so the position is checked without a frame.
    spawner->TryAddAIPlayerToSocialHub(FriendData("p0", "P0", "0x0", std::nullopt));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_FLOAT_EQ(at[0].x, 4.0f);
    EXPECT_FLOAT_EQ(at[0].y, 5.0f);
}

TEST_F(SocialHub, AVisitorWearsOneOfItsCatHeroesOrTheDefaultLook) {
    APINFT bean = Nft("Bean");
    APINFT cat = Nft("Mirel #7");
    // A cat hero here has both a matching name and a details block; Nft leaves the details unset,
    // as in the bean.
    cat.details = APINFT::Details{};
    struct Case {
        const char* what;
        Nullable<std::vector<APINFT>> nfts;
        bool hasLook;
    };
    // A missing list and an empty one are both valid and give no look. In the last case the cat
    // stands second, so looking at the first entry alone would miss it. Only the presence of a
    // look is checked, not which one was chosen.
    for (const Case& c :
         {Case{"no list", std::nullopt, false}, Case{"an empty list", std::vector<APINFT>{}, false},
          Case{"no cat hero", std::vector<APINFT>{bean}, false},
          Case{"a cat hero among others", std::vector<APINFT>{bean, cat}, true}})
        EXPECT_EQ(SocialHubAIPlayerSpawner::ChooseCatLook(c.nfts).has_value(), c.hasLook) << c.what;
}

// The before-spawn delegate hooks the respawn to OnDeadSequenceEnd, so the test plays the spawn
// and then the end of the death sequence by hand, and watches for a second spawn request.
TEST_F(SocialHub, ADeadVisitorComesBackAtTheEntranceTenRealSecondsAfterItsDeathSequence) {
    // The runner is not started; it is there because the delegate takes a reference to one.
    auto* runner = loom::GameObject::Create("Runner")->AddComponent<loom::net::NetworkRunner>();
    std::vector<loom::Vector3> at;
    std::vector<Enemies::CharacterBehavior*> behaviours;
    SocialHubCharacterSpawn::spawn = [&](const std::string&,
                                         std::shared_ptr<Agents::AgentSpawnData> request) {
        // The before-spawn dressing, on a stand-in for the cat template.
        auto* cat = loom::GameObject::Create("Cat");
        auto* object = cat->AddComponent<loom::net::NetworkObject>();
        behaviours.push_back(cat->AddComponent<Enemies::CharacterBehavior>());
        request->OnBeforeSpawnedDelegate(*runner, *object);
        at.push_back(request->SpawnPosition);
        return static_cast<Agents::CharacterAgent*>(nullptr);
    };
    auto* spawner = loom::GameObject::Create("Visitors")->AddComponent<SocialHubAIPlayerSpawner>();
    auto* entrance = loom::GameObject::Create("Entrance");
    entrance->transform()->SetPosition({4.0f, 5.0f, 0.0f});
    spawner->_socialHubEntrance = entrance->transform();
    spawner->Init();
    spawner->TryAddAIPlayerToSocialHub(FriendData("p0", "P0", "0x0", std::nullopt));
    ASSERT_EQ(behaviours.size(), 1u);
    ASSERT_TRUE(behaviours[0]->OnDeadSequenceEnd);
    // The ten seconds count from this call, not from the spawn.
    behaviours[0]->OnDeadSequenceEnd();
    auto run = [&](double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole
        // number does not lose one: 9.8 s gives 196 frames and 0.4 s gives 8.
        for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5); ++i) {
            engine.manualClock()->Advance(0.05);
            engine.RunFrame();
        }
    };
    // The two runs end at 9.8 s and 10.2 s, which puts the respawn within 0.2 s of the ten seconds
    // on either side.
    run(9.8);
    EXPECT_EQ(at.size(), 1u) << "not back before ten seconds";
    run(0.4);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_FLOAT_EQ(at[1].x, 4.0f);
    EXPECT_FLOAT_EQ(at[1].y, 5.0f);
}
