// The key-binding page over the shipped input actions and a scripted
// keyboard: row set-up, a key taken from another row, the refused close.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerInputAction.h"
#include "generated/ui/GameSettingsV2.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/input/RebindingOperation.h"
#include "platform/input/ScriptedDevice.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "ui/settings/KeyBinding.h"

using namespace Quillmoor;
using Agents::EPlayerVerbs;

namespace {

// Builds the real page from the shipped localization, input actions and UI package, then drives it
// with scripted keys and manually stepped frames. Rows are looked up by verb, and the checks
// compare what the page shows with the bindings in the input actions.
struct KeyBindingPage : ::testing::Test {
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = settings.InitializationOperation();
        // Localization loads asynchronously, so the engine is pumped until it completes. The rows
        // created later show localized labels. A fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return init.IsCompleted(); }));

        for (const char* d : {"Keyboard", "Mouse", "Gamepad"}) system.AddDevice(d);
        // Frames steps only the engine, so the input system is attached to it for scripted presses
        // to be processed.
        system.AttachTo(engine);
        std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Input/InputActionBased.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto actions =
            Agents::InputActionBased::FromJson(system, text.str(), "InputActionBased.json", &error);
        ASSERT_NE(actions, nullptr) << error;
        actions->PlayerActions().Enable();
        input = loom::GameObject::Create("Input")->AddComponent<Agents::PlayerInputAction>();
        // Ownership moves to the component here, so the actions are enabled beforehand and reached
        // through input->Actions() afterwards.
        input->SetActions(std::move(actions));

        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        // The package and the generated bindings must be in place before CreateInstance can build
        // the typed page.
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/GameSettingsV2/GameSettingsV2"));
        BindAllUIPackages();
        view = GameSettingsV2::UI_RebindingPopup::CreateInstance();
        ASSERT_TRUE(view);
        loom::ui::UIRoot::inst()->AddChild(view);
        // The popup works on plain pointers to widgets inside `view`, so the fixture keeps `view`
        // alive alongside it.
        popup = std::make_unique<UI_RebindingPopup>(
            UI_RebindingPopup::Parts{view.get(), view->m_Page, view->m_RebindingList, view->m_warningNewTxt,
                                     view->m_CloseButton, view->m_Prompt, view->m_Prompt->m_RebindTxt});
        // The popup receives the address of the row container while it is still empty, and the
        // next call fills that same container.
        popup->Init(&rows);
        CreateKeyBindingRows(*popup, *input, rows);
        // One row per verb is expected, because Row uses the verb's numeric value as an index.
        ASSERT_EQ(rows.size(), 24u);
    }
    void TearDown() override {
        // Rows go first, while the popup, the widgets and the input actions they work with still
        // exist.
        rows.clear();
        loom::Log::SetStderrEnabled(true);
    }

    UI_KeyBindingItem& Row(EPlayerVerbs verb) { return *rows[static_cast<size_t>(verb)]; }
    std::string Key(EPlayerVerbs verb) { return Row(verb).rebindButton()->title(); }
    loom::Color KeyColor(EPlayerVerbs verb) {
        return Row(verb).rebindButton()->GetChild<loom::ui::UITextField>("title")->color();
    }
    // Reads the label from the list widget by position instead of from `rows`, so it also depends
    // on the list showing rows in verb order.
    std::string Label(EPlayerVerbs verb) {
        auto* item =
            dynamic_cast<loom::ui::UIComponent*>(view->m_RebindingList->GetChildAt(static_cast<int>(verb)));
        return item->GetChild<loom::ui::UITextField>("ActionTxt")->text();
    }
    loom::input::InputAction& Action(const char* name) { return *input->Actions()->Action(name); }
    void Frames(int n) { engine.RunFrames(n, 1.0 / 60.0); }
    // Clicks a row's key, waits for the operation to start and presses `key`.
    void Rebind(EPlayerVerbs verb, const std::string& key) {
        Row(verb).rebindButton()->FireClick(false, true);
        ASSERT_NE(Row(verb).ongoingRebind(), nullptr);
        EXPECT_TRUE(view->m_Prompt->visible());
        // The operation exists right after the click but starts listening only after this delay. A
        // key pressed sooner would be missed.
        Frames(UI_KeyBindingItem::kStartDelayFrames);
        ASSERT_TRUE(Row(verb).ongoingRebind()->started());
        // Press and release each get a frame of their own, so the input system sees two separate
        // changes. After the second one the operation must be finished and the prompt hidden.
        script.Press(key);
        Frames(1);
        script.Release(key);
        Frames(1);
        EXPECT_EQ(Row(verb).ongoingRebind(), nullptr);
        EXPECT_FALSE(view->m_Prompt->visible());
    }

    // Members are destroyed in reverse order of declaration. The engine and the input system come
    // first because the members below use them, and `popup` follows `view` so that it goes before
    // the widgets it points to.
    loom::Engine engine{loom::ManualClockOptions()};
    loom::input::InputSystem system;
    loom::input::ScriptedDevice script{system};
    Agents::PlayerInputAction* input = nullptr;
    std::shared_ptr<GameSettingsV2::UI_RebindingPopup> view;
    std::unique_ptr<UI_RebindingPopup> popup;
    KeyBindingRows rows;
};

TEST_F(KeyBindingPage, RowsEditTheMovePartsOrTheFirstBindingAndShowLocalizedLabels) {
    struct Case {
        EPlayerVerbs verb;
        const char* action;
        size_t binding;
        const char* label;
        const char* key;
    };
    // Move is a composite whose binding 0 is the composite itself, so its parts start at index 1:
    // Up is 1 and Right is 4. The other actions are edited through their first binding, index 0.
    const Case cases[] = {
        {EPlayerVerbs::Up, "Move", 1, "Up", "W"},
        {EPlayerVerbs::Right, "Move", 4, "Right", "D"},
        {EPlayerVerbs::Shoot, "Shoot", 0, "Shoot", "LMB"},
        {EPlayerVerbs::SwitchGun, "ChangeWeapon", 0, "Switch Gun", ""},
        {EPlayerVerbs::Toolbar8, "Toolbar_8", 0, "Toolbar 8", ""},
    };
    for (const Case& c : cases) {
        // Comparing ids shows that the row edits this very binding, which the displayed key alone
        // could not prove.
        EXPECT_EQ(Row(c.verb).bindingId(), Action(c.action).binding(c.binding).id) << c.action;
        EXPECT_EQ(Label(c.verb), c.label);
        // An empty expected key means that the exact text is not checked, only that the row shows
        // something.
        if (*c.key) {
            EXPECT_EQ(Key(c.verb), c.key);
        }
        EXPECT_FALSE(Key(c.verb).empty()) << c.action;
    }
}

TEST_F(KeyBindingPage, TakingAnotherRowsKeyEmptiesThatRowAndKeepsThePageOpenUntilItIsClicked) {
    // Taken before any change, this is the normal key colour that red is later told apart from.
    const loom::Color origin = KeyColor(EPlayerVerbs::Dash);
    // A key pressed before the operation starts is not taken.
    Row(EPlayerVerbs::Shoot).rebindButton()->FireClick(false, true);
    script.Press("<Keyboard>/k");
    Frames(1);
    script.Release("<Keyboard>/k");
    Frames(1);
    ASSERT_NE(Row(EPlayerVerbs::Shoot).ongoingRebind(), nullptr);
    EXPECT_EQ(view->m_Prompt->m_RebindTxt->text(), "Waiting for Button input...");
    // Two frames have passed with K pressed and released, and by the third the operation has
    // started. Had K been taken, Shoot would no longer be bound to the left mouse button after the
    // cancel.
    Frames(1);
    ASSERT_TRUE(Row(EPlayerVerbs::Shoot).ongoingRebind()->started());
    Row(EPlayerVerbs::Shoot).ongoingRebind()->Cancel();
    EXPECT_EQ(Action("Shoot").binding(0).effectivePath(), "<Mouse>/leftButton");

    // Space belongs to Dash at this point. Shoot takes it and keeps its normal colour, while Dash
    // drops to the empty text in red.
    Rebind(EPlayerVerbs::Shoot, "<Keyboard>/space");
    EXPECT_EQ(Action("Shoot").binding(0).effectivePath(), "<Keyboard>/space") << "the new key always stays";
    EXPECT_EQ(Key(EPlayerVerbs::Shoot), "Space");
    EXPECT_EQ(Key(EPlayerVerbs::Dash), UI_KeyBindingItem::kEmptyKeyText);
    EXPECT_EQ(KeyColor(EPlayerVerbs::Dash), loom::Color::red());
    EXPECT_EQ(KeyColor(EPlayerVerbs::Shoot), origin);

    view->m_CloseButton->FireClick(false, true);
    EXPECT_TRUE(view->visible()) << "a row without a key keeps the page open";
    EXPECT_TRUE(view->m_warningNewTxt->visible());
    EXPECT_FALSE(view->m_warningNewTxt->text().empty());

    // Clicking the empty row hides the warning at once, before any key is chosen.
    Row(EPlayerVerbs::Dash).rebindButton()->FireClick(false, true);
    EXPECT_FALSE(view->m_warningNewTxt->visible());
    Frames(UI_KeyBindingItem::kStartDelayFrames);
    // Cancelling brings no new key, yet the row counts as filled again, which the successful close
    // at the end confirms.
    Row(EPlayerVerbs::Dash).ongoingRebind()->Cancel();
    EXPECT_EQ(Key(EPlayerVerbs::Dash), "Space") << "a click alone gives the row its key back";
    EXPECT_EQ(KeyColor(EPlayerVerbs::Dash), origin);
    view->m_CloseButton->FireClick(false, true);
    EXPECT_FALSE(view->visible());
}

// Up and Down are parts of the same Move action, so this covers a key clash inside one action,
// where the Shoot and Dash case covers two.
TEST_F(KeyBindingPage, AMovePartTakingAnotherPartsKeyMarksThatPart) {
    Rebind(EPlayerVerbs::Up, "<Keyboard>/s");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test. The prompt's text can still be read after the prompt is hidden.
    EXPECT_EQ(view->m_Prompt->m_RebindTxt->text().rfind("Binding 'up'. Waiting for ", 0), 0u);
    EXPECT_EQ(Action("Move").binding(1).effectivePath(), "<Keyboard>/s");
    EXPECT_EQ(Action("Move").binding(0).effectivePath(), "2DVector") << "the composite itself is untouched";
    EXPECT_EQ(Key(EPlayerVerbs::Up), "S");
    EXPECT_EQ(Key(EPlayerVerbs::Down), UI_KeyBindingItem::kEmptyKeyText);
    // Left shares the action but not the key, so it must stay active and keep A.
    EXPECT_TRUE(Row(EPlayerVerbs::Left).ActionActivated);
    EXPECT_EQ(Key(EPlayerVerbs::Left), "A");

    // Resetting Up replaces the S it took with the W it started with.
    Row(EPlayerVerbs::Up).ResetToDefault();
    EXPECT_EQ(Key(EPlayerVerbs::Up), "W");
}

}  // namespace
