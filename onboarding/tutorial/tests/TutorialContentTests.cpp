// The shipped tutorial set-ups: the first map's manager settings meet what
// its lessons rely on, its gates, destination and hide-weapon buff load and
// work, the tutorial quest stages only lessons the manager knows, and the
// training room holds its dummies, three stands and the lower-bound buff.

#include <gtest/gtest.h>

#include "agents/CharacterAgent.h"
#include "campaigns/bosses/BossRoomPieces.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"
#include "campaigns/zones/ZoneTriggerSendMessage.h"
#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"
#include "combat/tests/ShippedContent.h"
#include "core/content/AddressablesManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "inventory/CraftingManager.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/resources/MapResource.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
#include "onboarding/tutorial/TrainingRoom.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/TutorialMapPlacement.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "onboarding/tutorial/tests/ShippedTutorialContent.h"
#include "platform/bt/TreeAsset.h"
#include "platform/content/ContentSystem.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetComponents.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

namespace Quillmoor {
namespace {

using TutorialTesting::Load;
using TutorialTesting::RegisterContentTypes;

// One long pass over a single engine and content system. Later parts use the manager built at the
// start, both for its settings and for the template keys it names, so the order of the steps
// matters.
TEST(ShippedTutorialContent, TheFirstMapsSettingsMeetItsLessonsAndTheTrainingRoomHoldsThreeStands) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterContentTypes();
    // A fatal failure inside a helper returns only from that helper; the wrapper makes it end this
    // test too.
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-tutorial-cache"));

    // Load runs up to 1000 frames until the operation is done. The template is loaded here first
    // because Instantiate below is given only its path.
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/TutorialManager.json"),
              nullptr);
    auto* map = loom::Instantiate("Templates/Tutorial/TutorialManager.json");
    ASSERT_NE(map, nullptr);
    auto* manager = map->GetComponent<TutorialManager>();
    ASSERT_NE(manager, nullptr);
    // A fresh player reaches the use-item lesson with the starting 500 hit points.
    EXPECT_EQ(manager->CheckSettings(500), std::vector<std::string>{});
    // Taking 50 from 500 leaves 450. The broken settings further down raise the deduction to 500,
    // which leaves nothing and must be refused.
    EXPECT_EQ(manager->playerDeducedHPBeforeUseItem, 50);
    EXPECT_EQ(manager->_trainingDummyTemplate.key, "TrainingDummy");
    EXPECT_EQ(manager->_exitPortalEnemyWaveTemplate.key, "SmallBug");
    for (const std::string* resource : {&manager->_cropTemplate, &manager->_velkStoneTemplate}) {
        auto* object = loom::Instantiate(*resource);
        // The test for null comes first, so a template that cannot be built fails with its key in
        // the message instead of crashing.
        EXPECT_TRUE(object && object->GetComponent<Maps::MapResource>()) << *resource;
    }
    EXPECT_EQ(manager->_exitPortalEnemyWaveData.Amount, 6) << "a swarm of six small bugs";
    EXPECT_EQ(manager->_tutorialRoomGateSpawnPosition.size(), 4u) << "gates 0 to 3";
    // Five is also the most that CheckSettings accepts: one of the broken cases below resizes this
    // list to 6 and expects a complaint.
    EXPECT_EQ(manager->_analyticsFireEventPositions.size(), 5u);
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/HiddenTrigger.json"),
              nullptr);
    auto* trigger = loom::Instantiate(manager->_hiddenTrigger);
    ASSERT_NE(trigger, nullptr);
    EXPECT_NE(trigger->GetComponent<TutorialHiddenTrigger>(), nullptr);
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, manager->_tutorialEquipWeaponOutfit),
              nullptr);
    auto* equipment = loom::Instantiate(manager->_tutorialEquipWeaponOutfit);
    ASSERT_NE(equipment, nullptr);
    auto* outfit = equipment->GetComponent<TutorialEquipWeaponOutfit>();
    ASSERT_NE(outfit, nullptr);
    // Awake takes this from the stand's own object. Were it null, OnTriggerEnter2D would return at
    // once and walking onto the stand would never open the offer.
    EXPECT_NE(outfit->_collider2D, nullptr) << "the stand's own trigger collider";
    // It offers the starter musket and dresses the cat as Mirel; without a
    // weapon its choice page would show an empty card.
    ASSERT_NE(outfit->_weaponSO, nullptr);
    EXPECT_EQ(outfit->_weaponSO->baseWeaponID, 11036);
    ASSERT_NE(outfit->_catSO, nullptr);
    EXPECT_EQ(outfit->_catSO->id, 1001) << "Mirel";

    // The hide-weapon buff stays on from the round's view to the stand, and
    // the dummies lesson comes before the stand: none of its effects may take
    // the weapons or the shots away, or the dummies could never fall.
    const BuffData* hideWeapon = manager->_hideWeaponBuffReference.Get();
    ASSERT_NE(hideWeapon, nullptr);
    EXPECT_EQ(hideWeapon->BuffID(), 105);
    for (const auto& effect : hideWeapon->_effects) {
        const EffectSO* e = effect.Get();
        // A dynamic_cast also matches derived classes, so an effect that extends one of these four
        // kinds fails the test as well.
        EXPECT_EQ(dynamic_cast<const UnarmedEffect*>(e), nullptr);
        EXPECT_EQ(dynamic_cast<const SkillUnarmedEffectSO*>(e), nullptr);
        EXPECT_EQ(dynamic_cast<const DisableAllAttackEffect*>(e), nullptr);
        EXPECT_EQ(dynamic_cast<const StunnedEffectSO*>(e), nullptr);
    }

    // A gate blocks and shows while closed, and neither once open.
    auto* gateObject = loom::Instantiate(manager->_tutorialRoomGate);
    ASSERT_NE(gateObject, nullptr);
    auto* gate = gateObject->GetComponent<Campaigns::BossRoomDoor>();
    ASSERT_NE(gate, nullptr);
    // Fatal, because both pointers are dereferenced in the checks that follow.
    ASSERT_TRUE(gate->col && gate->display);
    EXPECT_FALSE(gate->col->isTrigger());
    // Closing comes both first and last, which shows that a gate can be shut again after it has
    // opened. For `open` true, both checks expect false.
    for (const bool open : {false, true, false}) {
        gate->OpenDoor(open);
        EXPECT_EQ(gate->col->enabled(), !open);
        EXPECT_EQ(gate->display->gameObject()->activeSelf(), !open);
    }

    // The destination tells the player's feet they entered "TutorialDestination".
    auto* destination = loom::Instantiate(manager->destinationIndicator);
    ASSERT_NE(destination, nullptr);
    auto* relay = destination->GetComponent<Campaigns::OnTrigger2DCallbacks>();
    ASSERT_NE(relay, nullptr);
    auto* cat = loom::GameObject::Create("Cat");
    auto* agent = cat->AddComponent<Agents::CharacterAgent>();
    // The feet are a child of the cat, and the agent sits on the parent, so the relay has to get
    // from the touching collider to the agent above it.
    auto* feetObject = loom::GameObject::Create("Feet", cat);
    feetObject->SetTag("PlayerFeet");
    auto* feet = feetObject->AddComponent<loom::physics::CircleCollider2D>();
    std::vector<std::string> zones;
    agent->OnEnterZone.Connect([&zones](std::string zone) { zones.push_back(zone); });
    // The callback is called directly, so no physics step is needed. Two entries with no exit
    // between them must report the zone once.
    relay->OnTriggerEnter2D(feet);
    relay->OnTriggerEnter2D(feet);  // still inside
    EXPECT_EQ(zones, std::vector<std::string>{"TutorialDestination"});

    // The quest loads through the content and stages, in its order, only
    // lessons the manager stages.
    const auto* quests = Load<loom::content::TextAsset>(engine, content, "Data/Dialogue/TutorialQuests.json");
    ASSERT_NE(quests, nullptr);
    loom::dialogue::DialogueManager dialogue;
    ASSERT_TRUE(dialogue.LoadDatabaseText(quests->text, "Data/Dialogue/TutorialQuests.json"));
    EXPECT_NE(dialogue.FindQuestAsset("m00g000"), nullptr);
    EXPECT_NE(dialogue.FindConversation("m00g000/UseSkill"), nullptr);
    const auto* lessons = dialogue.FindConversation("m00g000/Lessons");
    ASSERT_NE(lessons, nullptr);
    std::vector<std::string> staged;
    for (const auto& entry : lessons->entries) {
        // The mark ends just past the opening quote of the lesson's name. In a script starting
        // with SendMessage('Tutorial', 'Move') it is found at 0 and is 25 characters long, so
        // `from` is 25, the closing quote is at 29, and the 4 characters between them give "Move".
        const std::string mark = "SendMessage('Tutorial', '";
        const size_t at = entry.script.find(mark);
        // Entries that send no such message are passed over, and only the first one in a script is
        // taken.
        if (at == std::string::npos) continue;
        const size_t from = at + mark.size();
        staged.push_back(entry.script.substr(from, entry.script.find('\'', from) - from));
    }
    // Comparing whole vectors checks order and repeats as well as names. Adding, dropping or
    // moving a lesson in the quest document needs the same change here. "CollectVelkStones" and
    // "CollectedVelkStones" are two separate stages.
    EXPECT_EQ(staged, (std::vector<std::string>{"Move", "Dash", "OpenMinimap", "GoToDestination", "AutoAim",
                                                "EquipOutfit", "KilledAllSmallBugs", "Extract", "UseItem",
                                                "CollectVelkStones", "CollectedVelkStones",
                                                "CreateExitPortalAtPositionEvent"}));

    // The check itself: each requirement broken on its own is named.
    const std::pair<std::function<void(TutorialManager&)>, const char*> broken[] = {
        {[](TutorialManager& m) { m.autoAimTrainingDummySpawnPosition.clear(); },
         "no auto-aim dummy position"},
        {[](TutorialManager& m) { m._analyticsFireEventPositions.resize(6); },
         "more than five telemetry positions"},
        {[](TutorialManager& m) { m.spawnVelkStoneAmount = 4; },
         "fewer resource positions than stones (and at least one for the crop)"},
        {[](TutorialManager& m) { m.playerDeducedHPBeforeUseItem = 500; },
         "the use-item lesson would take all the player's hit points"},
    };
    // Each case breaks a fresh copy, so faults do not add up and the check must return exactly one
    // line. A new requirement in CheckSettings that one of these changes also breaks would show up
    // here as a second line.
    for (const auto& [breakIt, line] : broken) {
        auto* copy =
            loom::Instantiate("Templates/Tutorial/TutorialManager.json")->GetComponent<TutorialManager>();
        breakIt(*copy);
        EXPECT_EQ(copy->CheckSettings(500), std::vector<std::string>{line});
    }

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/TrainingRoom.json"),
              nullptr);
    auto* roomObject = loom::Instantiate("Templates/Tutorial/TrainingRoom.json");
    ASSERT_NE(roomObject, nullptr);
    auto* room = roomObject->GetComponent<TrainingRoomManager>();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->Validate());
    EXPECT_NE(room->_healthLowerBoundBuffReference.Get(), nullptr);
    // Fatal, because the first entry is indexed next and an empty list has none.
    ASSERT_EQ(room->_characterPickInfoList.size(), 3u);
    auto* stand = loom::Instantiate(room->_characterPickInfoList[0].CharacterPick);
    ASSERT_NE(stand, nullptr);
    // The room's stands carry a different component from the first map's equipment stand, which
    // has TutorialEquipWeaponOutfit. Only the first of the three is built here.
    EXPECT_NE(stand->GetComponent<TutorialMirelOutfit>(), nullptr);
}

// The mission scene places the manager's document on the peer hosting a
// tutorial game only, once its runner runs and its round is placed; a round
// with its own mission manager gets no second one.
TEST(ShippedTutorialContent, OnlyTheHostOfATutorialGamePlacesTheManagerOnce) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterContentTypes();
    ASSERT_NO_FATAL_FAILURE(
        Testing::StartShippedContent(engine, content, "shipped-tutorial-placement-cache"));
    // The placement loads through this global manager, not through a content system handed to it,
    // so it has to be pointed at the test's own.
    MyAddressables::AddressablesManager::SetContentSystem(&content);
    {
        // Both answers are yes, so the missing NetGameManager is what must hold the placement
        // back.
        TutorialMapPlacement::hostsTheGame = [] { return std::optional<bool>(true); };
        TutorialMapPlacement::isTutorialMap = [] { return true; };
        PlaceTutorialMapObjects(*engine.scenes().GetActiveScene());
        auto* placement = engine.scenes().FindFirstObjectOfType<TutorialMapPlacement>();
        // The expectation does not depend on load speed: whether or not the loads finish within 60
        // frames, `_done` stays false without a round.
        engine.RunFrames(60);
        EXPECT_FALSE(placement->Done()) << "waits for the round";
        loom::Object::Destroy(placement->gameObject());
        // A frame runs after Destroy so that the search in the first case below finds its own
        // placement and not this one.
        engine.RunFrame();
    }
    // The NetGameManager ends the wait. The MissionManager makes Update skip PlaceMissionControl,
    // which would need a spawner with a runner, and this test sets up neither.
    auto* round = loom::GameObject::Create("Round");
    round->AddComponent<Missions::NetGameManager>();
    round->AddComponent<Missions::MissionManager>();
    // Traced through Update: with no answer it returns every frame and is never done; a peer that
    // does not host, or a map that is no tutorial, is done at once without loading; only yes to
    // both loads and places.
    const struct {
        std::optional<bool> hosts;
        bool tutorial;
        bool placed;
    } cases[] = {{std::nullopt, true, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "hosts " << (c.hosts ? int(*c.hosts) : -1) << " tutorial " << c.tutorial);
        // The hooks hold `c` by reference, which works because the array outlives the loop and
        // each round replaces them.
        TutorialMapPlacement::hostsTheGame = [&c] { return c.hosts; };
        TutorialMapPlacement::isTutorialMap = [&c] { return c.tutorial; };
        PlaceTutorialMapObjects(*engine.scenes().GetActiveScene());
        auto* placement = engine.scenes().FindFirstObjectOfType<TutorialMapPlacement>();
        ASSERT_NE(placement, nullptr);
        // Stops as soon as the placement is done. The case with no answer runs all 200 frames,
        // which is what shows that it keeps waiting.
        for (int i = 0; i < 200 && !placement->Done(); ++i) engine.RunFrame();
        // A refusal counts as done too, so this follows whether there was an answer, not what the
        // answer was.
        EXPECT_EQ(placement->Done(), c.hosts.has_value()) << "waits for the runner";
        EXPECT_EQ(placement->Placed() != nullptr, c.placed);
        if (c.placed) {
            EXPECT_NE(placement->Placed()->GetComponent<TutorialManager>(), nullptr);
            // Further frames give Update the chance to place a second manager, which `_done` must
            // prevent.
            engine.RunFrames(3);
            EXPECT_EQ(engine.scenes().FindObjectsOfType<TutorialManager>().size(), 1u) << "placed once";
            // The one counted is the component added to "Round" above; placing the mission control
            // as well would raise the count.
            EXPECT_EQ(engine.scenes().FindObjectsOfType<Missions::MissionManager>().size(), 1u)
                << "the round's own mission manager stays alone";
            // Update places the manager even when the tree fails to load, so the checks above
            // would not notice a missing tree.
            EXPECT_NE(loom::bt::TreeAssetLibrary::Instance().Find("TrainingDummy"), nullptr)
                << "the training dummy's tree is loaded before its lessons";
        }
        // Removes the placement but not the manager it placed. Only the last case places one, so
        // the count of 1 holds; a case added after it would start with that manager still in the
        // scene.
        loom::Object::Destroy(placement->gameObject());
        engine.RunFrame();
    }
    // The hooks are static and outlive the test, so they are cleared to let later placements ask
    // the real game context and spawner again.
    TutorialMapPlacement::hostsTheGame = nullptr;
    TutorialMapPlacement::isTutorialMap = nullptr;
    // `content` is a local of this test, so the global pointer to it must be gone before it is
    // destroyed.
    MyAddressables::AddressablesManager::SetContentSystem(nullptr);
}

}  // namespace
}  // namespace Quillmoor
