#pragma once
// What a trigger relay calls on the components it serves: each 2D trigger
// contact of the relay's object with the collider that touched it. Declared
// here so that characters (a drill's zone) and the mission zones above take
// contacts from the same relay.

namespace loom::physics {
class Collider2D;
}

namespace Quillmoor::Agents {

class IOnTrigger2DCallbacks {
public:
    virtual ~IOnTrigger2DCallbacks() = default;
    virtual void TriggerEnter(loom::physics::Collider2D* col) = 0;
    virtual void TriggerStay(loom::physics::Collider2D* col) = 0;
    virtual void TriggerExit(loom::physics::Collider2D* col) = 0;
};

}  // namespace Quillmoor::Agents
