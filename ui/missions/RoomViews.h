#pragma once
// The three room pages of the map selection popup: creating a team room,
// joining one by its six-character code, and waiting in it until the host
// starts the countdown. The networked side is the team-room service; these
// pages follow its answers and its events. Each page keeps its state in its
// `State` controller.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Task.h"
#include "platform/ui/UIEvents.h"
#include "ui/missions/SelectionServices.h"

namespace Quillmoor {

namespace MapSelection {
class UI_CreateRoomView;
class UI_JoinRoomView;
class UI_TeamRoomView;
}  // namespace MapSelection

namespace Networking {
enum class ETeamRoomState : int32_t;
}

using RoomCallback = std::function<void()>;

class CreateRoomViewProps {
public:
    RoomCallback OnCreateRoomSuccess = [] {};
    RoomCallback OnCancelClicked = [] {};
    CreateRoomViewProps& WithOnCreateRoomSuccess(RoomCallback callback) {
        OnCreateRoomSuccess = std::move(callback);
        return *this;
    }
    CreateRoomViewProps& WithOnCancelClicked(RoomCallback callback) {
        OnCancelClicked = std::move(callback);
        return *this;
    }
};

class JoinRoomViewProps {
public:
    RoomCallback OnJoinRoomSuccess = [] {};
    RoomCallback OnCancelClicked = [] {};
    JoinRoomViewProps& WithOnJoinRoomSuccess(RoomCallback callback) {
        OnJoinRoomSuccess = std::move(callback);
        return *this;
    }
    JoinRoomViewProps& WithOnCancelFromIdleClicked(RoomCallback callback) {
        OnCancelClicked = std::move(callback);
        return *this;
    }
};

class TeamRoomViewProps {
public:
    TeamRoomViewProps(Quillmoor::TokenList& tokenList, IMessageHub* messageHub)
        : TokenList(&tokenList), MessageHub(messageHub) {}
    Quillmoor::TokenList* TokenList;
    IMessageHub* MessageHub;
    RoomCallback OnLeaveRoomSuccess = [] {};
    TeamRoomViewProps& WithOnLeaveRoomSuccess(RoomCallback callback) {
        OnLeaveRoomSuccess = std::move(callback);
        return *this;
    }
};

// A callback that does nothing stands in for one a caller left empty.
inline void CallRoomCallback(const RoomCallback& callback) {
    if (callback) callback();
}

class UI_CreateRoomView {
public:
    explicit UI_CreateRoomView(MapSelection::UI_CreateRoomView* view) : _view(view) {}
    ~UI_CreateRoomView() { *_alive = false; }
    void Initialize(CreateRoomViewProps props);
    loom::Task<void> CreateRoomAsync();

private:
    MapSelection::UI_CreateRoomView* _view;
    CreateRoomViewProps _props;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class UI_JoinRoomView {
public:
    explicit UI_JoinRoomView(MapSelection::UI_JoinRoomView* view) : _view(view) {}
    ~UI_JoinRoomView() { *_alive = false; }
    void Initialize(JoinRoomViewProps props);
    void ResetView();
    loom::Task<void> JoinRoomAsync();
    MapSelection::UI_JoinRoomView* view() const { return _view; }

private:
    MapSelection::UI_JoinRoomView* _view;
    JoinRoomViewProps _props;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class UI_TeamRoomView {
public:
    explicit UI_TeamRoomView(MapSelection::UI_TeamRoomView* view);
    ~UI_TeamRoomView();
    void Initialize(TeamRoomViewProps props);
    void Deinitialize();
    void UpdateViewAsHost();
    void UpdateViewAsClient();
    void UpdateView();

private:
    void UpdateRoomCode();
    void UpdatePlayerList();
    // Host when this device's player leads the room, else Client.
    void UpdateRole();
    void OnServiceStateChanged(Networking::ETeamRoomState state);
    loom::Task<void> OnStateChanged();
    void OnExitRoomSuccess();

    MapSelection::UI_TeamRoomView* _view;
    // Whether the view still exists: the logic may outlive its screen's view.
    std::function<bool()> _viewAlive;
    std::optional<TeamRoomViewProps> _props;
    std::unique_ptr<ITeamRoomFriendList> _friendListManager;
    loom::ui::ListenerId _stateListener = 0;
    loom::SignalConnection _serviceState = 0, _forceLeave = 0, _roomPlayers = 0;
    bool _initialized = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
