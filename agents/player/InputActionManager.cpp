/*
 * Passes one enable or disable call on to a list of input assets.
 */
#include "agents/player/InputActionManager.h"

#include <stdexcept>

#include "platform/input/InputActionAsset.h"

namespace Quillmoor::Agents {

// Only stores the list: assets already enabled stay so, and new ones wait for the next
// EnableInput.
void InputActionManager::SetActionAssets(std::optional<AssetList> value) {
    if (!value) throw std::invalid_argument("value");
    _actionAssets = std::move(value);
}

void InputActionManager::EnableInput() {
    if (!_actionAssets) return;
    for (loom::input::InputActionAsset* asset : *_actionAssets)
        if (asset) asset->Enable();
}

void InputActionManager::DisableInput() {
    if (!_actionAssets) return;
    for (loom::input::InputActionAsset* asset : *_actionAssets)
        if (asset) asset->Disable();
}

}  // namespace Quillmoor::Agents
