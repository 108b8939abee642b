#pragma once
// The friend panels of the map selection's team room and the popup's side of
// a friend's invitation. The room view makes its own friend list and search
// panel under the instance id "TeamRoomView", so the player can invite
// friends while waiting; an accepted invitation joins through the open
// popup's join view.
//
// Main thread only.

#include <memory>

#include "ui/missions/SelectionServices.h"
#include "ui/social/FriendList.h"
#include "ui/social/FriendSearch.h"

namespace Quillmoor {

// The team room's list and search panel with their manager; made from the
// room view's two package parts.
class TeamRoomFriendPanels final : public ITeamRoomFriendList {
public:
    // Null when a part is not a friend panel (a package that does not fit) or
    // there is no hub.
    static std::unique_ptr<TeamRoomFriendPanels> Create(TokenList& tokenList, IMessageHub* hub,
                                                        loom::ui::UIObject* friendList,
                                                        loom::ui::UIObject* searchFriendPanel);
    void Reset() override;
    UI_FriendList* friendList() const { return _friendList.get(); }

private:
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
