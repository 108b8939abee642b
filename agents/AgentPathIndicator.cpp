/*
 * Asks the seeker for a path and lays pooled markers along it once the result arrives. The markers
 * are listed in path order from the agent outwards, which is what lets a reached marker clear
 * those before it. Hiding hands each marker that still exists its Discard call and then drops it
 * from the list.
 */
#include "agents/AgentPathIndicator.h"

#include <cmath>
#include <numbers>

#include "core/services/ObjectPool.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/Seeker.h"

namespace Quillmoor::Agents {

void AgentPathIndicator::SetSeeker(loom::pathfinding::Seeker* seeker) {
    _seeker = seeker;
}
void AgentPathIndicator::SetObjectPool(Common::ObjectPool* pool) {
    _pathIndicatorObjectPool = pool;
    if (pool) pool->InitPool();
}

void AgentPathIndicator::Awake() {
    if (_pathIndicatorObjectPool) _pathIndicatorObjectPool->InitPool();
}

IPathIndicator* AgentPathIndicator::IndicatorAt(size_t index) const {
    return index < _pathIndicators.size() ? _pathIndicators[index].indicator : nullptr;
}

void AgentPathIndicator::ShowPath(loom::Vector3 destination) {
    if (!_seeker) return;
    _seeker->StartPath(
        transform()->position(), destination,
        [this, alive = loom::Handle<AgentPathIndicator>(this)](const loom::pathfinding::Path& path) {
            if (alive && !path.error) OnPathComplete(path.vectorPath);
        });
}

void AgentPathIndicator::OnPathComplete(const std::vector<loom::Vector3>& points) {
    if (!_pathIndicatorObjectPool || points.size() < 2) return;
    // The step needs a following point to aim at: five points give markers on points 0 and 2,
    // three points just on point 0.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        loom::GameObject* object = _pathIndicatorObjectPool->GetObjectFromPool(nullptr);
        if (!object) continue;
        object->transform()->SetPosition({points[i].x, points[i].y, 2.0f});
        const float dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y;
        float heading = std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>;
        // atan2 gives -180 to 180 degrees, so a segment straight down, -90, becomes 270.
        if (heading < 0.0f) heading += 360.0f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which wraps to 0 here.
        if (heading >= 360.0f) heading -= 360.0f;
        object->transform()->SetEulerAngles({45.0f, 0.0f, heading});

        IPathIndicator* indicator = object->GetComponentInChildren<IPathIndicator>(true);
        auto* component = dynamic_cast<loom::Component*>(indicator);
        if (component) {
            loom::Vector3 local = component->transform()->localPosition();
            // As i moves in twos, 0 and 4 go up while 2 and 6 go down.
            local.y += i % 4 == 0 ? 0.1f : -0.1f;
            component->transform()->SetLocalPosition(local);
            indicator->Init(this, object->GetComponent<Common::PooledObject>());
            _pathIndicators.push_back({loom::Handle<loom::Component>(component), indicator});
        }
        object->SetActive(true);
    }
}

void AgentPathIndicator::HidePath() {
    for (auto& marker : _pathIndicators) {
        // The indicator is a raw pointer, valid only while its component lives, so the handle is
        // checked first.
        if (marker.component) marker.indicator->Discard();
    }
    _pathIndicators.clear();
}

void AgentPathIndicator::HideSingleIndicator(IPathIndicator* marker) {
    // The reached marker and every marker between it and the agent go.
    for (size_t i = _pathIndicators.size(); i-- > 0;) {
        if (_pathIndicators[i].indicator != marker) continue;
        for (size_t j = 0; j <= i; ++j) {
            if (_pathIndicators[j].component) _pathIndicators[j].indicator->Discard();
        }
        _pathIndicators.erase(_pathIndicators.begin(),
                              _pathIndicators.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return;
    }
}

}  // namespace Quillmoor::Agents
