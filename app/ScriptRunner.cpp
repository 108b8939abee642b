/*
 * Plays a parsed script from a hook in the engine's input phase: Frame picks the current step, Run
 * carries it as far as one frame allows, and false keeps the step for the next frame. Progress
 * within a step lives in phase_, clickStage_ and began_, which Frame resets on moving on. Pointer
 * steps on widgets wait in Settle, walks are steered by Walk, and conditions go to Holds, which
 * reads the UI and what ScriptLog and WatchEvent have gathered. Fail reports, sets ended_ and asks
 * for the quit, after which Frame does nothing.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/PublishWatcher.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/UIService.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "platform/window/Client.h"
#include "platform/window/ScriptedInput.h"

namespace Quillmoor::App {

using loom::input::ScriptCondition;
using loom::input::ScriptStep;
using Op = ScriptStep::Op;
using Kind = ScriptCondition::Kind;

// The log as a script reads it: the last lines for a failure's report, and
// whether each text the script waits for was in a line.
class ScriptLog final : public loom::LogSink {
public:
    static constexpr size_t kKept = 50;

    // The watched texts are fixed for the sink's life. Seen answers false for a text that is not
    // among them, even if it was logged.
    explicit ScriptLog(std::vector<std::string> watched) : watched_(std::move(watched)) {}
    void Write(const loom::LogRecord& record) override {
        std::lock_guard lock(mutex_);
        // Matched against the bare message, so what FormatLine adds cannot be waited for. It
        // happens as the line comes in because lines_ forgets: a text logged 200 lines ago is
        // still in seen_.
        for (const auto& text : watched_)
            if (record.message.find(text) != std::string::npos) seen_.insert(text);
        lines_.push_back(loom::Log::FormatLine(record));
        // The 51st line pushes out the oldest, which keeps a long run's memory bounded.
        if (lines_.size() > kKept) lines_.pop_front();
    }
    bool Seen(const std::string& text) const {
        std::lock_guard lock(mutex_);
        return seen_.count(text) > 0;
    }
    // Builds a copy and gives the lock back before returning. Fail then logs its report, which
    // comes back into Write; a lock still held there would block on itself.
    std::string Last() const {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const auto& line : lines_) out += "  " + line + "\n";
        return out;
    }

private:
    mutable std::mutex mutex_;
    const std::vector<std::string> watched_;
    std::set<std::string> seen_;
    std::deque<std::string> lines_;
};

namespace {

// The class names of the hub events published since the script began.
std::mutex eventsMutex;
// Kept at file level because the watcher is a plain function with no object to reach. Names are
// added and not taken out, so a wait for an event published earlier in the script passes at once.
std::set<std::string> eventsSeen;

void WatchEvent(const EventType& type) {
    std::lock_guard lock(eventsMutex);
    eventsSeen.insert(type.name);
}

bool EventSeen(const std::string& name) {
    std::lock_guard lock(eventsMutex);
    return eventsSeen.count(name) > 0;
}

// Gives an empty string for null and for other kinds of widget, as both casts then yield null.
std::string TextOf(const loom::ui::UIObject* o) {
    if (auto* t = dynamic_cast<const loom::ui::UITextField*>(o)) return t->text();
    if (auto* b = dynamic_cast<const loom::ui::UIButton*>(o)) return b->title();
    return {};
}

// Top-most first, as a tap would find them. `parentsShown`: the caller saw
// that every parent is shown on stage.
loom::ui::UIObject* FindShown(loom::ui::UIObject* o, const std::string& text, bool parentsShown = false) {
    if (parentsShown ? !o->displayed() : !o->onStage()) return nullptr;
    // Children are searched before the object itself, from the last to the first, so the innermost
    // match on top wins over a parent that has the same text.
    if (auto* c = dynamic_cast<loom::ui::UIComponent*>(o)) {
        const auto& children = c->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* found = FindShown(it->get(), text, true)) return found;
    }
    // What a loader shows is the player's to read too (a result page's map
    // result, a panel's loaded part), though it is no child of the loader.
    if (auto* l = dynamic_cast<loom::ui::UILoader*>(o))
        if (auto* shown = l->component())
            if (auto* found = FindShown(shown, text, true)) return found;
    return TextOf(o) == text ? o : nullptr;
}

// The object a tap at the point lands on is the widget or inside it.
bool Reaches(loom::ui::UIObject* widget, loom::Vector2 point) {
    // A tap on a button may hit the label inside it; climbing from the label comes to the button.
    // When a popup covers the button, the chain runs through the popup instead and the answer is
    // false.
    for (auto* o = loom::ui::UIRoot::inst()->HitTest(point); o; o = o->parent())
        if (o == widget) return true;
    return false;
}

// Fixed to two decimals, so 3.14159 and -2 read "3.14, -2.00".
std::string Place(loom::Vector2 p) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << p.x << ", " << p.y;
    return out.str();
}

// Joins the names from just below the root down to the object, for example "Bag/List/Slot". The
// root itself is left out.
std::string NameOf(const loom::ui::UIObject* o) {
    if (!o) return "nothing";
    std::string path = o->name();
    for (auto* p = o->parent(); p && p != loom::ui::UIRoot::instOrNull(); p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

}  // namespace

// Key and pad names are checked before play begins, so a misspelt one in the last step is reported
// at once and not after the steps before it have run.
std::unique_ptr<ScriptRunner> ScriptRunner::Load(const std::string& path, std::string* error) {
    auto script = loom::input::InputScript::Load(path, error);
    if (!script) return nullptr;
    for (const auto& step : script->steps) {
        const bool key = step.op == Op::KeyDown || step.op == Op::KeyUp || step.op == Op::KeyTap;
        const bool pad = step.op == Op::PadDown || step.op == Op::PadUp;
        if ((key && !loom::window::ScriptedInput::HasKey(step.name)) ||
            (pad && !loom::window::ScriptedInput::HasPadButton(step.name))) {
            if (error)
                *error = "line " + std::to_string(step.line) + ": the window has no " +
                         (key ? "key" : "pad button") + " for \"" + step.name + "\"";
            return nullptr;
        }
    }
    // Plain new, because std::make_unique cannot reach the private constructor.
    return std::unique_ptr<ScriptRunner>(new ScriptRunner(std::move(*script), path));
}

ScriptRunner::ScriptRunner(loom::input::InputScript script, std::string path)
    : script_(std::move(script)), path_(std::move(path)) {
    std::vector<std::string> watched;
    // Collects the log texts ahead of play. An op that is given a condition later has to be named
    // here as well, or its text is not watched and Seen stays false for it.
    for (const auto& step : script_.steps)
        if ((step.op == Op::WaitFor || step.op == Op::Assert || step.op == Op::TapUntil) &&
            step.condition.kind == Kind::Log)
            watched.push_back(step.condition.subject);
    log_ = std::make_shared<ScriptLog>(std::move(watched));
    // Log and hub are watched from here on, before Start, so lines and events that come between
    // loading and the first frame count too.
    loom::Log::AddSink(log_);
    SetPublishWatcher(&WatchEvent);
}

// The hook's lambda holds `this`, so it must go before the object does. A runner that was not
// started has no engine and no hook; one that was needs its engine still alive here.
ScriptRunner::~ScriptRunner() {
    if (engine_) engine_->RemoveHook(hook_);
    SetPublishWatcher(nullptr);
    loom::Log::RemoveSink(log_);
}

void ScriptRunner::Start(loom::Engine& engine, loom::window::Client& client) {
    engine_ = &engine;
    client_ = &client;
    input_ = std::make_unique<loom::window::ScriptedInput>(client.window());
    // The first step's time counts from here and not from loading. Frame sets it again for the
    // steps that follow.
    began_ = Clock::now();
    // Before the window takes its events, so what a step sends arrives in the same frame.
    hook_ = engine.AddHook(
        loom::FramePhase::Input, [this] { Frame(); }, -200);
}

// Finishes as many steps as the frame allows. With WaitFor, Assert and KeyTap in a row, the wait
// and the check pass and the key goes down in one frame; the key comes up in the next.
void ScriptRunner::Frame() {
    if (ended_) return;
    while (next_ < script_.steps.size()) {
        const ScriptStep& step = script_.steps[next_];
        if (!Run(step)) {
            ++phase_;
            return;
        }
        // A failed step and a Quit step both come back true with ended_ set. Leaving here keeps
        // the message and the Quit(0) below from following their own status.
        if (ended_) return;
        ++next_;
        // What the finished step left behind must not carry over: a second Click that began at
        // Pressed would let go of the button without having moved or pressed.
        phase_ = 0;
        clickStage_ = ClickStage::Find;
        began_ = Clock::now();
        // A step that sent input lets a frame take it before the next one.
        const bool instant = step.op == Op::Wait || step.op == Op::WaitFor || step.op == Op::Assert;
        if (!instant) return;
    }
    loom::Log::Info("Quillmoor: the script " + path_ + " ran to its end");
    ended_ = true;
    loom::Application::Quit(0);
}

bool ScriptRunner::Run(const ScriptStep& step) {
    // Seconds since the step began, over however many frames it has taken.
    const double waited = std::chrono::duration<double>(Clock::now() - began_).count();
    switch (step.op) {
        case Op::KeyDown:
        case Op::KeyUp:
            input_->Key(step.name, step.op == Op::KeyDown);
            return true;
        case Op::KeyTap:
            // Down in the step's first frame and up in its second, so the game has a frame in
            // which the key is held.
            input_->Key(step.name, phase_ == 0);
            return phase_ > 0;
        case Op::Type:
            input_->Type(step.name);
            return true;
        case Op::MouseDown:
        case Op::MouseUp:
            input_->MouseButton(step.name, step.op == Op::MouseDown);
            return true;
        case Op::Pointer:
            input_->PointerTo({step.x, step.y});
            return true;
        case Op::PadDown:
        case Op::PadUp:
            if (!input_->PadButton(step.name, step.op == Op::PadDown))
                Fail(step, "no game pad could be plugged in");
            return true;
        case Op::Stick:
            if (!input_->Stick(step.name == "left", {step.x, step.y}))
                Fail(step, "no game pad could be plugged in");
            return true;
        case Op::Click:
        case Op::ClickText:
        case Op::Hold: {
            // One stage a frame, tested from the last to the first: the pointer moves, the button
            // goes down, the button comes up. Hold ends with the button still down, for a later
            // MouseUp step to let go.
            if (clickStage_ == ClickStage::Pressed) {
                if (step.op != Op::Hold) input_->MouseButton("left", false);
                return true;
            }
            if (clickStage_ == ClickStage::Moved) {
                input_->MouseButton("left", true);
                clickStage_ = ClickStage::Pressed;
                return false;
            }
            loom::Vector2 centre;
            // After a failure ended_ is true and closes the step; while the widget is still
            // awaited it is false and the step goes on. The other callers of Settle do the same.
            if (!Settle(step, step.op == Op::ClickText, waited, centre)) return ended_;
            input_->PointerTo(centre);
            clickStage_ = ClickStage::Moved;
            return false;
        }
        case Op::TapUntil: {
            // A finger that taps the widget again and again, as a player
            // fires a weapon that shoots once a press.
            constexpr double kDown = 0.2, kUp = 0.7;
            // Checked before tapping, so a condition that already holds costs no tap. Until the
            // widget is found Settle's limit applies, after that the step's own seconds; both
            // count from the step's start.
            const bool done = Holds(step.condition);
            if (done || (clickStage_ != ClickStage::Find && waited >= step.seconds)) {
                // The step can end in the middle of a tap. Without this the button would stay down
                // into the next step.
                if (clickStage_ == ClickStage::Pressed) input_->MouseButton("left", false);
                if (!done) {
                    std::ostringstream reason;
                    reason << "tapped " << step.seconds << " s until "
                           << loom::input::Describe(step.condition);
                    Fail(step, reason.str());
                }
                return true;
            }
            if (clickStage_ == ClickStage::Find) {
                loom::Vector2 centre;
                if (!Settle(step, false, waited, centre)) return ended_;
                input_->PointerTo(centre);
                clickStage_ = ClickStage::Moved;
                // The first tap goes down in the next frame.
                tapSince_ = Clock::now() -
                            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kUp));
                return false;
            }
            // Both times are minimums, as a change waits for a frame. A cycle takes at least 0.2 +
            // 0.7 = 0.9 s, so 4 seconds of tapping give at most five presses, at 0, 0.9, 1.8, 2.7
            // and 3.6 s.
            const double since = std::chrono::duration<double>(Clock::now() - tapSince_).count();
            if (clickStage_ == ClickStage::Moved && since >= kUp) {
                input_->MouseButton("left", true);
                clickStage_ = ClickStage::Pressed;
                tapSince_ = Clock::now();
            } else if (clickStage_ == ClickStage::Pressed && since >= kDown) {
                input_->MouseButton("left", false);
                clickStage_ = ClickStage::Moved;
                tapSince_ = Clock::now();
            }
            return false;
        }
        case Op::Drag: {
            // Taken at the first widget's centre and carried in even moves,
            // one a frame, to the second's, where it is let go.
            constexpr int kMoves = 12;
            if (clickStage_ == ClickStage::Find) {
                loom::Vector2 centre;
                if (!Settle(step, false, waited, centre)) return ended_;
                loom::ui::UIObject* target = loom::ui::UIDriver(loom::ui::UIRoot::inst()).Find(step.target);
                // The target has to be on stage, but is not held to the rest and tap tests of the
                // first widget. Its centre is read once, so the drag does not follow it if it
                // moves.
                if (!target || !target->onStage()) {
                    Fail(step, "no widget \"" + step.target + "\" to drop on is on stage");
                    return true;
                }
                dragFrom_ = centre;
                dragTo_ = target->globalRect().center();
                input_->PointerTo(centre);
                clickStage_ = ClickStage::Moved;
                return false;
            }
            if (clickStage_ == ClickStage::Moved) {
                input_->MouseButton("left", true);
                clickStage_ = ClickStage::Pressed;
                dragMoves_ = 0;
                return false;
            }
            if (dragMoves_ < kMoves) {
                ++dragMoves_;
                // Move 3 of 12 gives t = 0.25, so a drag from x 100 to x 340 is then at 160. Move
                // 12 gives exactly 1, which puts the pointer on dragTo_ a frame before the button
                // comes up.
                const float t = static_cast<float>(dragMoves_) / kMoves;
                input_->PointerTo(dragFrom_ + (dragTo_ - dragFrom_) * t);
                return false;
            }
            input_->MouseButton("left", false);
            return true;
        }
        case Op::WalkTo:
            return Walk(step, waited);
        case Op::Wait:
            return waited >= step.seconds;
        case Op::WaitFor:
            // Tested before the time, so a condition that comes true in the very last frame still
            // passes.
            if (Holds(step.condition)) return true;
            if (waited >= step.seconds) {
                std::ostringstream reason;
                reason << "waited " << step.seconds << " s for " << loom::input::Describe(step.condition);
                Fail(step, reason.str());
                return true;
            }
            return false;
        case Op::Assert:
            if (!Holds(step.condition)) Fail(step, "expected " + loom::input::Describe(step.condition));
            return true;
        case Op::Screenshot:
            if (phase_ == 0) {
                client_->RequestScreenshot(step.name);
                return false;
            }
            // The picture asked for in the first frame must be reported as written by the second.
            // An empty result, meaning no answer yet, fails the step just as false does.
            if (client_->screenshotResult() != std::optional<bool>(true))
                Fail(step, "the screenshot " + step.name + " could not be written");
            return true;
        case Op::Quit:
            loom::Log::Info("Quillmoor: the script " + path_ + " quits with " + std::to_string(step.status));
            ended_ = true;
            loom::Application::Quit(step.status);
            return true;
    }
    return true;
}

// Asked once a frame until it gives true. At rest means the same rectangle in two frames running,
// so the earliest success is the step's second frame.
bool ScriptRunner::Settle(const ScriptStep& step, bool byText, double waited, loom::Vector2& centre) {
    // A player waits for the widget to show and come to rest, then moves
    // there.
    loom::ui::UIObject* widget = nullptr;
    if (byText) {
        widget = ShownWithText(step.name);
    } else {
        widget = loom::ui::UIDriver(loom::ui::UIRoot::inst()).Find(step.name);
        // Find may return a widget that is not on stage; it is treated as missing, so the step
        // waits for it to show.
        if (widget && !widget->onStage()) widget = nullptr;
    }
    const loom::Rect rect = widget ? widget->globalRect() : loom::Rect();
    centre = rect.center();
    // In a step's first frame clickRect_ still belongs to an earlier step. Without the phase_
    // test, a second click on the same widget would count as settled from that old rectangle.
    const bool settled = widget && phase_ > 0 && rect == clickRect_;
    clickRect_ = rect;
    // A widget at rest but covered does not pass. The step keeps waiting, which gives a closing
    // popup time to go away.
    if (settled && Reaches(widget, centre)) return true;
    if (waited >= loom::input::InputScript::kDefaultWait) {
        const std::string what = (byText ? "showing \"" : "\"") + step.name + "\"";
        // The reasons run from missing through moving to covered, so the report names the first
        // thing that stood in the way in this last frame.
        if (!widget)
            Fail(step, "no widget " + what + " is on stage");
        else if (!settled)
            Fail(step, "the widget " + what + " does not come to rest");
        else
            Fail(step, "a tap on the widget " + what + " lands on " +
                           NameOf(loom::ui::UIRoot::inst()->HitTest(centre)));
    }
    return false;
}

bool ScriptRunner::Walk(const ScriptStep& step, double waited) {
    // Steered as a player steers: the movement keys towards the point, each
    // let go once its axis is near enough, all of them once there. A thing
    // named is walked to where it stands now, round the walls between, as a
    // player who sees it on the screen walks there, and up to it: a thing
    // with an area to stand in (a portal's zone) until the character stands
    // in it, wherever others already stand; a thing with a body within a
    // step of it.
    constexpr float kAxis = 0.15f;
    // A bare point has to be met more closely than a body, whose own size keeps the character off
    // its centre. Being 0.15 off on both axes gives a squared distance of 0.045, inside 0.3
    // squared = 0.09, so the keys are not let go short of a bare point.
    const float kArrived = step.name.empty() ? 0.3f : 1.0f;
    const std::optional<loom::Vector2> at = PlayerPlace();
    std::optional<loom::Vector3> thing;
    std::optional<loom::Vector2> goal;
    std::vector<const loom::physics::Collider2D*> areas;
    if (step.name.empty()) {
        goal = loom::Vector2{step.x, step.y};
    } else if (const loom::GameObject* named = Thing(step.name)) {
        thing = named->transform()->position();
        goal = loom::Vector2{thing->x, thing->y};
        areas = AreasOf(*named);
    }
    // The keys wanted in this frame. The set stays empty on arrival, and also while there is no
    // character or no such thing; held keys are then let go and the step waits, as either may
    // still appear.
    std::set<std::string> keys;
    bool arrived = false;
    if (at && goal) {
        loom::Vector2 d{goal->x - at->x, goal->y - at->y};
        if (areas.empty())
            arrived = d.x * d.x + d.y * d.y <= kArrived * kArrived;
        else
            arrived = std::any_of(areas.begin(), areas.end(), [&](const loom::physics::Collider2D* area) {
                return area->OverlapPoint(*at);
            });
        // The way is searched from where the character and the thing stand,
        // at their own heights, as the map's grid places them.
        const Agents::Agent* agent = Agents::PlayerManager::Instance()->LocalPlayer.Get();
        // The route replaces the straight direction with the one to its next point. When it has
        // none to give, d still points straight at the thing.
        if (!arrived && thing && agent)
            if (const std::optional<loom::Vector3> next =
                    route_.NextStep(agent->transform()->position(), *thing))
                d = {next->x - at->x, next->y - at->y};
        if (!arrived) {
            if (d.x > kAxis) keys.insert("d");
            if (d.x < -kAxis) keys.insert("a");
            if (d.y > kAxis) keys.insert("w");
            if (d.y < -kAxis) keys.insert("s");
        }
    }
    // Arriving in the frame in which the time runs out counts as arriving. When late, the emptied
    // set makes the loop below let go of the held keys before the step fails.
    const bool late = !arrived && waited >= step.seconds;
    if (late) keys.clear();
    // Only the difference from the last frame is sent. With "d" and "w" held and only "d" wanted,
    // "w" comes up and "d" is left alone.
    for (auto it = walking_.begin(); it != walking_.end();) {
        if (keys.count(*it)) {
            ++it;
            continue;
        }
        input_->Key(*it, false);
        it = walking_.erase(it);
    }
    // insert reports whether the key is new to walking_, so a key already held is not pressed
    // again.
    for (const auto& key : keys)
        if (walking_.insert(key).second) input_->Key(key, true);
    if (late) {
        std::ostringstream reason;
        reason << "walked " << step.seconds << " s towards ";
        if (step.name.empty())
            reason << step.x << ", " << step.y;
        else if (goal)
            reason << "\"" << step.name << "\" at " << Place(*goal) << " (" << route_.Told() << ")";
        else
            reason << "\"" << step.name << "\", which is nowhere in the world,";
        reason << " and "
               << (at ? "stands at " + Place(*at) : std::string("no player's character is in the world"));
        Fail(step, reason.str());
    }
    return arrived || late;
}

// HasInstance is asked first, so Instance is not called while there is no manager. Walk relies on
// this too: it uses the manager only after a place was found.
std::optional<loom::Vector2> ScriptRunner::PlayerPlace() const {
    if (!Agents::PlayerManager::HasInstance()) return std::nullopt;
    const Agents::Agent* agent = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    if (!agent) return std::nullopt;
    const loom::Vector3 p = agent->transform()->position();
    return loom::Vector2{p.x, p.y};
}

// Needs engine_, so it can be used once Start has run. Walk looks the thing up afresh in each
// frame and so keeps no pointer to one that may be destroyed. If two scenes hold the name, the
// earlier scene's thing is taken.
const loom::GameObject* ScriptRunner::Thing(const std::string& name) const {
    for (loom::Scene* scene : engine_->scenes().LoadedScenes())
        if (const loom::GameObject* thing = scene->FindByName(name)) return thing;
    return nullptr;
}

// Disabled triggers are left out. A thing whose triggers are all off is then walked to like a
// plain body, to within 1 unit of its position.
std::vector<const loom::physics::Collider2D*> ScriptRunner::AreasOf(const loom::GameObject& thing) {
    std::vector<const loom::physics::Collider2D*> areas;
    for (const loom::physics::Collider2D* collider :
         thing.GetComponentsInChildren<loom::physics::Collider2D>())
        if (collider->isTrigger() && collider->enabled()) areas.push_back(collider);
    return areas;
}

// Views drawn later lie on top, so the order is read backwards. With "OK" on a page and on the
// popup over it, the popup's is found.
loom::ui::UIObject* ScriptRunner::ShownWithText(const std::string& text) const {
    auto* root = loom::ui::UIRoot::inst();
    auto order = root->DrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* found = FindShown(*it, text)) return found;
    return nullptr;
}

// Without a view manager no screen counts as open, so a plain Screen condition fails and a negated
// one holds.
bool ScriptRunner::Holds(const ScriptCondition& c) const {
    bool holds = false;
    switch (c.kind) {
        case Kind::Screen:
            if (auto* views = UIService::viewManager()) {
                for (EViewLogicID id : views->openedViewLogicIDs())
                    if (ToString(id) == c.subject) holds = true;
            }
            break;
        case Kind::Shown:
            holds = loom::ui::UIDriver(loom::ui::UIRoot::inst()).IsShown(c.subject);
            break;
        case Kind::Text:
            holds = ShownWithText(c.subject) != nullptr;
            break;
        case Kind::Event:
            holds = EventSeen(c.subject);
            break;
        case Kind::Log:
            holds = log_->Seen(c.subject);
            break;
    }
    // Flips the answer for a negated condition. Log texts and events stay seen once they were, so
    // waiting for the negation of one already seen runs out its time.
    return holds != c.negated;
}

std::string ScriptRunner::OpenScreens() const {
    std::string out;
    if (auto* views = UIService::viewManager()) {
        for (EViewLogicID id : views->openedViewLogicIDs()) out += (out.empty() ? "" : ", ") + ToString(id);
    }
    return out.empty() ? "none" : out;
}

// Does not leave the step by itself: the caller still returns, and Frame stops at ended_.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Built from the script's stem alone, so "scripts/shop.txt" gives shop-failure.png in the
    // working directory. The error_code overload reports through ec instead of throwing.
    const fs::path shot = fs::absolute(fs::path(path_).stem().string() + "-failure.png", ec);
    client_->RequestScreenshot(shot.string());
    // The widget tree of that frame beside the picture: the paths, texts
    // and places a fixed script needs.
    const fs::path tree = fs::absolute(fs::path(path_).stem().string() + "-failure-ui.txt", ec);
    std::ofstream(tree) << loom::ui::UIDriver(loom::ui::UIRoot::inst()).Dump();
    std::ostringstream report;
    report << "Quillmoor: the script " << path_ << " failed at line " << step.line << ": " << reason << "\n"
           << "open screens: " << OpenScreens() << "\n";
    if (const auto at = PlayerPlace()) report << "the player's character stands at " << Place(*at) << "\n";
    report << "the last " << ScriptLog::kKept << " log lines:\n"
           << log_->Last() << "screenshot: " << shot.string() << "\nwidget tree: " << tree.string();
    // Logged after Last was read, so the report does not hold itself among the last lines.
    loom::Log::Error(report.str());
    ended_ = true;
    loom::Application::Quit(1);
}

}  // namespace Quillmoor::App
