// The tower-defence judge on a host and a client: towers at the map's tower
// positions, every health change (healing too) reported, the first fallen
// tower a temporary failure, a continue rebuilding the fallen, a restart
// rebuilding all.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/tests/EnemyTestKit.h"
#include "maps/model/Map.h"
#include "missions/MissionJudges.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {
namespace {

using Maps::Models::GameContext;

// Drives TowerDefenceManager through the message hub and watches the events it sends back. SetUp
// starts the peers, gives the host a map with two tower positions, subscribes to the damage and
// failure events and then spawns the manager, so the map and the handlers are in place before the
// towers appear. The tests act inside the host with At, publish events and let frames run before
// they read what became of the towers. TearDown takes the handlers and the map away before the
// fixture's members go.
constexpr const char* kTowerDefence = "MissionsTest.TowerDefence";

struct TowerDefence : Enemies::testing::EnemyPeers {
    std::unique_ptr<Maps::Map> map;
    std::vector<TowerDamagedEvent> damaged;
    std::vector<TemporarilyFailMissionEvent> failures;
    TokenList tokens;
    TowerDefenceManager* manager = nullptr;

    void SetUp() override {
        EnemyPeers::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kTowerDefence))
            registry.Register(kTowerDefence, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<TowerDefenceManager>()->_towerPrefab = Enemies::testing::kEnemy;
            });
        for (size_t i = 0; i < 2; ++i)
            At(i, [&] {
                auto* grid =
                    loom::GameObject::Create("Grid", peers[i].scene)->AddComponent<loom::tilemap::Grid>();
                // The client gets a grid but no map and no handlers, so `damaged` and `failures`
                // hold what the host's hub carried.
                if (i == 0) {
                    map = std::make_unique<Maps::Map>(8, 8, 3, grid);
                    map->PositionListsInfo[TowerDefenceManager::TOWER_SPAWN_POSITION] =
                        std::make_shared<Maps::PositionListInfo>(
                            std::vector<loom::Vector3>{{1, 2, 0}, {3, 4, 0}});
                    GameContext::SetCurrentMap(map.get());
                    IMessageHub& hub = MessageHubSingleton::Instance()->GetMessageHub();
                    tokens.push_back(hub.Subscribe<TowerDamagedEvent>(
                        [this](TowerDamagedEvent& e) { damaged.push_back(e); }));
                    tokens.push_back(hub.Subscribe<TemporarilyFailMissionEvent>(
                        [this](TemporarilyFailMissionEvent& e) { failures.push_back(e); }));
                }
            });
        At(0, [&] { manager = peers[0].runner->Spawn(kTowerDefence)->GetComponent<TowerDefenceManager>(); });
        devices->RunFrames(10);
    }
    void TearDown() override {
        At(0, [&] {
            // The handlers hold `this`, and the current map is a raw pointer to what a member
            // owns; both must be let go before the fixture is destroyed.
            MessageHubSingleton::Instance()->GetMessageHub().Unsubscribe(tokens);
            GameContext::SetCurrentMap(nullptr);
        });
    }
    // Looks the tower up anew each time, because a rebuilt tower is another agent. Null means that
    // the id is unknown or that its entry has no agent.
    Agents::CharacterAgent* Tower(const std::string& id) {
        auto it = manager->Towers().find(id);
        return it == manager->Towers().end() ? nullptr : it->second.CharacterAgent;
    }
    // Passes on the caller's own object, not a copy, so answers written into an event can be read
    // once this returns.
    void Publish(auto&& event) {
        At(0, [&] { MessageHubSingleton::Instance()->GetMessageHub().Publish(event); });
    }
};

TEST_F(TowerDefence, TowersStandAtTheirPositionsAndReportEveryHealthChange) {
    std::vector<std::string> ids;
    RequestTowerIDEvent request;
    request.Response = [&ids](const std::vector<std::string>& r) { ids = r; };
    Publish(request);
    ASSERT_EQ(ids, (std::vector<std::string>{"Tower0", "Tower1"}));
    At(0, [&] {
        Agents::CharacterAgent* tower = Tower("Tower1");
        ASSERT_NE(tower, nullptr);
        // The second list entry is (3, 4, 0); the tower stands at height 2, not at the 0 of the
        // list.
        EXPECT_EQ(tower->transform()->position(), loom::Vector3(3, 4, 2));
        tower->GetHealth()->Network_SetBaseMaxHP(99);
        tower->GetHealth()->Network_SetCurrentHP(50);
    });
    devices->RunFrames(3);
    // Forgets the reports of the two settings above, so what follows comes after the heal.
    damaged.clear();
    Publish(HealTowerEvent(0.15f));
    devices->RunFrames(3);
    // 0.15 * 99 = 14.85 is cut to 14, so 50 becomes 64; rounding would give 65.
    At(0, [&] { EXPECT_EQ(Tower("Tower1")->GetHealth()->CurrentHP(), 64) << "0.15 of 99 heals 14"; });
    ASSERT_FALSE(damaged.empty()) << "healing is reported too";
    EXPECT_EQ(damaged.back().TowerID, "Tower1");
    EXPECT_EQ(damaged.back().CurrentHealth, 64);
    EXPECT_EQ(damaged.back().MaxHealth, 99);
    GetTowerHealthPercentageEvent health;
    Publish(health);
    EXPECT_EQ(health.TowerHealthPercentages.size(), 2u);
}

TEST_F(TowerDefence, TheFirstFallenTowerFailsOnceAContinueRebuildsAndARestartRebuildsAll) {
    // Both towers are struck before a frame runs, so the single failure below is not for want of a
    // second fall.
    At(0, [&] {
        Tower("Tower0")->GetHealth()->Network_DealDamage(Enemies::testing::Hit(100000));
        Tower("Tower1")->GetHealth()->Network_DealDamage(Enemies::testing::Hit(100000));
    });
    devices->RunFrames(10);
    ASSERT_EQ(failures.size(), 1u) << "only the first fallen tower";
    EXPECT_TRUE(failures[0].IsTowerFallen);
    At(0, [&] {
        EXPECT_EQ(Tower("Tower0"), nullptr);
        EXPECT_TRUE(manager->IsGameEnd()) << "no win while a tower is down";
    });
    Publish(RevivePanelContinueMissionEvent{});
    devices->RunFrames(5);
    loom::net::NetworkId rebuilt{};
    At(0, [&] {
        ASSERT_NE(Tower("Tower0"), nullptr);
        // Kept to tell this tower from the one after the restart, since this one is still standing
        // when the restart comes.
        rebuilt = Tower("Tower0")->object()->id();
        EXPECT_NE(Tower("Tower1"), nullptr);
        EXPECT_FALSE(manager->IsGameEnd());
        // Two, not four: the fallen agents have left the list.
        EXPECT_EQ(manager->TowerAgents().size(), 2u);
    });
    Publish(RestartQuestEvent{});
    devices->RunFrames(5);
    At(0, [&] {
        EXPECT_EQ(manager->Towers().size(), 2u);
        EXPECT_EQ(manager->TowerAgents().size(), 2u);
        ASSERT_NE(Tower("Tower0"), nullptr);
        EXPECT_NE(Tower("Tower0")->object()->id(), rebuilt) << "a restart builds new towers";
    });
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
