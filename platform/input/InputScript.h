#pragma once
// A small line-based script of what a player does and expects: keys, mouse
// buttons, pointer moves, pad buttons and sticks, clicks on widgets, waits for
// and checks of the game's state, screenshots and the end of the run. The
// language is described in docs/input-scripts.md. Parsing checks the whole
// script (every word, number and control name) so a bad script is refused
// before anything runs, with its line and the reason.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loom::input {

struct ScriptCondition {
    enum class Kind {
        Screen,  // an open screen, by its name
        Shown,   // a widget on stage, by its path in the UI tree
        Text,    // a widget on stage showing exactly this text
        Event,   // a hub event of this class seen since the script began
        Log,     // a log line holding this text since the script began
    };
    Kind kind = Kind::Screen;
    std::string subject;
    bool negated = false;  // "no ...": the condition does not hold
};

struct ScriptStep {
    enum class Op {
        KeyDown,  // name: a keyboard control ("w", "space", "enter")
        KeyUp,
        KeyTap,     // down, a frame, up
        Type,       // name: text typed into the input field with the focus
        MouseDown,  // name: "left", "right" or "middle"
        MouseUp,
        Pointer,  // x, y: a stage point (design pixels from the top left)
        PadDown,  // name: a game-pad button ("buttonSouth", "start", "dpad/up")
        PadUp,
        Stick,       // name: "left" or "right"; x, y from -1 to 1, up positive
        Click,       // name: a widget's path
        ClickText,   // name: the text the widget shows
        Hold,        // name: a widget's path; the left button stays down on it
        Drag,        // name: the widget taken, target: the widget it is dropped on
        TapUntil,    // name: a widget's path; condition, seconds: at most
        WalkTo,      // x, y: a point of the world, or name: a thing in it; seconds: at most
        Wait,        // seconds
        WaitFor,     // condition, seconds: at most
        Assert,      // condition
        Screenshot,  // name: a file
        Quit,        // status
    };
    int line = 0;
    Op op = Op::Wait;
    std::string name;
    std::string target;
    float x = 0.0f, y = 0.0f;
    double seconds = 0.0;
    int status = 0;
    ScriptCondition condition;
};

// What a condition says, as a failure message prints it ("screen Login").
std::string Describe(const ScriptCondition& condition);

struct InputScript {
    static constexpr double kDefaultWait = 10.0;
    static constexpr double kLongestWait = 600.0;

    std::vector<ScriptStep> steps;

    // Null with "line N: reason" in `error` for a malformed script.
    static std::optional<InputScript> Parse(std::string_view text, std::string* error);
    static std::optional<InputScript> Load(const std::string& path, std::string* error);
};

}  // namespace loom::input
