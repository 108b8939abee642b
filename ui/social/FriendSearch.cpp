/*
 * Drives two pieces of friend UI: a panel that finds players and sends them friend requests, and a
 * card that lets the player accept or turn down a game invitation. Both panel paths, suggestions
 * and search by name, end in AddResult, which fills a pooled row and ties its button to
 * AddFriendButtonOnClick. The card is owned by its own view through the view's data slot, and
 * DisposeCard is its single way out. Accepting stops the card's timers, then runs the join as a
 * coroutine that opens the map selection, matches the sender's region and channel, and presses the
 * join button in code.
 */
#include "ui/social/FriendSearch.h"

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/UIToggleMediator.h"
#include "net/GameHandler.h"
#include "social/friends/APIChat.h"
#include "ui/social/FriendList.h"
#include "ui/social/ScreenFriendPanels.h"

namespace Quillmoor {

namespace {
using Settings::NetworkSettings;

// Gives an empty string when there is no user, no profile or no value in the chosen field, so
// callers need no null checks.
std::string OwnProfileField(bool displayName) {
    auto* user = UserRuntimeData::Instance.get();
    if (!user || !user->playerProfile.Profile()) return {};
    const auto& p = *user->playerProfile.Profile();
    return (displayName ? p.display_name : p.username).value_or("");
}

// An empty string counts as blank too, since the search for another character then also ends in
// npos.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}
}  // namespace

// --- search

void UI_SearchFriendPanel::Init(IFriendListPanel*, IMessageHub* hub) {
    _messageHub = hub;
    view_->m_UserName->SetText(OwnProfileField(true));
    if (_friendList) {
        // The handler only raises the toggle; filling the panel with suggestions is the work of
        // AddFriendPanelButtonOnClick.
        _friendList->view()->m_AddFriendPanelButton->onClick.Set(
            [] { UIToggleMediator::ToggleOn(EUIToggle::SearchFriendPanel); });
    }
    view_->m_SearchPlayerButton->onClick.Set([this] { SearchPlayerButtonOnClick(); });
    view_->m_CloseButton->onClick.Set([] { UIToggleMediator::ToggleOff(EUIToggle::SearchFriendPanel); });
    // Focus in and focus out must stay a pair with the same SearchFriend source: the first
    // publishes false while the player types, the second publishes true again.
    view_->m_SearchInput->onFocusIn.Set([this] {
        if (_messageHub)
            _messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::SearchFriend, false});
    });
    view_->m_SearchInput->onFocusOut.Set([this] {
        if (_messageHub)
            _messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::SearchFriend, true});
    });
}

void UI_SearchFriendPanel::AddResult(const FriendData& data, bool withStatus) {
    auto* item = dynamic_cast<FriendList::UI_SearchedFriend*>(view_->m_SearchResult->AddItemFromPool());
    if (!item) return;
    item->m_Username->SetText(data.display_name);
    if (withStatus) item->m_Status->SetSelectedIndex(data.random);
    // A pooled row can come back with its button still hidden by AddFriendButtonOnClick, so it is
    // shown again here.
    item->m_AddFriendButton->SetVisible(true);
    // The handler holds its own copy of data, because the reference passed in may be gone by the
    // time of the press.
    item->m_AddFriendButton->onClick.Set([this, item, data] { AddFriendButtonOnClick(item, data); });
}

void UI_SearchFriendPanel::AddFriendPanelButtonOnClick() {
    view_->m_SearchResult->RemoveChildrenToPool();
    view_->SetVisible(true);
    const auto players = FriendRuntimeData::RandomPlayers.Get();
    for (const auto& p : players) {
        // Friends and players with a pending request are left out, both matched by username and
        // not by display name.
        if (FriendRuntimeData::IsFriendPending(p.username) || FriendRuntimeData::HasFriend(p.username))
            continue;
        AddResult(p, true);
    }
}

void UI_SearchFriendPanel::SearchPlayerButtonOnClick() {
    TrySearchPlayer(view_->m_SearchInput->text());
}

void UI_SearchFriendPanel::TrySearchPlayer(const std::string& displayName) {
    // The check comes before the list is cleared, so a blank search keeps the results already on
    // show.
    if (IsBlank(displayName)) return;
    view_->m_SearchResult->RemoveChildrenToPool();
    // The answer may arrive after the panel is destroyed. alive_ dies with the panel, so the
    // callback tests the weak pointer before it uses this.
    std::weak_ptr<bool> alive = alive_;
    APIs::APIChat::SearchPlayer(displayName, [this, alive](std::optional<FriendData> found) {
        if (alive.expired() || !found) return;
        // The player's own account and existing friends give no row; the list then stays as the
        // clearing above left it.
        if (found->username == OwnProfileField(false) || FriendRuntimeData::HasFriend(found->username))
            return;
        AddResult(*found, false);
    });
}

void UI_SearchFriendPanel::AddFriendButtonOnClick(FriendList::UI_SearchedFriend* friendUI,
                                                  const FriendData& friendData) {
    // Hidden before the request goes out, so the same row cannot be pressed twice. The callback
    // captures only the friend data and looks up the hub on completion, so it does not depend on
    // the panel still existing.
    friendUI->m_AddFriendButton->SetVisible(false);
    APIs::APIChat::SendFriendRequest(friendData.address, [friendData] {
        if (auto* hub = MessageHubSingleton::Instance())
            hub->GetMessageHub().Publish(SendFriendRequestEvent{friendData});
    });
}

// --- the invitation card

std::shared_ptr<FriendList::UI_GameInvitation> UI_GameInvitation::Create(
    const ReceiveGameInvitationEvent& invitation, const loom::ui::UIObject& spawnPosition,
    loom::ui::UIObject* loadingGroup) {
    auto view = FriendList::UI_GameInvitation::CreateInstance();
    if (!view) return nullptr;
    auto card = std::make_shared<UI_GameInvitation>();
    card->Init(view.get(), invitation, spawnPosition, loadingGroup);
    // This hands the card to its view. Without it the last shared pointer would go at the end of
    // Create, leaving the handlers set in Init with a dangling this.
    view->data = card;
    return view;
}

void UI_GameInvitation::InstallCardFactory() {
    GameInviteManager::cardFactory = [](const ReceiveGameInvitationEvent& e, const loom::ui::UIObject& marker,
                                        loom::ui::UIObject* loading) -> std::shared_ptr<loom::ui::UIObject> {
        return Create(e, marker, loading);
    };
}

void UI_GameInvitation::Init(FriendList::UI_GameInvitation* view,
                             const ReceiveGameInvitationEvent& invitation,
                             const loom::ui::UIObject& spawnPosition, loom::ui::UIObject* loadingGroup) {
    view_ = view;
    view->SetXY(spawnPosition.x(), spawnPosition.y());
    view->m_PlayerName->SetText(invitation.SenderFriendData.display_name);
    view->m_TimerProgressBar->SetValue(100);
    _progressBarTween = view->m_TimerProgressBar->TweenValue(0, GAME_INVITATION_TIME);
    // Fires at 10.1 seconds, just after the bar has run from 100 to 0 in 10, so the player sees it
    // empty before the card closes.
    _timeoutTween = loom::tween::DelayedCall(
        TimeoutSeconds, [this] { DisposeCard(); }, true);
    // Copied out of the invitation, which is only a reference here and need not live until Accept
    // is pressed.
    const SessionProps props = invitation.Props;
    const std::string region = invitation.Region;
    const int32_t channel = invitation.Channel;
    view->m_Accept->onClick.Set([this, props, region, channel, loadingGroup] {
        AcceptButtonOnClickAsync(props, region, channel, loadingGroup);
    });
    view->m_Reject->onClick.Set([this] { DisposeCard(); });
    view->m_CloseButton->onClick.Set([this] { DisposeCard(); });
}

void UI_GameInvitation::DisposeCard() {
    _progressBarTween.Kill();
    _timeoutTween.Kill();
    if (!view_ || view_->isDisposed()) return;
    auto* view = view_;
    // Cleared before Dispose, so a second call, for instance one made while the view is being torn
    // down, returns at the check above.
    view_ = nullptr;
    // The card's state lives on the view: keep it until this call is over.
    std::any keep = view->data;
    view->Dispose();
}

// Parameters are taken by value so that they live in the coroutine's frame across the wait.
loom::Task<void> UI_GameInvitation::AcceptButtonOnClickAsync(SessionProps sessionProps,
                                                             std::string senderRegion, int32_t senderChannel,
                                                             loom::ui::UIObject* loadingGroup) {
    // The timeout must stop first: waiting for the popup can take up to 10 seconds, and the timer
    // would otherwise close the card in the middle of the join.
    _progressBarTween.Kill();
    _timeoutTween.Kill();
    // Keeps this card alive while the join runs, whatever happens to its view.
    std::any keep = view_ ? view_->data : std::any();
    if (loadingGroup) loadingGroup->SetVisible(true);
    AudioService::PostButtonClickEvent();
    // The result is not used: the card closes whether or not the join got through.
    co_await TryToJoinGameAsync(std::move(sessionProps), std::move(senderRegion), senderChannel);
    if (loadingGroup) loadingGroup->SetVisible(false);
    DisposeCard();
}

loom::Task<bool> UI_GameInvitation::TryToJoinGameAsync(SessionProps sessionProps, std::string senderRegion,
                                                       int32_t senderChannel) {
    const std::string room = sessionProps.RoomName.value_or("");
    Logger::Log("UI_GameInvitation.TryToJoinGameAsync: roomName: " + room);
    // The open map selection popup unless a screen put in its own.
    IMapSelectionJoin* join = mapSelection.get();
    if (!join) join = &MapSelectionPopupJoin::Shared();
    // Must be read before the toggle. If the count is 2 and the toggle makes a third popup, the
    // wait looks for one newer than 2; read afterwards, it would wait for a fourth.
    const int before = join->PopupCreationCount();
    UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
    if (!co_await join->WaitUntilCreatedAsync(before)) co_return false;
    // A difference in either value sets both, so the sender's pair is applied as a whole.
    if (NetworkSettings::CurrentRegion.Get() != senderRegion ||
        NetworkSettings::CurrentChannel.Get() != senderChannel) {
        Networking::GameHandler::SetRegion(senderRegion);
        NetworkSettings::CurrentChannel = senderChannel;
    }
    // Fetched only after the wait, since they belong to the newest popup.
    auto* view = join->QuickMapSelectionView();
    auto* input = join->JoinRoomInput();
    auto* button = join->JoinRoomButton();
    if (!view || !input || !button) co_return false;
    if (auto* active = view->GetController("ActiveView")) active->SetSelectedPage("JoinRoomView");
    input->SetText(room);
    // Builds the context of a press, with the button as both sender and initiator, and runs the
    // button's own click handlers. The true returned below means that the button was pressed, not
    // that the room was entered.
    loom::ui::EventContext click;
    click.sender = click.initiator = button;
    button->onClick.Call(click);
    co_return true;
}

}  // namespace Quillmoor
