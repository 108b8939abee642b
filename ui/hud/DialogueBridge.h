#pragma once
// The dialogue system's conversation interface and the quest alert side as
// hub events: lines, choices and the end of a conversation go to the
// dialogue panel; the room host's choice comes back as ReceiveDialogChoiceEvent
// on every peer and answers the dialogue system with the same response.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/HudEvents.h"
#include "platform/dialogue/DialogueUI.h"
#include "platform/dialogue/QuestUI.h"

namespace Quillmoor {

class DialogueHudBridge final : public loom::dialogue::IDialogueUI {
public:
    // Whether the bridge writes its informational lines.
    static inline bool infoLogging = false;
    // Whether this peer is the room host, the only one whose choices travel
    // to the others; replaceable for tests. By default: no room, or its host.
    static std::function<bool()> isRoomHost;

    explicit DialogueHudBridge(IMessageHub& hub);
    ~DialogueHudBridge() override;
    DialogueHudBridge(const DialogueHudBridge&) = delete;
    DialogueHudBridge& operator=(const DialogueHudBridge&) = delete;

    void Open() override;
    void Close() override;
    void ShowSubtitle(const loom::dialogue::Subtitle& subtitle) override;
    void HideSubtitle(const loom::dialogue::Subtitle& subtitle) override;
    void ShowResponses(const loom::dialogue::Subtitle& subtitle,
                       const std::vector<loom::dialogue::Response>& responses, float timeout) override;
    void HideResponses() override;
    void ShowAlert(const std::string& message, float duration) override;
    void HideAlert() override;

    // In cinema mode lines are barks over the speaker instead of panel lines.
    bool isInCinemaMode() const { return _isInCinemaMode; }
    // The bark of a line in cinema mode; none leaves the line unshown.
    std::function<void(const loom::dialogue::Subtitle&, bool skipSequence)> bark;
    bool playSequence = false;

private:
    void Info(const std::string& line) const;

    IMessageHub& _hub;
    std::vector<DialogResponse> _currentDialogResponses;
    TokenList _tokenList;
    bool _isInCinemaMode = false;
};

// The quest system's alerts as ShowAlertEvent for the alert popup.
struct ShowAlertEvent {
    QM_EVENT(ShowAlertEvent);
    std::string Message;
    float Duration = 0.0f;
};

class QuestAlertBridge final : public loom::dialogue::IQuestAlertUI {
public:
    explicit QuestAlertBridge(IMessageHub& hub) : _hub(hub) {}
    void ShowAlert(const std::string& message) override;
    // The runtime texts of the contents joined without separator; nothing
    // without contents.
    void ShowAlert(const std::string& questId,
                   const std::vector<loom::dialogue::QuestContentItem>* contents) override;

    float _showAlertDuration = 3.0f;

private:
    IMessageHub& _hub;
};

// The quest system's tracker as hub events for the HUD's quest tracker:
// show and hide only on a change unless forced, and the content of the
// tracked quests by group ("Core", "General", "Side").
class QuestHudBridge final : public loom::dialogue::IQuestHUD {
public:
    explicit QuestHudBridge(IMessageHub& hub);
    ~QuestHudBridge() override;
    QuestHudBridge(const QuestHudBridge&) = delete;
    QuestHudBridge& operator=(const QuestHudBridge&) = delete;

    bool isVisible() const override { return _isVisible; }
    void Show(const loom::dialogue::QuestJournal& journal) override;
    void Show(const loom::dialogue::QuestJournal& journal, bool repaint);
    void Hide() override;
    void Toggle(const loom::dialogue::QuestJournal& journal) override;
    void Repaint(const loom::dialogue::QuestJournal& journal) override;
    bool IsGroupExpanded(const std::string& group) override;
    void ToggleGroup(const std::string& group) override;

    bool _showActiveQuests = true;
    bool _showSuccessfulQuests = false;
    bool _showFailedQuests = true;

    // One quest's record from its content items.
    static QuestHUD::QuestHUDContent UpdateQuestHUD(
        const std::vector<loom::dialogue::QuestContentItem>& contents);

private:
    void ShowStep(bool forced);
    void HideStep(bool forced);
    void Repaint(const loom::dialogue::QuestJournal* journal, bool forceShowHUD);

    IMessageHub& _hub;
    TokenList _tokenList;
    bool _isVisible = false;
    const loom::dialogue::QuestJournal* _questListContainerCache = nullptr;
};

}  // namespace Quillmoor
