/*
 * Relays enter, stay and exit contacts through one shared helper, which tests each component for
 * the callback interface at the moment of the call. Validate applies the same test to the
 * configured list and logs the entries that fail it, but removes nothing.
 */
#include "campaigns/zones/OnTrigger2DCallbacks.h"

#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Campaigns {

// Walks from the object up to its root, putting each parent's name in front; a null object gives
// an empty path.
std::string ObjectPathName(const loom::GameObject* object) {
    std::string path;
    for (const loom::GameObject* o = object; o; o = o->parent()) {
        path = path.empty() ? o->name() : o->name() + "/" + path;
    }
    return path;
}

template <class Call>
void OnTrigger2DCallbacks::Forward(Call call) const {
    // A copy: a listener may change the list while it is called.
    auto list = _callbackComponentList;
    if (list.empty())
        for (loom::Component* own : gameObject()->GetComponents<loom::Component>())
            if (own != this) list.emplace_back(own);
    for (auto& handle : list) {
        // An empty handle yields null, and casting null gives null, so it is passed over like a
        // component of the wrong type.
        if (auto* target = dynamic_cast<IOnTrigger2DCallbacks*>(handle.Get())) call(*target);
    }
}

void OnTrigger2DCallbacks::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    Forward([other](IOnTrigger2DCallbacks& c) { c.TriggerEnter(other); });
}
void OnTrigger2DCallbacks::OnTriggerStay2D(loom::physics::Collider2D* other) {
    Forward([other](IOnTrigger2DCallbacks& c) { c.TriggerStay(other); });
}
void OnTrigger2DCallbacks::OnTriggerExit2D(loom::physics::Collider2D* other) {
    Forward([other](IOnTrigger2DCallbacks& c) { c.TriggerExit(other); });
}

int OnTrigger2DCallbacks::Validate() const {
    int wrong = 0;
    for (const auto& handle : _callbackComponentList) {
        loom::Component* component = handle.Get();
        // Empty entries are not counted as wrong.
        if (!component || dynamic_cast<IOnTrigger2DCallbacks*>(component)) continue;
        ++wrong;
        Logger::LogError(ObjectPathName(gameObject()) + ".OnTrigger2DCallbacks: " + component->TypeName() +
                         " is not IOnTrigger2DCallbacks!");
    }
    return wrong;
}

}  // namespace Quillmoor::Campaigns
