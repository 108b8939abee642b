#pragma once
// Plays an input script (`quillmoor --script FILE`, docs/input-scripts.md) on
// the windowed client, a step at a time between frames: its keys, buttons,
// pointer moves and clicks go in as the window's own device input, its waits
// and checks read the screens, the UI stage, the hub's events and the log.
// A failed step ends the run with 1 after writing the script line, the open
// screens, the last log lines and a screenshot's path on the error log; the
// script's end quits with 0, a "quit" step with its status.

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "maps/pathfinding/GroundRoute.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Rect.h"
#include "platform/input/InputScript.h"

namespace loom::window {
class Client;
class ScriptedInput;
}  // namespace loom::window

namespace loom {
class GameObject;
}  // namespace loom

namespace loom::physics {
class Collider2D;
}  // namespace loom::physics

namespace loom::ui {
class UIObject;
}

namespace Quillmoor::App {

class ScriptLog;

class ScriptRunner {
public:
    // Null with `error` ("line N: reason") when the script is malformed or
    // names a control the window's devices do not have.
    static std::unique_ptr<ScriptRunner> Load(const std::string& path, std::string* error);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs from the next frame on.
    void Start(loom::Engine& engine, loom::window::Client& client);

private:
    ScriptRunner(loom::input::InputScript script, std::string path);
    using Clock = std::chrono::steady_clock;
    void Frame();
    // Runs the current step; false while it needs more frames.
    bool Run(const loom::input::ScriptStep& step);
    bool Holds(const loom::input::ScriptCondition& condition) const;
    // Whether the step's widget is on stage, at rest and reached by a tap at
    // its centre (there in `centre`); fails the step once it has waited too long.
    bool Settle(const loom::input::ScriptStep& step, bool byText, double waited, loom::Vector2& centre);
    bool Walk(const loom::input::ScriptStep& step, double waited);
    // Where the local player's character stands in the world, when there is one.
    std::optional<loom::Vector2> PlayerPlace() const;
    // The first active thing of the world with that name, when there is one.
    const loom::GameObject* Thing(const std::string& name) const;
    // The areas to stand in (trigger colliders) of a thing and of its parts;
    // none for a thing with only a body.
    static std::vector<const loom::physics::Collider2D*> AreasOf(const loom::GameObject& thing);
    loom::ui::UIObject* ShownWithText(const std::string& text) const;
    std::string OpenScreens() const;
    void Fail(const loom::input::ScriptStep& step, const std::string& reason);

    loom::input::InputScript script_;
    std::string path_;
    loom::Engine* engine_ = nullptr;
    loom::window::Client* client_ = nullptr;
    std::unique_ptr<loom::window::ScriptedInput> input_;
    std::shared_ptr<ScriptLog> log_;
    loom::HookId hook_{};
    size_t next_ = 0;
    int phase_ = 0;            // the frames a step has taken so far
    Clock::time_point began_;  // of the current step
    enum class ClickStage { Find, Moved, Pressed } clickStage_ = ClickStage::Find;
    loom::Rect clickRect_;  // where the widget was the frame before
    loom::Vector2 dragFrom_, dragTo_;
    Clock::time_point tapSince_;  // when a tap's button last went down or up
    int dragMoves_ = 0;
    std::set<std::string> walking_;  // the movement keys a walk holds down
    Maps::GroundRoute route_;        // a walk's way to a thing named
    bool ended_ = false;
};

}  // namespace Quillmoor::App
