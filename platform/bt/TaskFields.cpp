/*
 * Carries task parameters between asset JSON and shared fields. ApplyShared tries the forms in a
 * fixed order: tree variable, global, none, then literal. Both variable forms end in BindShared,
 * which makes the field use the variable itself, and WriteShared turns a field back into one of
 * the same forms.
 */
#include "platform/bt/TaskFields.h"

namespace loom::bt::detail {

bool BindShared(SharedFieldBase& field, const std::shared_ptr<VariableBase>& variable,
                const std::string& name, bool global, std::string& error) {
    // A refused Bind leaves the field's own variable in place, and the name is recorded only after
    // success, so the two stay in step.
    if (!field.Bind(variable)) {
        error = std::string(global ? "global variable '" : "variable '") + name + "' is of type " +
                variable->kindName() + ", not " + field.kindName();
        return false;
    }
    field.SetBoundName(name, global);
    return true;
}

bool ApplyShared(SharedFieldBase& field, const Json& j, const BindContext& ctx, std::string& error) {
    if (j.is_object() && j.contains("variable")) {
        if (!j["variable"].is_string()) {
            error = "\"variable\" must be a name";
            return false;
        }
        const std::string name = j["variable"].get<std::string>();
        auto variable = ctx.treeVariable ? ctx.treeVariable(name) : nullptr;
        if (!variable) {
            error = "unknown variable '" + name + "'";
            return false;
        }
        return BindShared(field, variable, name, false, error);
    }
    if (j.is_object() && j.contains("global")) {
        if (!j["global"].is_string()) {
            error = "\"global\" must be a name";
            return false;
        }
        const std::string name = j["global"].get<std::string>();
        // With no lookup for globals, only the name is kept: the field still holds its own value,
        // yet WriteShared writes it as a global.
        if (!ctx.globalVariable) {
            field.SetBoundName(name, true);
            return true;
        }
        auto variable = ctx.globalVariable(name);
        if (!variable) {
            error = "unknown global variable '" + name + "'";
            return false;
        }
        return BindShared(field, variable, name, true, error);
    }
    if (j.is_object() && j.contains("none")) {
        field.SetNone();
        return true;
    }
    // Objects without the three keys above also land here, so a kind whose literal is an object
    // cannot use those keys itself.
    return field.LiteralFromJson(j, error);
}

Json WriteShared(const SharedFieldBase& field) {
    // The name is tested first because a bound field answers isNone and its value from the shared
    // variable, which would write the variable's current state instead of the binding.
    if (!field.boundName().empty()) {
        return Json{{field.boundGlobal() ? "global" : "variable", field.boundName()}};
    }
    if (field.isNone()) return Json{{"none", true}};
    return field.LiteralToJson();
}

}  // namespace loom::bt::detail

namespace loom::bt {

const TaskFields::Field* TaskFields::Find(std::string_view name) const {
    for (auto& f : fields_) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

}  // namespace loom::bt
