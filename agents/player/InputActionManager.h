#pragma once
// Switches whole input-action assets on and off with its own enabled state:
// a screen that takes the controls disables the manager, and the assets
// come back on with it.

#include <optional>
#include <vector>

#include "platform/engine/Component.h"

namespace loom::input {
class InputActionAsset;
}

namespace Quillmoor::Agents {

class InputActionManager final : public loom::Component {
public:
    LOOM_COMPONENT(InputActionManager)
    using AssetList = std::vector<loom::input::InputActionAsset*>;

    const std::optional<AssetList>& actionAssets() const { return _actionAssets; }
    // An absent list is refused with std::invalid_argument naming "value".
    void SetActionAssets(std::optional<AssetList> value);

    // Every listed asset, in order; null entries are skipped.
    void EnableInput();
    void DisableInput();

protected:
    void OnEnable() override { EnableInput(); }
    void OnDisable() override { DisableInput(); }

private:
    std::optional<AssetList> _actionAssets = AssetList{};
};

}  // namespace Quillmoor::Agents
