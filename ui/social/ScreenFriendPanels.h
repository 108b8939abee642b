#pragma once
// The friend panels of a screen (the home space's or the map selection's team
// room) and the popup's side of a friend's invitation. Each screen makes its
// own friend list and search panel under its instance id, so the player can
// invite friends while waiting in a team room; an accepted invitation joins
// through the open popup's join view.
//
// Main thread only.

#include <memory>
#include <string>

#include "ui/missions/SelectionServices.h"
#include "ui/social/FriendList.h"
#include "ui/social/FriendSearch.h"

namespace Quillmoor {

// A screen's list and search panel with their manager; made from the
// screen's two package parts.
class ScreenFriendPanels final : public ITeamRoomFriendList {
public:
    // Null when a part is not a friend panel (a package that does not fit) or
    // there is no hub.
    static std::unique_ptr<ScreenFriendPanels> Create(std::string instanceID, TokenList& tokenList,
                                                      IMessageHub* hub, loom::ui::UIObject* friendList,
                                                      loom::ui::UIObject* searchFriendPanel);
    void Reset() override;
    UI_FriendList* friendList() const { return _friendList.get(); }

private:
    std::string _instanceID;
    std::unique_ptr<UI_FriendList> _friendList;
    std::unique_ptr<UI_SearchFriendPanel> _searchFriendPanel;
    std::unique_ptr<FriendListManager> _friendListManager;
};

// The open map selection popup as an invitation's join uses it.
class MapSelectionPopupJoin final : public IMapSelectionJoin {
public:
    static MapSelectionPopupJoin& Shared();
    int PopupCreationCount() override;
    loom::Task<bool> WaitUntilCreatedAsync(int count) override;
    loom::ui::UIComponent* QuickMapSelectionView() override;
    loom::ui::UIInput* JoinRoomInput() override;
    loom::ui::UIObject* JoinRoomButton() override;
};

// At boot: the team room makes its friend panels through this layer.
void InstallTeamRoomFriendPanels();

}  // namespace Quillmoor
