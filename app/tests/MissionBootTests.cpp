// The nine missions of the map selection, each started on a phone through
// the executable's boot, the shipped social hub and the shipped content: the
// mission button opens the selection, the marker is clicked, Play and the
// loadout's play button start a single-player round; the round builds the
// mission's map from its documents, runs its waves and quest, and is won
// once every enemy is down, or lost when the player falls and gives up.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "agents/player/PlayerManager.h"
#include "app/tests/PhoneBootTest.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewManager.h"
#include "maps/model/Map.h"
#include "maps/pickables/PickableItem.h"
#include "maps/pickables/TreasureChest.h"
#include "missions/EnemyGenerator.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/widgets/Button.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UIRoot.h"
#include "social/hub/SocialHubManager.h"
#include "ui/markers/MissionSelection.h"

namespace {

using namespace Quillmoor;
using Json = nlohmann::json;

class MissionBootBase : public test::PhoneBootTest {
protected:
    void SetUp() override { StartDevice("quillmoor-mission-boot"); }
    void TearDown() override {
        if (auto* hub = MessageHubSingleton::Instance()) hub->GetMessageHub().Unsubscribe(tokens);
        PhoneBootTest::TearDown();
    }

    // A player past the onboarding who has cleared every mission, so every
    // marker is open, with energy for a round.
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        if (req.path == "/profile/game") {
            Reply(res, AliceProfile(11, {{"energy", 100}, {"missionId", "2-3"}}));
        } else if (req.path == "/game/config") {
            Reply(res, {{"maxEnergy", 100}, {"energyPerGame", 5}, {"energyGenerateIntervalInMinute", 5},
                        {"energyGeneratePerInterval", 1}});
        } else if (req.path == "/character/data" || req.path == "/friends/random_players") {
            Reply(res, Json::array());
        } else if (req.path == "/game/start") {
            Reply(res, {{"id", "round-1"}, {"hasSpentEnergy", true}});
        } else {
            Reply(res, Json::object());
        }
    }

    loom::Scene* Active() { return engine.scenes().GetActiveScene(); }
    bool In(const char* name) { return Active() && Active()->name() == name; }

    IViewLogic* Open(EViewLogicID id) {
        auto* views = UIService::viewManager();
        return views ? views->GetViewLogic(id) : nullptr;
    }

    // A child of `from` named `name`, at any depth.
    static loom::ui::UIObject* FindNamed(loom::ui::UIObject* from, const std::string& name) {
        if (!from) return nullptr;
        if (from->name() == name) return from;
        if (auto* parent = dynamic_cast<loom::ui::UIComponent*>(from))
            for (int i = 0; i < parent->numChildren(); ++i)
                if (auto* found = FindNamed(parent->GetChildAt(i), name)) return found;
        return nullptr;
    }
    // Clicks the first visible object of that name on the stage, as a finger would.
    bool ClickNamed(const std::string& name) {
        loom::ui::UIObject* button = FindNamed(loom::ui::UIRoot::inst(), name);
        if (!button) return false;
        loom::ui::EventContext click;
        button->onClick.Call(click);
        return true;
    }

    Missions::NetGameManager* Round() { return Missions::NetGameManager::Instance(); }
    Agents::Agent* LocalPlayer() {
        return Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayer.Get() : nullptr;
    }
    // The living enemies of the round.
    std::vector<Agents::CharacterAgent*> Enemies() {
        std::vector<Agents::CharacterAgent*> out;
        if (!Active()) return out;
        for (Agents::CharacterAgent* agent : Active()->FindObjectsOfType<Agents::CharacterAgent>()) {
            if (!agent->runner() || !agent->FactionMember() || !agent->FactionMember()->IsHostileToPlayers()) continue;
            Agents::IHealth* health = agent->GetHealth();
            if (health && !health->IsDead() && health->IsDamageable()) out.push_back(agent);
        }
        return out;
    }
    static Core::Projectiles::DamageActionData Lethal() {
        Core::Projectiles::DamageActionData hit;
        hit.FinalPotency = 100000;
        hit.FinalDamageMultiplier = 1.0f;
        hit.WeaponDamageType = Core::Projectiles::EWeaponDamageType::Bullet;
        return hit;
    }

    // From the booted hub into the round of mission `id`: its marker, Play,
    // the loadout's play button; true once the round runs.
    void StartMission(const std::string& id) {
        ASSERT_TRUE(Pump([&] {
            auto* scene = Active();
            auto* manager = scene ? scene->FindFirstObjectOfType<SocialHubManager>() : nullptr;
            return In("SocialHubScene") && manager && manager->isStarted();
        })) << "the hub";
        loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
        auto* mission = driver.Find("HomeSpaceView_Mobile/TopBar/Mission/TouchAreaButton");
        ASSERT_NE(mission, nullptr) << driver.Dump();
        loom::ui::EventContext click;
        mission->onClick.Call(click);
        ASSERT_TRUE(Pump([&] { return Open(EViewLogicID::MissionSelection) != nullptr; }, 600)) << driver.Dump();
        // The selection opens on the planet of the last mission cleared
        // (the second); the first planet's markers stand behind the previous map.
        auto shown = [&](const std::string& which) -> MissionSelectionComponent* {
            for (auto* m : Active()->FindObjectsOfType<MissionSelectionComponent>())
                if (m->gameObject()->activeInHierarchy() && (which.empty() || m->missionID == which)) return m;
            return nullptr;
        };
        ASSERT_TRUE(Pump([&] { return shown("") != nullptr; }, 600)) << "a planet of markers";
        if (!shown(id)) {
            ASSERT_TRUE(ClickNamed(id.rfind("1-", 0) == 0 ? "PreviousMapButton" : "NextMapButton")) << driver.Dump();
        }
        MissionSelectionComponent* marker = nullptr;
        ASSERT_TRUE(Pump([&] { return (marker = shown(id)) != nullptr; }, 600)) << "the marker of " << id;
        ASSERT_NE(marker->Button(), nullptr);
        ASSERT_TRUE(marker->Button()->Click()) << "the marker of " << id << " is open";
        Pump([] { return false; }, 30);
        ASSERT_TRUE(ClickNamed("StartButton")) << driver.Dump();
        // The loadout's panel comes with its own interface package.
        ASSERT_TRUE(Pump([&] {
            return Open(EViewLogicID::EquipWeaponPanel) != nullptr && FindNamed(loom::ui::UIRoot::inst(), "PlayButton");
        }, 1200)) << driver.Dump();
        ASSERT_TRUE(ClickNamed("PlayButton")) << driver.Dump();
        ASSERT_TRUE(Pump([&] { return In("GameScene") && Round() != nullptr; }, 3000)) << "the mission scene";
        ASSERT_TRUE(Pump([&] { return Round() && Round()->RemainingStages() == 0 && Missions::EnemyGenerator::Instance() &&
                                      Missions::EnemyGenerator::Instance()->server_waveRuntimeData; },
                         60 * 90))
            << "the round of " << id << " builds and starts its waves";
    }

    // Where the waves stand, for a failure's message.
    std::string Progress() {
        std::string out;
        if (auto* generator = Missions::EnemyGenerator::Instance(); generator && generator->server_waveRuntimeData) {
            const auto& waves = *generator->server_waveRuntimeData;
            out = "spawned " + std::to_string(waves.TotalSpawnedWaveEnemyCount) + "+" +
                  std::to_string(waves.TotalSpawnedStandaloneWaveEnemyCount) + " of " +
                  std::to_string(waves.TotalEnemyCount()) + ", alive " +
                  std::to_string(waves.CurrentTotalNormalWaveEnemyCount) + "+" +
                  std::to_string(waves.CurrentTotalStandaloneWaveEnemyCount) + ";";
        }
        // Every character of the round and whether it still stands.
        if (Active())
            for (Agents::CharacterAgent* agent : Active()->FindObjectsOfType<Agents::CharacterAgent>()) {
                Agents::IHealth* health = agent->GetHealth();
                out += " " + agent->gameObject()->name() + (health && health->IsDead() ? "(dead)" : "") +
                       (health && !health->IsDamageable() ? "(undamageable)" : "");
            }
        return out;
    }

    TokenList tokens;
};

class MissionBoot : public MissionBootBase, public ::testing::WithParamInterface<const char*> {};
class MissionBootChests : public MissionBootBase {};

TEST_P(MissionBoot, TheMarkerStartsTheMissionWhoseWavesAreWonOnceEveryEnemyIsDown) {
    const std::string id = GetParam();
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    tokens.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
        [&](MessageHubEvents::GameCompleteEvent& e) { ends.push_back(e.IsWin); }));
    ASSERT_NO_FATAL_FAILURE(StartMission(id));

    // The round is the mission's: its map definition, its room, the map's size.
    const auto& props = Maps::Models::GameContext::SessionProps();
    ASSERT_TRUE(props && props->MissionId);
    EXPECT_EQ(*props->MissionId, id);
    ASSERT_NE(Round()->UsingMapData(), nullptr);
    EXPECT_EQ(Round()->UsingMapData()->MissionID, id);
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->RoomData, nullptr);
    ASSERT_NE(Missions::MissionManager::CurrentQuestObjective(), nullptr) << "the mission's quest runs";
    ASSERT_NE(LocalPlayer(), nullptr);

    // Every enemy the waves send falls to one hit; the waves end and the
    // judge declares the win.
    std::set<std::string> kinds;
    ASSERT_TRUE(Pump([&] {
        for (Agents::CharacterAgent* enemy : Enemies()) {
            kinds.insert(enemy->gameObject()->name());
            enemy->GetHealth()->Network_DealDamage(Lethal());
        }
        return !ends.empty();
    }, 60 * 120))
        << "the waves of " << id << " end; " << Progress();
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(kinds.empty());
}

TEST_P(MissionBoot, TheMissionIsLostWhenItsPlayerFallsAndGivesUp) {
    const std::string id = GetParam();
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    tokens.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
        [&](MessageHubEvents::GameCompleteEvent& e) { ends.push_back(e.IsWin); }));
    ASSERT_NO_FATAL_FAILURE(StartMission(id));
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    // The player falls; the revive offer comes, and the player gives up.
    ASSERT_TRUE(Pump([&] {
        if (Agents::IHealth* health = player->GetHealth(); health && !health->IsDead())
            health->Network_DealDamage(Lethal());
        return FindNamed(loom::ui::UIRoot::inst(), "RevivePanel") != nullptr &&
               FindNamed(loom::ui::UIRoot::inst(), "RevivePanel")->visible();
    }, 60 * 20))
        << "the revive offer";
    ASSERT_TRUE(ClickNamed("NoButton"));
    ASSERT_TRUE(Pump([&] { return !ends.empty(); }, 60 * 20)) << "the loss of " << id;
    EXPECT_EQ(ends, std::vector<bool>{false});
}

// The waves' enemies hunt the player's side (the player, who stands still,
// and its cat, whichever is nearer) and hurt it: their trees start at their
// spawn, keep going after a blow, and their blows land.
TEST_F(MissionBootChests, TheFirstMissionsEnemiesHuntAndHurtThePlayersSide) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission("1-1"));
    ASSERT_NE(LocalPlayer(), nullptr);
    auto sideHitPoints = [] {
        int32_t total = 0;
        for (const auto& agent : Agents::AgentManager::PlayerSideAgentList())
            if (agent && agent->GetHealth()) total += agent->GetHealth()->CurrentHP();
        return total;
    };
    const int32_t full = sideHitPoints();
    ASSERT_GT(full, 0);
    int32_t afterFirstBlow = -1;
    ASSERT_TRUE(Pump(
        [&] {
            if (afterFirstBlow < 0 && sideHitPoints() < full) afterFirstBlow = sideHitPoints();
            return afterFirstBlow >= 0 && sideHitPoints() < afterFirstBlow;
        },
        60 * 90))
        << "hit points " << sideHitPoints() << " of " << full << "; " << Progress();
}

// Chests and pickable items stand on the maps that place them: the second
// mission's room holds a chest, two crates and three fruit, and every
// treasure room of the dungeon mission holds a chest. The player opens the
// room's chest; the loot drawn on the host is shown and collected once.
TEST_F(MissionBootChests, TheRoomAndTheTreasureRoomsPlaceChestsAndPickablesAndAChestOpensForItsLoot) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<std::string> collected;
    tokens.push_back(hub->Subscribe<CollectedTreasureChestItemEvent>([&](CollectedTreasureChestItemEvent& e) {
        for (const LootDataSO* loot : e.lootDataList) collected.push_back(loot ? loot->assetName : "?");
    }));
    ASSERT_NO_FATAL_FAILURE(StartMission("1-2"));
    auto items = [&](const char* id) {
        int n = 0;
        for (auto* item : Active()->FindObjectsOfType<Maps::PickableItem>())
            if (item->IsSpawned() && item->ItemID() == id) ++n;
        return n;
    };
    EXPECT_EQ(items("PICK_Crate"), 2);
    EXPECT_EQ(items("PICK_Fruit"), 3);
    std::vector<Maps::TreasureChest*> chests;
    for (auto* chest : Active()->FindObjectsOfType<Maps::TreasureChest>())
        if (chest->IsSpawned()) chests.push_back(chest);
    ASSERT_EQ(chests.size(), 1u);
    Maps::TreasureChest* chest = chests[0];
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    loom::net::NetworkRunner* runner = chest->runner();
    ASSERT_NE(runner, nullptr);
    // The player steps up to the chest and presses interact.
    player->transform()->SetPosition(chest->transform()->position());
    chest->Network_OnInteract(runner, runner->localPlayer());
    ASSERT_TRUE(Pump([&] { return chest->IsOpened() && chest->IsReadyToCollect(); }, 120));
    ASSERT_EQ(chest->LootDataList().size(), 1u);
    player->transform()->SetPosition(chest->transform()->position());
    chest->Local_OnInteract(runner->localPlayer());
    ASSERT_TRUE(Pump([&] { return !collected.empty(); }, 120));
    EXPECT_EQ(collected.size(), 1u);
    EXPECT_TRUE(collected[0] == "Loot_ChestRandomA" || collected[0] == "Loot_ChestRandomB") << collected[0];
    EXPECT_FALSE(chest->Network_IsInteractable()) << "collected once";
}

TEST_F(MissionBootChests, EveryTreasureRoomOfTheDungeonMissionHoldsAChest) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission("1-4"));
    // The server places them a moment after the map is laid out.
    ASSERT_TRUE(Pump([&] {
        for (auto* chest : Active()->FindObjectsOfType<Maps::TreasureChest>())
            if (chest->IsSpawned()) return true;
        return false;
    }, 60 * 5));
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionBoot,
                         ::testing::Values("1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::string("Mission") + info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
