/*
 * Keeps builder functions under unique names and runs them to make objects, and also clones
 * objects that exist already. Both ways go through BuildObjectTree, which marks the root as under
 * construction while the tree is filled and starts activation afterwards. A clone takes two
 * passes, objects and components first and field values second, with a CloneContext recording
 * which copy belongs to which source.
 */
#include "platform/engine/Templates.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace loom {

TemplateRegistry& TemplateRegistry::Instance() {
    static TemplateRegistry registry;
    return registry;
}

// A known name gets the new builder in place, so it keeps its position in Names().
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

// An exception from `build` is logged and goes no further; what was built until then stays and is
// activated like a complete tree.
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
    // A parent takes precedence: `scene` is used only when there is none.
    GameObject* root =
        parent ? GameObject::Create(entry->name, parent) : GameObject::Create(entry->name, scene);
    root->constructing_ = true;
    // Placed in world space before the builder runs, so the builder already finds the root where
    // it will stand.
    root->transform()->SetPosition(position);
    root->transform()->SetRotation(rotation);
    root->constructing_ = false;
    BuildObjectTree(*root, entry->builder);
    return root;
}

}  // namespace loom

namespace loom {

namespace {
struct ClonedComponent {
    const Component* source;
    Component* copy;
    const ComponentRegistry::ComponentType* type;
};

// `cloneRoot` is skipped where it turns up among the source's descendants
// (an object cloned into its own subtree).
void CopyTree(const GameObject& source, GameObject& copy, const GameObject& cloneRoot, CloneContext& map,
              std::vector<ClonedComponent>& out) {
    map.Map(&source, &copy);
    // The component loop skips the Transform, which the copy already has, so its pair is recorded
    // here.
    map.Map(source.transform(), copy.transform());
    copy.SetTag(source.tag());
    copy.SetLayer(source.layer());
    copy.transform()->SetLocalScale(source.transform()->localScale());
    for (auto& c : source.components()) {
        if (c.get() == source.transform() || c->IsDestroying()) continue;
        const auto* type = ComponentRegistry::Instance().Find(c->TypeName());
        if (!type) {
            Log::Error("Instantiate: the component type '" + std::string(c->TypeName()) + "' of '" +
                       source.GetPath() + "' is not registered; the clone goes without it");
            continue;
        }
        Component* made = copy.AddComponent(type->name);
        if (!made) continue;
        made->SetEnabled(c->enabled());
        map.Map(c.get(), made);
        out.push_back({c.get(), made, type});
    }
    for (GameObject* child : source.children()) {
        // Cloning A under its own child B puts the clone among B's children; without the second
        // test the clone would be copied into itself without end.
        if (child->IsDestroying() || child == &cloneRoot) continue;
        GameObject* made = GameObject::Create(child->name(), &copy);
        made->transform()->SetLocalPosition(child->transform()->localPosition());
        made->transform()->SetLocalRotation(child->transform()->localRotation());
        CopyTree(*child, *made, cloneRoot, map, out);
        if (!child->activeSelf()) made->SetActive(false);
    }
}
}  // namespace

GameObject* CloneObject(const GameObject& original, GameObject* parent, const Vector3* position,
                        const Quaternion* rotation, CloneContext& map) {
    // The cast picks the Scene overload, as a bare nullptr would fit either pointer type.
    GameObject* root = parent ? GameObject::Create(original.name() + "(Clone)", parent)
                              : GameObject::Create(original.name() + "(Clone)", static_cast<Scene*>(nullptr));
    BuildObjectTree(*root, [&](GameObject& r) {
        r.transform()->SetLocalPosition(original.transform()->localPosition());
        r.transform()->SetLocalRotation(original.transform()->localRotation());
        // World values, when given, override the local ones just copied, each independently of the
        // other.
        if (position) r.transform()->SetPosition(*position);
        if (rotation) r.transform()->SetRotation(*rotation);
        std::vector<ClonedComponent> made;
        CopyTree(original, r, r, map, made);
        // Every copy exists now, so references into the tree can be remapped.
        for (auto& m : made) {
            if (!m.type->fields || !m.type->object) continue;
            const void* from = m.type->object(const_cast<Component*>(m.source));
            void* to = m.type->object(m.copy);
            // The map lets a field that refers to an object inside the source tree be given that
            // object's copy.
            for (const FieldInfo& f : m.type->fields->fields) f.copy(from, to, map);
        }
        // Done before BuildObjectTree tests activeInHierarchy, so the clone of an inactive object
        // is not activated.
        if (!original.activeSelf()) r.SetActive(false);
    });
    return root;
}

GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: the object to clone is null");
        return nullptr;
    }
    CloneContext map;
    return CloneObject(*original, parent, &position, &rotation, map);
}

// Keeps the local placement: an original at local (1, 0, 0) ends up at local (1, 0, 0) under the
// new parent, wherever that stands.
GameObject* Instantiate(GameObject* original, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: the object to clone is null");
        return nullptr;
    }
    CloneContext map;
    return CloneObject(*original, parent, nullptr, nullptr, map);
}

}  // namespace loom
