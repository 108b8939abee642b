/*
 * Holds copies of quest definitions and decides from a quester's journal and its own cooldowns
 * which of them can be offered. StartDialogue only picks and starts a conversation;
 * GiveQuestToJournal is the step that changes the journal and starts the cooldown. Cooldowns are
 * end times on the manager's clock.
 */
#include "platform/dialogue/QuestGiver.h"

#include <algorithm>

#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {

// id_ is declared before displayName_ and so is already filled when copied. A later SetId leaves
// the display name as it was.
QuestGiver::QuestGiver(DialogueManager& manager, std::string id, GameObject* object)
    : manager_(manager), id_(std::move(id)), displayName_(id_), object_(object) {
    manager_.RegisterQuestGiver(this);
}

QuestGiver::~QuestGiver() {
    manager_.UnregisterQuestGiver(this);
}

void QuestGiver::AddQuest(const QuestDefinition& quest) {
    for (const auto& q : quests_)
        if (q.id == quest.id) return;
    quests_.push_back(quest);
}

bool QuestGiver::AddQuest(std::string_view questId) {
    const QuestDefinition* quest = manager_.FindQuestAsset(questId);
    if (!quest) {
        Log::Error("Quest giver " + id_ + ": no loaded database has the quest \"" + std::string(questId) +
                   "\"");
        return false;
    }
    AddQuest(*quest);
    // True also when the list already held the id, in which case the earlier copy stays.
    return true;
}

bool QuestGiver::DeleteQuest(std::string_view questId) {
    auto before = quests_.size();
    std::erase_if(quests_, [&](const QuestDefinition& q) { return q.id == questId; });
    return quests_.size() != before;
}

void QuestGiver::Initialize() {
    cooldownUntil_.clear();
}

void QuestGiver::UpdateCooldowns() {
    std::erase_if(cooldownUntil_, [&](const auto& entry) { return entry.second <= manager_.time(); });
}

bool QuestGiver::IsCoolingDown(std::string_view questId) const {
    auto it = cooldownUntil_.find(questId);
    // An entry whose time has come is over even before UpdateCooldowns erases it. A 30 second
    // cooldown started at time 10 blocks the quest up to 40 and frees it at exactly 40.
    return it != cooldownUntil_.end() && it->second > manager_.time();
}

// The pointers lead into quests_, so adding or deleting a quest makes them invalid.
std::vector<const QuestDefinition*> QuestGiver::OfferableQuests(const QuestJournal& journal) const {
    std::vector<const QuestDefinition*> out;
    for (const auto& q : quests_) {
        const Quest* running = journal.FindQuest(q.id);
        // A finished quest blocks the offer too, for as long as it stays in the journal.
        if (running && running->state() != QuestState::WaitingToStart) continue;
        if (IsCoolingDown(q.id)) continue;
        out.push_back(&q);
    }
    return out;
}

std::vector<Quest*> QuestGiver::ActiveQuests(const QuestJournal& journal) const {
    std::vector<Quest*> out;
    for (const auto& q : quests_) {
        Quest* running = journal.FindQuest(q.id);
        if (running && running->state() == QuestState::Active) out.push_back(running);
    }
    return out;
}

ActiveConversation* QuestGiver::StartDialogue(GameObject* quester, QuestJournal& journal) {
    std::string title;
    for (const QuestDefinition* q : OfferableQuests(journal)) {
        // Offerable quests without an offer conversation are passed over, not treated as the end
        // of the search.
        if (!q->offerConversation.empty()) {
            title = q->offerConversation;
            break;
        }
    }
    if (title.empty()) {
        for (Quest* q : ActiveQuests(journal)) {
            if (!q->definition().activeConversation.empty()) {
                title = q->definition().activeConversation;
                break;
            }
        }
    }
    if (title.empty()) title = noQuestsConversation_;
    if (title.empty()) {
        if (manager_.logsInfo()) Log::Info("Quest giver " + id_ + " has nothing to say");
        return nullptr;
    }
    return manager_.StartConversation(title, quester, object_.Get());
}

Quest* QuestGiver::GiveQuestToJournal(std::string_view questId, QuestJournal& journal) {
    auto it = std::find_if(quests_.begin(), quests_.end(),
                           [&](const QuestDefinition& q) { return q.id == questId; });
    if (it == quests_.end()) return nullptr;
    // The journal may return a quest it already had; one past WaitingToStart keeps its state, yet
    // the cooldown below starts anew.
    Quest* quest = journal.AddQuest(*it);
    if (quest->state() == QuestState::WaitingToStart) quest->SetState(QuestState::Active);
    if (it->cooldownSeconds > 0.0) cooldownUntil_[it->id] = manager_.time() + it->cooldownSeconds;
    return quest;
}

}  // namespace loom::dialogue
