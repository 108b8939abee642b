// The first map's lessons as the tutorial quest runs them: what the start
// sets up, what each "Tutorial" lesson stages, the player's "Common" answers
// in the quest's order with the gates between the rooms, and the late death.

#include <gtest/gtest.h>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/player/PlayerInputAction.h"
#include "campaigns/bosses/BossRoomPieces.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/ui/EViewLogicID.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "inventory/InventoryEvents.h"
#include "maps/tests/ResourceTestKit.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "onboarding/tutorial/tests/TutorialTestKit.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/dialogue/tests/RecordingDialogueUI.h"
#include "platform/engine/Transform.h"
#include "platform/tilemap/Grid.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor::TutorialTesting {
namespace {

using Agents::testing::TestHealth;

// These keys link the two halves of the setup: RegisterSceneTemplates files a builder under each
// one, and FirstMap::SetUp writes the same key into the manager's fields. A key used on only one
// side leaves the manager with nothing to create.
inline constexpr const char* kGate = "TutorialTest.Gate";
inline constexpr const char* kTrigger = "TutorialTest.HiddenTrigger";
inline constexpr const char* kArrow = "TutorialTest.Arrow";
inline constexpr const char* kHeadArrow = "TutorialTest.HeadArrow";
inline constexpr const char* kStand = "TutorialTest.Stand";
inline constexpr const char* kDestination = "TutorialTest.Destination";

// Gates, triggers and the stand carry the component that the tests later look up on the created
// object; the arrows and the destination are bare objects, since only their presence, position and
// active state are read.
void RegisterSceneTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry is a single instance shared by the tests in a process, so a later test finds
    // the keys already there. The gate key answers for all six, which holds as long as they are
    // registered together in this one pass.
    if (registry.Has(kGate)) return;
    registry.Register(kGate, [](loom::GameObject& root) { root.AddComponent<Campaigns::BossRoomDoor>(); });
    registry.Register(kTrigger, [](loom::GameObject& root) { root.AddComponent<TutorialHiddenTrigger>(); });
    registry.Register(kArrow, [](loom::GameObject&) {});
    registry.Register(kHeadArrow, [](loom::GameObject&) {});
    registry.Register(kStand, [](loom::GameObject& root) { root.AddComponent<TutorialEquipWeaponOutfit>(); });
    registry.Register(kDestination, [](loom::GameObject&) {});
}

// Holds one manager with its scene data and records what leaves it: spawn requests, zone keys and
// download calls. Tests run two frames first so that the manager can start, then stage lessons and
// play the neighbours' part by publishing their events or calling their callbacks.
struct FirstMap : TutorialFixture {
    TutorialManager* manager = nullptr;
    Agents::CharacterAgent* standIn = nullptr;  // the dummy and swarm template
    std::vector<std::shared_ptr<Agents::SpawnEnemyData>> swarmRequests;
    std::vector<std::string> zoneKeys;
    // Copied out whole on each read, so a value set here stays pressed until the test clears it.
    // That is why the tests reset a button or direction after the frames that should see it.
    Agents::PlayerInputState input;
    int downloads = 0;

    void SetUp() override {
        RegisterSceneTemplates();
        TutorialFixture::SetUp();
        auto in = devices->Enter(0);
        // Both hooks are static members of the manager and capture this fixture. They are set
        // before the manager is created, so that its start already uses them, and must be cleared
        // before the fixture goes away.
        TutorialManager::downloadEssentialBundle = [this]() -> loom::Task<bool> {
            ++downloads;
            co_return true;
        };
        TutorialManager::readInput = [this](Agents::PlayerInputState& out) {
            out = input;
            return true;
        };
        // The requests are kept because the tests call their spawn and death callbacks by hand, in
        // place of a real spawner working through the queue.
        tokens.push_back(Hub().Subscribe<Agents::ServerAddSpawnEnemyToQueueEvent>(
            [this](const Agents::ServerAddSpawnEnemyToQueueEvent& e) {
                swarmRequests.push_back(e.SpawnEnemyData);
            }));
        tokens.push_back(Hub().Subscribe<TutorialEnterZoneTriggerAnalyticsEvent>(
            [this](const TutorialEnterZoneTriggerAnalyticsEvent& e) { zoneKeys.push_back(e.EventKey); }));
        auto* o = loom::GameObject::Create(Agents::testing::kCharacter);
        // Switched off before the agent is added, so the template never carries a running agent
        // into the scene.
        o->SetActive(false);
        standIn = o->AddComponent<Agents::CharacterAgent>();

        // Every field below is filled before the first frame runs, and the derived fixture adds
        // its templates in the same gap. A field set after a test's opening frames would come too
        // late for what the manager creates at its start.
        manager = loom::GameObject::Create("TutorialManager")->AddComponent<TutorialManager>();
        manager->destinationIndicator = kDestination;
        manager->tutorialDestinationSpawnPosition = {30, 4, 0};
        manager->_headArrowHint = kHeadArrow;
        manager->_arrowHint = kArrow;
        manager->_firstArrowHintPosition = {1, 1, 0};
        manager->_secondArrowHintPosition = {2, 2, 0};
        manager->_thirdArrowHintPosition = {3, 3, 0};
        manager->_fourthArrowHintPosition = {4, 4, 0};
        manager->trainingDummy = standIn;
        // Coordinates differ between entries and between lists, so a wrong index or a wrong list
        // shows up as a wrong number in the position checks.
        manager->autoAimTrainingDummySpawnPosition = {{5, 6}, {7, 8}};
        // Entry 0 serves twice: it is the place of the crop and also of the first of the three
        // stones.
        manager->_spawnExtractResourcesPositions = {{10, 11}, {12, 13}, {14, 15}};
        manager->playerDeducedHPBeforeUseItem = 50;
        manager->_tutorialEquipWeaponOutfit = kStand;
        manager->_tutorialWeaponOutfitSpawnPosition = {9, 9, 0};
        manager->_tutorialRoomGate = kGate;
        // Gate 0 opens with the outfit lesson. Gate 1 opens with the swarm lesson and shuts at the
        // swarm trigger. Gate 2 opens on the last swarm death and shuts at the extract trigger.
        // Gate 3 opens with the exit portal lesson.
        manager->_tutorialRoomGateSpawnPosition = {{20, 0, 0}, {21, 0, 0}, {22, 0, 0}, {23, 0, 0}};
        manager->_hiddenTrigger = kTrigger;
        manager->_spawnExitPortalPosition = {40, 41, 0};
        manager->_exitPortalEnemyWaveData.CharacterAgent = standIn;
        // Also the number of deaths that completes the swarm room: five leave gate 2 shut, the
        // sixth opens it.
        manager->_exitPortalEnemyWaveData.Amount = 6;
        manager->_playerRespawnPosition = {50, 51, 0};
        manager->_analyticsFireEventPositions = {{60, 0, 0}, {61, 0, 0}, {62, 0, 0}, {63, 0, 0}, {64, 0, 0}};
    }
    void TearDown() override {
        {
            // The hooks are cleared inside the device and the scope is closed before the base
            // teardown, so the base does not run with the device still entered or with lambdas
            // that point at a dying fixture.
            auto in = devices->Enter(0);
            TutorialManager::downloadEssentialBundle = nullptr;
            TutorialManager::readInput = nullptr;
        }
        TutorialFixture::TearDown();
    }
    void Frames(int n = 1) { devices->RunFrames(n); }
    // The checked at() turns a missing gate into an exception and a failed test, not a read past
    // the end.
    bool GateOpen(size_t i) {
        return manager->Gates().at(i)->GetComponent<Campaigns::BossRoomDoor>()->IsOpen();
    }
    // The result is as long as the gate list, so comparing it with four values checks the number
    // of gates as well as their states.
    std::vector<bool> GatesOpen() {
        std::vector<bool> open;
        for (size_t i = 0; i < manager->Gates().size(); ++i) open.push_back(GateOpen(i));
        return open;
    }
    // Calls the death callback of each dummy directly; hit points are not touched here. The
    // dummies must already exist, so it comes after the opening frames.
    void KillDummies() {
        for (const auto& dummy : manager->AutoAimTrainingDummies())
            dummy->GetComponent<TestHealth>()->serverOnDead(dummy.Get());
    }
    // The manager's list keeps growing while older markers are switched off, so size and active
    // count differ: in the stone lesson there are five entries and three active ones. An entry may
    // also be empty, hence the test before activeSelf().
    size_t ActiveHeadArrows() {
        size_t n = 0;
        for (const auto& marker : manager->HeadArrowHints()) n += marker && marker->activeSelf();
        return n;
    }
};

TEST_F(FirstMap, TheStartPausesTheSpawnerAndPlacesDummiesStandGatesTriggersAndTelemetryZones) {
    Frames(2);
    auto in = devices->Enter(0);
    EXPECT_EQ(TutorialManager::Instance.get(), manager);
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(TutorialManager::SecretDownloadTask.Get().IsValid());
    ASSERT_EQ(manager->AutoAimTrainingDummies().size(), 2u);
    // Entry 1 is {7, 8} and gives x and y. The list holds only two coordinates, so the depth of 2
    // is added by the manager, as it is for the crop and stone markers.
    const loom::Vector3 at = manager->AutoAimTrainingDummies()[1]->transform()->position();
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 8);
    EXPECT_EQ(at.z, 2);
    EXPECT_EQ(manager->AutoAimTrainingDummies()[0]->GetComponent<TestHealth>()->hp, 200);
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(manager->Gates()[2]->transform()->position().x, 22) << "gates in list order";
    EXPECT_TRUE(manager->SwarmTrigger());
    EXPECT_TRUE(manager->ExtractTrigger());
    ASSERT_TRUE(manager->Stand());
    // Later lessons append behind this one, so index 0 remains the stand's marker and the crop's
    // marker is found at index 1.
    ASSERT_EQ(manager->HeadArrowHints().size(), 1u);
    EXPECT_EQ(manager->HeadArrowHints()[0]->transform()->position().x, 9) << "the stand's marker";
    ASSERT_EQ(manager->AnalyticsTriggers().size(), 5u);
    EXPECT_EQ(manager->AnalyticsTriggers()[3]->gameObject()->name(), "analyticsTrigger_Fruit");
    for (int twice = 0; twice < 2; ++twice)
        for (const auto& trigger : manager->AnalyticsTriggers()) trigger->Fire();
    EXPECT_EQ(zoneKeys, (std::vector<std::string>{"tutorial_enter_Curves", "tutorial_enter_DragWeapon",
                                                  "tutorial_enter_SmallBug", "tutorial_enter_Fruit",
                                                  "tutorial_enter_EscapeZone"}))
        << "each zone reports once";
    // The whole list is compared, so this also shows that firing the zones left nothing further in
    // this log. Reading empties it, and the next comparison starts afresh.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"ServerPauseEnemySpawn"});

    std::vector<EViewLogicID> popups;
    tokens.push_back(
        Hub().Subscribe<CreatePopupEvent>([&popups](const CreatePopupEvent& e) { popups.push_back(e.Id); }));
    Hub().Publish<GameViewCreatedEvent>();
    EXPECT_EQ(popups, std::vector<EViewLogicID>{EViewLogicID::GameTutorial});
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"ShowMap"});
    // Drops the calls made so far, so that the two expected below can only come from the player's
    // spawn.
    Weapons()->calls.clear();
    Hub().Publish<LocalPlayerSpawnedEvent>();
    EXPECT_EQ(Weapons()->calls, (std::vector<std::string>{"primary 11024@0", "default"}));
}

TEST_F(FirstMap, EachLessonStagesItsObjectsAndRevealsAndAnUnknownLessonDoesNothing) {
    Frames(2);
    auto in = devices->Enter(0);
    KillDummies();  // the auto-aim answer is checked every frame; have it out of the way
    Frames(1);
    // Clears the auto-aim answer caused by the dummies' deaths. Without this the check after the
    // loop, that staging answers nothing, would fail on it.
    TakeAnswers();
    TakeEvents();
    // One lesson with the exact events it must publish, in order, and a check of the scene run
    // straight after it. An empty event list means that the lesson must publish none.
    struct Case {
        const char* lesson;
        std::vector<std::string> events;
        std::function<void()> check;
    };
    // The cases share one manager and are not independent: gates stay open and markers pile up
    // from row to row. Moving or removing a row changes the counts and gate states expected in
    // later ones.
    const Case cases[] = {
        {"Nope", {}, [] {}},
        {"Dash", {"ShowDashButton"}, [] {}},
        {"OpenMinimap", {"DisplayTopLeftPanel"}, [] {}},
        {"GoToDestination", {}, [&] { ASSERT_TRUE(manager->Destination()); }},
        {"AutoAim",
         {"ShowShootButton", "SpawnDummy"},
         [&] {
             // The dummies were placed at the start, so the lesson reveals the existing ones by
             // setting this flag, even though their death callbacks have already run.
             for (const auto& dummy : manager->AutoAimTrainingDummies())
                 EXPECT_TRUE(dummy->GetComponent<Agents::testing::TestBehavior>()->bools["ShowOnGround"]);
         }},
        {"EquipOutfit",
         {},
         [&] {
             EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, false, false, false}));
         }},
        {"ShowSelectOutfitPanel", {"ShowSelectOutfitPanel"}, [] {}},
        {"KilledAllSmallBugs", {}, [&] { EXPECT_TRUE(GateOpen(1)); }},
        {"Extract",
         {"SetPortalIndicator"},
         [&] {
             ASSERT_EQ(manager->HeadArrowHints().size(), 2u);
             const loom::Vector3 at = manager->HeadArrowHints()[1]->transform()->position();
             EXPECT_TRUE(at.x == 10 && at.y == 11 && at.z == 2) << "the crop's marker at entry 0";
         }},
        {"UseItem", {"ShowUseItemButton"}, [&] { EXPECT_EQ(ActiveHeadArrows(), 0u); }},
        {"CollectVelkStones",
         {},
         [&] {
             // One marker for the stand, one for the crop and three for the stones, which
             // therefore take indices 2 to 4. Only these three are active because the use-item
             // lesson has put out the first two.
             ASSERT_EQ(manager->HeadArrowHints().size(), 5u);
             EXPECT_EQ(manager->HeadArrowHints()[2]->transform()->position().x, 10)
                 << "the stones reuse entry 0";
             EXPECT_EQ(manager->HeadArrowHints()[4]->transform()->position().x, 14);
             EXPECT_EQ(ActiveHeadArrows(), 3u);
         }},
        {"CollectedVelkStones", {"CollectVelkStones"}, [&] { EXPECT_EQ(ActiveHeadArrows(), 0u); }},
        {"CreateExitPortalAtPositionEvent",
         {"SetPortalIndicator", "CreateExitPortal"},
         [&] {
             // Gates 0 and 1 are still open from the earlier rows, and this lesson opens gate 3.
             // Gate 2 stays shut because no swarm was killed in this test.
             EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, true, false, true}));
         }},
    };
    const int32_t hpBefore = player->GetHealth()->CurrentHP();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        Quest("Tutorial", c.lesson);
        EXPECT_EQ(TakeEvents(), c.events);
        c.check();
    }
    EXPECT_EQ(player->GetHealth()->CurrentHP(), hpBefore - 50) << "the use-item lesson takes its hit points";
    EXPECT_TRUE(TakeAnswers().empty()) << "staging a lesson answers nothing";

    // What the zone and the portal tell the manager.
    Quest("EnterZone", "Elsewhere");
    // A zone with another name must leave the destination standing; only the matching name below
    // removes it, and the removal is looked for after a frame has passed.
    EXPECT_TRUE(manager->Destination());
    Quest("EnterZone", "TutorialDestination");
    Frames(1);
    EXPECT_FALSE(manager->Destination());
    Quest("Common", "ReachExtractionPortal");
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"GoToDestination", "ReachPortal"}));
    EXPECT_EQ(player->GetHealth()->CurrentHP(), hpBefore) << "healed by the base maximum, up to full";
}

TEST_F(FirstMap, TheQuestHearsTheAnswersInOrderAndTheGatesFollowTheRooms) {
    Frames(2);
    auto in = devices->Enter(0);
    TakeEvents();
    // Moving: a tap without a drag is reported once per lesson; a direction answers.
    Quest("Tutorial", "Move");
    // The pointer goes down only once, yet staging the lesson again brings a second report. The
    // press therefore outlasts the restart, while the once-per-lesson mark is reset. Three frames
    // and then two still give one report each, and a drag stops them.
    Hub().Publish<MoveJoystickOnPointerDownEvent>();
    Frames(3);
    Quest("Tutorial", "Move");
    Frames(2);
    Hub().Publish<MoveJoystickOnPointerMoveEvent>();
    Frames(2);
    EXPECT_EQ(TakeEvents(),
              (std::vector<std::string>{"ClickedJoystickButNotMoving", "ClickedJoystickButNotMoving"}));
    input.MoveDirection = {0.0f, 1e-6f};  // squared, still below the threshold
    Frames(1);
    EXPECT_TRUE(answers.empty());
    input.MoveDirection = {1, 0};
    // The direction is held for two frames but only one Move is expected, so the lesson stops
    // listening once it is answered.
    Frames(2);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Move"});
    input.MoveDirection = {};

    Quest("Tutorial", "Dash");
    Frames(2);
    player->GetAgentFSM()->Network_TriggerEvent(Agents::EAgentFSMEvent::StartDashing);
    Frames(2);

    Quest("Tutorial", "OpenMinimap");
    Hub().Publish(MiniMapToggleEvent{true});
    EXPECT_EQ(answers, (std::vector<std::string>{"Move", "Dash"})) << "opening alone completes nothing";
    Hub().Publish(MiniMapToggleEvent{false});
    // The two frames let the manager drop its subscription. The second close then finds no
    // listener, which the single OpenMinimap in the final answer list confirms.
    Frames(2);
    Hub().Publish(MiniMapToggleEvent{false});  // unsubscribed a frame later

    Quest("Tutorial", "AutoAim");
    input.IsShootPressed = true;
    // The shot is held for exactly one frame before the dummies die, so shooting and killing are
    // seen as separate steps, and FirstShoot is counted once at the end.
    Frames(1);
    input.IsShootPressed = false;
    KillDummies();
    Frames(1);

    Quest("Tutorial", "EquipOutfit");
    // Filled by the handler while ShowWeaponOptionPanel() is still running, so it can be used on
    // the next line without a frame in between. Calling OnSelected with the first option stands
    // for the player's choice.
    ShowWeaponOptionsEvent offer;
    tokens.push_back(
        Hub().Subscribe<ShowWeaponOptionsEvent>([&offer](const ShowWeaponOptionsEvent& e) { offer = e; }));
    manager->Stand()->GetComponent<TutorialEquipWeaponOutfit>()->ShowWeaponOptionPanel();
    offer.PrimaryWeaponSlotProps.OnSelected(offer.WeaponOptionPropsList.at(0));
    EXPECT_FALSE(manager->Stand()->activeSelf()) << "the confirmed stand goes";

    // The swarm room: the gate closes behind the player, the last of six opens the next.
    Quest("Tutorial", "KilledAllSmallBugs");
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, true, false, false}));
    manager->SwarmTrigger()->Fire();
    // The trigger is already gone from the manager right after it fires, with no frame between, so
    // the room cannot request a second swarm through it.
    EXPECT_EQ(manager->SwarmTrigger(), nullptr);
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, false, false, false}));
    ASSERT_EQ(swarmRequests.size(), 1u);
    EXPECT_EQ(swarmRequests[0]->SpawnAmount(), 6);
    EXPECT_EQ(swarmRequests[0]->GetCharacterAgent(), standIn);
    // A spawned bug's grab and release switch the dash hint.
    std::vector<bool> grabHints;
    tokens.push_back(Hub().Subscribe<ShowTutorialDashSmallBugHint>(
        [&grabHints](const ShowTutorialDashSmallBugHint& e) { grabHints.push_back(e.IsShow); }));
    auto* bugObject = loom::GameObject::Create("SmallBug");
    auto* bug = bugObject->AddComponent<Agents::CharacterAgent>();
    // The attack sits on a child of the bug and must be there before the spawn callback runs,
    // since the callback attaches the dash hint to the attack it finds under the bug.
    auto* bite = loom::GameObject::Create("Attack", bugObject)->AddComponent<Enemies::SmallBugAttack>();
    swarmRequests[0]->OnEnemySpawned()(bug);
    // A target means the bug has grabbed the player and shows the hint; a null target means
    // release and hides it.
    bite->Local_OnFaceHugTarget(player);
    bite->Local_OnFaceHugTarget(nullptr);
    EXPECT_EQ(grabHints, (std::vector<bool>{true, false}));
    input.IsSkill1Pressed = true;
    Frames(1);
    input.IsSkill1Pressed = false;
    for (int dead = 0; dead < 5; ++dead) swarmRequests[0]->OnEnemyDead()(standIn);
    EXPECT_FALSE(GateOpen(2));
    swarmRequests[0]->OnEnemyDead()(standIn);
    EXPECT_TRUE(GateOpen(2));
    swarmRequests[0]->OnEnemyDead()(standIn);  // past the amount: no second answer

    manager->ExtractTrigger()->Fire();
    EXPECT_FALSE(GateOpen(2)) << "closed behind the player";
    Hub().Publish<TutorialExtractHiddenTriggerEvent>();  // already unsubscribed

    Quest("Tutorial", "Extract");
    // Collecting and consuming are each published twice with two frames between. The second event
    // must fall on a closed subscription, so each lesson answers once.
    Hub().Publish(CollectedResourceLocalEvent{});
    Frames(2);
    Hub().Publish(CollectedResourceLocalEvent{});
    Quest("Tutorial", "UseItem");
    Hub().Publish(ConsumedItemEvent{});
    Frames(2);
    Hub().Publish(ConsumedItemEvent{});

    // Nothing has taken the answers since the test began, so this one list covers the whole run
    // and catches duplicates as well as a wrong order.
    EXPECT_EQ(TakeAnswers(),
              (std::vector<std::string>{"Move", "Dash", "OpenMinimap", "AutoAim", "EquipOutfit",
                                        "KilledAllSmallBugs", "TriggerExtract", "Extract", "UseItem"}));
    EXPECT_TRUE(answersFromPlayer);
    const auto seen = TakeEvents();
    // Other events lie between these, so each is counted instead of comparing the full list. A
    // count of one also catches a repeat from the events sent twice above.
    for (const char* event :
         {"Dash", "OpenMinimap", "ShowShootMovementDecrease", "FirstShoot", "ShootDummy", "ShowWeaponOptions",
          "HideWeaponOptions", "ShowEnergyBar", "SelectedOutfit", "ShowSkillButton1", "ShowSkillHint",
          "ShowHp", "UseSkill", "ExtractCrop", "ConsumeCrop"})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), event), 1) << event;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string("ServerPauseGame")), 2)
        << "paused, then resumed";
}

TEST_F(FirstMap, OnlyADeathAfterThePortalLessonBringsThePlayerBackWithFiveHundredHitPoints) {
    Frames(2);
    {
        auto in = devices->Enter(0);
        Agents::IHealth* health = player->GetHealth();
        // Before the portal lesson the callback may be empty, so it is tested first. After the
        // lesson it is called without a test, because the manager must have attached to it by
        // then.
        if (health->Server_OnAgentDead()) health->Server_OnAgentDead()(player);
    }
    // As long as the full wait checked below, 30 and 60 frames, so a return started by the early
    // death would have had time to run before the lesson.
    Frames(90);
    {
        auto in = devices->Enter(0);
        const auto early = TakeEvents();
        EXPECT_EQ(std::count(early.begin(), early.end(), std::string("PlayerDead")), 0);
        Quest("Tutorial", "CreateExitPortalAtPositionEvent");
        TakeEvents();
        player->GetHealth()->Server_OnAgentDead()(player);
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{"PlayerDead"});
    }
    Frames(30);
    {
        auto in = devices->Enter(0);
        EXPECT_TRUE(TakeEvents().empty()) << "a second passes first";
    }
    Frames(60);
    auto in = devices->Enter(0);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"CompleteTeleportTransition"});
    EXPECT_EQ(player->transform()->position().x, 50);
    EXPECT_EQ(player->transform()->position().y, 51);
    // A fixed amount and not a full heal: the player's full health in these tests is 600.
    EXPECT_EQ(player->GetHealth()->CurrentHP(), 500);
}

// The crop and the stones on a ground map of 20 by 20 cells of size 1.
struct FirstMapOnGround : FirstMap {
    Maps::Testing::Definitions definitions;
    std::unique_ptr<Maps::Map> map;
    loom::GameObject* gridObject = nullptr;

    void SetUp() override {
        FirstMap::SetUp();
        auto in = devices->Enter(0);
        // The resolver is global and now points at a member of this fixture, so TearDown has to
        // reset it before the member is destroyed.
        loom::AssetResolver::SetCurrent(&definitions);
        definitions.Add("crop", 1, 1, 1, 1, 1);
        definitions.Add("stone", 1, 1, 1, 1, 1);
        gridObject = loom::GameObject::Create("MainGrid");
        auto* grid = gridObject->AddComponent<loom::tilemap::Grid>();
        grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
        // With cells of size 1 a position and its cell have the same numbers: {12, 13} falls on
        // cell 12, 13. The 20 by 20 ground covers all three entries, the farthest being {14, 15}.
        grid->SetCellSize({1, 1, 1});
        map = Maps::Testing::GroundMap(grid, 20, 20);
        manager->crop = Maps::Testing::ResourceTemplate("crop", nullptr);
        manager->velkStone = Maps::Testing::ResourceTemplate("stone", nullptr);
    }
    void TearDown() override {
        {
            auto in = devices->Enter(0);
            loom::AssetResolver::SetCurrent(nullptr);
            Maps::Models::GameContext::SetCurrentMap(nullptr);
        }
        FirstMap::TearDown();
    }
    // What lies on the map's cells, by resource and cell, left to right.
    std::vector<std::pair<std::string, loom::Vector3Int>> Placed() {
        std::vector<std::pair<std::string, loom::Vector3Int>> placed;
        // Only resources that hold placement data count, so one that exists under the grid but was
        // not put on a cell is left out.
        for (auto* resource : gridObject->GetComponentsInChildren<Maps::MapResource>())
            if (resource->GetPlacedObjectData())
                placed.emplace_back(resource->resourceDataSO.key(),
                                    resource->GetPlacedObjectData()->WorldCoord);
        // Sorted because the order of the children is no part of the rule being tested. The x
        // values 10, 12 and 14 are distinct, so the order is definite.
        std::sort(placed.begin(), placed.end(),
                  [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
        return placed;
    }
};

TEST_F(FirstMapOnGround, TheStonesGoOnTheMapsCellsOfTheResourcePositionsFromEntryZero) {
    Frames(2);
    {
        auto in = devices->Enter(0);
        Quest("Tutorial", "CollectVelkStones");
    }
    // Placing is not finished when the quest message returns, so a few frames run before the cells
    // are read.
    Frames(3);
    auto in = devices->Enter(0);
    // Entry 0 is the crop's place too; by the stone lesson the crop is gone.
    const std::vector<std::pair<std::string, loom::Vector3Int>> expected = {
        {"stone", {10, 11, 2}}, {"stone", {12, 13, 2}}, {"stone", {14, 15, 2}}};
    EXPECT_EQ(Placed(), expected);
}

TEST_F(FirstMapOnGround, TheCropGoesOnTheMapsCellOfEntryZeroWithItsMarkerAbove) {
    Frames(2);
    {
        auto in = devices->Enter(0);
        Quest("Tutorial", "Extract");
    }
    Frames(3);
    auto in = devices->Enter(0);
    const std::vector<std::pair<std::string, loom::Vector3Int>> expected = {{"crop", {10, 11, 2}}};
    EXPECT_EQ(Placed(), expected);
    ASSERT_EQ(manager->HeadArrowHints().size(), 2u);
    const loom::Vector3 marker = manager->HeadArrowHints()[1]->transform()->position();
    EXPECT_TRUE(marker.x == 10 && marker.y == 11 && marker.z == 2);
}

// The shipped tutorial quest itself runs the map: each of its lines stages a
// lesson and holds until the player's answer, driven here by scripted input
// and, where a neighbour has no part in this test, by that neighbour's event.
TEST_F(FirstMap, TheShippedQuestStagesEachLessonAndWaitsForThePlayersAnswerToTheEnd) {
    Frames(2);
    auto in = devices->Enter(0);
    loom::dialogue::testing::RecordingDialogueUI ui;
    loom::dialogue::QuestJournal journal(dialogue->messages());
    journal.Register(*dialogue);
    // Reads the shipped quest from the source tree, so a change to its lessons or wording can fail
    // this test without a change in the code.
    ASSERT_TRUE(dialogue->LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                       "/content/Data/Dialogue/TutorialQuests.json"));
    struct LessonLog final : loom::dialogue::IMessageHandler {
        std::vector<std::string> lessons;
        void OnMessage(const loom::dialogue::MessageArgs& args) override {
            lessons.push_back(args.parameter);
        }
    } staged;
    dialogue->messages().AddListener(&staged, "Tutorial");
    // Whatever happens, nothing of the dialogue keeps the UI or the log.
    struct Release {
        loom::dialogue::DialogueManager& dialogue;
        LessonLog& staged;
        // The object is declared after the UI and the log, so it is destroyed before them, and the
        // conversation is stopped while both still exist.
        ~Release() {
            dialogue.StopAllConversations();
            dialogue.messages().RemoveListener(&staged);
        }
    } release{*dialogue, staged};
    // A frame of the map, and the line on screen long enough to be read.
    auto play = [&](int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            dialogue->Tick(3.0f);
        }
    };
    auto line = [&ui] { return ui.calls.empty() ? std::string() : ui.calls.back(); };
    auto* lessons = dialogue->StartConversation("m00g000/Lessons", player->gameObject(), nullptr, &ui);
    ASSERT_NE(lessons, nullptr);
    play();
    ASSERT_NE(journal.FindQuest("m00g000"), nullptr);
    EXPECT_EQ(journal.FindQuest("m00g000")->state(), loom::dialogue::QuestState::Active);
    EXPECT_EQ(staged.lessons, std::vector<std::string>{"Move"});
    // Another fifteen seconds of dialogue time pass here, so it is the missing answer and not a
    // timer that holds the quest at its first lesson.
    play(5);
    EXPECT_EQ(staged.lessons, std::vector<std::string>{"Move"}) << "held until the player moves";
    EXPECT_NE(line().find("left stick"), std::string::npos) << line();

    input.MoveDirection = {1, 0};
    play();
    // Released before the dash, so that the held direction plays no part in the lessons that
    // follow.
    input.MoveDirection = {};
    player->GetAgentFSM()->Network_TriggerEvent(Agents::EAgentFSMEvent::StartDashing);
    play();
    Hub().Publish(MiniMapToggleEvent{true});
    Hub().Publish(MiniMapToggleEvent{false});
    play();
    ASSERT_TRUE(manager->Destination());
    dialogue->messages().Send("Player", "EnterZone", "TutorialDestination");  // the player's feet in the zone
    play();
    input.IsShootPressed = true;
    play(1);
    input.IsShootPressed = false;
    KillDummies();
    play();
    // No test code stages this lesson; the open gate shows that the quest itself moved on after
    // the auto-aim answer.
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, false, false, false}));
    ShowWeaponOptionsEvent offer;
    tokens.push_back(
        Hub().Subscribe<ShowWeaponOptionsEvent>([&offer](const ShowWeaponOptionsEvent& e) { offer = e; }));
    manager->Stand()->GetComponent<TutorialEquipWeaponOutfit>()->ShowWeaponOptionPanel();
    offer.PrimaryWeaponSlotProps.OnSelected(offer.WeaponOptionPropsList.at(0));
    play();
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, true, false, false}));
    manager->SwarmTrigger()->Fire();
    ASSERT_EQ(swarmRequests.size(), 1u);
    for (int dead = 0; dead < 6; ++dead) swarmRequests[0]->OnEnemyDead()(standIn);
    play();
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, false, true, false}));
    manager->ExtractTrigger()->Fire();
    play();
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, false, false, false}));
    Hub().Publish(CollectedResourceLocalEvent{});
    play();
    // Read after the quest has staged the use-item lesson and before the heal at the portal, so it
    // holds 600 less the deduction of 50.
    const int32_t hurt = player->GetHealth()->CurrentHP();
    Hub().Publish(ConsumedItemEvent{});
    play();
    // The collection objective counts the stones into the quest.
    for (int64_t stones = 1; stones <= 3; ++stones) {
        EXPECT_EQ(staged.lessons.back(), "CollectVelkStones") << stones;
        dialogue->messages().Send("Round", "Set Quest Counter", "CollectionCurrent", {stones});
        play();
    }
    EXPECT_EQ(GatesOpen(), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(journal.FindQuest("m00g000")->state(), loom::dialogue::QuestState::Active)
        << "until the portal";
    dialogue->messages().Send("MissionManager", "Common", "ReachExtractionPortal");  // the portal reached
    play();

    EXPECT_EQ(staged.lessons, (std::vector<std::string>{
                                  "Move", "Dash", "OpenMinimap", "GoToDestination", "AutoAim", "EquipOutfit",
                                  "KilledAllSmallBugs", "Extract", "UseItem", "CollectVelkStones",
                                  "CollectedVelkStones", "CreateExitPortalAtPositionEvent"}));
    // There is no GoToDestination here because that lesson is passed by the EnterZone message and
    // not by a Common answer. The last entry is the message this test sent for the portal.
    EXPECT_EQ(TakeAnswers(),
              (std::vector<std::string>{"MissionStarted", "Move", "Dash", "OpenMinimap", "AutoAim",
                                        "EquipOutfit", "KilledAllSmallBugs", "TriggerExtract", "Extract",
                                        "UseItem", "ReachExtractionPortal"}));
    EXPECT_EQ(hurt, 600 - 50) << "the use-item lesson's deduction";
    EXPECT_EQ(player->GetHealth()->CurrentHP(), 600) << "healed at the portal";
    EXPECT_EQ(journal.FindQuest("m00g000")->state(), loom::dialogue::QuestState::Success);
    EXPECT_FALSE(dialogue->isConversationActive());
}

}  // namespace
}  // namespace Quillmoor::TutorialTesting
