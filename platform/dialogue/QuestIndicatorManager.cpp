/*
 * Keeps one indicator per quest and derives the strongest of them as the current state, raising
 * stateChanged only when that result differs.
 */
#include "platform/dialogue/QuestIndicatorManager.h"

#include "platform/dialogue/DialogueManager.h"

namespace loom::dialogue {

QuestIndicatorManager::QuestIndicatorManager(DialogueManager& manager) : manager_(manager) {
    manager_.RegisterIndicatorManager(this);
}

QuestIndicatorManager::~QuestIndicatorManager() {
    manager_.UnregisterIndicatorManager(this);
}

void QuestIndicatorManager::Initialize(std::string giverId) {
    id_ = std::move(giverId);
    states_.clear();
    if (current_ != QuestIndicatorState::None) {
        current_ = QuestIndicatorState::None;
        stateChanged.Raise(current_);
    }
}

void QuestIndicatorManager::SetIndicatorState(std::string_view questId, QuestIndicatorState state) {
    if (state == QuestIndicatorState::None) {
        // None is stored as a missing entry, which GetIndicatorState reads back as None.
        if (auto it = states_.find(questId); it != states_.end()) states_.erase(it);
    } else {
        states_[std::string(questId)] = state;
    }
    // Worked out from scratch, since clearing the strongest must reveal the next: with Offer and
    // Talk set, removing Talk falls back to Offer. The comparison relies on the order of the enum
    // values.
    QuestIndicatorState strongest = QuestIndicatorState::None;
    for (const auto& [quest, s] : states_)
        if (s > strongest) strongest = s;
    if (strongest != current_) {
        current_ = strongest;
        stateChanged.Raise(current_);
    }
}

QuestIndicatorState QuestIndicatorManager::GetIndicatorState(std::string_view questId) const {
    auto it = states_.find(questId);
    return it == states_.end() ? QuestIndicatorState::None : it->second;
}

}  // namespace loom::dialogue
