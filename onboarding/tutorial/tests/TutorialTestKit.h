/*
 * Starts one hosted peer, spawns a player wired with just enough components, and turns what the
 * tutorials do into lists of strings that tests can compare. Weapon calls land in the recording
 * controller, dialogue answers in one list and hub events in another. SetUp works in a fixed
 * order: templates, shared objects, dialogue, player, then the event log. Tests drain the logs
 * with the Take methods, and TearDown detaches everything that was hung on static pointers or on
 * the hub.
 */
#pragma once
// A host peer with a local player whose weapons are recorded, the round's
// dialogue system with a recorder of the player's "Common" answers, and the
// hub events of the tutorials in the order they were published.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/CharacterEvents.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/NetworkGear.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/ui/ViewHelper.h"
#include "missions/DialogueBridges.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::TutorialTesting {

using Agents::testing::DevicesFixture;

// Takes the place of the player's weapon controller and writes each equipping call as text, such
// as "primary 11024@4" for weapon 11024 at level 4. Order is kept, so tests can also check that
// "default" follows the new primary.
class RecordingWeapons final : public loom::Component, public Agents::IAgentWeaponController {
public:
    LOOM_COMPONENT(RecordingWeapons)
    std::vector<std::string> calls;
    // Public so that a test can set the held weapon without leaving an entry in calls.
    Core::Weapons::NetworkGear primary;
    void Network_SetNewPrimaryWeaponAndMainSkill(uint16_t id, uint8_t level) override {
        calls.push_back("primary " + std::to_string(id) + "@" + std::to_string(level));
        // Stored as well as logged, so code that asks for the primary weapon afterwards sees the
        // new id and level.
        primary = Core::Weapons::NetworkGear::Create(id, level);
    }
    void Network_SetPrimaryWeaponAsDefaultAndActiveWeapon() override { calls.push_back("default"); }
    void Network_SetNewAugmentSkillWeaponAndAugmentSkill(uint16_t id, uint8_t level) override {
        calls.push_back("augment " + std::to_string(id) + "@" + std::to_string(level));
    }
    Core::Weapons::NetworkGear Network_PrimaryWeapon() const override { return primary; }
    // Stays empty even after an augment weapon was set: that call is only logged, so tests check
    // it through calls.
    Core::Weapons::NetworkGear Network_AugmentSkillWeapon() const override { return {}; }
    // Disable sources are ignored and not logged, so they cannot disturb a comparison of calls.
    void AddDisableSource(uint8_t) override {}
    void RemoveDisableSource(uint8_t) override {}
};

inline constexpr const char* kTutorialPlayer = "TutorialTest.Player";
inline constexpr const char* kPlayerManager = "TutorialTest.PlayerManager";

inline void RegisterPlayerTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Registration outlasts a single test, while SetUp runs for each. The player template is
    // registered last, so finding it means the manager's is there too.
    if (registry.Has(kTutorialPlayer)) return;
    registry.Register(kPlayerManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::PlayerManager>();
    });
    registry.Register(kTutorialPlayer, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::AgentDirection>();
        root.AddComponent<Agents::AgentFSM>();
        auto* agent = root.AddComponent<Agents::PlayerAgent>();
        auto* fsm = root.GetComponent<Agents::AgentFSM>();
        // The agent and its state machine refer to each other, so both must exist before either
        // link is set.
        agent->SetAgentFSM(fsm);
        fsm->SetAgent(agent);
        fsm->SetAgentDirection(root.GetComponent<Agents::AgentDirection>());
        // Only the weapon controller is given. The other four are null, so a test on this player
        // must not take a path that needs one of them.
        agent->SetControllers(root.AddComponent<RecordingWeapons>(), nullptr, nullptr, nullptr, nullptr);
        auto* buffs = root.AddComponent<CharacterBuffController>();
        buffs->isPlayer = true;
        agent->SetCharacterBuffController(buffs);
    });
}

// Base of the tutorial tests. It is itself the dialogue listener, so it must be taken off the
// message system before it goes.
struct TutorialFixture : DevicesFixture, loom::dialogue::IMessageHandler {
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    Agents::PlayerAgent* player = nullptr;
    std::vector<std::string> answers;  // the "Common" parameters, in order
    std::vector<std::string> events;   // the tutorial hub events, in order
    TokenList tokens;
    // Starts true and can only turn false, so it also reads true when no answer has come at all.
    bool answersFromPlayer = true;  // every answer came from the player's transform

    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        answers.push_back(args.parameter);
        // Identity is judged by the transform of the sending object, not by a name, so a message
        // sent under a plain name does not count as the player's.
        if (args.sender.object.Get() != player->transform()) answersFromPlayer = false;
    }

    void SetUp() override {
        // Comes before the spawns because they look the templates up by name.
        RegisterPlayerTemplates();
        StartPeers({loom::net::GameMode::Host});
        Spawn(0, Agents::testing::kGlobal);
        Spawn(0, kPlayerManager);
        // Lets the shared objects start up before the player, who is spawned into their world.
        devices->RunFrames(2);
        auto in = devices->Enter(0);
        dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        Missions::DialogueSystemUtilities::Manager = dialogue.get();
        // The handler reads player, so no "Common" message may be sent until the spawn below has
        // assigned it.
        dialogue->messages().AddListener(this, "Common");
        player =
            peers[0]
                .runner
                ->Spawn(kTutorialPlayer, {}, loom::Quaternion::identity(), peers[0].runner->localPlayer())
                ->gameObject()
                ->GetComponent<Agents::PlayerAgent>();
        ViewHelper::messageHub = &Hub();
        // Called once the player exists, so events published during the spawn are not logged.
        // Those of the two frames that follow are, which is why tests empty the log before they
        // compare it.
        Record();
        devices->RunFrames(2);
        if (Agents::IHealth* health = player->GetHealth()) {
            // A round maximum that expected values are worked out from: a tenth of it is 60.
            health->Network_SetBaseMaxHP(600);
            health->Network_SetCurrentHP(600);
        }
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        // The hub may already be gone, hence the check. The list also holds the tokens that tests
        // added themselves, so their handlers are released here too.
        if (auto* hub = MessageHubSingleton::Instance()) hub->GetMessageHub().Unsubscribe(tokens);
        dialogue->messages().RemoveListener(this);
        Missions::DialogueSystemUtilities::Manager = nullptr;
        ViewHelper::messageHub = nullptr;
    }

    // Dereferences the instance unchecked, so it may be used only while the hub object exists.
    IMessageHub& Hub() { return MessageHubSingleton::Instance()->GetMessageHub(); }
    RecordingWeapons* Weapons() { return player->gameObject()->GetComponent<RecordingWeapons>(); }
    void Quest(const char* message, const char* parameter) {
        dialogue->messages().Send("Quest", message, parameter);
    }
    // Returns the log and leaves it empty, so each call gives only what happened since the one
    // before.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
    std::vector<std::string> TakeAnswers() { return std::exchange(answers, {}); }

private:
    template <class E>
    void Note(const char* name) {
        // Only the pointer to the name is captured, so callers must pass string literals. The
        // event's contents are dropped: a test that needs them subscribes itself.
        tokens.push_back(Hub().Subscribe<E>([this, name] { events.push_back(name); }));
    }
    // The labels are written by hand and do not always follow the type:
    // DisplayGameTopLeftPanelEvent is logged as "DisplayTopLeftPanel". Expectations must use the
    // label. An event without a line here never appears in the log.
    void Record() {
        Note<ServerPauseEnemySpawnEvent>("ServerPauseEnemySpawn");
        Note<TutorialShowMapEvent>("ShowMap");
        Note<TutorialClickedJoystickButNotMovingEvent>("ClickedJoystickButNotMoving");
        Note<TutorialMoveEvent>("Move");
        Note<TutorialDashEvent>("Dash");
        Note<TutorialShowDashButtonEvent>("ShowDashButton");
        Note<DisplayGameTopLeftPanelEvent>("DisplayTopLeftPanel");
        Note<TutorialOpenMinimapEvent>("OpenMinimap");
        Note<TutorialShowShootButtonEvent>("ShowShootButton");
        Note<TutorialSpawnDummyEvent>("SpawnDummy");
        Note<TutorialShootDummyEvent>("ShootDummy");
        Note<ShowShootMovementDecreaseEvent>("ShowShootMovementDecrease");
        Note<TutorialFirstShootEvent>("FirstShoot");
        Note<ShowSelectOutfitPanel>("ShowSelectOutfitPanel");
        Note<TutorialShowEnergyBarEvent>("ShowEnergyBar");
        Note<TutorialSelectedOutfitEvent>("SelectedOutfit");
        Note<TutorialShowSkillButton1Event>("ShowSkillButton1");
        Note<ShowSkillHintEvent>("ShowSkillHint");
        Note<Agents::ServerAddSpawnEnemyToQueueEvent>("AddSpawnEnemyToQueue");
        Note<TutorialShowHpEvent>("ShowHp");
        Note<TutorialUseSkillEvent>("UseSkill");
        Note<TutorialExtractCropEvent>("ExtractCrop");
        Note<SetPortalIndicatorEvent>("SetPortalIndicator");
        Note<TutorialShowUseitemButtonEvent>("ShowUseItemButton");
        Note<TutorialConsumeCropEvent>("ConsumeCrop");
        Note<TutorialCollectVelkStonesEvent>("CollectVelkStones");
        Note<TutorialGoToDestinationEvent>("GoToDestination");
        Note<CreateExitPortalAtPositionEvent>("CreateExitPortal");
        Note<TutorialReachPortalEvent>("ReachPortal");
        Note<TutorialPlayerDeadEvent>("PlayerDead");
        Note<CompleteTeleportTransitionEvent>("CompleteTeleportTransition");
        Note<ServerPauseGameEvent>("ServerPauseGame");
        Note<ShowWeaponOptionsEvent>("ShowWeaponOptions");
        Note<HideWeaponOptionsEvent>("HideWeaponOptions");
    }
};

}  // namespace Quillmoor::TutorialTesting
