/*
 * Sets up what the HUD screens need to run in a test and takes it down again afterwards. The
 * fixture's constructor fills the shared user data, HUD services and screen registrations, then
 * starts the screens. The service callbacks read the fixture's fields when they are called, so a
 * test can change a flag or the room after construction and the next query sees it. Because those
 * callbacks point into the fixture, its destructor clears them before the fields go away.
 */
#pragma once
// The screen registry with the mission screens, a signed-in player, a mission
// room of stand-in players and the phone switch, for tests of the HUD.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerInputAction.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHub.h"
#include "core/tests/ScreenTestFixture.h"
#include "generated/ui/Game.h"
#include "platform/engine/Log.h"
#include "ui/hud/GameViewLogic.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/PopupScreens.h"
#include "ui/settings/SettingsScreen.h"

namespace Quillmoor::test {

inline PlayerRef Ref(int index) {
    return PlayerRef::FromIndex(index);
}

// The inventory binder as the screens call it.
struct RecordingInventorySystemUI : InventorySystemUI {
    // Entries keep the order of the calls and tell a null argument apart, as in "setup (none)",
    // without touching the component itself.
    std::vector<std::string> calls;
    void SetupInventorySystemUI(loom::ui::UIComponent* host) override {
        calls.push_back(host ? "setup" : "setup (none)");
    }
    void RegisterPopupView(loom::ui::UIComponent* view) override {
        calls.push_back(view ? "popup" : "popup (none)");
    }
    void Reset() override { calls.push_back("reset"); }
};

class HudTest : public ScreenTest {
protected:
    // Order matters here: old services are reset before new ones are filled in, and all screens
    // and the inventory factory are registered before StartScreens runs.
    HudTest() {
        loom::Log::SetStderrEnabled(false);
        UserRuntimeData::Initialize();
        APIProfile profile;
        profile.display_name = std::string("Mirel");
        // The tutorial record is optional, so it has to be created before its flag can be set
        // through the arrow.
        profile.skipTutorial.emplace();
        profile.skipTutorial->CompletedControlTutorial = true;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        UIService::SetUserRuntimeData(UserRuntimeData::Instance.get());
        HudServices::Reset();
        HudWidgets::Clear();
        auto& s = HudServices::Current();
        s.isMobile = [this] { return mobile; };
        s.isTutorialMap = [this] { return tutorialMap; };
        s.isOnboardingMap = [this] { return onboardingMap; };
        s.isMissionMap = [] { return true; };
        s.isSingleQuickMatch = [] { return false; };
        s.questId = [this] { return questId; };
        s.localPlayer = [] { return Ref(1); };
        s.roomPlayers = [this] {
            std::vector<HudRoomPlayer> out;
            // Each entry carries the address of the player's signal, not a copy, so a test that
            // raises it reaches whoever subscribed through the room list.
            for (auto& p : room) out.push_back({p.ref, p.name, p.ping, {}, &p.pingChanged});
            return out;
        };
        // Every player gets the same pair, whichever one is asked about.
        s.agentHealth = [](PlayerRef) { return std::optional<std::pair<int32_t, int32_t>>({100, 80}); };
        RegisterHudScreens();
        UIService::SetInventorySystemUIFactory([] { return std::make_unique<RecordingInventorySystemUI>(); });
        // The mission screen prepares the pause menu: the real one, hidden.
        RegisterSettingsScreens();
        StartScreens();
        UIToggleMediator::Initialize(hub);
        input = loom::GameObject::Create("Input")->AddComponent<Agents::PlayerInputAction>();
    }
    // Callbacks that captured the fixture go first. The user data pointer held by UIService is
    // cleared before Shutdown, so it does not outlast the data it points to.
    ~HudTest() override {
        HudServices::Reset();
        HudWidgets::Clear();
        UIService::SetInventorySystemUIFactory(nullptr);
        BossCutsceneViewLogic::currentCutscene = nullptr;
        UIService::SetUserRuntimeData(nullptr);
        UserRuntimeData::Shutdown();
        loom::Log::SetStderrEnabled(true);
    }

    struct StandInPlayer {
        PlayerRef ref;
        std::string name;
        int32_t ping = 0;
        loom::Signal<PlayerRef, int32_t> pingChanged;
    };
    // Replaces the whole room. Signal addresses handed out by an earlier roomPlayers call end with
    // the old entries.
    void Room(std::initializer_list<std::tuple<int, const char*, int>> players) {
        room.clear();
        for (auto [index, name, ping] : players) {
            auto& p = room.emplace_back();
            p.ref = Ref(index);
            p.name = name;
            p.ping = ping;
        }
    }
    // Gives null when no view logic is found or when it is of another type, which OpenGame checks
    // before it looks at the layout.
    GameViewLogic* Screen() {
        return dynamic_cast<GameViewLogic*>(UIService::viewManager()->GetViewLogic(EViewLogicID::Game));
    }
    // Dereferences both pointers unchecked, so call it after OpenGame has succeeded.
    Game::UI_GameView_Mobile& Layout() { return *Screen()->layout(); }
    void OpenGame(ViewInfo info = {}) {
        ViewHelper::ChangeView(EViewLogicID::Game, std::move(info));
        ASSERT_NE(Screen(), nullptr);
        ASSERT_NE(Screen()->layout(), nullptr);
    }
    bool IsOpen(EViewLogicID id) const {
        const auto& open = Open();
        return std::find(open.begin(), open.end(), id) != open.end();
    }
    // The cast is to a reference and throws on another type. It holds because the constructor
    // installs a factory that makes this recorder.
    RecordingInventorySystemUI& Binder() const {
        return dynamic_cast<RecordingInventorySystemUI&>(*UIService::inventorySystemUI());
    }
    size_t Subscriptions() const { return dynamic_cast<MessageHub&>(*hub).SubscriptionCount(); }

    bool mobile = true;
    bool tutorialMap = false;
    bool onboardingMap = false;
    std::string questId = "m01g001";
    // A deque keeps its elements in place while more are added at the end, which the signal
    // addresses in roomPlayers rely on.
    std::deque<StandInPlayer> room;
    Agents::PlayerInputAction* input = nullptr;
};

}  // namespace Quillmoor::test
