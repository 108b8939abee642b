/*
 * Lets the player change keys, one row for each player verb. CreateKeyBindingRows fills the list,
 * and each row remembers its action and the id of the binding it edits. A click runs an
 * interactive rebind through a short frame timer; on completion the row that already showed the
 * new key is marked by clearing its ActionActivated flag, and then all rows are redrawn. The popup
 * reads the same flag and stays open while any row has lost its key. Every way out of a rebind
 * ends in EndOperation, which drops the timer and the operation.
 */
#include "ui/settings/KeyBinding.h"

#include <utility>

#include "agents/player/RebindScript.h"
#include "core/localization/LocalizationData.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputBinding.h"
#include "platform/input/RebindingOperation.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

using Agents::EPlayerVerbs;
using loom::input::InputAction;
using loom::input::RebindingOperation;

namespace {

// Relies on the order of the enum: the four directions come first and Right is the last of them. A
// verb inserted before Right would be taken for a direction.
bool IsMovePart(EPlayerVerbs verb) {
    return static_cast<int>(verb) <= static_cast<int>(EPlayerVerbs::Right);
}

// Called only for directions, so the default case stands for Right. The names also serve as
// localization keys.
const char* MovePartName(EPlayerVerbs verb) {
    switch (verb) {
        case EPlayerVerbs::Up:
            return "Up";
        case EPlayerVerbs::Down:
            return "Down";
        case EPlayerVerbs::Left:
            return "Left";
        default:
            return "Right";
    }
}

loom::ui::UITextField* TitleOf(loom::ui::UIButton* button) {
    return button ? button->GetChild<loom::ui::UITextField>("title") : nullptr;
}

}  // namespace

// The start timer and the rebind callbacks hold a plain pointer to this row, so both have to go
// before it does.
UI_KeyBindingItem::~UI_KeyBindingItem() {
    EndOperation();
}

void UI_KeyBindingItem::SetupKeyBindingItem(InputAction* action, loom::ui::UITextField* warningText,
                                            loom::ui::UIComponent* prompt, loom::ui::UITextField* promptText,
                                            loom::ui::UITextField* actionLabel,
                                            loom::ui::UIButton* rebindButton, EPlayerVerbs rowVerb,
                                            UI_RebindingPopup* page) {
    m_Action = action;
    // The four directions share the move action: each edits its part of the
    // composite, never the composite as a whole.
    const size_t index = IsMovePart(rowVerb) ? static_cast<size_t>(rowVerb) + 1 : 0;
    // Binding 0 of the move action is the composite itself, so a direction of value 2 edits
    // binding 3, while other verbs edit binding 0. The id is stored, not the index, and looked up
    // again on each use. A missing action or binding leaves the id empty, which makes
    // ResolveActionAndBinding fail, so the row can be neither rebound nor reset.
    m_BindingId = action && index < action->bindingCount() ? action->binding(index).id : std::string();
    m_RebindOverlay = prompt;
    m_ActionLabel = actionLabel;
    m_BindingText = rebindButton;
    if (auto* title = TitleOf(rebindButton)) originColor = title->color();
    m_RebindText = promptText;
    m_WarningText = warningText;
    verb = rowVerb;
    if (rebindButton)
        rebindButton->onClick.Set([this] { StartInteractiveRebind(); });  // pooled items keep no old row
    UpdateActionLabel();
    UpdateBindingDisplay();
    _rebindingPopup = page;
}

void UI_KeyBindingItem::UpdateActionLabel() {
    if (!m_ActionLabel) return;
    // The directions share one action, so its name could not tell their rows apart and the
    // direction's name is used instead. A key without a translation is shown as it is.
    std::string key = IsMovePart(verb) ? MovePartName(verb) : (m_Action ? m_Action->name() : std::string());
    std::string text = Localization::LocalizationData::GetLocaleString("GameSetting", key);
    m_ActionLabel->SetText(text.empty() ? key : text);
}

void UI_KeyBindingItem::SetKeyText(const std::string& text, loom::Color color) {
    if (!m_BindingText) return;
    m_BindingText->SetTitle(text);
    if (auto* title = TitleOf(m_BindingText)) title->SetColor(color);
}

void UI_KeyBindingItem::UpdateBindingDisplay() {
    std::string text;
    if (m_Action) {
        const int index = m_Action->FindBindingIndex(m_BindingId);
        if (index >= 0)
            text = m_Action->GetBindingDisplayString(static_cast<size_t>(index), m_DisplayStringOptions);
    }
    // A row that lost its key to another shows the empty text in red, whatever its binding still
    // says. The colour is set on each refresh, so the row recovers once the flag is true again.
    if (ActionActivated)
        SetKeyText(text, originColor);
    else
        SetKeyText(kEmptyKeyText, loom::Color::red());
}

void UI_KeyBindingItem::SetDisplayStringOptions(unsigned options) {
    m_DisplayStringOptions = options;
    UpdateBindingDisplay();
}

bool UI_KeyBindingItem::ResolveActionAndBinding(InputAction*& action, int& bindingIndex) const {
    // Both outputs are written before the first return, so callers may pass uninitialised
    // variables. On failure the index is -1, but the action may still be set.
    bindingIndex = -1;
    action = m_Action;
    if (!action || m_BindingId.empty()) return false;
    bindingIndex = action->FindBindingIndex(m_BindingId);
    return bindingIndex >= 0;
}

void UI_KeyBindingItem::ResetToDefault() {
    InputAction* action;
    int index;
    if (!ResolveActionAndBinding(action, index)) return;
    // Removes the override of this one binding, so the other directions of the move action keep
    // theirs.
    Agents::RemoveBindingOverrides(*action, static_cast<size_t>(index));
    UpdateBindingDisplay();
}

void UI_KeyBindingItem::StartInteractiveRebind() {
    // A click gives the row its key back, even if the rebind is cancelled.
    ActionActivated = true;
    if (m_WarningText) m_WarningText->SetVisible(false);
    InputAction* action;
    int index;
    if (!ResolveActionAndBinding(action, index)) return;
    if (action->binding(static_cast<size_t>(index)).isComposite)
        PerformInteractiveRebind(*action, static_cast<int>(verb) + 1, true);
    else
        PerformInteractiveRebind(*action, index, false);
}

void UI_KeyBindingItem::EndOperation() {
    // The timer goes first, so it cannot start an operation that is being disposed. The flag and
    // pointer are cleared as well, which makes repeated calls harmless. The UI root may already be
    // gone when a row is destroyed.
    if (_startTimerSet) {
        if (auto* root = loom::ui::UIRoot::instOrNull()) root->timers().Remove(_startTimer);
        _startTimerSet = false;
    }
    if (m_RebindOperation) m_RebindOperation->Dispose();
    m_RebindOperation.reset();
}

void UI_KeyBindingItem::PerformInteractiveRebind(InputAction& action, int bindingIndex,
                                                 bool allCompositeParts) {
    // Checked before anything changes, so a bad index leaves the action enabled and a running
    // rebind untouched.
    if (bindingIndex < 0 || static_cast<size_t>(bindingIndex) >= action.bindingCount()) return;
    EndOperation();
    // The action stays disabled for the whole rebind; the cancel and completion handlers both
    // enable it again.
    action.Disable();
    // The callbacks keep the addresses of this row and of the action, so both have to outlive the
    // operation.
    auto op = Agents::CreateRebinding(
        action, static_cast<size_t>(bindingIndex), [this, target = &action] { OnRebindCanceled(*target); },
        [this, target = &action, bindingIndex, allCompositeParts] {
            OnRebindCompleted(*target, bindingIndex, allCompositeParts);
        });
    m_RebindOperation = op;
    if (m_RebindOverlay) m_RebindOverlay->SetVisible(true);
    if (m_RebindText)
        m_RebindText->SetText(Agents::RebindWaitingText(action, static_cast<size_t>(bindingIndex), *op));
    // With neither overlay nor prompt text, the key button itself shows the waiting state until
    // the next display update overwrites it.
    if (!m_RebindOverlay && !m_RebindText) SetKeyText("<Waiting...>", originColor);

    auto* root = loom::ui::UIRoot::instOrNull();
    // Without a UI root there is no timer to count frames, so the operation starts at once.
    if (!root) {
        op->Start();
        return;
    }
    // The count is shared, so copies of the callback advance the same number.
    auto frames = std::make_shared<int>(0);
    _startTimerSet = true;
    _startTimer = root->timers().AddUpdate([this, frames, op = op.get()](float) {
        ++*frames;
        // The raw pointer does not keep the operation alive; it is used only while it is still the
        // row's current one. If the delay were 2, the operation would start on the second call and
        // the timer would remove itself on the third.
        if (*frames == kStartDelayFrames && m_RebindOperation.get() == op) op->Start();
        if (*frames > kStartDelayFrames) {
            // The routine's last frame.
            _startTimerSet = false;
            loom::ui::UIRoot::inst()->timers().Remove(_startTimer);
        }
    });
}

void UI_KeyBindingItem::OnRebindCanceled(InputAction& action) {
    action.Enable();
    if (m_RebindOverlay) m_RebindOverlay->SetVisible(false);
    UpdateBindingDisplay();
    // Comes last, because it gives up the row's hold on the operation whose callback is still
    // running.
    EndOperation();
}

void UI_KeyBindingItem::OnRebindCompleted(InputAction& action, int bindingIndex, bool allCompositeParts) {
    action.Enable();
    if (m_RebindOverlay) m_RebindOverlay->SetVisible(false);
    // Before any refresh, so every row still shows its old key.
    CheckDuplicatedBindingAction(action, bindingIndex, allCompositeParts);
    // This row is refreshed separately because it may have no popup. The refresh of all rows then
    // repaints the one just marked as having lost its key.
    UpdateBindingDisplay();
    if (_rebindingPopup) _rebindingPopup->UpdateAllBindings();
    EndOperation();
}

bool UI_KeyBindingItem::CheckDuplicatedBindingAction(InputAction& action, int bindingIndex, bool) {
    const auto& newBinding = action.binding(static_cast<size_t>(bindingIndex));
    const std::string& path = newBinding.effectivePath();
    const std::string text = action.GetBindingDisplayString(static_cast<size_t>(bindingIndex));
    // The row that held the key is found by the text it shows, not by its action. If Jump is given
    // the key L, the row still showing L loses its flag; after a refresh Jump's own row would show
    // L too and could be found instead.
    auto mark = [&] {
        if (!_rebindingPopup) return;
        if (auto* holder = _rebindingPopup->GetActionWithKeybindText(text)) holder->ActionActivated = false;
    };
    for (const auto& other : action.actionMap().actions()) {
        // The action's own bindings are left to the second loop, which can skip the one just
        // changed.
        if (other->name() == action.name()) continue;
        for (size_t i = 0; i < other->bindingCount(); ++i) {
            if (other->binding(i).effectivePath() != path) continue;
            Logger::Log("input " + text);
            mark();
            return false;
        }
    }
    // Covers clashes between directions, such as Up given the key of Down. It starts at 1 to pass
    // over the composite entry.
    for (size_t i = 1; i < action.bindingCount(); ++i) {
        if (static_cast<int>(i) == bindingIndex || action.binding(i).effectivePath() != path) continue;
        mark();
        return false;
    }
    return false;
}

void UI_RebindingPopup::Init(KeyBindingRows* bindingList) {
    // The list is kept by pointer, so rows made later are seen too, and it has to outlive its use
    // by the popup.
    _bindingList = bindingList;
    if (parts_.m_CloseButton) parts_.m_CloseButton->onClick.Set([this] { KeyBindingsCloseButtonOnClick(); });
}

void UI_RebindingPopup::UpdateAllBindings() {
    if (!_bindingList) return;
    for (auto& row : *_bindingList) row->UpdateBindingDisplay();
}

// Returns the first match in list order. The popup's row list keeps ownership, so the pointer is
// good only until the rows are rebuilt.
UI_KeyBindingItem* UI_RebindingPopup::GetActionWithKeybindText(const std::string& text) const {
    if (!_bindingList) return nullptr;
    for (auto& row : *_bindingList) {
        const std::string shown = row->rebindButton() ? row->rebindButton()->title() : std::string();
        Logger::Log("Checking " + shown);
        if (shown == text) return row.get();
    }
    return nullptr;
}

// The index is that of a binding within its action, not a position in the list: 0 finds the first
// row that edits binding 0, and the directions answer to 1 to 4.
UI_KeyBindingItem* UI_RebindingPopup::GetActionWithIndex(int index) const {
    if (!_bindingList) return nullptr;
    for (auto& row : *_bindingList) {
        InputAction* action;
        int at;
        if (row->ResolveActionAndBinding(action, at) && at == index) return row.get();
    }
    return nullptr;
}

void UI_RebindingPopup::KeyBindingsCloseButtonOnClick() {
    AudioService::PostButtonClickEvent();
    if (_bindingList) {
        for (auto& row : *_bindingList) {
            // The first row without a key is enough to show the warning and keep the page open.
            // With no list there is nothing to check and the page closes.
            if (row->ActionActivated) continue;
            if (parts_.m_warningNewTxt) {
                parts_.m_warningNewTxt->SetText(
                    Localization::LocalizationData::GetLocaleString("TranslationTable", "KeybindingContent"));
                parts_.m_warningNewTxt->SetVisible(true);
            }
            return;
        }
    }
    if (parts_.page) parts_.page->SetVisible(false);
}

void CreateKeyBindingRows(UI_RebindingPopup& popup, const Agents::PlayerInputAction& input,
                          KeyBindingRows& rows) {
    // Destroying the old rows ends any rebind and timer still running before their list items go
    // back to the pool.
    rows.clear();
    auto* list = popup.parts().m_RebindingList;
    if (!list) return;
    list->RemoveChildrenToPool();
    for (int v = 0; v < static_cast<int>(EPlayerVerbs::COUNT); ++v) {
        auto* item = dynamic_cast<loom::ui::UIComponent*>(list->AddItemFromPool());
        if (!item) {
            Logger::LogError("The key-binding list cannot make its rows");
            // Rows made before the failure stay in the list and remain usable.
            return;
        }
        const auto verb = static_cast<EPlayerVerbs>(v);
        // Each row is allocated on its own, so the pointers held by its callbacks stay valid when
        // the vector grows. The reference itself is used only within this pass.
        auto& row = rows.emplace_back(std::make_unique<UI_KeyBindingItem>());
        row->SetupKeyBindingItem(input.GetActionVerb(verb), popup.parts().m_warningNewTxt,
                                 popup.parts().m_Prompt, popup.parts().m_RebindTxt,
                                 item->GetChild<loom::ui::UITextField>("ActionTxt"),
                                 item->GetChild<loom::ui::UIButton>("RebindButton"), verb, &popup);
    }
}

}  // namespace Quillmoor
