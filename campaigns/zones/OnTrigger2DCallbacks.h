#pragma once
// Forwards the trigger contacts of its scene object's colliders to the
// listed components, in list order; components that cannot take them are
// skipped (and named by Validate). With an empty list it serves the
// components of its own object that take contacts, in their order: a
// document can name an object but not which of its components to call.

#include <string>
#include <vector>

#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Collision2D.h"

namespace Quillmoor::Campaigns {

class OnTrigger2DCallbacks final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(OnTrigger2DCallbacks)
    std::vector<loom::Handle<loom::Component>> _callbackComponentList;

    static void Reflect(loom::Fields<OnTrigger2DCallbacks>& f) {
        f.Add("_callbackComponentList", &OnTrigger2DCallbacks::_callbackComponentList);
    }

    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
    void OnTriggerStay2D(loom::physics::Collider2D* other) override;
    void OnTriggerExit2D(loom::physics::Collider2D* other) override;

    // Authoring check: one error line per listed component that takes no
    // contacts; returns how many there were.
    int Validate() const;

private:
    template <class Call>
    void Forward(Call call) const;
};

// "Root/Child/Self": where an object sits, for error lines.
std::string ObjectPathName(const loom::GameObject* object);

}  // namespace Quillmoor::Campaigns
