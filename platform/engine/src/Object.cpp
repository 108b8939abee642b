/*
 * Gives each object a unique, increasing id and a shared anchor whose back pointer is cleared when
 * the object dies, and passes destroy requests to the running engine.
 */
#include "platform/engine/Object.h"

#include <atomic>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace loom {

namespace {
std::atomic<int64_t> g_nextInstanceId{1};
}

Object::Object() : instance_id_(g_nextInstanceId++), anchor_(std::make_shared<ObjectAnchor>()) {
    anchor_->object = this;
}

Object::~Object() {
    anchor_->object = nullptr;
}

void Object::Destroy(Object* object, float delaySeconds) {
    // A second request while destruction is under way is ignored.
    if (!object || object->destroying_) return;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) {
        Log::Error("Object.Destroy: no engine is running");
        return;
    }
    engine->ScheduleDestroy(object, delaySeconds);
}

}  // namespace loom
