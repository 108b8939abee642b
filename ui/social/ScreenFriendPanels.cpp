/*
 * Builds a screen's friend list, search panel and manager from two package parts, and lets an
 * accepted invitation reach the map selection popup. Create checks the parts and wires the three
 * objects together; Reset undoes the subscriptions and the toggles held under the screen's id. The
 * join side keeps no state and asks MapSelectionViewLogic afresh on each call, so its answers can
 * turn null when the popup closes.
 */
#include "ui/social/ScreenFriendPanels.h"

#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/MapSelection.h"
#include "ui/missions/MapSelection.h"

namespace Quillmoor {

namespace {

// The cast is the check: a null part or one of another class gives null, which Create reports.
template <class View>
std::shared_ptr<View> Shared(loom::ui::UIObject* part) {
    if (!dynamic_cast<View*>(part)) return nullptr;
    // The panels keep their views alive: a view disposed first is not freed under them.
    return std::static_pointer_cast<View>(part->shared_from_this());
}

// Null while there is no quick selection or it has no view; both callers pass that null on.
MapSelection::UI_JoinRoomView* OpenJoinView() {
    UI_QuickMapSelectionView* quick = MapSelectionViewLogic::QuickView();
    return quick && quick->view() ? quick->view()->m_JoinRoomView : nullptr;
}

}  // namespace

// Both parts and the hub are checked before anything is built, so a failure leaves no half-made
// panels or subscriptions.
std::unique_ptr<ScreenFriendPanels> ScreenFriendPanels::Create(std::string instanceID, TokenList& tokenList,
                                                               IMessageHub* hub,
                                                               loom::ui::UIObject* friendList,
                                                               loom::ui::UIObject* searchFriendPanel) {
    auto listView = Shared<FriendList::UI_FriendList>(friendList);
    auto searchView = Shared<FriendList::UI_SearchFriendPanel>(searchFriendPanel);
    if (!hub || !listView || !searchView) {
        Logger::LogError("ScreenFriendPanels: the screen " + instanceID +
                         " has no friend list or search panel");
        return nullptr;
    }
    auto panels = std::unique_ptr<ScreenFriendPanels>(new ScreenFriendPanels());
    // Copied here because the string is moved into the manager below; Reset needs its own copy to
    // look up the toggles.
    panels->_instanceID = instanceID;
    panels->_friendList = std::make_unique<UI_FriendList>(std::move(listView));
    panels->_searchFriendPanel =
        std::make_unique<UI_SearchFriendPanel>(std::move(searchView), panels->_friendList.get());
    // The manager gets plain pointers to the list and the search panel. It is declared after them
    // in the class and is therefore destroyed first; keep that member order.
    panels->_friendListManager = std::make_unique<FriendListManager>(
        std::move(instanceID), &tokenList, hub, panels->_friendList.get(), panels->_searchFriendPanel.get());
    return panels;
}

// Looks at toggles under this instance id only, so another screen's open list is left alone.
void ScreenFriendPanels::Reset() {
    if (_friendListManager) _friendListManager->Reset();
    // A screen drops the panels' subscriptions before they could hear its
    // own toggle go off; a list left open would stay switched on under the
    // screen's id and swallow the next screen's first press.
    for (EUIToggle toggle : {EUIToggle::FriendList, EUIToggle::SearchFriendPanel})
        if (UIToggleMediator::IsActive(toggle, _instanceID)) UIToggleMediator::ToggleOff(toggle, _instanceID);
}

MapSelectionPopupJoin& MapSelectionPopupJoin::Shared() {
    static MapSelectionPopupJoin join;
    return join;
}

int MapSelectionPopupJoin::PopupCreationCount() {
    return MapSelectionViewLogic::CreatePopupCount();
}

loom::Task<bool> MapSelectionPopupJoin::WaitUntilCreatedAsync(int count) {
    co_return co_await MapSelectionViewLogic::WaitUntilCreatedAsync(count);
}

// The popup owns what it returns; ask again after a wait rather than keep the pointer.
loom::ui::UIComponent* MapSelectionPopupJoin::QuickMapSelectionView() {
    UI_QuickMapSelectionView* quick = MapSelectionViewLogic::QuickView();
    return quick ? quick->view() : nullptr;
}

loom::ui::UIInput* MapSelectionPopupJoin::JoinRoomInput() {
    auto* join = OpenJoinView();
    return join ? join->m_inputBox : nullptr;
}

loom::ui::UIObject* MapSelectionPopupJoin::JoinRoomButton() {
    auto* join = OpenJoinView();
    return join ? join->m_JoinRoomButton : nullptr;
}

// Replaces the factory in the current services, so it has to run before a team room asks for its
// panels. A null from Create goes through to the room.
void InstallTeamRoomFriendPanels() {
    SelectionScreenServices::Current().makeTeamRoomFriendList =
        [](TokenList& tokenList, IMessageHub* hub, loom::ui::UIObject* friendList,
           loom::ui::UIObject* searchFriendPanel) -> std::unique_ptr<ITeamRoomFriendList> {
        return ScreenFriendPanels::Create(FriendListManager::InstanceID::TeamRoomView, tokenList, hub,
                                          friendList, searchFriendPanel);
    };
}

}  // namespace Quillmoor
