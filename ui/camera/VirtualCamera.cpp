/*
 * Points a render-layer camera rig at targets and eases its orthographic size, and separately
 * jitters an object's local position. Looks run as coroutines under one tracked handle, and
 * starting a look stops the tracked one first. A timed look puts back the target and size it found
 * when it began, while a look that stays is undone by ResetLookAtTarget, which needs the target
 * and size saved by InitWithTarget.
 */
#include "ui/camera/VirtualCamera.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

namespace {
constexpr const char* kNoTarget = "Must have a target to follow";
}

void VirtualCamera::Awake() {
    _cameras->push_back(this);
    if (!_instance.get()) _instance = this;
}

void VirtualCamera::OnDestroy() {
    // Leaves the list before the hand-over below, so front() cannot return the camera that is
    // going.
    std::erase(*_cameras, this);
    // Another camera may be the registered one; it stays. The registered one
    // hands over to the earliest camera left.
    if (_instance.get() == this) _instance = _cameras->empty() ? nullptr : _cameras->front();
    // Also ends the zooms that a timed look started beside itself, which no handle tracks.
    StopAllCoroutines();
}

// Look-at and follow are set together, so the rig aims at the object it moves with. A null
// transform clears both.
void VirtualCamera::SetTarget(loom::Transform* transform) {
    loom::render::VirtualCamera* rig = _virtualCamera.Get();
    if (!rig) return;
    rig->lookAt = transform;
    rig->follow = transform;
}

float VirtualCamera::Size() const {
    const loom::render::VirtualCamera* rig = _virtualCamera.Get();
    return rig ? rig->lens.orthographicSize : 0.0f;
}

void VirtualCamera::SetSize(float size) {
    if (loom::render::VirtualCamera* rig = _virtualCamera.Get()) rig->lens.orthographicSize = size;
}

// Stops the tracked look where it stands, so the rest of its body, including its completion
// callback, does not run. Emptying the handle marks that no look is tracked.
void VirtualCamera::StopLook() {
    if (_lookAtTargetCoroutine) StopCoroutine(_lookAtTargetCoroutine);
    _lookAtTargetCoroutine = {};
}

void VirtualCamera::InitWithTarget(loom::Transform* transform) {
    if (!transform) {
        loom::Log::Error(kNoTarget);
        return;
    }
    SetTarget(transform);
    _originalTarget = transform;
    // Reads the size from the rig, so _virtualCamera must be assigned before this call for
    // ResetLookAtTarget to have a zoom to return to.
    _originalZoomSize = Size();
}

void VirtualCamera::FollowTarget(loom::Transform* targetTransform) {
    if (!targetTransform) {
        loom::Log::Error(kNoTarget);
        return;
    }
    const loom::render::VirtualCamera* rig = _virtualCamera.Get();
    if (rig && rig->follow.Get() != targetTransform) SetTarget(targetTransform);
}

void VirtualCamera::LookAtTargetWithDuration(loom::Transform* targetTransform, float duration, float zoomSize,
                                             Callback onZoomCompletedCallback) {
    if (!targetTransform) {
        loom::Log::Error(kNoTarget);
        return;
    }
    // The vector lives only for this call; that is enough because the callee copies it into
    // handles before it returns.
    const std::vector<loom::Transform*> one{targetTransform};
    LookAtMultipleTargetsWithDuration(&one, duration, zoomSize, std::move(onZoomCompletedCallback));
}

void VirtualCamera::LookAtMultipleTargetsWithDuration(const std::vector<loom::Transform*>* targetTransforms,
                                                      float duration, float zoomSize,
                                                      Callback onZoomCompletedCallback) {
    if (!targetTransforms) {
        loom::Log::Error(kNoTarget);
        return;
    }
    StopLook();
    // The coroutine outlives the caller's vector, so it gets its own copy, and handles let it look
    // each transform up when its turn comes.
    std::vector<loom::Handle<loom::Transform>> targets(targetTransforms->begin(), targetTransforms->end());
    _lookAtTargetCoroutine = StartCoroutine(
        LookAtMultipleTargets(std::move(targets), duration, zoomSize, std::move(onZoomCompletedCallback)));
}

void VirtualCamera::LookAtTarget(loom::Transform* targetTransform, float zoomSize,
                                 Callback onZoomCompletedCallback) {
    StopLook();
    _lookAtTargetCoroutine =
        StartCoroutine(LookAtTargetCoroutine(targetTransform, zoomSize, std::move(onZoomCompletedCallback)));
}

void VirtualCamera::ResetLookAtTarget(Callback onZoomOutCompleted) {
    StopLook();
    _lookAtTargetCoroutine = StartCoroutine(ResetLookAtTargetCoroutine(std::move(onZoomOutCompleted)));
}

loom::Routine VirtualCamera::ChangeOrthographicSizeCoroutine(float targetZoomSize) {
    const float start = Size();
    constexpr float duration = 1.0f;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += loom::Time::deltaTime();
        const float p = elapsed / duration;
        // Smoothstep: slow at both ends, fastest in the middle. At p = 0.25 it gives 0.0625 × 2.5
        // = 0.156, so a zoom from 5 to 3 stands at about 4.69. The clamp holds the factor in 0 to
        // 1 when a long frame carries p past 1.
        const float s = std::clamp(p * p * (3.0f - 2.0f * p), 0.0f, 1.0f);
        SetSize(start + s * (targetZoomSize - start));
        co_await loom::NextFrame();
    }
    // The last step rarely falls on p = 1 exactly, so the final size is set outright.
    SetSize(targetZoomSize);
}

loom::Routine VirtualCamera::LookAtMultipleTargets(std::vector<loom::Handle<loom::Transform>> transforms,
                                                   float duration, float zoomSize,
                                                   Callback onZoomCompletedCallback) {
    const loom::render::VirtualCamera* rig = _virtualCamera.Get();
    // Remembered before the first SetTarget, which overwrites it.
    const loom::Handle<loom::Transform> remembered = rig ? rig->lookAt : loom::Handle<loom::Transform>();
    const float rememberedSize = Size();
    // Started beside the look and not awaited, so the zoom does not lengthen the time spent on the
    // targets.
    if (zoomSize != -1) StartCoroutine(ChangeOrthographicSizeCoroutine(zoomSize));
    const loom::WaitForSecondsRealtime look(duration);
    // Each target gets the full duration: three targets at 2 seconds take 6 in all. An empty list
    // goes straight on to the restore.
    for (const auto& target : transforms) {
        SetTarget(target.Get());
        co_await look;
    }
    SetTarget(remembered.Get());
    if (zoomSize != -1) StartCoroutine(ChangeOrthographicSizeCoroutine(rememberedSize));
    // Runs as soon as the zoom back has been started, not when it has finished.
    if (onZoomCompletedCallback) onZoomCompletedCallback();
}

loom::Routine VirtualCamera::LookAtTargetCoroutine(loom::Handle<loom::Transform> targetTransform,
                                                   float zoomSize, Callback onZoomInCompleted) {
    SetTarget(targetTransform.Get());
    if (zoomSize != -1) {
        loom::Routine zoom = ChangeOrthographicSizeCoroutine(zoomSize);
        // Awaited here, unlike in the timed look, so the callback comes after the target size is
        // reached.
        co_await zoom;
    }
    if (onZoomInCompleted) onZoomInCompleted();
}

loom::Routine VirtualCamera::ResetLookAtTargetCoroutine(Callback onZoomOutCompleted) {
    SetTarget(_originalTarget.Get());
    loom::Routine zoom = ChangeOrthographicSizeCoroutine(_originalZoomSize);
    co_await zoom;
    if (onZoomOutCompleted) onZoomOutCompleted();
}

// ---- Shake ------------------------------------------------------------------------

void Shake::Start() {
    // The rest position. Offsets are measured from it and StopShake returns to it, so the jitter
    // cannot drift.
    _originalPosition = transform()->localPosition();
}

void Shake::StartShake() {
    if (coSkake) StopCoroutine(coSkake);
    coSkake = StartCoroutine(Shaking());
}

void Shake::StopShake() {
    if (!coSkake) return;
    StopCoroutine(coSkake);
    transform()->SetLocalPosition(_originalPosition);
}

loom::Routine Shake::Shaking() {
    while (true) {
        const float u = loom::Random::Range(-range, range);
        const float v = loom::Random::Range(-range, range);
        // Only x and y jump; z is read afresh, so movement in depth made elsewhere is kept. With
        // range 0.2 and a rest x of 1, x stays between 0.8 and 1.2.
        transform()->SetLocalPosition(
            loom::Vector3(_originalPosition.x + u, _originalPosition.y + v, transform()->localPosition().z));
        // Despite its name, frequency is the pause in seconds between jumps: 0.05 means about 20 a
        // second.
        co_await loom::WaitForSeconds(frequency);
    }
}

}  // namespace Quillmoor
