#pragma once
// What a map resource shows of its collection on a rendering peer: sprites
// that dissolve with the progress, a small world-space bar, and the particle
// that flies from the resource to each player when the collection ends.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Material.h"

namespace loom::render {
class SpriteRenderer;
class Slider;
class Canvas;
}  // namespace loom::render

namespace Quillmoor::Maps {

class DissolveControl final : public loom::Component {
public:
    LOOM_COMPONENT(DissolveControl)
    static constexpr const char* DissolveAmountProperty = "_DissolveAmount";
    static void Reflect(loom::Fields<DissolveControl>& f);

    float DissolveAmount() const { return _dissolveAmount; }
    // An equal value changes nothing; another is stored and applied.
    void SetDissolveAmount(float value);
    void ApplyShaderProperties();

protected:
    void Awake() override;

private:
    float _dissolveAmount = 0;
    loom::Handle<loom::render::SpriteRenderer> spriteRenderer;
    loom::render::MaterialPropertyBlock materialPropertyBlock;
    bool _hasPropertyBlock = false;
};

struct DissolveControlData {
    loom::Handle<DissolveControl> Control;
    float StartPercent = 0;
    float EndPercent = 1;
    DissolveControlData() = default;
    DissolveControlData(DissolveControl* control, float start, float end)
        : Control(control), StartPercent(start), EndPercent(end) {}
    static void Reflect(loom::Fields<DissolveControlData>& f);
};

class SimpleProgressBar final : public loom::Component {
public:
    LOOM_COMPONENT(SimpleProgressBar)
    static constexpr float ShowAbove = 0.05f;
    static void Reflect(loom::Fields<SimpleProgressBar>& f);

    loom::Handle<loom::render::Slider> slider;
    loom::Handle<loom::render::Canvas> canvas;

    // Shown above 0.05 only.
    void SetProgress(float value, float max);
    void ShowProgressBar();
    void HideProgressBar();

private:
    // Draws with the main camera; bound once shown, again once that camera is gone.
    void UseMainCamera();
};

// Moves its object in a straight line to a target that may move, over
// `timeNeeded` seconds of game time, stepped by the mission's render
// notification; sounds and goes once the time has passed.
class FlyToTarget final : public loom::Component {
public:
    LOOM_COMPONENT(FlyToTarget)
    static constexpr const char* ArrivalSound = "Play_CollectSuccess";
    static void Reflect(loom::Fields<FlyToTarget>& f);

    float timeNeeded = 1;
    void SetTarget(loom::Transform* target);
    loom::Transform* Target() const { return target.Get(); }
    // One step at the current game time (the render notification calls it).
    void Step();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    loom::Handle<loom::Transform> target;
    float startTime = 0;
    loom::Vector3 origin;
    loom::SignalConnection _renderConnection = 0;
    bool _connected = false;
};

}  // namespace Quillmoor::Maps
