/*
 * Turns a collection's progress into what players see. A progress value reaches the sprites
 * through CollectionUtility::SetDissolveAmount, which maps it onto each control's own range, and
 * the bar through SetProgress. The particle runs on its own clock: CreateCollectParticle copies it
 * and hands it a target, OnEnable notes time and origin and connects Step, and Step moves it until
 * it destroys itself.
 */
#include "maps/resources/CollectionVisuals.h"

#include <algorithm>

#include "agents/NetworkGlobal.h"
#include "core/services/AudioService.h"
#include "maps/resources/CollectionUtility.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Slider.h"

namespace Quillmoor::Maps {

void DissolveControl::Reflect(loom::Fields<DissolveControl>& f) {
    f.Add("_dissolveAmount", &DissolveControl::_dissolveAmount);
}

void DissolveControl::Awake() {
    spriteRenderer = gameObject()->GetComponent<loom::render::SpriteRenderer>();
    materialPropertyBlock = {};
    _hasPropertyBlock = true;
    // An amount set before this point was stored but had no renderer to go to, so it is applied
    // here.
    ApplyShaderProperties();
}

void DissolveControl::SetDissolveAmount(float value) {
    // Rendering may hand in the same amount frame after frame; the exact comparison keeps those
    // calls from touching the renderer.
    if (value == _dissolveAmount) return;
    _dissolveAmount = value;
    ApplyShaderProperties();
}

void DissolveControl::ApplyShaderProperties() {
    auto* renderer = spriteRenderer.Get();
    if (!renderer) return;
    if (!_hasPropertyBlock) {
        materialPropertyBlock = {};
        _hasPropertyBlock = true;
    }
    // The block is fetched anew before the change, so the write starts from what the renderer
    // holds now, not from an older copy.
    renderer->GetPropertyBlock(materialPropertyBlock);
    materialPropertyBlock.SetFloat(DissolveAmountProperty, _dissolveAmount);
    renderer->SetPropertyBlock(materialPropertyBlock);
}

void DissolveControlData::Reflect(loom::Fields<DissolveControlData>& f) {
    f.Add("DissolveControl", &DissolveControlData::Control)
        .Add("StartPercent", &DissolveControlData::StartPercent)
        .Add("EndPercent", &DissolveControlData::EndPercent);
}

void CollectionUtility::SetDissolveAmount(std::vector<DissolveControlData>* list, float collectionProgress) {
    if (!list || list->empty()) return;
    const float p = std::clamp(collectionProgress, 0.0f, 1.0f);
    for (DissolveControlData& entry : *list) {
        DissolveControl* control = entry.Control.Get();
        if (!control) continue;
        // With start 0.2, end 0.8 and p 0.5 the control gets 0.5. An end below the start runs
        // downwards: 1 to 0 at p 0.25 gives 0.75.
        control->SetDissolveAmount(entry.StartPercent + p * (entry.EndPercent - entry.StartPercent));
    }
}

loom::GameObject* CollectionUtility::CreateCollectParticle(const loom::TemplateRef& particleTemplate,
                                                           loom::Vector3 position, loom::Transform* target) {
    // FlyToTarget takes its origin from the transform in OnEnable, so the copy is created at the
    // position instead of being moved there later.
    loom::GameObject* copy = loom::Instantiate(particleTemplate, position, loom::Quaternion::identity());
    if (!copy) return nullptr;
    auto* fly = copy->GetComponentInChildren<FlyToTarget>();
    if (!fly) {
        loom::Log::Error(copy->name() + ": Fly to target component null!", copy->name());
        return copy;
    }
    fly->SetTarget(target);
    return copy;
}

void SimpleProgressBar::Reflect(loom::Fields<SimpleProgressBar>& f) {
    f.Add("slider", &SimpleProgressBar::slider).Add("canvas", &SimpleProgressBar::canvas);
}

// The camera is looked up when the bar is first shown, not when it wakes:
// finding the main camera walks every object of the loaded scenes, and a map
// build wakes a bar with each of its hundreds of resources.
void SimpleProgressBar::UseMainCamera() {
    auto* c = canvas.Get();
    if (c && !c->worldCamera) c->worldCamera = loom::render::Camera::main();
}

void SimpleProgressBar::SetProgress(float value, float max) {
    auto* bar = slider.Get();
    if (!bar) return;
    bar->SetMaxValue(max);
    bar->SetValue(value);
    // The raw value is compared, not value / max. MapResource passes a max of 1, so the bar
    // appears there above five percent; exactly 0.05 still hides it.
    if (value > ShowAbove)
        ShowProgressBar();
    else
        HideProgressBar();
}

void SimpleProgressBar::ShowProgressBar() {
    UseMainCamera();
    if (auto* bar = slider.Get()) bar->gameObject()->SetActive(true);
}
void SimpleProgressBar::HideProgressBar() {
    if (auto* bar = slider.Get()) bar->gameObject()->SetActive(false);
}

void FlyToTarget::Reflect(loom::Fields<FlyToTarget>& f) {
    f.Add("timeNeeded", &FlyToTarget::timeNeeded);
}

void FlyToTarget::SetTarget(loom::Transform* newTarget) {
    loom::Log::Info(loom::Format("FlyToTarget.SetTarget(): target: {0}",
                                 newTarget ? newTarget->gameObject()->name() : std::string("null")));
    target = newTarget;
}

void FlyToTarget::OnEnable() {
    // Enabling again restarts the flight from where the object then stands. SetTarget changes
    // neither time nor origin.
    startTime = loom::Time::time();
    origin = transform()->position();
    _renderConnection = Networking::NetworkGlobal::OnRender().Connect([this] { Step(); });
    _connected = true;
}

void FlyToTarget::OnDisable() {
    if (_connected) Networking::NetworkGlobal::OnRender().Disconnect(_renderConnection);
    _connected = false;
}

void FlyToTarget::Step() {
    loom::Transform* to = target.Get();
    // Without a target the object stays where it is, while the time since OnEnable keeps counting.
    if (!to) return;
    const float d = loom::Time::time() - startTime;
    // With timeNeeded 2 and d 0.5, t is 0.25, a quarter of the way from the origin to the target's
    // present position. A timeNeeded of 0 avoids the division and lands at once.
    const float t = timeNeeded > 0 ? std::clamp(d / timeNeeded, 0.0f, 1.0f) : 1.0f;
    const loom::Vector3 goal = to->position();
    transform()->SetPosition(origin + (goal - origin) * t);
    if (d > timeNeeded) {
        AudioService::PostEvent(ArrivalSound, gameObject());
        // Clearing the flag here keeps OnDisable from disconnecting the same connection a second
        // time when the object is destroyed.
        if (_connected) Networking::NetworkGlobal::OnRender().Disconnect(_renderConnection);
        _connected = false;
        loom::Object::Destroy(gameObject());
    }
}

}  // namespace Quillmoor::Maps
