/*
 * Connects the friend panels of a screen to the hub's toggle events, and places a card on the host
 * view when a game invitation comes in. Both managers subscribe in their constructors and leave
 * the tokens in the caller's list. The handlers capture the manager, so those tokens must be
 * unsubscribed before it is destroyed. Panels and view objects are held as bare pointers, not
 * owned, and may be null.
 */
#include "social/friends/FriendListManager.h"

#include "core/ui/UIToggleMediator.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIPackage.h"

namespace Quillmoor {

FriendListManager::FriendListManager(std::string instanceID, TokenList* tokenList, IMessageHub* hub,
                                     IFriendListPanel* friendList, ISearchFriendPanel* searchFriendPanel)
    : _instanceID(std::move(instanceID)), _friendList(friendList), _searchFriendPanel(searchFriendPanel) {
    if (hub && tokenList) {
        tokenList->push_back(hub->Subscribe<ResponseUIToggleEvent>(
            [this](ResponseUIToggleEvent& e) { OnResponseUIToggle(e); }));
    }
    if (_friendList) _friendList->Init(tokenList, hub);
    // Comes second because the search panel is handed the friend list panel.
    if (_searchFriendPanel) _searchFriendPanel->Init(_friendList, hub);
}

void FriendListManager::Reset() {
    if (_friendList) _friendList->ResetFriendList();
}

void FriendListManager::OnResponseUIToggle(const ResponseUIToggleEvent& e) {
    // Tested before the id, so a full-screen toggle counts whichever screen it names.
    if (e.UIViewType == EUIViewType::Fullscreen) {
        UIToggleMediator::ToggleOff(EUIToggle::FriendList);
        UIToggleMediator::ToggleOff(EUIToggle::SearchFriendPanel);
        return;
    }
    // An empty id addresses every screen. With an id of "TeamRoomView" the home space's manager
    // stops here.
    if (!e.Id.empty() && e.Id != _instanceID) return;
    if (e.UIToggle == EUIToggle::SearchFriendPanel) {
        if (!_searchFriendPanel) return;
        if (e.CanToggleOn) {
            _searchFriendPanel->AddFriendPanelButtonOnClick();
        } else {
            _searchFriendPanel->Hide();
        }
    } else if (e.UIToggle == EUIToggle::FriendList) {
        if (!_friendList) return;
        // Opening starts a refresh of the list and then shows the panel without waiting for it;
        // closing only hides the panel.
        if (e.CanToggleOn) _friendList->ShowFriendListAsync();
        _friendList->SetVisible(e.CanToggleOn);
    }
}

GameInviteManager::GameInviteManager(TokenList* tokenList, IMessageHub* hub, loom::ui::UIComponent* hostView,
                                     loom::ui::UIObject* gameInviteSpawnPosition,
                                     loom::ui::UIObject* loadingGroup)
    : _hostView(hostView), _gameInviteSpawnPosition(gameInviteSpawnPosition), _loadingGroup(loadingGroup) {
    if (hub && tokenList) {
        tokenList->push_back(hub->Subscribe<ReceiveGameInvitationEvent>(
            [this](ReceiveGameInvitationEvent& e) { OnReceiveGameInvitation(e); }));
    }
}

void GameInviteManager::OnReceiveGameInvitation(const ReceiveGameInvitationEvent& e) {
    if (!_hostView || !_gameInviteSpawnPosition) return;
    std::shared_ptr<loom::ui::UIObject> card =
        cardFactory ? cardFactory(e, *_gameInviteSpawnPosition, _loadingGroup)
                    : loom::ui::UIPackage::CreateObject("FriendList", "GameInvitation");
    if (!card) return;
    // Below the marker and below the child just before it; first when the
    // marker is the first child.
    const int markerIndex = _hostView->GetChildIndex(_gameInviteSpawnPosition);
    // With the marker at index 3 the card goes in at 2, which moves the former child 2 to 3 and
    // the marker to 4. With the marker at 0 the card takes 0.
    _hostView->AddChildAt(std::move(card), markerIndex > 0 ? markerIndex - 1 : 0);
}

}  // namespace Quillmoor
