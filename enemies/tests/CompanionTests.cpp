// The companions that never attack and the cats no player drives, on a
// host: the Timido's hides by hits, the extraction drone's one win, the
// companion cat's trigger and its teleport back to its target.

#include <fstream>
#include <sstream>

#include "EnemyTestKit.h"
#include "agents/player/ActionControllers.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/attacks/NpcCompanionAttacks.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NetNPCManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TreeAsset.h"
#include "platform/dialogue/DialogueManager.h"

namespace Quillmoor::Enemies::testing {
namespace {

// The names the four templates are registered under; the tests spawn by these names alone, so
// nothing here depends on the shipped characters' own templates.
constexpr const char* kTimido = "EnemiesTest.Timido";
constexpr const char* kDrone = "EnemiesTest.Drone";
constexpr const char* kCat = "EnemiesTest.CompanionCat";
constexpr const char* kHubCat = "EnemiesTest.HubCat";

// Stands in for the hub cat's emote controller and counts the calls. The test keeps it on its
// stack and despawns the cat before it goes out of scope, since the cat holds only its address.
struct CountingEmotes final : IEmoteController {
    int shown = 0;
    void ShowRandomEmote() override { ++shown; }
};

// What the cat's weapon was asked, in order.
class RecordingTrigger final : public loom::Component, public Agents::IWeaponTriggerController {
public:
    LOOM_COMPONENT(RecordingTrigger)
    std::vector<std::string> calls;
    // Press, hold and release each leave their own word, so a test can compare the whole sequence,
    // repeats included. The remaining overrides leave no trace in the list.
    void Network_OnPrimaryFirePressed() override { calls.push_back("press"); }
    void Network_OnPrimaryFireHeld() override { calls.push_back("hold"); }
    void Network_OnPrimaryFireReleased() override { calls.push_back("release"); }
    void Network_OnShootDisabled() override {}
    std::optional<uint16_t> Network_PrimaryWeaponID() const override { return std::nullopt; }
    bool IsInWindupState() const override { return false; }
    void Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon() override {}
};

struct Messages final : loom::dialogue::IMessageHandler {
    std::vector<std::string> seen;
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        // Joins message and parameter with one space: message "Common" with parameter "WinGame" is
        // kept as "Common WinGame", the form the tests compare with.
        seen.push_back(args.message + " " + args.parameter);
    }
};

// Built on the first call and kept for the life of the program, because the templates store its
// address. The Timido and the drone share it, which is why the drone's follow message names
// NPC_Timido too.
NPCProfile& Profile() {
    static NPCProfile profile = [] {
        NPCProfile p;
        p.NpcId = "NPC_Timido";
        return p;
    }();
    return profile;
}

// What every companion below has in common; each template adds its own attack on top. `variables`
// is a piece of JSON that continues a list, so it starts with a comma, or is empty when the tree
// needs no more variables.
void BaseCharacter(loom::GameObject& root, const std::string& tree, const std::string& variables) {
    root.AddComponent<loom::net::NetworkObject>();
    root.AddComponent<CharacterHealth>();
    root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(tree, variables));
    root.AddComponent<CharacterBehavior>();
    root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
        Agents::ShippedFaction(Agents::EDesignTimeFaction::FriendlyNPCs));
    root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
}

void RegisterCompanionTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry outlives a single test while SetUp runs before each one. The four are
    // registered together, so finding the first means that all are there; a template added below
    // is covered by the same check.
    if (registry.Has(kTimido)) return;
    registry.Register(kTimido, [](loom::GameObject& root) {
        BaseCharacter(root, "Timido",
                      R"(, {"name": "IsHiding", "type": "Bool"}, {"name": "IsInEscapeZone", "type": "Bool"},
                         {"name": "FollowingTarget", "type": "GameObject"})");
        root.AddComponent<CharacterInteractable>();
        root.AddComponent<TimidoCharacterAttack>();
        root.AddComponent<NPC>()->_npcProfile = &Profile();
    });
    registry.Register(kDrone, [](loom::GameObject& root) {
        BaseCharacter(root, "Drone", "");
        // The bar is a child of the drone's own object, so every spawned drone has one of its own
        // to show and fill.
        root.AddComponent<ExtractionDroneAttack>()->_loadingBarGroup = loom::GameObject::Create("Bar", &root);
        root.AddComponent<NPC>()->_npcProfile = &Profile();
    });
    registry.Register(kCat, [](loom::GameObject& root) {
        // FollowingTarget has to be among the tree's variables: the teleport case sets it by name
        // and asserts that this succeeds.
        BaseCharacter(root, "Cat", R"(, {"name": "FollowingTarget", "type": "GameObject"})");
        root.AddComponent<RecordingTrigger>();
        root.AddComponent<CatCharacterAttack>()->_setupDialogActor = false;
    });
    registry.Register(kHubCat, [](loom::GameObject& root) {
        BaseCharacter(root, "HubCat", "");
        // The radius the hub cat test measures against: with the cat at x = 0, an emote at x = 3.5
        // is too far and one at x = 2 is near.
        root.AddComponent<SimpleCatCharacterAttack>()->_emoteDetectionRadius = 3.0f;
    });
}

// One host with the companions' templates and a dialogue manager that records what is sent. Device
// 0 is entered only for the length of a block or helper, and frames are run outside of it, so a
// test must not call RunFrames or RunTicks from within Host.
struct Companions : DevicesFixture {
    loom::dialogue::DialogueManager dialogue;
    Messages messages;

    void SetUp() override {
        beforeStart = [](size_t, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&EnemyAssets::Shared());
        };
        RegisterEnemyTemplate();
        RegisterCompanionTemplates();
        StartPeers({loom::net::GameMode::Host});
        Spawn(0, kGlobal);
        devices->RunFrames(10);
        auto in = devices->Enter(0);
        // A static pointer to this fixture's member: TearDown has to clear it, or the next test
        // would start with the address of a destroyed manager.
        NpcDialogue::Manager = &dialogue;
        // Only these three messages are recorded; one of another name would not show up in `seen`.
        for (const char* m : {"Common", "Follow", "Unfollow"}) dialogue.messages().AddListener(&messages, m);
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        // The NPC manager's state is static as well and would carry over into the next test. Both
        // are cleared while the device still exists and is entered.
        NetNPCManager::Reset();
        NpcDialogue::Manager = nullptr;
        devices.reset();
    }
    CharacterAgent* SpawnAt(const char* name, loom::Vector3 at) {
        auto in = devices->Enter(0);
        auto data = std::make_shared<Agents::AgentSpawnData>();
        data->WithSpawnPosition(at);
        return Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(name, data);
    }
    template <class F>
    void Host(F&& body) {
        auto in = devices->Enter(0);
        body();
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    // Runs frames until the host's tick has moved on by `ticks`, as a frame need not be exactly
    // one tick. The cap keeps a host that stands still from hanging the test: for 60 ticks it
    // gives up after 610 frames, without reporting it.
    void RunTicks(int32_t ticks) {
        const int32_t until = Tick() + ticks;
        for (int f = 0; f < 10 * ticks + 10 && Tick() < until; ++f) devices->RunFrame();
    }
};

TEST_F(Companions, TheTimidoHidesOnTheFifthHitThenAfterSixMoreAndHitsDuringAHideProlongIt) {
    CharacterAgent* agent = SpawnAt(kTimido, {0.0f, 0.0f, 2.0f});
    ASSERT_NE(agent, nullptr);
    devices->RunFrames(5);
    auto* timido = agent->gameObject()->GetComponent<TimidoCharacterAttack>();
    auto* npc = agent->gameObject()->GetComponent<NPC>();
    Core::Projectiles::DamageActionData hit = Hit(1);
    Host([&] {
        EXPECT_TRUE(timido->IsHiding()) << "spawned hidden";
        timido->OnEnterHitbox(hit);
        EXPECT_EQ(timido->ReceivedDamagedCount(), 0) << "nobody leads it: hits count for nothing";
        npc->Network_FollowPlayer(true);
        EXPECT_FALSE(timido->IsHiding()) << "being led brings it out";
    });
    // Gives hits until the Timido hides and returns how many it took. The limit of 20 ends the
    // loop if it never hides, and the count then fails the expectation. All hits fall within one
    // tick.
    auto hitUntilHidden = [&] {
        int hits = 0;
        Host([&] {
            while (!timido->IsHiding() && hits < 20) {
                timido->OnEnterHitbox(hit);
                ++hits;
            }
        });
        return hits;
    };
    EXPECT_EQ(hitUntilHidden(), 5);
    int32_t firstEnd = 0;
    Host([&] {
        EXPECT_TRUE(timido->IsHideTimerRunning());
        // The tick at which the first hide began; the last check of the hide measures from here.
        firstEnd = peers[0].runner->tick();
    });
    RunTicks(60);
    Host([&] {
        EXPECT_TRUE(timido->IsHiding());
        timido->OnEnterHitbox(hit);  // prolongs the hide to 5 s from now
    });
    // 60 + 270 = 330 ticks after the hide began, past the 300 of its first 5 s, but only 270 after
    // the second hit. Still hiding therefore means that the hit restarted the time.
    RunTicks(5 * 60 - 30);
    Host([&] { EXPECT_TRUE(timido->IsHiding()) << "the second hit restarted the timer"; });
    // Now 330 ticks after the second hit, past its 300.
    RunTicks(60);
    Host([&] { EXPECT_FALSE(timido->IsHiding()) << "out again when the time passed without hits"; });
    EXPECT_GT(Tick(), firstEnd + 5 * 60);
    // From 5 the count goes to 0 and then up to 5 again, six hits in all. The hit given during the
    // hide is not among them, or fewer would do.
    EXPECT_EQ(hitUntilHidden(), 6) << "the count runs on from 5 through 0";

    // Near the escape zone it stops being led and comes out.
    Host([&] {
        timido->Unhide();
        // A zone of another name must leave it led, so that the next event is what ends the
        // following.
        agent->OnCloseToZone.Raise(std::string("SomeZone"));
        EXPECT_TRUE(NetNPCManager::IsFollowingPlayer(npc));
        agent->OnCloseToZone.Raise(std::string(TimidoCharacterAttack::ESCAPE_ZONE));
        EXPECT_FALSE(NetNPCManager::IsFollowingPlayer(npc));
        EXPECT_FALSE(timido->IsHiding());
    });
}

TEST_F(Companions, TheDroneFillsItsBarAndWinsOnceAfterItsActivation) {
    CharacterAgent* agent = SpawnAt(kDrone, {0.0f, 0.0f, 2.0f});
    ASSERT_NE(agent, nullptr);
    devices->RunFrames(5);
    auto* drone = agent->gameObject()->GetComponent<ExtractionDroneAttack>();
    Host([&] {
        EXPECT_EQ(drone->State(), ExtractionDroneAttack::DroneState::Normal);
        EXPECT_EQ(messages.seen, std::vector<std::string>{"Follow NPC_Timido"})
            << "it follows from the spawn";
        MessageHubSingleton::Instance()->Publish(ActivateExtractionDroneEvent{});
    });
    // About half of the fill: 90 ticks for 0.5 makes some 180 for the whole bar. The tolerance of
    // 0.03 is about five ticks, which takes in the two extra ones.
    RunTicks(2 + 90);
    Host([&] {
        EXPECT_EQ(drone->State(), ExtractionDroneAttack::DroneState::Activating);
        EXPECT_NEAR(drone->_loadingBarFill, 0.5f, 0.03f);
        EXPECT_TRUE(drone->IsLoadingBarShown());
        EXPECT_FALSE(NetNPCManager::IsFollowingPlayer(agent->gameObject()->GetComponent<NPC>()));
        // Activating again changes nothing.
        MessageHubSingleton::Instance()->Publish(ActivateExtractionDroneEvent{});
    });
    // 192 ticks since the first activation, enough to fill the bar. Had the second activation
    // started it over, it would be only a little past half now.
    RunTicks(100);
    Host([&] {
        EXPECT_EQ(drone->State(), ExtractionDroneAttack::DroneState::Activated);
        EXPECT_FLOAT_EQ(drone->_loadingBarFill, 1.0f);
        MessageHubSingleton::Instance()->Publish(ActivateExtractionDroneEvent{});
    });
    // Longer than a whole fill, so a restart by the third activation would have brought a second
    // win message by the end.
    RunTicks(300);
    Host([&] {
        EXPECT_EQ(drone->State(), ExtractionDroneAttack::DroneState::Activated);
        EXPECT_EQ(std::count(messages.seen.begin(), messages.seen.end(), "Common WinGame"), 1)
            << "an activation outside Normal restarts nothing";
    });
}

TEST_F(Companions, TheCompanionCatPressesHoldsAndReleasesOnceAndIsBroughtBackFromSevenUnits) {
    CharacterAgent* agent = SpawnAt(kCat, {0.0f, 0.0f, 2.0f});
    ASSERT_NE(agent, nullptr);
    devices->RunFrames(3);
    auto* cat = agent->gameObject()->GetComponent<CatCharacterAttack>();
    auto* trigger = agent->gameObject()->GetComponent<RecordingTrigger>();
    Host([&] { cat->Server_InvokeAction(CatCharacterAttack::Variables::INPUT_STATE_SHOOT); });
    RunTicks(3);
    Host([&] { cat->Server_InvokeAction(CatCharacterAttack::Variables::INPUT_STATE_IDLE); });
    RunTicks(3);
    Host([&] { cat->Server_InvokeAction(CatCharacterAttack::Variables::INPUT_STATE_SHOOT); });
    RunTicks(1);
    Host([&] {
        // Three ticks of shooting give one press and two holds, three idle ticks give a single
        // release, and shooting again starts with a new press.
        EXPECT_EQ(trigger->calls, (std::vector<std::string>{"press", "hold", "hold", "release", "press"}));
        cat->Server_InvokeAction("Dance");
        EXPECT_EQ(cat->InputState(), ECatInputState::Shoot) << "other names are ignored";
        EXPECT_EQ(cat->Server_CheckString("Anything"), "");
    });

    // The following check runs every 5 s; at 7.0 units the cat is brought
    // to its target and set idle, at 6.99 it stays.
    struct Case {
        float distance;
        bool teleported;
    };
    // Each case has a fresh cat. The target differs from it in x only, so the distance is exactly
    // the case's number, on and just below the limit.
    for (const Case& c : {Case{7.0f, true}, Case{6.99f, false}}) {
        CharacterAgent* follower = SpawnAt(kCat, {0.0f, 0.0f, 2.0f});
        auto* target = loom::GameObject::Create("Target", peers[0].scene);
        Host([&] {
            target->transform()->SetPosition({c.distance, 0.0f, 2.0f});
            auto* behavior = follower->gameObject()->GetComponent<CharacterBehavior>();
            ASSERT_TRUE(behavior->Server_TrySetVariable(CatCharacterAttack::Variables::FOLLOWING_TARGET,
                                                        loom::Handle<loom::GameObject>(target)));
            // Set to shoot first, so that being idle afterwards can only come from the teleport.
            follower->gameObject()->GetComponent<CatCharacterAttack>()->Server_InvokeAction(
                CatCharacterAttack::Variables::INPUT_STATE_SHOOT);
        });
        // The 7.0 case shows that a fresh cat's check falls within these two ticks, which is what
        // gives the 6.99 case its meaning: there the check ran and left the cat alone.
        RunTicks(2);
        Host([&] {
            const loom::Vector3 p = follower->transform()->position();
            // Compared exactly, as the cat is put on the target's very spot; the equality must
            // hold in one case and fail in the other.
            EXPECT_EQ(p.x == c.distance, c.teleported) << c.distance;
            EXPECT_EQ(follower->gameObject()->GetComponent<CatCharacterAttack>()->InputState() ==
                          ECatInputState::Idle,
                      c.teleported)
                << c.distance;
        });
    }
}

TEST_F(Companions, AHubCatAnswersNearEmotesAfterASecondAndItsDespawnStopsEveryPendingAnswer) {
    CountingEmotes emotes;
    CharacterAgent* agent = SpawnAt(kHubCat, {0.0f, 0.0f, 2.0f});
    ASSERT_NE(agent, nullptr);
    devices->RunFrames(3);
    auto* cat = agent->gameObject()->GetComponent<SimpleCatCharacterAttack>();
    auto emote = [](loom::Vector3 at) {
        ShowEmoteEvent e;
        e.StickerName = "Wave";
        e.PlayerPosition = at;
        MessageHubSingleton::Instance()->Publish(e);
    };
    Host([&] {
        cat->_emoteController = &emotes;
        emote({3.5f, 0.0f, 2.0f});
        EXPECT_EQ(cat->PendingEmotes(), 0u) << "beyond the radius";
        emote({2.0f, 0.0f, 2.0f});
    });
    // A second and a half, so the one accepted answer has come. The emote beyond the radius would
    // have made it two.
    RunTicks(90);
    Host([&] {
        EXPECT_EQ(emotes.shown, 1) << "answered after a second";
        emote({1.0f, 0.0f, 2.0f});
        emote({1.0f, 1.0f, 2.0f});
        EXPECT_EQ(cat->PendingEmotes(), 2u);
        cat->Network_OverrideLookDirection({0.0f, 1.0f});
    });
    // Far less than the second an answer takes, so both are still pending when the cat is
    // despawned.
    RunTicks(2);
    Host([&] {
        EXPECT_EQ(cat->LookDirection(), (loom::Vector2{0.0f, 1.0f}))
            << "the override is applied in the next tick";
        peers[0].runner->Despawn(agent->object());
    });
    // Past the time both answers were due. The cat is gone by now, so only the counter is looked
    // at.
    RunTicks(90);
    EXPECT_EQ(emotes.shown, 1) << "both pending answers died with the cat";
}

TEST(CompanionContent, TheShippedCompanionCatTreeLoadsWithTheGameTasks) {
    // Needed before the load, since the shipped tree names the game's own tasks and the loader has
    // to know them.
    BehaviorTree::RegisterEnemyTasks();
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Behaviors/CompanionCat.json");
    std::stringstream text;
    // A file that cannot be opened gives no text rather than an error here; the assertion on the
    // load is where it would show.
    text << in.rdbuf();
    auto load = loom::bt::TreeAsset::FromString(text.str());
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.asset->name(), "CompanionCat");
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
