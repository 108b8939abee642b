/*
 * Runs a controller's state machine for one scene object. Each advance moves `time_` on, fires the
 * events it passed and then tries transitions, so events belong to the state in which the time was
 * spent. `values_` runs parallel to the controller's parameter list, which lets one index from
 * FindParameter serve both; Rebind builds that pairing, so a parameter added to the controller
 * later needs another Rebind before use. Rebind, Play and transitions all start a state through
 * Enter.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace loom::animation {

namespace {
// A long frame on a looping clip fires each loop's events; past this many
// loops in one advance the rest are skipped.
constexpr int kMaxLoopsPerAdvance = 64;
}  // namespace

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    Rebind();
}

void Animator::Rebind() {
    values_.clear();
    // −1 means no state and remains so for a null controller or one without states; Update,
    // TryTransition and CurrentClip all return early on it.
    state_ = -1;
    time_ = 0.0f;
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters()) {
        // One value per parameter, in the controller's order. A trigger starts unset whatever its
        // default says.
        values_.push_back(
            {p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Trigger ? false : p.defaultBool});
    }
    if (!controller_->states().empty()) Enter(controller_->defaultState(), 0.0f);
}

// The index is good for both `values_` and the controller's parameters. On −1 the setters do
// nothing and the getters return false or zero.
int Animator::ParameterIndex(int nameHash, const char* call) const {
    int i = controller_ ? controller_->FindParameter(nameHash) : -1;
    if (i < 0) {
        Log::Warning(std::string("Animator.") + call + ": parameter " + std::to_string(nameHash) +
                         (controller_ ? " does not exist" : " asked of an animator without a controller"),
                     gameObject() ? gameObject()->name() : std::string());
    }
    return i;
}

bool Animator::HasParameter(int nameHash) const {
    return controller_ && controller_->FindParameter(nameHash) >= 0;
}

std::vector<AnimatorParameter> Animator::parameters() const {
    return controller_ ? controller_->parameters() : std::vector<AnimatorParameter>{};
}

int Animator::parameterCount() const {
    return controller_ ? static_cast<int>(controller_->parameters().size()) : 0;
}

void Animator::SetBool(int h, bool v) {
    if (int i = ParameterIndex(h, "SetBool"); i >= 0) values_[static_cast<size_t>(i)].b = v;
}
bool Animator::GetBool(int h) const {
    int i = ParameterIndex(h, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}
// The parameter's type is not checked: on a Float parameter this fills `i`, which conditions on
// that parameter do not read.
void Animator::SetInteger(int h, int v) {
    if (int i = ParameterIndex(h, "SetInteger"); i >= 0) values_[static_cast<size_t>(i)].i = v;
}
int Animator::GetInteger(int h) const {
    int i = ParameterIndex(h, "GetInteger");
    return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}
void Animator::SetFloat(int h, float v) {
    if (int i = ParameterIndex(h, "SetFloat"); i >= 0) values_[static_cast<size_t>(i)].f = v;
}
float Animator::GetFloat(int h) const {
    int i = ParameterIndex(h, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}
// A trigger shares `b` with bools, so GetBool shows whether it is still pending and
// ConditionMode::If tests both kinds alike.
void Animator::SetTrigger(int h) {
    if (int i = ParameterIndex(h, "SetTrigger"); i >= 0) values_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(int h) {
    if (int i = ParameterIndex(h, "ResetTrigger"); i >= 0) values_[static_cast<size_t>(i)].b = false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int state = controller_ ? controller_->FindState(stateName) : -1;
    if (state < 0) {
        Log::Warning("Animator.Play: no state '" + std::string(stateName) + "'",
                     gameObject() ? gameObject()->name() : std::string());
        return;
    }
    Play(controller_->states()[static_cast<size_t>(state)].nameHash, layer, normalizedTime);
}

void Animator::Play(int hash, int layer, float normalizedTime) {
    int state = controller_ ? controller_->FindState(hash) : -1;
    if (state < 0 || layer > 0) {
        Log::Warning("Animator.Play: no state " + std::to_string(hash) + " on layer " + std::to_string(layer),
                     gameObject() ? gameObject()->name() : std::string());
        return;
    }
    // Playing the current state restarts it. Its events and transitions wait for the next Update.
    Enter(state, normalizedTime);
}

// The pointer leads into the controller's clip vector, so use it at once: replacing the controller
// or adding a clip can invalidate it.
const AnimationClip* Animator::CurrentClip() const {
    if (!controller_ || state_ < 0) return nullptr;
    int clip = controller_->states()[static_cast<size_t>(state_)].clip;
    if (clip < 0 || clip >= static_cast<int>(controller_->animationClips().size())) return nullptr;
    return &controller_->animationClips()[static_cast<size_t>(clip)];
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (!controller_ || state_ < 0) return info;
    const AnimatorState& s = controller_->states()[static_cast<size_t>(state_)];
    info.nameHash = s.nameHash;
    info.speed = s.speed;
    if (const AnimationClip* c = CurrentClip()) {
        info.length = c->length;
        info.loop = c->loop;
        // Not wrapped: 2.5 s on a 1 s clip gives 2.5, and a clip that does not loop also counts on
        // past 1. A state without a clip, or with one of no length, reads 1, so an exit time of up
        // to 1 has already passed.
        info.normalizedTime = c->length > 0.0f ? time_ / c->length : 1.0f;
    } else {
        info.normalizedTime = 1.0f;
    }
    return info;
}

std::string Animator::currentStateName() const {
    return controller_ && state_ >= 0 ? controller_->states()[static_cast<size_t>(state_)].name
                                      : std::string();
}

void Animator::Enter(int state, float normalizedTime) {
    state_ = state;
    const AnimationClip* c = CurrentClip();
    // A normalized time of 0.5 on a 2 s clip starts at 1 s.
    time_ = c ? normalizedTime * c->length : 0.0f;
    fresh_ = true;
}

// A transition with neither conditions nor an exit time holds at once. Since the normalized time
// keeps growing over loops, an exit time of 0.9 stays passed after the first loop reaches it.
bool Animator::ConditionsHold(const AnimatorTransition& t, float normalizedTime) const {
    if (t.hasExitTime && normalizedTime < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        int i = controller_->FindParameter(StringToHash(c.parameter));
        // A condition on a parameter the controller lacks blocks its transition.
        if (i < 0) return false;
        const AnimatorParameter& p = controller_->parameters()[static_cast<size_t>(i)];
        const Value& v = values_[static_cast<size_t>(i)];
        // Bools and triggers compare as 1 or 0, so Greater with a threshold of 0.5 holds for a set
        // one.
        float x = p.type == AnimatorParameterType::Float ? v.f
                  : p.type == AnimatorParameterType::Int ? static_cast<float>(v.i)
                                                         : (v.b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v.b;
                break;
            case ConditionMode::IfNot:
                ok = !v.b;
                break;
            case ConditionMode::Greater:
                ok = x > c.threshold;
                break;
            case ConditionMode::Less:
                ok = x < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = x == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = x != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Called only once the whole transition holds, so a trigger stays pending while another condition
// blocks it.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        int i = controller_->FindParameter(StringToHash(c.parameter));
        if (i >= 0 &&
            controller_->parameters()[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger) {
            values_[static_cast<size_t>(i)].b = false;
        }
    }
}

bool Animator::TryTransition() {
    if (!controller_ || state_ < 0) return false;
    // Measured once in the source state, before Enter resets the time.
    float nt = GetCurrentAnimatorStateInfo().normalizedTime;
    auto take = [&](const AnimatorTransition& t) {
        int to = controller_->FindState(t.destination);
        if (to < 0 || !ConditionsHold(t, nt)) return false;
        ConsumeTriggers(t);
        Enter(to, 0.0f);
        return true;
    };
    // The destination may be the current state, which then restarts at time 0; a trigger does this
    // once because it is used up. The first transition taken ends the search, so an advance makes
    // at most one.
    for (const AnimatorTransition& t : controller_->anyStateTransitions()) {
        if (take(t)) return true;
    }
    // Copy: Enter changes the current state.
    auto own = controller_->states()[static_cast<size_t>(state_)].transitions;
    for (const AnimatorTransition& t : own) {
        if (take(t)) return true;
    }
    return false;
}

void Animator::FireEvents(float from, float to) {
    const AnimationClip* c = CurrentClip();
    if (!c || c->events.empty() || !(to > from)) return;
    const float length = c->length;
    // Copies, because a receiver may replace the controller and with it the clip.
    std::vector<AnimationEvent> due;
    auto consider = [&](float at, const AnimationEvent& e) {
        // The start is excluded and the end included, so an event exactly at `to` fires now and
        // not again in the next advance. Just after Enter the start counts too, or an event at
        // time 0 would be missed.
        if ((at > from || (fresh_ && at >= from)) && at <= to) due.push_back(e);
    };
    if (c->loop && length > 0.0f) {
        // From 1.9 to 3.2 on a 1 s clip covers loops 1 to 3: an event at 0.5 is tried at 1.5, 2.5
        // and 3.5, and only 2.5 fires. Within a loop, events go out in the clip's list order, not
        // by time.
        int first = static_cast<int>(std::floor(from / length));
        int last = static_cast<int>(std::floor(to / length));
        // Drops the oldest loops: from 0 to 100.5 on a 1 s clip, loops 36 to 100 remain.
        if (last - first > kMaxLoopsPerAdvance) first = last - kMaxLoopsPerAdvance;
        for (int k = first; k <= last; ++k) {
            for (const AnimationEvent& e : c->events) consider(static_cast<float>(k) * length + e.time, e);
        }
    } else {
        for (const AnimationEvent& e : c->events) consider(e.time, e);
    }
    // Cleared before the events go out, so that when a receiver calls Play, the mark set by Enter
    // lasts until the next advance.
    fresh_ = false;
    std::string context = gameObject() ? gameObject()->name() : std::string();
    for (const AnimationEvent& e : due) {
        // Receivers may stop the animator or change its state; the events of
        // this advance still go out, as they were due.
        if (gameObject()) {
            for (auto& comp : gameObject()->components()) {
                if (!comp->isActiveAndEnabled()) continue;
                if (auto* r = dynamic_cast<AnimationEventReceiver*>(comp.get())) {
                    // One receiver's exception is logged and the remaining receivers still get the
                    // event.
                    try {
                        r->OnAnimationEvent(e);
                    } catch (...) {
                        Log::Exception(std::current_exception(), context);
                    }
                }
            }
        }
        eventFired.Raise(e);
    }
}

void Animator::Update(float deltaTime) {
    if (!controller_ || state_ < 0) return;
    float stateSpeed = controller_->states()[static_cast<size_t>(state_)].speed;
    float from = time_;
    // The speeds multiply: 0.1 s at animator speed 2 and state speed 0.5 advances 0.1 s.
    time_ += deltaTime * speed_ * stateSpeed;
    // Time that stands still (speed 0) fires nothing.
    if (time_ > from) FireEvents(from, time_);
    // Tried even when time stood still. Receivers may have changed the state or detached the
    // controller by now, so TryTransition checks both afresh, and a trigger they set can take
    // effect in this same advance.
    TryTransition();
}

void Animator::Update() {
    Update(Time::deltaTime());
}

}  // namespace loom::animation
