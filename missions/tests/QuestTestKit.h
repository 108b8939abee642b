/*
 * Joins a real dialogue manager, journal, quest giver and hub so that a test can hand over a
 * quest, push messages at it and read what came of it. GiveQuest puts the quest in the journal and
 * binds the objective to that instance; Send drives it through the dialogue manager's messages;
 * Counter reads the progress back from the journal. Alerts and panel lines that reach the hub
 * collect in two lists. The constructor fills static links in DialogueSystemUtilities, which the
 * destructor clears again.
 */
#pragma once
// One device's dialogue side of a round: its hub, its dialogue system with
// the general quests loaded, the player's journal, the mission-control
// quest giver and panel, and a component to run routines on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "missions/DialogueBridges.h"
#include "missions/QuestObjective.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestGiver.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "ui/hud/DialogueBridge.h"

namespace Quillmoor::Missions::testing {

struct RoutineHost final : loom::Component {
    LOOM_COMPONENT(RoutineHost)
};

// Build on the device that is current when it is made; destroy it there too.
struct QuestPeer {
    // Belongs to a component of a game object, as do panel and routines, hence plain pointers;
    // only the three unique_ptrs below are owned here.
    IMessageHub* hub = nullptr;
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<loom::dialogue::QuestJournal> journal;
    std::unique_ptr<loom::dialogue::QuestGiver> control;
    FairyMissionControlDialogueUI* panel = nullptr;
    RoutineHost* routines = nullptr;
    loom::GameObject* player = nullptr;
    TokenList tokens;
    std::vector<std::string> alerts;
    std::vector<std::string> lines;

    QuestPeer() {
        auto* hubObject = loom::GameObject::Create("Hub");
        hub = &hubObject->AddComponent<MessageHubSingleton>()->GetMessageHub();
        dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        DialogueSystemUtilities::Manager = dialogue.get();
        EXPECT_TRUE(dialogue->LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                           "/content/Data/Dialogue/GeneralQuests.json"));
        journal = std::make_unique<loom::dialogue::QuestJournal>(dialogue->messages());
        journal->Register(*dialogue);
        player = loom::GameObject::Create("ServerPlayer");
        DialogueSystemUtilities::ServerPlaceholderPlayer = player;
        panel = loom::GameObject::Create("MissionControl")->AddComponent<FairyMissionControlDialogueUI>();
        dialogue->SetDefaultDialogueUI(panel);
        control = std::make_unique<loom::dialogue::QuestGiver>(*dialogue, "MissionControl");
        routines = loom::GameObject::Create("Routines")->AddComponent<RoutineHost>();
        // Both handlers capture this. The struct can be neither copied nor moved, so the pointer
        // holds until the destructor gives the tokens back.
        tokens.push_back(
            hub->Subscribe<ShowAlertEvent>([this](ShowAlertEvent& e) { alerts.push_back(e.Message); }));
        tokens.push_back(hub->Subscribe<MissionControlDialogLineUpdateEvent>(
            [this](MissionControlDialogLineUpdateEvent& e) { lines.push_back(e.DialogueLine); }));
    }
    // Handlers go first, then running conversations, then the giver and the journal, which were
    // built on the manager; the manager itself is destroyed last, as a member.
    ~QuestPeer() {
        hub->Unsubscribe(tokens);
        dialogue->StopAllConversations();
        control.reset();
        journal.reset();
        DialogueSystemUtilities::Manager = nullptr;
        DialogueSystemUtilities::ServerPlaceholderPlayer = nullptr;
    }

    // The quest as the mission-control giver hands it over, bound to the
    // objective as the dialogue's script would.
    loom::dialogue::Quest* GiveQuest(QuestObjective& objective) {
        control->AddQuest(objective._questAsset);
        // The objective is bound to the instance this call returns, the one the journal was given,
        // and not to the asset.
        loom::dialogue::Quest* quest = control->GiveQuestToJournal(objective._questAsset, *journal);
        objective.AssignQuestInstance(quest);
        return quest;
    }
    void Send(const std::string& message, const std::string& parameter,
              std::vector<loom::dialogue::Value> values = {}) {
        dialogue->messages().Send(loom::dialogue::MessageSender("Test"), message, parameter,
                                  std::move(values));
    }
    // Gives -1 when the quest or the counter is not found, so a test can tell that from a counter
    // still at 0.
    int64_t Counter(const std::string& quest, const std::string& name) const {
        const loom::dialogue::Quest* q = journal->FindQuest(quest);
        const auto* c = q ? q->FindCounter(name) : nullptr;
        return c ? c->value : -1;
    }
};

}  // namespace Quillmoor::Missions::testing
