#pragma once
// Rebinds one binding of one action: waits for the player's new control,
// refuses one that another action already uses (the override is undone and
// the same binding asked again), walks a composite part by part, and resets
// to the default.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace loom::input {
class InputAction;
class RebindingOperation;
}  // namespace loom::input

namespace Quillmoor::Agents {

// Back to the asset's default: every part of a composite at `index`, else the
// binding itself.
void RemoveBindingOverrides(loom::input::InputAction& action, size_t index);
// An interactive rebinding of one binding, the pointer's position excluded.
// The callbacks hand over at once: ending the operation destroys them.
std::shared_ptr<loom::input::RebindingOperation> CreateRebinding(loom::input::InputAction& action,
                                                                 size_t index, std::function<void()> onCancel,
                                                                 std::function<void()> onComplete);
// The prompt while waiting: "Binding '<part>'. " for a composite's part,
// then "Waiting for input..." or "Waiting for <type> input...".
std::string RebindWaitingText(loom::input::InputAction& action, size_t index,
                              const loom::input::RebindingOperation& operation);

class RebindScript {
public:
    RebindScript(loom::input::InputAction* action, std::string bindingId);
    ~RebindScript();

    loom::input::RebindingOperation* ongoingRebind() const { return m_RebindOperation.get(); }
    bool ResolveActionAndBinding(loom::input::InputAction*& action, int& bindingIndex) const;
    void UpdateBindingDisplay();
    void ResetToDefault();
    void StartInteractiveRebind();
    bool CheckDuplicatedBindingAction(loom::input::InputAction& action, int bindingIndex,
                                      bool allCompositeParts) const;

    // What the widget shows: the binding's control, and the prompt while
    // waiting (empty when idle).
    const std::string& BindingText() const { return m_BindingText; }
    const std::string& RebindText() const { return m_RebindText; }
    bool OverlayShown() const { return m_RebindOverlayShown; }

private:
    void PerformInteractiveRebind(loom::input::InputAction& action, int bindingIndex, bool allCompositeParts);
    void OnRebindCanceled(loom::input::InputAction& action);
    void OnRebindCompleted(loom::input::InputAction& action, int bindingIndex, bool allCompositeParts);
    void EndOperation();

    loom::input::InputAction* m_Action;
    std::string m_BindingId;
    std::string m_BindingText;
    std::string m_RebindText;
    bool m_RebindOverlayShown = false;
    std::shared_ptr<loom::input::RebindingOperation> m_RebindOperation;
};

}  // namespace Quillmoor::Agents
