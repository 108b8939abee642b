/*
 * Runs the play button and the two badge buttons through bindings kept on their layout parts. A
 * tap on the play button marks the start as running, calls the owner's callback and then starts a
 * game or quick match through a replaceable hook or its default. The friend badge is set when
 * asked, while the mail badge follows hub events and a backend fetch made in Init. Click handlers,
 * event handlers and coroutines that outlast an await hold weak references, since a button can be
 * gone before they continue.
 */
#include "ui/hudwidgets/HomeButtons.h"

#include "backend/facade/APIMailBox.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "net/GameHandler.h"
#include "platform/engine/Log.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIText.h"
#include "social/friends/FriendData.h"
#include "social/mail/MailBoxLogic.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/loadout/EquipWeaponPanelViewLogic.h"

namespace Quillmoor {

namespace {

void SetBadge(loom::ui::Controller* hasNew, bool on) {
    if (hasNew) hasNew->SetSelectedIndex(on ? 1 : 0);
}

}  // namespace

// ---- play button

std::shared_ptr<UI_PlayButton> UI_PlayButton::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_PlayButton, Common::UI_PlayButton>(part);
}

void UI_PlayButton::ShowEnergy() {
    const auto& config = APIs::GameConfig::APIGameConfig.Get();
    const int32_t cost = config ? config->energyPerGame : 0;
    _view->m_Amount->SetText(std::to_string(cost));
    const auto* data = UserRuntimeData::Instance.get();
    const APIProfile* profile =
        data && data->playerProfile.Profile() ? &*data->playerProfile.Profile() : nullptr;
    // Equal is enough: at a cost of 5, energy 5 enables the button and 4 disables it. Without a
    // profile it stays disabled even at cost 0, which is what a missing config gives.
    const bool enough = profile && profile->energy >= cost;
    _view->m_HasEnoughEnergy->SetSelectedPage(enough ? "true" : "false");
    _view->SetTouchable(enough);
}

void UI_PlayButton::Init(std::shared_ptr<const CreateGameParameters> createGameParameters,
                         loom::ui::UIObject* loadingUI, std::function<void()> onPlayButtonClicked) {
    ShowEnergy();
    // Without parameters the visibility, the running flag and the click handler stay as they were;
    // only the energy display and the callback are renewed.
    if (createGameParameters) {
        _isPlayButtonClicked = false;
        _view->SetVisible(true);
        std::weak_ptr<UI_PlayButton> self = weak_from_this();
        std::weak_ptr<loom::ui::UIObject> loading =
            loadingUI ? loadingUI->weak_from_this() : std::weak_ptr<loom::ui::UIObject>();
        // Init may run again on the same part, and a second handler would start two games from one
        // tap.
        _view->onClick.Clear();
        _view->onClick.Add(std::function<void()>([self, createGameParameters, loading] {
            if (auto b = self.lock()) b->OnPlayButtonClicked(*createGameParameters, loading);
        }));
    }
    _onPlayButtonClicked = std::move(onPlayButtonClicked);
}

void UI_PlayButton::Init_Multiplayer(std::function<void()> onPlayButtonClicked) {
    ShowEnergy();
    _isPlayButtonClicked = false;
    _view->SetVisible(true);
    std::weak_ptr<UI_PlayButton> self = weak_from_this();
    _view->onClick.Clear();
    _view->onClick.Add(std::function<void()>([self] {
        if (auto b = self.lock()) b->OnPlayButtonClicked_Multiplayer();
    }));
    _onPlayButtonClicked = std::move(onPlayButtonClicked);
}

// Both arguments are taken by value because the coroutine can outlive the click that started it.
loom::Task<void> UI_PlayButton::OnPlayButtonClicked(CreateGameParameters createGameParameters,
                                                    std::weak_ptr<loom::ui::UIObject> loadingUI) {
    if (_isPlayButtonClicked) co_return;
    _isPlayButtonClicked = true;
    if (auto loading = loadingUI.lock()) loading->SetVisible(true);
    // The callback may close the panel and with it this button.
    std::weak_ptr<UI_PlayButton> self = weak_from_this();
    // Calls a copy, so the function being run survives even if the callback replaces or destroys
    // the stored one. From here on only locals and statics are used until self is locked.
    if (auto callback = _onPlayButtonClicked) callback();
    auto start = createGame ? createGame(std::move(createGameParameters))
                            : Networking::GameHandler::TryCreateGameAsync(std::move(createGameParameters));
    const bool started = co_await start;
    // After a successful start the loading view is left showing.
    if (!started)
        if (auto loading = loadingUI.lock()) loading->SetVisible(false);
    if (auto b = self.lock()) b->_isPlayButtonClicked = false;
}

// The hook wins over the open home screen; with neither, only the callback runs.
void UI_PlayButton::OnPlayButtonClicked_Multiplayer() {
    if (_isPlayButtonClicked) return;
    _isPlayButtonClicked = true;
    if (auto callback = _onPlayButtonClicked) callback();
    if (startQuickMatch) {
        startQuickMatch("");
    } else if (auto* home = HomeSpaceViewLogic::Instance()) {
        home->TryStartQuickMatch_Mobile("");
    }
}

void InstallPlayButton() {
    Loadout::EquipWeaponPanelHooks::setUpPlayButton = [](loom::ui::UIObject* part, const ViewInfo& viewInfo,
                                                         bool multiplayer, std::function<void()> onClick) {
        auto button = UI_PlayButton::Of(part);
        if (!button) {
            loom::Log::Error("InstallPlayButton: the panel's play button is not the shared play button");
            return;
        }
        if (multiplayer) {
            button->Init_Multiplayer(std::move(onClick));
            return;
        }
        std::shared_ptr<const UI_PlayButton::CreateGameParameters> parameters;
        if (auto it = viewInfo.find("CreateGameParameters"); it != viewInfo.end())
            if (auto* p = std::any_cast<std::shared_ptr<UI_PlayButton::CreateGameParameters>>(&it->second))
                parameters = *p;
        // The panel's own loading cover shows while the game starts.
        loom::ui::UIObject* loading = part->parent() ? part->parent()->GetChild("Loading") : nullptr;
        button->Init(parameters, loading, std::move(onClick));
    };
}

// ---- badge buttons

std::shared_ptr<UI_FriendListButton> UI_FriendListButton::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_FriendListButton, Common::UI_FriendListButton>(part);
}

// Reads the pending list once, so the caller must call again after the list changes.
void UI_FriendListButton::CheckFriendsPending() {
    SetBadge(_view->m_hasNew, !FriendRuntimeData::PendingFriendDataList->empty());
}

std::shared_ptr<UI_MailButton> UI_MailButton::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_MailButton, Common::UI_MailButton>(part);
}

UI_MailButton::~UI_MailButton() {
    if (_hub) _hub->Unsubscribe(&_tokenList);
}

void UI_MailButton::Init(IMessageHub* messageHub) {
    // A repeated Init first drops the earlier subscription, so one event is not handled twice. The
    // hub must outlive the button, whose destructor uses it again.
    if (_hub) _hub->Unsubscribe(&_tokenList);
    _tokenList.clear();
    _hub = messageHub;
    if (messageHub) {
        std::weak_ptr<UI_MailButton> self = weak_from_this();
        _tokenList.push_back(messageHub->Subscribe<CheckMailUnreadEvent>([self](CheckMailUnreadEvent& e) {
            if (auto b = self.lock()) b->CheckMailUnread(&e);
        }));
    }
    CheckMailUnread(nullptr);
}

loom::Task<void> UI_MailButton::CheckMailUnread(const CheckMailUnreadEvent* e) {
    // This branch never awaits, so the event is not read after a suspension, when it might be
    // gone.
    if (e) {
        SetBadge(_view->m_hasNew, HasUnreadMail(e->MailData.get()));
        co_return;
    }
    std::weak_ptr<UI_MailButton> self = weak_from_this();
    Nullable<APIMailBoxData> answer;
    try {
        auto fetch = APIs::APIMailBox::FetchMails();
        answer = co_await fetch;
    } catch (const std::exception& failure) {
        loom::Log::Warning(std::string("UI_MailButton: the mail count could not be fetched: ") +
                           failure.what());
        co_return;
    }
    // The button may have been destroyed during the fetch, so only b is used from here. A null
    // answer leaves the badge as it was; a count of 0 clears it and 3 sets it.
    auto b = self.lock();
    if (!b || !answer) co_return;
    SetBadge(b->_view->m_hasNew, answer->unreadCount > 0);
}

}  // namespace Quillmoor
