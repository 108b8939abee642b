/*
 * Runs quests from copies of their definitions and reports each change of state, node or counter
 * through the journal's signals. The setters of Quest are the common path: scripts' and messages'
 * changes to counters go through SetCounter, which clamps and notifies. Messages arrive in
 * OnMessage, which either sets a counter on every quest or lets active quests count, and then runs
 * the scripts attached to the counts. The HUD and the alerts are optional and are skipped when
 * null.
 */
#include "platform/dialogue/QuestJournal.h"

#include <algorithm>

#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {

Quest::Quest(const QuestDefinition& definition, QuestJournal& journal)
    : definition_(definition), journal_(journal), state_(definition.state) {
    // nodes_ keeps the order of definition_.nodes; Content pairs the two by index.
    for (const auto& n : definition_.nodes) nodes_.push_back({n.id, n.text, n.state});
    for (const auto& c : definition_.counters) counters_.push_back({c.name, c.value, c.min, c.max});
}

void Quest::SetState(QuestState state) {
    if (state == state_) return;
    QuestState previous = state_;
    // Stored before anyone is told, so listeners and the alert content below already see the new
    // state; the old one travels as an argument.
    state_ = state;
    journal_.questStateChanged.Raise(*this, previous);
    journal_.AlertStateContent(*this);
    journal_.Repaint();
}

std::vector<QuestContentItem> Quest::Content(QuestContentCategory category) const {
    std::vector<QuestContentItem> out;
    auto add = [&](const std::vector<QuestContentDefinition>& list) {
        for (const auto& c : list) {
            if (c.category != category) continue;
            // The item points into this quest's own definition and at the quest itself, so it must
            // not be used after the quest is removed.
            out.push_back({&c, id(), c.text, this, c.node});
        }
    };
    if (auto it = definition_.content.find(state_); it != definition_.content.end()) add(it->second);
    for (size_t i = 0; i < definition_.nodes.size() && i < nodes_.size(); ++i) {
        const auto& content = definition_.nodes[i].content;
        if (auto it = content.find(nodes_[i].state); it != content.end()) add(it->second);
    }
    return out;
}

bool QuestContentItem::NodeIsTrue() const {
    if (!quest || nodeId.empty()) return false;
    // Looked up at each call, so the answer follows the node's present state, not the one it had
    // when the item was made.
    const Quest::Node* node = quest->FindNode(nodeId);
    return node && node->state == QuestNodeState::True;
}

const Quest::Node* Quest::FindNode(std::string_view id) const {
    for (const auto& n : nodes_)
        if (n.id == id) return &n;
    return nullptr;
}

bool Quest::SetNodeState(std::string_view nodeId, QuestNodeState state) {
    for (auto& n : nodes_) {
        if (n.id != nodeId) continue;
        if (n.state != state) {
            n.state = state;
            std::string id = n.id;
            journal_.nodeStateChanged.Raise(*this, id, state);
            journal_.Repaint();
        }
        // A node that already had the state is a success as well, but notifies nobody.
        return true;
    }
    Log::Error("Quest " + id() + " has no node \"" + std::string(nodeId) + "\"");
    return false;
}

const Quest::Counter* Quest::FindCounter(std::string_view name) const {
    for (const auto& c : counters_)
        if (c.name == name) return &c;
    return nullptr;
}

Quest::Counter* Quest::FindCounterMutable(std::string_view name) {
    for (auto& c : counters_)
        if (c.name == name) return &c;
    return nullptr;
}

bool Quest::SetCounter(std::string_view name, int64_t value) {
    Counter* c = FindCounterMutable(name);
    if (!c) return false;
    // Clamping comes before the comparison, so a counter at 10 with range 0 to 10 that is set to
    // 15 stays at 10 and raises nothing.
    value = std::clamp(value, c->min, c->max);
    if (value != c->value) {
        c->value = value;
        std::string counterName = c->name;
        journal_.counterChanged.Raise(*this, counterName, value);
    }
    return true;
}

bool Quest::AddToCounter(std::string_view name, int64_t amount) {
    const Counter* c = FindCounter(name);
    if (!c) return false;
    // Saturating: content picks the amounts.
    int64_t value = c->value;
    // Comparing with the remaining room avoids the overflow itself: at INT64_MAX - 2, adding 5
    // exceeds the limit INT64_MAX - 5 and gives INT64_MAX. SetCounter then applies the counter's
    // own range.
    if (amount > 0 && value > INT64_MAX - amount)
        value = INT64_MAX;
    else if (amount < 0 && value < INT64_MIN - amount)
        value = INT64_MIN;
    else
        value += amount;
    return SetCounter(name, value);
}

void Quest::Reset() {
    // The state goes first, so its listeners and alerts still meet the old node states and counter
    // values. Using the setters means only values that differ notify.
    SetState(definition_.state);
    for (const auto& n : definition_.nodes) SetNodeState(n.id, n.state);
    for (const auto& c : definition_.counters) SetCounter(c.name, c.value);
}

QuestJournal::QuestJournal(MessageSystem& messages) : messages_(messages) {
    messages_.AddListener(this, kSetQuestCounterMessage);
}

QuestJournal::~QuestJournal() {
    messages_.RemoveListener(this);
    // Another journal may have registered since; its place must not be cleared.
    if (registeredWith_ && registeredWith_->playerJournal() == this)
        registeredWith_->SetPlayerJournal(nullptr);
}

void QuestJournal::Register(DialogueManager& manager) {
    registeredWith_ = &manager;
    manager.SetPlayerJournal(this);
}

Quest* QuestJournal::AddQuest(const QuestDefinition& definition) {
    // A known id returns the running quest with its progress, ignores the definition passed in and
    // raises no signal.
    if (Quest* existing = FindQuest(definition.id)) return existing;
    quests_.push_back(std::unique_ptr<Quest>(new Quest(definition, *this)));
    Quest* quest = quests_.back().get();
    // Done before questAdded, so that a message sent by one of its listeners can already reach the
    // new quest's counters.
    ListenForCounters(*quest);
    questAdded.Raise(*quest);
    Repaint();
    return quest;
}

void QuestJournal::Repaint() {
    if (hud_) hud_->Repaint(*this);
}

void QuestJournal::AlertStateContent(const Quest& quest) {
    if (!alerts_) return;
    auto items = quest.Content(QuestContentCategory::Alert);
    if (!items.empty()) alerts_->ShowAlert(quest.id(), &items);
}

void QuestJournal::ListenForCounters(const Quest& quest) {
    // AddListener ignores a pair it already has, so counters naming the same message and parameter
    // share one registration.
    for (const auto& c : quest.definition().counters)
        for (const auto& u : c.messages) messages_.AddListener(this, u.message, u.parameter);
}

bool QuestJournal::RemoveQuest(std::string_view id) {
    auto it = std::find_if(quests_.begin(), quests_.end(), [&](const auto& q) { return q->id() == id; });
    if (it == quests_.end()) return false;
    // Erasing destroys the quest that owns this text, and the id argument may be a view of it too,
    // as in ResetToInitialState; the signal needs a copy.
    std::string removed = (*it)->id();
    quests_.erase(it);
    questRemoved.Raise(removed);
    Repaint();
    return true;
}

Quest* QuestJournal::FindQuest(std::string_view id) const {
    for (const auto& q : quests_)
        if (q->id() == id) return q.get();
    return nullptr;
}

void QuestJournal::ResetToInitialState() {
    while (!quests_.empty()) RemoveQuest(quests_.back()->id());
    // Drops the registrations made for counters, which RemoveQuest leaves in place, then restores
    // the one the constructor made.
    messages_.RemoveListener(this);
    messages_.AddListener(this, kSetQuestCounterMessage);
}

void QuestJournal::OnMessage(const MessageArgs& args) {
    if (args.message == kSetQuestCounterMessage) {
        if (args.values.empty() || !(std::holds_alternative<int64_t>(args.values[0]) ||
                                     std::holds_alternative<double>(args.values[0]))) {
            Log::Error("\"Set Quest Counter\" for \"" + args.parameter + "\" carries no number; ignored");
            return;
        }
        double number = AsNumber(args.values[0]);
        // Converting NaN or a double outside the int64_t range is undefined, so NaN becomes 0 and
        // 1e30 becomes 9.2e18, just inside the limit. The result is only the fallback for AsInt,
        // which spares large integers the rounding of a double.
        number = number != number ? 0.0 : std::clamp(number, -9.2e18, 9.2e18);
        int64_t value = AsInt(args.values[0], static_cast<int64_t>(number));
        // Quests without the counter return false and are passed over. Unlike the counting below,
        // this does not depend on the quest being active.
        for (const auto& q : quests_) q->SetCounter(args.parameter, value);
        return;
    }
    // Listeners may change the journal while it counts: walk a snapshot of ids.
    std::vector<std::string> ids;
    for (const auto& q : quests_) ids.push_back(q->id());
    // A quest's answers run once every counter has counted: a script may
    // send further messages or remove the quest.
    std::vector<std::pair<std::string, std::string>> answers;  // script, its name
    for (const auto& id : ids) {
        // Looked up again by id because a listener called for an earlier quest may have removed
        // this one.
        Quest* q = FindQuest(id);
        if (!q || q->state() != QuestState::Active) continue;
        for (const auto& c : q->definition().counters) {
            for (const auto& u : c.messages) {
                if (u.message != args.message || (!u.parameter.empty() && u.parameter != args.parameter))
                    continue;
                if (u.operation == CounterUpdate::Operation::Add)
                    q->AddToCounter(c.name, u.value);
                else
                    q->SetCounter(c.name, u.value);
                // Queued even when the counter was already at its limit and did not change. Quest
                // "hunt" with counter "wolves" gives the name "quest hunt counter wolves script".
                if (!u.script.empty())
                    answers.emplace_back(u.script, "quest " + id + " counter " + c.name + " script");
            }
        }
    }
    // Scripts run through the manager, so a journal that was never registered counts but runs
    // none.
    if (!registeredWith_) return;
    for (const auto& [script, name] : answers) {
        ScriptResult r = registeredWith_->scripts().Run(script, name);
        // A failing script is content's fault: the quest goes on.
        if (!r.ok) Log::Error("Quest script failed: " + r.error);
    }
}

}  // namespace loom::dialogue
