#include "platform/animation/AnimatorController.h"

#include "platform/engine/Log.h"

namespace loom::animation {

int StringToHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type,
                                                     float defaultValue) {
    AnimatorParameter p;
    p.nameHash = StringToHash(name);
    p.name = std::move(name);
    p.type = type;
    p.defaultFloat = defaultValue;
    p.defaultInt = static_cast<int>(defaultValue);
    p.defaultBool = defaultValue != 0.0f;
    parameters_.push_back(std::move(p));
    return *this;
}

int AnimatorController::AddClip(AnimationClip clip) {
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size()) - 1;
}

AnimatorState& AnimatorController::AddState(std::string name, int clip) {
    AnimatorState s;
    s.nameHash = StringToHash(name);
    s.name = std::move(name);
    s.clip = clip;
    states_.push_back(std::move(s));
    return states_.back();
}

AnimatorController& AnimatorController::AddAnyStateTransition(AnimatorTransition transition) {
    anyState_.push_back(std::move(transition));
    return *this;
}

void AnimatorController::SetDefaultState(std::string_view name) {
    int i = FindState(name);
    if (i < 0) {
        Log::Error("AnimatorController.SetDefaultState: no state '" + std::string(name) + "' in " + name_);
        return;
    }
    defaultState_ = i;
}

int AnimatorController::FindState(std::string_view name) const {
    return FindState(StringToHash(name));
}

int AnimatorController::FindState(int nameHash) const {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips_) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

}  // namespace loom::animation
