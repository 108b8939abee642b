/*
 * Draws the friend and request rows from the lists in FriendRuntimeData and turns button presses
 * into backend calls and hub events. A redraw returns the rows to the pool and builds them again:
 * CreateFriendUI fills the state kept on the widget, then one of the two setup methods attaches
 * handlers that read this state when pressed. Replies, timers and hub events can come after a row
 * was reused or the panel destroyed, so late callbacks carry copies and go through a shared alive
 * flag before touching the panel.
 */
#include "ui/social/FriendList.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/UIToggleMediator.h"
#include "net/SessionTeamRoomService.h"
#include "net/context/GameContext.h"
#include "social/chat/ChatManager.h"
#include "social/friends/APIChat.h"
#include "social/friends/FriendListLogic.h"
#include "ui/social/FriendStatusText.h"

namespace Quillmoor {

namespace {
using FriendView = FriendList::UI_Friend;
using Settings::NetworkSettings;

// Null while there is no singleton, so callers test the result before publishing.
IMessageHub* ProcessHub() {
    auto* singleton = MessageHubSingleton::Instance();
    return singleton ? &singleton->GetMessageHub() : nullptr;
}
}  // namespace

// --- one entry

bool UI_Friend::IdleInTeamRoom() {
    // An installed hook replaces the room service's answer completely; the service is asked only
    // while the hook is empty.
    auto& hook = isIdleInTeamRoom.Get();
    return hook ? hook() : Networking::SessionTeamRoomService::IsCurrentlyInRoomAndIdleState();
}

// Makes the state on first use and replaces data of another type. The state stays on the widget
// when it goes back to the pool, so until Init runs again it still describes the previous player.
UI_Friend& UI_Friend::Of(FriendView* view) {
    if (!view->data.has_value() || !std::any_cast<std::shared_ptr<UI_Friend>>(&view->data))
        view->data = std::make_shared<UI_Friend>();
    return **std::any_cast<std::shared_ptr<UI_Friend>>(&view->data);
}

// Must run before either setup method, since their handlers use the hub and callbacks stored here.
// It leaves the refresh timer alone; that is killed where a row is removed and again in
// SetupAsFriendButton.
void UI_Friend::Init(FriendView* view, IMessageHub* hub, FriendData data, std::function<void()> update,
                     std::function<void(const std::string&)> onRemoveSelf) {
    auto& self = Of(view);
    self._messageHub = hub;
    self._friendData = std::move(data);
    self._updateFriendList = std::move(update);
    self._onRemoveSelf = std::move(onRemoveSelf);
    view->m_PlayerName->SetText(self._friendData.display_name);
}

// Strips a row before it returns to the pool, so that the next player's row starts without the old
// click handlers and on the first page of each controller. The timer is not touched here: callers
// kill it first.
void UI_Friend::Reset(FriendView* view) {
    for (auto* b :
         {static_cast<loom::ui::UIObject*>(view->m_Accept), static_cast<loom::ui::UIObject*>(view->m_Reject),
          static_cast<loom::ui::UIObject*>(view->m_ConfirmRemove),
          static_cast<loom::ui::UIObject*>(view->m_CancelRemove),
          static_cast<loom::ui::UIObject*>(view->m_RemoveFriend),
          static_cast<loom::ui::UIObject*>(view->m_GameInvitationButton),
          static_cast<loom::ui::UIObject*>(view->m_PrivateMessageButton)}) {
        b->onClick.Clear();
    }
    view->m_FriendStatus->SetSelectedIndex(0);
    view->m_Mode->SetSelectedIndex(0);
    view->m_DeleteModeStatus->SetSelectedIndex(0);
}

// Changes the look and the touch state together, so a button drawn as unavailable also ignores
// presses.
void UI_Friend::ToggleButton(FriendList::UI_FriendAction* button, bool enable) {
    button->m_State->SetSelectedPage(enable ? "Available" : "NotAvailable");
    button->SetTouchable(enable);
}

// The handlers capture only the widget and look its state up when pressed, so they act on the data
// Init stored last.
void UI_Friend::SetupAsFriendButton(FriendView* view) {
    auto& self = Of(view);
    self._updateFriendListTween.Kill();
    view->m_PrivateMessageButton->onClick.Set([view] {
        auto& s = Of(view);
        s._messageHub->Publish(AutoInputMessageEvent{s._friendData.username, s._friendData.display_name,
                                                     s._friendData.display_name});
    });
    view->m_ConfirmRemove->onClick.Set([view] {
        Logger::Log("UI_Friend.DeleteFriendButtonOnClick");
        AudioService::PostButtonClickEvent();
        auto& s = Of(view);
        // Copied now because the widget may show another player by the time the backend answers;
        // reading the state in the callback could then remove the wrong row.
        const FriendData pressed = s._friendData;
        IMessageHub* hub = s._messageHub;
        auto remove = s._onRemoveSelf;
        FriendListLogic::DeleteFriend(pressed.address, [pressed, hub, remove] {
            if (hub) hub->Publish(DeleteFriendEvent{pressed});
            remove(pressed.username);
        });
    });
    view->m_CancelRemove->onClick.Set([view] {
        AudioService::PostButtonClickEvent();
        view->m_DeleteModeStatus->SetSelectedIndex(0);
    });
    // The first press only opens the row's confirm step (index 1). Nothing is sent until
    // m_ConfirmRemove is pressed, and m_CancelRemove goes back to index 0.
    view->m_RemoveFriend->onClick.Set([view] {
        AudioService::PostButtonClickEvent();
        view->m_DeleteModeStatus->SetSelectedIndex(1);
    });
    view->m_GameInvitationButton->onClick.Set([view] {
        // Asked again on the press, because the room may have changed since the button was last
        // drawn as available.
        if (!IdleInTeamRoom()) return;
        Logger::Log("UI_Friend.GameInvitationButtonOnClick");
        AudioService::PostButtonClickEvent();
        auto& s = Of(view);
        const auto& current = Maps::Models::GameContext::SessionProps();
        // A copy, so that the room name written below goes into the invitation and leaves the
        // running session's own properties as they are.
        SessionProps props = current ? *current : SessionProps();
        // The room is listed under its code's digest; the friend joins by the code itself.
        if (auto* room = Networking::SessionTeamRoomService::Instance()) props.RoomName = room->RoomCode();
        s._messageHub->Publish(SendGameInvitationEvent{props, s._friendData,
                                                       NetworkSettings::CurrentRegion.Get(),
                                                       NetworkSettings::CurrentChannel.Get()});
        // Blocks a second invitation straight away. The redraw one second later works out from the
        // room and the friend's status whether the button comes back.
        ToggleButton(view->m_GameInvitationButton, false);
        s._updateFriendListTween.Kill();
        // Copied out of the state because the redraw it starts runs Init on pooled rows, which may
        // assign a new function over the stored one while it is still running.
        auto update = s._updateFriendList;
        s._updateFriendListTween = loom::tween::DelayedCall(
            InvitationRefreshSeconds, [update] { update(); }, true);
    });
}

// Expects a row fresh from CreateFriendUI. The two buttons differ in timing: accepting takes the
// row away at once, rejecting only when the request's callback runs.
void UI_Friend::SetupAsPendingFriendButton(FriendView* view) {
    view->m_Mode->SetSelectedPage("PendingAccept");
    view->m_Accept->onClick.Set([view] {
        auto& s = Of(view);
        const FriendData pressed = s._friendData;
        Logger::Log("FriendListManager.AcceptButtonOnClick: username: " + pressed.username +
                    " , display_name: " + pressed.display_name);
        AudioService::PostButtonClickEvent();
        // The hub and the friend data are taken before the row is removed; from then on the widget
        // is back in the pool and its state must not be relied on.
        IMessageHub* hub = s._messageHub;
        s._onRemoveSelf(pressed.username);
        FriendListLogic::AcceptFriendRequest(pressed.address, [pressed, hub] {
            if (!hub) return;
            hub->Publish(RequestFetchPendingList{});
            // The new friend hears of it once this side's list holds them,
            // so their state reply finds a friend to land on.
            hub->Publish(
                RequestFetchFriendListEvent{[pressed, hub] { hub->Publish(AcceptFriendEvent{pressed}); }});
        });
    });
    view->m_Reject->onClick.Set([view] {
        auto& s = Of(view);
        const FriendData pressed = s._friendData;
        Logger::Log("FriendListManager.RejectButtonOnClick: username: " + pressed.username +
                    " , display_name: " + pressed.display_name);
        AudioService::PostButtonClickEvent();
        auto remove = s._onRemoveSelf;
        // The row stays in the list while the request is under way. The removal goes by user name,
        // so it finds the right row even if the list was redrawn meanwhile.
        FriendListLogic::RejectFriendRequest(pressed.address,
                                             [pressed, remove] { remove(pressed.username); });
    });
}

// The status text doubles as the page name, so the widget's pages have to be named as ToString
// spells them. The last time on line comes from the friend's stored record, not from the state
// passed in.
void UI_Friend::UpdateFromFriendState(FriendView* view, const FriendState& state) {
    auto& self = Of(view);
    view->m_FriendStatus->SetSelectedPage(ToString(state.OnlineStatus));
    view->m_RegionChannel->SetText(FriendStatusText::RegionChannel(state));
    const auto buttons = FriendStatusText::Availability(IdleInTeamRoom(), state.OnlineStatus);
    ToggleButton(view->m_GameInvitationButton, buttons.invitation);
    ToggleButton(view->m_PrivateMessageButton, buttons.privateMessage);
    if (state.OnlineStatus == EOnlineStatus::Offline)
        view->m_LastOnlineTime->SetText(FriendStatusText::LastOnline(self._friendData.last_login_game_at));
}

// --- the panel

void UI_FriendList::Init(TokenList* tokenList, IMessageHub* hub) {
    // Only the map is emptied here. Rows left from an earlier Init are still children of the list,
    // and the UpdateFriendList call at the end returns them to the pool.
    _friendUIs.clear();
    _messageHub = hub;
    auto keep = [&](SubscriptionToken t) {
        if (tokenList) tokenList->push_back(std::move(t));
    };
    // The screen that owns the token list may go without unsubscribing them
    // (a shutdown): a handler then finds the panel gone and does nothing.
    auto whileAlive = [alive = alive_](auto handler) {
        // The lambda holds its own share of the flag, so it can be read after the panel is
        // destroyed. It takes no event argument: handlers read the current lists and states
        // instead of a payload.
        return [alive, handler = std::move(handler)] {
            if (*alive) handler();
        };
    };
    // Rows are left alone in delete mode, because a redraw would put them back on their first page
    // and close a confirm step the player has open.
    keep(hub->Subscribe<UpdateFriendListUIEvent>(whileAlive([this] {
        if (FriendsTabSelected() && view_->m_Mode->selectedPage() != "DeleteFriend") UpdateFriendList();
    })));
    // The indicator follows the pending list on both tabs; the rows are rebuilt only while the
    // pending tab is showing.
    keep(hub->Subscribe<UpdatePendingListUIEvent>(whileAlive([this] {
        Logger::Log("FriendListManager.OnUpdatePendingListUIEvent");
        SetPendingIndicator();
        if (!PendingTabSelected()) {
            Logger::Log(
                "FriendListManager.OnUpdatePendingListUIEvent: selectedIndex == 0, not updating pending "
                "list");
            return;
        }
        Logger::Log("FriendListManager.OnUpdatePendingListUIEvent: UpdatePendingList");
        UpdatePendingList();
    })));
    // Switches the invitation buttons in place instead of redrawing. Friends without a row are
    // skipped, as are those who are not Online.
    keep(hub->Subscribe<MessageHubEvents::SessionSpawnedEvent>(whileAlive([this] {
        if (view_->m_SwitchFriendStateButton->m_State->selectedIndex() != 0) return;
        for (const auto& f : FriendRuntimeData::FriendDataList.Get()) {
            auto* entry = EntryOf(f.username);
            if (entry && FriendListLogic::GetFriendOnlineStatus(f.username) == EOnlineStatus::Online)
                UI_Friend::ToggleButton(entry->m_GameInvitationButton, true);
        }
    })));
    // Without a session nobody can be invited, so the buttons go off whatever each friend's status
    // is.
    keep(hub->Subscribe<MessageHubEvents::SessionDespawnedEvent>(whileAlive([this] {
        if (view_->m_SwitchFriendStateButton->m_State->selectedIndex() != 0) return;
        for (auto& [name, entry] : _friendUIs) {
            if (entry) UI_Friend::ToggleButton(entry->m_GameInvitationButton, false);
        }
    })));
    keep(hub->Subscribe<ConnectedChatEvent>(
        whileAlive([this] { view_->m_State->SetSelectedPage("Connected"); })));
    keep(hub->Subscribe<DisconnectedChatEvent>(
        whileAlive([this] { view_->m_State->SetSelectedPage("Disconnected"); })));

    auto* v = view_.get();
    // The two tab buttons have separate selection controllers, so each switch has to set both.
    // Pressing the tab already showing redraws nothing.
    v->m_ViewFriendListButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        if (FriendsTabSelected()) return;
        view_->m_ViewFriendListButton->m_Selected->SetSelectedIndex(1);
        view_->m_ViewPendingListButton->m_Selected->SetSelectedIndex(0);
        UpdateFriendList();
    });
    v->m_ViewPendingListButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        if (PendingTabSelected()) return;
        // Has to come before the pending rows are built: it puts the existing rows on the
        // "FriendList" page, which would overwrite the "PendingAccept" page of new ones.
        ExitDeleteMode();
        view_->m_ViewPendingListButton->m_Selected->SetSelectedIndex(1);
        view_->m_ViewFriendListButton->m_Selected->SetSelectedIndex(0);
        UpdatePendingList();
    });
    v->m_RemoveFriendModeButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        EnterDeleteMode();
    });
    v->m_CancelRemoveFriendModeButton->onClick.Set([this] {
        AudioService::PostButtonCloseEvent();
        ExitDeleteMode();
    });
    v->m_SwitchFriendStateButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        auto* state = view_->m_SwitchFriendStateButton->m_State;
        // Steps to the next page and wraps round: with two pages, 0 goes to 1 and 1 back to 0. The
        // max keeps the modulo from dividing by zero when there are no pages.
        state->SetSelectedIndex((state->selectedIndex() + 1) % std::max(1, state->pageCount()));
        if (FriendsTabSelected()) UpdateFriendList();
    });
    v->m_ReconnectButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        // Shown without waiting for the chat client; the connected or disconnected event replaces
        // it later.
        view_->m_State->SetSelectedPage("Connecting");
        _messageHub->Publish(ConnectChatEvent{});
    });
    v->m_CloseButton->onClick.Set([] {
        AudioService::PostButtonCloseEvent();
        UIToggleMediator::ToggleOff(EUIToggle::FriendList);
    });
    // The tab is chosen first, then whatever the shared list already holds is drawn. Nothing is
    // fetched until ShowFriendListAsync.
    InitUIVIsuals();
    UpdateFriendList();
    CheckConnectionState();
}

void UI_FriendList::SetPendingIndicator() {
    view_->m_ViewPendingListButton->m_PendingIndicator->SetVisible(
        !FriendRuntimeData::PendingFriendDataList.Get().empty());
}

void UI_FriendList::InitUIVIsuals() {
    view_->m_ViewFriendListButton->m_Selected->SetSelectedIndex(1);
    view_->m_ViewPendingListButton->m_Selected->SetSelectedIndex(0);
    SetPendingIndicator();
}

void UI_FriendList::ShowFriendListAsync() {
    // The panel and the flag are parameters, not captures: a coroutine copies its parameters into
    // its frame, while captures live in the lambda object, which is gone at the end of this
    // statement.
    [](UI_FriendList* self, std::shared_ptr<bool> alive) -> loom::Task<void> {
        // A showing during a running fetch does not start a second one; it goes straight on to
        // draw the lists as they are. After a failed fetch both flags are false, so the next
        // showing tries again.
        if (!self->_fetchedFriendAPI && !self->fetching_) {
            self->view_->m_State->SetSelectedPage("Connecting");
            co_await self->FetchFriendListToConnectChatEventAsync();
            // The panel may have been destroyed during the wait, so the flag is tested before self
            // is used again.
            if (!*alive) co_return;
        }
        self->InitUIVIsuals();
        self->UpdateFriendList();
        self->CheckConnectionState();
    }(this, alive_);
}

// Fetches friends, then pending requests, and publishes each list as it arrives. Only when both
// have come is the panel marked as fetched; if the second fails, the next showing asks for both
// again.
loom::Task<void> UI_FriendList::FetchFriendListToConnectChatEventAsync() {
    fetching_ = true;
    // A local share of the flag, because after a co_await the member itself may no longer exist.
    std::shared_ptr<bool> alive = alive_;
    auto friends = co_await APIs::APIChat::TryFetchFriendList();
    if (!*alive) co_return;
    if (!friends) {
        fetching_ = false;
        co_return;
    }
    if (IMessageHub* hub = ProcessHub()) hub->Publish(FetchFriendListSuccessEvent{*friends});
    auto pending = co_await APIs::APIChat::TryFetchPendingFriendList();
    if (!*alive) co_return;
    // Cleared before the result is looked at, so that a failure does not block later attempts.
    fetching_ = false;
    if (!pending) co_return;
    IMessageHub* hub = ProcessHub();
    if (hub) hub->Publish(FetchPendingFriendListSuccessEvent{*pending});
    _fetchedFriendAPI = true;
    // Sent last, when both lists have been published, so the states asked for belong to friends
    // already announced.
    if (hub) hub->Publish(RequestFriendStateEvent{});
}

// Walks the list's children and not the map, so it also catches rows the map no longer knows.
void UI_FriendList::ResetFriendList() {
    auto* list = view_->m_List;
    for (int i = 0; i < list->numChildren(); ++i) {
        if (auto* entry = dynamic_cast<FriendView*>(list->GetChildAt(i))) {
            // The delayed redraw does not check which tab is showing. Left running after a switch
            // to the pending tab, it would draw friends there.
            UI_Friend::Of(entry)._updateFriendListTween.Kill();
            UI_Friend::Reset(entry);
        }
    }
    list->RemoveChildrenToPool();
    // The pointers now lead to pooled widgets that may soon show other players.
    _friendUIs.clear();
}

// Rebuilds from a copy of the shared list, so a change to that list during the loop cannot disturb
// it.
void UI_FriendList::UpdateFriendList() {
    ResetFriendList();
    const auto friends = FriendRuntimeData::FriendDataList.Get();
    for (const auto& f : friends) {
        auto* entry = CreateFriendUI(f);
        if (!entry) continue;
        UI_Friend::SetupAsFriendButton(entry);
        const FriendState* state = FriendListLogic::GetFriendState(f.username);
        // A friend whose state is not known yet is drawn as Offline, with the last login time.
        UI_Friend::UpdateFromFriendState(entry, state ? *state : FriendState(EOnlineStatus::Offline));
    }
}

void UI_FriendList::UpdatePendingList() {
    ResetFriendList();
    const auto pending = FriendRuntimeData::PendingFriendDataList.Get();
    for (const auto& f : pending) {
        if (auto* entry = CreateFriendUI(f)) UI_Friend::SetupAsPendingFriendButton(entry);
    }
}

// Removes any row the user already has, so one name never has two: a list of a, b, a ends with two
// rows. Null when the pool's item is not a friend row; both callers then skip that friend.
FriendView* UI_FriendList::CreateFriendUI(const FriendData& friendData) {
    TryRemoveFriendUI(friendData.username);
    auto* entry = dynamic_cast<FriendView*>(view_->m_List->AddItemFromPool());
    if (!entry) return nullptr;
    // Found by the player's user name, as the screen's paths name it.
    entry->SetName(friendData.username);
    // The row's callbacks outlive a redraw, and a backend reply can hold them longer than the
    // panel lives. Lock alone is not enough, since a hub handler may still share the flag after
    // the destructor has set it to false; hence the test of the value too.
    std::weak_ptr<bool> alive = alive_;
    UI_Friend::Init(
        entry, _messageHub, friendData,
        [this, alive] {
            if (auto a = alive.lock(); a && *a) UpdateFriendList();
        },
        [this, alive](const std::string& id) {
            if (auto a = alive.lock(); a && *a) TryRemoveFriendUI(id);
        });
    _friendUIs[friendData.username] = entry;
    return entry;
}

// A name without a row is normal and ignored: CreateFriendUI calls this before every new row, and
// a late reply may find its row already gone.
void UI_FriendList::TryRemoveFriendUI(const std::string& friendId) {
    if (friendId.empty()) {
        Logger::LogError("UI_FriendList.TryRemoveFriendUI: friendId null!");
        return;
    }
    auto it = _friendUIs.find(friendId);
    if (it == _friendUIs.end()) return;
    if (!it->second) {
        Logger::LogError(
            "UI_FriendList.TryRemoveFriendUI: _friendUIs[friendId] is null! Removing from _friendUIs anyways "
            "without "
            "resetting! [Debug Info] friendId: " +
            friendId);
    } else {
        // Timer first, then handlers, then the pool, so that nothing of this player can still fire
        // on the widget's next use.
        UI_Friend::Of(it->second)._updateFriendListTween.Kill();
        UI_Friend::Reset(it->second);
        view_->m_List->RemoveChildToPool(it->second);
    }
    _friendUIs.erase(it);
}

FriendView* UI_FriendList::EntryOf(const std::string& username) const {
    // Uses find because operator[] would insert a null entry for each name asked about.
    auto it = _friendUIs.find(username);
    return it == _friendUIs.end() ? nullptr : it->second;
}

// Reads the state directly, for a panel that was not listening when the last connection event was
// sent. States other than ready and connecting to the front end show as disconnected.
void UI_FriendList::CheckConnectionState() {
    if (ChatManager::CanChat()) {
        view_->m_State->SetSelectedPage("Connected");
    } else if (ChatManager::ChatState() == loom::chat::ChatState::ConnectingToFrontEnd) {
        view_->m_State->SetSelectedPage("Connecting");
    } else {
        view_->m_State->SetSelectedPage("Disconnected");
    }
}

// Locks the state switch because pressing it redraws the friends, and rebuilt rows would no longer
// be on the "Delete" page.
void UI_FriendList::EnterDeleteMode() {
    view_->m_SwitchFriendStateButton->SetTouchable(false);
    view_->m_SwitchFriendStateButton->SetGrayed(true);
    view_->m_Mode->SetSelectedPage("DeleteFriend");
    for (auto& [name, entry] : _friendUIs) {
        if (entry) entry->m_Mode->SetSelectedPage("Delete");
    }
}

// Also runs when delete mode was never entered, as on each switch to the pending tab; it then only
// writes the normal values again.
void UI_FriendList::ExitDeleteMode() {
    view_->m_SwitchFriendStateButton->SetTouchable(true);
    view_->m_SwitchFriendStateButton->SetGrayed(false);
    view_->m_Mode->SetSelectedPage("ViewFriend");
    for (auto& [name, entry] : _friendUIs) {
        if (entry) entry->m_Mode->SetSelectedPage("FriendList");
    }
}

}  // namespace Quillmoor
