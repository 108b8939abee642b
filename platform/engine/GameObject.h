#pragma once
// A scene object: a name, a tag, a layer, an active flag, an ordered list of
// children and an ordered list of components, the first of which is always its
// Transform. A scene object is owned by its parent, or by its scene when it is
// a root; create one with GameObject::Create and keep a Handle to it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Assert.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace loom {

class Scene;
class Transform;

class GameObject final : public Object {
public:
    // Creates an empty, active scene object at the root of `scene` (the active
    // scene when null), or as the last child of `parent`.
    static GameObject* Create(std::string name, Scene* scene = nullptr);
    static GameObject* Create(std::string name, GameObject* parent);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activation runs Awake (first time) and OnEnable on the components of the
    // objects that become active in the hierarchy; deactivation runs OnDisable
    // and stops their routines.
    void SetActive(bool active);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    GameObject* parent() const { return parent_; }
    GameObject* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    std::vector<GameObject*> children() const;
    // A direct child by name, or a path of names separated by '/'.
    GameObject* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Moves this object under `parent` (to the root of its scene when null).
    // With worldPositionStays the world position, rotation and scale are kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    bool IsChildOf(const GameObject* ancestor) const;
    // "Root/Child/Grandchild".
    std::string GetPath() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component of a registered type by its name; null (and an error
    // line) for an unknown name.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = CastComponent<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = CastComponent<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Depth first, this object first, children in order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        return FindInSubtree<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same search into a list the caller keeps: cleared, then filled in
    // the same order, its room kept, so a search made every tick takes
    // nothing from the heap once the list has grown.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren<T>(out, includeInactive);
    }
    // This object first, then up the parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Grows each time a component joins or leaves the object, so that layers
    // may keep what they found among the components until it changes.
    uint64_t componentsRevision() const { return componentsRevision_; }

    // Keeps a root object (and its children) alive across single scene loads
    // by moving it to the persistent scene.
    static void DontDestroyOnLoad(GameObject* object);

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend class TemplateRegistry;
    friend void BuildObjectTree(GameObject&, const std::function<void(GameObject&)>&);

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void ActivateComponents(bool fromActivation);
    void DeactivateComponents();
    static void RunActivation(GameObject* top);
    static void RunDeactivation(GameObject* top);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<GameObject> DetachFromOwner();
    void AdoptChild(std::unique_ptr<GameObject> child, int index = -1);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        CollectInSubtree<T>(out, includeInactive);
    }
    // Below an object known to be active in its hierarchy (or when inactive
    // ones count), a child is active when it is active itself: asking each
    // one for its whole chain of parents would make a search quadratic in
    // the depth of the tree.
    bool ActiveBelowActiveParent() const { return activeSelf_ && !constructing_; }
    template <class T>
    T* FindInSubtree(bool includeInactive) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_) {
            if (child->destroying_ || (!includeInactive && !child->ActiveBelowActiveParent())) continue;
            if (auto* t = child->FindInSubtree<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void CollectInSubtree(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = CastComponent<T>(c.get())) out.push_back(t);
        }
        for (auto& child : children_) {
            if (child->destroying_ || (!includeInactive && !child->ActiveBelowActiveParent())) continue;
            child->CollectInSubtree<T>(out, includeInactive);
        }
    }
    // dynamic_cast of a component to T, remembering the component types that
    // have no T part. A failed cast walks the type's whole graph of bases and
    // compares their names, and look-ups over everything in reach (the
    // interaction search, a camera search over a scene) fail far more often
    // than they succeed. Whether a type converts depends on the type alone,
    // also while an object is being built or torn down, so a failure is kept
    // by the type; a success is cast each time, since where the part sits may
    // differ in an object under construction. A slot a second type takes
    // only costs that type a real cast again.
    template <class T>
    static T* CastComponent(Component* c) {
        static constexpr size_t kSlots = 64;
        thread_local std::array<const std::type_info*, kSlots> noPart{};
        const std::type_info* type = &typeid(*c);
        const std::type_info*& slot = noPart[(reinterpret_cast<uintptr_t>(type) >> 4) % kSlots];
        if (slot == type) return nullptr;
        T* t = dynamic_cast<T*>(c);
        if (!t) slot = type;
        return t;
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool constructing_ = false;  // lifecycle waits while a template builds the object
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t componentsRevision_ = 1;
    void ComponentsChanged();
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (gameObject_) {
        gameObject_->GetComponentsInChildren<T>(out, includeInactive);
    } else {
        out.clear();
    }
}

}  // namespace loom
