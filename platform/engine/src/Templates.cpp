#include "platform/engine/Templates.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace loom {

TemplateRegistry& TemplateRegistry::Instance() {
    static TemplateRegistry registry;
    return registry;
}

void TemplateRegistry::Register(std::string name, Builder builder) {
    for (auto& e : entries_) {
        if (e.name == name) {
            e.builder = std::move(builder);
            return;
        }
    }
    entries_.push_back({std::move(name), std::move(builder)});
}

bool TemplateRegistry::Has(std::string_view name) const {
    for (auto& e : entries_) {
        if (e.name == name) return true;
    }
    return false;
}

void TemplateRegistry::Remove(std::string_view name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name; });
}

std::vector<std::string> TemplateRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.name);
    return out;
}

void BuildObjectTree(GameObject& root, const std::function<void(GameObject&)>& build) {
    root.constructing_ = true;
    try {
        build(root);
    } catch (...) {
        Log::Exception(std::current_exception(), root.name());
    }
    root.constructing_ = false;
    if (root.activeInHierarchy()) GameObject::RunActivation(&root);
}

GameObject* TemplateRegistry::Instantiate(std::string_view name, GameObject* parent, Vector3 position,
                                          Quaternion rotation, Scene* scene) const {
    const Entry* entry = nullptr;
    for (auto& e : entries_) {
        if (e.name == name) entry = &e;
    }
    if (!entry) {
        Log::Error("Instantiate: no template named '" + std::string(name) + "'");
        return nullptr;
    }
    GameObject* root = parent ? GameObject::Create(entry->name, parent) : GameObject::Create(entry->name, scene);
    root->constructing_ = true;
    root->transform()->SetPosition(position);
    root->transform()->SetRotation(rotation);
    root->constructing_ = false;
    BuildObjectTree(*root, entry->builder);
    return root;
}

}  // namespace loom
