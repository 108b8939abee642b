#pragma once
// The quest tracker on the in-round HUD and the home-space screen: one task
// per tracked quest (its heading) with one row per quest step (caption, check
// mark, optional icon). It reads no quests itself: the quest HUD bridge
// publishes the content, and the tracker merges each new content into the rows
// it shows, so rows that stay keep their state and only new rows play their
// reveal. Rows are identified by quest id and step id, never by position.
//
// The views bind by child names over the "Common" package's items "QuestHUD",
// "QuestHUD-Task" and "QuestHUD-Subtask"; the ids a row shows live in the row
// object, so pooled rows carry nothing over.
//
// Main thread only: hub events arrive synchronously and transition
// completions run in the UI's frame update.

#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/HudEvents.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

using QuestHUDContent = QuestHUD::QuestHUDContent;
using QuestHUDSubtaskData = QuestHUD::SubtaskData;

// One quest step's row.
class UI_QuestHUD_Subtask {
public:
    static constexpr const char* ItemURL = "ui://Common/QuestHUD-Subtask";
    // Null when `part` lacks the row's children.
    static std::unique_ptr<UI_QuestHUD_Subtask> Of(loom::ui::UIObject* part);

    // Plays the reveal and shows the mark unchecked.
    void Init();
    void UpdateData(const QuestHUDSubtaskData& data);
    void Reset();

    std::string QuestNodeId() const;
    loom::ui::UIComponent* view() const { return _view; }

    loom::ui::UIComponent* m_CheckMark = nullptr;
    loom::ui::Controller* m_ShowCheckMark = nullptr;
    loom::ui::UITextField* m_Caption = nullptr;
    loom::ui::UILoader* m_Icon = nullptr;
    loom::ui::Transition* m_ShowSubtask = nullptr;

private:
    void SetQuestNodeId(const std::string& id);
    loom::ui::UIComponent* _view = nullptr;
};

// One quest's heading and its step rows.
class UI_QuestHUD_Task {
public:
    static constexpr const char* ItemURL = "ui://Common/QuestHUD-Task";
    static std::unique_ptr<UI_QuestHUD_Task> Of(loom::ui::UIObject* part);

    std::string QuestId() const;
    void SetQuestId(const std::string& id);
    loom::ui::UIComponent* view() const { return _view; }

    loom::ui::Controller* m_HasHeading = nullptr;
    loom::ui::UIList* m_SubtaskList = nullptr;
    loom::ui::UITextField* m_Heading = nullptr;
    loom::ui::Transition* m_ShowQuestHeadling = nullptr;

private:
    loom::ui::UIComponent* _view = nullptr;
};

class UI_QuestHUD {
public:
    static constexpr const char* ItemURL = "ui://Common/QuestHUD";
    explicit UI_QuestHUD(loom::ui::UIComponent* part);
    // The tracker kept on its part, made on first use; null when `part` is not
    // a tracker.
    static std::shared_ptr<UI_QuestHUD> Of(loom::ui::UIObject* part);

    void Init(IMessageHub* messageHub);
    void Reset();
    void Show();
    void Hide();
    void ClearContent();
    void UpdateContent(const std::vector<QuestHUDContent>& generalQuestContent,
                       const std::vector<QuestHUDContent>& coreQuestContent,
                       const std::vector<QuestHUDContent>& sideQuestContent);
    void UpdateTaskList(const std::vector<QuestHUDContent>& generalQuestContent,
                        const std::vector<QuestHUDContent>& coreQuestContent);
    void UpdateTask(UI_QuestHUD_Task& task, const QuestHUDContent& questContent);
    void AddToTaskList(const QuestHUDContent& content);
    static UI_QuestHUD_Subtask* AddToSubtaskList(const QuestHUDSubtaskData& subtaskData,
                                                 UI_QuestHUD_Task& taskUI,
                                                 std::unique_ptr<UI_QuestHUD_Subtask>& holder);

    loom::ui::UIList* m_TaskList = nullptr;
    loom::ui::UIComponent* view() const { return _view; }
    const TokenList& tokenList() const { return _tokenList; }

private:
    loom::ui::UIComponent* _view = nullptr;
    IMessageHub* _messageHub = nullptr;
    TokenList _tokenList;
};

// The "QuestHUD" part of the mission screen.
void InstallQuestTrackerHudWidget();

}  // namespace Quillmoor
