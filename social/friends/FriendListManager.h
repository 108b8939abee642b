#pragma once
// The friend panels of one screen (the home space's or a team room's) tied to
// the screen framework's toggles: the friend list and the search panel open
// and close with their toggles for this screen's id, and any full-screen
// toggle closes both. `GameInviteManager` puts a card on the home-space screen
// for every game invitation a friend sends.
//
// Main thread only; the subscriptions go into the screen's token list and end
// with the screen.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "social/friends/FriendEvents.h"

namespace loom::ui {
class UIComponent;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {

struct ResponseUIToggleEvent;

// What the managers ask of the friend list panel and the search panel.
class IFriendListPanel {
public:
    virtual ~IFriendListPanel() = default;
    virtual void Init(TokenList* tokenList, IMessageHub* hub) = 0;
    virtual void ShowFriendListAsync() = 0;  // started, not awaited
    virtual void SetVisible(bool visible) = 0;
    virtual void ResetFriendList() = 0;
};

class ISearchFriendPanel {
public:
    virtual ~ISearchFriendPanel() = default;
    virtual void Init(IFriendListPanel* friendList, IMessageHub* hub) = 0;
    virtual void AddFriendPanelButtonOnClick() = 0;  // shows the suggestions
    virtual void Hide() = 0;
};

class FriendListManager {
public:
    struct InstanceID {
        static constexpr const char* HomeSpaceView = "HomeSpaceView";
        static constexpr const char* TeamRoomView = "TeamRoomView";
    };

    FriendListManager(std::string instanceID, TokenList* tokenList, IMessageHub* hub,
                      IFriendListPanel* friendList, ISearchFriendPanel* searchFriendPanel);
    void Reset();
    void OnResponseUIToggle(const ResponseUIToggleEvent& e);

private:
    std::string _instanceID;
    IFriendListPanel* _friendList;
    ISearchFriendPanel* _searchFriendPanel;
};

class GameInviteManager {
public:
    // Makes the card of one invitation, set up with it, the marker's
    // position and the loading overlay; the invitation card panel installs
    // it. Without one, the package's bare "GameInvitation" component.
    using CardFactory = std::function<std::shared_ptr<loom::ui::UIObject>(
        const ReceiveGameInvitationEvent& invitation, const loom::ui::UIObject& marker,
        loom::ui::UIObject* loading)>;
    static inline CardFactory cardFactory;

    GameInviteManager(TokenList* tokenList, IMessageHub* hub, loom::ui::UIComponent* hostView,
                      loom::ui::UIObject* gameInviteSpawnPosition, loom::ui::UIObject* loadingGroup);
    void OnReceiveGameInvitation(const ReceiveGameInvitationEvent& e);

private:
    loom::ui::UIComponent* _hostView;
    loom::ui::UIObject* _gameInviteSpawnPosition;
    loom::ui::UIObject* _loadingGroup;
};

}  // namespace Quillmoor
