/*
 * Maps type names to factories and optional field tables, so that components can be created from a
 * name. Register has to come before SetFields, which ignores names it does not find. Look-ups scan
 * the entries in registration order.
 */
#include "platform/engine/ComponentRegistry.h"

#include "platform/engine/Transform.h"

namespace loom {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(std::string name, Factory factory) {
    for (auto& e : entries_) {
        if (e.name == name) {
            e.factory = std::move(factory);
            // The old field table described the former type, so SetFields must be called again
            // after a name is registered anew.
            e.fields = nullptr;
            e.object = nullptr;
            return;
        }
    }
    entries_.push_back({std::move(name), std::move(factory), nullptr, nullptr});
}

void ComponentRegistry::SetFields(std::string_view name, const TypeFields* fields,
                                  void* (*object)(Component*)) {
    for (auto& e : entries_) {
        if (e.name == name) {
            e.fields = fields;
            e.object = object;
        }
    }
}

const ComponentRegistry::ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (auto& e : entries_) {
        // Points into entries_, so do not keep it across a Register, which may overwrite or move
        // the entry.
        if (e.name == name) return &e;
    }
    return nullptr;
}

bool ComponentRegistry::Has(std::string_view name) const {
    for (auto& e : entries_) {
        if (e.name == name) return true;
    }
    return false;
}

// Returns null for an unknown name too, so callers must check the result.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    if (name == "Transform") return nullptr;  // every scene object has exactly one
    for (auto& e : entries_) {
        if (e.name == name) return e.factory();
    }
    return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.name);
    return out;
}

}  // namespace loom
