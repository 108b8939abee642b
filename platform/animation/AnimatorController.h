#pragma once
// An animator controller as data: parameters, clips and states with
// transitions on parameters. Controllers are shared assets
// (std::shared_ptr); each Animator keeps its own parameter values and state.
//
// Transitions switch at once (no blending). A state's transitions are tried
// after the controller's any-state transitions, each list in order; the first
// whose conditions all hold (and whose exit time, if it has one, has passed)
// is taken, and the triggers it tested are used up.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loom::animation {

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// A named call at a time of a clip; receivers dispatch on the function name.
struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time of the source state
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    int clip = -1;  // index into the controller's clips, -1 for none
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    AnimatorController& AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0.0f);
    // Returns the clip's index.
    int AddClip(AnimationClip clip);
    // The first state added is the default one unless SetDefaultState says
    // otherwise. The reference holds until the next AddState.
    AnimatorState& AddState(std::string name, int clip = -1);
    AnimatorController& AddAnyStateTransition(AnimatorTransition transition);
    void SetDefaultState(std::string_view name);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimationClip>& animationClips() const { return clips_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
    int defaultState() const { return defaultState_; }
    // -1 when absent.
    int FindState(std::string_view name) const;
    int FindState(int nameHash) const;
    int FindParameter(int nameHash) const;
    const AnimationClip* FindClip(std::string_view name) const;

private:
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimationClip> clips_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> anyState_;
    int defaultState_ = 0;
};

// The hash by which parameters and states may be named: 32-bit FNV-1a of the
// text, stable across runs and peers.
int StringToHash(std::string_view text);

}  // namespace loom::animation
