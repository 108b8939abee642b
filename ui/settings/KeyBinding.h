#pragma once
// The key-binding page of both settings screens: one row per player verb,
// each rebinding its key interactively. A key the player takes from another
// row stays with the row just rebound; the row that held it shows an empty
// key in red and the page refuses to close until that row is clicked again.
// Overrides last for the run only.
//
// Main thread only. Rows belong to the screen that made them and must not
// outlive the page or the input actions.

#include <memory>
#include <string>
#include <vector>

#include "agents/player/PlayerInputAction.h"
#include "platform/engine/Color.h"
#include "platform/ui/UITimers.h"

namespace loom::input {
class InputAction;
class RebindingOperation;
}  // namespace loom::input
namespace loom::ui {
class Controller;
class UIButton;
class UIComponent;
class UIList;
class UITextField;
}  // namespace loom::ui

namespace Quillmoor {

class UI_RebindingPopup;

class UI_KeyBindingItem {
public:
    // What a row shows while another row holds its key.
    static constexpr const char* kEmptyKeyText = "[  ]";
    // Frames between the click that began a rebind and the operation: the
    // click itself must not become the new key.
    static constexpr int kStartDelayFrames = 3;

    UI_KeyBindingItem() = default;
    ~UI_KeyBindingItem();
    UI_KeyBindingItem(const UI_KeyBindingItem&) = delete;
    UI_KeyBindingItem& operator=(const UI_KeyBindingItem&) = delete;

    void SetupKeyBindingItem(loom::input::InputAction* action, loom::ui::UITextField* warningText,
                             loom::ui::UIComponent* prompt, loom::ui::UITextField* promptText,
                             loom::ui::UITextField* actionLabel, loom::ui::UIButton* rebindButton,
                             Agents::EPlayerVerbs verb, UI_RebindingPopup* page);
    void UpdateActionLabel();
    void UpdateBindingDisplay();
    // False, with index -1, when the action is missing, the identifier is
    // empty or no binding carries it.
    bool ResolveActionAndBinding(loom::input::InputAction*& action, int& bindingIndex) const;
    void StartInteractiveRebind();
    // Marks the row that shows the new key when another binding uses its
    // control; never refuses the new key, so always false.
    bool CheckDuplicatedBindingAction(loom::input::InputAction& action, int bindingIndex,
                                      bool allCompositeParts);
    void ResetToDefault();

    loom::input::RebindingOperation* ongoingRebind() const { return m_RebindOperation.get(); }
    unsigned displayStringOptions() const { return m_DisplayStringOptions; }
    void SetDisplayStringOptions(unsigned options);

    Agents::EPlayerVerbs verb = Agents::EPlayerVerbs::Up;
    // False while another row holds this row's key.
    bool ActionActivated = true;
    const std::string& bindingId() const { return m_BindingId; }
    loom::ui::UIButton* rebindButton() const { return m_BindingText; }

private:
    void PerformInteractiveRebind(loom::input::InputAction& action, int bindingIndex, bool allCompositeParts);
    void OnRebindCanceled(loom::input::InputAction& action);
    void OnRebindCompleted(loom::input::InputAction& action, int bindingIndex, bool allCompositeParts);
    void EndOperation();
    void SetKeyText(const std::string& text, loom::Color color);

    loom::input::InputAction* m_Action = nullptr;
    std::string m_BindingId;
    unsigned m_DisplayStringOptions = 0;
    loom::ui::UITextField* m_ActionLabel = nullptr;
    loom::ui::UIButton* m_BindingText = nullptr;
    loom::ui::UIComponent* m_RebindOverlay = nullptr;
    loom::ui::UITextField* m_RebindText = nullptr;
    loom::ui::UITextField* m_WarningText = nullptr;
    loom::Color originColor = loom::Color::black();
    UI_RebindingPopup* _rebindingPopup = nullptr;
    std::shared_ptr<loom::input::RebindingOperation> m_RebindOperation;
    loom::ui::TimerId _startTimer = 0;
    bool _startTimerSet = false;
};

using KeyBindingRows = std::vector<std::unique_ptr<UI_KeyBindingItem>>;

class UI_RebindingPopup {
public:
    // The page's parts, as the screens' layouts name them.
    struct Parts {
        loom::ui::UIComponent* page = nullptr;  // shown and hidden as a whole
        loom::ui::Controller* m_Page = nullptr;
        loom::ui::UIList* m_RebindingList = nullptr;
        loom::ui::UITextField* m_warningNewTxt = nullptr;
        loom::ui::UIButton* m_CloseButton = nullptr;
        loom::ui::UIComponent* m_Prompt = nullptr;
        loom::ui::UITextField* m_RebindTxt = nullptr;
    };
    explicit UI_RebindingPopup(Parts parts) : parts_(parts) {}

    // Keeps the screen's rows (shared, not copied) and wires the close button.
    void Init(KeyBindingRows* bindingList);
    void UpdateAllBindings();
    UI_KeyBindingItem* GetActionWithKeybindText(const std::string& text) const;
    UI_KeyBindingItem* GetActionWithIndex(int index) const;
    // Hides the page unless a row has lost its key; then the warning shows.
    void KeyBindingsCloseButtonOnClick();

    const Parts& parts() const { return parts_; }

private:
    Parts parts_;
    KeyBindingRows* _bindingList = nullptr;
};

// The screens' row set-up: one list item per verb, in verb order, over the
// player's actions; the rows go into `rows` (emptied first).
void CreateKeyBindingRows(UI_RebindingPopup& popup, const Agents::PlayerInputAction& input,
                          KeyBindingRows& rows);

// A settings layout's key-binding page, whose parts every layout names
// alike, with its rows over the player's actions (none without them).
template <class Page>
std::unique_ptr<UI_RebindingPopup> SetUpKeyBindingPage(Page* page, KeyBindingRows& rows) {
    auto popup = std::make_unique<UI_RebindingPopup>(
        UI_RebindingPopup::Parts{page, page->m_Page, page->m_RebindingList, page->m_warningNewTxt,
                                 page->m_CloseButton, page->m_Prompt, page->m_Prompt->m_RebindTxt});
    popup->Init(&rows);
    if (auto* input = Agents::PlayerInputAction::Instance()) CreateKeyBindingRows(*popup, *input, rows);
    return popup;
}

}  // namespace Quillmoor
