/*
 * Searches the objects of one scene, starting from the roots it owns. Lookups by tag and name go
 * depth first, parent before children and roots in order, and accept only objects active in the
 * hierarchy; lookup by path follows names and does not test for activity. Objects being destroyed
 * are passed over.
 */
#include "platform/engine/Scene.h"

namespace loom {

namespace {
GameObject* FindDepthFirst(GameObject* o, const std::function<bool(GameObject*)>& match) {
    // Skips the whole subtree, not just this object.
    if (o->IsDestroying()) return nullptr;
    if (match(o)) return o;
    for (int i = 0; i < o->childCount(); ++i) {
        if (auto* f = FindDepthFirst(o->GetChild(i), match)) return f;
    }
    return nullptr;
}
}  // namespace

Scene::Scene(std::string name, std::string path, int buildIndex, bool persistent)
    : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex), persistent_(persistent) {}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) {
        if (!r->IsDestroying()) out.push_back(r.get());
    }
    return out;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& r : roots_) {
        if (auto* f = FindDepthFirst(
                r.get(), [&](GameObject* o) { return o->activeInHierarchy() && o->CompareTag(tag); }))
            return f;
    }
    return nullptr;
}

GameObject* Scene::FindByName(std::string_view name) const {
    for (auto& r : roots_) {
        if (auto* f = FindDepthFirst(
                r.get(), [&](GameObject* o) { return o->activeInHierarchy() && o->name() == name; }))
            return f;
    }
    return nullptr;
}

GameObject* Scene::FindByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->IsDestroying() || r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // For "A/B/C" the root must be "A" and Find receives "B/C". If that fails the loop goes
        // on, since another root may share the name.
        if (auto* f = r->Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

}  // namespace loom
