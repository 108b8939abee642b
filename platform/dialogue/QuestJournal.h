#pragma once
// A quester's quests: running copies of quest definitions with their state,
// node states and named counters, and listeners told of every change. The
// journal is also a message listener: "Set Quest Counter" with a counter name
// as parameter and the value as first value sets that counter on every quest
// that has it, and a counter that names messages in its definition counts
// them while its quest is active. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogue/DialogueDatabase.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/dialogue/QuestUI.h"
#include "platform/engine/Signal.h"

namespace loom::dialogue {

class DialogueManager;
class QuestJournal;

class Quest {
public:
    struct Node {
        std::string id;
        std::string text;
        QuestNodeState state;
    };
    struct Counter {
        std::string name;
        int64_t value;
        int64_t min;
        int64_t max;
    };

    const std::string& id() const { return definition_.id; }
    const std::string& displayName() const { return definition_.displayName; }
    const std::string& group() const { return definition_.group; }
    bool trackInHud() const { return definition_.trackInHud; }
    const QuestDefinition& definition() const { return definition_; }
    QuestState state() const { return state_; }
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Counter>& counters() const { return counters_; }

    void SetState(QuestState state);
    // The content of a category: the current state's, then each node's for
    // the node's current state, in node order.
    std::vector<QuestContentItem> Content(QuestContentCategory category) const;
    const Node* FindNode(std::string_view id) const;
    // False (and logged) for a node the quest does not have.
    bool SetNodeState(std::string_view nodeId, QuestNodeState state);
    const Counter* FindCounter(std::string_view name) const;
    // Clamped to the counter's range; false for a counter the quest lacks.
    bool SetCounter(std::string_view name, int64_t value);
    bool AddToCounter(std::string_view name, int64_t amount);
    // Back to the definition's states and values, with notifications.
    void Reset();

private:
    friend class QuestJournal;
    Quest(const QuestDefinition& definition, QuestJournal& journal);
    Counter* FindCounterMutable(std::string_view name);

    QuestDefinition definition_;
    QuestJournal& journal_;
    QuestState state_;
    std::vector<Node> nodes_;
    std::vector<Counter> counters_;
};

// Must not outlive its message system.
class QuestJournal final : public IMessageHandler {
public:
    static constexpr const char* kSetQuestCounterMessage = "Set Quest Counter";

    explicit QuestJournal(MessageSystem& messages);
    // Makes this the player's journal, the one scripts act on, until another
    // registers or this one goes away.
    void Register(DialogueManager& manager);
    ~QuestJournal() override;
    QuestJournal(const QuestJournal&) = delete;
    QuestJournal& operator=(const QuestJournal&) = delete;

    // Adds a running copy, or returns the quest already there.
    Quest* AddQuest(const QuestDefinition& definition);
    bool RemoveQuest(std::string_view id);
    Quest* FindQuest(std::string_view id) const;
    const std::vector<std::unique_ptr<Quest>>& quests() const { return quests_; }
    // Removes every quest: the journal as it was before any was given.
    void ResetToInitialState();

    Signal<Quest&> questAdded;
    Signal<const std::string&> questRemoved;
    Signal<Quest&, QuestState> questStateChanged;  // the quest, its previous state
    Signal<Quest&, const std::string&, QuestNodeState> nodeStateChanged;
    Signal<Quest&, const std::string&, int64_t> counterChanged;

    // The tracker and the alerts shown for this journal; none shows nothing.
    // Both must outlive the journal or be cleared first.
    void SetQuestHUD(IQuestHUD* hud) { hud_ = hud; }
    void SetQuestAlertUI(IQuestAlertUI* alerts) { alerts_ = alerts; }
    IQuestHUD* questHUD() const { return hud_; }

    void OnMessage(const MessageArgs& args) override;

private:
    friend class Quest;
    void ListenForCounters(const Quest& quest);
    void Repaint();
    void AlertStateContent(const Quest& quest);
    IQuestHUD* hud_ = nullptr;
    IQuestAlertUI* alerts_ = nullptr;

    MessageSystem& messages_;
    DialogueManager* registeredWith_ = nullptr;
    std::vector<std::unique_ptr<Quest>> quests_;
};

}  // namespace loom::dialogue
