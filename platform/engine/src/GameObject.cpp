/*
 * Keeps the tree of game objects and drives component callbacks as parts of it become active or
 * inactive. An object is owned by its parent's children_ or, at the top, by its scene's roots_,
 * and moves by handing that unique_ptr over. SetActive and SetParent compare activeInHierarchy
 * before and after the change and walk the subtree when it differs, while Attach handles
 * components added later. Per-component flags record which callbacks have run, so Awake is not
 * repeated and OnEnable and OnDisable stay paired.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneMoves.h"
#include "platform/engine/Transform.h"

namespace loom {

namespace {
// Grows when components are attached and when objects are adopted or reparented. One SetParent may
// add more than one, so compare values for equality and read nothing into the difference.
std::atomic<uint64_t> componentSetChangeCount{0};
}  // namespace

namespace {
// Exceptions from a callback are logged under the component's name and stop here, so one failing
// component does not end the loop over the others.
void SafeCall(Component* c, void (*fn)(Component*)) {
    try {
        fn(c);
    } catch (...) {
        Log::Exception(std::current_exception(), c->name());
    }
}
}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then own components, each after its OnDestroy has run
    // (or was skipped at engine shutdown).
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    if (!scene) {
        Engine* engine = Engine::CurrentOrNull();
        LOOM_ASSERT(engine, "GameObject.Create needs a running engine");
        scene = engine->scenes().GetActiveScene();
        if (!scene) scene = engine->scenes().persistentScene();
    }
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    // Scene and ownership are set before Attach, which asks activeInHierarchy whether to run Awake
    // at once.
    raw->scene_ = scene;
    scene->roots_.push_back(std::move(object));
    raw->Attach(std::make_unique<Transform>());
    return raw;
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    // The cast selects the scene overload; a bare nullptr would fit both.
    if (!parent) return Create(std::move(name), static_cast<Scene*>(nullptr));
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    // Adopting first gives the object its parent and scene, so under an inactive parent the
    // Transform is attached without callbacks.
    parent->AdoptChild(std::move(object));
    raw->Attach(std::make_unique<Transform>());
    return raw;
}

bool GameObject::activeInHierarchy() const {
    // While the scene, this object or an ancestor is being constructed the answer is false, which
    // holds back Awake and OnEnable.
    if (scene_ && scene_->constructing_) return false;
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_ || o->constructing_) return false;
    }
    return true;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    if (auto* t = dynamic_cast<Transform*>(raw)) transform_ = t;
    components_.push_back(std::move(c));
    ComponentsChanged();
    // On an inactive object the component is just stored; awoken_ stays as it is and
    // ActivateComponents runs Awake later.
    if (!activeInHierarchy()) return;
    raw->awoken_ = true;
    SafeCall(raw, [](Component* x) { x->Awake(); });
    // Awake may have disabled the component, deactivated the object or already caused OnEnable to
    // run, so the conditions are read again.
    if (raw->enabled_ && !raw->callbacksEnabled_ && activeInHierarchy() && !raw->destroying_) {
        Engine& engine = Engine::Current();
        // Set before OnEnable so that an activation started from inside the callback does not
        // enable the component twice.
        raw->callbacksEnabled_ = true;
        engine.RegisterEnabled(raw);
        engine.QueueStart(raw);
        SafeCall(raw, [](Component* x) { x->OnEnable(); });
    }
}

Component* GameObject::AddComponent(std::string_view typeName) {
    auto c = ComponentRegistry::Instance().Create(typeName);
    if (!c) {
        Log::Error("GameObject.AddComponent: no component type named '" + std::string(typeName) +
                   "' is registered");
        return nullptr;
    }
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

void GameObject::ActivateComponents(bool /*fromActivation*/) {
    Engine& engine = Engine::Current();
    // Index loop: Awake may add components, which Attach handles itself.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        // A callback of an earlier component may have deactivated the object; the rest then wait
        // for the next activation.
        if (!activeInHierarchy()) return;
        if (!c->awoken_) {
            c->awoken_ = true;
            SafeCall(c, [](Component* x) { x->Awake(); });
        }
        if (c->enabled_ && !c->callbacksEnabled_ && activeInHierarchy() && !c->destroying_) {
            c->callbacksEnabled_ = true;
            engine.RegisterEnabled(c);
            // Enabling a component again after it has started does not queue Start a second time.
            if (!c->started_) engine.QueueStart(c);
            SafeCall(c, [](Component* x) { x->OnEnable(); });
        }
    }
}

void GameObject::DeactivateComponents() {
    Engine* engine = Engine::CurrentOrNull();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->callbacksEnabled_) {
            c->callbacksEnabled_ = false;
            if (engine) engine->UnregisterEnabled(c);
            SafeCall(c, [](Component* x) { x->OnDisable(); });
        }
        // Runs for components whose callbacks were not enabled as well.
        c->StopRoutines(true);
    }
}

// Runs Awake/OnEnable on the subtree of `top` that is now active, parents
// before children.
void GameObject::RunActivation(GameObject* top) {
    // The order is fixed before callbacks run, since they may destroy or move objects. Handles are
    // kept instead of raw pointers, and they are tested again before use.
    std::vector<Handle<GameObject>> order;
    std::vector<GameObject*> stack{top};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        order.emplace_back(o);
        // Pushed in reverse so that the stack yields children in sibling order.
        for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->GetChild(i));
    }
    for (auto& h : order) {
        if (h && h->activeInHierarchy()) h->ActivateComponents(true);
    }
}

void GameObject::RunDeactivation(GameObject* top) {
    std::vector<GameObject*> stack{top};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // An object switched off itself was already inactive, so its subtree is skipped. The top
        // is exempt because SetActive has cleared its flag before this walk.
        if (o != top && !o->activeSelf_) continue;
        o->DeactivateComponents();
        for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->GetChild(i));
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent both readings are false: the flag is stored, no callback runs, and
    // a later activation of the parent takes it into account.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (!was && now) RunActivation(this);
    if (was && !now) RunDeactivation(this);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        Log::Error("GameObject.GetChild: index " + std::to_string(index) + " out of range on '" + name_ +
                   "'");
        return nullptr;
    }
    return children_[index].get();
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

// Follows names separated by '/', one level of direct children per part, taking the first match
// that is not being destroyed. It does not go back to try a later sibling of the same name. An
// empty path gives null.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : current->children_) {
            if (!c->destroying_ && c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<GameObject*>(current);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = GetSiblingIndex();
    if (current < 0) return;
    // Comes after the check on current, which proves the list is not empty; clamp needs a valid
    // range. The index is the final position: moving A to 2 in A B C D gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(self));
}

// An object counts as a child of itself, which SetParent relies on to refuse parenting an object
// to itself.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

std::string GameObject::GetPath() const {
    std::string path = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) path = o->name_ + "/" + path;
    return path;
}

// Hands ownership to the caller, who must store the pointer or the object is destroyed. scene_ is
// left unchanged.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            auto self = std::move(*it);
            list.erase(it);
            parent_ = nullptr;
            return self;
        }
    }
    return nullptr;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    componentSetChangeCount.fetch_add(1, std::memory_order_relaxed);
    child->parent_ = this;
    child->SetSceneRecursive(scene_);
    if (index < 0 || index > static_cast<int>(children_.size())) {
        children_.push_back(std::move(child));
    } else {
        children_.insert(children_.begin() + index, std::move(child));
    }
}

namespace {
std::atomic<uint64_t> sceneMoveCount{0};
}  // namespace

uint64_t ComponentSetChanges() {
    return componentSetChangeCount.load(std::memory_order_relaxed);
}

void GameObject::ComponentsChanged() {
    ++componentsRevision_;
    componentSetChangeCount.fetch_add(1, std::memory_order_relaxed);
}

uint64_t SceneMoves() {
    return sceneMoveCount.load(std::memory_order_relaxed);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    // Counted per object, so moving a subtree of three into another scene adds three.
    if (scene_ != scene) sceneMoveCount.fetch_add(1, std::memory_order_relaxed);
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error("GameObject.SetParent: '" + name_ + "' cannot become a child of its own descendant");
        return;
    }
    componentSetChangeCount.fetch_add(1, std::memory_order_relaxed);
    bool was = activeInHierarchy();
    // The world pose is read before detaching, because afterwards it would be computed through the
    // new parent.
    Vector3 pos = transform_->position();
    Quaternion rot = transform_->rotation();
    Vector3 scale = transform_->lossyScale();
    const uint64_t stamp = transform_->worldChangeStamp();
    Scene* scene = scene_;
    auto self = DetachFromOwner();
    if (parent) {
        parent->AdoptChild(std::move(self));
    } else {
        parent_ = nullptr;
        scene->roots_.push_back(std::move(self));
    }
    // Beyond every stamp of the old chain, whatever the new parent's count.
    transform_->changes_ += stamp + 1;
    ++Transform::anyChanges_;
    if (worldPositionStays) {
        transform_->SetPosition(pos);
        transform_->SetRotation(rot);
        Vector3 parentScale = parent ? parent->transform_->lossyScale() : Vector3::one();
        // A world scale of 2 under a parent scale of 4 gives a local 0.5. A zero parent scale
        // leaves the value undivided instead of producing infinity.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        transform_->SetLocalScale(
            {div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)});
    }
    // Moving between two active places leaves both readings true, so no callbacks run.
    bool now = activeInHierarchy();
    if (!was && now) RunActivation(this);
    if (was && !now) RunDeactivation(this);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    Engine& engine = Engine::Current();
    Scene* persistent = engine.scenes().persistentScene();
    if (object->scene_ == persistent) return;
    auto self = object->DetachFromOwner();
    object->SetSceneRecursive(persistent);
    persistent->roots_.push_back(std::move(self));
}

}  // namespace loom
