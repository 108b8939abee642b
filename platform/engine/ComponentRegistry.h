#pragma once
// Component types by name, so that templates and documents can name the
// components they add.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace loom {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Instance();

    template <class T>
    void Register() {
        Register(T::StaticTypeName(), [] { return std::make_unique<T>(); });
    }
    void Register(std::string name, Factory factory);
    bool Has(std::string_view name) const;
    // Null for an unknown name.
    std::unique_ptr<Component> Create(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        Factory factory;
    };
    std::vector<Entry> entries_;
};

}  // namespace loom
