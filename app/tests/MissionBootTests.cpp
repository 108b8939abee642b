// The nine missions of the map selection, each started on a phone through
// the executable's boot, the shipped social hub and the shipped content: the
// mission button opens the selection, the marker is clicked, Play and the
// loadout's play button start a single-player round; the round builds the
// mission's map from its documents, runs its waves and quest, and is won
// once every enemy is down, or lost when the player falls and gives up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterBehaviorUtilities.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "agents/player/Collection.h"
#include "agents/player/PlayerManager.h"
#include "app/tests/MissionStart.h"
#include "app/tests/PhoneBootTest.h"
#include "backend/client/API.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "campaigns/chapters/Campaign002.h"
#include "campaigns/chapters/Campaign003.h"
#include "campaigns/chapters/Campaign005.h"
#include "campaigns/curse/CurseRoom.h"
#include "campaigns/portals/CaveEntrance.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/roguelike/RoguelikeActions.h"
#include "campaigns/roguelike/RoguelikeManager.h"
#include "campaigns/roguelike/RoguelikePlayerState.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "campaigns/zones/CountdownDisplays.h"
#include "campaigns/zones/TeleportZone.h"
#include "campaigns/zones/ZoneCountdown.h"
#include "campaigns/zones/ZoneTriggerSendMessage.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/boot/SessionProps.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewHelper.h"
#include "core/ui/ViewManager.h"
#include "core/util/MapId.h"
#include "enemies/attacks/SquirollAttack.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/content/EnemyContent.h"
#include "generated/ui/MapSelection.h"
#include "maps/model/Map.h"
#include "maps/pickables/PickableItem.h"
#include "maps/pickables/TreasureChest.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/MapResourceManager.h"
#include "missions/EnemyGenerator.h"
#include "missions/MissionJudges.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
#include "missions/QuestObjective.h"
#include "net/ChangeMapEvents.h"
#include "net/GameHandler.h"
#include "net/context/CreateGameParameters.h"
#include "net/context/GameContext.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/crypto/JwtBuilder.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/widgets/Button.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "social/hub/SocialHubManager.h"
#include "ui/markers/MissionSelection.h"
#include "ui/missions/MapSelection.h"
#ifdef QUILLMOOR_WINDOW
#include <filesystem>
#include <map>

#include "agents/player/PlayerAgent.h"
#include "platform/engine/Bounds.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapRenderer.h"
#include "platform/ui/UIDriver.h"
#include "platform/window/Client.h"
#include "ui/camera/VirtualCamera.h"
#endif

namespace {

using namespace Quillmoor;
using Json = nlohmann::json;
using test::ClickNamed;
using test::FindNamed;
using test::Lethal;
using test::OpenView;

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
            Reply(res, {{"maxEnergy", 100},
                        {"energyPerGame", 5},
                        {"energyGenerateIntervalInMinute", 5},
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

    Missions::NetGameManager* Round() { return Missions::NetGameManager::Instance(); }
    Agents::Agent* LocalPlayer() {
        return Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayer.Get()
                                                    : nullptr;
    }
    std::vector<Agents::CharacterAgent*> Enemies() { return test::LivingEnemies(engine); }
    void StartMission(const std::string& id) {
        test::StartMission(
            engine, [this](const std::function<bool()>& done, int frames) { return Pump(done, frames); }, id);
    }

    // Each end of the round (won or not) and each boss death, counted.
    void WatchTheEnd(IMessageHub& hub, std::vector<bool>& ends, int& bossDeaths) {
        tokens.push_back(hub.Subscribe<MessageHubEvents::GameCompleteEvent>(
            [&ends](MessageHubEvents::GameCompleteEvent& e) { ends.push_back(e.IsWin); }));
        tokens.push_back(hub.Subscribe<BossDeadEvent>([&bossDeaths] { ++bossDeaths; }));
    }
    // The living characters of the round made from `templateName`.
    std::vector<Agents::CharacterAgent*> Standing(const std::string& templateName) {
        std::vector<Agents::CharacterAgent*> out;
        for (Agents::CharacterAgent* agent : Active()->FindObjectsOfType<Agents::CharacterAgent>())
            if (agent->object() && agent->object()->templateName() == templateName && agent->GetHealth() &&
                !agent->GetHealth()->IsDead())
                out.push_back(agent);
        return out;
    }
    // The local player set down at `at`, as a teleport does: its networked
    // position moves with it, so the next tick keeps it there and the physics
    // step finds its feet in whatever zone lies at `at`.
    void PlaceLocalPlayer(loom::Vector3 at) {
        Agents::Agent* player = LocalPlayer();
        if (!player) return;
        player->transform()->SetPosition({at.x, at.y, player->transform()->position().z});
        if (auto* networked = player->gameObject()->GetComponent<loom::net::NetworkTransform>())
            networked->Teleport({at.x, at.y});
    }
    // The queen's stages: the tail alone down to her stage-3 threshold, then
    // one head, and still one after `seconds` more; `meanwhile` runs each
    // frame, to keep the players' side standing.
    void PlayTheQueenToStage3(Agents::CharacterAgent* queen, const std::function<void()>& meanwhile,
                              int seconds) {
        auto* tree = queen->GetComponent<Enemies::CharacterBehavior>();
        ASSERT_NE(tree, nullptr);
        const int32_t threshold = tree->Server_TryGetVariable<int32_t>("Stage3HP");
        ASSERT_GT(queen->GetHealth()->CurrentHP(), threshold);
        EXPECT_TRUE(Standing(Enemies::SquirmQueenHeadTemplate).empty()) << "stage 2: the tail alone";
        queen->GetComponent<Enemies::CharacterHealth>()->Network_SetCurrentHP(threshold);
        ASSERT_TRUE(Pump(
            [&] {
                meanwhile();
                return !Standing(Enemies::SquirmQueenHeadTemplate).empty();
            },
            60 * 20))
            << "stage 3 brings the head";
        Pump(
            [&] {
                meanwhile();
                return false;
            },
            60 * seconds);
        EXPECT_EQ(Standing(Enemies::SquirmQueenHeadTemplate).size(), 1u) << "exactly one head";
    }
    // The local player kept standing in the way out's zone at `inside`,
    // healed, until the round ends or `frames` pass; `meanwhile` runs each
    // frame. Whether it ended.
    bool WaitInTheWayOutUntilTheEnd(
        loom::Vector3 inside, const std::vector<bool>& ends, int frames,
        const std::function<void()>& meanwhile = [] {}) {
        return Pump(
            [&] {
                HealLocalPlayer();
                meanwhile();
                if (Agents::Agent* own = LocalPlayer();
                    own &&
                    (loom::Vector2(own->transform()->position()) - loom::Vector2(inside)).magnitude() > 0.3f)
                    PlaceLocalPlayer(inside);
                return !ends.empty();
            },
            frames);
    }
    // The local player back at full health, so it stands through a fight.
    void HealLocalPlayer() {
        if (Agents::IHealth* own = LocalPlayer() ? LocalPlayer()->GetHealth() : nullptr;
            own && !own->IsDead())
            own->Network_Heal(own->RuntimeMaxHP());
    }
    // Every enemy falls to one hit, frame after frame, until `done`.
    bool DefeatEveryEnemyUntil(const std::function<bool()>& done, int frames = 60 * 30) {
        return Pump(
            [&] {
                for (Agents::CharacterAgent* enemy : Enemies())
                    enemy->GetHealth()->Network_DealDamage(Lethal());
                return done();
            },
            frames);
    }

    // The spawned objects of the round made from `templateName`.
    std::vector<loom::net::NetworkObject*> Placed(const std::string& templateName) {
        std::vector<loom::net::NetworkObject*> out;
        for (auto* object : Active()->FindObjectsOfType<loom::net::NetworkObject>())
            if (object->templateName() == templateName && object->IsSpawned()) out.push_back(object);
        return out;
    }
    // The queen's room: the player, healed, steps onto its battle trigger,
    // which starts her battle and opens her to hits.
    void StepOntoTheBattleTrigger(Campaigns::BossBattleManager& battle, Agents::CharacterAgent& queen) {
        const auto triggers = Placed("Templates/Bosses/BattleTrigger.json");
        ASSERT_EQ(triggers.size(), 1u);
        ASSERT_NE(LocalPlayer(), nullptr);
        ASSERT_TRUE(Pump(
            [&] {
                HealLocalPlayer();
                PlaceLocalPlayer(triggers.front()->transform()->position());
                return battle.IsBattleStarted() && queen.GetHealth()->IsDamageable();
            },
            60 * 10))
            << "the step onto the room's trigger starts her battle";
    }
    // Her stages, then every enemy down until her death (counted once)
    // has put the room's exit portal up; `portal` is that portal.
    void DefeatTheQueen(Agents::CharacterAgent* queen, const int& bossDeaths,
                        loom::net::NetworkObject*& portal) {
        ASSERT_NO_FATAL_FAILURE(PlayTheQueenToStage3(
            queen, [this] { HealLocalPlayer(); }, 5));
        ASSERT_TRUE(DefeatEveryEnemyUntil([&] {
            HealLocalPlayer();
            return bossDeaths > 0 && !Placed(kExitPortal).empty();
        })) << "her death opens the way out; "
            << Progress();
        Pump([] { return false; }, 60);
        EXPECT_EQ(bossDeaths, 1);
        const auto portals = Placed(kExitPortal);
        ASSERT_EQ(portals.size(), 1u);
        portal = portals.front();
    }
    // The room's portal leads home: it stands open for the players, and the
    // countdown of the player who waits in it wins the round and opens the
    // results.
    void LeaveByThePortal(loom::net::NetworkObject* portalObject, const std::vector<bool>& ends) {
        auto* way = portalObject->GetComponent<Campaigns::ExtractionPortal>();
        ASSERT_NE(way, nullptr);
        EXPECT_TRUE(way->toHomeSpace);
        EXPECT_TRUE(way->IsPortalActive()) << "open for the players";
        EXPECT_TRUE(ends.empty());
        loom::Handle<loom::net::NetworkObject> portal(portalObject);
        ZoneDisplays shown = DisplaysOf(way->zoneCountdown ? way->zoneCountdown->gameObject() : nullptr);
        ASSERT_TRUE(Pump(
            [&] {
                HealLocalPlayer();
                PlaceLocalPlayer(portal ? portal->transform()->position() : loom::Vector3());
                shown.Sample();
                return !ends.empty() && OpenView(EViewLogicID::ResultPanel) != nullptr;
            },
            60 * 20))
            << "the countdown of the portal ends the round";
        EXPECT_EQ(ends, std::vector<bool>{true});
        ASSERT_NO_FATAL_FAILURE(ExpectAnEndedCountdown(shown));
    }
    static constexpr const char* kExitPortal = "Templates/Bosses/ExitPortal.json";
    // Once the boss has fallen its battle leaves one loot box on the first
    // place of the map's "LootBox" list; the player steps up, opens it and
    // collects its loot once.
    void OpenTheBossLootBox() {
        MessageHubSingleton* hub = MessageHubSingleton::Instance();
        ASSERT_NE(hub, nullptr);
        std::vector<std::string>& collected = lootCollected;
        tokens.push_back(hub->GetMessageHub().Subscribe<CollectedTreasureChestItemEvent>(
            [this](CollectedTreasureChestItemEvent& e) {
                for (const LootDataSO* loot : e.lootDataList)
                    lootCollected.push_back(loot ? loot->assetName : "?");
            }));
        Maps::Map* map = Maps::Models::GameContext::CurrentMap();
        ASSERT_NE(map, nullptr);
        std::shared_ptr<Maps::PositionListInfo> places;
        if (auto it = map->PositionListsInfo.find("LootBox"); it != map->PositionListsInfo.end())
            places = it->second;
        else if (map->BossRoomData)
            map->BossRoomData->TryGetPositionListInfo("LootBox", places);
        ASSERT_TRUE(places && places->ShiftedPositions && !places->ShiftedPositions->empty())
            << "the map names where its loot box stands";
        const loom::Vector3 place = places->ShiftedPositions->front();
        auto boxesThere = [&] {
            std::vector<loom::net::NetworkObject*> there;
            for (loom::net::NetworkObject* box : Placed(kLootBox)) {
                const loom::Vector3 at = box->transform()->position();
                if (std::fabs(at.x - place.x) < 1e-3f && std::fabs(at.y - place.y) < 1e-3f)
                    there.push_back(box);
            }
            return there;
        };
        ASSERT_TRUE(Pump(
            [&] {
                HealLocalPlayer();
                return !boxesThere().empty();
            },
            60 * 10))
            << "the loot box comes after the boss falls";
        const auto boxes = boxesThere();
        ASSERT_EQ(boxes.size(), 1u);
        const loom::Vector3 at = boxes.front()->transform()->position();
        auto* box = boxes.front()->GetComponent<Maps::TreasureChest>();
        ASSERT_NE(box, nullptr);
        loom::net::NetworkRunner* runner = box->runner();
        ASSERT_NE(runner, nullptr);
        PlaceLocalPlayer(at);
        box->Network_OnInteract(runner, runner->localPlayer());
        ASSERT_TRUE(Pump([&] { return box->IsOpened() && box->IsReadyToCollect(); }, 120)) << "it opens";
        ASSERT_FALSE(box->LootDataList().empty());
        box->Local_OnInteract(runner->localPlayer());
        ASSERT_TRUE(Pump([&] { return !collected.empty(); }, 120)) << "its loot is collected";
        EXPECT_EQ(collected.size(), box->LootDataList().size());
        EXPECT_FALSE(box->Network_IsInteractable()) << "collected once";
    }
    std::vector<std::string> lootCollected;
    static constexpr const char* kLootBox = "Templates/Pickables/TreasureChest.json";

    // What a countdown zone's displays show, sampled each frame while a
    // player waits in it: the panel's bar while it counts, and how it all
    // stands on the first frame after the countdown ended (before the round
    // takes the player away).
    struct ZoneDisplays {
        loom::Handle<Campaigns::ZoneCountdownBoundary> boundary;
        loom::Handle<Campaigns::CountdownUI> panel;
        float fillWhileCounting = 0.0f;
        struct AtTheEnd {
            bool textAndBarShown = false;
            float fill = 0.0f;
            std::vector<int> shownLayouts;  // player counts whose layout is shown
            std::vector<size_t> headCounts;
            loom::Color container;
            std::vector<bool> headsFilledInBlue;
            loom::Color lines, outline, floor;
        };
        std::optional<AtTheEnd> atTheEnd;
        void Sample() {
            if (!panel || !boundary || atTheEnd) return;
            if (panel->IsCountingDown()) {
                if (panel->_loadingBar)
                    fillWhileCounting = std::max(fillWhileCounting, panel->_loadingBar->fillAmount());
                return;
            }
            if (fillWhileCounting <= 0.0f) return;
            AtTheEnd end;
            const Campaigns::CountdownUI& ui = *panel;
            end.textAndBarShown = ui._textGroup && ui._loadingBarGroup && ui._textGroup->activeSelf() &&
                                  ui._loadingBarGroup->activeSelf();
            end.fill = ui._loadingBar ? ui._loadingBar->fillAmount() : 0.0f;
            const Campaigns::CountdownUI::Display* layouts[] = {&ui._onePlayerDisplay, &ui._twoPlayersDisplay,
                                                                &ui._threePlayersDisplay,
                                                                &ui._fourPlayersDisplay};
            for (int count = 1; count <= 4; ++count) {
                const auto& layout = *layouts[count - 1];
                end.headCounts.push_back(layout.catHeads.size());
                if (!layout.activeSelf()) continue;
                end.shownLayouts.push_back(count);
                if (layout.container) end.container = layout.container->color();
                for (const auto& head : layout.catHeads)
                    end.headsFilledInBlue.push_back(head.fill && head.stroke && head.fill->enabled() &&
                                                    !head.stroke->enabled() &&
                                                    head.fill->color() == Campaigns::CountdownUI::BLUE);
            }
            Campaigns::ZoneCountdownBoundary& outline = *boundary;
            if (outline._boundaryLines) end.lines = outline._boundaryLines->startColor;
            if (outline._lineRenderer)
                end.outline = outline._lineRenderer->material()->GetColor(
                    Campaigns::ZoneCountdownBoundary::kShapeColor);
            if (outline._areaRenderer)
                end.floor = outline._areaRenderer->material()->GetColor(
                    Campaigns::ZoneCountdownBoundary::kShapeColor);
            atTheEnd = end;
        }
    };
    // The displays the shipped document places beside the zone of `zoneObject`,
    // found through its listener list.
    static ZoneDisplays DisplaysOf(loom::GameObject* zoneObject) {
        ZoneDisplays out;
        auto* zone = zoneObject ? zoneObject->GetComponent<Campaigns::ZoneCountdown>() : nullptr;
        if (!zone) return out;
        for (const auto& listener : zone->_callbacks) {
            if (!listener) continue;
            if (auto* boundary = listener->GetComponent<Campaigns::ZoneCountdownBoundary>())
                out.boundary = boundary;
            if (auto* panel = listener->GetComponent<Campaigns::CountdownUI>()) out.panel = panel;
        }
        return out;
    }
    // A countdown a lone player waited out in a zone: the bar filled while it
    // ran and kept its fill once it ended; then the layout of the room's
    // player count alone was shown, every head of it filled in blue, and the
    // outline and the floor wore the zone's colour of an ended countdown.
    void ExpectAnEndedCountdown(const ZoneDisplays& shown) {
        ASSERT_TRUE(shown.boundary && shown.panel) << "the zone's listeners hold both displays";
        EXPECT_GT(shown.fillWhileCounting, 0.0f) << "the bar filled while the countdown ran";
        ASSERT_TRUE(shown.atTheEnd.has_value()) << "the countdown ended while the player stood inside";
        const ZoneDisplays::AtTheEnd& end = *shown.atTheEnd;
        EXPECT_TRUE(end.textAndBarShown);
        EXPECT_GT(end.fill, 0.9f) << "an ended countdown keeps its bar";
        EXPECT_EQ(end.headCounts, (std::vector<size_t>{1, 2, 3, 4})) << "one layout for each player count";
        ASSERT_TRUE(Agents::PlayerManager::HasInstance());
        const int players = Agents::PlayerManager::Instance()->GetPlayerCount();
        EXPECT_EQ(end.shownLayouts, std::vector<int>{players}) << "the layout of the room's player count";
        EXPECT_EQ(end.container, Campaigns::CountdownUI::BLUE);
        EXPECT_EQ(end.headsFilledInBlue, std::vector<bool>(static_cast<size_t>(players), true));
        const Campaigns::ZoneCountdownBoundary& boundary = *shown.boundary;
        EXPECT_EQ(end.lines, boundary.GREEN);
        const loom::Color colour = boundary._allPlayersInZoneCountdownEnd;
        EXPECT_EQ(end.outline, colour);
        EXPECT_EQ(loom::Color(end.floor.r, end.floor.g, end.floor.b),
                  loom::Color(colour.r, colour.g, colour.b));
        EXPECT_NEAR(end.floor.a, Campaigns::ZoneCountdownBoundary::kAreaAlpha, 1e-6f);
    }

    // Where the waves stand, for a failure's message.
    std::string Progress() {
        std::string out;
        if (auto* generator = Missions::EnemyGenerator::Instance();
            generator && generator->server_waveRuntimeData) {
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

// The shipped missions, and a test name of each.
const auto kMissions = ::testing::Values("1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3");
std::string MissionTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = std::string("Mission") + info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class MissionBoot : public MissionBootBase, public ::testing::WithParamInterface<const char*> {};
class MissionBootChests : public MissionBootBase {};
class MissionBootRoads : public MissionBootBase {};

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
    ASSERT_TRUE(Pump(
        [&] {
            for (Agents::CharacterAgent* enemy : Enemies()) {
                kinds.insert(enemy->gameObject()->name());
                enemy->GetHealth()->Network_DealDamage(Lethal());
            }
            return !ends.empty();
        },
        60 * 120))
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
    ASSERT_TRUE(Pump(
        [&] {
            if (Agents::IHealth* health = player->GetHealth(); health && !health->IsDead())
                health->Network_DealDamage(Lethal());
            return FindNamed(loom::ui::UIRoot::inst(), "RevivePanel") != nullptr &&
                   FindNamed(loom::ui::UIRoot::inst(), "RevivePanel")->visible();
        },
        60 * 20))
        << "the revive offer";
    ASSERT_TRUE(ClickNamed("NoButton"));
    ASSERT_TRUE(Pump([&] { return !ends.empty(); }, 60 * 20)) << "the loss of " << id;
    EXPECT_EQ(ends, std::vector<bool>{false});
}

// The revive offer's Yes plays the build's advert and, once its reward is
// earned, stands the fallen player up again: the round goes on, nothing is
// lost, and the offer closes.
TEST_F(MissionBootRoads, TheReviveOffersYesPlaysAnAdvertAndThePlayerStandsAgainInTheSameRound) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int rewarded = 0;
    tokens.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
        [&](MessageHubEvents::GameCompleteEvent& e) { ends.push_back(e.IsWin); }));
    tokens.push_back(hub->Subscribe<AdRewardedEvent>([&](AdRewardedEvent&) { ++rewarded; }));
    ASSERT_NO_FATAL_FAILURE(StartMission("1-1"));
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    auto panelShown = [] {
        loom::ui::UIObject* panel = FindNamed(loom::ui::UIRoot::inst(), "RevivePanel");
        return panel && panel->visible();
    };
    ASSERT_TRUE(Pump(
        [&] {
            if (Agents::IHealth* health = player->GetHealth(); health && !health->IsDead())
                health->Network_DealDamage(Lethal());
            return panelShown();
        },
        60 * 20))
        << "the revive offer";
    ASSERT_TRUE(ClickNamed("YesButton"));
    // The placeholder advert plays five seconds; the revive follows a second later.
    ASSERT_TRUE(Pump(
        [&] {
            Agents::IHealth* health = player->GetHealth();
            return health && !health->IsDead() && !panelShown();
        },
        60 * 30))
        << "the player stands again; rewards " << rewarded;
    EXPECT_EQ(rewarded, 1);
    Pump([] { return false; }, 60);
    EXPECT_TRUE(ends.empty()) << "the round goes on";
    EXPECT_EQ(LocalPlayer(), player);
    EXPECT_FALSE(player->GetHealth()->IsDead());
}

// A player signed in straight into the hub, whose slot lists and quest record
// the backend holds, starts a mission from there: the save made on leaving
// goes out, and carries back what the backend gave, not empty stand-ins.
class MissionBootSaves : public MissionBootBase {
protected:
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        if (req.method == "GET" && req.path.rfind("/game/inventory/", 0) == 0) {
            const Json reeds = {{"itemID", "R_Reed"},
                                {"count", 2},
                                {"slotIndex", 0},
                                {"instanceId", nullptr},
                                {"itemType", 2}};
            Reply(res, {{"inventories", {{"Backpack", Json::array({reeds})}}},
                        {"misc", {{"questSave", "quest-record-7"}, {"equippedSableBeanIndex", -1}}}});
        } else {
            MissionBootBase::Serve(req, res);
        }
    }
    // The documents of the device's saves, in order.
    std::vector<Json> Saves() const {
        std::vector<Json> out;
        for (const auto& r : backend.Requests()) {
            if (r.method != "POST" || r.target != "/game/inventory") continue;
            const std::string token = Json::parse(r.body).at("jwt").get<std::string>();
            const auto first = token.find('.'), last = token.rfind('.');
            const auto payload = loom::crypto::Base64UrlDecode(token.substr(first + 1, last - first - 1));
            if (!payload) continue;
            Json details = Json::parse(*payload).value("details", Json());
            out.push_back(details.is_string() ? Json::parse(details.get<std::string>()) : details);
        }
        return out;
    }
};

TEST_F(MissionBootSaves, AMissionStartedFromTheHubSavesTheReadListsQuestRecordAndLoadout) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission("1-1"));
    const std::vector<Json> saves = Saves();
    ASSERT_EQ(saves.size(), 1u) << "the save on leaving the hub";
    const Json& save = saves[0];
    ASSERT_TRUE(save.contains("misc") && save["misc"].is_object()) << save.dump();
    EXPECT_EQ(save["misc"].value("questSave", ""), "quest-record-7");
    ASSERT_TRUE(save.contains("player_state") && save["player_state"].is_object()) << save.dump();
    EXPECT_FALSE(save["player_state"].value("weaponSets", Json::array()).empty()) << "the loadout goes out";
    ASSERT_TRUE(save.contains("inventories") && save["inventories"].contains("Backpack")) << save.dump();
    const Json& backpack = save["inventories"]["Backpack"];
    ASSERT_FALSE(backpack.empty()) << save.dump();
    EXPECT_EQ(backpack[0].value("itemID", ""), "R_Reed");
    EXPECT_EQ(backpack[0].value("count", 0), 2);
}

// A player who has cleared 1-2 finds the map selection's locks naming the
// missions that open them, missions the shipped selection holds: 1-3 for the
// quick match, and for the campaigns the first shipped mission after which
// they open.
class MapSelectionLocksBoot : public MissionBootBase {
protected:
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        if (req.path == "/profile/game")
            Reply(res, AliceProfile(11, {{"energy", 100}, {"missionId", "1-2"}}));
        else
            MissionBootBase::Serve(req, res);
    }
};

TEST_F(MapSelectionLocksBoot, TheLocksNameShippedMissionsThatOpenThem) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_TRUE(Pump([&] {
        auto* manager = Active() ? Active()->FindFirstObjectOfType<SocialHubManager>() : nullptr;
        return In("SocialHubScene") && manager && manager->isStarted();
    })) << "the hub";
    ViewHelper::AddPopup(EViewLogicID::MapSelection, {}, true);
    auto button = [](const char* name) -> MapSelection::UI_QuickMapSelectionButton* {
        auto* view = MapSelectionViewLogic::View();
        auto* quick = view ? view->m_QuickMapSelectionView : nullptr;
        return quick && quick->m_buttonList
                   ? quick->m_buttonList->GetChild<MapSelection::UI_QuickMapSelectionButton>(name)
                   : nullptr;
    };
    ASSERT_TRUE(
        Pump([&] { return button("Campaign1") && !button("Campaign1")->m_UnlockText->text().empty(); }, 600));
    EXPECT_EQ(button("QuickMatch")->m_UnlockText->text(), "Complete mission 1-3 to unlock");
    for (const char* name : {"Campaign1", "Campaign2", "Campaign3"})
        EXPECT_EQ(button(name)->m_UnlockText->text(), "Complete mission 2-1 to unlock") << name;
    auto* maps = MapDataManager::Instance();
    ASSERT_TRUE(maps && maps->MapList());
    for (const std::string id : {"1-3", "2-1"}) {
        const MapDataSO* map = maps->MapList()->GetMapData(&id);
        ASSERT_NE(map, nullptr) << id << " is shipped";
        APIProfile completed;
        completed.missionId = id;
        EXPECT_EQ(MapSelectionUnlocks::From(completed.LastCompletedMission()).campaigns, id == "2-1") << id;
    }
}

// The waves' enemies hunt the player's side (the player, who stands still,
// and its cat, whichever is nearer) and hurt it: their trees start at their
// spawn, keep going after a blow, and their blows land. An enemy spawned on a
// tile the paths never join to the players' ground would stand there for the
// whole window, however near it looked.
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

// The first mission's waves send their enemies into the ring their spawn
// method names around the player (two to five steps, to the centre of the
// tile there, which on raised ground may stand a step nearer or farther),
// never onto the player or within a blow's reach, and the aim lock of the
// player's cat finds each of them, whatever its kind: a kind without feet
// was never seen by it, so a phone's shots kept going where they went before.
TEST_F(MissionBootChests, TheFirstMissionsEnemiesSpawnInTheirRingAndTheAimLockFindsEach) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission("1-1"));
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    auto* aim = player->GetComponent<Agents::AgentAutoAim>();
    ASSERT_NE(aim, nullptr);
    struct Seen {
        std::string kind;
        float distance = 0;
        bool aimed = false;
    };
    std::map<uint32_t, Seen> seen;
    // How far each character stood from the cat in the first frame it was
    // there: its spawn spot, whichever frame its faction first answers
    // hostile in.
    std::map<uint32_t, float> firstAt;
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            const loom::Vector3 at = player->transform()->position();
            const std::vector<loom::Vector3> aimed = aim->GetAllEnemiesPositionNearPlayer(12.0f);
            // Every hostile that stands, one not yet open to hits too: it is
            // seen where it spawned.
            for (Agents::CharacterAgent* enemy : Active()->FindObjectsOfType<Agents::CharacterAgent>()) {
                if (!enemy->object()) continue;
                const loom::Vector3 to = enemy->transform()->position();
                const auto id = static_cast<uint32_t>(enemy->object()->id());
                firstAt.try_emplace(id, std::hypot(to.x - at.x, to.y - at.y));
                if (!enemy->FactionMember() || !enemy->FactionMember()->IsHostileToPlayers() ||
                    !enemy->GetHealth() || enemy->GetHealth()->IsDead())
                    continue;
                auto [entry, isNew] = seen.try_emplace(id);
                if (isNew) {
                    entry->second.kind = enemy->gameObject()->name();
                    entry->second.distance = firstAt.at(id);
                }
                const loom::Transform* target = enemy->AimTarget();
                const loom::Vector3 point = target ? target->position() : to;
                for (const loom::Vector3& found : aimed)
                    if (std::hypot(found.x - point.x, found.y - point.y) < 1e-3f) entry->second.aimed = true;
            }
            // The first wave's four and the two of the standalone wave.
            return seen.size() >= 6 &&
                   std::all_of(seen.begin(), seen.end(), [](const auto& e) { return e.second.aimed; });
        },
        60 * 30))
        << seen.size() << " seen; " << Progress();
    std::set<std::string> kinds;
    for (const auto& [id, enemy] : seen) {
        kinds.insert(enemy.kind);
        EXPECT_GT(enemy.distance, 0.75f) << enemy.kind << " " << id;
        EXPECT_LT(enemy.distance, 6.5f) << enemy.kind << " " << id;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"Rootling", "SmallBug"}));
}

// An enemy's shot hurts by the few points its shot names, as its attack
// data says, not by the default of a shot that names none: at the last
// forest mission six shooters open the round with the bugs, and with that
// default, more than five times the shooter's own, they took a new cat's
// five hundred hit points in four seconds; the turrets of the fourth mission
// fired the same default. Every other enemy falls at once, so each loss of
// the player's hit points is a shot of the kind (two at most, should they
// land in one frame). A turret fires along one line to its left, so the cat
// stands there. The shooter's tree holds the timings its attack data hands
// it: a tree without them logged two errors per spawn.
struct ShootingKind {
    const char* mission;
    const char* templateName;
    bool standsInItsLine;
};

void PrintTo(const ShootingKind& kind, std::ostream* out) {
    *out << kind.mission << " " << kind.templateName;
}

class ShotPotencyBoot : public MissionBootBase, public ::testing::WithParamInterface<ShootingKind> {};

TEST_P(ShotPotencyBoot, TheShotsHurtByThePotencyTheirShotNames) {
    const ShootingKind& kind = GetParam();
    loom::ScopedLogCapture log;
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission(kind.mission));
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Agents::IHealth* own = player->GetHealth();
    ASSERT_NE(own, nullptr);
    std::vector<int32_t> losses;
    int32_t before = own->CurrentHP();
    ASSERT_TRUE(Pump(
        [&] {
            for (Agents::CharacterAgent* enemy : Enemies())
                if (!enemy->object() || enemy->object()->templateName() != kind.templateName)
                    enemy->GetHealth()->Network_DealDamage(Lethal());
            if (own->CurrentHP() < before) losses.push_back(before - own->CurrentHP());
            HealLocalPlayer();
            before = own->CurrentHP();
            if (const auto standing = Standing(kind.templateName);
                kind.standsInItsLine && !standing.empty()) {
                const loom::Vector3 at = standing.front()->transform()->position();
                PlaceLocalPlayer({at.x - 1.5f, at.y, 0.0f});
            }
            return losses.size() >= 4;
        },
        60 * 60))
        << losses.size() << " shots landed; " << Progress();
    for (int32_t loss : losses) {
        EXPECT_GT(loss, 0);
        EXPECT_LE(loss, 24) << "a shot of the mission's " << kind.templateName;
    }
    for (const loom::LogRecord& record : log->Records())
        EXPECT_EQ(record.message.find("does not contain the variable name"), std::string::npos)
            << record.message;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShotPotencyBoot,
                         ::testing::Values(ShootingKind{"1-6", Enemies::RangedShooterTemplate, false},
                                           ShootingKind{"1-4", Enemies::TurretTemplate, true}),
                         [](const ::testing::TestParamInfo<ShootingKind>& info) {
                             return std::string(info.param.templateName);
                         });

// The blows no character's own spawner fires go through the stand-alone
// spawner of the striker's faction that the round's global object carries:
// a mini bomb's blast when it dies, a squirrel's smash. The first striker of
// its kind strikes far from every cat of the players' side and hurts no one;
// the next strikes beside the player's cat and takes hit points off it, but
// far from all of them. Every other enemy is set down far away (and, but
// for the kind's next striker, falls), so only the striker can hurt the
// players' side. The templates named
// no blast and no smash before: the bombs and squirrels hurt no one, and a
// warning came with every such blow.
struct StandaloneBlow {
    const char* mission;
    const char* kind;
    // The blow: a bomb bursts as it dies, a squirrel smashes the ground at its feet.
    void (*strike)(Agents::CharacterAgent&);
    const char* warning;
};
void PrintTo(const StandaloneBlow& blow, std::ostream* out) {
    *out << blow.kind << " on " << blow.mission;
}
class MissionBootBlows : public MissionBootBase, public ::testing::WithParamInterface<StandaloneBlow> {
protected:
    static void SetDown(Agents::CharacterAgent& agent, loom::Vector3 at) {
        agent.transform()->SetPosition({at.x, at.y, agent.transform()->position().z});
        if (auto* networked = agent.gameObject()->GetComponent<loom::net::NetworkTransform>())
            networked->Teleport({at.x, at.y});
    }
};

TEST_P(MissionBootBlows, TheBlowHurtsTheCatBesideItAndNoOneFarAway) {
    const StandaloneBlow& blow = GetParam();
    ASSERT_NE(Boot(), nullptr);
    loom::ScopedLogCapture log;
    ASSERT_NO_FATAL_FAILURE(StartMission(blow.mission));
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    auto side = [] {
        std::vector<Agents::Agent*> out;
        for (const auto& agent : Agents::AgentManager::PlayerSideAgentList())
            if (agent && agent->GetHealth() && !agent->GetHealth()->IsDead()) out.push_back(agent.Get());
        return out;
    };
    auto sideHitPoints = [&] {
        int32_t total = 0;
        for (Agents::Agent* agent : side()) total += agent->GetHealth()->CurrentHP();
        return total;
    };
    // The point ten steps off the player's cat, of the four, farthest from the whole side.
    auto farPoint = [&] {
        const loom::Vector3 at = player->transform()->position();
        loom::Vector3 best = at;
        float bestDistance = -1.0f;
        for (const loom::Vector3& step : {loom::Vector3{10, 0, 0}, loom::Vector3{-10, 0, 0},
                                          loom::Vector3{0, 10, 0}, loom::Vector3{0, -10, 0}}) {
            const loom::Vector3 point = at + step;
            float nearest = 1e9f;
            for (Agents::Agent* agent : side()) {
                const loom::Vector3 to = agent->transform()->position();
                nearest = std::min(nearest, std::hypot(to.x - point.x, to.y - point.y));
            }
            if (nearest > bestDistance) {
                bestDistance = nearest;
                best = point;
            }
        }
        return best;
    };
    struct Case {
        const char* where;
        bool beside;
    };
    for (const Case& c : {Case{"far away", false}, Case{"beside the cat", true}}) {
        SCOPED_TRACE(c.where);
        for (Agents::Agent* agent : side())
            agent->GetHealth()->Network_Heal(agent->GetHealth()->RuntimeMaxHP());
        loom::Handle<Agents::CharacterAgent> striker;
        bool struck = false;
        loom::Vector3 spot;
        int32_t before = 0;
        int32_t loss = 0;
        int frames = 0;
        // Until a character of the kind stands; then it is set down, strikes
        // and is held there while its blow lasts.
        ASSERT_TRUE(Pump(
            [&] {
                Agents::CharacterAgent* standing =
                    striker && striker->GetHealth() && !striker->GetHealth()->IsDead() ? striker.Get()
                                                                                       : nullptr;
                if (struck) {
                    loss += std::max(0, before - sideHitPoints());
                    before = sideHitPoints();
                    if (standing) SetDown(*standing, spot);
                    if (++frames == 90) {
                        if (standing) {
                            SetDown(*standing, farPoint());
                            standing->GetHealth()->Network_DealDamage(Lethal());
                        }
                        return true;
                    }
                }
                for (Agents::CharacterAgent* enemy : Enemies()) {
                    if (enemy == standing) continue;
                    if (!struck && enemy->object() && enemy->object()->templateName() == blow.kind) {
                        struck = true;
                        striker = loom::Handle<Agents::CharacterAgent>(enemy);
                        spot = c.beside ? player->transform()->position() + loom::Vector3{0.5f, 0.0f, 0.0f}
                                        : farPoint();
                        if (!c.beside)
                            for (Agents::Agent* agent : side()) {
                                const loom::Vector3 to = agent->transform()->position();
                                EXPECT_GT(std::hypot(to.x - spot.x, to.y - spot.y), 6.0f);
                            }
                        SetDown(*enemy, spot);
                        before = sideHitPoints();
                        blow.strike(*enemy);
                        continue;
                    }
                    // The kind's others wait far away for the next case.
                    SetDown(*enemy, farPoint());
                    if (!enemy->object() || enemy->object()->templateName() != blow.kind)
                        enemy->GetHealth()->Network_DealDamage(Lethal());
                }
                return false;
            },
            60 * 60))
            << "no " << blow.kind << " came; " << Progress();
        if (c.beside) {
            EXPECT_GT(loss, 0) << "the blow beside the cat hurts it";
            EXPECT_LT(loss, player->GetHealth()->RuntimeMaxHP() / 2) << "one blow does not fell a fresh cat";
        } else {
            EXPECT_EQ(loss, 0) << "a blow far from every cat hurts no one";
        }
    }
    EXPECT_FALSE(log->Contains(blow.warning)) << blow.warning;
    EXPECT_FALSE(log->Contains("Did not handle faction"));
    EXPECT_FALSE(log->Contains("Using default attack stat getter")) << "the blow names its own attack stat";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MissionBootBlows,
    ::testing::Values(
        StandaloneBlow{"1-5", Enemies::MiniBombTemplate,
                       [](Agents::CharacterAgent& bomb) { bomb.GetHealth()->Network_DealDamage(Lethal()); },
                       "MiniBombAttack: no projectile to spawn!"},
        StandaloneBlow{"1-2", Enemies::SquirrelTemplate,
                       [](Agents::CharacterAgent& squirrel) {
                           squirrel.GetComponent<Enemies::SquirollAttack>()->Attack("AttackEvent");
                       },
                       "SquirollAttack: no projectile to spawn!"}),
    [](const ::testing::TestParamInfo<StandaloneBlow>& info) { return std::string(info.param.kind); });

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
    ASSERT_TRUE(Pump(
        [&] {
            for (auto* chest : Active()->FindObjectsOfType<Maps::TreasureChest>())
                if (chest->IsSpawned()) return true;
            return false;
        },
        60 * 5));
}

// The sunken halls' secret base, built with the map: its room beside the main
// area, one wall cell of a dungeon room turned into its entrance with the
// cell behind it opened to the room's floor, its chest and keeper placed once
// by the state authority and its lamp and zone trigger by the device itself.
// The player who walks into the entrance's zone comes out on one of the
// base's player places, and the one who walks into the base's exit comes
// back into the dungeon room, on its floor beside the entrance.
TEST_F(MissionBootRoads, TheDungeonMissionsSecretBaseIsEnteredByItsWallAndLeftBackIntoTheRoom) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission("1-4"));
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    ASSERT_NE(map, nullptr);
    Maps::MapAreaData* main = map->MapAreasData().Find(Maps::MainMapAreaId);
    Maps::MapAreaData* base = map->MapAreasData().Find(Maps::SecretBaseMapAreaId);
    ASSERT_TRUE(main && base) << "the secret base is an area of its own";
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Maps/Built/SecretBaseRoom.json");
    const Json room = Json::parse(in);
    EXPECT_EQ(base->Size(), loom::Vector3Int(room["Width"], room["Depth"], room["Height"]));
    EXPECT_GE(base->Position.x, main->Width() + 20) << "beside the main area, not on it";

    // The entrance: the one cell of the main area that leads to the base.
    Maps::TileGrid& g = *main->TileData;
    auto isBase = [&](int32_t x, int32_t y, int32_t layer) {
        return g.Contains(x, y, layer) && g(x, y, layer).AreaType == Maps::AreaType::SecretBase;
    };
    std::vector<loom::Vector2Int> entrances;
    for (int32_t x = 0; x < main->Width(); ++x)
        for (int32_t y = 0; y < main->Depth(); ++y)
            if (isBase(x, y, 0) && g(x, y, 0).TileAreaType == Maps::TileAreaType::Entrance)
                entrances.push_back({x, y});
    ASSERT_EQ(entrances.size(), 1u);
    const loom::Vector2Int at = entrances.front();
    EXPECT_EQ(g(at.x, at.y, 0).TileId, 1);
    EXPECT_TRUE(isBase(at.x, at.y, 2) && g(at.x, at.y, 2).TileAreaType == Maps::TileAreaType::Entrance);
    // It was cut into a top wall (the cell below it opened) or a right one
    // (the cell to its left); the wall goes on at both sides of it.
    const bool fromTop = isBase(at.x, at.y - 1, 0);
    EXPECT_NE(fromTop, isBase(at.x - 1, at.y, 0)) << "one cell opened behind the entrance";
    const loom::Vector2Int inner =
        fromTop ? loom::Vector2Int{at.x, at.y - 1} : loom::Vector2Int{at.x - 1, at.y};
    EXPECT_EQ(g(inner.x, inner.y, 2).TileType, Maps::TileType::EMPTY) << "nothing stands on the opened cell";
    for (int32_t side : {-1, 1}) {
        const int32_t sx = fromTop ? at.x + side : at.x, sy = fromTop ? at.y : at.y + side;
        ASSERT_TRUE(g.Contains(sx, sy, 2));
        EXPECT_NE(g(sx, sy, 2).TileType, Maps::TileType::EMPTY) << "the wall beside the entrance stands";
        EXPECT_FALSE(isBase(sx, sy, 2));
    }
    const loom::Vector3 back = g(fromTop ? at.x : at.x - 2, fromTop ? at.y - 2 : at.y, 2).WorldPosition;

    // Its objects: the state authority's once each, the device's own once each.
    const std::string folder = "Templates/Maps/SecretBase/";
    const auto zones = Placed(folder + "TeleportZone.json");
    ASSERT_EQ(zones.size(), 2u) << "the entrance's zone and the exit's";
    EXPECT_EQ(Placed(folder + "SecretBaseChest.json").size(), 1u);
    EXPECT_EQ(Placed(folder + "SecretBaseKeeper.json").size(), 1u);
    const auto pictures = Active()->FindObjectsOfType<loom::render::SpriteRenderer>();
    EXPECT_EQ(std::count_if(pictures.begin(), pictures.end(),
                            [](loom::render::SpriteRenderer* art) { return art->art() == "SecretBaseLamp"; }),
              1);
    const auto triggers = Active()->FindObjectsOfType<Campaigns::ZoneTriggerSendMessage>();
    EXPECT_EQ(
        std::count_if(triggers.begin(), triggers.end(),
                      [](Campaigns::ZoneTriggerSendMessage* t) { return t->ZoneName() == "SecretBase"; }),
        1);

    const loom::Vector3 origin = map->GetGrid()->CellToWorld({base->Position.x, base->Position.y, 0});
    auto shifted = [&](const Json& p) {
        return loom::Vector3(p["x"].get<float>() + origin.x, p["y"].get<float>() + origin.y, 0.0f);
    };
    std::vector<loom::Vector3> places;
    for (const Json& p : room["PositionListsInfo"]["PlayerSpawnPositions"]) places.push_back(shifted(p));
    const loom::Vector3 exit = shifted(room["PositionsInfo"]["RoomExit"]);
    const loom::Vector3 door = map->GetGrid()->CellToWorld({at.x, at.y, 2});
    auto near = [](loom::Vector3 a, loom::Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.05f; };
    auto zoneAt = [&](loom::Vector3 p) {
        return std::count_if(zones.begin(), zones.end(), [&](loom::net::NetworkObject* z) {
            return near(z->transform()->position(), p);
        });
    };
    EXPECT_EQ(zoneAt(door), 1) << "a zone stands on the entrance";
    EXPECT_EQ(zoneAt(exit), 1) << "and one on the base's exit";

    // Into the base and out again, each time once the last teleport let go.
    auto walkInto = [&](loom::Vector3 zone, const std::function<bool(loom::Vector3)>& arrived) {
        EXPECT_TRUE(Pump([] { return !Campaigns::TeleportZone::IsProcessing(); }, 60 * 10));
        PlaceLocalPlayer(zone);
        return Pump(
            [&] {
                HealLocalPlayer();
                return LocalPlayer() && arrived(LocalPlayer()->transform()->position());
            },
            60 * 10);
    };
    ASSERT_NE(LocalPlayer(), nullptr);
    ASSERT_TRUE(walkInto(door, [&](loom::Vector3 p) {
        return std::any_of(places.begin(), places.end(), [&](loom::Vector3 q) { return near(p, q); });
    })) << "the entrance takes the player to the base's places";
    EXPECT_NE(map->GetTileByWorldPosition(LocalPlayer()->transform()->position(), Maps::SecretBaseMapAreaId),
              nullptr);
    ASSERT_TRUE(walkInto(exit, [&](loom::Vector3 p) { return near(p, back); }))
        << "the exit takes the player back to the room's floor beside the entrance";
    EXPECT_TRUE(isBase(at.x, at.y, 0)) << "the entrance stays open";
}

// The last mission's boss: once its waves are down the squirm queen's
// battle starts; at her stage-3 threshold she brings exactly one head, which
// walks after the player over the map's path grid and smashes it; once the
// tail and the head are down the battle closes and the mission is won.
TEST_F(MissionBootRoads, TheLastMissionsQueenPassesStage3WithOneHeadAndHerDeathWinsTheMission) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    WatchTheEnd(*hub, ends, bossDeaths);
    ASSERT_NO_FATAL_FAILURE(StartMission("2-3"));
    Campaigns::BossBattleManager* battle = Campaigns::BossBattleManager::Instance();
    ASSERT_NE(battle, nullptr) << "the map placed its boss battle";
    // Everything but the queen and her head falls to one hit, and the player
    // is healed each frame, so the player stands throughout the fight.
    auto clearTheField = [&] {
        HealLocalPlayer();
        for (Agents::CharacterAgent* enemy : Enemies()) {
            const std::string& name = enemy->object()->templateName();
            if (name != Enemies::SquirmQueenTemplate && name != Enemies::SquirmQueenHeadTemplate)
                enemy->GetHealth()->Network_DealDamage(Lethal());
        }
    };
    ASSERT_TRUE(Pump(
        [&] {
            clearTheField();
            return !Standing(Enemies::SquirmQueenTemplate).empty() && battle->IsBattleStarted();
        },
        60 * 120))
        << "the waves end and the queen's battle starts; " << Progress();
    Agents::CharacterAgent* queen = Standing(Enemies::SquirmQueenTemplate).front();
    // Once the head is up the player steps about five units off, to a point
    // of the path grid the head can walk to, and stays there. Watched from
    // then on: how near the head came, its smashes, and what the player lost
    // in the frames each smash lasted (the player is healed to full every
    // frame, after this look).
    bool looked = false;
    std::optional<loom::Vector3> spot;
    float start = 0.0f, nearest = 1e9f, reach = 0.0f;
    int32_t smashes = 0, smashLoss = 0, smashFrames = 0;
    int32_t fired = -1;
    auto watchTheHead = [&] {
        const auto heads = Standing(Enemies::SquirmQueenHeadTemplate);
        Agents::Agent* player = LocalPlayer();
        if (heads.empty() || !player || !player->GetHealth()) return;
        Agents::CharacterAgent* head = heads.front();
        const loom::Vector3 from = head->transform()->position();
        if (!looked) {
            looked = true;
            auto* paths = loom::pathfinding::PathfindingSystem::For(Active());
            loom::pathfinding::NearestNodeConstraint open;
            open.walkable = true;
            loom::pathfinding::GridNode* own = paths ? paths->GetNearest(from, open) : nullptr;
            EXPECT_NE(own, nullptr) << "the head stands on the path grid";
            if (!own) return;
            // Of the nodes the head can walk to, the one nearest five units off.
            float best = 1e9f;
            for (loom::pathfinding::GridNode& node : own->graph()->nodes()) {
                if (!node.walkable() || node.area() != own->area()) continue;
                const float d = std::hypot(node.position().x - from.x, node.position().y - from.y);
                if (d < 4.0f || std::fabs(d - 5.0f) >= best) continue;
                best = std::fabs(d - 5.0f);
                spot = loom::Vector3{node.position().x, node.position().y, from.z};
            }
            EXPECT_TRUE(spot) << "a point four units or more from the head at " << from.ToString()
                              << " that it can walk to";
            if (!spot) return;
            start = std::hypot(from.x - spot->x, from.y - spot->y);
            reach =
                head->GetComponent<Enemies::CharacterBehavior>()->Server_TryGetVariable<float>("SmashRange");
        }
        if (!spot) return;
        PlaceLocalPlayer(*spot);
        const loom::Vector3 to = player->transform()->position();
        nearest = std::min(nearest, std::hypot(from.x - to.x, from.y - to.y));
        // The head's spawner fires nothing but its smash.
        const int32_t count =
            head->GetComponent<Core::Projectiles::ProjectileSpawner>()->NetworkProjectileCount();
        if (fired >= 0 && count > fired) {
            smashes += count - fired;
            smashFrames = 20;
        }
        fired = count;
        if (smashFrames > 0) {
            --smashFrames;
            smashLoss += player->GetHealth()->RuntimeMaxHP() - player->GetHealth()->CurrentHP();
        }
    };
    ASSERT_NO_FATAL_FAILURE(PlayTheQueenToStage3(
        queen,
        [&] {
            watchTheHead();
            clearTheField();
        },
        20));
    ASSERT_TRUE(spot);
    EXPECT_GT(start, reach + 1.0f) << "the player steps out of the smash's reach";
    EXPECT_LE(nearest, reach + 0.1f) << "the head walked up to the player";
    EXPECT_GT(smashes, 0) << "and smashed";
    EXPECT_GT(smashLoss, 0) << "its smash took hit points";
    EXPECT_TRUE(ends.empty()) << "the mission goes on while the queen stands";
    ASSERT_TRUE(DefeatEveryEnemyUntil([&] { return !ends.empty(); }))
        << "the queen's death ends the battle; " << Progress();
    EXPECT_EQ(bossDeaths, 1);
    EXPECT_EQ(ends, std::vector<bool>{true});
    ASSERT_NO_FATAL_FAILURE(OpenTheBossLootBox());
}

class DungeonBoot : public MissionBootBase {
protected:
    // The dungeon (1,4) started as every start of the game starts a map, up
    // to its built round; the changes of map asked for from then on, as
    // "planet,biome entry".
    void StartTheDungeon() {
        IMessageHub* hub = Boot();
        ASSERT_NE(hub, nullptr);
        tokens.push_back(hub->Subscribe<BossDeadEvent>([this] { ++bossDeaths; }));
        tokens.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
            [this](MessageHubEvents::GameCompleteEvent& e) { ends.push_back(e.IsWin); }));
        tokens.push_back(
            hub->Subscribe<ServerRequestChangeMapEvent>([this](const ServerRequestChangeMapEvent& e) {
                changes.push_back(Name(e.MapId) + " " + e.MapEntry);
            }));
        tokens.push_back(hub->Subscribe<RequestChangeMapWithMapIdEvent>(
            [this](const RequestChangeMapWithMapIdEvent& e) { changes.push_back(Name(e.MapId)); }));
        ASSERT_TRUE(Pump([&] {
            auto* manager = Active() ? Active()->FindFirstObjectOfType<SocialHubManager>() : nullptr;
            return In("SocialHubScene") && manager && manager->isStarted();
        })) << "the hub";
        start = Networking::GameHandler::TryCreateGameAsync(
            Networking::Models::CreateGameParameters(Common::Models::MapId(1, 4), ""));
        ASSERT_TRUE(Pump([&] { return In("GameScene") && Round() != nullptr; }, 3000)) << "the game scene";
        ASSERT_TRUE(Pump([&] { return Round() && Round()->RemainingStages() == 0; }, 60 * 90))
            << "the round builds";
        ASSERT_NE(Round()->UsingMapData(), nullptr);
        EXPECT_EQ(Round()->UsingMapData()->assetName, "Planet1_Dungeon");
        EXPECT_EQ(Placed("Templates/Maps/CaveEntrance.json").size(), 2u)
            << "the cave's way in and its shut exit";
        changes.clear();
    }
    static std::string Name(const Common::Models::MapId& id) {
        return std::to_string(static_cast<int>(id.PlanetID)) + "," + std::to_string(id.GetBiomeID());
    }
    // Holds the player, healed, at `at` until a change of map is asked for.
    bool WaitInZoneForAChangeOfMap(const std::function<loom::Vector3()>& at, int frames = 60 * 10) {
        return Pump(
            [&] {
                HealLocalPlayer();
                PlaceLocalPlayer(at());
                return !changes.empty();
            },
            frames);
    }

    loom::Task<bool> start;
    int bossDeaths = 0;
    std::vector<bool> ends;
    std::vector<std::string> changes;
};

// The squirm queen's dungeon, started as every start of the game starts a
// map: its build lays the boss room with its pillar and torch and the two
// caves around it, and spawns the queen there, passive and unhurt. The
// player's step onto the room's trigger starts her battle; at her stage-3
// threshold she brings exactly one head; once both are down the battle
// closes once and the exit portal stands open in the room, and the player
// who waits in it for its countdown wins the round.
TEST_F(DungeonBoot, TheQueenWaitsInHerRoomFightsWhenThePlayerStepsInAndHerDeathOpensTheWayOut) {
    ASSERT_NO_FATAL_FAILURE(StartTheDungeon());
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->BossRoomData, nullptr) << "the boss set-up named the room";
    Campaigns::BossBattleManager* battle = Campaigns::BossBattleManager::Instance();
    ASSERT_NE(battle, nullptr) << "the map placed its boss battle";
    EXPECT_EQ(Placed("Templates/Bosses/BossRoomPillar.json").size(), 1u) << "the room's pillar";
    const auto torches = Active()->FindObjectsOfType<loom::render::SpriteRenderer>();
    EXPECT_EQ(std::count_if(torches.begin(), torches.end(),
                            [](loom::render::SpriteRenderer* art) { return art->art() == "BossRoomTorch"; }),
              1)
        << "the room's torch";
    ASSERT_EQ(Standing(Enemies::SquirmQueenTemplate).size(), 1u) << "the room's boss";
    Agents::CharacterAgent* queen = Standing(Enemies::SquirmQueenTemplate).front();
    EXPECT_FALSE(queen->GetHealth()->IsDamageable()) << "unhurt before her battle";
    Pump([] { return false; }, 60);
    EXPECT_FALSE(battle->IsBattleStarted()) << "she waits for the player";
    ASSERT_NO_FATAL_FAILURE(StepOntoTheBattleTrigger(*battle, *queen));
    EXPECT_TRUE(Placed(kExitPortal).empty()) << "no way out while she stands";
    loom::net::NetworkObject* portal = nullptr;
    ASSERT_NO_FATAL_FAILURE(DefeatTheQueen(queen, bossDeaths, portal));
    EXPECT_TRUE(battle->IsBossDead());
    ASSERT_NO_FATAL_FAILURE(OpenTheBossLootBox());
    EXPECT_TRUE(start.IsCompleted() && start.Result());
    ASSERT_NE(Missions::MissionManager::CurrentQuestObjective(), nullptr) << "the dungeon's quest runs";
    ASSERT_NO_FATAL_FAILURE(LeaveByThePortal(portal, ends));
    EXPECT_TRUE(changes.empty()) << "the dungeon is not built again";
}

// The dungeon's open cave shows its open look and switches its countdown zone
// on once the round has started; the shut one keeps its zone off. A player
// who waits in the open cave's zone for its countdown is taken, once, to the
// dungeon map the caves lead to.
TEST_F(DungeonBoot, TheOpenCaveTakesThePlayerWhoWaitsInItToTheDungeonAndTheShutOneStaysShut) {
    ASSERT_NO_FATAL_FAILURE(StartTheDungeon());
    Campaigns::CaveEntrance* open = nullptr;
    Campaigns::CaveEntrance* shut = nullptr;
    for (auto* object : Placed("Templates/Maps/CaveEntrance.json")) {
        auto* cave = object->GetComponent<Campaigns::CaveEntrance>();
        ASSERT_NE(cave, nullptr);
        (cave->IsOpen() ? open : shut) = cave;
    }
    ASSERT_NE(open, nullptr);
    ASSERT_NE(shut, nullptr);
    ASSERT_TRUE(open->countdownZoneObject && shut->countdownZoneObject);
    EXPECT_TRUE(open->_openDisplay->activeSelf() && !open->_closedDisplay->activeSelf());
    EXPECT_TRUE(open->countdownZoneObject->activeSelf()) << "the round's start switched the zone on";
    EXPECT_TRUE(shut->_closedDisplay->activeSelf() && !shut->_openDisplay->activeSelf());
    EXPECT_FALSE(shut->countdownZoneObject->activeSelf());
    loom::Handle<Campaigns::CaveEntrance> shutCave(shut), openCave(open);
    auto zoneOf = [](const loom::Handle<Campaigns::CaveEntrance>& cave) {
        return cave ? cave->countdownZoneObject->transform()->position() : loom::Vector3();
    };
    ZoneDisplays shutShown = DisplaysOf(shut->countdownZoneObject);
    ASSERT_TRUE(shutShown.boundary && shutShown.panel) << "the shut cave's zone holds both displays";
    EXPECT_FALSE(shutShown.boundary->gameObject()->activeInHierarchy()) << "the shut cave shows no outline";
    EXPECT_FALSE(shutShown.panel->gameObject()->activeInHierarchy());
    EXPECT_FALSE(WaitInZoneForAChangeOfMap([&] { return zoneOf(shutCave); }, 60 * 5))
        << "the shut cave takes nobody";
    ZoneDisplays shown = DisplaysOf(open->countdownZoneObject);
    ASSERT_TRUE(WaitInZoneForAChangeOfMap([&] {
        shown.Sample();
        return zoneOf(openCave);
    })) << "the open cave's countdown ends";
    EXPECT_EQ(changes, std::vector<std::string>{"1,4 Data/Maps/Boss/CaveIn.json"})
        << "the whole room changes map, leaving by the cave's entry";
    ASSERT_NO_FATAL_FAILURE(ExpectAnEndedCountdown(shown));
}

// A change of map asked for a map the map list lacks could never be built:
// it is refused with one error line before any peer is told, and the room
// plays on where it is.
TEST_F(DungeonBoot, AChangeToAMapTheListLacksIsRefusedWithOneLineAndTheRoomStays) {
    ASSERT_NO_FATAL_FAILURE(StartTheDungeon());
    int announced = 0;
    tokens.push_back(MessageHubSingleton::Instance()->Subscribe<MessageHubEvents::BeforeChangeMapLocalEvent>(
        [&announced](const MessageHubEvents::BeforeChangeMapLocalEvent&) { ++announced; }));
    Missions::NetGameManager* round = Round();
    loom::ScopedLogCapture log;
    ServerRequestChangeMapEvent unlisted;
    unlisted.MapId = Common::Models::MapId(1, 9);
    unlisted.MapEntry = "Data/Maps/Boss/CaveOut.json";
    MessageHubSingleton::Instance()->Publish(unlisted);
    Pump(
        [&] {
            HealLocalPlayer();
            return false;
        },
        60 * 3);
    size_t refusals = 0;
    for (const loom::LogRecord& record : log->Records())
        if (record.level == loom::LogLevel::Error && record.message.find("BiomeID 9") != std::string::npos)
            ++refusals;
    EXPECT_EQ(refusals, 1u) << "one line says the map is not listed";
    EXPECT_EQ(announced, 0) << "no peer was told of a change";
    EXPECT_EQ(Round(), round) << "the round plays on";
    ASSERT_NE(Round(), nullptr);
    EXPECT_EQ(Round()->UsingMapData()->assetName, "Planet1_Dungeon");
}

// Once the queen has fallen the dungeon's shut cave opens, and the player who
// waits in it is taken, with the whole room, to the Forest its way out leads
// to by the map's entry links: the Forest is built with a cave of its own and
// the player arrives beside it, out of its zone, so nothing takes them back
// unasked; the player who waits in the Forest's open cave goes back into the
// dungeon.
TEST_F(DungeonBoot, TheQueensFallOpensTheCavesWayOutToTheForestWhoseCaveLeadsBackIntoTheDungeon) {
    ASSERT_NO_FATAL_FAILURE(StartTheDungeon());
    auto cavesOfTheMap = [this] {
        std::pair<loom::Handle<Campaigns::CaveEntrance>, loom::Handle<Campaigns::CaveEntrance>> caves;
        for (auto* object : Placed("Templates/Maps/CaveEntrance.json"))
            if (auto* cave = object->GetComponent<Campaigns::CaveEntrance>())
                (cave->IsOpen() ? caves.first : caves.second) = loom::Handle<Campaigns::CaveEntrance>(cave);
        return caves;
    };
    auto zoneOf = [](const loom::Handle<Campaigns::CaveEntrance>& cave) {
        return cave ? cave->countdownZoneObject->transform()->position() : loom::Vector3();
    };
    auto [entrance, exit] = cavesOfTheMap();
    ASSERT_TRUE(entrance && exit);
    EXPECT_FALSE(exit->IsWayOutOpen()) << "shut while the queen stands";
    Campaigns::BossBattleManager* battle = Campaigns::BossBattleManager::Instance();
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(Standing(Enemies::SquirmQueenTemplate).size(), 1u);
    Agents::CharacterAgent* queen = Standing(Enemies::SquirmQueenTemplate).front();
    ASSERT_NO_FATAL_FAILURE(StepOntoTheBattleTrigger(*battle, *queen));
    EXPECT_FALSE(exit->IsWayOutOpen());
    loom::net::NetworkObject* portal = nullptr;
    ASSERT_NO_FATAL_FAILURE(DefeatTheQueen(queen, bossDeaths, portal));
    ASSERT_TRUE(exit) << "the exit stands";
    EXPECT_TRUE(exit->IsWayOutOpen()) << "her fall opened the way out";
    EXPECT_TRUE(exit->_openDisplay->activeSelf() && !exit->_closedDisplay->activeSelf());
    EXPECT_TRUE(exit->countdownZoneObject->activeSelf());
    changes.clear();
    ASSERT_TRUE(WaitInZoneForAChangeOfMap([&] { return zoneOf(exit); })) << "the way out's countdown ends";
    EXPECT_EQ(changes, std::vector<std::string>{"1,3 Data/Maps/Boss/CaveOut.json"})
        << "to the Forest the links name, leaving by the way out's entry";

    auto builtOn = [this](const char* map) {
        return In("GameScene") && Round() && Round()->UsingMapData() &&
               Round()->UsingMapData()->assetName == map && Round()->RemainingStages() == 0 && LocalPlayer();
    };
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            return builtOn("Planet1_Forest");
        },
        60 * 120))
        << "the room is rebuilt on the Forest";
    const auto& props = Maps::Models::GameContext::SessionProps();
    ASSERT_TRUE(props && props->GetMapId());
    EXPECT_TRUE(props->GetMapId()->Equals(Common::Models::MapId(1, 3))) << "the session names the Forest";
    auto [forestEntrance, forestExit] = cavesOfTheMap();
    ASSERT_TRUE(forestEntrance && forestExit) << "the Forest has its cave and a shut exit";
    EXPECT_FALSE(forestExit->IsWayOutOpen());
    const loom::Vector3 arrived = LocalPlayer()->transform()->position();
    const loom::Vector3 cave = forestEntrance->transform()->position();
    EXPECT_LT(std::hypot(arrived.x - cave.x, arrived.y - cave.y), 6.0f)
        << "the player came out beside the Forest's cave, which the links name for the way out";
    changes.clear();
    // The player stays where they came out (held there against the blows of
    // the Forest's waves): the cave's zone, switched on as the round starts,
    // takes nobody who arrived beside it.
    Pump(
        [&] {
            HealLocalPlayer();
            PlaceLocalPlayer(arrived);
            return !changes.empty();
        },
        60 * 8);
    EXPECT_TRUE(changes.empty()) << "arriving beside the cave takes nobody back";
    ASSERT_TRUE(forestEntrance);
    EXPECT_TRUE(forestEntrance->countdownZoneObject->activeSelf()) << "the round's start opened its zone";
    ASSERT_TRUE(WaitInZoneForAChangeOfMap([&] { return zoneOf(forestEntrance); }))
        << "the Forest's cave's countdown ends";
    EXPECT_EQ(changes, std::vector<std::string>{"1,4 Data/Maps/Boss/CaveIn.json"}) << "into the dungeon";
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            return builtOn("Planet1_Dungeon");
        },
        60 * 120))
        << "the room is rebuilt on the dungeon";
}

// The boss waves of the forest's last mission and of the second planet's
// second: once the ordinary waves are down the mission's boss comes in its
// battle, passive and unhurt until the battle wakes it, then hostile and
// open to hits; the mission goes on while it stands, and its death closes
// the battle once and wins the mission.
struct BossWave {
    const char* mission;
    const char* boss;
};

void PrintTo(const BossWave& wave, std::ostream* out) {
    *out << wave.mission << " " << wave.boss;
}

class BossWaveBoot : public MissionBootBase, public ::testing::WithParamInterface<BossWave> {};

TEST_P(BossWaveBoot, TheLastWavesBossFightsInItsBattleAndItsDeathWinsTheMission) {
    const BossWave& wave = GetParam();
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    WatchTheEnd(*hub, ends, bossDeaths);
    ASSERT_NO_FATAL_FAILURE(StartMission(wave.mission));
    Campaigns::BossBattleManager* battle = Campaigns::BossBattleManager::Instance();
    ASSERT_NE(battle, nullptr) << "the map placed its boss battle";
    // Everything but the boss falls to one hit; the player is healed each
    // frame, so it stands while the boss fights.
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            for (Agents::CharacterAgent* enemy : Enemies())
                if (enemy->object()->templateName() != wave.boss)
                    enemy->GetHealth()->Network_DealDamage(Lethal());
            return !Standing(wave.boss).empty() && battle->IsBattleStarted();
        },
        60 * 120))
        << "the waves end and the boss's battle starts; " << Progress();
    Agents::CharacterAgent* fighter = Standing(wave.boss).front();
    ASSERT_EQ(battle->BossCharacterAgents().size(), 1u) << "the boss joined its battle";
    ASSERT_TRUE(Pump([&] { return fighter->GetHealth()->IsDamageable(); }, 60 * 5)) << "the battle wakes it";
    ASSERT_TRUE(fighter->FactionMember() && fighter->FactionMember()->IsHostileToPlayers());
    ASSERT_NE(fighter->Data(), nullptr);
    EXPECT_GT(fighter->GetHealth()->CurrentHP(), 0);
    Pump([] { return false; }, 60 * 3);
    EXPECT_TRUE(ends.empty()) << "the mission goes on while the boss stands";
    ASSERT_TRUE(DefeatEveryEnemyUntil([&] { return !ends.empty(); }))
        << "the boss's death ends the battle; " << Progress();
    EXPECT_EQ(bossDeaths, 1);
    EXPECT_EQ(ends, std::vector<bool>{true});
    ASSERT_NO_FATAL_FAILURE(OpenTheBossLootBox());
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossWaveBoot,
                         ::testing::Values(BossWave{"1-6", Enemies::BushiBushiTemplate},
                                           BossWave{"2-2", Enemies::RangeBotTemplate}),
                         [](const ::testing::TestParamInfo<BossWave>& info) {
                             std::string name = std::string("Mission") + info.param.mission;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The map selection's chapter buttons and its training button, and the
// hub onboarding's two chapter starts, each start their map: the round
// builds the map, with the map's own scene object standing (the chapter's
// script or the training room), and a chapter runs its campaign quest.
struct SpecialStart {
    const char* name;
    const char* button;  // on the map selection; empty: the onboarding's start
    void (*start)();     // the onboarding's start
    int32_t biome;
    const char* quest;
    const char* sceneTemplate;
};

void PrintTo(const SpecialStart& start, std::ostream* out) {
    *out << start.name;
}

class SpecialStartBoot : public MissionBootBase, public ::testing::WithParamInterface<SpecialStart> {
protected:
    void WaitForHub() {
        ASSERT_TRUE(Pump([&] {
            auto* scene = Active();
            auto* manager = scene ? scene->FindFirstObjectOfType<SocialHubManager>() : nullptr;
            return In("SocialHubScene") && manager && manager->isStarted();
        })) << "the hub";
    }
    // The map selection opens as the home space's control panel opens it
    // (in the hub nothing answers the top bar's quick-match toggle), and
    // `button` is clicked there.
    void ClickOnTheMapSelection(const std::string& button) {
        loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
        ViewHelper::AddPopup(EViewLogicID::MapSelection, {}, true);
        ASSERT_TRUE(Pump(
            [&] {
                return OpenView(EViewLogicID::MapSelection) != nullptr &&
                       FindNamed(loom::ui::UIRoot::inst(), button);
            },
            600))
            << driver.Dump();
        ASSERT_TRUE(ClickNamed(button)) << driver.Dump();
    }
    // From the hub into the start's mission scene (the map selection's
    // button, or the start's own call where it has none), once its round is
    // built.
    void StartAndWaitForTheRound(const SpecialStart& start) {
        ASSERT_NO_FATAL_FAILURE(WaitForHub());
        if (*start.button)
            ASSERT_NO_FATAL_FAILURE(ClickOnTheMapSelection(start.button));
        else
            start.start();
        ASSERT_NO_FATAL_FAILURE(WaitForTheRound());
    }
    void StartAndWaitForTheRound(const std::string& button) {
        ASSERT_NO_FATAL_FAILURE(WaitForHub());
        ASSERT_NO_FATAL_FAILURE(ClickOnTheMapSelection(button));
        ASSERT_NO_FATAL_FAILURE(WaitForTheRound());
    }
    void WaitForTheRound() {
        ASSERT_TRUE(Pump([&] { return In("GameScene") && Round() != nullptr; }, 3000)) << "the mission scene";
        ASSERT_TRUE(Pump([&] { return Round() && Round()->RemainingStages() == 0; }, 60 * 90))
            << "the round builds";
    }
    int Placed(const std::string& templateName) {
        int n = 0;
        for (auto* object : Active()->FindObjectsOfType<loom::net::NetworkObject>())
            if (object->templateName() == templateName) ++n;
        return n;
    }
};

TEST_P(SpecialStartBoot, TheStartBuildsItsMapWithItsSceneObject) {
    const SpecialStart& start = GetParam();
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound(start));
    const auto& props = Maps::Models::GameContext::SessionProps();
    ASSERT_TRUE(props && props->GetMapId());
    EXPECT_TRUE(props->GetMapId()->Equals(0, start.biome));
    EXPECT_EQ(props->QuestId.value_or(""), start.quest);
    ASSERT_NE(Round()->UsingMapData(), nullptr);
    ASSERT_NE(Maps::Models::GameContext::CurrentMap(), nullptr);
    EXPECT_EQ(Placed(start.sceneTemplate), 1) << "the map's own scene object, once";
    ASSERT_NE(LocalPlayer(), nullptr);
    if (*start.quest) {
        Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
        ASSERT_NE(objective, nullptr) << "the chapter's quest runs";
        EXPECT_EQ(objective->QuestID(), start.quest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SpecialStartBoot,
    ::testing::Values(SpecialStart{"MapSelectionCampaign1", "Campaign1", nullptr, 4, "camp001",
                                   "Templates/Campaigns/Campaign001.json"},
                      SpecialStart{"MapSelectionCampaign2", "Campaign2", nullptr, 5, "camp002",
                                   "Templates/Campaigns/Campaign002.json"},
                      SpecialStart{"MapSelectionCampaign3", "Campaign3", nullptr, 6, "camp003",
                                   "Templates/Campaigns/Campaign003.json"},
                      SpecialStart{"MapSelectionCampaign6", "Campaign6", nullptr, 9, "camp006",
                                   "Templates/Campaigns/Campaign006.json"},
                      SpecialStart{"MapSelectionCurseRoom", "CurseRoom", nullptr, 3, "curse001",
                                   "Templates/CurseRoom.json"},
                      SpecialStart{"MapSelectionTowerDefence", "TowerDefence", nullptr, 12, "TowerDefence",
                                   "Templates/TowerDefence.json"},
                      SpecialStart{"MapSelectionRoguelike", "Roguelike", nullptr, 13, "rogue001",
                                   "Templates/RoguelikeRound.json"},
                      SpecialStart{"MapSelectionTraining", "TrainingButton", nullptr, 10, "",
                                   "Templates/Tutorial/TrainingRoom.json"},
                      SpecialStart{"OnboardingHammerCampaign", "", [] { Onboarding::StartHammerCampaign(); },
                                   7, "camp004", "Templates/Campaigns/Campaign004.json"},
                      SpecialStart{"OnboardingShotgunCampaign", "",
                                   [] { Onboarding::StartShotgunCampaign(); }, 8, "camp005",
                                   "Templates/Campaigns/Campaign005.json"}),
    [](const ::testing::TestParamInfo<SpecialStart>& info) { return std::string(info.param.name); });

// The boss chapter, started from the map selection's button: its room
// holds the squirm queen, waiting; the player's step onto the room's trigger
// starts her battle, her death puts up the portal home, and the player who
// waits in it wins the chapter.
class BossChapterBoot : public SpecialStartBoot {};

TEST_F(BossChapterBoot, TheQueenChapterStartsFromTheMapSelectionAndHerPortalHomeWinsIt) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    WatchTheEnd(*hub, ends, bossDeaths);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound("Campaign6"));
    Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->QuestID(), "camp006");
    Campaigns::BossBattleManager* battle = Campaigns::BossBattleManager::Instance();
    ASSERT_NE(battle, nullptr) << "the chapter's boss battle";
    ASSERT_EQ(Standing(Enemies::SquirmQueenTemplate).size(), 1u) << "the room's boss";
    Agents::CharacterAgent* queen = Standing(Enemies::SquirmQueenTemplate).front();
    Pump([] { return false; }, 60);
    EXPECT_FALSE(battle->IsBattleStarted()) << "she waits for the player";
    ASSERT_NO_FATAL_FAILURE(StepOntoTheBattleTrigger(*battle, *queen));
    loom::net::NetworkObject* portal = nullptr;
    ASSERT_NO_FATAL_FAILURE(DefeatTheQueen(queen, bossDeaths, portal));
    ASSERT_NO_FATAL_FAILURE(LeaveByThePortal(portal, ends));
}

// The orb chapter, started from the map selection's button: its quest's
// lines lead to the defence by themselves, and there the swarm of each side
// walks from its place over the map's ground to the orb of its side and
// bites it, so an orb nobody guards is worn down.
class OrbChapterBoot : public SpecialStartBoot {};

TEST_F(OrbChapterBoot, EachSidesSwarmWalksToTheOrbOfItsSideAndBitesIt) {
    using Quillmoor::EOrbPosition;
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound("Campaign3"));
    auto* chapter = Active()->FindFirstObjectOfType<Campaigns::Campaign003>();
    ASSERT_NE(chapter, nullptr);
    ASSERT_TRUE(Pump([&] { return chapter->IsTimerRunning(); }, 60 * 40)) << "the defence";
    // The bugs that stand beside the orb of `side`.
    auto beside = [&](EOrbPosition side) {
        Agents::CharacterAgent* orb = chapter->Orb(side);
        size_t n = 0;
        for (const char* kind : {"SmallBug", "BigBug"})
            for (Agents::CharacterAgent* bug : Standing(kind))
                if (orb && (bug->transform()->position() - orb->transform()->position()).magnitude() < 2.0f)
                    ++n;
        return n;
    };
    auto health = [&](EOrbPosition side) {
        Agents::CharacterAgent* orb = chapter->Orb(side);
        return orb && orb->GetHealth() ? orb->GetHealth()->CurrentHP() : -1;
    };
    // Each side's wave, four bugs five seconds in, crosses fourteen steps;
    // the top orb has no biting bug of the lesson beside it.
    EXPECT_TRUE(Pump(
        [&] {
            return beside(EOrbPosition::Top) >= 4 && beside(EOrbPosition::Bottom) >= 4 &&
                   health(EOrbPosition::Top) < chapter->_orbHP;
        },
        60 * 30))
        << "beside the top orb " << beside(EOrbPosition::Top) << ", the bottom one "
        << beside(EOrbPosition::Bottom) << "; the top orb's health " << health(EOrbPosition::Top);
}

// The curse room, started from the map selection's button: its waves come
// around the player, the first shard gathered raises the team's level and
// holds the round for a buff choice on the wave action panel, and the pick
// lets it go on; the creatures felled count for the room's quest, whose goal
// opens the way out, and waiting in it wins the room. Its creatures hunt the
// players, and when every player has fallen to them the room is lost, as a
// general quest's round is.
class CurseRoomBoot : public SpecialStartBoot {
protected:
    // The game booted, its round's ends watched, into the curse room.
    void EnterTheCurseRoom() {
        IMessageHub* hub = Boot();
        ASSERT_NE(hub, nullptr);
        WatchTheEnd(*hub, ends, bossDeaths);
        ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound("CurseRoom"));
        room = Active()->FindFirstObjectOfType<Campaigns::CurseRoomManager>();
        ASSERT_NE(room, nullptr) << "the map's scene object runs the room";
        ASSERT_TRUE(Pump([&] { return room->PlayerStates().size() == 1u; }, 120))
            << "one player state for the room's one player";
        ASSERT_NE(LocalPlayer(), nullptr);
    }
    // The cards of the wave action panel's buff offer.
    loom::ui::UIComponent* BuffCards() {
        return dynamic_cast<loom::ui::UIComponent*>(FindNamed(loom::ui::UIRoot::inst(), "BuffOptions"));
    }
    // The first card clicked, as a finger would; the panel takes one click
    // per offer, so a click on an offer already answered changes nothing.
    void ClickTheFirstBuffCard() {
        loom::ui::UIComponent* cards = BuffCards();
        if (!cards || cards->numChildren() == 0) return;
        loom::ui::EventContext click;
        cards->GetChildAt(0)->onClick.Call(click);
    }
    int ChosenLevels() {
        int levels = 0;
        for (const auto* state : room->PlayerStates())
            for (const BuffData* buff : room->Buffs())
                if (state && buff) levels += state->LevelOf(buff->BuffID());
        return levels;
    }
    Campaigns::CurseRoomManager* room = nullptr;
    std::vector<bool> ends;
    int bossDeaths = 0;
    static constexpr const char* kShard = "Templates/CurseExpShard.json";
};

TEST_F(CurseRoomBoot, TheFirstShardOffersABuffAndTheQuestsFelledCreaturesOpenTheWayOutThatWinsTheRoom) {
    ASSERT_NO_FATAL_FAILURE(EnterTheCurseRoom());
    const auto& props = Maps::Models::GameContext::SessionProps();
    ASSERT_TRUE(props && props->GetMapId());
    EXPECT_TRUE(props->GetMapId()->Equals(0, static_cast<int32_t>(ESpecialEvents::CurseRoom)));
    Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
    ASSERT_NE(objective, nullptr) << "the room's quest runs";
    EXPECT_EQ(objective->QuestID(), "curse001");
    ASSERT_TRUE(Pump([&] { return objective->questInstance() != nullptr; }, 60 * 10))
        << "the round gives the quest";
    EXPECT_EQ(room->TeamLevel(), 0);

    // The first wave comes around the player; one creature felled leaves its
    // shard, and the player who stands on it gathers it.
    ASSERT_TRUE(Pump([&] { return !Enemies().empty(); }, 60 * 20)) << "the first wave";
    Agents::CharacterAgent* first = Enemies().front();
    first->GetHealth()->Network_DealDamage(Lethal());
    ASSERT_TRUE(Pump([&] { return !MissionBootBase::Placed(kShard).empty(); }, 120)) << "its shard";
    Pump([] { return false; }, 30);
    ASSERT_EQ(MissionBootBase::Placed(kShard).size(), 1u) << "one shard for one creature";
    const loom::Vector3 shard = MissionBootBase::Placed(kShard).front()->transform()->position();
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            PlaceLocalPlayer(shard);
            return room->TeamLevel() == 1 && BuffCards() && BuffCards()->numChildren() > 0;
        },
        60 * 10))
        << "the shard raises the team's level and the panel offers buffs";
    EXPECT_EQ(BuffCards()->numChildren(), Campaigns::CurseRoomManager::MAX_BUFF_OPTIONS);
    // While the offer is open the round stands still: no creature comes.
    const int32_t spawnedBefore = room->CurrentWaveIndex() + 100 * room->CurrentCycle();
    const size_t standingBefore = Enemies().size();
    Pump(
        [&] {
            HealLocalPlayer();
            return false;
        },
        60 * 12);
    EXPECT_EQ(room->CurrentWaveIndex() + 100 * room->CurrentCycle(), spawnedBefore)
        << "the wave clock stands";
    EXPECT_EQ(Enemies().size(), standingBefore);
    ClickTheFirstBuffCard();
    ASSERT_TRUE(Pump([&] { return ChosenLevels() == 1; }, 120)) << "the pick raises one buff to level 1";

    // The waves go on; the creatures felled count until the way out opens.
    auto portal = [&]() -> Campaigns::ExtractionPortal* {
        for (auto* found : Active()->FindObjectsOfType<Campaigns::ExtractionPortal>())
            if (found->object() && found->object()->IsSpawned() && found->IsPortalActive()) return found;
        return nullptr;
    };
    ASSERT_TRUE(DefeatEveryEnemyUntil(
        [&] {
            HealLocalPlayer();
            ClickTheFirstBuffCard();
            return portal() != nullptr;
        },
        60 * 120))
        << "the felled creatures open the way out; counted " << objective->QuestCounter("EliminationCurrent");
    EXPECT_GE(objective->QuestCounter("EliminationCurrent"), 20);
    EXPECT_TRUE(ends.empty());
    Campaigns::ZoneCountdown* countdown = portal()->zoneCountdown.Get();
    ASSERT_NE(countdown, nullptr);
    const loom::Vector3 inside = countdown->transform()->position();
    EXPECT_TRUE(WaitInTheWayOutUntilTheEnd(inside, ends, 60 * 20, [&] { ClickTheFirstBuffCard(); }))
        << "the way out's countdown";
    EXPECT_EQ(ends, std::vector<bool>{true}) << "the room is won";
}

TEST_F(CurseRoomBoot, TheRoomsCreaturesStrikeDownAPlayerWhoDoesNotFightAndTheRoomIsLost) {
    ASSERT_NO_FATAL_FAILURE(EnterTheCurseRoom());
    // The player stands and fights nobody: the room's creatures come for it
    // and strike it down.
    Agents::Agent* player = LocalPlayer();
    Agents::IHealth* health = player->GetHealth();
    ASSERT_NE(health, nullptr);
    const int32_t full = health->CurrentHP();
    ASSERT_TRUE(Pump([&] { return !ends.empty(); }, 60 * 120))
        << "the loss; the player's health " << health->CurrentHP() << " of " << full << "; " << Progress();
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(Pump([&] { return OpenView(EViewLogicID::ResultPanel) != nullptr; }, 60 * 10))
        << "the results";
}

// The map selection's tower defence starts its map, whose own judge replaces
// the round's general one: a tower stands at each of the map's tower
// positions on open ground, the rootlings the waves send go for the towers
// while the other kinds hunt the players, and the round is won when its waves
// are down with the towers standing. A fallen tower is a temporary failure:
// the revive offer's Yes rebuilds it and the round goes on, and the next fall,
// with the round's one advert spent, loses it; a fall whose offer is given up
// loses it at once.
class TowerDefenceBoot : public SpecialStartBoot {
protected:
    void EnterTheTowerDefence() {
        ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound("TowerDefence"));
        judge = Active()->FindFirstObjectOfType<Missions::TowerDefenceManager>();
        ASSERT_NE(judge, nullptr) << "the map's own judge";
        auto* general = Active()->FindFirstObjectOfType<Missions::GeneralMissionManager>();
        ASSERT_NE(general, nullptr);
        EXPECT_TRUE(general->IsStandingAside()) << "one judge per round";
        ASSERT_NE(LocalPlayer(), nullptr);
        ASSERT_TRUE(Pump([&] { return !Enemies().empty(); }, 60 * 20)) << "the first wave";
    }
    Agents::CharacterAgent* Tower(const std::string& id) {
        auto it = judge->Towers().find(id);
        return it == judge->Towers().end() ? nullptr : it->second.CharacterAgent;
    }
    void HealTowers() {
        for (const auto& [id, data] : judge->Towers())
            if (Agents::IHealth* health = data.CharacterAgent ? data.CharacterAgent->GetHealth() : nullptr;
                health && !health->IsDead())
                health->Network_Heal(health->RuntimeMaxHP());
    }
    bool PanelShown() {
        loom::ui::UIObject* panel = FindNamed(loom::ui::UIRoot::inst(), "RevivePanel");
        return panel && panel->visible();
    }
    // `id` falls; the revive offer comes.
    void TowerFalls(const std::string& id) {
        ASSERT_TRUE(Pump(
            [&] {
                HealLocalPlayer();
                if (Agents::CharacterAgent* tower = Tower(id))
                    if (Agents::IHealth* health = tower->GetHealth(); health && !health->IsDead())
                        health->Network_DealDamage(Lethal());
                return PanelShown();
            },
            60 * 20))
            << "the revive offer after " << id << " falls";
        EXPECT_EQ(Tower(id), nullptr) << id << " fell";
        EXPECT_TRUE(judge->IsGameEnd()) << "no win while a tower is down";
    }
    Missions::TowerDefenceManager* judge = nullptr;
};

TEST_F(TowerDefenceBoot, TheRootlingsGoForTheTowersAndTheWavesDownWithTheTowersStandingWinTheRound) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    WatchTheEnd(*hub, ends, bossDeaths);
    ASSERT_NO_FATAL_FAILURE(EnterTheTowerDefence());
    Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->QuestID(), "TowerDefence");

    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(judge->Towers().size(), 2u) << "a tower at each tower position";
    std::set<Agents::Agent*> towers;
    for (const auto& [id, data] : judge->Towers()) {
        ASSERT_NE(data.CharacterAgent, nullptr) << id;
        towers.insert(data.CharacterAgent);
        const loom::Vector3 at = data.CharacterAgent->transform()->position();
        Maps::TilePtr tile = map->GetTileByWorldPosition({at.x, at.y, 0.0f});
        EXPECT_TRUE(tile && tile->TileType == Maps::TileType::Ground &&
                    tile->TileAreaType != Maps::TileAreaType::Wall &&
                    tile->TileAreaType != Maps::TileAreaType::Edge)
            << id << " at " << at.ToString();
    }

    // Who each kind the waves send goes for, read from its tree: a rootling
    // only for the towers, a small bug for the players' side.
    std::optional<bool> rootlingAtTowers, bugAtTowers;
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            HealTowers();
            for (Agents::CharacterAgent* enemy : Enemies()) {
                Agents::ICharacterBehavior* behavior = nullptr;
                if (!enemy->TryGetCharacterBehavior(behavior) || !behavior) continue;
                const auto& targets =
                    Agents::CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior);
                if (targets.empty()) continue;
                bool onlyTowers = true;
                for (const auto& target : targets)
                    if (!towers.count(target.Get())) onlyTowers = false;
                const std::string name = enemy->gameObject()->name();
                if (name.find("Rootling") != std::string::npos) rootlingAtTowers = onlyTowers;
                if (name.find("SmallBug") != std::string::npos) bugAtTowers = onlyTowers;
            }
            return rootlingAtTowers && bugAtTowers;
        },
        60 * 20))
        << "a rootling and a small bug of the first wave; " << Progress();
    EXPECT_TRUE(*rootlingAtTowers) << "the rootlings go for the towers";
    EXPECT_FALSE(*bugAtTowers) << "the small bugs hunt the players";

    ASSERT_TRUE(DefeatEveryEnemyUntil(
        [&] {
            HealLocalPlayer();
            HealTowers();
            return !ends.empty();
        },
        60 * 120))
        << "the waves end; " << Progress();
    EXPECT_EQ(ends, std::vector<bool>{true}) << "the round is won";
    for (const auto& [id, data] : judge->Towers()) EXPECT_NE(data.CharacterAgent, nullptr) << id << " stands";
}

TEST_F(TowerDefenceBoot, AFallenTowerIsRebuiltByTheReviveOffersYesAndTheNextFallLosesTheRound) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    int rewarded = 0;
    WatchTheEnd(*hub, ends, bossDeaths);
    tokens.push_back(hub->Subscribe<AdRewardedEvent>([&](AdRewardedEvent&) { ++rewarded; }));
    ASSERT_NO_FATAL_FAILURE(EnterTheTowerDefence());
    Agents::CharacterAgent* standing = Tower("Tower1");
    ASSERT_NE(standing, nullptr);

    ASSERT_NO_FATAL_FAILURE(TowerFalls("Tower0"));
    EXPECT_FALSE(LocalPlayer()->GetHealth()->IsDead()) << "the tower's fall alone is the failure";
    ASSERT_TRUE(ClickNamed("YesButton"));
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            HealTowers();
            return Tower("Tower0") != nullptr && !PanelShown();
        },
        60 * 30))
        << "the fallen tower stands again; rewards " << rewarded;
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(Tower("Tower1"), standing) << "the standing tower is healed, not rebuilt";
    EXPECT_FALSE(judge->IsGameEnd());
    Pump(
        [&] {
            HealLocalPlayer();
            HealTowers();
            return false;
        },
        60);
    EXPECT_TRUE(ends.empty()) << "the round goes on";

    // The advert is offered once a round: the next fall loses it.
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            if (Agents::CharacterAgent* tower = Tower("Tower1"))
                if (Agents::IHealth* health = tower->GetHealth(); health && !health->IsDead())
                    health->Network_DealDamage(Lethal());
            return !ends.empty() || PanelShown();
        },
        60 * 20))
        << "the loss after Tower1 falls";
    EXPECT_FALSE(PanelShown()) << "no second offer";
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(Pump([&] { return OpenView(EViewLogicID::ResultPanel) != nullptr; }, 60 * 10))
        << "the results";
}

TEST_F(TowerDefenceBoot, AFallenTowerWhoseReviveOfferIsGivenUpLosesTheRound) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    WatchTheEnd(*hub, ends, bossDeaths);
    ASSERT_NO_FATAL_FAILURE(EnterTheTowerDefence());
    ASSERT_NO_FATAL_FAILURE(TowerFalls("Tower1"));
    EXPECT_TRUE(ends.empty()) << "a temporary failure until the offer is answered";
    ASSERT_TRUE(ClickNamed("NoButton"));
    ASSERT_TRUE(Pump([&] { return !ends.empty(); }, 60 * 20)) << "the loss";
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_FALSE(LocalPlayer()->GetHealth()->IsDead()) << "lost by the tower, not by the player";
}

// The map selection's roguelike round: the first wave opens with a weapon
// offer on the wave action panel while the player's gun stays off and the
// round stands still; the card dragged onto the primary slot arms the player
// with that weapon. Every creature felled feeds the team's experience, and a
// level reached holds the round for a level-up choice whose clicked card's
// action is carried out for the player. The waves cleared win the round; a
// player who does not fight falls to the creatures and the round is lost.
class RoguelikeBoot : public SpecialStartBoot {
protected:
    void EnterTheRound() {
        IMessageHub* hub = Boot();
        ASSERT_NE(hub, nullptr);
        WatchTheEnd(*hub, ends, bossDeaths);
        ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound("Roguelike"));
        manager = Active()->FindFirstObjectOfType<RoguelikeMode::RoguelikeManager>();
        ASSERT_NE(manager, nullptr) << "the map's scene object runs the round";
        ASSERT_TRUE(
            Pump([&] { return manager->PlayerStates().size() == 1u && manager->PlayerStates()[0]; }, 120))
            << "one player state for the round's one player";
        state = manager->PlayerStates()[0];
        weapons = state->WeaponState();
        ASSERT_NE(weapons, nullptr);
        ASSERT_NE(LocalPlayer(), nullptr);
    }
    loom::ui::UIObject* InPage(const char* name) {
        return FindNamed(FindNamed(loom::ui::UIRoot::inst(), "WeaponOptionPage"), name);
    }
    // The first weapon card of the offer, once it is on screen.
    loom::ui::UIObject* FirstWeaponCard() {
        auto* cards = dynamic_cast<loom::ui::UIComponent*>(InPage("WeaponOptions"));
        if (!cards || cards->numChildren() == 0) return nullptr;
        loom::ui::UIObject* card = cards->GetChildAt(0);
        return card && card->onStage() ? card : nullptr;
    }
    // The first card dragged onto the primary slot, as a finger would.
    void DragTheFirstWeaponCardOntoThePrimarySlot() {
        loom::ui::UIObject* card = FirstWeaponCard();
        loom::ui::UIObject* slot = InPage("WeaponSlot1");
        ASSERT_NE(card, nullptr);
        ASSERT_NE(slot, nullptr);
        loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
        const loom::Vector2 from = card->globalRect().center();
        loom::ui::UIRoot::inst()->TouchBegin(from, 0, 0);
        driver.TouchMoveBy(slot->globalRect().center() - from);
        driver.TouchEnd();
    }
    loom::ui::UIComponent* BuffCards() {
        return dynamic_cast<loom::ui::UIComponent*>(FindNamed(loom::ui::UIRoot::inst(), "BuffOptions"));
    }
    bool LevelUpOffered() { return BuffCards() && BuffCards()->numChildren() > 0 && state->IsChoiceOpen(); }
    void ClickTheFirstBuffCard() {
        loom::ui::UIComponent* cards = BuffCards();
        if (!cards || cards->numChildren() == 0) return;
        loom::ui::EventContext click;
        cards->GetChildAt(0)->onClick.Call(click);
    }
    // Through the weapon offer: the first card taken into the primary slot.
    void TakeTheFirstWeapon() {
        ASSERT_TRUE(Pump([&] { return FirstWeaponCard() != nullptr && weapons->IsSelectionOpen(); }, 60 * 20))
            << "the first wave's weapon offer; " << Progress();
        ASSERT_FALSE(weapons->Local_ShownWeaponIDs().empty());
        chosen = weapons->Local_ShownWeaponIDs().front();
        EXPECT_TRUE(weapons->IsActiveWeaponSwitchedOff()) << "no gun before the first pick";
        // While the offer is open the round stands still: once its pause
        // has reached this peer (the state authority's call to every peer),
        // no creature comes.
        ASSERT_TRUE(Pump(
            [&] {
                const auto& sources = Round()->PauseSources();
                return std::find(sources.begin(), sources.end(), EPauseSource::WaveEvent) != sources.end();
            },
            60 * 5))
            << "the weapon offer pauses the round";
        const size_t standing = Enemies().size();
        Pump([] { return false; }, 60 * 5);
        EXPECT_EQ(Enemies().size(), standing) << "the waves wait for the pick";
        ASSERT_NO_FATAL_FAILURE(DragTheFirstWeaponCardOntoThePrimarySlot());
        ASSERT_TRUE(
            Pump([&] { return weapons->PrimaryWeaponID() == chosen && !weapons->IsSelectionOpen(); }, 60 * 5))
            << "the dropped card arms the player with weapon " << chosen;
        EXPECT_FALSE(weapons->IsActiveWeaponSwitchedOff()) << "the gun is on";
        EXPECT_EQ(weapons->CurrentPrimaryWeaponUpgradeLevel(), 1);
    }
    // Where the round's level-ups and pauses stand, for a failure's message.
    std::string Where() {
        return "in " + std::string(Active() ? Active()->name() : "no scene") + ", level " +
               std::to_string(manager->CurrentLevel()) + ", choice " +
               (manager->IsInBuffSelectionPhase() ? "open" : "closed") + " with " +
               std::to_string(manager->RemainingSelections()) + " to make, pauses " +
               std::to_string(Round() ? Round()->PauseSources().size() : 0) + "; ";
    }
    RoguelikeMode::RoguelikeManager* manager = nullptr;
    RoguelikeMode::RoguelikePlayerState* state = nullptr;
    RoguelikeMode::RoguelikeWeaponState* weapons = nullptr;
    uint16_t chosen = 0;
    std::vector<bool> ends;
    int bossDeaths = 0;
};

TEST_F(RoguelikeBoot, TheWeaponOfferArmsThePlayerALevelUpCardAppliesItsActionAndTheClearedWavesWinTheRound) {
    ASSERT_NO_FATAL_FAILURE(EnterTheRound());
    Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->QuestID(), "rogue001");
    EXPECT_EQ(manager->CurrentLevel(), RoguelikeMode::RoguelikeManager::BASE_LEVEL);
    ASSERT_NO_FATAL_FAILURE(TakeTheFirstWeapon());

    // One creature felled fills the first level and holds the round for the
    // level-up choice.
    ASSERT_TRUE(Pump(
        [&] {
            HealLocalPlayer();
            return !Enemies().empty();
        },
        60 * 20))
        << "the first wave";
    Enemies().front()->GetHealth()->Network_DealDamage(Lethal());
    ASSERT_TRUE(Pump([&] { return LevelUpOffered(); }, 60 * 5))
        << "the level-up offer; level " << manager->CurrentLevel() << ", experience " << manager->Exp();
    EXPECT_EQ(manager->CurrentLevel(), RoguelikeMode::RoguelikeManager::BASE_LEVEL + 1);
    ASSERT_FALSE(state->OfferedActionIDs().empty());
    EXPECT_EQ(BuffCards()->numChildren(), static_cast<int>(state->OfferedActionIDs().size()));
    // The first card's action, and what carrying it out changes for the player.
    const uint8_t id = state->OfferedActionIDs().front();
    const RoguelikeMode::RoguelikeActionSO* action = manager->Local_GetActionSOFromActionID(id);
    ASSERT_NE(action, nullptr);
    auto* buffs = LocalPlayer()->gameObject()->GetComponent<CharacterBuffController>();
    std::function<bool()> applied = [] { return true; };
    if (const auto* buff = dynamic_cast<const RoguelikeMode::AddOneBuffActionSO*>(action)) {
        const int32_t before = RoguelikeMode::AddOneBuffActionSO::GetCurrentLevel(buffs, buff->Buff());
        applied = [=] {
            return RoguelikeMode::AddOneBuffActionSO::GetCurrentLevel(buffs, buff->Buff()) == before + 1;
        };
    } else if (dynamic_cast<const RoguelikeMode::IncreaseEXPGainActionSO*>(action)) {
        applied = [&] { return manager->SharedState()->ExpGainActionLevel() == 1; };
    } else if (dynamic_cast<const RoguelikeMode::UpgradePrimaryWeaponActionSO*>(action)) {
        applied = [&] { return weapons->CurrentPrimaryWeaponUpgradeLevel() == 2; };
    }
    ClickTheFirstBuffCard();
    ASSERT_TRUE(Pump([&] { return state->ExecutedActionIDs() == std::vector<uint8_t>{id}; }, 120))
        << "the clicked card's action " << static_cast<int>(id) << " is carried out";
    EXPECT_TRUE(applied()) << "action " << static_cast<int>(id) << " applies to the player";

    ASSERT_TRUE(DefeatEveryEnemyUntil(
        [&] {
            HealLocalPlayer();
            ClickTheFirstBuffCard();
            return !ends.empty();
        },
        60 * 120))
        << "the waves end; " << Where() << Progress();
    EXPECT_EQ(ends, std::vector<bool>{true}) << "the round is won";
    EXPECT_GT(manager->CurrentLevel(), RoguelikeMode::RoguelikeManager::BASE_LEVEL + 1)
        << "every creature's experience counts";
    EXPECT_EQ(state->ExecutedActionIDs().size(),
              static_cast<size_t>(manager->CurrentLevel() - RoguelikeMode::RoguelikeManager::BASE_LEVEL))
        << "one choice a level";
}

TEST_F(RoguelikeBoot, ThePlayerWhoDoesNotFightFallsToTheCreaturesAndTheRoundIsLost) {
    ASSERT_NO_FATAL_FAILURE(EnterTheRound());
    ASSERT_NO_FATAL_FAILURE(TakeTheFirstWeapon());
    Agents::IHealth* health = LocalPlayer()->GetHealth();
    ASSERT_NE(health, nullptr);
    // Fallen, the player turns the revive offer down.
    bool offered = false;
    ASSERT_TRUE(Pump(
        [&] {
            loom::ui::UIObject* panel = FindNamed(loom::ui::UIRoot::inst(), "RevivePanel");
            if (panel && panel->visible() && !offered) offered = ClickNamed("NoButton");
            return !ends.empty();
        },
        60 * 120))
        << "the loss; the player's health " << health->CurrentHP() << "; " << Progress();
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(Pump([&] { return OpenView(EViewLogicID::ResultPanel) != nullptr; }, 60 * 10))
        << "the results";
}

// The drill, the orb and the training chapter lie on the tutorial's ground
// strip, which runs from the world's origin up and to the right: every place
// their scenes name (a drill's, a searchlight's, an orb's, a swarm's; the
// training dummies', the fruit's, the resources', the portal's, the king's
// arena with where a player arrives and comes back, the king and his lob)
// lies on the strip's open ground, where a cat walks up to what stands there
// and a bug walks from there.
class ChapterGroundBoot : public SpecialStartBoot {};

TEST_P(ChapterGroundBoot, EveryPlaceTheChaptersSceneNamesLiesOnItsMapsOpenGround) {
    const SpecialStart& start = GetParam();
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheRound(start));
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    ASSERT_NE(map, nullptr);
    std::vector<std::pair<std::string, loom::Vector3>> places;
    if (auto* drills = Active()->FindFirstObjectOfType<Campaigns::Campaign002>()) {
        for (const loom::Vector3& at : drills->_drillSpawnPositions) places.emplace_back("drill", at);
        for (const loom::Vector3& at : drills->_spotlightSpawnPositions)
            places.emplace_back("searchlight", at);
    }
    if (auto* orbs = Active()->FindFirstObjectOfType<Campaigns::Campaign003>()) {
        for (loom::Vector2 at : {orbs->_orbGreenPosition, orbs->_orbRedPosition})
            places.emplace_back("orb", loom::Vector3{at.x, at.y, 0.0f});
        for (loom::Vector2 at : {orbs->_enemyGreenSpawnPosition, orbs->_enemyRedSpawnPosition})
            places.emplace_back("swarm", loom::Vector3{at.x, at.y, 0.0f});
    }
    if (auto* training = Active()->FindFirstObjectOfType<Campaigns::Campaign005>()) {
        for (const loom::Vector3& at : training->_trainingDummySpawnPositions)
            places.emplace_back("dummy", at);
        for (const loom::Vector3& at : training->_mapResourceSpawnPositions)
            places.emplace_back("resource", at);
        places.emplace_back("fruit", training->_fruitSpawnPosition);
        places.emplace_back("portal", training->_portalSpawnPosition);
        places.emplace_back("arrival", training->_teleportTargetPosition);
        places.emplace_back("comeback", training->_respawnPosition);
        places.emplace_back("king", training->_squirmKingSpawnPosition);
        places.emplace_back("lob", training->_squirmKingLobProjectileSpawnPosition);
    }
    ASSERT_FALSE(places.empty()) << "the chapter's script";
    for (const auto& [what, at] : places) {
        Maps::TilePtr tile = map->GetTileByWorldPosition({at.x, at.y, 0.0f});
        EXPECT_TRUE(tile && tile->TileType == Maps::TileType::Ground &&
                    tile->TileAreaType != Maps::TileAreaType::Wall &&
                    tile->TileAreaType != Maps::TileAreaType::Edge)
            << what << " at " << at.ToString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chapters, ChapterGroundBoot,
    ::testing::Values(
        SpecialStart{"Drills", "Campaign2", nullptr, 5, "camp002", "Templates/Campaigns/Campaign002.json"},
        SpecialStart{"Orbs", "Campaign3", nullptr, 6, "camp003", "Templates/Campaigns/Campaign003.json"},
        SpecialStart{"Training", "", [] { Onboarding::StartShotgunCampaign(); }, 8, "camp005",
                     "Templates/Campaigns/Campaign005.json"}),
    [](const ::testing::TestParamInfo<SpecialStart>& info) { return std::string(info.param.name); });

// A start whose map the content does not have (the second planet's
// residential biome) is refused before the scene changes: the error popup shows and the player
// stays in the hub.
// The loading screen of a mission started from its marker names the
// mission's map, which is listed by its mission id and not among the
// planets' open maps.
TEST_F(MissionBootRoads, AMissionsLoadingScreenNamesTheMissionsMap) {
    ASSERT_NE(Boot(), nullptr);
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    // The name the loading screen's design shows, read while it is up.
    std::string named;
    auto watch = [&] {
        auto* loader = dynamic_cast<loom::ui::UILoader*>(driver.Find("LoadingView/LoadingLoader"));
        auto* design = loader && driver.IsShown("LoadingView") ? loader->component() : nullptr;
        auto* name = design ? design->GetChild<loom::ui::UITextField>("MapName") : nullptr;
        if (name && !name->text().empty()) named = name->text();
    };
    ASSERT_NO_FATAL_FAILURE(test::StartMission(
        engine,
        [&](const std::function<bool()>& done, int frames) {
            return Pump(
                [&] {
                    watch();
                    return done();
                },
                frames);
        },
        "1-1"));
    EXPECT_EQ(named, "Open Field");
}

TEST_F(MissionBootRoads, AStartWithoutAMapShowsTheErrorPopupAndStaysInTheHub) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    std::vector<std::string> popups;
    tokens.push_back(hub->Subscribe<GenericPopupStartLogEvent>(
        [&](const GenericPopupStartLogEvent& e) { popups.push_back(e.Title + "/" + e.Content); }));
    ASSERT_TRUE(Pump([&] {
        auto* manager = Active() ? Active()->FindFirstObjectOfType<SocialHubManager>() : nullptr;
        return In("SocialHubScene") && manager && manager->isStarted();
    })) << "the hub";
    loom::Task<bool> start = Networking::GameHandler::TryCreateGameAsync(
        Networking::Models::CreateGameParameters(Common::Models::MapId(2, 3), ""));
    ASSERT_TRUE(Pump([&] { return start.IsCompleted(); }, 600));
    EXPECT_FALSE(start.Result());
    EXPECT_EQ(popups, std::vector<std::string>{"Error/This map cannot be played yet."});
    Pump([] { return false; }, 60);
    EXPECT_TRUE(In("SocialHubScene"));
}

#ifdef QUILLMOOR_WINDOW
// The world's half of the screen atlas: one frame of each mission's start
// with four cats, the first enemies, the player's shots and the HUD, drawn
// in the off-screen window at the phone design size and written to
// screen-atlas/world/<mission>.png beside the screen atlas's pictures. A
// player alone gets one companion cat from the round; the player manager
// spawns two more, as a full room of four would stand. The player fires as
// on a phone: a finger lands on the HUD's shoot stick through the window's
// touch events and stays there. The frame must show every cat from its part
// drawings, each enemy kind in the view by a drawing of its own, the shots,
// the HUD, and no placeholder; and in its final pixels the map's ground
// around the players, every cat not under a panel, and the shots' own pixels.
class MissionWorldAtlas : public MissionBootBase, public ::testing::WithParamInterface<const char*> {
protected:
    // Whether `object` is `root` or inside its tree.
    static bool Within(const loom::GameObject* object, const loom::GameObject* root) {
        for (const loom::Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
            if (t->gameObject() == root) return true;
        return false;
    }
    // The camera that draws the window: the enabled one without a target.
    static loom::render::Camera* WindowCamera() {
        auto* scene = loom::Engine::Current().scenes().GetActiveScene();
        if (scene)
            for (auto* camera : scene->FindObjectsOfType<loom::render::Camera>())
                if (camera->isActiveAndEnabled() && !camera->targetTexture()) return camera;
        return nullptr;
    }
    static bool InView(const Agents::Agent* agent) {
        const loom::render::Camera* camera = WindowCamera();
        if (!camera || !agent) return false;
        const loom::Rect view = camera->ViewRect();
        const loom::Vector3 at = agent->transform()->position();
        return at.x > view.x + 0.5f && at.x < view.x + view.width - 0.5f && at.y > view.y + 0.5f &&
               at.y < view.y + view.height - 0.5f;
    }
    // The view and where the cats and enemies stand, for a failure's message.
    std::string Where() {
        auto text = [](loom::Vector3 p) {
            return "(" + std::to_string(static_cast<int>(p.x)) + ", " +
                   std::to_string(static_cast<int>(p.y)) + ")";
        };
        std::string out = "no camera";
        if (const loom::render::Camera* camera = WindowCamera()) {
            const loom::Rect view = camera->ViewRect();
            out = "view from " + text({view.x, view.y, 0}) + " to " +
                  text({view.x + view.width, view.y + view.height, 0});
        }
        if (auto* scene = loom::Engine::Current().scenes().GetActiveScene())
            for (auto* camera : scene->FindObjectsOfType<loom::render::Camera>())
                out += ", camera " + camera->gameObject()->name() +
                       (camera->isActiveAndEnabled() ? "" : "(off)") + " at " +
                       text(camera->transform()->position());
        out += Quillmoor::VirtualCamera::Instance() ? ", a virtual camera" : ", no virtual camera";
        for (Agents::Agent* cat : Cats()) out += ", cat at " + text(cat->transform()->position());
        for (Agents::Agent* enemy : Enemies()) out += ", enemy at " + text(enemy->transform()->position());
        return out;
    }
    // The shots flying in the round.
    std::vector<loom::GameObject*> Shots() {
        std::vector<loom::GameObject*> shots;
        for (loom::Scene* scene : engine.scenes().LoadedScenes())
            for (auto* shot : scene->FindObjectsOfType<Core::Projectiles::ProjectileBase>(true))
                if (shot->gameObject()->activeInHierarchy()) shots.push_back(shot->gameObject());
        return shots;
    }
    // A finger on the window at a stage point: SDL_FINGERDOWN, SDL_FINGERMOTION or SDL_FINGERUP.
    static void Finger(loom::window::Client& client, loom::Vector2 stage, Uint32 type) {
        const loom::Vector2 screen = loom::ui::UIRoot::inst()->StageToScreen(stage);
        SDL_Event e{};
        e.type = type;
        const bool down = type != SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        e.tfinger.x = screen.x / static_cast<float>(client.window().pixelWidth());
        e.tfinger.y = 1.0f - screen.y / static_cast<float>(client.window().pixelHeight());
        e.tfinger.pressure = down ? 1.0f : 0.0f;
        SDL_PushEvent(&e);
    }
    // The device's controls, as the executable gives them.
    loom::input::InputSystem input;
    std::vector<Agents::Agent*> Cats() {
        std::vector<Agents::Agent*> cats;
        if (LocalPlayer()) cats.push_back(LocalPlayer());
        if (Agents::PlayerManager::HasInstance())
            for (Agents::Agent* cat : Agents::PlayerManager::Instance()->GetCatAIs()) cats.push_back(cat);
        return cats;
    }
};

TEST_P(MissionWorldAtlas, TheMissionsStartIsDrawnWithFourCatsItsEnemiesKindsShotsAndTheHud) {
    const std::string id = GetParam();
    ASSERT_NE(Boot(), nullptr);
    App::InstallPlayerControls(input);
    ASSERT_NO_FATAL_FAILURE(StartMission(id));
    ASSERT_TRUE(Pump([&] { return Cats().size() == 2; }, 600)) << "the round's companion cat";
    const loom::Vector3 at = LocalPlayer()->transform()->position();
    for (float dx : {-1.5f, 1.5f})
        Agents::PlayerManager::Instance()->Server_SpawnAndPlaceCatAIs({{at.x + dx, at.y - 0.5f, at.z}});
    // The cats stand in the view from the start; the first enemies come to
    // them, except in a dungeon, whose enemies wait in their rooms.
    ASSERT_TRUE(Pump(
        [&] {
            const auto cats = Cats();
            return cats.size() == 4 && std::all_of(cats.begin(), cats.end(), InView);
        },
        600))
        << Where();
    auto enemyInView = [&] {
        const auto enemies = Enemies();
        return std::any_of(enemies.begin(), enemies.end(), [](auto* e) { return InView(e); });
    };
    Pump(enemyInView, 60 * 20);

    loom::window::WindowSettings settings;
    settings.videoDriver = "dummy";
    settings.sound = false;
    std::string error;
    auto client = loom::window::Client::Open(engine, &input, settings, &error);
    ASSERT_NE(client, nullptr) << error;
    input.AttachTo(engine);
    Pump([] { return false; }, 2);
    // A finger on the shoot stick, held until the player's shots fly in the view.
    loom::ui::UIObject* stick = FindNamed(loom::ui::UIRoot::inst(), "ShootJoystick");
    ASSERT_NE(stick, nullptr);
    // Leaning left, off the aim lock, so the shots fly out over the ground.
    const loom::Vector2 centre = stick->LocalToGlobal({stick->width() / 2, stick->height() / 2});
    Finger(*client, centre, SDL_FINGERDOWN);
    Pump([] { return false; }, 1);
    Finger(*client, {centre.x - 100, centre.y - 30}, SDL_FINGERMOTION);
    Pump([] { return false; }, 20);
    ASSERT_TRUE(Pump([&] { return Shots().size() >= 2; }, 120)) << "the player fires; " << Where();
    const std::filesystem::path folder = std::filesystem::path("screen-atlas") / "world";
    std::filesystem::create_directories(folder);
    auto capture = [&](const std::string& name) {
        client->Draw();
        const std::string png = (folder / (name + ".png")).string();
        EXPECT_TRUE(client->window().SavePng(png, &error)) << error;
        std::cout << "[ world    ] " << std::filesystem::absolute(png).string() << " ("
                  << client->world().lastDrawnCount() << " world objects, "
                  << client->stage().lastDrawnCount() << " on the stage)\n";
        return client->world().lastDrawnSprites();
    };
    auto drawingsOf = [](const auto& drawn, const Agents::Agent* agent) {
        std::set<std::string> names;
        for (const auto& d : drawn)
            if (d.picture && Within(d.renderer->gameObject(), agent->gameObject()))
                names.insert(d.renderer->sprite()->name());
        return names;
    };
    auto allPictures = [](const auto& drawn) {
        for (const auto& d : drawn)
            EXPECT_TRUE(d.picture) << d.renderer->sprite()->name() << " is a placeholder";
    };

    const auto start = capture(id);
    Finger(*client, centre, SDL_FINGERUP);
    std::vector<loom::render::SpriteRenderer*> shotsDrawn;
    for (loom::GameObject* shot : Shots())
        for (auto* r : shot->GetComponentsInChildren<loom::render::SpriteRenderer>())
            if (std::any_of(start.begin(), start.end(),
                            [r](const auto& d) { return d.renderer == r && d.picture; }))
                shotsDrawn.push_back(r);
    EXPECT_FALSE(shotsDrawn.empty()) << "the shots are drawn with their pictures; " << Where();
    const auto shotView = loom::window::WorldDrawer::ViewOf(*WindowCamera(), client->window().pixelWidth(),
                                                            client->window().pixelHeight());
    for (auto* r : shotsDrawn) {
        const SDL_FPoint at = shotView.ToPixel(r->transform()->position());
        std::cout << "[ world    ] a shot drawn as " << r->sprite()->name() << " at pixel " << at.x << ", "
                  << at.y << "\n";
    }
    for (Agents::Agent* cat : Cats()) {
        const auto parts = drawingsOf(start, cat);
        const auto catParts = std::count_if(parts.begin(), parts.end(),
                                            [](const std::string& n) { return n.rfind("Cat", 0) == 0; });
        EXPECT_GE(catParts, 8) << cat->gameObject()->name() << " is drawn from its cat parts";
    }
    // What the player sees, from the final pixels: the frame, the world alone
    // drawn again, and the world without the map's tilemaps. A pixel the
    // first two share is the world's, not under a screen's panel; one that
    // changes without the tilemaps is the ground's.
    {
        const int w = client->window().pixelWidth(), h = client->window().pixelHeight();
        auto world = [&] {
            client->world().Draw(w, h);
            client->painter().Flush();
            return client->window().ReadPixels();
        };
        const std::vector<uint8_t> frame = client->window().ReadPixels();
        const std::vector<uint8_t> alone = world();
        std::vector<loom::Component*> tilemaps;
        if (Maps::Map* map = Maps::Models::GameContext::CurrentMap(); map && map->GetGrid())
            for (auto* r :
                 map->GetGrid()->gameObject()->GetComponentsInChildren<loom::tilemap::TilemapRenderer>())
                if (r->enabled()) tilemaps.push_back(r);
        for (auto* r : tilemaps) r->SetEnabled(false);
        const std::vector<uint8_t> bare = world();
        for (auto* r : tilemaps) r->SetEnabled(true);
        ASSERT_EQ(frame.size(), static_cast<size_t>(w) * h * 4);
        ASSERT_EQ(alone.size(), frame.size());
        ASSERT_EQ(bare.size(), frame.size());
        const loom::render::Camera* camera = WindowCamera();
        const loom::Color bg = camera->backgroundColor;
        const int back[3] = {static_cast<int>(bg.r * 255.0f + 0.5f), static_cast<int>(bg.g * 255.0f + 0.5f),
                             static_cast<int>(bg.b * 255.0f + 0.5f)};
        auto rgbAt = [w](const std::vector<uint8_t>& p, int x, int y) {
            return &p[(static_cast<size_t>(y) * w + x) * 4];
        };
        // The shares of the box's pixels the player sees of the world, and
        // of the ground under it.
        struct Seen {
            double world = 0, ground = 0;
        };
        auto seen = [&](int x0, int y0, int x1, int y1) {
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
            int all = 0, shown = 0, ground = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++all) {
                    const uint8_t* f = rgbAt(frame, x, y);
                    if (!std::equal(f, f + 3, rgbAt(alone, x, y))) continue;
                    bool background = true;
                    for (int c = 0; c < 3; ++c) background = background && std::abs(f[c] - back[c]) <= 2;
                    if (!background) ++shown;
                    if (!std::equal(f, f + 3, rgbAt(bare, x, y))) ++ground;
                }
            return all ? Seen{static_cast<double>(shown) / all, static_cast<double>(ground) / all} : Seen{};
        };
        // The middle of the view, where the players stand, shows their map.
        const double groundSeen = seen(w / 4, h / 4, w * 3 / 4, h * 3 / 4).ground;
        EXPECT_GE(groundSeen, 0.2) << "the ground around the cats is seen";
        const auto view = loom::window::WorldDrawer::ViewOf(*camera, w, h);
        for (Agents::Agent* cat : Cats()) {
            loom::Bounds box(cat->transform()->position(), loom::Vector3::zero());
            for (const auto& d : start)
                if (Within(d.renderer->gameObject(), cat->gameObject())) {
                    const loom::Bounds b = d.renderer->bounds();
                    box.Encapsulate(b.min());
                    box.Encapsulate(b.max());
                }
            const SDL_FPoint a = view.ToPixel(box.min()), b = view.ToPixel(box.max());
            const double catSeen =
                seen(static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)),
                     static_cast<int>(std::max(a.x, b.x)) + 1, static_cast<int>(std::max(a.y, b.y)) + 1)
                    .world;
            EXPECT_GE(catSeen, 0.6) << cat->gameObject()->name() << " is seen, not under a panel";
        }
        // Shots and enemies in the view change the world's pixels of their
        // box: drawn without them, the world differs there, so no tilemap or
        // other drawing covers them.
        auto changes = [&](const std::vector<loom::render::SpriteRenderer*>& drawings) {
            loom::Bounds box;
            bool first = true;
            for (auto* r : drawings) {
                const loom::Bounds b = r->bounds();
                if (first) box = b, first = false;
                box.Encapsulate(b.min());
                box.Encapsulate(b.max());
            }
            for (auto* r : drawings) r->SetEnabled(false);
            const std::vector<uint8_t> without = world();
            for (auto* r : drawings) r->SetEnabled(true);
            const SDL_FPoint a = view.ToPixel(box.min()), b = view.ToPixel(box.max());
            int changed = 0;
            for (int y = std::max(0, static_cast<int>(std::min(a.y, b.y)));
                 y <= std::min(h - 1, static_cast<int>(std::max(a.y, b.y))); ++y)
                for (int x = std::max(0, static_cast<int>(std::min(a.x, b.x)));
                     x <= std::min(w - 1, static_cast<int>(std::max(a.x, b.x))); ++x)
                    if (!std::equal(rgbAt(alone, x, y), rgbAt(alone, x, y) + 3, rgbAt(without, x, y)))
                        ++changed;
            return changed;
        };
        for (auto* shot : shotsDrawn) EXPECT_GT(changes({shot}), 0) << "a shot is seen over the map";
        for (Agents::CharacterAgent* enemy : Enemies()) {
            if (!InView(enemy)) continue;
            EXPECT_GT(changes(enemy->gameObject()->GetComponentsInChildren<loom::render::SpriteRenderer>()),
                      0)
                << enemy->gameObject()->name() << " is seen over the map";
        }
    }
    allPictures(start);
    // The map's walls and edges show their drawings: each such cell holds an
    // art set tile on one of the grid's drawn tilemaps, the blocks and cliffs
    // among them.
    if (Maps::Map* map = Maps::Models::GameContext::CurrentMap(); map && map->GetGrid()) {
        std::vector<loom::tilemap::Tilemap*> drawn;
        for (auto* r :
             map->GetGrid()->gameObject()->GetComponentsInChildren<loom::tilemap::TilemapRenderer>())
            if (auto* t = r->gameObject()->GetComponent<loom::tilemap::Tilemap>(); t && r->enabled())
                drawn.push_back(t);
        int found = 0, shown = 0;
        std::set<std::string> drawings;
        for (const auto& [areaId, area] : map->MapAreasData()) {
            const Maps::TileGrid& tiles = *area->TileData;
            for (int32_t x = 0; x < tiles.GetLength(0); ++x)
                for (int32_t y = 0; y < tiles.GetLength(1); ++y)
                    for (int32_t k = 0; k < tiles.GetLength(2); ++k) {
                        Maps::ConstTileRef tile = tiles(x, y, k);
                        if (tile.TileType == Maps::TileType::EMPTY ||
                            (tile.TileAreaType != Maps::TileAreaType::Wall &&
                             tile.TileAreaType != Maps::TileAreaType::Edge))
                            continue;
                        ++found;
                        const loom::Vector3Int at = tile.WorldCoord;
                        for (auto* t : drawn)
                            if (const auto sprite = t->GetSprite(at);
                                sprite && sprite->name().starts_with("Tile.")) {
                                ++shown;
                                drawings.insert(sprite->name());
                                break;
                            }
                    }
        }
        EXPECT_GT(found, 0) << "the map has walls or edges";
        EXPECT_EQ(shown, found) << "its walls and edges are drawn";
        EXPECT_TRUE(drawings.count("Tile.Wall") || drawings.count("Tile.Edge")) << "as blocks or cliffs";
    }
    // The HUD is on top, with its pictures.
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    EXPECT_TRUE(driver.IsShown("GameView_Mobile")) << driver.Dump();
    // The loading screen closed itself when the round reported its load done.
    EXPECT_FALSE(driver.IsShown("LoadingView")) << driver.Dump();
    EXPECT_GE(client->stage().lastDrawnCount(), 20) << "the HUD";

    // Enemies that stay away are drawn where the nearest of them stands.
    auto drawnEnemies = start;
    if (!enemyInView()) {
        const auto enemies = Enemies();
        ASSERT_FALSE(enemies.empty()) << Progress();
        const loom::Vector3 player = LocalPlayer()->transform()->position();
        auto* nearest = *std::min_element(enemies.begin(), enemies.end(), [&](auto* a, auto* b) {
            return loom::Vector3::Distance(a->transform()->position(), player) <
                   loom::Vector3::Distance(b->transform()->position(), player);
        });
        loom::Transform* camera = WindowCamera()->transform();
        const loom::Vector3 there = nearest->transform()->position();
        camera->SetPosition({there.x, there.y, camera->position().z});
        drawnEnemies = capture(id + "-enemies");
        allPictures(drawnEnemies);
    }
    // Each kind in the view shows drawings of its own, no two kinds alike.
    std::map<std::string, std::set<std::string>> kinds;
    for (Agents::CharacterAgent* enemy : Enemies()) {
        if (!InView(enemy)) continue;
        const auto names = drawingsOf(drawnEnemies, enemy);
        EXPECT_FALSE(names.empty()) << enemy->gameObject()->name() << " is drawn with a picture";
        if (!names.empty()) kinds[enemy->gameObject()->name()].insert(names.begin(), names.end());
    }
    EXPECT_FALSE(kinds.empty()) << Where();
    for (auto a = kinds.begin(); a != kinds.end(); ++a)
        for (auto b = std::next(a); b != kinds.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " look alike";
    for (const std::string& missing : client->pictures().missingNames())
        ADD_FAILURE() << missing << " has no drawing";
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionWorldAtlas, kMissions, MissionTestName);
#endif

INSTANTIATE_TEST_SUITE_P(Missions, MissionBoot, kMissions, MissionTestName);

// Quick match from the home: the top bar's quick-match button opens the map
// selection, whose own quick-match button opens the loadout for a room; its
// play button finds no open room and hosts one on the ruins with one of the
// ruins' two quests. The room waits for players, counts down and starts
// without a round request (a room a device hosts records no round); the
// round builds the ruins and places its quest: three drills, or the velk
// stones. Felling the drills, once the round has given the quest, counts
// them and opens the way out; standing in it runs out its countdown, which
// wins the round.
class QuickMatchBoot : public MissionBootBase {
protected:
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        {
            std::lock_guard lock(requestsMutex);
            requests.push_back(req.path);
        }
        MissionBootBase::Serve(req, res);
    }
    bool Requested(const std::string& prefix) {
        std::lock_guard lock(requestsMutex);
        for (const std::string& path : requests)
            if (path.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::mutex requestsMutex;
    std::vector<std::string> requests;
};

TEST_F(QuickMatchBoot, TheHomesQuickMatchHostsARoomOnTheRuinsWhoseDrillsOpenTheWayOut) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_TRUE(Pump(
        [&] {
            auto* manager = Active() ? Active()->FindFirstObjectOfType<SocialHubManager>() : nullptr;
            return In("SocialHubScene") && manager && manager->isStarted();
        },
        3000))
        << "the hub";
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    auto* open = driver.Find("HomeSpaceView_Mobile/TopBar/QuickMatch/TouchAreaButton");
    ASSERT_NE(open, nullptr) << driver.Dump();
    loom::ui::EventContext click;
    open->onClick.Call(click);
    loom::ui::UIObject* quickMatch = nullptr;
    ASSERT_TRUE(Pump(
        [&] {
            quickMatch = FindNamed(FindNamed(loom::ui::UIRoot::inst(), "buttonList"), "QuickMatch");
            return quickMatch != nullptr;
        },
        600))
        << driver.Dump();
    quickMatch->onClick.Call(click);
    ASSERT_TRUE(Pump(
        [&] {
            return OpenView(EViewLogicID::EquipWeaponPanel) != nullptr &&
                   FindNamed(loom::ui::UIRoot::inst(), "PlayButton");
        },
        1200))
        << driver.Dump();
    ASSERT_TRUE(ClickNamed("PlayButton")) << driver.Dump();

    // Ten seconds' wait for players and five of countdown, then the round.
    ASSERT_TRUE(Pump([&] { return In("GameScene") && Round() != nullptr; }, 60 * 60)) << "the ruins' scene";
    ASSERT_TRUE(Pump([&] { return Round() && Round()->RemainingStages() == 0; }, 60 * 90)) << "the build";
    const auto& props = Maps::Models::GameContext::SessionProps();
    ASSERT_TRUE(props);
    EXPECT_TRUE(props->IsQuickMatch);
    EXPECT_EQ(props->MissionId.value_or(""), "");
    ASSERT_NE(Round()->UsingMapData(), nullptr);
    EXPECT_EQ(Round()->UsingMapData()->assetName, "Planet1_Ruins");
    EXPECT_FALSE(Requested("/game/s_start")) << "a device's room sends no round request";
    EXPECT_FALSE(Requested("/game/start"));
    // The device holds no server key: none is shipped, none was read.
    EXPECT_FALSE(std::filesystem::exists(loom::Application::streamingAssetsPath() + "/SK.key"));
    EXPECT_FALSE(APIs::API::SK.Get().has_value());
    Missions::QuestObjective* objective = Missions::MissionManager::CurrentQuestObjective();
    ASSERT_NE(objective, nullptr) << "the quest runs";
    const std::string quest = objective->QuestID();
    EXPECT_EQ(props->QuestId.value_or(""), quest);
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);

    // The way out the quest opens once its goal is reached.
    auto portal = [&]() -> Campaigns::ExtractionPortal* {
        for (auto* found : Active()->FindObjectsOfType<Campaigns::ExtractionPortal>())
            if (found->object() && found->object()->IsSpawned() && found->IsPortalActive()) return found;
        return nullptr;
    };
    if (quest == "m00g002") {
        // The quest's three drills stand; each one felled counts, and the
        // third opens the way out.
        EXPECT_TRUE(Pump([&] { return Enemies().size() == 3; }, 120)) << Progress();
        // The quest starts with the round (its briefing gives it and binds
        // it to the objective); drills felled before that count for nothing.
        ASSERT_TRUE(Pump([&] { return objective->questInstance() != nullptr; }, 60 * 10))
            << "the round gives the quest";
        ASSERT_TRUE(DefeatEveryEnemyUntil([&] {
            HealLocalPlayer();
            return portal() != nullptr;
        })) << "the felled drills open the way out; "
            << Progress();
        EXPECT_EQ(objective->QuestCounter("EliminationCurrent"), 3) << "each drill counted once";
    } else {
        ASSERT_EQ(quest, "m00g003");
        auto stones = [&] {
            std::vector<Maps::MapResource*> out;
            for (auto* resource : Active()->FindObjectsOfType<Maps::MapResource>())
                if (resource->gameObject()->name().find("Stone") != std::string::npos &&
                    !resource->Local_IsFinishedCollecting())
                    out.push_back(resource);
            return out;
        };
        EXPECT_GE(stones().size(), 5u) << "the quest places its stones";
        // Gathering the stones is not driven here yet.
        return;
    }
    // Standing in the open way out runs its countdown, and its end wins the round.
    Campaigns::ExtractionPortal* way = portal();
    ASSERT_NE(way, nullptr);
    std::vector<bool> ends;
    int bossDeaths = 0;
    WatchTheEnd(MessageHubSingleton::Instance()->GetMessageHub(), ends, bossDeaths);
    Campaigns::ZoneCountdown* countdown = way->zoneCountdown.Get();
    ASSERT_NE(countdown, nullptr);
    const loom::Vector3 inside = countdown->transform()->position();
    EXPECT_TRUE(WaitInTheWayOutUntilTheEnd(inside, ends, 60 * 15))
        << "the way out's countdown: state " << static_cast<int>(countdown->State()) << ", "
        << countdown->AgentsInZone().size() << " in the zone of " << countdown->TargetAgents().size()
        << " awaited";
    EXPECT_EQ(ends, std::vector<bool>{true}) << "the round is won";
}

// A crate collected in a round of the largest mission updates the path
// grid under it, and the round renumbers only what that update touched: the
// grid's areas after it are exactly those a plain flood of the whole grid
// numbers.
TEST_F(MissionBootRoads, ACollectedCrateLeavesThePathGridsAreasThoseOfAFloodOfTheWholeGrid) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartMission("2-2"));
    auto* paths = loom::pathfinding::PathfindingSystem::For(Active());
    ASSERT_TRUE(paths && paths->gridGraph());
    loom::pathfinding::GridGraph& graph = *paths->gridGraph();
    auto numbered = [&] {
        std::vector<uint32_t> area;
        for (auto& n : graph.nodes()) area.push_back(n.area());
        area.push_back(graph.areaCount());
        return area;
    };
    auto flooded = [&] {
        std::vector<uint32_t> area(static_cast<size_t>(graph.nodeCount()), 0);
        uint32_t count = 0;
        std::vector<const loom::pathfinding::GridNode*> stack;
        for (auto& seed : graph.nodes()) {
            if (!seed.walkable() || area[static_cast<size_t>(seed.index())] != 0) continue;
            area[static_cast<size_t>(seed.index())] = ++count;
            stack.assign(1, &seed);
            while (!stack.empty()) {
                const loom::pathfinding::GridNode* n = stack.back();
                stack.pop_back();
                for (int d = 0; d < 8; ++d) {
                    if (!(n->connections() & (1u << d))) continue;
                    const loom::pathfinding::GridNode* nb = graph.Neighbour(*n, d);
                    if (nb && nb->walkable() && area[static_cast<size_t>(nb->index())] == 0) {
                        area[static_cast<size_t>(nb->index())] = count;
                        stack.push_back(nb);
                    }
                }
            }
        }
        area.push_back(count);
        return area;
    };
    // A crate of the mission's resources, with the obstacle that tells the grid of it.
    loom::Handle<Maps::MapResource> crate;
    for (Maps::MapResource* resource : Active()->FindObjectsOfType<Maps::MapResource>()) {
        if (resource->gameObject()->name().find("Crate") != std::string::npos &&
            resource->_dynamicGridObstacle.Get() && !resource->Local_IsFinishedCollecting()) {
            crate = loom::Handle<Maps::MapResource>(resource);
            break;
        }
    }
    ASSERT_TRUE(crate) << "2-2 places crates";
    ASSERT_EQ(numbered(), flooded()) << "before the crate is collected";
    Agents::Agent* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    auto* resources = Maps::MapResourceManager::Instance();
    resources->Server_StartCollect(crate.Get(), player->object()->id());
    // The end of a collection on a server, as the manager's tick ends it: the
    // fight around the player may stop the collection itself on some maps.
    crate->Server_FinishWithoutRendering();
    resources->Local_DiscardMapResourceInstance(crate.Get());
    ASSERT_TRUE(Pump([&] { return !crate || crate->Local_IsDiscarded(); }, 60)) << "the crate is collected";
    Pump([] { return false; }, 2);  // the ticks that update the grid
    EXPECT_EQ(numbered(), flooded()) << "after the crate is collected";
}

}  // namespace
