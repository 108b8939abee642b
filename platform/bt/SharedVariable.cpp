/*
 * Reads typed values out of JSON and keeps variables and their kinds by name. Each FromJson writes
 * its output only after the whole value has passed, so a refused literal leaves the old value in
 * place and puts the reason in error. VariableSet holds its variables in the order they were
 * added, and Add keeps names unique by asking Find first.
 */
#include "platform/bt/SharedVariable.h"

#include <cmath>
#include <limits>

#include "platform/engine/Log.h"

namespace loom::bt {

bool VariableTraits<bool>::FromJson(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) {
        error = "expected true or false";
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool VariableTraits<int>::FromJson(const Json& j, int& out, std::string& error) {
    if (!j.is_number_integer()) {
        error = "expected a whole number";
        return false;
    }
    // Large unsigned values are caught first because get<long long> would wrap them:
    // 18446744073709551615 would become -1 and pass the range test below.
    const bool tooBig =
        j.is_number_unsigned() && j.get<unsigned long long>() > std::numeric_limits<int>::max();
    const long long v = tooBig ? 0 : j.get<long long>();
    if (tooBig || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        error = "the number does not fit in 32 bits";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

namespace {
bool ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    // Tested before the cast, since converting a double beyond float's range is undefined: 1e39 is
    // refused here, as are infinities.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}
}  // namespace

bool VariableTraits<float>::FromJson(const Json& j, float& out, std::string& error) {
    if (!ReadFloat(j, out)) {
        error = "expected a number";
        return false;
    }
    return true;
}

bool VariableTraits<std::string>::FromJson(const Json& j, std::string& out, std::string& error) {
    if (!j.is_string()) {
        error = "expected a text";
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool VariableTraits<Vector2>::FromJson(const Json& j, Vector2& out, std::string& error) {
    // Filling a local keeps a half-read vector out of the result: [1, "a"] sets v.x and then fails
    // on v.y.
    Vector2 v;
    if (!j.is_array() || j.size() != 2 || !ReadFloat(j[0], v.x) || !ReadFloat(j[1], v.y)) {
        error = "expected [x, y]";
        return false;
    }
    out = v;
    return true;
}

bool VariableTraits<Vector3>::FromJson(const Json& j, Vector3& out, std::string& error) {
    Vector3 v;
    if (!j.is_array() || j.size() != 3 || !ReadFloat(j[0], v.x) || !ReadFloat(j[1], v.y) ||
        !ReadFloat(j[2], v.z)) {
        error = "expected [x, y, z]";
        return false;
    }
    out = v;
    return true;
}

VariableKinds& VariableKinds::Instance() {
    // Built on the first call, so kinds can be registered from static initialisers in any order.
    static VariableKinds kinds;
    return kinds;
}

VariableKinds::VariableKinds() {
    // The pointer argument only carries the type T and is never dereferenced. Registering a kind
    // later under one of these names replaces the built-in factory.
    auto add = [this]<class T>(T*) {
        Register(VariableTraits<T>::kName,
                 [](std::string name) { return std::make_shared<Variable<T>>(std::move(name)); });
    };
    add(static_cast<bool*>(nullptr));
    add(static_cast<int*>(nullptr));
    add(static_cast<float*>(nullptr));
    add(static_cast<std::string*>(nullptr));
    add(static_cast<Vector2*>(nullptr));
    add(static_cast<Vector3*>(nullptr));
    add(static_cast<Handle<Transform>*>(nullptr));
    add(static_cast<Handle<GameObject>*>(nullptr));
}

VariableBase* VariableSet::Find(std::string_view name) const {
    return FindShared(name).get();
}

std::shared_ptr<VariableBase> VariableSet::FindShared(std::string_view name) const {
    for (auto& v : variables_) {
        if (v->name() == name) return v;
    }
    return nullptr;
}

bool VariableSet::Add(std::shared_ptr<VariableBase> variable) {
    // The null test comes first because the name is read through the pointer.
    if (!variable || Find(variable->name())) return false;
    variables_.push_back(std::move(variable));
    return true;
}

Json VariableSet::ToJson() const {
    Json out = Json::object();
    for (auto& v : variables_) {
        // Json sorts object keys, so the output is in name order, not the set's order.
        out[v->name()] = {{"type", v->kindName()}, {"isNone", v->isNone()}, {"value", v->ValueToJson()}};
    }
    return out;
}

void GlobalVariables::ReportKindMismatch(std::string_view name, const char* has, const char* wanted) {
    Log::Error("GlobalVariables.SetValue: global variable '" + std::string(name) + "' is of type " + has +
               ", not " + wanted);
}

VariableSet& GlobalVariables::Instance() {
    static VariableSet globals;
    return globals;
}

}  // namespace loom::bt
