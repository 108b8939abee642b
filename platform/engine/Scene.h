#pragma once
// A loaded scene: an ordered list of root objects that it owns. Look-ups are
// scoped to one scene, so two networked peers in one process, each with its
// own scene, never see each other's objects.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace loom {

class Scene final : public Object {
public:
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    bool IsValid() const { return loaded_; }
    bool isPersistent() const { return persistent_; }

    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;

    // The first component of type T, roots in order, depth first.
    template <class T>
    T* FindFirstObjectOfType(bool includeInactive = false) const {
        for (auto& r : roots_) {
            if (r->IsDestroying()) continue;
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) {
            if (r->IsDestroying()) continue;
            for (auto* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        }
        return out;
    }
    // First active object with the tag / the name, depth first.
    GameObject* FindWithTag(std::string_view tag) const;
    GameObject* FindByName(std::string_view name) const;
    // "Root/Child" from a root.
    GameObject* FindByPath(std::string_view path) const;

    // Whoever owns the scene (a networking runner, for example) may tag it.
    std::any& owner() { return owner_; }
    const std::any& owner() const { return owner_; }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Engine;
    Scene(std::string name, std::string path, int buildIndex, bool persistent);

    std::string name_;
    std::string path_;
    int buildIndex_ = -1;
    bool loaded_ = true;
    bool persistent_ = false;
    bool constructing_ = false;  // objects wait for Awake until the factory is done
    std::any owner_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace loom
