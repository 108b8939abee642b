#pragma once
// Templates: named recipes that build a scene object tree, instantiated as
// often as needed. A template built in code registers a builder; the builder
// gets the new root (named after the template) and adds components and
// children. Awake and OnEnable run once the whole tree is built.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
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

}  // namespace loom
