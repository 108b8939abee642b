/*
 * Computes world placement from local position, rotation and scale by walking up the parents, with
 * no cached world values. The hierarchy itself belongs to GameObject, which the parent, child and
 * sibling calls go through. World setters convert to the parent's space, store the local value and
 * raise the counters, from which worldChangeStamp sums a value over the whole chain.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"

namespace loom {

namespace {
Vector3 SafeDiv(Vector3 a, Vector3 b) {
    // A zero scale has no inverse, so that axis gives 0 instead of infinity or NaN.
    auto d = [](float x, float y) { return y != 0.0f ? x / y : 0.0f; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (10, 0, 0), local (1,
    // 0, 0) becomes (12, 0, 0) in the parent's space.
    Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    Transform* par = parent();
    return par ? par->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* par = parent();
    // Undoes TransformPoint in reverse order, outermost parent first, so the recursion comes
    // before this transform's own step.
    Vector3 p = par ? par->InverseTransformPoint(world) : world;
    return SafeDiv(Quaternion::Inverse(localRotation_) * (p - localPosition_), localScale_);
}

Vector3 Transform::position() const {
    Transform* par = parent();
    return par ? par->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
    Transform* par = parent();
    // With the parent at (5, 5, 0) turned 90 degrees about z, world (6, 5, 0) is stored as (0, -1,
    // 0).
    localPosition_ = par ? par->InverseTransformPoint(p) : p;
    ++changes_;
    ++anyChanges_;
}

Quaternion Transform::rotation() const {
    Transform* par = parent();
    return par ? par->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    Transform* par = parent();
    // rotation() multiplies the parent's rotation on the left, so its inverse goes on the left
    // here and the product gives back q.
    localRotation_ = par ? Quaternion::Inverse(par->rotation()) * q : q;
    ++changes_;
    ++anyChanges_;
}

uint64_t Transform::worldChangeStamp() const {
    // Each count only grows, and a move to another parent raises the child's
    // count past the old chain's sum, so the stamp only ever grows.
    uint64_t stamp = 0;
    for (const GameObject* o = gameObject(); o; o = o->parent()) stamp += o->transform()->changes_;
    return stamp;
}

Vector3 Transform::lossyScale() const {
    Transform* par = parent();
    return par ? Vector3::Scale(par->lossyScale(), localScale_) : localScale_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    gameObject()->SetParent(parent ? parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const {
    return gameObject()->childCount();
}

Transform* Transform::GetChild(int index) const {
    GameObject* c = gameObject()->GetChild(index);
    return c ? c->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* c = gameObject()->Find(path);
    return c ? c->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
    return gameObject()->GetSiblingIndex();
}
void Transform::SetSiblingIndex(int index) {
    gameObject()->SetSiblingIndex(index);
}
void Transform::SetAsLastSibling() {
    gameObject()->SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    return ancestor && gameObject()->IsChildOf(ancestor->gameObject());
}

Transform* Transform::root() const {
    return gameObject()->root()->transform();
}

}  // namespace loom
