/*
 * Fills one shared service list when the host awakes, then drives it from the engine's component
 * callbacks. Each callback first checks that this host may hold, or does hold, the single-instance
 * slot, so a duplicate never touches the list. The list and the cache pointer are static, which is
 * why both OnDestroy and the destructor reset them.
 */
#include "core/services/Global.h"

#include "core/services/ObjectCache.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

Global::~Global() {
    if (_instance == this) {
        _instance = nullptr;
        _objectCache = nullptr;
        _globalServices.clear();
    }
}

void Global::Awake() {
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
    EarlyInitialize();
}

void Global::Start() {
    if (_instance == this) LateInitialize();
}

void Global::Update() {
    if (_instance == this) Tick();
}

void Global::OnDestroy() {
    if (_instance != this) return;
    Deinitialize();
    _instance = nullptr;
    _objectCache = nullptr;
    _globalServices.clear();
}

void Global::EarlyInitialize() {
    _globalServices.clear();
    if (_factionManager) {
        _globalServices.push_back(_factionManager);
    } else {
        loom::Log::Error("Global.EarlyInitialize: no faction manager is set; hosting the object cache only");
    }
    // The pointer is stored and listed before the loop below, so Global::ObjectCache() already
    // answers while the faction manager, first in the list, is early-initialised. The cache itself
    // has not been early-initialised at that point.
    _objectCache = CreateStaticObject<Quillmoor::ObjectCache>(transform());
    _globalServices.push_back(_objectCache);
    for (IGlobalService* s : _globalServices) s->OnEarlyInitialize();
}

void Global::LateInitialize() {
    for (IGlobalService* s : _globalServices) s->OnLateInitialize();
}

void Global::Tick() {
    for (IGlobalService* s : _globalServices) s->OnTick();
}

void Global::Deinitialize() {
    for (IGlobalService* s : _globalServices) s->OnDeinitialize();
}

}  // namespace Quillmoor
