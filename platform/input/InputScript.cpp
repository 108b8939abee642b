/*
 * Turns script text into a list of steps, or into one error message. Load reads a file and hands
 * its text to Parse, which goes line by line: Words splits the line, then Step picks the verb by
 * the first word, checks the rest and fills a ScriptStep. The helpers refuse a line by throwing
 * Failure; Parse catches it, adds the line number and drops the steps read so far. Key and pad
 * button names are checked against the layouts, so no device has to be present.
 */
#include "platform/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/input/InputDevice.h"

namespace loom::input {
namespace {

using Op = ScriptStep::Op;
using Kind = ScriptCondition::Kind;

// Thrown by the helpers below and caught in Parse, so it does not leave this file. The reason
// holds no line number, because the helpers don't know it.
struct Failure {
    std::string reason;
};

// Words split at spaces; a double-quoted word keeps its spaces, and a
// backslash in it keeps the quote or backslash after it. A '#' outside quotes
// starts a comment.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // '\r' counts as a space, so lines that end in "\r\n" parse like those that end in "\n".
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // Before any other character the backslash stays as it is: "a\"b" gives a"b, while
                // "a\n" keeps both the backslash and the n.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
                word += d;
            }
            if (!closed) throw Failure{"a quoted text is not closed"};
            // An empty pair of quotes gives an empty word, which is why Step and Condition test
            // for empty names.
            out.push_back(std::move(word));
        } else {
            // A bare word runs to the next space, so a '#' or quote inside it belongs to it: a#b
            // is one word.
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
            out.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

double Number(const std::string& word, const char* what) {
    double v = 0.0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // The whole word must be used up, so "1.5x" is refused. from_chars also reads "inf" and "nan",
    // which the last test turns away.
    if (ec != std::errc() || p != word.data() + word.size() || !std::isfinite(v))
        throw Failure{std::string(what) + " must be a number, not \"" + word + "\""};
    return v;
}

// Tells a point from a name for walk-to without throwing. Unlike Number it accepts "inf" and
// "nan", so those can't be given as names there.
bool IsNumber(const std::string& word) {
    double v = 0.0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return ec == std::errc() && p == word.data() + word.size();
}

// Both ends of the range are allowed. "nan" would pass both comparisons, but Number has already
// refused it.
double Seconds(const std::string& word) {
    const double v = Number(word, "a time in seconds");
    if (v < 0.0 || v > InputScript::kLongestWait)
        throw Failure{"a time must be from 0 to " +
                      std::to_string(static_cast<int>(InputScript::kLongestWait)) + " seconds, not " + word};
    return v;
}

// The time of a trailing "within SECONDS" of `words`, which it takes off
// them; the default wait without one.
double TrailingWithin(std::vector<std::string>& words) {
    // Must run before Condition, which wants exactly two words after "no". From screen Login
    // within 5 it returns 5 and leaves screen Login; without "within" it returns 10 and leaves the
    // words alone.
    if (words.size() < 2 || words[words.size() - 2] != "within") return InputScript::kDefaultWait;
    const double seconds = Seconds(words.back());
    words.resize(words.size() - 2);
    return seconds;
}

void Count(const std::vector<std::string>& w, size_t least, size_t most, const char* usage) {
    // The verb in w[0] is not counted. w must not be empty, or the unsigned subtraction would wrap
    // round.
    if (w.size() - 1 < least || w.size() - 1 > most) throw Failure{std::string("usage: ") + usage};
}

// Takes its words by value because it removes a leading "no". A lone "no" leaves no words and
// fails the size check, as does a second "no".
ScriptCondition Condition(std::vector<std::string> w) {
    ScriptCondition c;
    if (!w.empty() && w.front() == "no") {
        c.negated = true;
        w.erase(w.begin());
    }
    const char* usage = "[no] screen NAME | shown PATH | text TEXT | event NAME | log TEXT";
    if (w.size() != 2 || w[1].empty()) throw Failure{std::string("a condition is ") + usage};
    static const std::pair<const char*, Kind> kinds[] = {{"screen", Kind::Screen},
                                                         {"shown", Kind::Shown},
                                                         {"text", Kind::Text},
                                                         {"event", Kind::Event},
                                                         {"log", Kind::Log}};
    for (const auto& [name, kind] : kinds) {
        if (w[0] == name) {
            c.kind = kind;
            c.subject = w[1];
            return c;
        }
    }
    throw Failure{"unknown condition \"" + w[0] + "\"; a condition is " + usage};
}

std::string Button(const std::string& word) {
    if (word == "left" || word == "right" || word == "middle") return word;
    throw Failure{"a mouse button is left, right or middle, not \"" + word + "\""};
}

// Needs at least one word, which Parse ensures by skipping blank lines. Fields that a verb does
// not use keep their defaults from ScriptStep.
ScriptStep Step(const std::vector<std::string>& w) {
    ScriptStep s;
    const std::string& verb = w[0];
    // Shared by press, release and tap, which differ only in the Op stored.
    auto key = [&](Op op) {
        Count(w, 1, 1, (verb + " KEY").c_str());
        if (!InputDevice::LayoutHasControl("Keyboard", w[1]))
            throw Failure{"the keyboard has no key \"" + w[1] + "\""};
        s.op = op;
        s.name = w[1];
    };
    auto pad = [&](Op op) {
        Count(w, 1, 1, (verb + " BUTTON").c_str());
        // The type matters as well as the name: a control of the pad that is not a button, such as
        // a whole stick, is refused here.
        const InputControl* c = InputDevice::FindLayoutControl("Gamepad", w[1]);
        if (!c || c->type() != ControlType::Button)
            throw Failure{"the game pad has no button \"" + w[1] + "\""};
        s.op = op;
        s.name = w[1];
    };
    if (verb == "press") {
        key(Op::KeyDown);
    } else if (verb == "release") {
        key(Op::KeyUp);
    } else if (verb == "tap") {
        key(Op::KeyTap);
    } else if (verb == "type") {
        Count(w, 1, 1, "type TEXT");
        s.op = Op::Type;
        s.name = w[1];
    } else if (verb == "mouse-down" || verb == "mouse-up") {
        Count(w, 0, 1, (verb + " [left|right|middle]").c_str());
        s.op = verb == "mouse-down" ? Op::MouseDown : Op::MouseUp;
        s.name = w.size() > 1 ? Button(w[1]) : "left";
    } else if (verb == "pointer") {
        Count(w, 2, 2, "pointer X Y");
        s.op = Op::Pointer;
        s.x = static_cast<float>(Number(w[1], "X"));
        s.y = static_cast<float>(Number(w[2], "Y"));
    } else if (verb == "pad-down") {
        pad(Op::PadDown);
    } else if (verb == "pad-up") {
        pad(Op::PadUp);
    } else if (verb == "stick") {
        Count(w, 3, 3, "stick left|right X Y");
        if (w[1] != "left" && w[1] != "right")
            throw Failure{"a stick is left or right, not \"" + w[1] + "\""};
        s.op = Op::Stick;
        s.name = w[1];
        s.x = static_cast<float>(Number(w[2], "X"));
        s.y = static_cast<float>(Number(w[3], "Y"));
        // Each axis is checked on its own, so a corner such as 1 1 is allowed. The check follows
        // the narrowing to float, so 1.00000001 becomes 1 and passes.
        if (std::abs(s.x) > 1.0f || std::abs(s.y) > 1.0f) throw Failure{"a stick's X and Y are from -1 to 1"};
    } else if (verb == "click" || verb == "click-text") {
        Count(w, 1, 1, verb == "click" ? "click PATH" : "click-text TEXT");
        if (w[1].empty()) throw Failure{verb + " needs a widget"};
        s.op = verb == "click" ? Op::Click : Op::ClickText;
        s.name = w[1];
    } else if (verb == "hold") {
        Count(w, 1, 1, "hold PATH");
        if (w[1].empty()) throw Failure{"hold needs a widget"};
        s.op = Op::Hold;
        s.name = w[1];
    } else if (verb == "tap-until") {
        std::vector<std::string> rest(w.begin() + 1, w.end());
        s.op = Op::TapUntil;
        s.seconds = TrailingWithin(rest);
        // With "within" already taken off, a path and at least one word of the condition must be
        // left; Condition checks the rest.
        if (rest.size() < 2 || rest[0].empty())
            throw Failure{"usage: tap-until PATH CONDITION [within SECONDS]"};
        s.name = rest[0];
        s.condition = Condition(std::vector<std::string>(rest.begin() + 1, rest.end()));
    } else if (verb == "drag") {
        Count(w, 2, 2, "drag PATH PATH");
        if (w[1].empty() || w[2].empty()) throw Failure{"drag needs the widget taken and the one it goes to"};
        s.op = Op::Drag;
        s.name = w[1];
        s.target = w[2];
    } else if (verb == "walk-to") {
        std::vector<std::string> rest(w.begin() + 1, w.end());
        s.op = Op::WalkTo;
        s.seconds = TrailingWithin(rest);
        // A point (two numbers) or a thing in the world by its name (one
        // word that is no number).
        const bool named = rest.size() == 1 && !rest[0].empty() && !IsNumber(rest[0]);
        // walk-to 3 4 is a point and walk-to Gate a name. A single number such as walk-to 5 is
        // neither and is refused.
        if (rest.size() != 2 && !named) throw Failure{"usage: walk-to X Y|NAME [within SECONDS]"};
        if (named) {
            s.name = rest[0];
        } else {
            s.x = static_cast<float>(Number(rest[0], "X"));
            s.y = static_cast<float>(Number(rest[1], "Y"));
        }
    } else if (verb == "wait") {
        Count(w, 1, 1, "wait SECONDS");
        s.op = Op::Wait;
        s.seconds = Seconds(w[1]);
    } else if (verb == "wait-for") {
        std::vector<std::string> rest(w.begin() + 1, w.end());
        s.op = Op::WaitFor;
        s.seconds = TrailingWithin(rest);
        s.condition = Condition(std::move(rest));
    } else if (verb == "assert") {
        s.op = Op::Assert;
        // An assert takes no time limit: a trailing "within 5" stays among the words, and
        // Condition refuses them for their count.
        s.condition = Condition(std::vector<std::string>(w.begin() + 1, w.end()));
    } else if (verb == "screenshot") {
        Count(w, 1, 1, "screenshot FILE");
        if (w[1].empty()) throw Failure{"screenshot needs a file name"};
        s.op = Op::Screenshot;
        s.name = w[1];
    } else if (verb == "quit") {
        Count(w, 0, 1, "quit [STATUS]");
        s.op = Op::Quit;
        if (w.size() > 1) {
            const double v = Number(w[1], "a status");
            // Checked as a double before the cast, so 1.5 is refused instead of being cut to 1. A
            // quit without a status keeps the default 0.
            if (v != std::floor(v) || v < 0 || v > 255)
                throw Failure{"a status is a whole number from 0 to 255"};
            s.status = static_cast<int>(v);
        }
    } else {
        throw Failure{"unknown step \"" + verb + "\""};
    }
    return s;
}

}  // namespace

std::string Describe(const ScriptCondition& condition) {
    // Indexed by the value of Kind, so the order must match the enum. A negated Screen condition
    // on Login gives: no screen "Login".
    static const char* const names[] = {"screen", "shown", "text", "event", "log"};
    return std::string(condition.negated ? "no " : "") + names[static_cast<int>(condition.kind)] + " \"" +
           condition.subject + "\"";
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    InputScript script;
    int line = 0;
    size_t start = 0;
    // "<=" lets the last line through when no newline ends it. For "tap w\n", six characters long,
    // the second pass starts at 6, finds an empty line and adds no step; start then becomes 7 and
    // the loop ends. Empty text gives a script without steps.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        ++line;
        try {
            auto words = Words(text.substr(start, end - start));
            if (!words.empty()) {
                ScriptStep step = Step(words);
                step.line = line;
                script.steps.push_back(std::move(step));
            }
        } catch (const Failure& f) {
            // Parsing stops at the first bad line, so one error is reported at a time. The caller
            // may pass null for error.
            if (error) *error = "line " + std::to_string(line) + ": " + f.reason;
            return std::nullopt;
        }
        start = end + 1;
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read \"" + path + "\"";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the fail bit of text, but str() still returns an empty string, which
    // Parse accepts.
    text << in.rdbuf();
    return Parse(text.str(), error);
}

}  // namespace loom::input
