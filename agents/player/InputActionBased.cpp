/*
 * Turns JSON text into an input asset and resolves its actions up front, so that a returned object
 * has every pointer filled. FromFile only reads the text and hands it to FromJson, with the path
 * as the source name for errors. Action then answers from the stored pointers without searching
 * the asset.
 */
#include "agents/player/InputActionBased.h"

#include <fstream>
#include <sstream>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"

namespace Quillmoor::Agents {

// Defined here, where InputActionAsset is a complete type, because the unique_ptr member must be
// able to delete it.
InputActionBased::~InputActionBased() = default;

std::unique_ptr<InputActionBased> InputActionBased::FromFile(loom::input::InputSystem& system,
                                                             const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(system, text.str(), path, error);
}

std::unique_ptr<InputActionBased> InputActionBased::FromJson(loom::input::InputSystem& system,
                                                             std::string_view json, std::string_view source,
                                                             std::string* error) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<InputActionBased> out(new InputActionBased());
    out->_asset = loom::input::InputActionAsset::FromJson(system, json, source, error);
    if (!out->_asset) return nullptr;
    auto fail = [&](std::string message) {
        if (error) *error = std::string(source) + ": " + message;
        return nullptr;
    };
    out->_playerActions = out->_asset->FindActionMap("PlayerActions");
    if (!out->_playerActions) return fail("no action map \"PlayerActions\"");
    // Index i ties name and pointer together: "Shoot" is name 3, so its action is _actions[3].
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        out->_actions[i] = out->_playerActions->FindAction(kActionNames[i]);
        if (!out->_actions[i])
            return fail("no action \"" + std::string(kActionNames[i]) + "\" in \"PlayerActions\"");
    }
    return out;
}

loom::input::InputAction* InputActionBased::Action(std::string_view name) const {
    for (size_t i = 0; i < kActionNames.size(); ++i)
        if (kActionNames[i] == name) return _actions[i];
    return nullptr;
}

}  // namespace Quillmoor::Agents
