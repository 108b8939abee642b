#pragma once
// Path markers from an agent to a destination: on every second point of the
// path, never its last, each turned along its segment and set alternately a
// little up and down. The tutorial leads the player with it.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace loom::pathfinding {
class Seeker;
}
namespace Quillmoor::Common {
class ObjectPool;
class PooledObject;
}  // namespace Quillmoor::Common

namespace Quillmoor::Agents {

class AgentPathIndicator;

// A marker on the path; the HUD implements it on a component in the marker's
// object tree. It calls HideSingleIndicator when the player's feet touch it.
class IPathIndicator {
public:
    virtual ~IPathIndicator() = default;
    virtual void Init(AgentPathIndicator* owner, Common::PooledObject* pooledObject) = 0;
    // Shows its discard effect and goes back to its pool.
    virtual void Discard() = 0;
};

class AgentPathIndicator : public loom::Component {
public:
    LOOM_COMPONENT(AgentPathIndicator)

    static constexpr float IndicatorMinDistance = 0.2f;

    void SetSeeker(loom::pathfinding::Seeker* seeker);
    void SetObjectPool(Common::ObjectPool* pool);

    void ShowPath(loom::Vector3 destination);
    void HidePath();
    void HideSingleIndicator(IPathIndicator* marker);
    // Lays the markers out along a found path.
    void OnPathComplete(const std::vector<loom::Vector3>& points);

    size_t IndicatorCount() const { return _pathIndicators.size(); }
    IPathIndicator* IndicatorAt(size_t index) const;

protected:
    void Awake() override;

private:
    struct Marker {
        loom::Handle<loom::Component> component;  // the marker's component, null once it is gone
        IPathIndicator* indicator = nullptr;
    };

    loom::Handle<loom::pathfinding::Seeker> _seeker;
    loom::Handle<Common::ObjectPool> _pathIndicatorObjectPool;
    std::vector<Marker> _pathIndicators;
};

}  // namespace Quillmoor::Agents
