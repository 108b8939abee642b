/*
 * Drives an input system with the player's action asset and checks the callbacks that come out.
 * The fixture loads the asset, records started, performed and canceled callbacks as text, and
 * steps time by hand; a test queues control values, runs a frame and compares the text. Queued
 * values reach the actions at an update, while enabling, disabling and rebinding can report at
 * once, without a frame. The last test does without the fixture: it feeds faulty JSON to the
 * loader and looks for the reason in the error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"
#include "platform/input/RebindingOperation.h"
#include "platform/input/ScriptedDevice.h"

namespace loom::input {
namespace {

using Log_ = std::vector<std::string>;

// An unreadable file gives an empty string and no error here; SetUp relies on the loader to refuse
// it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two decimals hide float rounding in the comparisons: a diagonal of 0.7071 on each axis reads
// (0.71,0.71).
std::string Format(Vector2 v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.2f,%.2f)", v.x, v.y);
    return buffer;
}

class InputTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the asset
    // and the actions below without checking them for null.
    void SetUp() override {
        keyboard = system.AddDevice("Keyboard");
        mouse = system.AddDevice("Mouse");
        gamepad = system.AddDevice("Gamepad");
        touch = system.AddDevice("Touchscreen");
        std::string error;
        asset = InputActionAsset::FromJson(system, ReadFile(QUILLMOOR_TEST_DATA "/player_actions.json"),
                                           "player_actions.json", &error);
        ASSERT_NE(asset, nullptr) << error;
        // Only these actions are recorded. A test that expects callbacks from another action has
        // to call Record on it, as the pinch part does with Zoom.
        for (const char* name :
             {"Move", "MouseAimPosition", "Shoot", "Dash", "Toolbar_2", "UseItem", "MapZoom"}) {
            InputAction* a = asset->FindAction(name, true);
            ASSERT_NE(a, nullptr) << name;
            Record(*a);
        }
    }

    // All values are read as a Vector2, so a button or a single axis shows up in x with y at zero:
    // a full press reads (1.00,0.00). The started and canceled lines carry no value.
    void Record(InputAction& a) {
        a.started.Connect(
            [this](const CallbackContext& c) { calls.push_back(c.action->name() + " started"); });
        a.performed.Connect([this](const CallbackContext& c) {
            calls.push_back(c.action->name() + " performed " + Format(c.ReadValue<Vector2>()));
        });
        a.canceled.Connect(
            [this](const CallbackContext& c) { calls.push_back(c.action->name() + " canceled"); });
    }

    // One input update `dt` seconds after the last.
    void Frame(double dt = 1.0 / 60.0) {
        // The time moves before the update, so the first frame of a test runs at dt and not at 0.
        now += dt;
        system.Update(now);
    }
    // Swapping hands the record over and empties it in one go, so each check sees just the
    // callbacks since the last Take.
    Log_ Take() {
        Log_ out;
        out.swap(calls);
        return out;
    }
    // The name must exist in the asset, as the result of the lookup is dereferenced unchecked.
    InputAction& action(const char* name) { return *asset->FindAction(name); }

    // Declared before the asset and the script because members are destroyed in reverse order: the
    // script's destructor still calls into the system to remove itself as a source.
    InputSystem system;
    InputDevice* keyboard = nullptr;
    InputDevice* mouse = nullptr;
    InputDevice* gamepad = nullptr;
    InputDevice* touch = nullptr;
    std::unique_ptr<InputActionAsset> asset;
    ScriptedDevice script{system};
    double now = 0.0;
    Log_ calls;
};

TEST_F(InputTest, ScriptedWasdHoldAndRebindingThroughTheFrameLoop) {
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    system.AttachTo(engine);
    asset->Enable();
    // Drops whatever enabling has reported, so the record starts with the scripted keys.
    Take();
    // Frames of 0.1 s: the update of frame n sees time 0.1 n.
    script.At(0.1)
        .Press("<Keyboard>/w")
        .At(0.2)
        .Press("<Keyboard>/d")
        .At(0.3)
        .Release("<Keyboard>/w")
        .At(0.4)
        .Release("<Keyboard>/d")
        .At(0.5)
        .Press("<Keyboard>/2")
        .At(1.0)
        .Release("<Keyboard>/2");
    // Eleven frames run to 1.1 s, so the release set for 1.0 s still falls inside the run if
    // summing 0.1 leaves the tenth frame a hair short of it.
    engine.RunFrames(11, 0.1);
    // W and D together are scaled to length 1, which makes each axis 0.71. Move reports every
    // change as performed, its return to zero included, with no started or canceled lines. The 2
    // key is down from 0.5 s to 1.0 s, longer than the 0.4 s hold, so UseItem gets to perform
    // before the release.
    EXPECT_EQ(Take(), (Log_{"Move performed (0.00,1.00)", "Move performed (0.71,0.71)",
                            "Move performed (1.00,0.00)", "Move performed (0.00,0.00)",
                            // The number key: the toolbar at once, the use-item hold after 0.4 s.
                            "Toolbar_2 started", "Toolbar_2 performed (1.00,0.00)", "UseItem started",
                            "UseItem performed (1.00,0.00)", "Toolbar_2 canceled", "UseItem canceled"}));

    // Rebind the "up" part of WASD to the up arrow.
    InputAction& move = action("Move");
    // Binding 0 is the composite itself and its parts come after it, so 1 is "up". The assert
    // stops the test if the asset's bindings are reordered.
    ASSERT_TRUE(move.binding(1).isPartOfComposite);
    std::vector<InputActionChange> changes;
    // Counts only changes to the map that holds Move, so the size check further down means that
    // one rebinding raised one notification.
    system.onActionChange.Connect([&](const InputActionChangeTarget& t, InputActionChange c) {
        if (c == InputActionChange::BoundControlsChanged && t.map == &move.actionMap()) changes.push_back(c);
    });
    move.Disable();
    auto op = move.PerformInteractiveRebinding(1);
    bool completed = false;
    op->WithControlsExcluding("<Pointer>/position").OnComplete([&](RebindingOperation& o) {
        completed = true;
        o.Dispose();
        op.reset();  // the owner lets go inside the callback
    });
    // Nothing in this test set the type; PerformInteractiveRebinding chose it for the part.
    EXPECT_EQ(op->expectedControlType(), "Button");
    op->Start();
    // Both moves are far over the threshold, so it is the other checks that must turn them down:
    // the exclusion for the position, and for the delta its type, as a two-axis control or the
    // axis of one can't serve as a button.
    script.Set("<Mouse>/position", Vector2{300, 200}).Set("<Mouse>/delta", Vector2{40, 0});
    engine.RunFrames(1, 0.1);
    EXPECT_FALSE(completed);  // the pointer is excluded, its movement is no button
    script.Press("<Keyboard>/upArrow");
    engine.RunFrames(1, 0.1);
    ASSERT_TRUE(completed);
    EXPECT_EQ(move.binding(1).effectivePath(), "<Keyboard>/upArrow");
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(move.GetBindingDisplayString(0), "Up Arrow/S/A/D");

    move.Enable();
    // The arrow key is still down from the rebinding. Releasing it and dropping what that reports
    // makes the later press a fresh change.
    script.Release("<Keyboard>/upArrow");
    engine.RunFrames(1, 0.1);
    Take();
    script.Press("<Keyboard>/w");
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(Take().empty());  // w no longer moves
    script.Press("<Keyboard>/upArrow");
    engine.RunFrames(1, 0.1);
    EXPECT_EQ(Take(), (Log_{"Move performed (0.00,1.00)"}));
    // The engine is a local and is destroyed before the fixture's system, so the system has to let
    // go of it here.
    system.Detach();
}

TEST_F(InputTest, ButtonsPerformOncePerPressAndHoldsNeedTheirTime) {
    asset->Enable();
    Take();
    // QueueValue returns false when it finds no control for the path, so the assert also catches a
    // misspelt key.
    ASSERT_TRUE(system.QueueValue("<Keyboard>/space", 1.0f));
    Frame();
    Frame();
    Frame();                                    // held: nothing new
    // A new device in the middle of a press must add neither a canceled nor a second started line;
    // the single Take below covers the press, the new pad and the release.
    system.AddDevice("Gamepad", "second pad");  // re-resolves; the press goes on
    system.QueueValue("<Keyboard>/space", 0.0f);
    Frame();
    EXPECT_EQ(Take(), (Log_{"Dash started", "Dash performed (1.00,0.00)", "Dash canceled"}));
    // Rebinding the control that drives a running action ends it.
    system.QueueValue("<Keyboard>/space", 1.0f);
    Frame();
    // The key is still down and no frame runs before the Take, so the canceled line has to come
    // from the override itself.
    action("Dash").ApplyBindingOverride(0, "<Keyboard>/k");
    EXPECT_EQ(Take(), (Log_{"Dash started", "Dash performed (1.00,0.00)", "Dash canceled"}));
    // Puts the asset's binding back and lets the key go, so the next part begins with nothing
    // held.
    action("Dash").RemoveBindingOverride(0);
    system.QueueValue("<Keyboard>/space", 0.0f);
    Frame();

    // A tap shorter than the hold time starts and cancels the hold.
    system.QueueValue("<Keyboard>/2", 1.0f);
    // The key is down for 0.1 s of the 0.4 s hold. Toolbar_2 shares the key but has no hold, so it
    // performs while UseItem only starts and cancels.
    Frame(0.1);
    system.QueueValue("<Keyboard>/2", 0.0f);
    Frame(0.1);
    EXPECT_EQ(Take(), (Log_{"Toolbar_2 started", "Toolbar_2 performed (1.00,0.00)", "UseItem started",
                            "Toolbar_2 canceled", "UseItem canceled"}));
    // The binding without a hold performs at once; two bound controls
    // cancel only when both are released.
    system.QueueValue("<Keyboard>/h", 1.0f);
    Frame();
    // The pad's press is queued ahead of the release of h, so one of the two controls is down at
    // every point of the update and the action carries on without a break.
    system.QueueValue("<Gamepad>/dpad/right", 1.0f);
    system.QueueValue("<Keyboard>/h", 0.0f);
    Frame();
    EXPECT_TRUE(action("UseItem").IsPressed());
    system.QueueValue("<Gamepad>/dpad/right", 0.0f);
    Frame();
    EXPECT_EQ(Take(), (Log_{"UseItem started", "UseItem performed (1.00,0.00)", "UseItem canceled"}));
}

TEST_F(InputTest, ValuesInitialStateModifiersAndEnabling) {
    system.QueueValue("<Mouse>/position", Vector2{640, 360});
    Frame();
    action("MouseAimPosition").Enable();  // reports the pointer at once
    EXPECT_EQ(Take(), (Log_{"MouseAimPosition started", "MouseAimPosition performed (640.00,360.00)"}));
    // The action is already under way, so a new position adds a performed line but no second
    // started.
    system.QueueValue("<Mouse>/position", Vector2{641, 360});
    Frame();
    EXPECT_EQ(Take(), (Log_{"MouseAimPosition performed (641.00,360.00)"}));
    EXPECT_FLOAT_EQ(action("MouseAimPosition").ReadValue<Vector2>().x, 641.0f);

    // Scroll falls back to zero at the next update.
    action("MapZoom").Enable();
    system.QueueValue("<Mouse>/scroll/y", 120.0f);
    Frame();
    Frame();
    EXPECT_EQ(Take(), (Log_{"MapZoom started", "MapZoom performed (120.00,0.00)", "MapZoom canceled"}));
    // The pinch composite: the scroll counts only while both touches move
    // vertically.
    action("MapZoom").Disable();
    std::string error;
    // The composite's row comes first and its parts follow, since the loader refuses a part that
    // has no composite before it. The parts are matched by name: two modifiers and the binding
    // whose value is passed on.
    auto pinch = InputActionAsset::FromJson(system, R"({"name": "Pinch", "maps": [{"name": "Map",
        "id": "00000000-0000-4000-8000-000000000001",
        "actions": [{"name": "Zoom", "type": "Value", "id": "00000000-0000-4000-8000-000000000002",
                     "expectedControlType": "Axis"}],
        "bindings": [
          {"id": "00000000-0000-4000-8000-000000000003", "name": "Pinch", "path": "TwoModifiers", "action": "Zoom", "isComposite": true},
          {"id": "00000000-0000-4000-8000-000000000004", "name": "modifier1", "path": "<Touchscreen>/touch0/delta/y", "action": "Zoom", "isPartOfComposite": true},
          {"id": "00000000-0000-4000-8000-000000000005", "name": "modifier2", "path": "<Touchscreen>/touch1/delta/y", "action": "Zoom", "isPartOfComposite": true},
          {"id": "00000000-0000-4000-8000-000000000006", "name": "binding", "path": "<Mouse>/scroll/y", "action": "Zoom", "isPartOfComposite": true}]}]})",
                                            "pinch.json", &error);
    ASSERT_NE(pinch, nullptr) << error;
    // SetUp knows nothing of this second asset, so Zoom is recorded here, before Enable, to catch
    // its first callback.
    Record(*pinch->FindAction("Map/Zoom"));
    pinch->Enable();
    // Only the first touch moves, so one modifier is missing and the scroll of 60 must go unheard.
    system.QueueValue("<Touchscreen>/touch0/delta/y", 3.0f);
    system.QueueValue("<Mouse>/scroll/y", 60.0f);
    Frame();
    EXPECT_TRUE(Take().empty());
    system.QueueValue("<Touchscreen>/touch0/delta/y", 3.0f);
    // A delta of -2 counts as movement just as 3 does. The modifiers only open the way; the value
    // reported is the scroll's own 60.
    system.QueueValue("<Touchscreen>/touch1/delta/y", -2.0f);
    system.QueueValue("<Mouse>/scroll/y", 60.0f);
    Frame();
    EXPECT_EQ(Take(), (Log_{"Zoom started", "Zoom performed (60.00,0.00)"}));
    Frame();
    EXPECT_EQ(Take(), (Log_{"Zoom canceled"}));

    // Disabling a held action cancels it; a disabled action hears nothing.
    action("Shoot").Enable();
    system.QueueValue("<Mouse>/leftButton", 1.0f);
    Frame();
    // MouseAimPosition has been enabled and running since the top of this test, so it is canceled
    // along with Shoot. The release and the space press queued afterwards must add nothing.
    asset->Disable();
    system.QueueValue("<Mouse>/leftButton", 0.0f);
    system.QueueValue("<Keyboard>/space", 1.0f);
    Frame();
    EXPECT_FALSE(asset->enabled());
    EXPECT_EQ(Take(), (Log_{"Shoot started", "Shoot performed (1.00,0.00)", "MouseAimPosition canceled",
                            "Shoot canceled"}));
}
TEST_F(InputTest, DisplayStringsFollowOptionsAndOverrides) {
    InputAction& shoot = action("Shoot");
    InputAction& use = action("UseItem");
    // Each row asks for the text of one binding under one option. The pairs show what an option
    // changes: "LMB" becomes "Left Button" without short names, and "Hold 2" becomes "2" without
    // interactions.
    struct Case {
        InputAction* action;
        size_t binding;
        unsigned options;
        const char* text;
    } cases[] = {
        {&action("Move"), 0, DisplayStringDefault, "W/S/A/D"},
        {&shoot, 0, DisplayStringDefault, "LMB"},
        {&shoot, 0, DontUseShortDisplayNames, "Left Button"},
        {&shoot, 1, DontOmitDevice, "Gamepad RB"},
        {&use, 0, DisplayStringDefault, "Hold 2"},
        {&use, 0, DontIncludeInteractions, "2"},
        {&action("Dash"), 1, DisplayStringDefault, "D-Pad Down"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.action->GetBindingDisplayString(c.binding, c.options), c.text) << c.text;

    ASSERT_TRUE(shoot.ApplyBindingOverride(0, "<Keyboard>/space"));
    EXPECT_EQ(shoot.GetBindingDisplayString(0), "Space");
    EXPECT_EQ(shoot.GetBindingDisplayString(0, IgnoreBindingOverrides), "LMB");
    // Takes in the errors that the two refused overrides log. A refusal must leave the earlier
    // override in place, so the effective path is still the space key until the override is
    // removed.
    ScopedLogCapture log;
    EXPECT_FALSE(shoot.ApplyBindingOverride(0, "<Keyboard>/nokey"));
    EXPECT_FALSE(shoot.ApplyBindingOverride(0, "/etc/passwd"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no such control"));
    EXPECT_EQ(shoot.binding(0).effectivePath(), "<Keyboard>/space");
    shoot.RemoveBindingOverride(0);
    EXPECT_EQ(shoot.binding(0).effectivePath(), "<Mouse>/leftButton");
}

TEST_F(InputTest, RebindingCancelsOnRequestAndHonoursTheExpectedType) {
    InputAction& shoot = action("Shoot");
    int cancels = 0, completes = 0;
    auto op = shoot.PerformInteractiveRebinding(0);
    op->WithCancelingThrough("<Keyboard>/escape")
        .OnCancel([&](RebindingOperation&) { ++cancels; })
        .OnComplete([&](RebindingOperation&) { ++completes; });
    EXPECT_EQ(op->expectedControlType(), "Button");
    op->Start();
    // Queued ahead of escape in the same update, so a delta taken by mistake would complete the
    // operation before escape could cancel it.
    system.QueueValue("<Mouse>/delta", Vector2{0, 120});  // a Vector2, and its axes are no keys
    system.QueueValue("<Keyboard>/escape", 1.0f);
    Frame();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(shoot.binding(0).hasOverride());

    op = shoot.PerformInteractiveRebinding(0);
    op->OnComplete([&](RebindingOperation&) { ++completes; });
    op->Start();
    // Escape is still down from the first operation. Its release has magnitude 0 and the trigger
    // reaches 0.2, both short of the 0.5 an operation starts with, so neither is taken as the new
    // binding.
    system.QueueValue("<Keyboard>/escape", 0.0f);
    system.QueueValue("<Gamepad>/rightTrigger", 0.2f);  // below the threshold
    Frame();
    EXPECT_EQ(completes, 0);
    system.QueueValue("<Gamepad>/buttonSouth", 1.0f);
    Frame();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(shoot.binding(0).effectivePath(), "<Gamepad>/buttonSouth");

    // Disposing stops listening without calling back.
    op = shoot.PerformInteractiveRebinding(0);
    op->OnComplete([&](RebindingOperation&) { ++completes; }).Start();
    op->Dispose();
    // A full key press that a listening operation would accept; the count staying at 1 shows that
    // this one no longer hears it.
    system.QueueValue("<Keyboard>/k", 1.0f);
    Frame();
    EXPECT_EQ(completes, 1);
}

TEST_F(InputTest, ControlSchemesAndBindingMasks) {
    const InputControlScheme* km = asset->FindControlScheme("MouseAndKeyboard");
    const InputControlScheme* pad = asset->FindControlScheme("GamePad/Mobile");
    ASSERT_TRUE(km && pad);
    EXPECT_TRUE(km->SupportsDevices({keyboard, mouse}));
    EXPECT_FALSE(km->SupportsDevices({keyboard, gamepad}));
    // The pad's scheme is met by no devices at all, so it can't require one.
    EXPECT_TRUE(pad->SupportsDevices({}));

    // The mask leaves only bindings in the pad's group in force: w, though bound to Move, does
    // nothing, while the left stick drives it.
    asset->SetBindingMask(pad->bindingGroup);
    action("Move").Enable();
    system.QueueValue("<Keyboard>/w", 1.0f);
    Frame();
    EXPECT_TRUE(Take().empty());
    system.QueueValue("<Gamepad>/leftStick", Vector2{0, -1});
    Frame();
    EXPECT_EQ(Take(), (Log_{"Move performed (0.00,-1.00)"}));

    // A device that goes away releases what it held.
    system.RemoveDevice(gamepad);
    EXPECT_EQ(Take(), (Log_{"Move performed (0.00,0.00)"}));
    // The composite is binding 0 and its four parts are 1 to 4, which makes 5 the first binding
    // after WASD.
    EXPECT_TRUE(action("Move").ControlsOf(5).empty());
}

struct BadAsset {
    const char* change;  // replaced into the valid document below
    // A fragment to look for in the message, not the whole of it.
    const char* error;
};

TEST(InputActionAssetContent, BadDocumentsAreRefusedWithTheFaultNamed) {
    // BINDINGS is a marker and not JSON: the document parses only after its 8 characters are
    // replaced by a binding row.
    const std::string valid =
        R"j({"name": "A", "maps": [{"name": "M", "id": "00000000-0000-4000-8000-000000000001",
        "actions": [{"name": "Jump", "type": "Button", "id": "00000000-0000-4000-8000-000000000002", "expectedControlType": "Button"}],
        "bindings": [BINDINGS]}]})j";
    const std::string ok =
        R"j({"id": "00000000-0000-4000-8000-000000000003", "path": "<Keyboard>/space", "action": "Jump"})j";
    // The raw strings need the j delimiter because the hold row contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    const BadAsset cases[] = {
        {R"j({"id": "nope", "path": "<Keyboard>/space", "action": "Jump"})j", "needs a GUID id"},
        {R"j({"id": "00000000-0000-4000-8000-000000000002", "path": "<Keyboard>/space", "action": "Jump"})j",
         "repeats the id"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "path": "<Keyboard>/warp", "action": "Jump"})j",
         "names no known control"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "path": "<Gamepad>/leftStick", "action": "Jump"})j",
         "a Vector2 control does not fit Jump"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "path": "<Keyboard>/space", "action": "Fly"})j",
         "missing action \"Fly\""},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "path": "<Keyboard>/space", "action": "Jump", "interactions": "Tap"})j",
         "unknown interaction"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "path": "<Keyboard>/space", "action": "Jump", "interactions": "Hold(duration=-1)"})j",
         "needs a hold duration"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "name": "up", "path": "<Keyboard>/w", "action": "Jump", "isPartOfComposite": true})j",
         "composite part without its composite"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "name": "WASD", "path": "2DVector", "action": "Jump", "isComposite": true})j",
         "does not fit an action expecting Button"},
        {R"j({"id": "00000000-0000-4000-8000-000000000003", "path": 7, "action": "Jump"})j",
         "must be a string"},
    };
    // The test adds no devices to this system, and the good document has to load all the same.
    InputSystem system;
    std::string error;
    std::string good = valid;
    good.replace(good.find("BINDINGS"), 8, ok);
    // The good document must load first, or the refusals below could stem from a fault in the text
    // around the bindings.
    EXPECT_NE(InputActionAsset::FromJson(system, good, "a.json", &error), nullptr) << error;
    for (const auto& c : cases) {
        std::string doc = valid;
        doc.replace(doc.find("BINDINGS"), 8, c.change);
        // All cases share one string, so it is cleared to keep an earlier message from passing for
        // this one.
        error.clear();
        EXPECT_EQ(InputActionAsset::FromJson(system, doc, "bundle/actions.json", &error), nullptr)
            << c.change;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to begin with the file name passed in.
        EXPECT_EQ(error.rfind("bundle/actions.json", 0), 0u) << error;
    }
    EXPECT_EQ(InputActionAsset::FromJson(system, "{", "x.json", &error), nullptr);
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);

    auto asset = InputActionAsset::FromJson(system, good, "a.json", &error);
    ScopedLogCapture log;
    EXPECT_EQ(asset->FindAction("Fly", true), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Cannot find action 'Fly'"));
    // An action can also be found with its map's name in front.
    EXPECT_NE(asset->FindAction("M/Jump"), nullptr);
}

}  // namespace
}  // namespace loom::input
