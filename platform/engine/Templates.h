#pragma once
// Templates: named recipes that build a scene object tree, instantiated as
// often as needed. A template built in code registers a builder; the builder
// gets the new root (named after the template) and adds components and
// children. A template can also be data (TemplateDocument.h), and a live
// object can be cloned. Awake and OnEnable run once the whole tree is built,
// with its fields set and the root in place.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector3.h"

namespace loom {

class Scene;

class TemplateRegistry {
public:
    using Builder = std::function<void(GameObject& root)>;

    static TemplateRegistry& Instance();

    void Register(std::string name, Builder builder);
    bool Has(std::string_view name) const;
    void Remove(std::string_view name);
    std::vector<std::string> Names() const;

    // Null, with an error line naming the template, for an unknown name.
    GameObject* Instantiate(std::string_view name, GameObject* parent, Vector3 position, Quaternion rotation,
                            Scene* scene = nullptr) const;

private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    std::vector<Entry> entries_;
};

// Builds `root` under construction: lifecycle callbacks of the tree wait until
// `build` has returned, then run for whatever of it is active.
void BuildObjectTree(GameObject& root, const std::function<void(GameObject&)>& build);

inline GameObject* Instantiate(std::string_view templateName, Vector3 position = {},
                               Quaternion rotation = Quaternion::identity(), GameObject* parent = nullptr) {
    return TemplateRegistry::Instance().Instantiate(templateName, parent, position, rotation);
}
inline GameObject* Instantiate(std::string_view templateName, GameObject* parent) {
    return TemplateRegistry::Instance().Instantiate(templateName, parent, {}, Quaternion::identity());
}
inline GameObject* Instantiate(const TemplateRef& ref, Vector3 position = {},
                               Quaternion rotation = Quaternion::identity(), GameObject* parent = nullptr) {
    return TemplateRegistry::Instance().Instantiate(ref.key, parent, position, rotation);
}

// Clones `original` with its children and components: each component of a
// registered type is made anew with its enabled flag and reflected fields;
// handles to objects and components inside the cloned tree point to their
// copies, handles outside it stay. A component of an unregistered type is
// left out, with an error naming it. The clone's root is named
// "<name>(Clone)", sits under `parent` (the active scene's root when null),
// keeps the original's local placement unless `position`/`rotation` (world)
// are given, and `map` receives every source-to-copy pair.
GameObject* CloneObject(const GameObject& original, GameObject* parent, const Vector3* position,
                        const Quaternion* rotation, CloneContext& map);

// Null (with an error line) for a null original.
GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation,
                        GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
// Clones the object of `original` and returns the copy of that component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(T* original, Vector3 position, Quaternion rotation,
                                                        GameObject* parent = nullptr) {
    if (!original || !original->gameObject()) return nullptr;
    CloneContext map;
    CloneObject(*original->gameObject(), parent, &position, &rotation, map);
    T* copy = map.Remap(original);
    return copy == original ? nullptr : copy;
}

}  // namespace loom
