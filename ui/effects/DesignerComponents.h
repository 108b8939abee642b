#pragma once
// Small components designers and animators attach to map objects, agents and
// effects: sound posts for animation events and ambience, endless colour,
// rotation and scale loops on sprites, the markers of a path shown to the
// player, objects switched by the map being played, and trigger areas that
// move the player to another height layer. None is networked: every peer runs
// them for itself.
//
// The loops are not stopped when their object is disabled; enabling it again
// starts a further cycle.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "agents/AgentPathIndicator.h"
#include "core/data/MapDefinitions.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collision2D.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace loom {
template <class T>
class Fields;
}

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor {

// Posts sounds on its agent's object, for animation events.
class AgentPostEvent final : public loom::Component {
public:
    LOOM_COMPONENT(AgentPostEvent)
    static void Reflect(loom::Fields<AgentPostEvent>& f);
    loom::Handle<Agents::Agent> _agent;
    void PostEvent(const std::string& eventName);
    // What the editor's validation checks: an agent is set.
    bool IsValid() const { return _agent.Get() != nullptr; }
};

// Posts its event every `_sfxPlayDuration` seconds of game time from the
// first frame after enabling: for ever with `_repeat` -1, n more times with
// n > 0, never with 0 or an empty event name.
class GenericPostEvent final : public loom::Component {
public:
    LOOM_COMPONENT(GenericPostEvent)
    static void Reflect(loom::Fields<GenericPostEvent>& f);
    float _sfxPlayDuration = 0.0f;
    int32_t _repeat = 0;
    std::string _eventName;
    void PostEvent(const std::string& eventName);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    float _timer = 0.0f;
};

// Tints the sprite to one colour and back, again and again when looping.
class TweenColorLoop final : public loom::Component {
public:
    LOOM_COMPONENT(TweenColorLoop)
    struct TweenColorData {
        loom::Color Color = loom::Color::white();
        float Duration = 0.0f;
        loom::tween::Ease EaseType = loom::tween::Ease::Unset;
        float Delay = 0.0f;
        static void Reflect(loom::Fields<TweenColorData>& f);
    };
    static void Reflect(loom::Fields<TweenColorLoop>& f);
    bool IsLoop = false;
    TweenColorData TiltToData;
    TweenColorData TiltBackData;
    void OnTiltColor();

protected:
    void Awake() override;
    void OnEnable() override { OnTiltColor(); }

private:
    loom::tween::Tween Tint(const TweenColorData& data);
};

// Swings the object's roll about its start, or turns it once.
class TweenRotateLoop final : public loom::Component {
public:
    LOOM_COMPONENT(TweenRotateLoop)
    struct TweenRotateData {
        float Duration = 0.0f;
        loom::tween::Ease EaseType = loom::tween::Ease::Unset;
        float Delay = 0.0f;
        static void Reflect(loom::Fields<TweenRotateData>& f);
    };
    static void Reflect(loom::Fields<TweenRotateLoop>& f);
    bool IsLoop = false;
    float RotateValue = 0.0f;
    TweenRotateData RotateData;
    void OnRotate();
    float rotationDirection() const { return _rotationDirection; }

protected:
    void Awake() override;
    void OnEnable() override { OnRotate(); }

private:
    loom::Quaternion _originalRotate = loom::Quaternion::identity();
    float _rotationDirection = 1.0f;
};

// Scales from one size to another and back, again and again when looping.
class TweenScaleLoop final : public loom::Component {
public:
    LOOM_COMPONENT(TweenScaleLoop)
    struct TweenScaleData {
        float Duration = 0.0f;
        loom::tween::Ease EaseType = loom::tween::Ease::Unset;
        float Delay = 0.0f;
        static void Reflect(loom::Fields<TweenScaleData>& f);
    };
    static void Reflect(loom::Fields<TweenScaleLoop>& f);
    bool IsLoop = false;
    loom::Vector3 FromScale = loom::Vector3::one();
    loom::Vector3 ToScale = loom::Vector3::one();
    TweenScaleData ScaleInData;
    TweenScaleData ScaleOutData;
    void OnScale();

protected:
    void OnEnable() override { OnScale(); }
};

// One marker of a path shown to the player: the player's feet hide it and
// the markers after it.
class PathIndicator final : public loom::Component,
                            public Agents::IPathIndicator,
                            public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(PathIndicator)
    static void Reflect(loom::Fields<PathIndicator>& f);
    std::string _discardVfxPrefab;  // template name; empty = none
    float _discardVfxDuration = 0.0f;

    void Init(Agents::AgentPathIndicator* pathIndicator, Common::PooledObject* pooledObject) override;
    void Discard() override;
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

private:
    loom::Handle<Agents::AgentPathIndicator> _pathIndicator;
    loom::Handle<Common::PooledObject> _pooledObject;
};

struct ToggleByMapObjects {
    MapIdData MapID;
    std::vector<loom::Handle<loom::GameObject>> Objects;
    static void Reflect(loom::Fields<ToggleByMapObjects>& f);
};

// Shows the objects listed for the map being played and hides the others;
// on a map no entry names, the first entry's objects show.
class ToggleByMapHelper final : public loom::Component {
public:
    LOOM_COMPONENT(ToggleByMapHelper)
    static void Reflect(loom::Fields<ToggleByMapHelper>& f);
    std::vector<std::shared_ptr<ToggleByMapObjects>> ToggleList;
    // Null: no map is being played.
    void Apply(const Common::Models::MapId* current);

protected:
    void OnEnable() override;
};

// Moves a player whose feet leave the area to the area's height layer.
class ToggleZPosition final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(ToggleZPosition)
    static void Reflect(loom::Fields<ToggleZPosition>& f);
    int32_t _height = 4;
    void OnTriggerExit2D(loom::physics::Collider2D* other) override;
};

void RegisterDesignerComponents();

}  // namespace Quillmoor
