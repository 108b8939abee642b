#pragma once
// The host of the process-wide services that need the frame loop. The first
// host created keeps the single-instance slot and survives scene changes; it
// initialises its services when created, late-initialises them when its scene
// starts, ticks them once a frame in its component update, and de-initialises
// them when it is destroyed, always in list order: the faction manager, then
// the object cache. A later host destroys itself and leaves them running.

#include <string>
#include <vector>

#include "core/services/IGlobalService.h"
#include "core/util/TypeName.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Quillmoor {

class ObjectCache;

class Global : public loom::Component {
public:
    LOOM_COMPONENT(Global)

    // The faction manager is set where the host is built; it belongs to the
    // agents layer and is hosted through its service interface.
    explicit Global(IGlobalService* factionManager = nullptr) : _factionManager(factionManager) {}
    ~Global() override;

    static IGlobalService* FactionManager() { return _instance ? _instance->_factionManager : nullptr; }
    static Quillmoor::ObjectCache* ObjectCache() { return _objectCache; }

    // A new scene object named after T with a component T; with no parent it
    // survives scene changes, otherwise it becomes a child of `parent`.
    template <class T, class... Args>
    static T* CreateStaticObject(loom::Transform* parent, Args&&... args) {
        loom::GameObject* object = parent ? loom::GameObject::Create(TypeNameOf<T>(), parent->gameObject())
                                          : loom::GameObject::Create(TypeNameOf<T>());
        T* component = object->AddComponent<T>(std::forward<Args>(args)...);
        if (!parent) loom::GameObject::DontDestroyOnLoad(object);
        return component;
    }

    void EarlyInitialize();
    void LateInitialize();
    void Tick();
    void Deinitialize();

    static const std::vector<IGlobalService*>& Services() { return _globalServices; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<Global> _instance;
    static inline loom::DeviceValue<std::vector<IGlobalService*>> _globalServices;
    static inline loom::DeviceSlot<Quillmoor::ObjectCache> _objectCache;
    IGlobalService* _factionManager = nullptr;
};

}  // namespace Quillmoor
