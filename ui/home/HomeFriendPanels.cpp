/*
 * Fills two of the home-space screen's widget slots, one with the friend list and search panels
 * and one with the game-invite cards. The install call registers one shared widget per slot. Each
 * time the screen opens, the widget's Open builds a new panel object from children it finds by
 * name in the phone view, and passes it the screen's tokens and hub.
 */
#include "ui/home/HomeFriendPanels.h"

#include <memory>

#include "platform/ui/UIComponent.h"
#include "social/friends/FriendListManager.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/social/FriendSearch.h"
#include "ui/social/ScreenFriendPanels.h"

namespace Quillmoor {

namespace {

class FriendPanelsWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        // The screen released the last panels' subscriptions before this opening.
        _panels.reset();
        // Without a phone view the slot stays empty, and Release copes with that.
        if (!phoneView) return;
        _panels = ScreenFriendPanels::Create(FriendListManager::InstanceID::HomeSpaceView, screen.tokens(),
                                             screen.hub(), phoneView->GetChild("FriendList"),
                                             phoneView->GetChild("SearchFriendPanel"));
    }
    void Release(HomeSpaceViewLogic&) override {
        if (_panels) _panels->Reset();
    }

private:
    std::unique_ptr<ScreenFriendPanels> _panels;
};

class GameInvitesWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        // Dropped before the check below, so a null phone view leaves no manager from an earlier
        // opening.
        _invites.reset();
        if (!phoneView) return;
        _invites = std::make_unique<GameInviteManager>(&screen.tokens(), screen.hub(), phoneView,
                                                       phoneView->GetChild("GameInviteSpawnPosition"),
                                                       phoneView->GetChild("Loading"));
    }
    void Release(HomeSpaceViewLogic&) override {}

private:
    std::unique_ptr<GameInviteManager> _invites;
};

}  // namespace

void InstallHomeFriendPanels() {
    UI_GameInvitation::InstallCardFactory();
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::FriendList, std::make_shared<FriendPanelsWidget>());
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::GameInvites, std::make_shared<GameInvitesWidget>());
}

}  // namespace Quillmoor
