/*
 * Shows wave progress and buff offers on the mission screen. The wave bar connects to static wave
 * callbacks in Init and keeps one disconnect function per connection for Reset. The action panel
 * is driven by hub events: an offer fills a pooled list with cards, the first click closes the
 * offer and reports the pick, and a hide event plays the closing transition. The panel also sets
 * up the weapon option page, handing it the same token list and hub.
 */
#include "ui/hudwidgets/WaveWidgets.h"

#include <string>

#include "campaigns/roguelike/RoguelikeManager.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "maps/definitions/WaveSO.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/hudwidgets/WeaponOptionPage.h"

namespace Quillmoor {

namespace {

// Connects the handler and returns the function that undoes it. The signal is captured by
// reference, so it must outlive the returned function; Get is called again at disconnect time.
template <class S, class F>
std::function<void()> Follow(S& signal, F handler) {
    const auto id = signal.Get().Connect(std::move(handler));
    return [&signal, id] { signal.Get().Disconnect(id); };
}

// An unset function counts as false.
bool Ask(const std::function<bool()>& f) {
    return f && f();
}

}  // namespace

// ---- wave bar ----

std::shared_ptr<UI_EnemyWaveBar> UI_EnemyWaveBar::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_EnemyWaveBar, Game::UI_EnemyWaveBar>(part);
}

void UI_EnemyWaveBar::Init() {
    using C = Maps::EnemyWaveCallbacks;
    // Drops earlier connections first, so a repeated Init does not handle a callback twice.
    Reset();
    // The callbacks are the device's and may outlive a bar disposed without
    // its Reset: they reach the bar only while it exists.
    std::weak_ptr<UI_EnemyWaveBar> self = Of(_view);
    // Wraps a handler so that it locks the bar before each call and does nothing once the bar is
    // gone. The open argument list lets one wrapper serve callbacks with a number, a wave or no
    // argument.
    auto on = [self](auto call) {
        return [self, call](auto... args) {
            if (auto bar = self.lock()) call(*bar, args...);
        };
    };
    _disconnect.push_back(Follow(C::OnWaveIndexChangedCallback,
                                 on([](UI_EnemyWaveBar& b, int32_t i) { b.OnWaveIndexChangedCallback(i); })));
    _disconnect.push_back(Follow(C::OnNextNormalWaveStartCallback,
                                 on([](UI_EnemyWaveBar& b, int32_t t) { b.OnNextWaveStartCallback(t); })));
    _disconnect.push_back(
        Follow(C::OnTickRemainsUntilNextNormalWaveCallback,
               on([](UI_EnemyWaveBar& b, int32_t t) { b.OnTickRemainsUntilNextWaveCallback(t); })));
    _disconnect.push_back(Follow(C::OnNormalWaveSetupCallback,
                                 on([](UI_EnemyWaveBar& b, Maps::WaveSO* w) { b.OnWaveSetupCallback(w); })));
    _disconnect.push_back(Follow(C::OnNormalWaveFinishedCallback,
                                 on([](UI_EnemyWaveBar& b) { b.OnNormalWaveFinishedCallback(); })));
    _view->SetValue(0);
}

void UI_EnemyWaveBar::Reset() {
    for (auto& d : _disconnect) d();
    // Clearing the list makes a second Reset harmless, as no connection is undone twice.
    _disconnect.clear();
}

// A null wave hides the bar. A looping wave switches the page and returns early, so the total and
// the text stay as they were.
void UI_EnemyWaveBar::OnWaveSetupCallback(Maps::WaveSO* waveSO) {
    _view->SetVisible(waveSO != nullptr);
    if (!waveSO) return;
    if (waveSO->IsLoop()) {
        _view->m_IsLoop->SetSelectedPage("true");
        return;
    }
    _view->m_IsLoop->SetSelectedPage("false");
    _totalWaveWithoutBoss = waveSO->TotalWaveCountWithoutBoss;
    // A new wave set starts at its first wave, so a total of 5 shows "1/5" before any index change
    // arrives.
    _view->m_NextWaveText->SetText("1/" + std::to_string(_totalWaveWithoutBoss));
}

void UI_EnemyWaveBar::OnWaveIndexChangedCallback(int32_t waveIndex) {
    // The index counts from 0: index 2 of 5 shows "3/5". The total comes from the last non-looping
    // setup.
    _view->m_NextWaveText->SetText(std::to_string(waveIndex + 1) + "/" +
                                   std::to_string(_totalWaveWithoutBoss));
}

// Sets the range that the tick callback measures against, so it has to come before the ticks of
// that countdown.
void UI_EnemyWaveBar::OnNextWaveStartCallback(int32_t totalTick) {
    _view->SetMax(totalTick);
}

void UI_EnemyWaveBar::OnTickRemainsUntilNextWaveCallback(int32_t remainTick) {
    // Turns the time left into time passed, so the bar fills up: with a maximum of 300 and 120
    // ticks left the value is 180.
    _view->SetValue(_view->max() - remainTick);
}

void UI_EnemyWaveBar::OnNormalWaveFinishedCallback() {
    // The next setup with a wave shows the bar again.
    _view->SetVisible(false);
}

// ---- buff card ----

std::shared_ptr<UI_BuffOption> UI_BuffOption::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_BuffOption, Game::UI_BuffOption>(part);
}

void UI_BuffOption::Init(const UI_BuffOptionProps& props) {
    if (props.Icon && props.Icon->texture())
        _view->m_BuffIcon->SetTexture(loom::ui::Texture::Of(props.Icon->texture()));
    else
        _view->m_BuffIcon->SetTexture(nullptr);
    _view->m_Name->SetText(props.Name);
    _view->m_Description->SetText(props.Description);
}

void UI_BuffOption::Reset() {
    for (auto* t : {&_tween1, &_tween2}) {
        if (*t && (*t)->IsActive()) (*t)->Kill();
        t->reset();
    }
}

// ---- wave action panel ----

std::shared_ptr<UI_WaveActionPanel> UI_WaveActionPanel::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_WaveActionPanel, Game::UI_WaveActionPanel>(part);
}

// A mission or tutorial map shows the panel at once; elsewhere this code leaves it as it is until
// ShowBuffPanelEvent. The subscriptions capture this, so the panel must outlive them. A null hub
// skips them, and later publishing too.
void UI_WaveActionPanel::Init(TokenList& tokenList, IMessageHub* messageHub, bool hasRoguelikeManager) {
    auto& s = HudServices::Current();
    if (Ask(s.isMissionMap)) _view->SetVisible(true);
    if (Ask(s.isTutorialMap)) {
        _view->SetVisible(true);
        _view->m_ExpBar->SetVisible(false);
    }
    _hub = messageHub;
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ShowBuffPanelEvent>([this] { _view->SetVisible(true); }));
        tokenList.push_back(messageHub->Subscribe<ShowBuffOptionsEvent>(
            [this](ShowBuffOptionsEvent& e) { OnShowBuffOptionsEvent(e); }));
        tokenList.push_back(
            messageHub->Subscribe<HideBuffOptionsEvent>([this] { OnHideBuffOptionsEvent(); }));
        tokenList.push_back(messageHub->Subscribe<RoguelikeMode::UpdateRoguelikeExpUIEvent>(
            [this](RoguelikeMode::UpdateRoguelikeExpUIEvent& e) {
                OnUpdateRoguelikeExpUIEvent(e.NextLevelExp, e.CurrentExp, e.Level);
            }));
    }
    if (auto page = UI_WeaponOptionPage::Of(_view->m_WeaponOptionPage))
        page->Init(_view, tokenList, messageHub);
    _hasRoguelikeManager = hasRoguelikeManager;
}

void UI_WaveActionPanel::Reset() {
    if (auto page = UI_WeaponOptionPage::Of(_view->m_WeaponOptionPage)) page->Reset();
}

void UI_WaveActionPanel::OnShowBuffOptionsEvent(const ShowBuffOptionsEvent& e) {
    _view->m_Page->SetSelectedPage("Buff");
    loom::ui::UIList* list = _view->m_BuffOptionPage->m_BuffOptions;
    // Returns the previous offer's cards first, so the list holds just this offer.
    list->RemoveChildrenToPool();
    _offerOpen = true;
    // Copied because the clicks come after the event has been handled.
    auto callback = e.OnClickCallback;
    for (const auto& props : e.BuffOptionPropsList) {
        auto option = UI_BuffOption::Of(list->AddItemFromPool());
        if (!option) continue;
        option->Init(props);
        // A pooled card may still carry the click handler of an earlier offer, which would report
        // the wrong buff.
        option->view()->onClick.Clear();
        const uint8_t id = props.OptionID;
        option->view()->onClick.Add([this, callback, id] { BuffOptionButtonOnClick(callback, id); });
        if (_hub) _hub->Publish(MissionActionShowEvent{std::to_string(id)});
    }
    _view->m_ShowBuffOptions->Play();
}

void UI_WaveActionPanel::BuffOptionButtonOnClick(const std::function<void(uint8_t)>& callback,
                                                 uint8_t buffID) {
    // One offer grants one upgrade: later clicks on the same cards are ignored.
    if (!_offerOpen) return;
    // The offer is closed and the page switched before the callback runs. If the callback opens
    // the next offer at once, its open flag and its "Buff" page are then not overwritten.
    _offerOpen = false;
    ++_upgradeCount;
    _view->m_Page->SetSelectedPage("WaitingPlayer");
    if (callback) callback(buffID);
    if (_hub) _hub->Publish(MissionSelectedActionEvent{std::to_string(buffID)});
}

// Stops the cards' tweens but leaves the cards in the list; the next offer returns them to the
// pool.
void UI_WaveActionPanel::OnHideBuffOptionsEvent() {
    _view->m_HideBuffOptions->Play();
    loom::ui::UIList* list = _view->m_BuffOptionPage->m_BuffOptions;
    for (int i = 0; i < list->numChildren(); ++i)
        if (auto option = UI_BuffOption::Of(list->GetChildAt(i))) option->Reset();
}

void UI_WaveActionPanel::OnUpdateRoguelikeExpUIEvent(int32_t nextLevelExp, int32_t currentExp,
                                                     int32_t level) {
    // The maximum is set before the tween so that the value moves within the new level's range: 40
    // of 100 ends at two fifths of the bar.
    _view->m_ExpBar->SetMax(nextLevelExp);
    _view->m_ExpBar->TweenValue(currentExp, 0.2f);
    _view->m_ExpBar->m_Level->SetText(std::to_string(level));
}

}  // namespace Quillmoor
