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
        std::vector<std::string> out;
        const InputAction& a = *actions->Action(action);
        for (size_t i = 0; i < a.bindingCount(); ++i) {
            const auto& b = a.binding(i);
            if (!b.isComposite && std::find(b.groups.begin(), b.groups.end(), group) != b.groups.end()) out.push_back(b.effectivePath());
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
    EXPECT_EQ(actions->PlayerActions().actions().size(), 27u);
    EXPECT_NE(actions->asset().FindControlScheme("MouseAndKeyboard"), nullptr);
    EXPECT_NE(actions->asset().FindControlScheme("GamePad/Mobile"), nullptr);

    using V = std::vector<std::string>;
    const std::string KM = "MouseAndKeyboard", GM = "GamePad/Mobile";
    struct Row { const char* action; V keyboardMouse; V padTouch; };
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
    RebindScript widget(&move, move.binding(0).id);
    widget.StartInteractiveRebind();
    const char* presses[] = {"<Keyboard>/upArrow", "<Keyboard>/upArrow" /* repeats "down" */, "<Keyboard>/downArrow",
                             "<Keyboard>/leftArrow", "<Keyboard>/rightArrow"};
    const char* prompts[] = {"Binding 'up'. ", "Binding 'down'. ", "Binding 'down'. ", "Binding 'left'. ",
                             "Binding 'right'. "};
    for (size_t i = 0; i < std::size(presses); ++i) {
        EXPECT_EQ(widget.RebindText().rfind(prompts[i], 0), 0u) << i << ": " << widget.RebindText();
        script.Press(presses[i]);
        Frame();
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
    manager->SetActionAssets(InputActionManager::AssetList{nullptr, &actions->asset()});
    manager->SetEnabled(false);
    EXPECT_FALSE(actions->asset().enabled());
    manager->SetEnabled(true);
    EXPECT_TRUE(actions->asset().enabled()) << "a null entry is skipped";
    EXPECT_THROW(manager->SetActionAssets(std::nullopt), std::invalid_argument);
    EXPECT_EQ(manager->actionAssets()->size(), 2u) << "the refused list leaves the old one";
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
