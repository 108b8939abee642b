/*
 * Drives the quick-match panel from the matchmaking service's states. A service state picks a page
 * of the view's controller, the page change calls OnUIStateChanged, and ForceUpdateCurrentPage
 * then redraws the page and blocks or frees the player's input. Changes to the room's players
 * enter at the same redraw, and OnUpdateFrame keeps the timed pages current. The controller's page
 * is the panel's state: no separate copy is kept here. Initialize makes the connections and
 * Deinitialize ends them.
 */
#include "ui/missions/QuickMatchPanel.h"

#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "generated/ui/HomeSpace.h"
#include "net/Session.h"
#include "net/SessionMatchmakingService.h"
#include "platform/engine/Format.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"

namespace Quillmoor {

using Networking::EMatchmakingState;
using Networking::SessionMatchmakingService;

// WarmingUpServer is shown as the launching page. StartingGame has no page, so the panel stays on
// the one it had, normally that same launching page.
std::optional<const char*> QuickMatchPanelState::Of(EMatchmakingState state) {
    switch (state) {
        case EMatchmakingState::Idle:
            return Idle;
        case EMatchmakingState::SearchingForOpenRoom:
            return SearchingForOpenRoom;
        case EMatchmakingState::JoiningOpenRoom:
            return JoiningOpenRoom;
        case EMatchmakingState::CreatingNewRoom:
            return CreatingNewRoom;
        case EMatchmakingState::WaitingForPlayers:
            return WaitingForPlayers;
        case EMatchmakingState::Countdown:
            return Countdown;
        case EMatchmakingState::WarmingUpServer:
            return StartingGameAfterCountdown;
        case EMatchmakingState::StartingGame:
            return std::nullopt;
    }
    return std::nullopt;
}

std::unique_ptr<UI_QuickMatchPanel> UI_QuickMatchPanel::OpenOnHomeSpace(loom::ui::UIComponent* phoneView,
                                                                        IMessageHub* hub) {
    auto* phone = dynamic_cast<HomeSpace::UI_HomeSpaceView_Mobile*>(phoneView);
    // A component that is not the phone layout gives a panel with a null view. Initialize then
    // connects nothing, and Page reports Idle.
    auto panel = std::make_unique<UI_QuickMatchPanel>(phone ? phone->m_QuickMatchPanel : nullptr, hub);
    panel->Initialize();
    return panel;
}

UI_QuickMatchPanel::UI_QuickMatchPanel(HomeSpace::UI_QuickMatchPanel* view, IMessageHub* hub)
    : _view(view), _hub(hub) {
    // The liveness check is taken while the view surely exists, so ViewAlive can be asked later
    // without reading through _view.
    if (_view) _viewAlive = _view->tweenTarget().alive;
}

bool UI_QuickMatchPanel::ViewAlive() const {
    // A view that supplied no check counts as alive.
    return _view && (!_viewAlive || _viewAlive());
}

std::string UI_QuickMatchPanel::Page() const {
    return _view && _view->m_State ? _view->m_State->selectedPage() : std::string(QuickMatchPanelState::Idle);
}

void UI_QuickMatchPanel::Initialize() {
    // The flag keeps a second call from connecting the handlers twice.
    if (!_view || _initialized) return;
    _initialized = true;
    _view->SetVisible(false);
    if (_view->m_State) {
        // Idle is selected before the listener is added, so this reset does not run
        // OnUIStateChanged or publish an input event.
        _view->m_State->SetSelectedPage(QuickMatchPanelState::Idle);
        _pageListener = _view->m_State->onChanged.Add([this] { OnUIStateChanged(); });
    }
    _serviceState = SessionMatchmakingService::Local_OnStateChangedEvent().Connect(
        [this](EMatchmakingState state) { OnServiceStateChanged(state); });
    _roomPlayers =
        Networking::Session::Local_OnRoomPlayersUpdatedEvent().Connect([this] { ForceUpdateCurrentPage(); });
}

void UI_QuickMatchPanel::Deinitialize() {
    // Makes the call repeatable: the destructor calls it again after an explicit Deinitialize.
    if (!_initialized) return;
    _initialized = false;
    // The page listener can only be taken off a view that still exists. The two signals below
    // belong to the services and not to the view, so they are disconnected regardless; their
    // handlers hold this panel's pointer.
    if (ViewAlive() && _view->m_State) _view->m_State->onChanged.Remove(_pageListener);
    SessionMatchmakingService::Local_OnStateChangedEvent().Disconnect(_serviceState);
    Networking::Session::Local_OnRoomPlayersUpdatedEvent().Disconnect(_roomPlayers);
}

loom::Task<void> UI_QuickMatchPanel::TryStartQuickMatchAsync(std::string roomName) {
    if (Page() != QuickMatchPanelState::Idle) co_return;
    Logger::Log("HomeSpaceViewLogic_Mobile.TryStartQuickMatch");
    (void)co_await SessionMatchmakingService::Local_TryStartQuickMatchAsync(std::move(roomName));
}

void UI_QuickMatchPanel::OnServiceStateChanged(EMatchmakingState state) {
    // A state without a page changes nothing, so the current text and input block remain.
    if (auto page = QuickMatchPanelState::Of(state); page && _view && _view->m_State)
        _view->m_State->SetSelectedPage(*page);
}

void UI_QuickMatchPanel::OnUIStateChanged() {
    if (Page() == QuickMatchPanelState::WaitingForPlayers) {
        // Recruiting starts again from zero known players, so the first named player found is
        // announced as entering.
        _cache_lastPlayerIndex = 0;
        for (auto* icon : {_view->m_icon1, _view->m_icon2, _view->m_icon3, _view->m_icon4})
            if (icon) icon->SetAlpha(ICON_GRAY_ALPHA);
    }
    ForceUpdateCurrentPage();
}

// Safe to repeat for the same page: visibility, input and text are derived afresh from the page
// each time.
void UI_QuickMatchPanel::ForceUpdateCurrentPage() {
    if (!_view) return;
    const std::string page = Page();
    if (page == QuickMatchPanelState::Idle) {
        Logger::Log(
            "UI_QuickMatchPanel.ForceUpdateCurrentPage: CurrentPage is Idle! setting this.visible = false");
        _view->SetVisible(false);
        // Idle is the one page that gives input back; each of the others blocks it below,
        // including the searching, joining and creating pages, which need no text from here.
        if (_hub) _hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::MatchMaking, true});
        return;
    }
    _view->SetVisible(true);
    if (_hub) _hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::MatchMaking, false});
    if (page == QuickMatchPanelState::WaitingForPlayers) {
        UpdateWaitTime();
        UpdatePlayerList();
    } else if (page == QuickMatchPanelState::Countdown) {
        UpdateCountdown();
    } else if (page == QuickMatchPanelState::StartingGameAfterCountdown) {
        if (_view->m_StartingGameText) _view->m_StartingGameText->SetText("Launching!");
    }
}

void UI_QuickMatchPanel::OnUpdateFrame() {
    // Without a view the page reads as Idle, so neither update below is reached with a null _view.
    const std::string page = Page();
    if (page == QuickMatchPanelState::WaitingForPlayers)
        UpdateWaitTime();
    else if (page == QuickMatchPanelState::Countdown)
        UpdateCountdown();
}

void UI_QuickMatchPanel::UpdateWaitTime() {
    // A session without the matchmaking service (a team room) has no room age.
    if (!Networking::Session::HasInstance() || !SessionMatchmakingService::Instance()) return;
    const int seconds = SessionMatchmakingService::GetSecondsSinceRoomCreated();
    if (_view->m_WaitingForPlayersText) _view->m_WaitingForPlayersText->SetText("Recruiting");
    if (_view->m_TimerText) _view->m_TimerText->SetText(loom::Format("{0}", 10 - seconds % 60));
}

void UI_QuickMatchPanel::UpdateCountdown() {
    if (_view->m_CountdownText) _view->m_CountdownText->SetText("Launching in");
    if (_view->m_TimerText)
        _view->m_TimerText->SetText(SessionMatchmakingService::GetGameCountdownSecondsLeft());
}

void UI_QuickMatchPanel::UpdatePlayerList() {
    loom::ui::UILoader* const icons[] = {_view->m_icon1, _view->m_icon2, _view->m_icon3, _view->m_icon4};
    // Every icon is greyed first, so seats emptied since the last refresh do not stay lit. With
    // two players, the first two icons end up active and the other two grey.
    for (int i = 0; i < 4; ++i)
        if (icons[i]) icons[i]->SetAlpha(ICON_GRAY_ALPHA);
    if (!Networking::Session::HasInstance()) {
        Logger::LogError("UI_QuickMatchPanel: No session instance! Unable to update!");
        return;
    }
    int32_t count = 0;
    std::string lastName;
    for (auto& [player, roomPlayer] : Networking::Session::Instance()->GetRoomPlayers()) {
        (void)player;
        // Players beyond the fourth have no icon but still count towards the total compared below.
        if (count < 4 && icons[count]) icons[count]->SetAlpha(ICON_ACTIVE_ALPHA);
        ++count;
        lastName = roomPlayer ? roomPlayer->DisplayName() : std::string();
    }
    // The name is the last one in the session's order, whoever came or went.
    if (lastName.empty() || count == _cache_lastPlayerIndex) return;
    // The change in the count decides the wording: from 1 to 2 reads as entered, from 2 to 1 as
    // left. An equal count announces nothing, and neither does an empty last name, which also
    // leaves the cached count alone so that a later refresh can still announce the change.
    if (_view->m_NotificationText)
        _view->m_NotificationText->SetText(
            lastName + (count > _cache_lastPlayerIndex ? " has entered the game" : " has left the game"));
    _cache_lastPlayerIndex = count;
    if (_view->m_ShowNotification) _view->m_ShowNotification->Play();
}

}  // namespace Quillmoor
