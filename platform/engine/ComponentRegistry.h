#pragma once
// Component types by name, so that templates and documents can name the
// components they add, and clones can copy their reflected fields.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace loom {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // A registered type. `fields` is empty for a type without Reflect;
    // `object` turns a component of this type into the object its fields
    // work on.
    struct ComponentType {
        std::string name;
        Factory factory;
        const TypeFields* fields = nullptr;
        void* (*object)(Component*) = nullptr;
    };

    static ComponentRegistry& Instance();

    // Registers T under T::StaticTypeName(), with its fields when it has a
    // static Reflect(Fields<T>&).
    template <class T>
    void Register() {
        Register(T::StaticTypeName(), [] { return std::make_unique<T>(); });
        if constexpr (Reflectable<T>) {
            SetFields(T::StaticTypeName(), &FieldsOf<T>(),
                      [](Component* c) -> void* { return static_cast<T*>(c); });
        }
    }
    void Register(std::string name, Factory factory);
    bool Has(std::string_view name) const;
    // Null for an unknown name.
    std::unique_ptr<Component> Create(std::string_view name) const;
    std::vector<std::string> Names() const;
    // Null for an unknown name; stays valid for the life of the process.
    const ComponentType* Find(std::string_view name) const;

private:
    void SetFields(std::string_view name, const TypeFields* fields, void* (*object)(Component*));
    std::deque<ComponentType> entries_;
};

}  // namespace loom
