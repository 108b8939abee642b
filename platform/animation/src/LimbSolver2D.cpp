#include "platform/animation/LimbSolver2D.h"

#include <cmath>

#include "platform/engine/Assert.h"
#include "platform/engine/Mathf.h"

namespace loom::animation {

IKChain2D& LimbSolver2D::GetChain(int index) {
    LOOM_ASSERT(index == 0, "LimbSolver2D has one chain");
    return chain_;
}

namespace {
float ZAngle(Vector3 from, Vector3 to) {
    return std::atan2(to.y - from.y, to.x - from.x) * Mathf::Rad2Deg;
}

// Turns `bone` about z (keeping its x and y rotation) by `deltaDeg`.
void TurnBy(Transform* bone, float deltaDeg) {
    Vector3 e = bone->eulerAngles();
    bone->SetEulerAngles({e.x, e.y, e.z + deltaDeg});
}
}  // namespace

void LimbSolver2D::Solve() {
    reached_ = false;
    Transform* effector = chain_.effector.Get();
    Transform* target = chain_.target.Get();
    if (!effector || !target) return;
    Transform* mid = effector->parent();
    Transform* root = mid ? mid->parent() : nullptr;
    if (!root) return;

    Vector3 r = root->position(), m = mid->position(), e = effector->position(), t = target->position();
    float upper = Vector2::Distance(r, m), lower = Vector2::Distance(m, e);
    float reach = Vector2::Distance(r, t);
    if (upper <= 1e-6f || lower <= 1e-6f) return;

    // The angle at the root between the root→target line and the upper bone,
    // from the law of cosines; out of reach the limb stretches straight.
    float clamped = Mathf::Clamp(reach, Mathf::Abs(upper - lower), upper + lower);
    float cosRoot = (upper * upper + clamped * clamped - lower * lower) / (2.0f * upper * clamped);
    float rootOffset = std::acos(Mathf::Clamp(cosRoot, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    if (flip_) rootOffset = -rootOffset;

    float toTarget = ZAngle(r, t);
    TurnBy(root, Mathf::DeltaAngle(ZAngle(r, m), toTarget + rootOffset));
    m = mid->position();
    e = effector->position();
    TurnBy(mid, Mathf::DeltaAngle(ZAngle(m, e), ZAngle(m, t)));
    reached_ = Vector2::Distance(effector->position(), t) < 1e-3f;
}

}  // namespace loom::animation
