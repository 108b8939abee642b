// The shipped first tutorial map, through the content loaders: the game the
// onboarding creates (planet Special, biome 2, quest "m00g000") finds it in
// the map list, its terrain builds with a seed and carries every place the
// lesson manager uses on walkable ground, and its objective's quest giver
// starts the lessons once the round has loaded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/tests/ShippedContent.h"
#include "core/boot/SessionProps.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/util/RNG.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "maps/steps/BuildStep.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionManager.h"
#include "missions/QuestObjective.h"
#include "missions/QuestSetupSteps.h"
#include "missions/RoundSteps.h"
#include "net/context/GameContext.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/tests/ShippedTutorialContent.h"
#include "platform/content/ContentSystem.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/tilemap/Grid.h"
#include "ui/hud/DialogueBridge.h"

namespace Quillmoor {
namespace {

using Maps::Models::GameContext;

struct Routines final : loom::Component {
    LOOM_COMPONENT(Routines)
};

struct Heard final : loom::dialogue::IMessageHandler {
    std::vector<std::string> lessons;
    void OnMessage(const loom::dialogue::MessageArgs& args) override { lessons.push_back(args.parameter); }
};

using TutorialTesting::Load;

TEST(ShippedTutorialMap, TheTutorialGameFindsItsMapBuildsItAndItsQuestGiverStartsTheLessons) {
    loom::Log::SetStderrEnabled(false);
    Missions::RegisterMissionTypes();
    TutorialTesting::RegisterContentTypes();
    // The dialogue side outlives the engine, whose objects reach it as they go.
    loom::dialogue::DialogueManager dialogue;
    loom::dialogue::QuestJournal journal(dialogue.messages());
    Heard heard;
    loom::Engine engine(loom::ManualClockOptions());
    loom::content::ContentSystem content;
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-tutorial-map-cache"));

    // The map of the game the onboarding creates.
    ASSERT_NE(Load<MapListSO>(engine, content, "Data/Maps/MapList.json"), nullptr);
    auto* maps = loom::GameObject::Create("Maps")->AddComponent<MapDataManager>();
    maps->_mapList = AssetRef<MapListSO>("Data/Maps/MapList.json");
    auto props = std::make_shared<SessionProps>();
    props->PlanetId = static_cast<int32_t>(EPlanetID::Special);
    props->BiomeId = static_cast<int32_t>(ESpecialEvents::Tutorial);
    props->QuestId = "m00g000";
    props->InGame = true;
    GameContext::SetSessionProps(props);
    ASSERT_TRUE(props->GetMapId().has_value());
    MapDataSO* mapData = maps->GetMapDataSO(*props->GetMapId());
    ASSERT_NE(mapData, nullptr);
    Maps::MapProfileSO* profile = Maps::ProfileOf(*mapData);
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->MapId.ToMapId().Equals(*props->GetMapId()));
    ASSERT_EQ(Maps::RoomsOf(*mapData).size(), 1u);
    std::vector<std::string> kinds;
    for (Maps::BuildStep* step : Maps::BuildStepsOf(*mapData)) kinds.emplace_back(step->KindName());
    ASSERT_EQ(kinds, (std::vector<std::string>{"GenerateTerrianStep", "SpawnPlayersStep",
                                               "SetupGeneralQuestStep", "SetupPortalStep"}));

    // The terrain with one seed on the mission's grid.
    auto* gridObject = loom::GameObject::Create("MainGrid");
    gridObject->SetTag("MainGrid");
    auto* grid = gridObject->AddComponent<loom::tilemap::Grid>();
    const loom::Vector3Int size = profile->GetMapSize();
    Maps::Map map(size.x, size.y, size.z, grid, profile);
    map.RoomData = Maps::RoomsOf(*mapData)[0];
    GameContext::SetCurrentMap(&map);
    Common::Services::RNG::Set("tutorial");
    auto* routines = loom::GameObject::Create("Routines")->AddComponent<Routines>();
    bool built = false;
    routines->StartCoroutine(
        Maps::BuildStepsOf(*mapData)[0]->ExecuteStep(mapData, [&built](bool) -> loom::Routine {
            built = true;
            co_return;
        }));
    for (int i = 0; i < 200 && !built; ++i) engine.RunFrame();
    ASSERT_TRUE(built);

    // Every place the lessons use is walkable ground of the map: the player's
    // start, and the manager's dummies, stand, gates, triggers, resources,
    // arrows, portal and respawn.
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/TutorialManager.json"),
              nullptr);
    auto* manager =
        loom::Instantiate("Templates/Tutorial/TutorialManager.json")->GetComponent<TutorialManager>();
    ASSERT_NE(manager, nullptr);
    std::vector<loom::Vector3> places = map.RoomData->PositionListsInfo.at("PlayerSpawnPositions")->Positions;
    for (const auto& p : manager->autoAimTrainingDummySpawnPosition) places.emplace_back(p.x, p.y, 2.0f);
    for (const auto& p : manager->_spawnExtractResourcesPositions) places.emplace_back(p.x, p.y, 2.0f);
    for (const auto& p : manager->_tutorialRoomGateSpawnPosition) places.push_back(p);
    for (const auto& p : manager->_analyticsFireEventPositions) places.push_back(p);
    for (const loom::Vector3& p :
         {manager->tutorialDestinationSpawnPosition, manager->_firstArrowHintPosition,
          manager->_secondArrowHintPosition, manager->_thirdArrowHintPosition,
          manager->_fourthArrowHintPosition, manager->_tutorialWeaponOutfitSpawnPosition,
          manager->_tutorialRoomSpawnTriggerPosition, manager->_tutorialRoomExtractTriggerPosition,
          manager->_tutorialRoomHideFirstArrowTriggerPosition, manager->_spawnExitPortalPosition,
          manager->_playerRespawnPosition})
        places.push_back(p);
    // The filter the resource placement uses, on the cell of each place.
    const std::vector<Maps::CoreTileInfo> ground = {
        {Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal, -1}};
    for (const loom::Vector3& p : places)
        EXPECT_TRUE(map.IsAreaValid(1, 1, grid->WorldToCell({p.x, p.y, 2.0f}), ground)) << p.ToString();

    // The quest: the map's objective for "m00g000", its databases, the mission
    // manager; the round's end of loading starts the lessons.
    auto* hubObject = loom::GameObject::Create("Hub");
    hubObject->AddComponent<MessageHubSingleton>();
    Missions::DialogueSystemUtilities::Manager = &dialogue;
    journal.Register(dialogue);
    auto* player = loom::GameObject::Create("Player");
    Missions::DialogueSystemUtilities::ServerPlaceholderPlayer = player;
    auto* panel = loom::GameObject::Create("MissionControlPanel")
                      ->AddComponent<Missions::FairyMissionControlDialogueUI>();
    dialogue.SetDefaultDialogueUI(panel);
    dialogue.messages().AddListener(&heard, "Tutorial");
    // The common bundle has the database loaded before a round starts.
    ASSERT_NE(Load<loom::content::TextAsset>(engine, content, "Data/Dialogue/TutorialQuests.json"), nullptr);
    auto* missionManager =
        loom::GameObject::Create("MissionManager")->AddComponent<Missions::MissionManager>();
    bool questSetUp = false;
    routines->StartCoroutine(
        Maps::BuildStepsOf(*mapData)[2]->ExecuteStep(mapData, [&questSetUp](bool) -> loom::Routine {
            questSetUp = true;
            co_return;
        }));
    for (int i = 0; i < 200 && !questSetUp; ++i) engine.RunFrame();
    ASSERT_TRUE(questSetUp);
    ASSERT_EQ(Missions::MissionManager::CurrentQuestObjective(),
              Missions::TryGetGeneralQuestObjective(*mapData, "m00g000"));
    EXPECT_EQ(Missions::MissionManager::CurrentQuestObjective()->QuestID(), "m00g000");
    EXPECT_EQ(journal.FindQuest("m00g000"), nullptr) << "nothing before the round has loaded";
    EXPECT_TRUE(heard.lessons.empty());

    hubObject->GetComponent<MessageHubSingleton>()
        ->GetMessageHub()
        .Publish<MessageHubEvents::GameManagerCompletedLoadingEvent>();
    // Frames of the round, each line on screen long enough to be read.
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.RunFrame();
            dialogue.Tick(3.0f);
        }
    };
    play(4);
    ASSERT_NE(journal.FindQuest("m00g000"), nullptr);
    EXPECT_EQ(journal.FindQuest("m00g000")->state(), loom::dialogue::QuestState::Active);
    EXPECT_EQ(heard.lessons, std::vector<std::string>{"Move"});
    play(4);
    EXPECT_EQ(heard.lessons, std::vector<std::string>{"Move"}) << "held until the player moves";
    // The line holds until the player's answer, then the next lesson comes.
    dialogue.messages().Send(loom::dialogue::MessageSender("Player"), "Common", "Move");
    play(4);
    EXPECT_EQ(heard.lessons, (std::vector<std::string>{"Move", "Dash"}));

    dialogue.messages().RemoveListener(&heard);
    dialogue.StopAllConversations();
    loom::GameObject::Destroy(missionManager->gameObject());
    engine.RunFrame();
    Missions::DialogueSystemUtilities::Manager = nullptr;
    Missions::DialogueSystemUtilities::ServerPlaceholderPlayer = nullptr;
    GameContext::SetCurrentMap(nullptr);
    GameContext::ResetForTesting();
    loom::Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace Quillmoor
