#pragma once
// What the quest journal shows and what the game implements to show it: the
// HUD's quest tracker and the quest alerts. The journal repaints the tracker
// after every change of its quests and alerts with a quest's alert content
// when the quest enters a state that has some.

#include <string>
#include <vector>

#include "platform/dialogue/DialogueDatabase.h"

namespace loom::dialogue {

class Quest;
class QuestJournal;

// One content item of a running quest as it stands now.
struct QuestContentItem {
    const QuestContentDefinition* definition = nullptr;
    std::string questId;
    std::string runtimeText;
    // The quest's running node the item belongs to; none when it names none.
    const Quest* quest = nullptr;
    std::string nodeId;
    // True when the item has a node and that node is in the state true.
    bool NodeIsTrue() const;
    bool HasNode() const { return !nodeId.empty(); }
};

class IQuestHUD {
public:
    virtual ~IQuestHUD() = default;
    virtual bool isVisible() const = 0;
    virtual void Show(const QuestJournal& journal) = 0;
    virtual void Hide() = 0;
    virtual void Toggle(const QuestJournal& journal) = 0;
    virtual void Repaint(const QuestJournal& journal) = 0;
    virtual bool IsGroupExpanded(const std::string& group) = 0;
    virtual void ToggleGroup(const std::string& group) = 0;
};

class IQuestAlertUI {
public:
    virtual ~IQuestAlertUI() = default;
    // `contents` may be absent.
    virtual void ShowAlert(const std::string& questId, const std::vector<QuestContentItem>* contents) = 0;
    virtual void ShowAlert(const std::string& message) = 0;
};

}  // namespace loom::dialogue
