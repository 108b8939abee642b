// The tutorials' stands: the first map's equipment stand (the paused offer of
// its one weapon, then only what differs changes and the quest always hears
// "EquipOutfit"), the warrior figure's steps, and the training room's hero and
// weapon stands with the starting equipment.

#include <gtest/gtest.h>

#include "agents/player/InteractPrompts.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/buffs/Effects.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "home/appearance/PlayerMirelData.h"
#include "missions/NetGameManager.h"
#include "missions/QuestCompleteScripts.h"
#include "onboarding/tutorial/TrainingRoom.h"
#include "onboarding/tutorial/TutorialLoadout.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "onboarding/tutorial/tests/TutorialTestKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/widgets/Button.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor::TutorialTesting {
namespace {

// Both names are keys in the template registry. kMirelStand is also the template named in the
// room's pick list, so the name registered and the name listed have to stay the same.
inline constexpr const char* kMirelStand = "TutorialTest.MirelStand";
inline constexpr const char* kRoom = "TutorialTest.TrainingRoom";

// Two heroes, two weapons and a look component that counts its changes. Wear and Hold set the
// starting state of a case and then clear the records, so what a test reads afterwards was caused
// by the stand alone.
struct Stands : TutorialFixture {
    CatCharacterSO blue, red;
    BaseWeaponSO rifle, hammer;
    Home::PlayerMirelData* looks = nullptr;
    int lookChanges = 0;

    void SetUp() override {
        // Has to come first: it creates the player that the look component is parented to below.
        TutorialFixture::SetUp();
        auto in = devices->Enter(0);
        blue.id = 3;
        // B is the only display field the tests read back, through Wearing, so each hero needs a
        // value of its own here.
        blue._catDisplayData.B = "B_blue";
        red.id = 4;
        red._catDisplayData.B = "B_red";
        rifle.baseWeaponID = 11024;
        hammer.baseWeaponID = 11048;
        looks = loom::GameObject::Create("Cat", player->gameObject())->AddComponent<Home::PlayerMirelData>();
        // Counts every raised change, also one that sets the look already worn. That is how a
        // needless change shows up, since Wearing would return the same string before and after
        // it.
        looks->OnSetCatDisplay.Connect([this](std::function<void()>) { ++lookChanges; });
    }
    void Wear(const CatCharacterSO& hero) {
        looks->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(hero.CatDisplayData()), {});
        // Reset after the set, not before, so that putting on the starting look is not counted as
        // the stand's doing.
        lookChanges = 0;
    }
    void Hold(const BaseWeaponSO& weapon, uint8_t level) {
        // Written straight into the recorder's field instead of through its Network_ method, so
        // the starting weapon leaves no entry in calls. The clear drops the entries of the case
        // before.
        Weapons()->primary =
            Core::Weapons::NetworkGear::Create(static_cast<uint16_t>(weapon.baseWeaponID), level);
        Weapons()->calls.clear();
    }
    // Returns an empty string while no display data has been set, so a comparison fails instead of
    // dereferencing null.
    std::string Wearing() { return looks->DisplayData() ? looks->DisplayData()->B : ""; }
    // Adds a further child to the player on each call, and the earlier ones stay. The tag is what
    // the triggers tell feet from body by.
    loom::physics::Collider2D* Feet(const char* tag) {
        auto* feet = loom::GameObject::Create("Feet", player->gameObject());
        feet->SetTag(tag);
        return feet->AddComponent<loom::physics::CircleCollider2D>();
    }
};

// Runs the page's whole exchange for each case without any interface: the published offer is
// caught, checked, and answered by calling its own OnSelected.
TEST_F(Stands, TheEquipmentStandOffersItsWeaponPausedAndChangesOnlyWhatDiffers) {
    auto in = devices->Enter(0);
    auto* stand = loom::GameObject::Create("Stand")->AddComponent<TutorialEquipWeaponOutfit>();
    stand->_catSO = &blue;
    stand->_weaponSO = &rifle;
    std::vector<ShowWeaponOptionsEvent> offers;
    std::vector<bool> pauses;
    // The handlers write to locals of this test, but the tokens are released only in TearDown, so
    // neither event may be published once the body has ended.
    tokens.push_back(Hub().Subscribe<ShowWeaponOptionsEvent>(
        [&](const ShowWeaponOptionsEvent& e) { offers.push_back(e); }));
    tokens.push_back(Hub().Subscribe<ServerPauseGameEvent>([&](const ServerPauseGameEvent& e) {
        // Checked for the resume as well as the pause, so both have to name the same source.
        EXPECT_EQ(e.PauseSource, EPauseSource::WaveEvent);
        pauses.push_back(e.IsPause);
    }));
    struct Case {
        const char* name;
        const CatCharacterSO* wearing;
        const BaseWeaponSO* holding;
        int lookChanges;
        std::vector<std::string> weaponCalls;
    };
    // The stand holds blue and the rifle. Starting from red and the hammer, one look change and
    // "primary 11024@0" followed by "default" are expected; starting from blue and the rifle,
    // nothing. The level is 0 although the replaced weapon had 3 and the offer shows 1: this stand
    // does not carry the old level over.
    const Case cases[] = {
        {"both differ", &red, &hammer, 1, {"primary 11024@0", "default"}},
        {"same look", &blue, &hammer, 0, {"primary 11024@0", "default"}},
        {"same weapon", &red, &rifle, 1, {}},
        {"already dressed", &blue, &rifle, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wear(*c.wearing);
        Hold(*c.holding, 3);
        offers.clear();
        pauses.clear();
        // The result is dropped on purpose: this only empties the log, so the count at the end of
        // the case sees one page's events.
        TakeEvents();
        stand->ShowWeaponOptionPanel();
        ASSERT_EQ(offers.size(), 1u);
        const ShowWeaponOptionsEvent& offer = offers[0];
        ASSERT_EQ(offer.WeaponOptionPropsList.size(), 1u);
        EXPECT_EQ(offer.WeaponOptionPropsList[0].WeaponSO, &rifle);
        EXPECT_EQ(offer.WeaponOptionPropsList[0].UpgradeLevel, 1);
        EXPECT_TRUE(offer.WeaponOptionPropsList[0].Buffs.empty());
        EXPECT_FALSE(offer.PrimaryWeaponSlotProps.IsLocked);
        // With this slot locked and no button for keeping the old weapon, the primary slot is the
        // one way to answer the page.
        EXPECT_TRUE(offer.SecondaryWeaponSlotProps.IsLocked);
        EXPECT_FALSE(offer.ShowKeepExistingWeaponButton);
        EXPECT_TRUE(offer.ShowTutorialWithoutWaiting);
        EXPECT_EQ(pauses, std::vector<bool>{true}) << "paused while the page is open";
        // Opening the page must not advance the quest. The list is empty at this point because
        // TakeAnswers drained it in the case before.
        EXPECT_TRUE(answers.empty());

        // Does what a choice on the page does: the offered option is handed back to the callback
        // that came with the offer.
        offer.PrimaryWeaponSlotProps.OnSelected(offer.WeaponOptionPropsList[0]);
        EXPECT_EQ(lookChanges, c.lookChanges);
        EXPECT_EQ(Wearing(), "B_blue");
        EXPECT_EQ(Weapons()->calls, c.weaponCalls);
        // Expected in all four cases, also when neither look nor weapon changes. A quest waiting
        // for this message would otherwise hang for a player who is already dressed.
        EXPECT_EQ(TakeAnswers(), std::vector<std::string>{"EquipOutfit"});
        // The list was not cleared after the opening check, so it shows the pause and the resume
        // in order, each exactly once.
        EXPECT_EQ(pauses, (std::vector<bool>{true, false})) << "resumed once chosen";
        const auto events = TakeEvents();
        // Counted instead of comparing the whole log, which also holds the pause events and the
        // offer itself.
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string("HideWeaponOptions")), 1);
    }
    // One check covers all cases, because the flag is never set back to true once an answer has
    // come from elsewhere.
    EXPECT_TRUE(answersFromPlayer);
}

// Both counters run on through the two halves of the test, so the later expectations are totals:
// entering stays at 1 while leaving goes from 1 to 2.
TEST_F(Stands, TheWarriorReportsStepsOnAndOffAndTheExitNeedsNoLayerTest) {
    auto in = devices->Enter(0);
    int entered = 0, left = 0;
    tokens.push_back(Hub().Subscribe<OnWarriorCollidedEvent>([&] { ++entered; }));
    tokens.push_back(Hub().Subscribe<OnWarriorCollideExitEvent>([&] { ++left; }));
    auto* warrior = loom::GameObject::Create("Warrior")->AddComponent<TutorialWarrior>();
    loom::physics::Collider2D* feet = Feet("PlayerFeet");
    loom::physics::Collider2D* body = Feet("PlayerBody");
    // The body goes first and the totals are read only after all four calls, so a body that was
    // wrongly accepted would show as 2.
    warrior->OnTriggerEnter2D(body);
    warrior->OnTriggerEnter2D(feet);
    warrior->OnTriggerExit2D(body);
    warrior->OnTriggerExit2D(feet);
    EXPECT_EQ(entered, 1) << "without a collider of its own only the tag counts";
    EXPECT_EQ(left, 1);
    // A collider that touches nothing: entering is refused, leaving still reported.
    warrior->_collider2D = warrior->gameObject()->AddComponent<loom::physics::CircleCollider2D>();
    // The same feet were accepted above. The only thing changed is the warrior's own collider, so
    // the refusal comes from the contact test and not from the tag.
    warrior->OnTriggerEnter2D(feet);
    warrior->OnTriggerExit2D(feet);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 2);
}

// Needs no peers or player, only an engine and the interface root, so it stands outside the
// fixtures. The guard is followed through four states: untouched, pressed on the panel, lifted
// over it, and touched elsewhere.
TEST(ClickGuard, EngineButtonsReactOnlyWhileThePointerIsNotOnTheInterface) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* root = loom::ui::UIRoot::inst();
    auto panel = std::make_shared<loom::ui::UIGraph>();
    panel->SetName("Panel");
    // The panel is 200 by 200, which leaves the point (1000, 1000) used further down well outside
    // it.
    panel->SetSize(200, 200);
    panel->shape = loom::ui::ShapeType::Rect;
    root->AddChild(panel);
    auto* object = loom::GameObject::Create("Guarded");
    auto* guard = object->AddComponent<CheckEngineButtonClickable>();
    guard->Button = object->AddComponent<loom::render::Button>();
    guard->SimpleInteractUI = object->AddComponent<Agents::SimpleInteractUI>();
    // Its two fields are left unset, so every frame below also runs the check on a guard that has
    // neither a button nor a prompt.
    loom::GameObject::Create("Bare")->AddComponent<CheckEngineButtonClickable>();  // nothing to guard
    loom::ui::UIDriver driver(root);
    // The guard follows the pointer as frames run, so each change of touch needs a frame before
    // its effect can be read.
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(guard->Button->enabled());
    EXPECT_TRUE(guard->SimpleInteractUI->IsInteractable());
    ASSERT_TRUE(driver.TouchBegin("Panel"));
    engine.RunFrames(1, 0.1);
    EXPECT_FALSE(guard->Button->enabled());
    EXPECT_FALSE(guard->SimpleInteractUI->IsInteractable());
    driver.TouchEnd();
    engine.RunFrames(1, 0.1);
    EXPECT_FALSE(guard->Button->enabled()) << "lifted, the finger is still over the panel";
    root->TouchBegin({1000, 1000}, 0, 0);  // off the interface
    root->TouchEnd({1000, 1000}, 0);
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(guard->Button->enabled());
    EXPECT_TRUE(guard->SimpleInteractUI->IsInteractable());
    // The root was obtained from inst() and not made by this test, so the panel is taken off again
    // for whoever uses the root next.
    root->RemoveChild(panel.get());
}

// What the rounds' quest-complete scripts ask of the tutorial: the onboarding
// run of m00g002 puts cat 51's look and weapon 11048 on the local player, and
// the essential download counts as running only while its task is unfinished.
TEST_F(Stands, TheRoundScriptsHooksEquipTheOnboardingRunAndWatchTheEssentialDownload) {
    auto in = devices->Enter(0);
    CatCharacterSO fiftyOne;
    fiftyOne.id = TutorialLoadout::OnboardingRunCatId;
    fiftyOne._catDisplayData.B = "B_51";
    auto* agents = loom::GameObject::Create("AgentData", peers[0].scene)->AddComponent<AgentDataManager>();
    // Blue stands first in the list, so the hook has to find the hero by id: taking the first
    // entry would give "B_blue".
    agents->_localCatCharacterSOList = {&blue, &fiftyOne};
    TutorialLoadout::InstallQuestCompleteHooks();
    // Red and the rifle both differ from what the hook puts on, so look and weapon each have to
    // change for the checks to pass.
    Wear(red);
    Hold(rifle, 3);
    Missions::QuestCompleteHooks::initTutorialCatAndWeapon();
    EXPECT_EQ(Wearing(), "B_51");
    EXPECT_EQ(Weapons()->calls, (std::vector<std::string>{"primary 11048@0", "default"}));

    loom::TaskCompletionSource<bool> download;
    struct Case {
        const char* name;
        loom::Task<bool> task;
        bool running;
    };
    // A default-constructed task stands for a download that was never started and must read as not
    // running, just like a finished one.
    const Case cases[] = {{"none started", loom::Task<bool>(), false},
                          {"under way", download.GetTask(), true}};
    for (const Case& c : cases) {
        TutorialManager::SecretDownloadTask = c.task;
        EXPECT_EQ(Missions::QuestCompleteHooks::isEssentialDownloadRunning(), c.running) << c.name;
    }
    // The hook still watches this source's task, left in place by the last case, so completing it
    // has to turn the answer from true to false.
    download.TrySetResult(true);
    EXPECT_FALSE(Missions::QuestCompleteHooks::isEssentialDownloadRunning()) << "finished";
    // The task and the hooks are static and would outlast this test, so they are emptied for the
    // tests that follow.
    TutorialManager::SecretDownloadTask = loom::Task<bool>();
    Missions::QuestCompleteHooks::isEssentialDownloadRunning = nullptr;
    Missions::QuestCompleteHooks::completeOnboarding = nullptr;
    Missions::QuestCompleteHooks::initTutorialCatAndWeapon = nullptr;
}

// Adds a spawned training room to the heroes and weapons of Stands: red with the hammer as
// starting equipment, the rifle as augment weapon, and three stands.
struct TrainingRoom : Stands {
    TrainingRoomManager* room = nullptr;

    void SetUp() override {
        Stands::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is shared between tests and this runs for each of them. The two templates
        // are registered together, so looking for one is enough.
        if (!registry.Has(kMirelStand)) {
            registry.Register(kMirelStand,
                              [](loom::GameObject& root) { root.AddComponent<TutorialMirelOutfit>(); });
            registry.Register(kRoom, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<TrainingRoomManager>();
            });
        }
        auto in = devices->Enter(0);
        // The fields are filled in the spawn callback instead of after Spawn returns, so that the
        // room has its equipment and pick list when it sets itself up. The three picks become the
        // three stands the first test counts.
        room = peers[0]
                   .runner
                   ->Spawn(kRoom, {}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                           [this](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                               auto* r = object.gameObject()->GetComponent<TrainingRoomManager>();
                               r->_catCharacterSO = &red;
                               r->_primaryWeaponSO = &hammer;
                               r->_augmentSkillWeaponSO = &rifle;
                               r->_trainingDummy = Agents::testing::kCharacter;
                               r->_trainingDummySpawnPositions = {{1, 2, 2}, {3, 4, 2}};
                               r->_characterPickInfoList = {CharacterPickInfo(kMirelStand, {5, 0, 0}),
                                                            CharacterPickInfo(kMirelStand, {6, 0, 0}),
                                                            CharacterPickInfo(kMirelStand, {7, 0, 0})};
                           })
                   ->gameObject()
                   ->GetComponent<TrainingRoomManager>();
    }
};

TEST_F(TrainingRoom, TheRoomEquipsThePlayerBeforeTheTeleportAndEachStandSwapsOnlyWhatDiffers) {
    auto in = devices->Enter(0);
    ASSERT_EQ(room->Stands().size(), 3u);
    EXPECT_TRUE(room->Validate());
    Weapons()->calls.clear();
    // This one event triggers the starting equipment. The weapons come at level 0: the hammer as
    // primary, made the default, then the rifle as augment.
    Hub().Publish<Missions::NetGameManager_OnBeforeTeleportPlayers>();
    EXPECT_EQ(Weapons()->calls, (std::vector<std::string>{"primary 11048@0", "default", "augment 11024@0"}));
    EXPECT_EQ(Wearing(), "B_red");

    struct Case {
        const char* name;
        const CatCharacterSO* standHero;
        const BaseWeaponSO* standWeapon;
        int lookChanges;
        std::vector<std::string> weaponCalls;
    };
    // Each case starts from red and the hammer at level 4. A stand with blue and the rifle gives
    // one look change and "primary 11024@4": here the old level is kept, unlike at the first map's
    // stand. A missing hero or weapon leaves that half as it was.
    const Case cases[] = {
        {"a new hero and weapon", &blue, &rifle, 1, {"primary 11024@4", "default"}},
        {"the hero already shown", &red, &rifle, 0, {"primary 11024@4", "default"}},
        {"the weapon already held", &blue, &hammer, 1, {}},
        {"no hero", nullptr, &rifle, 0, {"primary 11024@4", "default"}},
        {"no weapon", &blue, nullptr, 1, {}},
    };
    TutorialMirelOutfit* stand = room->Stands()[1].Get();
    loom::physics::Collider2D* feet = Feet("PlayerFeet");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the case before. Without it the second case would start with the rifle already in
        // hand and record no calls.
        Wear(red);
        Hold(hammer, 4);
        stand->SetCatCharacterSO(c.standHero);
        stand->SetBaseWeaponSO(c.standWeapon);
        stand->OnTriggerEnter2D(feet);
        EXPECT_EQ(lookChanges, c.lookChanges);
        EXPECT_EQ(Weapons()->calls, c.weaponCalls) << "the new weapon keeps the replaced one's level";
    }
    Weapons()->calls.clear();
    stand->OnTriggerEnter2D(Feet("PlayerBody"));
    EXPECT_TRUE(Weapons()->calls.empty()) << "only the player's feet";
}

// The room's lower-bound buff, as the shipped one is made: put on before the
// teleport, it keeps the player's hit points at a tenth of the maximum
// however hard they are hit; without it the same blow kills.
TEST_F(TrainingRoom, TheLowerBoundBuffKeepsThePlayersHitPointsAboveItsBound) {
    auto in = devices->Enter(0);
    AgentDataManager* agents = AgentDataManager::Instance();
    // Remembers whether the manager was made here, since one that already existed must not be
    // destroyed at the end.
    const bool ownAgents = !agents;
    if (ownAgents) agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
    // The list is about to point at buffs that are locals of this test, so the old one is kept to
    // be put back before they go.
    const auto shippedBuffs = agents->_allBuffs;
    BuffData plain;
    plain._buffID = 1;
    plain.assetName = "DefaultBuff";
    ChangeCharacterStateEffectSO bound;
    bound.assetName = "MissionHealthLowerBoundState";
    bound._effectDuration = 3600.0f;
    bound._effectValueType = EEffectValueType::Boolean;
    bound._effectValues = {1};
    bound._targetBooleanCharacterState = Agents::EBooleanCharacterState::HealthLowerBound;
    BuffData lowerBound;
    lowerBound._buffID = 102;
    lowerBound.assetName = "MissionHealthLowerBound";
    lowerBound.SetEffects({&bound});
    agents->_allBuffs = {&plain, &lowerBound};
    Agents::IHealth* health = player->GetHealth();
    ASSERT_NE(health, nullptr);

    // The order matters: the pass without the buff ends with the player's hit points gone, so the
    // protected pass has to run first.
    for (const bool inTheRoom : {true, false}) {
        SCOPED_TRACE(inTheRoom ? "with the room's buff" : "without it");
        room->_healthLowerBoundBuff = inTheRoom ? &lowerBound : nullptr;
        Hub().Publish<Missions::NetGameManager_OnBeforeTeleportPlayers>();
        devices->RunFrames(2);
        // Both passes start from the full 600. The blow then asks for 600 - 6000 = -5400, far
        // below zero, so only the buff can account for the 60 left in the first pass.
        health->Network_SetCurrentHP(health->BaseMaxHP());
        // A blow of ten times the maximum: damage lands as the hit points less it.
        health->Network_SetCurrentHP(health->CurrentHP() - 10 * health->BaseMaxHP());
        devices->RunFrames(2);
        if (inTheRoom) {
            EXPECT_EQ(health->CurrentHP(), 60) << "a tenth of 600";
            EXPECT_FALSE(health->IsDead());
            // The buff is set to last 3600 seconds and would still protect the player in the
            // second pass, so it is taken off here.
            player->CharacterBuffController()->Network_TryRemoveBuff(lowerBound);
            devices->RunFrames(2);
        } else {
            // Accepts zero as well as a negative value, so the check does not depend on whether
            // hit points are cut off at zero.
            EXPECT_LE(health->CurrentHP(), 0);
        }
    }
    // Put back before the local buffs are destroyed, so that the manager keeps no pointers to
    // them.
    agents->_allBuffs = shippedBuffs;
    if (ownAgents) loom::Object::Destroy(agents->gameObject());
}

}  // namespace
}  // namespace Quillmoor::TutorialTesting
