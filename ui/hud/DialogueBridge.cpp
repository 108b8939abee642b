/*
 * Turns calls from the dialogue and quest systems into hub events and brings the room host's
 * choice back into the conversation. ShowResponses rebuilds the list of choices with their
 * callbacks and publishes it; a later ReceiveDialogChoiceEvent picks one of them by index alone,
 * so the order of that list is what ties the peers together. The quest tracker remembers its
 * visibility and the last journal painted, which lets it answer a content request from the HUD
 * without the quest system. The handlers capture this, and the destructors hand the tokens back,
 * so the hub must outlive the bridges.
 */
#include "ui/hud/DialogueBridge.h"

#include "core/services/Logger.h"
#include "net/Session.h"
#include "platform/dialogue/QuestJournal.h"

namespace Quillmoor {

using loom::dialogue::Response;
using loom::dialogue::Subtitle;

std::function<bool()> DialogueHudBridge::isRoomHost = [] {
    // The HasInstance test comes first so that Instance() is not dereferenced without a session;
    // playing alone therefore counts as hosting and keeps the choices clickable.
    return !Networking::Session::HasInstance() || Networking::Session::Instance()->IsLocalPlayerHost();
};

DialogueHudBridge::DialogueHudBridge(IMessageHub& hub) : _hub(hub) {
    _tokenList.push_back(_hub.Subscribe<ReceiveDialogChoiceEvent>([this](ReceiveDialogChoiceEvent& e) {
        // Choices come from the network: only an index of the offer on show counts.
        if (e.choice < 0 || static_cast<size_t>(e.choice) >= _currentDialogResponses.size()) return;
        // Copied out of the list before the call: if answering leads straight to the next
        // ShowResponses, the list is cleared, and a function still stored there would be destroyed
        // while it runs.
        auto callback = _currentDialogResponses[static_cast<size_t>(e.choice)].OnClickCallback;
        if (callback) callback();
    }));
    _tokenList.push_back(_hub.Subscribe<EnterCinemaModeEvent>([this] { _isInCinemaMode = true; }));
    _tokenList.push_back(_hub.Subscribe<ExitCinemaModeEvent>([this] { _isInCinemaMode = false; }));
}

DialogueHudBridge::~DialogueHudBridge() {
    _hub.Unsubscribe(_tokenList);
}

void DialogueHudBridge::Info(const std::string& line) const {
    if (infoLogging) Logger::Log(line);
}

void DialogueHudBridge::Open() {
    Info("DialogueHudBridge.Open()");
}

void DialogueHudBridge::Close() {
    Info("DialogueHudBridge.Close()");
    _hub.Publish<DialogExitEvent>();
}

void DialogueHudBridge::ShowSubtitle(const Subtitle& subtitle) {
    Info("DialogueHudBridge.ShowSubtitle(): " + subtitle.speakerInfo.displayName + " says to " +
         subtitle.listenerInfo.displayName + ", '" + subtitle.formattedText + "'");
    if (_isInCinemaMode) {
        // The second argument is the inverse of the setting: with playSequence at its default of
        // false, the bark is told to skip the sequence. The return keeps the line off the panel
        // whether or not a bark is set.
        if (bark) bark(subtitle, !playSequence);
        return;
    }
    _hub.Publish(DialogLineUpdateEvent{subtitle.speakerInfo.displayName, subtitle.formattedText});
}

void DialogueHudBridge::HideSubtitle(const Subtitle&) {
    Info("DialogueHudBridge.HideSubtitle()");
}

void DialogueHudBridge::ShowResponses(const Subtitle& subtitle, const std::vector<Response>& responses,
                                      float) {
    Info("DialogueHudBridge.ShowResponses(): " + subtitle.speakerInfo.displayName + " says to " +
         subtitle.listenerInfo.displayName + ", '" + subtitle.formattedText + "'");
    _currentDialogResponses.clear();
    // Only the host's choices go to the room; other peers see them greyed.
    const bool host = !isRoomHost || isRoomHost();
    // Disabled responses are kept in the list instead of being left out, because the position is
    // the number that travels between peers. Dropping the second of three would turn choice 2 into
    // choice 1.
    for (const auto& response : responses) {
        Info("DialogueHudBridge.ShowResponses(): Showing response => Text: " + response.formattedText +
             ", isClickable: " + (response.enabled ? "True" : "False"));
        // With three responses of which the second is disabled, the host gets true, false, true
        // and another peer false three times. The greyed entries still carry their callback, since
        // the host's pick has to run on those peers too. The response is captured by value because
        // the caller's vector need not live until the choice arrives.
        _currentDialogResponses.push_back({response.enabled && host, response.formattedText,
                                           [this, response] { selectedResponse(this, response); }});
    }
    _hub.Publish(DialogResponsesUpdateEvent{subtitle.speakerInfo.displayName, subtitle.formattedText,
                                            _currentDialogResponses});
}

void DialogueHudBridge::HideResponses() {
    Info("DialogueHudBridge.HideResponses()");
}

void DialogueHudBridge::ShowAlert(const std::string& message, float duration) {
    // Alerts of the dialogue system end in the log; only QuestAlertBridge publishes a
    // ShowAlertEvent.
    Info("DialogueHudBridge.ShowAlert() => message: " + message + ", duration: " + std::to_string(duration));
}

void DialogueHudBridge::HideAlert() {
    Info("DialogueHudBridge.HideAlert()");
}

void QuestAlertBridge::ShowAlert(const std::string& message) {
    Logger::Log("QuestAlertBridge.ShowAlert() => message: " + message +
                ", duration: " + std::to_string(_showAlertDuration));
    _hub.Publish(ShowAlertEvent{message, _showAlertDuration});
}

void QuestAlertBridge::ShowAlert(const std::string&,
                                 const std::vector<loom::dialogue::QuestContentItem>* contents) {
    // Only a null pointer ends here. An empty list goes on and publishes an alert with an empty
    // message, while "Found " and "key" give "Found key".
    if (!contents) return;
    std::string message;
    for (const auto& item : *contents) message += item.runtimeText;
    ShowAlert(message);
}

// ---- the quest tracker

using loom::dialogue::QuestContentCategory;
using loom::dialogue::QuestContentItem;
using loom::dialogue::QuestContentKind;
using loom::dialogue::QuestJournal;
using loom::dialogue::QuestState;

QuestHudBridge::QuestHudBridge(IMessageHub& hub) : _hub(hub) {
    _tokenList.push_back(_hub.Subscribe<QuestHUD::RequestUpdateContentEvent>([this] {
        // Before the quest system has handed over a journal there is nothing to paint.
        if (_questListContainerCache) Repaint(_questListContainerCache, false);
        // Forced, because the flag already holds this state and an unforced step would publish
        // nothing. The asker thus gets the content first, if there is any, and then the current
        // visibility.
        if (_isVisible) {
            ShowStep(true);
        } else {
            HideStep(true);
        }
    }));
}

QuestHudBridge::~QuestHudBridge() {
    _hub.Unsubscribe(_tokenList);
}

void QuestHudBridge::Show(const QuestJournal& journal) {
    Logger::Log("QuestHudBridge.Show(): Public call");
    // Publishes the show event ahead of the content. The Repaint that follows asks for the same
    // step again, which does nothing because the flag is set by then.
    ShowStep(false);
    Repaint(&journal, true);
}

void QuestHudBridge::Show(const QuestJournal& journal, bool repaint) {
    ShowStep(false);
    // Without a repaint the journal is not remembered either, so a later content request still
    // paints the one cached before.
    if (repaint) Repaint(&journal, true);
}

void QuestHudBridge::Hide() {
    Logger::Log("QuestHudBridge.Hide()");
    HideStep(false);
}

void QuestHudBridge::Toggle(const QuestJournal& journal) {
    Logger::Log("QuestHudBridge.Toggle()");
    if (_isVisible) {
        HideStep(false);
    } else {
        Show(journal);
    }
}

void QuestHudBridge::Repaint(const QuestJournal& journal) {
    // Repainting from outside also shows the tracker if it was hidden; only the content request
    // repaints without touching visibility.
    Repaint(&journal, true);
}

bool QuestHudBridge::IsGroupExpanded(const std::string&) {
    Logger::Log("QuestHudBridge.IsGroupExpanded()");
    return true;
}

void QuestHudBridge::ToggleGroup(const std::string&) {
    Logger::Log("QuestHudBridge.ToggleGroup()");
}

void QuestHudBridge::ShowStep(bool forced) {
    Logger::Log("QuestHudBridge.Show(): Private call");
    if (!forced && _isVisible) return;
    _hub.Publish<QuestHUD::ShowHUDEvent>();
    _isVisible = true;
}

void QuestHudBridge::HideStep(bool forced) {
    if (!forced && !_isVisible) return;
    _hub.Publish<QuestHUD::HideHUDEvent>();
    _isVisible = false;
}

void QuestHudBridge::Repaint(const QuestJournal* journal, bool forceShowHUD) {
    if (forceShowHUD) ShowStep(false);
    // Kept as a plain pointer and read again on the next content request, so the journal must stay
    // alive until another one replaces it or the bridge is gone.
    _questListContainerCache = journal;
    QuestHUD::UpdateContentEvent update;
    for (const auto& quest : journal->quests()) {
        if (!quest) return;  // a broken list: nothing is published
        if (!quest->trackInHud()) continue;
        const QuestState state = quest->state();
        // Each state has its own switch. With the defaults, active and failed quests are taken and
        // successful ones are skipped, as is a quest in a state not named here.
        const bool taken = (state == QuestState::Active && _showActiveQuests) ||
                           (state == QuestState::Success && _showSuccessfulQuests) ||
                           (state == QuestState::Failure && _showFailedQuests);
        if (!taken) continue;
        auto contents = quest->Content(QuestContentCategory::HUD);
        for (const auto& item : contents)
            Logger::Log("HUD content of " + quest->id() + ": " + ToString(item.definition->kind) + " " +
                        item.runtimeText);
        // The group name is matched exactly, and a quest of another group is left out. Within a
        // group the records keep the order of the journal.
        const std::string& group = quest->group();
        if (group == "Core") {
            update.coreQuestContent.push_back(UpdateQuestHUD(contents));
        } else if (group == "General") {
            update.generalQuestContent.push_back(UpdateQuestHUD(contents));
        } else if (group == "Side") {
            update.sideQuestContent.push_back(UpdateQuestHUD(contents));
        }
    }
    // Published even when no quest was taken, so that listeners learn that the lists are now
    // empty.
    _hub.Publish(update);
}

QuestHUD::QuestHUDContent QuestHudBridge::UpdateQuestHUD(const std::vector<QuestContentItem>& contents) {
    QuestHUD::QuestHUDContent record;
    for (const auto& item : contents) {
        if (!item.definition) continue;
        // Both conditions must hold: an item with empty text but a node still becomes a subtask.
        if (item.runtimeText.empty() && !item.HasNode()) {
            Logger::Log(
                "HUD: Assuming the content is a translation table and not something to add into the HUD...");
            continue;
        }
        // Set by each item that gets this far, so the last one decides; the items are expected to
        // belong to one quest. If none gets here, the record stays as constructed.
        record.questId = item.questId;
        auto completed = [&item] {
            if (!item.HasNode())
                Logger::Log(
                    "Quest node is null! Cannot determine QuestNodeState! Returning null checkmark "
                    "sprite...");
            return item.NodeIsTrue();
        };
        switch (item.definition->kind) {
            case QuestContentKind::HeadingText:
                // A later heading replaces an earlier one, whereas body texts and icons add up in
                // order: one heading, two bodies and an icon give one heading and three subtasks.
                record.heading = item.runtimeText;
                break;
            case QuestContentKind::BodyText:
                record.subtasks.push_back({item.nodeId, item.runtimeText, completed(), {}});
                break;
            case QuestContentKind::Icon:
                record.subtasks.push_back(
                    {item.nodeId, item.runtimeText, completed(), item.definition->image});
                break;
            default:
                Logger::LogError(
                    "QuestHudBridge.UpdateQuestHUD(): Did not implement this type of QuestContent. [Debug "
                    "Info] runtimeText: " +
                    item.runtimeText);
                break;
        }
    }
    return record;
}

}  // namespace Quillmoor
