/*
 * Gives the HUD's revive panel, warning banner and alert banner their behaviour. The installer
 * registers set-up and reset functions by part name, and both find the same binding object because
 * it is stored in the part's own data. The revive panel is driven by hub events: an offer shows it
 * and pauses the game, and refusing, finishing an advert or the offer being closed hides it and
 * resumes. The banners time themselves with tween sequences, and a new message replaces the one
 * still running.
 */
#include "ui/popups/OverlayPopups.h"

#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ReviveEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/ui/RewardedAds.h"
#include "platform/engine/Log.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIText.h"
#include "ui/hud/DialogueBridge.h"
#include "ui/hud/HudServices.h"

namespace Quillmoor {

namespace {

// The part owns its binding through its data, so the binding lasts as long as that data is kept. A
// null part, or one that is not a component, gives null.
template <class T>
std::shared_ptr<T> BindingOf(loom::ui::UIObject* part) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(part);
    if (!component) return nullptr;
    // The pointer form of any_cast gives null on empty data or another type instead of throwing,
    // and a new binding is then made and stored over it.
    if (auto* bound = std::any_cast<std::shared_ptr<T>>(&component->data)) return *bound;
    auto made = std::make_shared<T>(component);
    component->data = made;
    return made;
}

// An empty result means that no localizer is set or that it returned nothing, so a caller that
// must show some text needs its own fallback.
std::string Localize(const std::string& table, const std::string& key) {
    auto& localize = HudServices::Current().localize;
    return localize ? localize(table, key) : std::string();
}

void Kill(std::optional<loom::tween::Sequence>& sequence) {
    if (sequence && sequence->IsPlaying()) sequence->Kill();
    sequence.reset();
}

}  // namespace

// ---- revive panel ----

UI_RevivePanel::UI_RevivePanel(loom::ui::UIComponent* part) : _view(part) {
    // A layout may lack any of these children; the code below tests each pointer before using it.
    m_title = part->GetChild<loom::ui::UITextField>("title");
    m_content = part->GetChild<loom::ui::UITextField>("content");
    m_YesButton = part->GetChild<loom::ui::UIButton>("YesButton");
    m_NoButton = part->GetChild<loom::ui::UIButton>("NoButton");
    m_Loading = part->GetChild("Loading");
    m_LoadingText = part->GetChild("LoadingText");
}

std::shared_ptr<UI_RevivePanel> UI_RevivePanel::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_RevivePanel>(part);
}

void UI_RevivePanel::ShowLoading(bool shown) {
    if (m_Loading) m_Loading->SetVisible(shown);
    if (m_LoadingText) m_LoadingText->SetVisible(shown);
}

// The pause sent with an offer has to be lifted by each way out of the panel, so a new way to
// close it must call this with false as well.
void UI_RevivePanel::Pause(bool pause) {
    if (_hub) _hub->Publish(ServerPauseGameEvent{pause, EPauseSource::RevivePanel});
}

// Without a hub the panel is merely hidden: no offer can reach it, so its buttons and texts are
// left alone.
void UI_RevivePanel::Init(TokenList& tokenList, IMessageHub* messageHub) {
    _hub = messageHub;
    _view->SetVisible(false);
    if (!messageHub) return;
    tokenList.push_back(messageHub->Subscribe<CloseAdLoadingViewEvent>([this] { ShowLoading(false); }));
    tokenList.push_back(messageHub->Subscribe<ShowRevivePanelEvent>([this](ShowRevivePanelEvent& e) {
        // The first offer stands until it is answered.
        if (_view->visible()) return;
        _onWatchedAdCallback = e.OnWatchedAdCallback;
        _onExitRevivePanelCallback = e.OnExitRevivePanelCallback;
        // Being visible doubles as the mark of an open offer. The guard above, Close and
        // OnAdFinish all read it.
        _view->SetVisible(true);
        ShowLoading(false);
        Pause(true);
    }));
    // The state authority's time for the answer ran out: the offer is turned
    // down there, so the panel closes and its answers are dropped.
    tokenList.push_back(messageHub->Subscribe<ReviveOfferClosedEvent>([this] { Close(); }));
    // The panel stays up and the game stays paused, so the player can press the button again or
    // decline. The plain "Retry" covers an empty translation.
    tokenList.push_back(messageHub->Subscribe<LoadAdFailedEvent>([this] {
        ShowLoading(false);
        std::string retry = Localize("PopupText", "RetryText");
        if (m_YesButton) m_YesButton->SetTitle(retry.empty() ? "Retry" : retry);
    }));
    if (m_NoButton) m_NoButton->onClick.Add([this] { QuitButtonOnClick(); });
    if (m_YesButton) m_YesButton->onClick.Add([this] { WatchAdButtonOnClick(); });
    if (m_title) m_title->SetText(Localize("PopupText", "ReviveChanceTitle"));
    if (m_content) m_content->SetText(Localize("PopupText", "ReviveChanceContent"));
}

// The exit callback runs first, while the game is still paused. The pause is lifted and the panel
// hidden before the mission is reported as failed.
void UI_RevivePanel::QuitButtonOnClick() {
    if (_onExitRevivePanelCallback) _onExitRevivePanelCallback();
    if (_hub) _hub->Publish(ReviveWatchAdNoButtonEvent{});
    Pause(false);
    _view->SetVisible(false);
    ShowLoading(false);
    if (_hub) _hub->Publish(FailMissionEvent{});
}

// The offer stays open behind the advert, with its callbacks kept, until the advert ends, fails to
// load or the offer is closed.
void UI_RevivePanel::WatchAdButtonOnClick() {
    if (_hub) _hub->Publish(ReviveWatchAdYesButtonEvent{});
    ShowLoading(true);
    // An advert can outlast the screen, so its callback holds the panel weakly and does nothing
    // once it is gone. The cast relies on the panel having been made through Of, which stores it
    // in the part's data.
    std::weak_ptr<UI_RevivePanel> self = std::any_cast<std::shared_ptr<UI_RevivePanel>>(_view->data);
    RewardedAds::Show(AdRewardType::LocalPlayerRevive, [self](const AdReward&) {
        if (auto panel = self.lock()) panel->OnAdFinish();
    });
}

// Does nothing when no offer is open, so a late closing event sends no second resume. Neither
// stored callback is run; both are dropped.
void UI_RevivePanel::Close() {
    if (!_view->visible()) return;
    loom::Log::Info("UI_RevivePanel: the offer was closed unanswered");
    _onWatchedAdCallback = nullptr;
    _onExitRevivePanelCallback = nullptr;
    Pause(false);
    ShowLoading(false);
    _view->SetVisible(false);
}

void UI_RevivePanel::OnAdFinish() {
    loom::Log::Info("UI_RevivePanel.OnAdFinish");
    // An advert that ends after the offer was closed revives nobody.
    if (!_view->visible()) return;
    // The player is revived before the game resumes, and the continue event goes out last, when
    // the panel is already hidden.
    if (_onWatchedAdCallback) _onWatchedAdCallback();
    Pause(false);
    ShowLoading(false);
    _view->SetVisible(false);
    if (_hub) _hub->Publish(RevivePanelContinueMissionEvent{});
}

// ---- warning banner ----

UI_WarningPopup::UI_WarningPopup(loom::ui::UIComponent* part) : _view(part) {
    m_WarningText = part->GetChild<loom::ui::UITextField>("WarningText");
    m_Show = part->GetTransition("Show");
    m_Hide = part->GetTransition("Hide");
}

std::shared_ptr<UI_WarningPopup> UI_WarningPopup::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_WarningPopup>(part);
}

void UI_WarningPopup::Show(const std::string& content, float duration) {
    if (m_WarningText) m_WarningText->SetText(content);
    // Stops the pending hide of the message before. If a 3 second warning were replaced after 2
    // seconds, its hide would otherwise cut the new one off 1 second in.
    Kill(_sequence);
    // Copied to locals so that the callbacks capture the transitions and not this object.
    loom::ui::Transition* show = m_Show;
    loom::ui::Transition* hide = m_Hide;
    _sequence = loom::tween::MakeSequence()
                    .AppendCallback([show] {
                        if (show) show->Play();
                    })
                    .AppendInterval(duration)
                    .AppendCallback([hide] {
                        if (hide) hide->Play();
                    });
}

void UI_WarningPopup::Reset() {
    Kill(_sequence);
}

// ---- alert banner ----

UI_AlertPopup::UI_AlertPopup(loom::ui::UIComponent* part) : _view(part) {
    m_AlertMessage = part->GetChild<loom::ui::UITextField>("AlertMessage");
    m_Show = part->GetTransition("Show");
    m_Hide = part->GetTransition("Hide");
}

std::shared_ptr<UI_AlertPopup> UI_AlertPopup::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_AlertPopup>(part);
}

void UI_AlertPopup::Init(TokenList& tokenList, IMessageHub* messageHub) {
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<ShowAlertEvent>(
            [this](ShowAlertEvent& e) { ShowAlert(e.Message, e.Duration); }));
    // Hidden even without a hub, so the banner stays out of sight until ShowAlert is called.
    _view->SetVisible(false);
}

// The stay is timed from the end of the show transition. Kill cannot stop a transition that is
// still playing, so its end callback compares generations: if alert 2 arrives while alert 1 is
// sliding in, the callback of alert 1 finds 1 against 2 and starts nothing.
void UI_AlertPopup::ShowAlert(const std::string& message, float duration) {
    if (m_AlertMessage) m_AlertMessage->SetText(message);
    Kill(_sequence);
    // A duration of 0 or less becomes 1 second, while 2.5 stays 2.5.
    const float stay = duration <= 0 ? 1.0f : duration;
    const int generation = ++_generation;
    _view->SetVisible(true);
    auto startStay = [this, stay, generation] {
        if (generation != _generation) return;
        loom::ui::UIComponent* view = _view;
        loom::ui::Transition* hide = m_Hide;
        // The view is switched off only after the hide transition has ended, as doing it earlier
        // would cut the animation short. Without a transition it goes at once.
        _sequence = loom::tween::MakeSequence().AppendInterval(stay).AppendCallback([view, hide] {
            if (hide) {
                hide->Play([view] { view->SetVisible(false); });
            } else {
                view->SetVisible(false);
            }
        });
    };
    // A layout without a show transition starts the stay right away; otherwise the alert would
    // never be hidden.
    if (m_Show) {
        m_Show->Play(startStay);
    } else {
        startStay();
    }
}

// Raising the generation disarms a show transition still in progress, which would start a new
// sequence after the reset. Kill reaches only a sequence that already exists.
void UI_AlertPopup::Reset() {
    ++_generation;
    Kill(_sequence);
}

// Each entry pairs a set-up function with a reset function, and null stands for a step the part
// does not need.
void InstallOverlayPopups() {
    HudWidgets::Register("RevivePanel", {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                             if (auto panel = UI_RevivePanel::Of(part))
                                                 panel->Init(tokens, hub);
                                         },
                                         nullptr});
    // The warning banner subscribes to nothing, so it needs no set-up; whoever wants a warning
    // calls Show.
    HudWidgets::Register("WarningPopup", {nullptr, [](loom::ui::UIObject* part) {
                                              if (auto popup = UI_WarningPopup::Of(part)) popup->Reset();
                                          }});
    HudWidgets::Register("AlertPopup", {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                            if (auto popup = UI_AlertPopup::Of(part))
                                                popup->Init(tokens, hub);
                                        },
                                        [](loom::ui::UIObject* part) {
                                            if (auto popup = UI_AlertPopup::Of(part)) popup->Reset();
                                        }});
}

}  // namespace Quillmoor
