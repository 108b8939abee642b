#pragma once
// A named group of actions, enabled and disabled together.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"

namespace loom::input {

class InputActionAsset;

class InputActionMap {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset& asset() const { return *asset_; }
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    // Null when the map has no action of that name; with `required`, that is
    // logged as an error.
    InputAction* FindAction(std::string_view name, bool required = false) const;

    void Enable();
    void Disable();
    // True when every action is enabled.
    bool enabled() const;

private:
    friend class InputActionAsset;
    friend class InputSystem;
    InputActionAsset* asset_ = nullptr;
    std::string name_;
    std::string id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace loom::input
