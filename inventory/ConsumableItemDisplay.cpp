/*
 * Plays a consumable's use animation so that it lasts as long as the use, and sorts the item by
 * the direction its user looks. InitAnimationSpeedAndSorting works out the speed and
 * StartUseItemAnimation hands it to the animator, so they are called in that order.
 */
#include "inventory/ConsumableItemDisplay.h"

#include "core/util/AnimatorExtension.h"
#include "core/util/CommonUtilities.h"
#include "core/util/DirectionHelper.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/render/SortingGroup.h"

namespace Quillmoor::Inventory {

using Common::Utilities::AnimatorExtension;

void ConsumableItemDisplay::InitAnimationSpeedAndSorting(float useDuration, loom::Vector2 lookDirection) {
    if (auto* animator = _animator.Get()) {
        const auto& controller = animator->runtimeAnimatorController();
        // A clip of 1.5 seconds and a use of 3 give a speed of 0.5. Without a clip, _usingSpeed
        // keeps its value.
        const loom::animation::AnimationClip* clip = controller ? controller->FindClip("UseItem") : nullptr;
        // A use without a duration plays the clip at its own speed.
        if (clip && useDuration > 0.0f) _usingSpeed = clip->length / useDuration;
    }
    if (auto* group = _sortingGroup.Get()) {
        group->sortingOrder = DirectionHelper::IsFrontFacing(lookDirection) ? 1 : 0;
    }
}

void ConsumableItemDisplay::StartUseItemAnimation() {
    if (auto* animator = _animator.Get()) {
        // The speed is set before the trigger, so the clip starts at it.
        AnimatorExtension::SetFloatSafe(animator, "usingSpeed", _usingSpeed);
        AnimatorExtension::SetTriggerSafe(animator, "useItem");
    }
}

void ConsumableItemDisplay::CancelAnimationAndDestroyGameObject() {
    loom::Object::Destroy(gameObject());
}

void ConsumableItemDisplay::OnValidate() const {
    CommonUtilities::AssertIsNotNull(gameObject(), _sortingGroup.Get(), "_sortingGroup");
}

}  // namespace Quillmoor::Inventory
