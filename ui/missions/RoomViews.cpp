/*
 * Drives the create, join and team-room pages by moving each one's `State` controller between
 * named pages and telling the owner through the callbacks in its props. Create and join send their
 * request from a method that waits for the service and then selects the next page. The team room
 * works the other way round: its start and exit buttons only select a page, and the listener on
 * that controller sends the request. A request can outlast its page, so each coroutine copies the
 * `_alive` flag before it waits and reads it before touching members again.
 */
#include "ui/missions/RoomViews.h"

#include "core/hub/events/SessionEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/MapSelection.h"
#include "net/Session.h"
#include "net/SessionTeamRoomService.h"
#include "net/TeamManager.h"
#include "platform/ui/Controller.h"

namespace Quillmoor {

using Networking::ETeamRoomState;
using Networking::SessionTeamRoomService;

namespace {

template <class F>
void OnClick(loom::ui::UIObject* button, F handler) {
    if (button) button->onClick.Add(std::function<void()>(std::move(handler)));
}

void Select(loom::ui::Controller* controller, std::string_view page) {
    if (controller) controller->SetSelectedPage(page);
}

void SetText(loom::ui::UITextField* field, std::string text) {
    if (field) field->SetText(std::move(text));
}

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Text of blanks alone ends here, since `substr` would throw on `npos`. Otherwise only the
    // ends are cut: " \tAB C1\n" has first = 2 and last = 6, so five characters, "AB C1", remain.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

// -- create

void UI_CreateRoomView::Initialize(CreateRoomViewProps props) {
    _props = std::move(props);
    if (!_view) return;
    Select(_view->m_State, "Idle");
    // The click does not wait for the task; its outcome shows as the next page of the controller.
    // A retry runs the whole request again, so "Creating" replaces "Error".
    OnClick(_view->m_RetryButton, [this] { (void)CreateRoomAsync(); });
    OnClick(_view->m_CancelButton, [this] { CallRoomCallback(_props.OnCancelClicked); });
}

// `Initialize` only shows "Idle", so the first request needs a call from outside the class; after
// an error the retry button calls this again.
loom::Task<void> UI_CreateRoomView::CreateRoomAsync() {
    if (!_view) co_return;
    // The copy lives in the coroutine's own frame, so it can still be read after the destructor
    // has set the flag to false and `this` is gone.
    auto alive = _alive;
    Select(_view->m_State, "Creating");
    const bool created = co_await SessionTeamRoomService::Local_TryCreateNewRoomAsync();
    if (!*alive) co_return;
    if (created) {
        CallRoomCallback(_props.OnCreateRoomSuccess);
        Select(_view->m_State, "Idle");
    } else {
        Select(_view->m_State, "Error");
        SetText(_view->m_message, "Something unexpected happened");
    }
}

// -- join

void UI_JoinRoomView::Initialize(JoinRoomViewProps props) {
    // The handlers read `_props` when clicked, not when they are added, so they use the props
    // stored last.
    _props = std::move(props);
    if (!_view) return;
    ResetView();
    OnClick(_view->m_JoinRoomButton, [this] {
        AudioService::PostButtonClickEvent();
        (void)JoinRoomAsync();
    });
    // The idle and the error page each have their own cancel button, and both get a copy of this
    // handler.
    auto cancel = [this] {
        AudioService::PostButtonCloseEvent();
        CallRoomCallback(_props.OnCancelClicked);
    };
    OnClick(_view->m_CancelFromIdleButton, cancel);
    OnClick(_view->m_CancelFromErrorButton, cancel);
    // The retry goes back to the code box, where the player types again.
    OnClick(_view->m_RetryButton, [this] {
        AudioService::PostButtonClickEvent();
        // Unlike `ResetView`, this leaves the text box alone, so a mistyped code can be corrected
        // instead of entered again.
        Select(_view->m_State, "Idle");
    });
}

void UI_JoinRoomView::ResetView() {
    if (!_view) return;
    Select(_view->m_State, "Idle");
    SetText(_view->m_inputBox, "");
}

loom::Task<void> UI_JoinRoomView::JoinRoomAsync() {
    if (!_view) co_return;
    auto alive = _alive;
    // The code goes to the service as typed; the service checks it.
    const std::string code = TrimBlanks(_view->m_inputBox ? _view->m_inputBox->text() : std::string());
    Logger::Log("JoinRoomAsync: Trying to join room with code " + code + "...");
    Select(_view->m_State, "Joining");
    const auto result = co_await SessionTeamRoomService::Local_TryJoinRoomAsync(code);
    if (!*alive) co_return;
    if (result.IsError()) {
        Select(_view->m_State, "Error");
        SetText(_view->m_message, result.ErrorMessage);
        co_return;
    }
    CallRoomCallback(_props.OnJoinRoomSuccess);
    Select(_view->m_State, "Idle");
}

// -- team room

UI_TeamRoomView::UI_TeamRoomView(MapSelection::UI_TeamRoomView* view) : _view(view) {
    // Kept apart from `_view` because it must be asked when the view may already be destroyed and
    // the raw pointer can no longer be followed.
    if (_view) _viewAlive = _view->tweenTarget().alive;
}

UI_TeamRoomView::~UI_TeamRoomView() {
    *_alive = false;
    // This disconnects the handlers that hold a bare `this`. The hub subscription sits in the
    // caller's token list and is not ended here, so it relies on the flag cleared above.
    Deinitialize();
}

void UI_TeamRoomView::Initialize(TeamRoomViewProps props) {
    _props = std::move(props);
    // A second call replaces the props but adds no second set of listeners; only `Deinitialize`
    // opens the way for wiring again.
    if (!_view || _initialized) return;
    _initialized = true;
    // Selected before the listener is attached, so this first "Idle" does not run
    // `OnStateChanged`.
    Select(_view->m_State, "Idle");
    if (_view->m_State) _stateListener = _view->m_State->onChanged.Add([this] { (void)OnStateChanged(); });
    _serviceState = SessionTeamRoomService::Local_OnStateChangedEvent().Connect(
        [this](ETeamRoomState state) { OnServiceStateChanged(state); });
    _forceLeave =
        SessionTeamRoomService::Local_ForceLeaveRoomEvent().Connect([this] { OnExitRoomSuccess(); });
    _roomPlayers = Networking::Session::Local_OnRoomPlayersUpdatedEvent().Connect([this] { UpdateView(); });
    // A leader who leaves hands the room to the next player in it, whose
    // screen offers the start from then on.
    if (_props->MessageHub && _props->TokenList)
        _props->TokenList->push_back(
            _props->MessageHub->Subscribe<MessageHubEvents::RoomHostPlayerChangedEvent>(
                [this, alive = _alive](MessageHubEvents::RoomHostPlayerChangedEvent&) {
                    if (*alive) UpdateRole();
                }));
    // The package has no page bindings of its own: the two buttons switch the state here.
    OnClick(_view->m_StartGameButton, [this] { Select(_view->m_State, "StartingGame"); });
    OnClick(_view->m_ExitRoomButton, [this] { Select(_view->m_State, "LeavingRoom"); });
    OnClick(_view->m_FriendListButton, [] {
        UIToggleMediator::AutoToggle(EUIToggle::FriendList, "TeamRoomView");
        AudioService::PostButtonClickEvent();
    });
    // The hook has no default; while it is empty the room works without friend panels.
    if (auto& make = SelectionScreenServices::Current().makeTeamRoomFriendList)
        _friendListManager =
            make(*_props->TokenList, _props->MessageHub, _view->m_FriendList, _view->m_SearchFriendPanel);
}

void UI_TeamRoomView::Deinitialize() {
    // Makes a second call harmless, as when the owner deinitializes the page and the destructor
    // then does so again.
    if (!_initialized) return;
    _initialized = false;
    // Only the controller's listener depends on the view. The service and session signals are
    // disconnected below even when the view has gone.
    if (_view && (!_viewAlive || _viewAlive()) && _view->m_State)
        _view->m_State->onChanged.Remove(_stateListener);
    SessionTeamRoomService::Local_OnStateChangedEvent().Disconnect(_serviceState);
    SessionTeamRoomService::Local_ForceLeaveRoomEvent().Disconnect(_forceLeave);
    Networking::Session::Local_OnRoomPlayersUpdatedEvent().Disconnect(_roomPlayers);
    if (_friendListManager) _friendListManager->Reset();
}

// The role set here is a starting value: `UpdateView` calls `UpdateRole`, which overrides it once
// the session names a leader. A page opened as host turns to "Client" if another player leads.
void UI_TeamRoomView::UpdateViewAsHost() {
    if (_view) Select(_view->m_Role, "Host");
    UpdateView();
}

void UI_TeamRoomView::UpdateViewAsClient() {
    if (_view) Select(_view->m_Role, "Client");
    UpdateView();
}

void UI_TeamRoomView::UpdateView() {
    if (!_view) return;
    Select(_view->m_State, "Idle");
    UpdateRole();
    UpdateRoomCode();
    UpdatePlayerList();
}

void UI_TeamRoomView::UpdateRole() {
    // The room's leader is the session's: the device that hosts the room, or
    // in a dedicated server's room the first player still in it. Until the
    // session names one, the role the screen was opened with stays.
    if (!_view || !Networking::Session::HasInstance() || Networking::Session::Instance()->RoomHost().IsNone())
        return;
    Select(_view->m_Role, SessionTeamRoomService::IsLocalPlayerLeader() ? "Host" : "Client");
}

void UI_TeamRoomView::UpdateRoomCode() {
    // The dashes go in first, so a missing service leaves a placeholder and not the code of an
    // earlier room.
    SetText(_view->m_roomCode, "------");
    auto* service = SessionTeamRoomService::Instance();
    if (!service) {
        Logger::LogError("UI_TeamRoomView: No session instance! Unable to update!");
        return;
    }
    SetText(_view->m_roomCode, service->RoomCode());
}

// Writes nothing to this view itself: it passes each room player to the team manager, and skips
// that while no manager exists.
void UI_TeamRoomView::UpdatePlayerList() {
    if (!Networking::Session::HasInstance()) {
        Logger::LogError("UI_TeamRoomView: No session instance! Unable to update!");
        return;
    }
    for (auto& [player, roomPlayer] : Networking::Session::Instance()->GetRoomPlayers()) {
        (void)player;
        if (Networking::TeamManager::HasInstance())
            Networking::TeamManager::Instance()->UpdateTeamPlayer(roomPlayer);
    }
}

// Brings every player's page along with the room, not just the one who pressed. On a client the
// "StartingGame" selection also reaches `OnStateChanged`, where the role test keeps it from
// sending a start request. Other states leave the page as it is.
void UI_TeamRoomView::OnServiceStateChanged(ETeamRoomState state) {
    if (!_view) return;
    if (state == ETeamRoomState::Countdown)
        Select(_view->m_State, "StartingGame");
    else if (state == ETeamRoomState::Idle)
        Select(_view->m_State, "Idle");
}

loom::Task<void> UI_TeamRoomView::OnStateChanged() {
    if (!_view || !_view->m_State) co_return;
    auto alive = _alive;
    const std::string page = _view->m_State->selectedPage();
    // Read before the wait below, because the role can change while the leave request runs; the
    // answer is handled by the role the player had when leaving.
    const bool host = _view->m_Role && _view->m_Role->selectedPage() == "Host";
    if (page == "StartingGame") {
        // Only the leader's press starts the countdown (the room's server checks
        // who sent it); another player's changes its own page.
        if (host) SessionTeamRoomService::Local_RequestStart();
        co_return;
    }
    if (page != "LeavingRoom") co_return;
    // The host closes the room, a client leaves it; the service refuses once the countdown runs.
    const bool left = co_await SessionTeamRoomService::Local_TryLeaveRoomAsync();
    if (!*alive || !left) co_return;
    if (host) {
        CallRoomCallback(_props->OnLeaveRoomSuccess);
        Select(_view->m_State, "Idle");
    } else {
        OnExitRoomSuccess();
    }
}

// Serves both a client's own leave and the service's forced leave, which can come without any
// button press.
void UI_TeamRoomView::OnExitRoomSuccess() {
    if (_props) CallRoomCallback(_props->OnLeaveRoomSuccess);
    if (_view) Select(_view->m_State, "Idle");
}

}  // namespace Quillmoor
