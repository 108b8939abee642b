/*
 * Merges published quest content into the tasks and step rows on screen. The tracker's Init
 * subscribes to the hub and then asks for content; each content event runs UpdateTaskList, which
 * refreshes or drops the tasks shown and adds missing ones through AddToTaskList. UpdateTask does
 * the same for the rows of one task, and both ways of adding a row go through AddToSubtaskList.
 * Task and row views are short-lived wrappers, rebuilt with Of when needed and holding raw
 * pointers into the layout, so lasting state such as ids and check marks sits in the layout
 * objects.
 */
#include "ui/hud/QuestTracker.h"

#include <algorithm>
#include <any>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "ui/hud/HudServices.h"

namespace Quillmoor {

using loom::ui::UIComponent;
using loom::ui::UIObject;

namespace {

// The id a task or row shows, kept on its object.
std::string IdOf(const UIObject* object) {
    if (!object) return {};
    // The pointer form of any_cast gives null for another type instead of throwing, so an object
    // whose data holds no string reads as an empty id.
    if (const auto* id = std::any_cast<std::string>(&object->data)) return *id;
    return {};
}

template <class T>
T* Find(UIComponent& owner, const char* name) {
    // A child of another type gives null, just as a null child does, so one null check covers
    // both.
    return dynamic_cast<T*>(owner.GetChild(name));
}

}  // namespace

// ---- a step's row

std::unique_ptr<UI_QuestHUD_Subtask> UI_QuestHUD_Subtask::Of(UIObject* part) {
    auto* view = dynamic_cast<UIComponent*>(part);
    if (!view) return nullptr;
    auto row = std::make_unique<UI_QuestHUD_Subtask>();
    row->_view = view;
    row->m_CheckMark = Find<UIComponent>(*view, "CheckMark");
    row->m_ShowCheckMark = row->m_CheckMark ? row->m_CheckMark->GetController("ShowCheckMark") : nullptr;
    row->m_Caption = Find<loom::ui::UITextField>(*view, "Caption");
    row->m_Icon = Find<loom::ui::UILoader>(*view, "Icon");
    row->m_ShowSubtask = view->GetTransition("ShowSubtask");
    // Init and UpdateData use these two unchecked, so a row without them is refused here. A
    // missing CheckMark is caught as well, since it leaves the controller null. The icon and the
    // reveal are optional and tested where they are used.
    if (!row->m_ShowCheckMark || !row->m_Caption) {
        Logger::LogError("UI_QuestHUD_Subtask: the row lacks its check mark or caption");
        return nullptr;
    }
    return row;
}

std::string UI_QuestHUD_Subtask::QuestNodeId() const {
    return IdOf(_view);
}
void UI_QuestHUD_Subtask::SetQuestNodeId(const std::string& id) {
    _view->data = id;
}

void UI_QuestHUD_Subtask::Init() {
    if (m_ShowSubtask) m_ShowSubtask->Play();
    m_ShowCheckMark->SetSelectedIndex(0);
}

void UI_QuestHUD_Subtask::UpdateData(const QuestHUDSubtaskData& data) {
    Logger::Log(
        loom::Format("UI_QuestHUD_Subtask.UpdateData(): caption: {0} & data.IsCompleted={1} & "
                     "m_CheckMark.m_ShowCheckMark.selectedIndex={2}",
                     data.Caption, data.IsCompleted ? "True" : "False", m_ShowCheckMark->selectedIndex()));
    // A row fresh from AddToSubtaskList gets its id only here; without it the next update could
    // not match the row to its step.
    SetQuestNodeId(data.QuestNodeId);
    m_Caption->SetText(data.Caption);
    // Written only on a change, so the mark's transition plays only then.
    const int index = m_ShowCheckMark->selectedIndex();
    // Index 0 is unchecked and 1 is checked: a completed step at 0 moves to 1, while one already
    // at 1 is left alone.
    if (data.IsCompleted && index == 0) m_ShowCheckMark->SetSelectedIndex(1);
    if (!data.IsCompleted && index == 1) m_ShowCheckMark->SetSelectedIndex(0);
    if (m_Icon) m_Icon->SetURL(data.Icon);
}

void UI_QuestHUD_Subtask::Reset() {
    SetQuestNodeId({});
    m_Caption->SetText({});
}

// ---- a quest's task

std::unique_ptr<UI_QuestHUD_Task> UI_QuestHUD_Task::Of(UIObject* part) {
    auto* view = dynamic_cast<UIComponent*>(part);
    if (!view) return nullptr;
    auto task = std::make_unique<UI_QuestHUD_Task>();
    task->_view = view;
    task->m_HasHeading = view->GetController("HasHeading");
    task->m_SubtaskList = Find<loom::ui::UIList>(*view, "SubtaskList");
    task->m_Heading = Find<loom::ui::UITextField>(*view, "Heading");
    task->m_ShowQuestHeadling = view->GetTransition("ShowQuestHeadling");
    // AddToTaskList and UpdateTask dereference both without a test.
    if (!task->m_SubtaskList || !task->m_Heading) {
        Logger::LogError("UI_QuestHUD_Task: the task lacks its subtask list or heading");
        return nullptr;
    }
    // A default item already set on the list wins; this fallback fills only an empty one.
    if (task->m_SubtaskList->defaultItem.empty())
        task->m_SubtaskList->defaultItem = UI_QuestHUD_Subtask::ItemURL;
    return task;
}

std::string UI_QuestHUD_Task::QuestId() const {
    return IdOf(_view);
}
void UI_QuestHUD_Task::SetQuestId(const std::string& id) {
    _view->data = id;
}

// ---- the tracker

UI_QuestHUD::UI_QuestHUD(UIComponent* part) : _view(part) {
    // A null part is tolerated here, but the other methods use the part and the list unchecked, so
    // trackers should come from Of, which refuses a part without the list.
    m_TaskList = part ? Find<loom::ui::UIList>(*part, "TaskList") : nullptr;
    if (m_TaskList && m_TaskList->defaultItem.empty()) m_TaskList->defaultItem = UI_QuestHUD_Task::ItemURL;
}

std::shared_ptr<UI_QuestHUD> UI_QuestHUD::Of(UIObject* part) {
    auto* view = dynamic_cast<UIComponent*>(part);
    if (!view) return nullptr;
    if (auto* kept = std::any_cast<std::shared_ptr<UI_QuestHUD>>(&view->data)) return *kept;
    auto tracker = std::make_shared<UI_QuestHUD>(view);
    if (!tracker->m_TaskList) {
        Logger::LogError("UI_QuestHUD: the part has no TaskList");
        return nullptr;
    }
    // The part now owns the tracker, which points back with a raw pointer, so the two form no
    // ownership cycle.
    view->data = tracker;
    return tracker;
}

void UI_QuestHUD::Init(IMessageHub* messageHub) {
    Hide();
    ClearContent();
    _messageHub = messageHub;
    // Without a hub the tracker stays hidden and empty.
    if (!_messageHub) return;
    _tokenList.push_back(_messageHub->Subscribe<QuestHUD::ShowHUDEvent>([this] { Show(); }));
    _tokenList.push_back(_messageHub->Subscribe<QuestHUD::HideHUDEvent>([this] { Hide(); }));
    _tokenList.push_back(
        _messageHub->Subscribe<QuestHUD::UpdateContentEvent>([this](QuestHUD::UpdateContentEvent& e) {
            UpdateTaskList(e.generalQuestContent, e.coreQuestContent);
        }));
    // Sent last because events arrive synchronously: content published in answer during this call
    // reaches the tracker only if its handler is already subscribed.
    _messageHub->Publish<QuestHUD::RequestUpdateContentEvent>();
}

void UI_QuestHUD::Reset() {
    if (!_messageHub) return;
    for (const SubscriptionToken& token : _tokenList) _messageHub->Unsubscribe(token);
}

void UI_QuestHUD::Show() {
    Logger::Log("UI_QuestHUD.Show()");
    _view->SetVisible(true);
}

void UI_QuestHUD::Hide() {
    Logger::Log("UI_QuestHUD.Hide()");
    _view->SetVisible(false);
}

void UI_QuestHUD::ClearContent() {
    Logger::Log("UI_QuestHUD.ClearContent()");
    m_TaskList->RemoveChildrenToPool();
}

// The unnamed third list is ignored, so side quests passed here change nothing on screen.
void UI_QuestHUD::UpdateContent(const std::vector<QuestHUDContent>& generalQuestContent,
                                const std::vector<QuestHUDContent>& coreQuestContent,
                                const std::vector<QuestHUDContent>&) {
    UpdateTaskList(generalQuestContent, coreQuestContent);
}

namespace {
// With a repeated id the first entry wins. The result points into the list, so it is valid only
// while that list lives unchanged.
const QuestHUDContent* FirstWithId(const std::vector<QuestHUDContent>& list, const std::string& questId) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const QuestHUDContent& c) { return c.questId == questId; });
    return it == list.end() ? nullptr : &*it;
}

bool HasChildWithId(const UIComponent& list, const std::string& id) {
    for (const auto& child : list.children())
        if (IdOf(child.get()) == id) return true;
    return false;
}
}  // namespace

// Tasks already shown are looked up in both lists, general first, but new tasks come from one
// list: core supplies them only when general is empty. With C1 shown, general holding G1 and core
// holding C1 and C2, C1 is refreshed, G1 is added and C2 is not.
void UI_QuestHUD::UpdateTaskList(const std::vector<QuestHUDContent>& general,
                                 const std::vector<QuestHUDContent>& core) {
    std::vector<UIObject*> removed;
    // A copy of the child list, whose shared pointers keep the raw pointers gathered in removed
    // valid until the removal below.
    const std::vector<std::shared_ptr<UIObject>> shown = m_TaskList->children();
    for (const auto& child : shown) {
        auto task = UI_QuestHUD_Task::Of(child.get());
        if (!task) continue;
        const std::string questId = task->QuestId();
        const QuestHUDContent* entry = FirstWithId(general, questId);
        if (!entry) entry = FirstWithId(core, questId);
        if (entry)
            UpdateTask(*task, *entry);
        else
            removed.push_back(child.get());
    }
    // Gone for good, not back to the pool.
    for (UIObject* child : removed) m_TaskList->RemoveChild(child);

    static const std::vector<QuestHUDContent> kNone;
    const std::vector<QuestHUDContent>& source = !general.empty() ? general : !core.empty() ? core : kNone;
    for (const QuestHUDContent& entry : source) {
        // Tested against the live list, so an id repeated in the source gives one task: the second
        // entry finds the one just added.
        if (HasChildWithId(*m_TaskList, entry.questId)) continue;
        if (!entry.questId.empty()) AddToTaskList(entry);
    }
}

// Matches rows to steps by node id. With rows a and b shown and steps b and c given, b is
// refreshed, a is removed and c is added.
void UI_QuestHUD::UpdateTask(UI_QuestHUD_Task& task, const QuestHUDContent& questContent) {
    std::vector<UIObject*> removed;
    const std::vector<std::shared_ptr<UIObject>> rows = task.m_SubtaskList->children();
    for (const auto& child : rows) {
        auto row = UI_QuestHUD_Subtask::Of(child.get());
        if (!row) continue;
        const std::string nodeId = row->QuestNodeId();
        auto step = std::find_if(questContent.subtasks.begin(), questContent.subtasks.end(),
                                 [&](const QuestHUDSubtaskData& s) { return s.QuestNodeId == nodeId; });
        if (step != questContent.subtasks.end())
            row->UpdateData(*step);
        else
            removed.push_back(child.get());
    }
    // Removal comes before adding, so the row count that sets the list height in AddToSubtaskList
    // leaves out the rows just dropped.
    for (UIObject* child : removed) task.m_SubtaskList->RemoveChild(child);

    for (const QuestHUDSubtaskData& step : questContent.subtasks) {
        if (HasChildWithId(*task.m_SubtaskList, step.QuestNodeId)) continue;
        std::unique_ptr<UI_QuestHUD_Subtask> holder;
        AddToSubtaskList(step, task, holder);
    }
}

void UI_QuestHUD::AddToTaskList(const QuestHUDContent& content) {
    Logger::Log("UI_QuestHUD.UpdateContent(): heading: " + content.heading);
    auto task = UI_QuestHUD_Task::Of(m_TaskList->AddItemFromPool());
    if (!task) return;
    task->SetQuestId(content.questId);
    task->m_Heading->SetText(content.heading);
    // A reused task can still hold the rows of the quest it showed before.
    task->m_SubtaskList->RemoveChildrenToPool();

    std::vector<std::weak_ptr<UIObject>> hidden;
    for (const QuestHUDSubtaskData& step : content.subtasks) {
        // The wrapper dies with holder at the end of each pass; only a weak reference to the
        // layout object is carried on to the reveal.
        std::unique_ptr<UI_QuestHUD_Subtask> holder;
        UI_QuestHUD_Subtask* row = AddToSubtaskList(step, *task, holder);
        if (!row) continue;
        // AddToSubtaskList has already run Init on the row, so it is hidden here and Init runs
        // again when the row is revealed.
        row->view()->SetVisible(false);
        hidden.push_back(row->view()->shared_from_this());
    }
    // The rows appear once the heading is shown, each playing its reveal and
    // starting unchecked; a row taken away meanwhile stays away.
    std::weak_ptr<UIObject> list = task->m_SubtaskList->shared_from_this();
    // The heading's transition can end in a later frame, when the task or its rows may be gone,
    // hence the weak references. The parent test also skips a row that is still alive but no
    // longer belongs to this list.
    auto reveal = [hidden, list] {
        auto owner = std::dynamic_pointer_cast<UIComponent>(list.lock());
        if (!owner) return;
        for (const auto& weak : hidden) {
            auto row = weak.lock();
            if (!row || row->parent() != owner.get()) continue;
            row->SetVisible(true);
            if (auto view = UI_QuestHUD_Subtask::Of(row.get())) view->Init();
        }
    };
    // Without a heading transition nothing would call reveal later, so it runs at once; otherwise
    // the rows would stay hidden.
    if (task->m_ShowQuestHeadling)
        task->m_ShowQuestHeadling->Play(reveal);
    else
        reveal();
}

// The caller's holder owns the wrapper and the returned pointer is that same object, so it is
// valid only while holder keeps it. Null when the new item lacks a row's parts.
UI_QuestHUD_Subtask* UI_QuestHUD::AddToSubtaskList(const QuestHUDSubtaskData& subtaskData,
                                                   UI_QuestHUD_Task& taskUI,
                                                   std::unique_ptr<UI_QuestHUD_Subtask>& holder) {
    loom::ui::UIList* list = taskUI.m_SubtaskList;
    UIObject* item = list->AddItemFromPool();
    holder = UI_QuestHUD_Subtask::Of(item);
    if (!holder) return nullptr;
    // Takes every row to be as high as the new one, which is already counted: a third row 20 high
    // makes the list 60 high.
    list->SetHeight(item->height() * static_cast<float>(list->numChildren()));
    // Init must come first because it resets the mark to unchecked; in the other order a completed
    // step would lose its check.
    holder->Init();
    holder->UpdateData(subtaskData);
    return holder.get();
}

// Both callbacks reach the same tracker through Of, so Reset drops what Init subscribed. The token
// list passed in goes unused because the tracker keeps its own.
void InstallQuestTrackerHudWidget() {
    HudWidgets::Register("QuestHUD", {[](UIObject* part, TokenList&, IMessageHub* hub) {
                                          if (auto tracker = UI_QuestHUD::Of(part)) tracker->Init(hub);
                                      },
                                      [](UIObject* part) {
                                          if (auto tracker = UI_QuestHUD::Of(part)) tracker->Reset();
                                      }});
}

}  // namespace Quillmoor
