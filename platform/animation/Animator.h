#pragma once
// Plays an AnimatorController on its scene object. It advances in the Update
// phase (after the game's own Update) by the frame's delta times its speed,
// or by hand with Update(dt). Nothing is drawn; what it keeps is what game
// logic reads and the animation events, which fire on every peer that runs
// the animator, a headless server included, because some change the
// simulation.
//
// An event fires when the clip time passes its time during an advance (once
// per loop of a looping clip); a speed of 0 stops time and events. Events go
// to the components of the object that derive from AnimationEventReceiver and
// to `eventFired`.
//
// Parameter calls name a parameter by text or by StringToHash; a parameter the
// controller does not have, or a call without a controller, is ignored with a
// warning (Has… checks first without one).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::animation {

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

struct AnimatorStateInfo {
    int nameHash = 0;
    float normalizedTime = 0.0f;  // whole loops plus the fraction of the current one
    float length = 0.0f;          // of the state's clip, seconds
    float speed = 1.0f;
    bool loop = false;
    bool IsName(std::string_view name) const { return StringToHash(name) == nameHash; }
};

class Animator final : public Component {
public:
    LOOM_COMPONENT(Animator)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Animator>& f);

    int ExecutionOrder() const override { return 10000; }

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Null detaches the controller; setting one starts it from its defaults.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
    bool hasController() const { return controller_ != nullptr; }

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }
    bool HasParameter(int nameHash) const;
    std::vector<AnimatorParameter> parameters() const;
    int parameterCount() const;

    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int nameHash, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int nameHash) const;
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int nameHash, int value);
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int nameHash) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int nameHash, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int nameHash) const;
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int nameHash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int nameHash);

    // Jumps to a state, at a normalized time of its clip. The layer is 0 (the
    // only one) or −1 for any. An unknown state is ignored with a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // The current state's name, "" without a controller.
    std::string currentStateName() const;

    // Back to the controller's defaults: default state at time 0, parameters
    // at their default values. Update(0) afterwards takes in transitions at
    // once.
    void Rebind();
    // Advances by `deltaTime` seconds (times speed), fires events, takes
    // transitions.
    void Update(float deltaTime);

    Signal<const AnimationEvent&> eventFired;

protected:
    void Update() override;

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    int ParameterIndex(int nameHash, const char* call) const;
    bool ConditionsHold(const AnimatorTransition& t, float normalizedTime) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    bool TryTransition();
    void Enter(int state, float normalizedTime);
    void FireEvents(float from, float to);
    const AnimationClip* CurrentClip() const;

    std::shared_ptr<AnimatorController> controller_;
    std::vector<Value> values_;
    int state_ = -1;
    float time_ = 0.0f;  // seconds in the current state, before wrapping
    float speed_ = 1.0f;
    bool fresh_ = false;  // the state was just entered: events at its start are due
};

}  // namespace loom::animation
