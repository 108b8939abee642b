#pragma once
// The display of an item being used (a fruit being eaten): its use animation
// runs at the speed that makes the "UseItem" clip last the item's use
// duration, sorted in front of the cat while the cat faces the viewer.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"

namespace loom::animation {
class Animator;
}
namespace loom::render {
class SortingGroup;
}

namespace Quillmoor::Inventory {

class ConsumableItemDisplay : public loom::Component {
public:
    LOOM_COMPONENT(ConsumableItemDisplay)

    loom::Handle<loom::animation::Animator> _animator;
    loom::Handle<loom::render::SortingGroup> _sortingGroup;

    float UsingSpeed() const { return _usingSpeed; }

    void InitAnimationSpeedAndSorting(float useDuration, loom::Vector2 lookDirection);
    void StartUseItemAnimation();
    void CancelAnimationAndDestroyGameObject();
    // The editor check: a held item needs its sorting group.
    void OnValidate() const;

private:
    float _usingSpeed = 1.0f;
};

}  // namespace Quillmoor::Inventory
