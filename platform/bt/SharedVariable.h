#pragma once
// Shared variables: named, typed values that the tasks of one tree (or of all
// trees, for the global ones) read and write. A task parameter of kind
// Shared<T> either holds a literal of its own, is bound to a variable of the
// tree by name, or is marked none (an optional output the task then skips).
//
// The built-in kinds are bool, int, float, string, 2D and 3D vectors, a
// transform and a scene object. Game code adds its own kinds with a
// VariableTraits specialisation and RegisterVariableKind<T>().

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bt/NamedFactories.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace loom::bt {

using Json = nlohmann::json;

// kName: the kind's name in tree assets and error messages. ToJson writes the
// value (debug output and asset round trips); FromJson reads a literal and
// answers false with a reason for a value of the wrong shape.
template <class T>
struct VariableTraits;

// For kinds that hold references to live objects: a tree asset can only give
// them as null, and they are written as the referenced object's name.
template <class T>
struct ReferenceVariableTraits {
    static Json ToJson(const T&) { return nullptr; }
    static bool FromJson(const Json& j, T& out, std::string& error) {
        if (!j.is_null()) {
            error = "a reference kind can only be null in a tree asset";
            return false;
        }
        out = T{};
        return true;
    }
};

template <>
struct VariableTraits<bool> {
    static constexpr const char* kName = "Bool";
    static Json ToJson(bool v) { return v; }
    static bool FromJson(const Json& j, bool& out, std::string& error);
};
template <>
struct VariableTraits<int> {
    static constexpr const char* kName = "Int";
    static Json ToJson(int v) { return v; }
    static bool FromJson(const Json& j, int& out, std::string& error);
};
template <>
struct VariableTraits<float> {
    static constexpr const char* kName = "Float";
    static Json ToJson(float v) { return v; }
    static bool FromJson(const Json& j, float& out, std::string& error);
};
template <>
struct VariableTraits<std::string> {
    static constexpr const char* kName = "String";
    static Json ToJson(const std::string& v) { return v; }
    static bool FromJson(const Json& j, std::string& out, std::string& error);
};
template <>
struct VariableTraits<Vector2> {
    static constexpr const char* kName = "Vector2";
    static Json ToJson(Vector2 v) { return Json::array({v.x, v.y}); }
    static bool FromJson(const Json& j, Vector2& out, std::string& error);
};
template <>
struct VariableTraits<Vector3> {
    static constexpr const char* kName = "Vector3";
    static Json ToJson(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
    static bool FromJson(const Json& j, Vector3& out, std::string& error);
};
template <>
struct VariableTraits<Handle<Transform>> : ReferenceVariableTraits<Handle<Transform>> {
    static constexpr const char* kName = "Transform";
    static Json ToJson(const Handle<Transform>& v) { return v ? Json(v->name()) : Json(nullptr); }
};
template <>
struct VariableTraits<Handle<GameObject>> : ReferenceVariableTraits<Handle<GameObject>> {
    static constexpr const char* kName = "GameObject";
    static Json ToJson(const Handle<GameObject>& v) { return v ? Json(v->name()) : Json(nullptr); }
};

class VariableBase {
public:
    explicit VariableBase(std::string name) : name_(std::move(name)) {}
    virtual ~VariableBase() = default;
    VariableBase(const VariableBase&) = delete;
    VariableBase& operator=(const VariableBase&) = delete;

    const std::string& name() const { return name_; }
    virtual const char* kindName() const = 0;
    virtual const std::type_info& valueType() const = 0;
    bool isNone() const { return isNone_; }
    void SetIsNone(bool none) { isNone_ = none; }

    virtual Json ValueToJson() const = 0;
    virtual bool ValueFromJson(const Json& j, std::string& error) = 0;
    // A fresh variable of the same kind, name and value.
    virtual std::shared_ptr<VariableBase> Clone() const = 0;

private:
    std::string name_;
    bool isNone_ = false;
};

template <class T>
class Variable final : public VariableBase {
public:
    explicit Variable(std::string name, T value = T{})
        : VariableBase(std::move(name)), value_(std::move(value)) {}

    const T& value() const { return value_; }
    // For kinds that are containers the tasks fill in place.
    T& mutableValue() { return value_; }
    void SetValue(T value) { value_ = std::move(value); }

    const char* kindName() const override { return VariableTraits<T>::kName; }
    const std::type_info& valueType() const override { return typeid(T); }
    Json ValueToJson() const override { return VariableTraits<T>::ToJson(value_); }
    bool ValueFromJson(const Json& j, std::string& error) override {
        return VariableTraits<T>::FromJson(j, value_, error);
    }
    std::shared_ptr<VariableBase> Clone() const override {
        auto v = std::make_shared<Variable<T>>(name(), value_);
        v->SetIsNone(isNone());
        return v;
    }

private:
    T value_;
};

// The kinds a tree asset may declare, by name.
class VariableKinds {
public:
    using Factory = std::function<std::shared_ptr<VariableBase>(std::string name)>;
    static VariableKinds& Instance();

    void Register(std::string kindName, Factory factory) {
        kinds_.Register(std::move(kindName), std::move(factory));
    }
    // Null for an unknown kind.
    std::shared_ptr<VariableBase> Create(std::string_view kindName, std::string name) const {
        return kinds_.Create(kindName, std::move(name));
    }
    bool Has(std::string_view kindName) const { return kinds_.Has(kindName); }

private:
    VariableKinds();
    NamedFactories<std::shared_ptr<VariableBase>, std::string> kinds_;
};

template <class T>
void RegisterVariableKind() {
    VariableKinds::Instance().Register(VariableTraits<T>::kName, [](std::string name) {
        return std::make_shared<Variable<T>>(std::move(name));
    });
}

// The parts of a Shared<T> that loading and binding need without knowing T.
class SharedFieldBase {
public:
    virtual ~SharedFieldBase() = default;
    virtual const char* kindName() const = 0;
    // False when the variable has another kind.
    virtual bool Bind(const std::shared_ptr<VariableBase>& variable) = 0;
    virtual bool LiteralFromJson(const Json& j, std::string& error) = 0;
    virtual Json LiteralToJson() const = 0;
    virtual bool isNone() const = 0;
    virtual void SetNone() = 0;
    // The bound variable's name, or empty for a literal.
    virtual const std::string& boundName() const = 0;
    virtual bool boundGlobal() const = 0;
    virtual void SetBoundName(std::string name, bool global) = 0;
};

template <class T>
class Shared final : public SharedFieldBase {
public:
    Shared() : var_(std::make_shared<Variable<T>>(std::string{})) {}
    Shared(T literal) : var_(std::make_shared<Variable<T>>(std::string{}, std::move(literal))) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    Shared(Shared&&) = default;
    Shared& operator=(Shared&&) = default;

    const T& value() const { return var_->value(); }
    // Writing to a none parameter is skipped: none marks an output nobody reads.
    void SetValue(T value) {
        if (!var_->isNone()) var_->SetValue(std::move(value));
    }
    bool isNone() const override { return var_->isNone(); }
    const std::string& name() const { return var_->name(); }
    Variable<T>& variable() const { return *var_; }

    const char* kindName() const override { return VariableTraits<T>::kName; }
    bool Bind(const std::shared_ptr<VariableBase>& variable) override {
        auto typed = std::dynamic_pointer_cast<Variable<T>>(variable);
        if (!typed) return false;
        var_ = std::move(typed);
        return true;
    }
    bool LiteralFromJson(const Json& j, std::string& error) override { return var_->ValueFromJson(j, error); }
    Json LiteralToJson() const override { return var_->ValueToJson(); }
    void SetNone() override { var_->SetIsNone(true); }
    const std::string& boundName() const override { return boundName_; }
    bool boundGlobal() const override { return boundGlobal_; }
    void SetBoundName(std::string name, bool global) override {
        boundName_ = std::move(name);
        boundGlobal_ = global;
    }

private:
    std::shared_ptr<Variable<T>> var_;
    std::string boundName_;
    bool boundGlobal_ = false;
};

using SharedBool = Shared<bool>;
using SharedInt = Shared<int>;
using SharedFloat = Shared<float>;
using SharedString = Shared<std::string>;
using SharedVector2 = Shared<Vector2>;
using SharedVector3 = Shared<Vector3>;
using SharedTransform = Shared<Handle<Transform>>;
using SharedGameObject = Shared<Handle<GameObject>>;

// An ordered set of variables by name: a tree's own, or the global ones.
class VariableSet {
public:
    VariableBase* Find(std::string_view name) const;
    std::shared_ptr<VariableBase> FindShared(std::string_view name) const;
    // False when the name is taken.
    bool Add(std::shared_ptr<VariableBase> variable);
    const std::vector<std::shared_ptr<VariableBase>>& all() const { return variables_; }
    void Clear() { variables_.clear(); }
    // Name → value, for debugging.
    Json ToJson() const;

private:
    std::vector<std::shared_ptr<VariableBase>> variables_;
};

// Variables every tree can bind to by name (a task parameter given as
// {"global": "Name"}); game code declares and sets them.
class GlobalVariables {
public:
    static VariableSet& Instance();
    // Declares the global on first use. False, with an error line, when it
    // exists with another kind.
    template <class T>
    static bool SetValue(std::string_view name, T value) {
        VariableSet& globals = Instance();
        VariableBase* existing = globals.Find(name);
        if (!existing) return globals.Add(std::make_shared<Variable<T>>(std::string(name), std::move(value)));
        auto* typed = dynamic_cast<Variable<T>*>(existing);
        if (!typed) {
            ReportKindMismatch(name, existing->kindName(), VariableTraits<T>::kName);
            return false;
        }
        typed->SetValue(std::move(value));
        return true;
    }

private:
    static void ReportKindMismatch(std::string_view name, const char* has, const char* wanted);
};

}  // namespace loom::bt
