#pragma once
// The marker over a quest giver: the strongest indicator any of its quests
// asks for (talk over offer over none), and a notification when it changes.

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Signal.h"

namespace loom::dialogue {

class DialogueManager;

enum class QuestIndicatorState { None = 0, Offer = 1, Talk = 2 };

// Must not outlive its dialogue manager.
class QuestIndicatorManager {
public:
    explicit QuestIndicatorManager(DialogueManager& manager);
    ~QuestIndicatorManager();
    QuestIndicatorManager(const QuestIndicatorManager&) = delete;
    QuestIndicatorManager& operator=(const QuestIndicatorManager&) = delete;

    // The id of the quest giver it marks (scripts name it by that id).
    void Initialize(std::string giverId);
    const std::string& id() const { return id_; }

    void SetIndicatorState(std::string_view questId, QuestIndicatorState state);
    QuestIndicatorState GetIndicatorState(std::string_view questId) const;
    QuestIndicatorState currentState() const { return current_; }

    Signal<QuestIndicatorState> stateChanged;

private:
    DialogueManager& manager_;
    std::string id_;
    std::map<std::string, QuestIndicatorState, std::less<>> states_;
    QuestIndicatorState current_ = QuestIndicatorState::None;
};

}  // namespace loom::dialogue
