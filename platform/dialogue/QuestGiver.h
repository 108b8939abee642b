#pragma once
// A character that offers quests: it holds quest definitions, gives running
// copies to a quester's journal, keeps a cooldown per quest before offering
// it again, and starts the right conversation when a quester talks to it
// (the offer of the first offerable quest, else the active conversation of a
// quest in progress, else its no-quests conversation). Registers itself with
// the dialogue manager by id for the scripts. Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogue/DialogueDatabase.h"
#include "platform/engine/Handle.h"

namespace loom {
class GameObject;
}

namespace loom::dialogue {

class ActiveConversation;
class DialogueManager;
class Quest;
class QuestJournal;

// Must not outlive its dialogue manager.
class QuestGiver {
public:
    QuestGiver(DialogueManager& manager, std::string id, GameObject* object = nullptr);
    ~QuestGiver();
    QuestGiver(const QuestGiver&) = delete;
    QuestGiver& operator=(const QuestGiver&) = delete;

    const std::string& id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }
    const std::string& displayName() const { return displayName_; }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }
    GameObject* gameObject() const { return object_.Get(); }
    const std::string& noQuestsConversation() const { return noQuestsConversation_; }
    void SetNoQuestsConversation(std::string title) { noQuestsConversation_ = std::move(title); }

    const std::vector<QuestDefinition>& questList() const { return quests_; }
    // A copy of the definition; adding an id twice keeps the first.
    void AddQuest(const QuestDefinition& quest);
    // Looks the quest up in the loaded databases; false (logged) when unknown.
    bool AddQuest(std::string_view questId);
    bool DeleteQuest(std::string_view questId);

    // Clears the cooldowns and starts listening for scripts again.
    void Initialize();
    // Forgets cooldowns that are over.
    void UpdateCooldowns();
    bool IsCoolingDown(std::string_view questId) const;

    // Quests the journal does not run yet (or still waits to start) and that
    // are not cooling down, in list order.
    std::vector<const QuestDefinition*> OfferableQuests(const QuestJournal& journal) const;
    std::vector<Quest*> ActiveQuests(const QuestJournal& journal) const;
    // Starts the conversation for `quester` (the actor) with this giver's
    // object as conversant; null when there is nothing to say.
    ActiveConversation* StartDialogue(GameObject* quester, QuestJournal& journal);
    // Gives the quest (made active) and starts its cooldown; null when this
    // giver does not hold it.
    Quest* GiveQuestToJournal(std::string_view questId, QuestJournal& journal);
    // Back to the state after Initialize.
    void Reset() { Initialize(); }

private:
    DialogueManager& manager_;
    std::string id_;
    std::string displayName_;
    Handle<GameObject> object_;
    std::string noQuestsConversation_;
    std::vector<QuestDefinition> quests_;
    std::map<std::string, double, std::less<>> cooldownUntil_;
};

}  // namespace loom::dialogue
