#pragma once
// Forwards the trigger contacts of its scene object's colliders to the
// listed components, in list order; components that cannot take them are
// skipped (and named by Validate).

#include <string>
#include <vector>

#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/physics/Collision2D.h"

namespace Quillmoor::Campaigns {

class OnTrigger2DCallbacks final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(OnTrigger2DCallbacks)
    std::vector<loom::Handle<loom::Component>> _callbackComponentList;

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
