#pragma once
// Waits for the player to actuate a control and binds it to one binding of
// an action as an override. Configure, then Start; the operation listens to
// every control change of the input system until a suitable control is
// actuated (complete) or a canceling control is pressed or Cancel is called.
// Callbacks may dispose of the operation.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace loom::input {

class InputAction;
class InputControl;
class InputSystem;

class RebindingOperation : public std::enable_shared_from_this<RebindingOperation> {
public:
    RebindingOperation(InputAction& action, size_t bindingIndex);
    ~RebindingOperation();
    RebindingOperation(const RebindingOperation&) = delete;
    RebindingOperation& operator=(const RebindingOperation&) = delete;

    RebindingOperation& WithControlsExcluding(std::string path);
    RebindingOperation& WithExpectedControlType(std::string type);
    RebindingOperation& WithCancelingThrough(std::string path);
    RebindingOperation& OnComplete(std::function<void(RebindingOperation&)> callback);
    RebindingOperation& OnCancel(std::function<void(RebindingOperation&)> callback);
    // A control must be actuated at least this far to be taken.
    RebindingOperation& WithMagnitudeThreshold(float threshold);

    void Start();
    void Cancel();
    // Stops listening without calling back.
    void Dispose();

    InputAction* action() const { return action_; }
    size_t bindingIndex() const { return bindingIndex_; }
    // Empty when any control type will do.
    const std::string& expectedControlType() const { return expectedControlType_; }
    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool canceled() const { return canceled_; }
    const InputControl* selectedControl() const { return selected_; }

private:
    friend class InputSystem;
    friend class InputAction;
    void OnControl(const InputControl& control);
    bool Matches(const InputControl& control, const std::string& path) const;
    void Stop();

    InputAction* action_;
    size_t bindingIndex_;
    std::vector<std::string> excluded_;
    std::vector<std::string> canceling_;
    std::string expectedControlType_;
    float threshold_ = 0.5f;
    std::function<void(RebindingOperation&)> onComplete_;
    std::function<void(RebindingOperation&)> onCancel_;
    bool started_ = false;
    bool completed_ = false;
    bool canceled_ = false;
    const InputControl* selected_ = nullptr;
};

}  // namespace loom::input
