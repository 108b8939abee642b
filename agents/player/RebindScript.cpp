/*
 * Drives an interactive rebinding as a chain of callbacks. StartInteractiveRebind picks the first
 * binding, PerformInteractiveRebind disables the action and starts an operation, and the completed
 * callback asks again, moves on to the next composite part or finishes. One operation is held at a
 * time, in m_RebindOperation, and EndOperation releases it. Both callbacks enable the action again
 * before they do anything else.
 */
#include "agents/player/RebindScript.h"

#include <utility>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputBinding.h"
#include "platform/input/RebindingOperation.h"

namespace Quillmoor::Agents {

using loom::input::InputAction;
using loom::input::RebindingOperation;

std::shared_ptr<RebindingOperation> CreateRebinding(InputAction& action, size_t index,
                                                    std::function<void()> onCancel,
                                                    std::function<void()> onComplete) {
    auto op = action.PerformInteractiveRebinding(index);
    // Without this, moving the mouse could be taken as the chosen control.
    op->WithControlsExcluding("<Pointer>/position");
    op->OnCancel([onCancel = std::move(onCancel)](RebindingOperation&) { onCancel(); });
    op->OnComplete([onComplete = std::move(onComplete)](RebindingOperation&) { onComplete(); });
    return op;
}

std::string RebindWaitingText(InputAction& action, size_t index, const RebindingOperation& operation) {
    const auto& binding = action.binding(index);
    const std::string prefix = binding.isPartOfComposite ? "Binding '" + binding.name + "'. " : std::string();
    const std::string& type = operation.expectedControlType();
    return type.empty() ? prefix + "Waiting for input..." : prefix + "Waiting for " + type + " input...";
}

void RemoveBindingOverrides(InputAction& action, size_t index) {
    if (action.binding(index).isComposite) {
        // A composite at 2 with parts at 3 to 6 clears those four and stops at 7 or at the end of
        // the list.
        for (size_t i = index + 1; i < action.bindingCount() && action.binding(i).isPartOfComposite; ++i)
            action.RemoveBindingOverride(i);
    } else {
        action.RemoveBindingOverride(index);
    }
}

RebindScript::RebindScript(InputAction* action, std::string bindingId)
    : m_Action(action), m_BindingId(std::move(bindingId)) {
    UpdateBindingDisplay();
}

RebindScript::~RebindScript() {
    // The operation's callbacks hold `this`, so it must not outlive the object.
    EndOperation();
}

void RebindScript::EndOperation() {
    if (m_RebindOperation) m_RebindOperation->Dispose();
    m_RebindOperation.reset();
}

// The outputs are written even on failure: the index is -1 and the action may be null. A missing
// action or an empty ID fails quietly; only an ID the action does not know is logged.
bool RebindScript::ResolveActionAndBinding(InputAction*& action, int& bindingIndex) const {
    bindingIndex = -1;
    action = m_Action;
    if (!action || m_BindingId.empty()) return false;
    bindingIndex = action->FindBindingIndex(m_BindingId);
    if (bindingIndex < 0) {
        Logger::LogError(
            loom::Format("Cannot find binding with ID '{0}' on '{1}'", m_BindingId, action->name()));
        return false;
    }
    return true;
}

void RebindScript::UpdateBindingDisplay() {
    m_BindingText.clear();
    if (!m_Action) return;
    // Looks the binding up itself rather than through ResolveActionAndBinding, so an unknown ID
    // leaves the text blank without an error.
    const int index = m_Action->FindBindingIndex(m_BindingId);
    if (index >= 0) m_BindingText = m_Action->GetBindingDisplayString(static_cast<size_t>(index));
}

void RebindScript::ResetToDefault() {
    InputAction* action;
    int index;
    if (!ResolveActionAndBinding(action, index)) return;
    RemoveBindingOverrides(*action, static_cast<size_t>(index));
    UpdateBindingDisplay();
}

void RebindScript::StartInteractiveRebind() {
    InputAction* action;
    int index;
    if (!ResolveActionAndBinding(action, index)) return;
    if (action->binding(index).isComposite) {
        // The composite itself takes no control, so the walk begins at its first part; a composite
        // without parts starts nothing.
        const size_t first = index + 1;
        if (first < action->bindingCount() && action->binding(first).isPartOfComposite)
            PerformInteractiveRebind(*action, static_cast<int>(first), true);
    } else {
        PerformInteractiveRebind(*action, index, false);
    }
}

void RebindScript::PerformInteractiveRebind(InputAction& action, int bindingIndex, bool allCompositeParts) {
    EndOperation();
    action.Disable();
    auto op = CreateRebinding(
        action, static_cast<size_t>(bindingIndex), [this, target = &action] { OnRebindCanceled(*target); },
        [this, target = &action, bindingIndex, allCompositeParts] {
            OnRebindCompleted(*target, bindingIndex, allCompositeParts);
        });
    // The member lets the callbacks end the operation, while the local `op` keeps it alive until
    // Start returns.
    m_RebindOperation = op;
    m_RebindOverlayShown = true;
    m_RebindText = RebindWaitingText(action, static_cast<size_t>(bindingIndex), *op);
    op->Start();
}

// Cancelling partway through a composite ends the walk but keeps the overrides of the parts
// already done.
void RebindScript::OnRebindCanceled(InputAction& action) {
    action.Enable();
    m_RebindOverlayShown = false;
    m_RebindText.clear();
    UpdateBindingDisplay();
    // Comes last because it destroys the callback this call came from; `action` refers to the
    // action itself, not to anything the callback owns.
    EndOperation();
}

void RebindScript::OnRebindCompleted(InputAction& action, int bindingIndex, bool allCompositeParts) {
    action.Enable();
    m_RebindOverlayShown = false;
    m_RebindText.clear();
    if (CheckDuplicatedBindingAction(action, bindingIndex, allCompositeParts)) {
        action.RemoveBindingOverride(static_cast<size_t>(bindingIndex));
        EndOperation();
        PerformInteractiveRebind(action, bindingIndex, allCompositeParts);
        return;
    }
    UpdateBindingDisplay();
    EndOperation();
    // With parts at 3 to 6, completing 3 asks for 4, and completing 6 finds no part at 7 and ends.
    const size_t next = static_cast<size_t>(bindingIndex) + 1;
    if (allCompositeParts && next < action.bindingCount() && action.binding(next).isPartOfComposite)
        PerformInteractiveRebind(action, static_cast<int>(next), true);
}

bool RebindScript::CheckDuplicatedBindingAction(InputAction& action, int bindingIndex,
                                                bool allCompositeParts) const {
    const std::string path = action.binding(static_cast<size_t>(bindingIndex)).effectivePath();
    // Looks only at actions in the same map, comparing whole paths after the new override is in
    // place.
    for (const auto& other : action.actionMap().actions()) {
        if (other.get() == &action) continue;
        for (size_t i = 0; i < other->bindingCount(); ++i) {
            if (other->binding(i).effectivePath() == path) {
                Logger::Log("Duplicate Binding Found: " + path);
                return true;
            }
        }
    }
    if (allCompositeParts) {
        // Compares earlier bindings of the same action: for index 3, those at 1 and 2. Later parts
        // are left out, since their turn is still to come.
        for (int i = 1; i < bindingIndex; ++i) {
            if (action.binding(static_cast<size_t>(i)).effectivePath() == path) {
                Logger::Log("Duplicate Binding Found: " + path);
                return true;
            }
        }
    }
    return false;
}

}  // namespace Quillmoor::Agents
