/*
 * Self-contained components set up from template fields: sound posting, colour, rotation and scale
 * tweens, path markers, per-map visibility and height changes. The tween components chain their
 * steps through completion callbacks, which hold a handle to the component instead of a plain
 * pointer, so a chain ends quietly when the component is gone. The path marker and the height
 * component react to the collider tagged as the player's feet. A touched marker only reports to
 * its owner; its effect and its return to the pool happen in Discard.
 */
#include "ui/effects/DesignerComponents.h"

#include "agents/Agent.h"
#include "agents/AgentTemplates.h"
#include "core/services/AudioService.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/services/ObjectPool.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor {

namespace {
// Shared by the path marker and the height component, so both ignore colliders that carry another
// tag. It has to match the tag on the feet collider exactly.
constexpr const char* kPlayerFeetTag = "PlayerFeet";
}

// ---- sounds

void AgentPostEvent::Reflect(loom::Fields<AgentPostEvent>& f) {
    f.Add("_agent", &AgentPostEvent::_agent);
}

void AgentPostEvent::PostEvent(const std::string& eventName) {
    // The agent is held by handle, so an event that arrives when there is no agent is dropped.
    if (Agents::Agent* agent = _agent.Get()) agent->Local_PostSoundEvent(eventName);
}

void GenericPostEvent::Reflect(loom::Fields<GenericPostEvent>& f) {
    f.Add("_sfxPlayDuration", &GenericPostEvent::_sfxPlayDuration)
        .Add("_repeat", &GenericPostEvent::_repeat)
        .Add("_eventName", &GenericPostEvent::_eventName);
}

void GenericPostEvent::OnEnable() {
    // Clearing the timer lets the sound play on the first Update after enabling instead of waiting
    // out an old interval. _repeat is not restored, so a component enabled again goes on with the
    // plays it has left.
    _timer = 0.0f;
    AudioService::RegisterGameObj(gameObject());
}

void GenericPostEvent::Update() {
    // -1 repeats without end and a positive number counts the plays left. With 0, another negative
    // number or no event name, Update does nothing.
    if (!(_repeat == -1 || _repeat >= 1) || _eventName.empty()) return;
    const float now = loom::Time::time();
    if (now <= _timer) return;
    // The duration is the gap between plays. With a duration of 2 and a post at time 10, the next
    // one comes in the first frame after 12.
    _timer = now + _sfxPlayDuration;
    AudioService::PostEvent(_eventName);
    // Leaves -1 untouched, which keeps the endless case endless; 3 runs down through 2 and 1 to 0
    // and then stops.
    if (_repeat > 0) --_repeat;
}

// Posts at once, without regard to the timer or the repeat count.
void GenericPostEvent::PostEvent(const std::string& eventName) {
    AudioService::PostEvent(eventName);
}

void GenericPostEvent::OnDestroy() {
    // The registration made in OnEnable lasts through disabling and ends only here.
    AudioService::UnregisterGameObj(gameObject());
}

// ---- colour loop

void TweenColorLoop::TweenColorData::Reflect(loom::Fields<TweenColorData>& f) {
    f.Add("Color", &TweenColorData::Color)
        .Add("Duration", &TweenColorData::Duration)
        .Add("EaseType", &TweenColorData::EaseType)
        .Add("Delay", &TweenColorData::Delay);
}

void TweenColorLoop::Reflect(loom::Fields<TweenColorLoop>& f) {
    f.Add("IsLoop", &TweenColorLoop::IsLoop)
        .Add("TiltToData", &TweenColorLoop::TiltToData)
        .Add("TiltBackData", &TweenColorLoop::TiltBackData);
}

void TweenColorLoop::Awake() {
    // Starts on the colour that each round ends on, so the first round looks like the later ones.
    if (auto* renderer = GetComponent<loom::render::SpriteRenderer>()) renderer->SetColor(TiltBackData.Color);
}

loom::tween::Tween TweenColorLoop::Tint(const TweenColorData& data) {
    // The tween reads and writes through a handle because the renderer can go away while the tween
    // runs; the getter then reports white and the setter does nothing.
    loom::Handle<loom::render::SpriteRenderer> renderer(GetComponent<loom::render::SpriteRenderer>());
    return loom::tween::To<loom::Color>(
               [renderer] { return renderer.Get() ? renderer->color() : loom::Color::white(); },
               [renderer](loom::Color c) {
                   if (auto* r = renderer.Get()) r->SetColor(c);
               },
               data.Color, data.Duration)
        .SetEase(data.EaseType)
        .SetDelay(data.Delay)
        .SetTarget(loom::tween::Target::Of(gameObject()));
}

// One round tints to TiltToData and then back to TiltBackData. IsLoop is read only after the way
// back, so clearing it midway still lets the round finish. Without a sprite renderer no round
// starts.
void TweenColorLoop::OnTiltColor() {
    if (!GetComponent<loom::render::SpriteRenderer>()) return;
    loom::Handle<TweenColorLoop> self(this);
    Tint(TiltToData).OnComplete([self] {
        TweenColorLoop* loop = self.Get();
        if (!loop) return;
        loop->Tint(loop->TiltBackData).OnComplete([self] {
            if (TweenColorLoop* again = self.Get(); again && again->IsLoop) again->OnTiltColor();
        });
    });
}

// ---- rotation loop

void TweenRotateLoop::TweenRotateData::Reflect(loom::Fields<TweenRotateData>& f) {
    f.Add("Duration", &TweenRotateData::Duration)
        .Add("EaseType", &TweenRotateData::EaseType)
        .Add("Delay", &TweenRotateData::Delay);
}

void TweenRotateLoop::Reflect(loom::Fields<TweenRotateLoop>& f) {
    f.Add("IsLoop", &TweenRotateLoop::IsLoop)
        .Add("RotateValue", &TweenRotateLoop::RotateValue)
        .Add("RotateData", &TweenRotateLoop::RotateData);
}

void TweenRotateLoop::Awake() {
    // Every swing is measured from this rotation and not from the current one, so repeated swings
    // do not drift.
    _originalRotate = transform()->rotation();
}

// With a starting z of 10 and a RotateValue of 30, direction 1 turns to 40. A looping component
// then flips the direction and turns to -20, then to 40 again, so it swings to both sides of the
// starting angle.
void TweenRotateLoop::OnRotate() {
    const loom::Vector3 start = _originalRotate.eulerAngles();
    const loom::Vector3 to{start.x, start.y, start.z + RotateValue * _rotationDirection};
    loom::Handle<TweenRotateLoop> self(this);
    loom::tween::DoRotate(transform(), to, RotateData.Duration, loom::tween::RotateMode::Fast)
        .SetEase(RotateData.EaseType)
        .SetDelay(RotateData.Delay)
        .OnComplete([self] {
            TweenRotateLoop* loop = self.Get();
            if (!loop) return;
            if (loop->IsLoop) {
                loop->_rotationDirection = -loop->_rotationDirection;
                loop->OnRotate();
            } else {
                // A run that ends leaves the object where it turned to, and the next call starts
                // towards the positive side again.
                loop->_rotationDirection = 1.0f;
            }
        });
}

// ---- scale loop

void TweenScaleLoop::TweenScaleData::Reflect(loom::Fields<TweenScaleData>& f) {
    f.Add("Duration", &TweenScaleData::Duration)
        .Add("EaseType", &TweenScaleData::EaseType)
        .Add("Delay", &TweenScaleData::Delay);
}

void TweenScaleLoop::Reflect(loom::Fields<TweenScaleLoop>& f) {
    f.Add("IsLoop", &TweenScaleLoop::IsLoop)
        .Add("FromScale", &TweenScaleLoop::FromScale)
        .Add("ToScale", &TweenScaleLoop::ToScale)
        .Add("ScaleInData", &TweenScaleLoop::ScaleInData)
        .Add("ScaleOutData", &TweenScaleLoop::ScaleOutData);
}

void TweenScaleLoop::OnScale() {
    // Sets the start scale directly, so a round begins from FromScale whatever scale the object
    // had. In a loop the way back has already ended there, so nothing jumps.
    transform()->SetLocalScale(FromScale);
    loom::Handle<TweenScaleLoop> self(this);
    loom::tween::DoScale(transform(), ToScale, ScaleInData.Duration)
        .SetEase(ScaleInData.EaseType)
        .SetDelay(ScaleInData.Delay)
        .OnComplete([self] {
            TweenScaleLoop* loop = self.Get();
            if (!loop) return;
            loom::tween::DoScale(loop->transform(), loop->FromScale, loop->ScaleOutData.Duration)
                .SetEase(loop->ScaleOutData.EaseType)
                .SetDelay(loop->ScaleOutData.Delay)
                .OnComplete([self] {
                    // Both legs run even without IsLoop, which only decides whether another round
                    // follows.
                    if (TweenScaleLoop* again = self.Get(); again && again->IsLoop) again->OnScale();
                });
        });
}

// ---- path markers

void PathIndicator::Reflect(loom::Fields<PathIndicator>& f) {
    f.Add("_discardVfxPrefab", &PathIndicator::_discardVfxPrefab)
        .Add("_discardVfxDuration", &PathIndicator::_discardVfxDuration);
}

void PathIndicator::Init(Agents::AgentPathIndicator* pathIndicator, Common::PooledObject* pooledObject) {
    _pathIndicator = pathIndicator;
    _pooledObject = pooledObject;
}

void PathIndicator::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag(kPlayerFeetTag)) return;
    // The marker does not discard itself; the owner decides what hiding it involves. Without an
    // owner the contact has no effect.
    if (Agents::AgentPathIndicator* owner = _pathIndicator.Get()) owner->HideSingleIndicator(this);
}

void PathIndicator::Discard() {
    if (!_discardVfxPrefab.empty()) {
        if (ObjectCache* cache = Global::ObjectCache()) {
            // The effect is a separate cached object placed at the marker's position, so it can
            // play on after the marker is back in its pool. It goes back to the cache after
            // _discardVfxDuration.
            if (loom::GameObject* effect = cache->Get(_discardVfxPrefab, true, true)) {
                effect->transform()->SetPosition(transform()->position());
                cache->ReturnDeferred(effect, _discardVfxDuration);
            }
        }
    }
    // Comes last, because the position above has to be read while the marker is still in use.
    if (Common::PooledObject* pooled = _pooledObject.Get()) pooled->ReturnToPool();
}

// ---- per-map toggles

void ToggleByMapObjects::Reflect(loom::Fields<ToggleByMapObjects>& f) {
    f.Add("MapID", &ToggleByMapObjects::MapID).Add("Objects", &ToggleByMapObjects::Objects);
}

void ToggleByMapHelper::Reflect(loom::Fields<ToggleByMapHelper>& f) {
    f.Add("ToggleList", &ToggleByMapHelper::ToggleList);
}

void ToggleByMapHelper::OnEnable() {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    const Maps::MapProfileSO* profile = map ? map->GetMapProfile() : nullptr;
    // Without a map being played no entry matches, so the first entry shows.
    if (!profile) {
        Apply(nullptr);
        return;
    }
    const Common::Models::MapId current = profile->MapId.ToMapId().Clone();
    Apply(&current);
}

// With entries for maps A, B and C and B current, the objects of A and C go off and those of B go
// on. An object listed under several entries keeps the state that the last of them gives it. Null
// entries and missing objects are skipped.
void ToggleByMapHelper::Apply(const Common::Models::MapId* current) {
    bool matched = false;
    for (const auto& entry : ToggleList) {
        if (!entry) continue;
        const bool on = current && entry->MapID.ToMapId().Equals(*current);
        matched = matched || on;
        for (const auto& object : entry->Objects)
            if (loom::GameObject* o = object.Get()) o->SetActive(on);
    }
    // The first entry doubles as the default: when no entry matches, the loop has switched
    // everything off and this turns the first entry's objects on. A null first entry means there
    // is no default.
    if (matched || ToggleList.empty() || !ToggleList.front()) return;
    for (const auto& object : ToggleList.front()->Objects)
        if (loom::GameObject* o = object.Get()) o->SetActive(true);
}

// ---- height layers

void ToggleZPosition::Reflect(loom::Fields<ToggleZPosition>& f) {
    f.Add("_height", &ToggleZPosition::_height);
}

// Acts when the feet leave the area, not when they enter it. The height goes to the parent of the
// feet collider, so a collider without a parent is ignored.
void ToggleZPosition::OnTriggerExit2D(loom::physics::Collider2D* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag(kPlayerFeetTag)) return;
    loom::Transform* parent = other->transform()->parent();
    if (!parent) return;
    const float height = static_cast<float>(_height);
    // Leaving the area while already at this height changes nothing.
    if (parent->position().z == height) return;
    const loom::Vector3 feet = other->transform()->position();
    parent->SetPosition({feet.x, feet.y, height});
}

void RegisterDesignerComponents() {
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<AgentPostEvent>();
        components.Register<GenericPostEvent>();
        components.Register<TweenColorLoop>();
        components.Register<TweenRotateLoop>();
        components.Register<TweenScaleLoop>();
        components.Register<PathIndicator>();
        components.Register<ToggleByMapHelper>();
        components.Register<ToggleZPosition>();
        // A marker of the way shown to the player: the player's feet take it.
        auto& templates = loom::TemplateRegistry::Instance();
        // A template already registered under this name is kept.
        if (!templates.Has(Agents::PathMarkerTemplate))
            templates.Register(std::string(Agents::PathMarkerTemplate), [](loom::GameObject& root) {
                loom::GameObject* arrow = loom::GameObject::Create("Arrow", &root);
                auto* area = arrow->AddComponent<loom::physics::CircleCollider2D>();
                area->SetRadius(0.3f);
                // Needed for the marker to get its OnTriggerEnter2D call. The collider and the
                // PathIndicator sit together on the Arrow child, not on the template's root.
                area->SetIsTrigger(true);
                arrow->AddComponent<PathIndicator>();
            });
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
