#pragma once
// A transition of a component: timed changes of its children's properties
// (position, size, alpha, visibility, scale, rotation), played forwards or
// backwards, once, several times or forever, on the UI's real-time clock.
// Labels on the time line call hooks as the play passes them.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/tween/Ease.h"

namespace loom::ui {

class UIComponent;
class UIObject;

enum class TransitionProperty { XY, Size, Alpha, Visible, Scale, Rotation };

struct TransitionItem {
    float time = 0.0f;
    std::string target;  // a child's name; empty for the component itself
    TransitionProperty property = TransitionProperty::Alpha;
    float duration = 0.0f;  // 0: set at `time`
    std::vector<float> from, to;
    tween::Ease ease = tween::Ease::Linear;
    std::string label;  // a label only, when `to` is empty
};

class Transition {
public:
    Transition(UIComponent* owner, std::string name, std::vector<TransitionItem> items);
    ~Transition();

    const std::string& name() const { return name_; }
    float totalDuration() const { return total_; }
    bool playing() const { return playing_; }
    // Playing until stopped: a loop, which no wait for the play's end outlasts.
    bool playingForever() const { return playing_ && timesLeft_ < 0; }

    // times < 0 repeats forever.
    void Play(std::function<void()> onComplete = {}, int times = 1, float delay = 0.0f);
    void PlayReverse(std::function<void()> onComplete = {}, int times = 1, float delay = 0.0f);
    // Stops where it is or, with setToComplete, at the end (the completion
    // callback runs only with processCallback).
    void Stop(bool setToComplete = true, bool processCallback = false);
    void SetHook(std::string_view label, std::function<void()> callback);
    void ClearHooks() { hooks_.clear(); }
    const std::vector<TransitionItem>& items() const { return items_; }

    // Advances the play; run by the UI timers.
    void Advance(float dt);

private:
    void Start(std::function<void()> onComplete, int times, float delay, bool reverse);
    void ApplyAt(float t);
    void Finish(bool callback);
    UIObject* Resolve(const TransitionItem& item) const;

    UIComponent* owner_;
    std::string name_;
    std::vector<TransitionItem> items_;
    float total_ = 0.0f;
    bool playing_ = false;
    bool reverse_ = false;
    int timesLeft_ = 0;
    float delay_ = 0.0f;
    float elapsed_ = 0.0f;
    float lastApplied_ = -1.0f;
    std::function<void()> onComplete_;
    std::unordered_map<std::string, std::function<void()>> hooks_;
    uint64_t timer_ = 0;
};

}  // namespace loom::ui
