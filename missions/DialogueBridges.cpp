/*
 * Carries dialogue traffic to the message hub and answers who is talking to the player. The
 * mission-control panel turns subtitles and the closing of a conversation into hub events, while
 * the adapter maps a message's parameter to one. The utilities look up the manager and the player
 * afresh on each call and return null or false, or do nothing, when these are missing. RoundHub is
 * likewise asked at each publish, and an event raised without a hub is dropped.
 */
#include "missions/DialogueBridges.h"

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Missions {

using loom::Log;
using loom::dialogue::ActiveConversation;
using loom::dialogue::DialogueManager;

IMessageHub* RoundHub() {
    auto* owner = MessageHubSingleton::Instance();
    return owner ? &owner->GetMessageHub() : nullptr;
}

namespace {
bool LogsInfo() {
    DialogueManager* m = DialogueSystemUtilities::Manager;
    return m && m->logsInfo();
}
// Differs from LogsInfo when there is no manager: information is then silent, but errors are still
// logged.
bool LogsErrors() {
    DialogueManager* m = DialogueSystemUtilities::Manager;
    return !m || m->logsErrors();
}
}  // namespace

// ---- the player for the dialogue system

loom::GameObject* DialogueSystemUtilities::Player() {
    // The placeholder is asked first, so it wins even if a local agent exists as well.
    if (loom::GameObject* placeholder = ServerPlaceholderPlayer) return placeholder;
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->gameObject() : nullptr;
}

loom::dialogue::QuestJournal* DialogueSystemUtilities::PlayerQuestJournal() {
    DialogueManager* m = Manager;
    // Comes from the manager and not from Player(), so a journal can be returned while there is no
    // player object.
    return m ? m->playerJournal() : nullptr;
}

loom::dialogue::IDialogueUI* DialogueSystemUtilities::PlayerDialogueUI() {
    loom::GameObject* player = Player();
    auto* ui = player ? player->GetComponentInChildren<loom::dialogue::IDialogueUI>() : nullptr;
    // A missing player ends up here too, not only a player without the component.
    if (!ui) Log::Error("Player does not have an IDialogueUI component!");
    return ui;
}

loom::dialogue::MessageSystem* DialogueSystemUtilities::Messages() {
    DialogueManager* m = Manager;
    return m ? &m->messages() : nullptr;
}

bool DialogueSystemUtilities::IsAnyConversationWithPlayerActive() {
    DialogueManager* m = Manager;
    if (!m) return false;
    loom::GameObject* player = Player();
    // Repeats the lookup of PlayerDialogueUI() without its error line, since having no player UI
    // is an ordinary answer to this question.
    loom::dialogue::IDialogueUI* playerUI =
        player ? player->GetComponentInChildren<loom::dialogue::IDialogueUI>() : nullptr;
    loom::dialogue::IDialogueUI* missionControl = FairyMissionControlDialogueUI::Instance();
    for (ActiveConversation* c : m->activeConversations()) {
        loom::dialogue::IDialogueUI* ui = c->dialogueUI();
        // The null test on ui is essential: playerUI and missionControl may both be null, and a
        // conversation without a UI would otherwise compare equal to them and count as the
        // player's.
        if (ui && (ui == playerUI || ui == missionControl)) return true;
    }
    return false;
}

void DialogueSystemUtilities::StopAllConversations() {
    if (DialogueManager* m = Manager) m->StopAllConversations();
}

bool DialogueSystemUtilities::IsInConversationWithPlayer(const loom::GameObject* conversant) {
    DialogueManager* m = Manager;
    if (!m || !conversant) return false;
    // Matches on the conversant alone; which UI the conversation runs on is not looked at.
    for (ActiveConversation* c : m->activeConversations())
        if (c->conversant() == conversant) return true;
    return false;
}

void DialogueSystemUtilities::ContinueConversationWithPlayer(const loom::GameObject* conversant,
                                                             loom::dialogue::IDialogueUI* dialogueUI) {
    DialogueManager* m = Manager;
    if (!m || !conversant) return;
    bool continued = false;
    // A copy: continuing can end a conversation and change the list.
    const std::vector<ActiveConversation*> active = m->activeConversations();
    for (ActiveConversation* c : active) {
        if (c->conversant() != conversant) continue;
        // The loop goes on after the first match, so that a second conversation with the same
        // conversant is noticed and reported.
        if (!continued) {
            m->Continue(c, dialogueUI);
            continued = true;
        } else if (LogsErrors()) {
            Log::Error(
                "DialogueSystemUtilities.ContinueConversationWithPlayer(): Already continued conversation "
                "but there "
                "is more than one conversation with the conversant '" +
                conversant->name() + "'");
        }
    }
    if (!continued && LogsInfo())
        Log::Info(
            "DialogueSystemUtilities.ContinueConversationWithPlayer(): There is no conversation to continue "
            "with conversant '" +
            conversant->name() + "'");
}

void DialogueSystemUtilities::CloseConversationWithPlayer(const loom::GameObject* conversant) {
    DialogueManager* m = Manager;
    if (!m || !conversant) return;
    // Walks a copy for the same reason as ContinueConversationWithPlayer, but acts on every match
    // instead of just the first.
    const std::vector<ActiveConversation*> active = m->activeConversations();
    for (ActiveConversation* c : active)
        if (c->conversant() == conversant) m->StopConversation(c);
}

// ---- mission control

void FairyMissionControlDialogueUI::Awake() {
    // The early return keeps a later instance out of the slot and away from DontDestroyOnLoad.
    // Destroy takes the whole object, including its other components.
    if (_instance && _instance.get() != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

void FairyMissionControlDialogueUI::OnDestroy() {
    // A rejected duplicate passes through here as well; without the comparison it would empty the
    // slot that still belongs to the first instance.
    if (_instance.get() == this) _instance = nullptr;
}

void FairyMissionControlDialogueUI::Open() {
    if (LogsInfo()) Log::Info("FairyMissionControlDialogue.Open()");
}

void FairyMissionControlDialogueUI::Close() {
    if (LogsInfo()) Log::Info("FairyMissionControlDialogue.Close()");
    if (IMessageHub* hub = RoundHub()) hub->Publish<DialogExitEvent>();
}

void FairyMissionControlDialogueUI::ShowSubtitle(const loom::dialogue::Subtitle& subtitle) {
    if (LogsInfo())
        Log::Info("FairyMissionControlDialogue.ShowSubtitle(): " + subtitle.speakerInfo.displayName +
                  " says to " + subtitle.listenerInfo.displayName + ", '" + subtitle.formattedText + "'");
    // Only the speaker's name and the text travel with the event; the listener appears in the log
    // line alone.
    MissionControlDialogLineUpdateEvent line;
    line.SpeakerName = subtitle.speakerInfo.displayName;
    line.DialogueLine = subtitle.formattedText;
    if (IMessageHub* hub = RoundHub()) hub->Publish(line);
}

void FairyMissionControlDialogueUI::HideSubtitle(const loom::dialogue::Subtitle&) {
    if (LogsInfo()) Log::Info("FairyMissionControlDialogue.HideSubtitle()");
}

void FairyMissionControlDialogueUI::ShowResponses(const loom::dialogue::Subtitle&,
                                                  const std::vector<loom::dialogue::Response>&, float) {
    if (LogsErrors())
        Log::Error(
            "FairyMissionControlDialogue.ShowResponses(): Should not show responses in Mission Control. "
            "Ignoring.");
}

void FairyMissionControlDialogueUI::HideResponses() {
    if (LogsInfo()) Log::Info("FairyMissionControlDialogue.HideResponses()");
}

// An alert goes no further than the log: no hub event is published, and the duration is merely
// printed.
void FairyMissionControlDialogueUI::ShowAlert(const std::string& message, float duration) {
    if (LogsInfo())
        Log::Info(loom::Format("FairyMissionControlDialogue.ShowAlert() => message: {0}, duration: {1}",
                               message, duration));
}

void FairyMissionControlDialogueUI::HideAlert() {
    if (LogsInfo()) Log::Info("FairyMissionControlDialogue.HideAlert()");
}

// ---- the message adapter

void MessageSystemAdapter::Awake() {
    // Looked up once, with no later retry, so the dialogue manager must be installed before this
    // Awake runs; otherwise the adapter receives no messages.
    _messages = DialogueSystemUtilities::Messages();
    if (_messages) _messages->AddListener(this, kMessage);
}

void MessageSystemAdapter::OnDestroy() {
    // The dialogue system may have gone first (a scene torn down after it);
    // its message system then no longer holds this listener.
    if (_messages && DialogueSystemUtilities::Messages() == _messages) _messages->RemoveListener(this);
    _messages = nullptr;
}

void MessageSystemAdapter::OnMessage(const loom::dialogue::MessageArgs& args) {
    Log::Info("MessageSystemAdapter.OnMessage: message: " + args.message + ", parameter: " + args.parameter);
    // Checked again although the listener was added for kMessage, so that no other message reaches
    // the mapping and its error line. The log line above is written either way.
    if (args.message != kMessage) return;
    EventMapping::PublishEvent(loom::dialogue::MessageArgs(args));
}

// The result tells whether the parameter is known, not whether an event went out: a known name
// returns true even without a hub. The comparisons are by text, because p is a std::string.
bool MessageSystemAdapter::EventMapping::PublishEvent(const loom::dialogue::MessageArgs& args) {
    IMessageHub* hub = RoundHub();
    const std::string& p = args.parameter;
    if (p == CreateExitPortalEvent) {
        if (hub) hub->Publish(CreateExitPortalServerEvent{});
        return true;
    }
    if (p == ActivateExtractionDrone) {
        if (hub) hub->Publish<ActivateExtractionDroneEvent>();
        return true;
    }
    if (p == PauseEnemySpawnEvent) {
        if (hub) {
            // Only a first value of 1 pauses the spawning; 0, 2 or any other number resumes it.
            if (args.FirstValueAsInt() == 1)
                hub->Publish<ServerPauseEnemySpawnEvent>();
            else
                hub->Publish<ServerResumeEnemySpawnEvent>();
        }
        return true;
    }
    Log::Error("MessageSystemAdapter: Cannot find mapping from parameter " + p +
               " to MessageHub event! [Debug Info] message: " + args.message);
    return false;
}

}  // namespace Quillmoor::Missions
