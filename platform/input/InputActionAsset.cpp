/*
 * Builds input action assets from JSON and handles their lookup, enabling, binding mask and
 * teardown. FromJson checks the whole text while the asset is still unattached; a broken rule
 * throws inside and comes out as a null result with a message. Only a complete asset gets its
 * system pointer, is added to the system's list and has its bindings resolved. From then on a
 * change of mask resolves everything again, and the destructor takes the asset out of the system.
 * Maps and actions point back to their owners, so they depend on the asset staying alive.
 */
#include "platform/input/InputActionAsset.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/RebindingOperation.h"

namespace loom::input {
namespace {

using nlohmann::json;

// Marks a broken rule of the asset format, as distinct from the JSON library's own exceptions.
// FromJson catches both.
struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An optional field that is missing reads the same as an empty one. Required only means present:
// "" passes, so names are tested for emptiness separately. A value of the wrong type is an error
// in both cases.
std::string Text(const json& j, const char* key, const std::string& where, bool required = false) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) throw AssetError(where + " needs \"" + key + "\"");
        return {};
    }
    if (!it->is_string()) throw AssetError(where + " field \"" + key + "\" must be a string");
    return it->get<std::string>();
}

bool Flag(const json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    // No conversion takes place: 1 or "true" is refused.
    if (!it->is_boolean()) throw AssetError(where + " field \"" + key + "\" must be true or false");
    return it->get<bool>();
}

const json& List(const json& j, const char* key, const std::string& where) {
    // Static, because the function returns a reference and a local array would be gone by then. In
    // the other case the reference points into j, which has to outlive it.
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end()) return empty;
    if (!it->is_array()) throw AssetError(where + " field \"" + key + "\" must be an array");
    return *it;
}

// GUID text: 8-4-4-4-12 hexadecimal digits.
bool IsGuid(const std::string& s) {
    // 32 digits and 4 dashes make 36 characters, which puts the dashes at 8, 13, 18 and 23.
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: passing a negative char to isxdigit is undefined.
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> SplitGroups(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Drops empty entries: "A;;B" cuts 0 to 1 as "A", skips the empty piece at 2 and takes "B"
    // from 3. Empty text passes through once and adds nothing. Spaces are kept as part of a name.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// "Kind" or "Kind(name=value,…)".
std::string ParseCall(const std::string& text, std::vector<std::pair<std::string, std::string>>* params,
                      const std::string& where) {
    // In "Hold(duration=0.8)" the bracket is at 4 of 18 characters, so the inner text is the 12
    // from position 5 and the result is "Hold". Without a bracket the whole text is the kind and
    // params stays untouched.
    size_t open = text.find('(');
    if (open == std::string::npos) return text;
    if (text.back() != ')') throw AssetError(where + " has a malformed \"" + text + "\"");
    std::string inner = text.substr(open + 1, text.size() - open - 2);
    // Commas become semicolons so that SplitGroups can do the cutting. It drops empty pieces, so
    // "Hold()" simply has no parameters.
    for (const std::string& p : SplitGroups([&] {
             std::string t = inner;
             std::replace(t.begin(), t.end(), ',', ';');
             return t;
         }())) {
        size_t eq = p.find('=');
        if (eq == std::string::npos) throw AssetError(where + " has a malformed parameter \"" + p + "\"");
        params->push_back({p.substr(0, eq), p.substr(eq + 1)});
    }
    return text.substr(0, open);
}

std::optional<InputInteraction> ParseInteraction(const std::string& text, const std::string& where) {
    if (text.empty()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> params;
    std::string kind = ParseCall(text, &params, where);
    if (Lower(kind) != "hold") throw AssetError(where + " has the unknown interaction \"" + kind + "\"");
    // Without a duration parameter the field is left alone, and UpdateHold uses the system's
    // default time when it is empty.
    InputInteraction hold;
    for (auto& [name, value] : params) {
        if (name != "duration") throw AssetError(where + " has the unknown hold parameter \"" + name + "\"");
        try {
            size_t used = 0;
            float d = std::stof(value, &used);
            // The count of used characters catches trailing text: "0.5s" converts 3 of 4 and is
            // refused. Writing the range as a negated test also refuses NaN. Both limits are
            // exclusive.
            if (used != value.size() || !(d > 0.0f && d < 3600.0f)) throw std::invalid_argument("range");
            hold.duration = d;
        } catch (const std::exception&) {
            // Numbers that stof itself rejects arrive here too, so each bad duration gives the
            // same kind of message.
            throw AssetError(where + " needs a hold duration in seconds, not \"" + value + "\"");
        }
    }
    return hold;
}

// An empty expectation accepts every control. Button and Axis stand in for each other, while
// Vector2 needs an exact match.
bool Compatible(const std::string& expected, ControlType type) {
    if (expected.empty()) return true;
    if (expected == "Vector2") return type == ControlType::Vector2;
    return type == ControlType::Button || type == ControlType::Axis;  // Button and Axis
}

}  // namespace

// Names are compared exactly, including case. The map keeps ownership of the action it returns.
InputAction* InputActionMap::FindAction(std::string_view name, bool required) const {
    for (const auto& a : actions_)
        if (a->name() == name) return a.get();
    if (required) Log::Error("Cannot find action '" + std::string(name) + "' in '" + name_ + "'");
    return nullptr;
}

void InputActionMap::Enable() {
    // Actions are switched before the map's own notification goes out, so its listeners find them
    // already enabled. The notification is sent even if all of them were on before.
    for (auto& a : actions_) a->Enable();
    if (InputSystem* s = asset_->system_)
        s->Notify({nullptr, this, nullptr}, InputActionChange::ActionMapEnabled);
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
    if (InputSystem* s = asset_->system_)
        s->Notify({nullptr, this, nullptr}, InputActionChange::ActionMapDisabled);
}

bool InputActionMap::enabled() const {
    // The test for emptiness is needed because all_of is true for an empty range, which would make
    // a map without actions count as enabled.
    return !actions_.empty() &&
           std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled(); });
}

// Each required layout needs a matching device, but one device may satisfy several entries. Null
// entries are skipped, and a scheme without required devices fits any set.
bool InputControlScheme::SupportsDevices(const std::vector<InputDevice*>& present) const {
    for (const auto& d : devices) {
        if (d.optional) continue;
        if (std::none_of(present.begin(), present.end(),
                         [&](InputDevice* p) { return p && p->IsLayout(d.layout); }))
            return false;
    }
    return true;
}

InputActionAsset::~InputActionAsset() {
    // Without a system there is no list to leave and no rebinding to stop.
    if (!system_) return;
    // Walks a copy, so the loop stays valid if disposing an operation changes the system's list.
    // Operations on this asset's actions must end here, as the actions are about to go.
    for (RebindingOperation* op : std::vector(system_->rebinding_))
        for (auto& map : maps_)
            for (auto& action : map->actions_)
                if (op->action() == action.get()) op->Dispose();
    // Listeners are not told: their owners may be going away with the asset.
    for (auto& map : maps_)
        for (auto& action : map->actions_) {
            // Has to come before Disable, which raises canceled on running actions.
            action->started.DisconnectAll();
            action->performed.DisconnectAll();
            action->canceled.DisconnectAll();
        }
    // Also takes each enabled action out of the system's list, which would otherwise keep pointers
    // to destroyed actions.
    Disable();
    std::erase(system_->assets_, this);
}

InputSystem& InputActionAsset::system() const {
    LOOM_ASSERT(system_ != nullptr, "the input system of this asset was destroyed");
    return *system_;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name, bool required) const {
    for (const auto& m : maps_)
        if (m->name() == name) return m.get();
    if (required) Log::Error("Cannot find action map '" + std::string(name) + "' in '" + name_ + "'");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name, bool required) const {
    // "Player/Jump" looks in one map only. A bare name takes the first match in map order, so an
    // action whose name occurs in several maps needs the longer form. Names cannot contain the
    // slash, which FromJson enforces.
    if (size_t slash = name.find('/'); slash != std::string_view::npos) {
        if (InputActionMap* m = FindActionMap(name.substr(0, slash)))
            if (InputAction* a = m->FindAction(name.substr(slash + 1))) return a;
    } else {
        for (const auto& m : maps_)
            if (InputAction* a = m->FindAction(name)) return a;
    }
    if (required) Log::Error("Cannot find action '" + std::string(name) + "' in '" + name_ + "'");
    return nullptr;
}

// The result points at the stored scheme and belongs to the asset.
const InputControlScheme* InputActionAsset::FindControlScheme(std::string_view name) const {
    for (const auto& s : schemes_)
        if (s.name == name) return &s;
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
    // Having no maps counts as not enabled, and a single map without actions makes the whole asset
    // count as not enabled.
    return !maps_.empty() &&
           std::all_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

// An empty optional lifts the mask. A running action whose driving control falls out of it is
// canceled while resolving. Listeners get one notification for the asset instead of one per
// action.
void InputActionAsset::SetBindingMask(std::optional<std::string> group) {
    bindingMask_ = std::move(group);
    ResolveAll();
    if (system_) system_->Notify({nullptr, nullptr, this}, InputActionChange::BoundControlsChanged);
}

void InputActionAsset::ResolveAll() {
    for (auto& m : maps_)
        for (auto& a : m->actions_) a->Resolve();
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(InputSystem& system, std::string_view text,
                                                             std::string_view source, std::string* error) {
    std::string where(source);
    // The system pointer stays unset until all checks have passed, so an asset dropped after an
    // error leaves its destructor at once and the system never hears of it.
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    try {
        json j = json::parse(text.begin(), text.end());
        if (!j.is_object()) throw AssetError(where + " must be an object");
        asset->name_ = Text(j, "name", where, true);
        // One set covers maps, actions and bindings, so an id may not be shared even between
        // different kinds. Lower case makes two spellings of one GUID count as a repeat.
        std::set<std::string> ids;
        auto claimId = [&](const std::string& id, const std::string& at) {
            if (!IsGuid(id)) throw AssetError(at + " needs a GUID id, not \"" + id + "\"");
            if (!ids.insert(Lower(id)).second) throw AssetError(at + " repeats the id " + id);
        };
        const json& maps = List(j, "maps", where);
        if (maps.empty()) throw AssetError(where + " needs at least one map");
        for (size_t mi = 0; mi < maps.size(); ++mi) {
            const json& mj = maps[mi];
            // Messages use the index until the name is known and the name from there on.
            std::string mw = where + " map " + std::to_string(mi);
            if (!mj.is_object()) throw AssetError(mw + " must be an object");
            auto map = std::make_unique<InputActionMap>();
            // This pointer and the action's pointer to its map stay valid when the objects are
            // stored, because only the unique_ptr moves and not what it holds.
            map->asset_ = asset.get();
            map->name_ = Text(mj, "name", mw, true);
            // The slash separates map and action in FindAction, so neither name may contain it.
            if (map->name_.empty() || map->name_.find('/') != std::string::npos)
                throw AssetError(mw + " needs a name without '/'");
            // The map being read is stored only at the end of its round, so this cannot find
            // itself.
            if (asset->FindActionMap(map->name_))
                throw AssetError(mw + " repeats the map name " + map->name_);
            mw = where + " map " + map->name_;
            map->id_ = Text(mj, "id", mw, true);
            claimId(map->id_, mw);
            for (const json& aj : List(mj, "actions", mw)) {
                if (!aj.is_object()) throw AssetError(mw + " has an action that is not an object");
                auto action = std::make_unique<InputAction>();
                action->map_ = map.get();
                action->name_ = Text(aj, "name", mw + " action", true);
                std::string aw = mw + " action " + action->name_;
                if (action->name_.empty() || action->name_.find('/') != std::string::npos)
                    throw AssetError(aw + " needs a name without '/'");
                if (map->FindAction(action->name_)) throw AssetError(aw + " is there twice");
                action->id_ = Text(aj, "id", aw, true);
                claimId(action->id_, aw);
                // A missing type means Value; any other unknown word is an error.
                std::string type = Text(aj, "type", aw);
                if (type == "Value" || type.empty())
                    action->type_ = InputActionType::Value;
                else if (type == "Button")
                    action->type_ = InputActionType::Button;
                else if (type == "PassThrough")
                    action->type_ = InputActionType::PassThrough;
                else
                    throw AssetError(aw + " has the unknown type \"" + type + "\"");
                action->expectedControlType_ = Text(aj, "expectedControlType", aw);
                const std::string& e = action->expectedControlType_;
                if (!(e.empty() || e == "Button" || e == "Axis" || e == "Vector2"))
                    throw AssetError(aw + " expects the unknown control type \"" + e + "\"");
                if (action->type_ == InputActionType::Button && e == "Vector2")
                    throw AssetError(aw + " is a button and cannot expect a Vector2");
                action->initialStateCheck_ = Flag(aj, "initialStateCheck", aw);
                map->actions_.push_back(std::move(action));
            }
            const json& bindings = List(mj, "bindings", mw);
            // Carried from one binding to the next: a head sets the owner, parts keep it and a
            // plain binding clears it. That is how a part knows which composite it belongs to.
            InputAction* compositeOwner = nullptr;
            InputBinding::Composite compositeKind = InputBinding::Composite::None;
            for (size_t bi = 0; bi < bindings.size(); ++bi) {
                const json& bj = bindings[bi];
                std::string bw = mw + " binding " + std::to_string(bi);
                if (!bj.is_object()) throw AssetError(bw + " must be an object");
                InputBinding b;
                b.id = Text(bj, "id", bw, true);
                claimId(b.id, bw);
                b.name = Text(bj, "name", bw);
                b.path = Text(bj, "path", bw, true);
                b.groups = SplitGroups(Text(bj, "groups", bw));
                b.interactions = Text(bj, "interactions", bw);
                b.interaction = ParseInteraction(b.interactions, bw);
                b.isComposite = Flag(bj, "isComposite", bw);
                b.isPartOfComposite = Flag(bj, "isPartOfComposite", bw);
                if (b.isComposite && b.isPartOfComposite)
                    throw AssetError(bw + " cannot be a composite and a part");
                std::string actionName = Text(bj, "action", bw, true);
                InputAction* action = map->FindAction(actionName);
                if (!action) throw AssetError(bw + " names the missing action \"" + actionName + "\"");
                const std::string& expected = action->expectedControlType_;
                if (b.isComposite) {
                    std::vector<std::pair<std::string, std::string>> params;
                    // The path of a head names a kind of composite and not a control, for example
                    // "2DVector(mode=digital)", so it is not checked as a control path.
                    std::string kind = ParseCall(b.path, &params, bw);
                    if (kind == "2DVector" || kind == "Dpad") {
                        b.composite = InputBinding::Composite::Vector2D;
                        if (!expected.empty() && expected != "Vector2")
                            throw AssetError(bw + ": a 2DVector does not fit an action expecting " +
                                             expected);
                        for (auto& [name, value] : params) {
                            if (name != "mode" ||
                                (value != "digital" && value != "digitalNormalized" && value != "analog"))
                                throw AssetError(bw + " has the unknown parameter " + name + "=" + value);
                            // Only digitalNormalized turns this on. If mode is given twice, the
                            // last one counts.
                            b.normalize = value == "digitalNormalized";
                        }
                    } else if (kind == "TwoModifiers" && params.empty()) {
                        b.composite = InputBinding::Composite::TwoModifiers;
                    } else {
                        throw AssetError(bw + " has the unknown composite \"" + b.path + "\"");
                    }
                    compositeOwner = action;
                    compositeKind = b.composite;
                } else if (b.isPartOfComposite) {
                    // Parts must follow their head and name the same action. HeadOf, ControlsOf
                    // and HeadValue find parts only by their position after the head.
                    if (!compositeOwner || compositeOwner != action)
                        throw AssetError(bw + " is a composite part without its composite");
                    static const std::set<std::string> vectorParts{"up", "down", "left", "right"};
                    static const std::set<std::string> modifierParts{"modifier1", "modifier2", "binding"};
                    const auto& parts =
                        compositeKind == InputBinding::Composite::Vector2D ? vectorParts : modifierParts;
                    if (!parts.count(b.name))
                        throw AssetError(bw + " is not a part of its composite: \"" + b.name + "\"");
                    ControlType type;
                    if (!InputSystem::IsValidControlPath(b.path, &type))
                        throw AssetError(bw + " names no known control: \"" + b.path + "\"");
                    // Directions expect a button, which Compatible also lets an axis fill. The
                    // "binding" part must suit the action, and modifiers take any control.
                    std::string partExpects = compositeKind == InputBinding::Composite::Vector2D ? "Button"
                                              : b.name == "binding"                              ? expected
                                                                    : std::string();
                    if (!Compatible(partExpects, type))
                        throw AssetError(bw + ": a " + ToString(type) + " control does not fit the part " +
                                         b.name);
                } else {
                    // Ends the current composite, so a part listed after a plain binding is
                    // refused instead of joining an earlier head.
                    compositeOwner = nullptr;
                    ControlType type;
                    if (!InputSystem::IsValidControlPath(b.path, &type))
                        throw AssetError(bw + " names no known control: \"" + b.path + "\"");
                    if (!Compatible(expected, type))
                        throw AssetError(bw + ": a " + ToString(type) + " control does not fit " +
                                         action->name_ + ", which expects " + expected);
                }
                // The map's single list is split by action here, and the order within each action
                // is kept.
                action->bindings_.push_back(std::move(b));
            }
            // Every composite needs its parts.
            for (auto& action : map->actions_) {
                // Checked after all bindings are read, as parts may come in any order and may
                // repeat. A 2D vector with up, down and left alone fails with "lacks its part
                // right".
                auto& bs = action->bindings_;
                for (size_t i = 0; i < bs.size(); ++i) {
                    if (!bs[i].isComposite) continue;
                    std::set<std::string> have;
                    for (size_t k = i + 1; k < bs.size() && bs[k].isPartOfComposite; ++k)
                        have.insert(bs[k].name);
                    std::vector<std::string> need =
                        bs[i].composite == InputBinding::Composite::Vector2D
                            ? std::vector<std::string>{"up", "down", "left", "right"}
                            : std::vector<std::string>{"modifier1", "modifier2", "binding"};
                    for (const auto& n : need)
                        if (!have.count(n))
                            throw AssetError(mw + " action " + action->name_ + ": composite " + bs[i].name +
                                             " lacks its part " + n);
                }
            }
            asset->maps_.push_back(std::move(map));
        }
        for (const json& sj : List(j, "controlSchemes", where)) {
            if (!sj.is_object()) throw AssetError(where + " has a control scheme that is not an object");
            InputControlScheme scheme;
            scheme.name = Text(sj, "name", where + " control scheme", true);
            std::string sw = where + " control scheme " + scheme.name;
            if (asset->FindControlScheme(scheme.name)) throw AssetError(sw + " is there twice");
            scheme.bindingGroup = Text(sj, "bindingGroup", sw);
            // A scheme without a group uses its own name, so bindings can list the scheme's name
            // as their group.
            if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
            for (const json& dj : List(sj, "devices", sw)) {
                if (!dj.is_object()) throw AssetError(sw + " has a device that is not an object");
                std::string path = Text(dj, "devicePath", sw, true);
                // The length is tested first, so front and back are not called on an empty string.
                // Three characters leave at least one for the layout name between the brackets.
                if (path.size() < 3 || path.front() != '<' || path.back() != '>' ||
                    !InputDevice::IsKnownLayout(path.substr(1, path.size() - 2)))
                    throw AssetError(sw + " names the unknown device \"" + path + "\"");
                scheme.devices.push_back({path.substr(1, path.size() - 2), Flag(dj, "isOptional", sw)});
            }
            asset->schemes_.push_back(std::move(scheme));
        }
    } catch (const AssetError& e) {
        // The caller may pass null for error and then only learns of the failure from the null
        // result.
        if (error) *error = e.what();
        return nullptr;
    } catch (const json::exception& e) {
        // Covers text that does not parse as well as other errors raised by the JSON library.
        if (error) *error = where + " is not valid JSON: " + e.what();
        return nullptr;
    }
    // Set before resolving, which finds no controls without a system. The system's list holds a
    // plain pointer; the caller owns the asset, and its destructor removes the entry.
    asset->system_ = &system;
    system.assets_.push_back(asset.get());
    asset->ResolveAll();
    return asset;
}

}  // namespace loom::input
