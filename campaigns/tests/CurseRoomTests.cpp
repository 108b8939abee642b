// The curse room: the wave cycle and its growing amounts, the shared level,
// each player's choice of curse buffs on that player's own peer, with the
// round resumed once everybody has chosen, and one experience shard where
// one of its enemies was killed.

#include <gtest/gtest.h>

#include "agents/player/PlayerManager.h"
#include "campaigns/curse/CurseRoom.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "core/data/BuffDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/tests/EnemyTestKit.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

inline constexpr const char* kRoom = "CampaignsTest.CurseRoom";
inline constexpr const char* kState = "CampaignsTest.CurseRoomPlayerState";
inline constexpr const char* kPlayers = "CampaignsTest.CursePlayerManager";
// Also the prefix by which the shard test recognises spawned shards among the runner's objects.
inline constexpr const char* kShard = "CampaignsTest.CurseShard";

TEST(CurseRoomWaves, TheAmountGrowsByAFifthEachCycle) {
    struct Case {
        int32_t cycle, amount, expected;
    } cases[] = {{0, 5, 5}, {1, 5, 6}, {2, 5, 7}, {3, 5, 8}, {5, 5, 10},
                 {0, 3, 3}, {1, 3, 3}, {2, 3, 4}, {5, 3, 6}};
    // The amount is base x (1 + cycle / 5), rounded down: 5 in cycle 2 gives 7, while 3 gives 3.6
    // and so 3 in cycle 1, and 4.2 and so 4 in cycle 2.
    for (const Case& c : cases)
        EXPECT_EQ(CurseRoomManager::WaveAmount(c.cycle, c.amount), c.expected)
            << c.cycle << " x " << c.amount;
}

// The room's buffs for this process's tests.
std::vector<BuffData>& RoomBuffs() {
    // Built once and never resized, because the managers keep pointers to its elements. The ids
    // run from 1 to 6, so 0 belongs to no buff.
    static std::vector<BuffData> buffs = [] {
        std::vector<BuffData> b(6);
        for (size_t i = 0; i < b.size(); ++i) b[i]._buffID = static_cast<uint8_t>(i + 1);
        return b;
    }();
    return buffs;
}
// How many of the shared buffs a room gets. The room template is registered once but built anew in
// each test, so its builder reads the number from here instead of capturing it.
inline loom::DeviceValue<size_t> roomBuffCount;

struct CurseRoom : ZoneFixture {
    loom::net::PlayerRef host, client;
    loom::net::NetworkObject* room = nullptr;
    std::vector<ShowBuffOptionsEvent> shown[2];
    // Pauses and resumes are counted on the host's hub alone, hides on each peer's own.
    int pauses = 0, resumes = 0, hides[2] = {0, 0};

    void StartRoom(size_t buffCount, std::vector<CurseRoomEnemyWave> waves = {}) {
        auto& registry = loom::TemplateRegistry::Instance();
        // The four templates are registered together, so the room's name answers for all of them.
        // Their builders capture nothing, as they stay in use after the test that registered them.
        if (!registry.Has(kRoom)) {
            registry.Register(kState, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<CurseRoomPlayerState>();
            });
            registry.Register(kPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
            registry.Register(kRoom, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* manager = root.AddComponent<CurseRoomManager>();
                manager->_curseRoomPlayerState = kState;
                // Read when the object is built, on the device building it, so the count must be
                // set on both peers before the room is spawned.
                for (size_t i = 0; i < roomBuffCount.Get(); ++i) manager->_buffs.push_back(&RoomBuffs()[i]);
                // Short times, so that a test reaches the first wave, and then the next ones,
                // within a few dozen frames.
                manager->_startWaveTime = 0.1f;
                manager->_nextWaveTime = 0.5f;
                manager->_expShard = kShard;
            });
            registry.Register(kShard,
                              [](loom::GameObject& root) { root.AddComponent<loom::net::NetworkObject>(); });
        }
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Set on either device, so that host and client build their rooms with the same buffs
            // and an id means the same on both.
            roomBuffCount = buffCount;
            auto* hub = MessageHubSingleton::Instance();
            hub->Subscribe<ShowBuffOptionsEvent>(
                [this, peer](const ShowBuffOptionsEvent& e) { shown[peer].push_back(e); });
            hub->Subscribe<HideBuffOptionsEvent>(
                [this, peer](const HideBuffOptionsEvent&) { ++hides[peer]; });
            if (peer == 0)
                hub->Subscribe<ServerPauseGameEvent>([this](const ServerPauseGameEvent& e) {
                    EXPECT_EQ(e.PauseSource, EPauseSource::WaveEvent);
                    // The conditional yields one of the two counters itself, not its value, so the
                    // increment lands in pauses or in resumes.
                    ++(e.IsPause ? pauses : resumes);
                });
        }
        {
            // The client's player is read on the client's device, as localPlayer() answers for the
            // runner it is asked on.
            auto in = devices->Enter(1);
            client = peers[1].runner->localPlayer();
        }
        auto in = devices->Enter(0);
        host = peers[0].runner->localPlayer();
        auto* players = peers[0].runner->Spawn(kPlayers)->GetComponent<Agents::PlayerManager>();
        // Both players are known to the manager before the room is spawned, so the room finds its
        // full team from the start.
        for (auto player : {host, client})
            players->Server_AddPlayer(peers[0]
                                          .runner->Spawn(kPlayer, {}, loom::Quaternion::identity(), player)
                                          ->gameObject()
                                          ->GetComponent<Agents::Agent>());
        // The waves differ from test to test, so they are handed over in the callback before the
        // spawn completes and not by the template. The callback owns a copy.
        room = peers[0].runner->Spawn(
            kRoom, loom::Vector3{}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
            [waves](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                o.gameObject()->GetComponent<CurseRoomManager>()->_curseRoomEnemyWaves = waves;
            });
    }
    CurseRoomManager* Manager(size_t peer) { return Find<CurseRoomManager>(peer, room); }
    // Finds a player's state on the given peer by input authority; null when that peer has none
    // for the player. The room itself must have arrived there, since the manager is used
    // unchecked.
    CurseRoomPlayerState* StateOf(size_t peer, loom::net::PlayerRef player) {
        CurseRoomManager* manager = Manager(peer);
        auto in = devices->Enter(peer);
        for (CurseRoomPlayerState* state : manager->PlayerStates())
            if (state->object()->inputAuthority() == player) return state;
        return nullptr;
    }
    void Gain(int32_t exp) {
        {
            auto in = devices->Enter(0);
            // Experience is published on the host only; the level a test then reads on the client
            // has travelled there.
            MessageHubSingleton::Instance()->Publish(ServerGainExpEvent{exp});
        }
        devices->RunFrames(5);
    }
    void Choose(size_t peer, size_t option = 0) { ChooseOffered(*devices, peer, shown[peer], option); }
};

TEST_F(CurseRoom, ALevelUpPausesTheRoundAndEveryPlayerChoosesOneOfThreeBuffsOnItsOwnPeer) {
    // Six buffs against three offered ones leave three ids outside each offer, and the refusal
    // check below needs one of those.
    StartRoom(6);
    devices->RunFrames(10);
    ASSERT_NE(StateOf(1, client), nullptr) << "a state per player on every peer";
    ASSERT_NE(StateOf(1, host), nullptr);
    Gain(35);
    {
        CurseRoomManager* manager = Manager(1);
        auto in = devices->Enter(1);
        EXPECT_EQ(manager->TeamLevel(), 1) << "the first gain raises level 0 to 1";
        EXPECT_EQ(manager->Exp(), 0);
    }
    EXPECT_EQ(pauses, 1);
    for (size_t peer : {0u, 1u}) {
        ASSERT_EQ(shown[peer].size(), 1u) << "each player's offer on its own peer only, peer " << peer;
        const auto& options = shown[peer][0].BuffOptionPropsList;
        ASSERT_EQ(options.size(), 3u);
        // Three pairwise comparisons, so that no buff can fill two of the three places.
        EXPECT_NE(options[0].OptionID, options[1].OptionID);
        EXPECT_NE(options[1].OptionID, options[2].OptionID);
        EXPECT_NE(options[0].OptionID, options[2].OptionID);
    }

    // A forged choice: the client names the host's player on the host's state.
    {
        // The id does come from the host's offer, so only the sender can be the reason for the
        // refusal.
        auto* hostsState = StateOf(1, host);
        auto in = devices->Enter(1);
        hostsState->RPC_PlayerSelectBuffOption(host, shown[0][0].BuffOptionPropsList[0].OptionID);
    }
    devices->RunFrames(5);
    {
        auto* hostsState = StateOf(0, host);
        auto in = devices->Enter(0);
        EXPECT_TRUE(hostsState->IsSelectionOpen()) << "refused: another peer cannot choose for the host";
    }
    // An id the client was not offered.
    uint8_t notOffered = 1;
    // Keeps the highest id outside the offer: with 1, 3 and 5 offered, notOffered goes from 2 to 4
    // and ends at 6.
    for (uint8_t id = 1; id <= 6; ++id) {
        bool offered = false;
        for (const auto& o : shown[1][0].BuffOptionPropsList) offered = offered || o.OptionID == id;
        if (!offered) notOffered = id;
    }
    {
        auto* clientsState = StateOf(1, client);
        auto in = devices->Enter(1);
        // The reverse case: the right player on its own state, but with an id outside its offer.
        clientsState->SelectBuffOption(notOffered);
    }
    devices->RunFrames(5);
    {
        // Looked up on the host, whose copy decides; an open selection and level 0 show that
        // nothing was applied.
        auto* clientsState = StateOf(0, client);
        auto in = devices->Enter(0);
        EXPECT_TRUE(clientsState->IsSelectionOpen()) << "an id that was not offered is refused";
        EXPECT_EQ(clientsState->LevelOf(notOffered), 0);
    }

    // Remembered before choosing and taken from the middle place, so a choice that fell back on
    // the first option would fail the level check at the end.
    const uint8_t clientPick = shown[1][0].BuffOptionPropsList[1].OptionID;
    Choose(1, 1);
    EXPECT_EQ(resumes, 0) << "the host's player has not chosen yet";
    Choose(0);
    EXPECT_EQ(resumes, 1) << "the last choice resumes the round";
    EXPECT_EQ(hides[0], 1);
    EXPECT_EQ(hides[1], 1);
    auto* clientsState = StateOf(1, client);
    auto in = devices->Enter(1);
    // Read on the client although the host applied the choice.
    EXPECT_EQ(clientsState->LevelOf(clientPick), 1) << "the level travels to every peer";
}

TEST_F(CurseRoom, APlayerWithEveryBuffAtTheTopDoesNotHoldTheRound) {
    // With a single buff, both players run out of choices as soon as it reaches its top level.
    StartRoom(1);
    devices->RunFrames(10);
    // Five level-ups raise the one buff to 5 for both players.
    for (int level = 1; level <= 5; ++level) {
        // The first gain lifts level 0 with a single point; after that the team needs its level
        // times 100, so the gains are 1, 100, 200, 300 and 400.
        Gain(level == 1 ? 1 : (level - 1) * 100);
        Choose(1);
        Choose(0);
    }
    EXPECT_EQ(resumes, 5);
    {
        auto* state = StateOf(0, client);
        auto in = devices->Enter(0);
        EXPECT_EQ(state->LevelOf(1), 5);
    }
    // Offers pile up in the list, so the check is that it does not grow, not that it is empty.
    const size_t offersBefore = shown[1].size();
    // Level 5 times 100, just enough for a sixth level-up.
    Gain(500);
    EXPECT_EQ(shown[1].size(), offersBefore) << "nothing left to offer";
    // The pause is still sent, so the sixth pause has to be matched by a sixth resume without any
    // click.
    EXPECT_EQ(pauses, 6);
    EXPECT_EQ(resumes, 6) << "both players had nothing to choose: the round goes on at once";
}

// A 30 × 30 map whose ground layer every enemy may stand on.
std::unique_ptr<Maps::Map> OpenGround(loom::Scene* scene) {
    auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
    auto map = std::make_unique<Maps::Map>(30, 30, 2, grid);
    Maps::TileGrid& tiles = *map->MainArea().TileData;
    for (int32_t x = 0; x < 30; ++x)
        for (int32_t y = 0; y < 30; ++y) {
            auto ground = tiles(x, y, 0);
            ground.TileType = Maps::TileType::Ground;
            ground.TileAreaType = Maps::TileAreaType::Normal;
            ground.AreaType = Maps::AreaType::General;
        }
    // Comes last, once the ground tiles are in place for it to work on.
    map->InitRegionalPlaceObjectAlgorithm();
    return map;
}

TEST_F(CurseRoom, AKilledEnemyOfTheRoomLeavesOneShard) {
    std::unique_ptr<Maps::Map> map;
    // The resolver each device had before, put back at the end so that the enemy assets do not
    // stay in force.
    loom::AssetResolver* resolvers[2] = {nullptr, nullptr};
    {
        auto in = devices->Enter(0);
        resolvers[0] = loom::AssetResolver::Current();
        loom::AssetResolver::SetCurrent(&Enemies::testing::EnemyAssets::Shared());
        Enemies::testing::RegisterEnemyTemplate();
        peers[0].runner->Spawn(Agents::testing::kGlobal);
        map = OpenGround(peers[0].scene);
        // The context gets a bare pointer while the test owns the map, so it must be cleared
        // before the map is destroyed.
        Maps::Models::GameContext::SetCurrentMap(map.get());
    }
    {
        auto in = devices->Enter(1);
        resolvers[1] = loom::AssetResolver::Current();
        loom::AssetResolver::SetCurrent(&Enemies::testing::EnemyAssets::Shared());
    }
    CurseRoomEnemyWave wave;
    // One enemy in a single wave, so one kill can account for at most one shard.
    wave.EnemyWaves.push_back({Enemies::testing::kEnemy, 1});
    StartRoom(0, {wave});
    {
        // The players stand in the middle of the ground, where enemies come around them.
        auto in = devices->Enter(0);
        // Cell (15, 15) is the centre of the 30 x 30 ground, which leaves open tiles on every
        // side.
        for (Agents::Agent* agent : Agents::PlayerManager::Instance()->GetPlayers())
            agent->transform()->SetPosition(map->GetGrid()->CellToWorld({15, 15, 2}));
    }
    devices->RunFrames(20);
    auto shards = [&] {
        auto in = devices->Enter(0);
        size_t n = 0;
        // rfind with position 0 is a prefix test, so a spawned object still counts if its name
        // continues after the template's. Each match adds 1.
        for (auto* object : peers[0].runner->objects())
            n += object->gameObject()->name().rfind(kShard, 0) == 0;
        return n;
    };
    Enemies::CharacterHealth* enemy = nullptr;
    {
        auto in = devices->Enter(0);
        // Several matches would leave the last one; the wave brings just one enemy.
        for (auto* health : devices->engine(0).scenes().FindObjectsOfType<Enemies::CharacterHealth>())
            if (health->HasStateAuthority()) enemy = health;
    }
    ASSERT_NE(enemy, nullptr) << "the wave brought its enemy";
    // Nothing may lie there before the kill, or the count of one afterwards would prove nothing.
    EXPECT_EQ(shards(), 0u);
    {
        auto in = devices->Enter(0);
        enemy->Network_DealDamage(Enemies::testing::Hit(1000));
    }
    devices->RunFrames(5);
    EXPECT_EQ(shards(), 1u) << "one shard, one payout of its experience";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Both devices let go of the map here, before the unique_ptr destroys it at the end of the
        // test.
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        loom::AssetResolver::SetCurrent(resolvers[peer]);
    }
}

TEST_F(CurseRoom, ThreeWavesStartInTheOrderOneTwoZeroAndEachPassRaisesTheCycle) {
    // Three default waves are enough for the order and the cycle, and no map has to be set up.
    StartRoom(0, std::vector<CurseRoomEnemyWave>(3));
    struct Step {
        int frames;
        int32_t index, cycle;
    } steps[] = {{3, 0, 0}, {6, 1, 0}, {31, 2, 0}, {31, 0, 1}, {31, 1, 1}};
    // The frames add up to 3, 9, 40, 71 and 102. At 3 the 0.1 s start delay is still running, by 9
    // the index has moved on to 1, and each further 31 frames cover one 0.5 s gap. The step from 2
    // back to 0 raises the cycle.
    for (const Step& s : steps) {
        devices->RunFrames(s.frames);
        CurseRoomManager* manager = Manager(0);
        EXPECT_EQ(manager->CurrentWaveIndex(), s.index);
        EXPECT_EQ(manager->CurrentCycle(), s.cycle);
    }
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
