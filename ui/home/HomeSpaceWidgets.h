#pragma once
// The widgets other subsystems put on the home-space screen: the chat box,
// emote wheel, quest display, dialogue box, friend list, game invitations,
// inventory toolbar, pack offers, claim-reward popup, profile panels and quick
// match. Each subsystem installs its
// widget under its slot at boot; a slot without one does nothing, so the
// screen opens whole before those subsystems exist.
//
// Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace loom::ui {
class UIComponent;
}

namespace Quillmoor {

class HomeSpaceViewLogic;
struct ShowIAPPackEvent;

// In the order the screen sets them up.
enum class HomeSpaceWidgetSlot : int {
    QuickMatch,
    ProfilePanels,
    PackManager,
    Toolbar,
    ChatBox,
    EmoteWheel,
    Dialog,
    QuestHUD,
    FriendList,
    GameInvites,
    ClaimReward,
    Count
};

class IHomeSpaceWidget {
public:
    virtual ~IHomeSpaceWidget() = default;
    // The screen opened with its phone view (null when no phone layout is
    // bound); the widget finds its members there.
    virtual void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) = 0;
    // The screen is being removed; the screen's tokens are released after.
    virtual void Release(HomeSpaceViewLogic& screen) = 0;
    virtual void OnUpdateFrame() {}
    // Quick match: starts a match, into `roomName` when not empty.
    virtual void TryStartQuickMatch(const std::string&) {}
    // Profile panels: shows the first-name panel over the screen, which calls
    // `onConfirmNameSuccess` once the name is saved; false when not shown.
    virtual bool ShowFirstTimeSetPlayerNamePanel(HomeSpaceViewLogic&, std::function<void()>) { return false; }
    // Pack manager: shows a pack offer over the screen.
    virtual void ShowIAPPack(HomeSpaceViewLogic&, const ShowIAPPackEvent&) {}
};

class HomeSpaceWidgets {
public:
    static void Install(HomeSpaceWidgetSlot slot, std::shared_ptr<IHomeSpaceWidget> widget);
    static IHomeSpaceWidget* Get(HomeSpaceWidgetSlot slot);
    static void Clear();
};

}  // namespace Quillmoor
