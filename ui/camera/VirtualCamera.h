#pragma once
// The game's one handle on the gameplay camera: it drives a follow rig of the
// render layer. Follow a target; look at one or several targets for a while
// and come back; look at a target and stay; go back to the remembered target.
// Each look may change the zoom, easing over one second of game time; looks
// are timed in real time, so they run on while the game is paused. One look
// runs at a time; zooms started beside a timed look are not tracked.
// Presentation only: every peer drives its own view.

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/render/VirtualCamera.h"

namespace Quillmoor {

class VirtualCamera final : public loom::Component {
public:
    LOOM_COMPONENT(VirtualCamera)
    using Callback = std::function<void()>;

    // The first camera created while none is registered. When it goes, the
    // earliest of the cameras still there takes its place: the mission
    // scene's camera, made while the hub's was still loaded, is the one the
    // round follows the player with once the hub unloads.
    static VirtualCamera* Instance() { return _instance.get(); }

    void InitWithTarget(loom::Transform* transform);
    // Called every frame by the camera-follow component: changes only a
    // different target.
    void FollowTarget(loom::Transform* targetTransform);
    // A zoom size of −1 leaves the zoom alone.
    void LookAtTargetWithDuration(loom::Transform* targetTransform, float duration, float zoomSize = -1,
                                  Callback onZoomCompletedCallback = nullptr);
    void LookAtMultipleTargetsWithDuration(const std::vector<loom::Transform*>* targetTransforms,
                                           float duration, float zoomSize = -1,
                                           Callback onZoomCompletedCallback = nullptr);
    void LookAtTarget(loom::Transform* targetTransform, float zoomSize, Callback onZoomCompletedCallback);
    void ResetLookAtTarget(Callback onZoomOutCompleted = nullptr);

    loom::Handle<loom::render::VirtualCamera> _virtualCamera;
    loom::Transform* originalTarget() const { return _originalTarget.Get(); }
    float originalZoomSize() const { return _originalZoomSize; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetTarget(loom::Transform* transform);
    void StopLook();
    float Size() const;
    void SetSize(float size);
    loom::Routine ChangeOrthographicSizeCoroutine(float targetZoomSize);
    loom::Routine LookAtMultipleTargets(std::vector<loom::Handle<loom::Transform>> transforms, float duration,
                                        float zoomSize, Callback onZoomCompletedCallback);
    loom::Routine LookAtTargetCoroutine(loom::Handle<loom::Transform> targetTransform, float zoomSize,
                                        Callback onZoomInCompleted);
    loom::Routine ResetLookAtTargetCoroutine(Callback onZoomOutCompleted);

    loom::Handle<loom::Transform> _originalTarget;
    float _originalZoomSize = 0.0f;
    loom::RoutineHandle _lookAtTargetCoroutine;
    static inline loom::DeviceSlot<VirtualCamera> _instance;
    // Every camera there is, in the order they were made.
    static inline loom::DeviceLocal<std::vector<VirtualCamera*>> _cameras;
};

// Jitters the local position of its object until stopped; the numbers come
// from the engine's random source, never the shared seeded one.
class Shake final : public loom::Component {
public:
    LOOM_COMPONENT(Shake)
    float range = 0.2f;
    float frequency = 0.05f;

    // A running jitter is stopped first, so two never fight over the object.
    void StartShake();
    void StopShake();

protected:
    void Start() override;

private:
    loom::Routine Shaking();
    loom::Vector3 _originalPosition;
    loom::RoutineHandle coSkake;
};

}  // namespace Quillmoor
