#pragma once
// One binding of an action to a control path, or the head of a composite
// (a "2DVector" from four keys, "TwoModifiers") followed by its parts.

#include <optional>
#include <string>
#include <vector>

namespace loom::input {

struct InputInteraction {
    enum class Kind { Hold };
    Kind kind = Kind::Hold;
    std::optional<float> duration;  // seconds; the input system's default hold time when unset
};

struct InputBinding {
    std::string id;    // GUID text, unique in its asset
    std::string name;  // the part name ("up", "modifier1") of a composite part
    std::string path;  // a control path, or the composite's kind for a composite head
    std::string overridePath;
    std::vector<std::string> groups;  // control schemes the binding belongs to
    std::optional<InputInteraction> interaction;
    std::string interactions;  // as written in the asset
    bool isComposite = false;
    bool isPartOfComposite = false;
    enum class Composite { None, Vector2D, TwoModifiers };
    Composite composite = Composite::None;  // of a composite head
    bool normalize = true;                  // a 2DVector's diagonals have length 1

    const std::string& effectivePath() const { return overridePath.empty() ? path : overridePath; }
    bool hasOverride() const { return !overridePath.empty(); }
};

// Options of InputAction::GetBindingDisplayString, as bit flags.
enum DisplayStringOptions : unsigned {
    DisplayStringDefault = 0,
    DontUseShortDisplayNames = 1u << 0,
    DontOmitDevice = 1u << 1,
    DontIncludeInteractions = 1u << 2,
    IgnoreBindingOverrides = 1u << 3,
};

}  // namespace loom::input
