// The shipped input-action asset: its actions, schemes and default bindings,
// and rebinding that refuses a control another action already uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include "agents/player/InputActionBased.h"
#include "agents/player/InputActionManager.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/RebindScript.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputBinding.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedDevice.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::input::InputAction;

// Copies the file through its stream buffer, from a source directory fixed at build time. A file
// that can't be opened gives an empty string rather than an error here; the caller finds out from
// what the parse returns.
std::string ShippedAsset() {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Input/InputActionBased.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct InputAsset : ::testing::Test {
    void SetUp() override {
        for (const char* d : {"Keyboard", "Mouse", "Gamepad", "Touchscreen"}) system.AddDevice(d);
        std::string error;
        actions = InputActionBased::FromJson(system, ShippedAsset(), "InputActionBased.json", &error);
        ASSERT_NE(actions, nullptr) << error;
        actions->PlayerActions().Enable();
    }
    void Frame() {
        now += 1.0 / 60.0;
        system.Update(now);
    }
    // The effective paths of an action's bindings of one group, in order
    // (composite parts included, heads left out).
    std::vector<std::string> Paths(const char* action, const std::string& group) {
        // The action must exist, since the lookup is dereferenced at once. No binding in the group
        // gives an empty list, which the table below uses to state that a scheme leaves the action
        // unbound.
        std::vector<std::string> out;
        const InputAction& a = *actions->Action(action);
        for (size_t i = 0; i < a.bindingCount(); ++i) {
            const auto& b = a.binding(i);
            // A composite head stands for its parts, so letting it through could put a fifth entry
            // beside the four keys of Move. A binding can belong to several groups, hence the
            // search.
            if (!b.isComposite && std::find(b.groups.begin(), b.groups.end(), group) != b.groups.end())
                out.push_back(b.effectivePath());
        }
        return out;
    }

    loom::input::InputSystem system;
    loom::input::ScriptedDevice script{system};
    std::unique_ptr<InputActionBased> actions;
    double now = 0.0;
};

TEST_F(InputAsset, HoldsTheMapTheSchemesAndTheDefaultBindings) {
    EXPECT_EQ(actions->asset().name(), "InputActionBased");
    // The table and the UseItem check name 19 actions; the exact count is what notices one added
    // or dropped among the rest.
    EXPECT_EQ(actions->PlayerActions().actions().size(), 27u);
    EXPECT_NE(actions->asset().FindControlScheme("MouseAndKeyboard"), nullptr);
    EXPECT_NE(actions->asset().FindControlScheme("GamePad/Mobile"), nullptr);

    using V = std::vector<std::string>;
    const std::string KM = "MouseAndKeyboard", GM = "GamePad/Mobile";
    struct Row {
        const char* action;
        V keyboardMouse;
        V padTouch;
    };
    // Default bindings may share a control: the left mouse button serves Shoot and MapMoveToggle,
    // and the E key serves ChangeWeapon and Revive. The refusal tested further down applies to
    // rebinding, not to this table. Order inside a list counts, since whole vectors are compared.
    const Row rows[] = {
        {"Move", {"<Keyboard>/w", "<Keyboard>/s", "<Keyboard>/a", "<Keyboard>/d"}, {"<Gamepad>/leftStick"}},
        {"MouseAimPosition", {"<Mouse>/position"}, {}},
        {"JoystickAimDirection", {}, {"<Gamepad>/rightStick"}},
        {"Shoot", {"<Mouse>/leftButton"}, {"<Gamepad>/rightShoulder"}},
        {"Dash", {"<Keyboard>/space"}, {"<Gamepad>/dpad/down"}},
        {"Collect", {"<Mouse>/rightButton"}, {"<Gamepad>/dpad/up"}},
        {"Pause", {"<Keyboard>/escape"}, {"<Gamepad>/start"}},
        {"ChangeWeapon", {"<Keyboard>/e"}, {}},
        {"MapToggle", {"<Keyboard>/tab"}, {"<Gamepad>/select"}},
        {"MapMove", {"<Mouse>/delta"}, {"<Touchscreen>/delta"}},
        {"MapMoveToggle", {"<Mouse>/leftButton"}, {"<Touchscreen>/press"}},
        {"Interact", {"<Keyboard>/f"}, {"<Gamepad>/leftStickPress"}},
        {"Backpack", {"<Keyboard>/i"}, {"<Gamepad>/leftShoulder"}},
        {"Toolbar_3", {"<Keyboard>/3"}, {}},
        {"LeftShift", {"<Keyboard>/leftShift"}, {}},
        {"Revive", {"<Keyboard>/e"}, {}},
        {"ViewPing", {"<Keyboard>/ctrl"}, {}},
        {"Emote", {"<Keyboard>/t"}, {"<Gamepad>/dpad/left"}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Paths(r.action, KM), r.keyboardMouse) << r.action;
        EXPECT_EQ(Paths(r.action, GM), r.padTouch) << r.action;
    }
    // The number keys act on their slot at once and on use item when held.
    const V useItem = Paths("UseItem", KM);
    ASSERT_EQ(useItem.size(), 9u);
    EXPECT_EQ(useItem.front(), "<Keyboard>/1");
    EXPECT_EQ(useItem.back(), "<Keyboard>/h");
    EXPECT_EQ(actions->Action("UseItem")->binding(0).interactions, "Hold");
}

TEST_F(InputAsset, AnAssetWithoutOneOfTheActionsIsRefused) {
    std::string json = ShippedAsset();
    const std::string name = "\"name\": \"Emote\"";
    // If the searched text were absent, replace would throw out_of_range at npos, so a change of
    // spacing in the asset can't leave this test running on an unchanged file. In the loop below,
    // 17 is the length of the matched text with its quotes, and the loop ends because the new text
    // no longer matches.
    json.replace(json.find(name), name.size(), "\"name\": \"Wave\"");
    // Bindings still name the old action; rename those too.
    for (size_t at; (at = json.find("\"action\": \"Emote\"")) != std::string::npos;)
        json.replace(at, 17, "\"action\": \"Wave\"");
    std::string error;
    EXPECT_EQ(InputActionBased::FromJson(system, json, "broken.json", &error), nullptr);
    EXPECT_NE(error.find("Emote"), std::string::npos) << error;
}

TEST_F(InputAsset, RebindingToAnotherActionsControlIsUndoneAndAskedAgain) {
    InputAction& shoot = *actions->Action("Shoot");
    RebindScript widget(&shoot, shoot.binding(0).id);
    EXPECT_EQ(widget.BindingText(), "LMB");

    widget.StartInteractiveRebind();
    ASSERT_NE(widget.ongoingRebind(), nullptr);
    EXPECT_TRUE(widget.OverlayShown());
    // One frame covers the whole refusal: the widget takes space, finds it on Dash, puts the old
    // path back and starts a new operation. So the path is unchanged and ongoingRebind is non-null
    // straight after.
    script.Press("<Keyboard>/space");  // Dash's control
    Frame();
    EXPECT_EQ(shoot.binding(0).effectivePath(), "<Mouse>/leftButton");
    ASSERT_NE(widget.ongoingRebind(), nullptr) << "asked again";
    script.Release("<Keyboard>/space");
    Frame();

    script.Press("<Keyboard>/k");
    Frame();
    EXPECT_EQ(shoot.binding(0).effectivePath(), "<Keyboard>/k");
    EXPECT_EQ(widget.ongoingRebind(), nullptr);
    EXPECT_EQ(widget.BindingText(), "K");
    widget.ResetToDefault();
    EXPECT_EQ(shoot.binding(0).effectivePath(), "<Mouse>/leftButton");
}

TEST_F(InputAsset, TheWasdCompositeIsAskedPartByPartAndADuplicatePartRepeats) {
    InputAction& move = *actions->Action("Move");
    // Binding 0 is the composite head; giving its id makes the widget walk the parts at indices 1
    // to 4, in the order up, down, left, right.
    RebindScript widget(&move, move.binding(0).id);
    widget.StartInteractiveRebind();
    // Five presses fill four parts. Up takes the up arrow, down is offered the same key and asks
    // again, then takes the down arrow; left and right follow. The prompts therefore hold the down
    // text twice.
    const char* presses[] = {"<Keyboard>/upArrow", "<Keyboard>/upArrow" /* repeats "down" */,
                             "<Keyboard>/downArrow", "<Keyboard>/leftArrow", "<Keyboard>/rightArrow"};
    const char* prompts[] = {"Binding 'up'. ", "Binding 'down'. ", "Binding 'down'. ", "Binding 'left'. ",
                             "Binding 'right'. "};
    for (size_t i = 0; i < std::size(presses); ++i) {
        EXPECT_EQ(widget.RebindText().rfind(prompts[i], 0), 0u) << i << ": " << widget.RebindText();
        script.Press(presses[i]);
        Frame();
        // Without this release and its frame, the up arrow would still be down and its repeat
        // would be no new press.
        script.Release(presses[i]);
        Frame();
    }
    EXPECT_EQ(widget.ongoingRebind(), nullptr);
    EXPECT_EQ(move.binding(1).effectivePath(), "<Keyboard>/upArrow");
    EXPECT_EQ(move.binding(2).effectivePath(), "<Keyboard>/downArrow");
    EXPECT_EQ(move.binding(4).effectivePath(), "<Keyboard>/rightArrow");
}

}  // namespace
}  // namespace Quillmoor::Agents::testing

namespace Quillmoor::Agents::testing {
namespace {

TEST_F(InputAsset, TheManagerSwitchesItsAssetsWithItsOwnStateAndRefusesAnAbsentList) {
    loom::Engine engine;
    auto* manager = loom::GameObject::Create("Input")->AddComponent<InputActionManager>();
    // The null entry comes first, so the manager must step over it to reach the real asset.
    manager->SetActionAssets(InputActionManager::AssetList{nullptr, &actions->asset()});
    manager->SetEnabled(false);
    EXPECT_FALSE(actions->asset().enabled());
    manager->SetEnabled(true);
    EXPECT_TRUE(actions->asset().enabled()) << "a null entry is skipped";
    // An absent list differs from a list with null entries: it throws and leaves the stored list
    // as it was. The size of 2 that remains counts the null entry.
    EXPECT_THROW(manager->SetActionAssets(std::nullopt), std::invalid_argument);
    EXPECT_EQ(manager->actionAssets()->size(), 2u) << "the refused list leaves the old one";
}

// The controls the player character reads, fed by the asset's actions and
// the HUD's buttons, with the end of each rendered frame clearing the
// one-shot flags.
struct Controls : InputAsset {
    // The base SetUp must run first, as it makes the actions that are then moved into the
    // component. After that the fixture's own actions pointer is null, so Paths can't be used in
    // these tests.
    void SetUp() override {
        InputAsset::SetUp();
        controls = loom::GameObject::Create("Controls")->AddComponent<PlayerInputAction>();
        controls->SetActions(std::move(actions));
    }
    // Hides the base Frame and adds the engine's half. Input is processed first, then the engine
    // frame runs the Render hook that copies the state. The reference returned is to seen, which
    // the next call overwrites.
    const PlayerInputState& Frame() {
        InputAsset::Frame();
        engine.RunFrame();
        return seen;
    }
    loom::Engine engine;
    PlayerInputAction* controls = nullptr;
    // What the frame's code saw, before the end of the frame.
    PlayerInputState seen;
    // Declared last because its initializer needs engine and the hook writes to seen. The state is
    // copied by assignment, so clearing flags at the end of the frame doesn't touch what the test
    // looks at.
    loom::HookId watch = engine.AddHook(loom::FramePhase::Render, [this] { seen = controls->State(); });
};

TEST_F(Controls, AOneShotPressLastsOneFrameHoweverLongItIsHeldAndAHeldFlagLastsUntilRelease) {
    EXPECT_EQ(PlayerInputAction::Instance(), controls);
    script.Press("<Keyboard>/space").Press("<Mouse>/leftButton");
    EXPECT_TRUE(Frame().IsDashPressed);
    EXPECT_TRUE(seen.IsShootPressed);
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_FALSE(seen.IsDashPressed) << "dash is still held, frame " << i;
        EXPECT_TRUE(seen.IsShootPressed) << "shoot is still held, frame " << i;
    }
    script.Release("<Keyboard>/space").Release("<Mouse>/leftButton");
    EXPECT_FALSE(Frame().IsShootPressed);

    // Both events reach the system in a single update, so the flag has to remember the press
    // instead of reading the key's final state.
    script.Press("<Keyboard>/space").Release("<Keyboard>/space");
    EXPECT_TRUE(Frame().IsDashPressed) << "pressed and let go inside one frame still reads pressed for it";
    EXPECT_FALSE(Frame().IsDashPressed);

    controls->PressPause();
    controls->PressBackpack();
    controls->SetCollectPressed(true);
    EXPECT_TRUE(Frame().IsPausePressed);
    EXPECT_TRUE(seen.IsBackpackPressed);
    Frame();
    EXPECT_FALSE(seen.IsPausePressed || seen.IsBackpackPressed)
        << "the HUD's one-shot presses end with the frame";
    EXPECT_TRUE(seen.IsCollectPressed) << "a held HUD button stays down";
}

TEST_F(Controls, TheMoveDirectionIsAUnitVectorOrZeroBelowTheSmallestLength) {
    // A length of 0.000001 is under the limit and becomes zero; normalizing it would turn a tiny
    // stick offset into a full unit. The second sample has length 0.5, so 0.3 and 0.4 become 0.6
    // and 0.8.
    script.Set("<Gamepad>/leftStick", loom::Vector2{0.000001f, 0.0f});
    EXPECT_EQ(Frame().MoveDirection, (loom::Vector2{0.0f, 0.0f}));
    script.Set("<Gamepad>/leftStick", loom::Vector2{0.3f, 0.4f});
    EXPECT_NEAR(Frame().MoveDirection.x, 0.6f, 1e-5f);
    EXPECT_NEAR(seen.MoveDirection.y, 0.8f, 1e-5f);
}

TEST_F(Controls, SkillButtonsAndVerbsFollowTheirTypes) {
    // No frame is run, since the setters show in State at once. The secondary skill lands on
    // IsSkill4Pressed; the basic attack sets none of the four skill flags.
    controls->SetSkillPressed(true, ESkillType::SecondaryCharacterSkill);
    controls->SetSkillPressed(true, ESkillType::WeaponBasicAttack);
    EXPECT_TRUE(controls->State().IsSkill4Pressed);
    EXPECT_FALSE(controls->State().IsSkill1Pressed || controls->State().IsSkill2Pressed ||
                 controls->State().IsSkill3Pressed);
    // The secondary skill's (1, 0) shows up in none of the three directions; the primary skill's
    // (0, 1) reaches CharacterSkillAimDirection.
    controls->SetSkillDirection({1, 0}, ESkillType::SecondaryCharacterSkill);
    controls->SetSkillDirection({0, 1}, ESkillType::PrimaryCharacterSkill);
    EXPECT_EQ(controls->State().MainSkillAimDirection, (loom::Vector2{}));
    EXPECT_EQ(controls->State().AugmentSkillAimDirection, (loom::Vector2{}));
    EXPECT_EQ(controls->State().CharacterSkillAimDirection, (loom::Vector2{0, 1}));

    const struct {
        EPlayerVerbs verb;
        const char* action;  // null: none
    } verbs[] = {{EPlayerVerbs::Left, "Move"},
                 {EPlayerVerbs::Up, "Move"},
                 {EPlayerVerbs::SwitchGun, "ChangeWeapon"},
                 {EPlayerVerbs::ToggleMap, "MapToggle"},
                 {EPlayerVerbs::Toolbar3, "Toolbar_3"},
                 {EPlayerVerbs::Toolbar8, "Toolbar_8"},
                 {EPlayerVerbs::Emote, "Emote"},
                 {EPlayerVerbs::COUNT, nullptr}};
    for (const auto& v : verbs) {
        // Pointers are compared, so the verb must give the asset's own action object. Left and Up
        // share the one Move action, and COUNT gives null.
        InputAction* expected = v.action ? controls->Actions()->Action(v.action) : nullptr;
        EXPECT_EQ(controls->GetActionVerb(v.verb), expected) << static_cast<int>(v.verb);
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
