/*
 * Turns campaign events from the message hub into text, colours, visibility and tweens on the
 * views of four chapters. Init on a chapter view subscribes its handlers and puts the tokens in
 * the caller's list; the handlers capture the view, so they must not run after it is gone. Chapter
 * 002 keeps a pooled row per drill, and chapter 003 forwards orb damage to two health bars. The
 * casts to those bar and row classes yield null unless RegisterCampaignHuds has tied the classes
 * to their package URLs before the views are built.
 */
#include "ui/missions/CampaignHuds.h"

#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "core/ui/PackageManager.h"
#include "core/util/DamageFormula.h"
#include "core/util/TimeHelper.h"
#include "platform/engine/Format.h"
#include "platform/engine/Time.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"

namespace Quillmoor {

namespace {

std::string CampaignText(const char* key) {
    return Localization::LocalizationData::GetLocaleString("CampaignLocalization", key);
}

std::string Scores(int32_t points) {
    return Localization::LocalizationData::GetLocaleString("CampaignLocalization", "Camp001_Scores", points);
}

// Changes a copy of the field's format and sets it back whole, so the format's other settings
// survive the colour change.
void SetTextColor(loom::ui::UITextField* field, loom::Color color) {
    if (!field) return;
    auto format = field->textFormat();
    format.color = color;
    field->SetTextFormat(format);
}

void Paint(loom::ui::UIGraph* graph, loom::Color color) {
    if (graph) graph->fillColor = color;
}

// The event type is named by the caller, and the handler may take the event or no argument.
// Without a hub nothing is subscribed and the view keeps its initial state.
template <class E, class F>
void Listen(TokenList& tokens, IMessageHub* hub, F handler) {
    if (hub) tokens.push_back(hub->Subscribe<E>(std::move(handler)));
}

}  // namespace

// Whole percent, with halves going to the even neighbour: 245 of 1000 is 24.5 and gives 24, while
// 249 of 1000 gives 25. A nearly dead target can show 0, as 4 of 1000 does.
int32_t HealthPercent(int32_t maxHealth, int32_t currentHealth) {
    // A bar without a maximum is empty rather than a NaN turned into an integer.
    if (maxHealth <= 0) return 0;
    // Both casts matter, since integer division would give 0 for any health below the maximum.
    const float percent = static_cast<float>(currentHealth) / static_cast<float>(maxHealth) * 100.0f;
    return Common::Utilities::DamageFormula::RoundHalfToEven(percent);
}

// -- health bar

void UI_HpBar::Init(std::string towerID) {
    TowerID = std::move(towerID);
    // Stays null without a progress bar, which Paint accepts.
    _bar = m_hpProgressBar ? m_hpProgressBar->GetChild<loom::ui::UIGraph>("bar") : nullptr;
    DrawFull();
}

void UI_HpBar::Reset() {
    // A flash still running would write its colour over the black background that DrawFull paints.
    if (_damagedTween.IsActive()) _damagedTween.Kill();
    DrawFull();
}

void UI_HpBar::DrawFull() {
    if (m_hpProgressBar) m_hpProgressBar->SetValue(100);
    Paint(m_barBg, loom::Color::black());
    Paint(_bar, loom::Color::green());
}

// Moves the bar at once; only the background is animated. The callback runs when the flash starts,
// so a call that causes no flash never runs it.
void UI_HpBar::Update(int32_t maxHealth, int32_t currentHealth, std::function<void()> onTweenStart) {
    const int32_t percent = HealthPercent(maxHealth, currentHealth);
    if (m_hpProgressBar) m_hpProgressBar->SetValue(percent);
    StartDamageFlash(percent, std::move(onTweenStart));
}

void UI_HpBar::StartDamageFlash(int32_t percent, std::function<void()> onTweenStart) {
    if (_damagedTween.IsActive()) _damagedTween.Kill();
    // A flash killed halfway leaves a mixed colour behind. The new tween starts from the current
    // colour and returns to it, so black has to be restored first.
    Paint(m_barBg, loom::Color::black());
    const bool red = percent <= 24;
    // Green from 50 up, yellow from 25 to 49, red from 24 down. HealthPercent has already rounded,
    // so 24.5 counts as red and 24.9 as yellow.
    Paint(_bar, percent >= 50 ? loom::Color::green() : red ? loom::Color::red() : loom::Color::yellow());
    // The test sees the rounded value: 996 of 1000 arrives as 100 and does not flash.
    if (percent == 100 || !m_barBg) return;
    auto* bg = m_barBg;
    // Two yoyo loops of 0.1 seconds go to the flash colour and back to black, 0.2 seconds in all.
    // A low bar flashes white because its fill is already red.
    _damagedTween = loom::tween::To<loom::Color>([bg] { return bg->fillColor; },
                                                 [bg](loom::Color c) { bg->fillColor = c; },
                                                 red ? loom::Color::white() : loom::Color::red(), 0.1f)
                        .SetLoops(2, loom::tween::LoopType::Yoyo)
                        .SetEase(loom::tween::Ease::Linear)
                        .SetTarget(tweenTarget())
                        .OnStart([onTweenStart] {
                            // Calling an empty std::function would throw.
                            if (onTweenStart) onTweenStart();
                        });
}

// -- drill countdown

void UI_Campaign002DrillCountdown::OnSpawned(int32_t drillId, float selfDestructDuration) {
    // Rows are reused from a pool, so the countdown of an earlier drill must be stopped before the
    // value goes back to 100.
    _progress.Kill();
    DrillId = drillId;
    SetValue(100);
    _progress = TweenValue(0, selfDestructDuration);
}

void UI_Campaign002DrillCountdown::OnDestroyed() {
    _progress.Kill();
    _progress = {};
}

// -- chapter 001

void UI_Campaign001::Init(TokenList& tokens, IMessageHub* hub) {
    // Goes out before the subscriptions below, so nothing published during this call reaches this
    // view's handlers.
    if (hub) hub->Publish(Camp001_StartCampaign{});
    if (m_Main) m_Main->SetVisible(true);
    Listen<Camp001_KilledEnemyUpdatePointEvent>(tokens, hub, [this](Camp001_KilledEnemyUpdatePointEvent& e) {
        // Points is the whole score and replaces the old text; nothing is added up here.
        if (m_Score) m_Score->SetText(Scores(e.Points));
    });
    Listen<Camp001_TimerUpdateEvent>(tokens, hub, [this](Camp001_TimerUpdateEvent& e) {
        if (m_Timer) m_Timer->SetText(e.TimeRemaining);
    });
    Listen<MessageHubEvents::GameCompleteEvent>(tokens, hub, [this](MessageHubEvents::GameCompleteEvent& e) {
        // Only a loss hides the view; a win leaves it as it stands.
        if (!e.IsWin && m_Main) m_Main->SetVisible(false);
    });
}

// -- chapter 002

void UI_Campaign002::Init(TokenList& tokens, IMessageHub* hub) {
    if (m_CountUpTimerText) m_CountUpTimerText->SetText("00:00");
    if (m_ScoreText) m_ScoreText->SetText(Scores(0));
    if (m_DrillCountdownList) m_DrillCountdownList->RemoveChildrenToPool();
    Listen<Camp002_UpdateTimerEvent>(tokens, hub, [this](Camp002_UpdateTimerEvent& e) {
        // StartTime has to come from the same clock as Time::time(). A start of 12.5 read at 75.25
        // gives 62.75 seconds.
        const double elapsed = static_cast<double>(loom::Time::time()) - static_cast<double>(e.StartTime);
        if (m_CountUpTimerText)
            m_CountUpTimerText->SetText(TimeHelper::FormatElapsedSecondsAndMilliseconds(elapsed));
    });
    Listen<Camp002_UpdateScoreEvent>(tokens, hub, [this](Camp002_UpdateScoreEvent& e) {
        if (m_ScoreText) m_ScoreText->SetText(Scores(e.TotalScore));
    });
    Listen<Camp002_DrillSpawnedEvent>(tokens, hub, [this](Camp002_DrillSpawnedEvent& e) {
        if (!m_DrillCountdownList) return;
        if (auto* countdown =
                dynamic_cast<UI_Campaign002DrillCountdown*>(m_DrillCountdownList->AddItemFromPool()))
            countdown->OnSpawned(e.Id, e.SelfDestructDuration);
    });
    // Shared by the destroyed and self-destruct handlers, which each hold a copy. If both events
    // arrive for one drill, the second finds no row with that id and does nothing.
    auto remove = [this](int32_t id) {
        if (!m_DrillCountdownList) return;
        for (int i = 0; i < m_DrillCountdownList->numChildren(); ++i) {
            auto* countdown =
                dynamic_cast<UI_Campaign002DrillCountdown*>(m_DrillCountdownList->GetChildAt(i));
            if (!countdown || countdown->DrillId != id) continue;
            // The tween must stop before the row enters the pool, or it would go on changing a row
            // that may already serve another drill.
            countdown->OnDestroyed();
            m_DrillCountdownList->RemoveChildToPool(countdown);
            // Leaving at once also avoids walking on with an index that the removal has shifted.
            return;
        }
    };
    Listen<Camp002_DrillDestroyedEvent>(tokens, hub,
                                        [remove](Camp002_DrillDestroyedEvent& e) { remove(e.Id); });
    Listen<Camp002_DrillSelfDestructEvent>(tokens, hub,
                                           [remove](Camp002_DrillSelfDestructEvent& e) { remove(e.Id); });
    Listen<Camp002_SelfDestructWarningToggledEvent>(
        tokens, hub, [this](Camp002_SelfDestructWarningToggledEvent& e) {
            if (m_WarningController) m_WarningController->SetSelectedIndex(e.IsEnabled ? 1 : 0);
        });
    Listen<Camp002_BeforeEndCampaignEvent>(tokens, hub,
                                           [this](Camp002_BeforeEndCampaignEvent& e) { OnBeforeEnd(e); });
}

void UI_Campaign002::OnBeforeEnd(const Camp002_BeforeEndCampaignEvent& e) {
    using Reason = Campaign002::EEndCampaignReason;
    // Used for every reason except a drill's self-destruction, which picks its own transition
    // below.
    loom::ui::Transition* transition = m_PlayerDiedTransition;
    std::string title;
    if (e.EndReason == Reason::DrillSelfDestruct) {
        title = CampaignText("Camp002_DrillExploded");
        transition = m_DrillSelfDestructTransition;
    } else if (e.EndReason == Reason::PlayerDeath) {
        title = CampaignText("Camp002_Died");
    } else {
        Logger::LogError(loom::Format("UI_Campaign002.OnBeforeEndCampaign: did not handle end reason {0}!",
                                      static_cast<int32_t>(e.EndReason)));
        title = CampaignText("Camp002_Completed");
    }
    if (m_OnSelfDestructTitle) m_OnSelfDestructTitle->SetText(title);
    if (transition) transition->Play();
}

// -- chapter 003

void UI_Campaign003::Init(TokenList& tokens, IMessageHub* hub) {
    Listen<Camp003_TimerUpdateEvent>(tokens, hub, [this](Camp003_TimerUpdateEvent& e) {
        // Each tick shows the bars and the timer, so the view hidden by Init appears with the
        // first one.
        Show(true);
        if (!m_Timer) return;
        m_Timer->SetText(e.TimeRemaining);
        // Yellow from the last fifteen seconds on, for good.
        if (e.TimeRemaining == "00:15") SetTextColor(m_Timer, loom::Color::yellow());
    });
    Listen<MessageHubEvents::GameCompleteEvent>(tokens, hub, [this](MessageHubEvents::GameCompleteEvent& e) {
        if (!e.IsWin) Show(false);
    });
    Listen<Camp003_ShowViewEvent>(tokens, hub, [this](Camp003_ShowViewEvent& e) { Show(e.isShow); });
    Listen<Camp003_OnOrbDamaged>(tokens, hub, [this](Camp003_OnOrbDamaged& e) { OnOrbDamaged(e); });
    Listen<RestartQuestEvent>(tokens, hub, [this] {
        Show(false);
        if (m_Timer) m_Timer->SetText("00:00");
        if (auto* bottom = dynamic_cast<UI_HpBar*>(m_BottomHpBar)) bottom->Reset();
        if (auto* top = dynamic_cast<UI_HpBar*>(m_TopHpBar)) top->Reset();
    });
    // Hidden before the start message is published, so a timer event sent in answer can show the
    // view without being undone here.
    Show(false);
    if (hub) hub->Publish(Camp003_StartCampaign{});
    if (m_OreOnDamagedGroup) m_OreOnDamagedGroup->SetVisible(false);
    if (auto* top = dynamic_cast<UI_HpBar*>(m_TopHpBar)) top->Init("Top");
    if (auto* bottom = dynamic_cast<UI_HpBar*>(m_BottomHpBar)) bottom->Init("Bottom");
}

void UI_Campaign003::Show(bool shown) {
    if (m_TopHpBar) m_TopHpBar->SetVisible(shown);
    if (m_BottomHpBar) m_BottomHpBar->SetVisible(shown);
    if (m_Timer) m_Timer->SetVisible(shown);
}

void UI_Campaign003::OnOrbDamaged(const Camp003_OnOrbDamaged& e) {
    // Any position other than Bottom goes to the top bar.
    auto* bar = dynamic_cast<UI_HpBar*>(e.OrbPosition == EOrbPosition::Bottom ? m_BottomHpBar : m_TopHpBar);
    // The note hangs on the start of the flash, so damage that still rounds to 100 percent shows
    // neither.
    if (bar) bar->Update(e.MaxHealth, e.CurrentHealth, [this] { RestartDamageNote(); });
}

void UI_Campaign003::RestartDamageNote() {
    // Drops the pending hide so that a new hit gets its full two seconds: hits at 0 and 1.5
    // seconds hide the note at 3.5, not at 2.
    _note.Kill();
    if (!m_OreOnDamagedGroup) return;
    m_OreOnDamagedGroup->SetVisible(true);
    auto* group = m_OreOnDamagedGroup;
    _note = loom::tween::DelayedCall(
                2.0f, [group] { group->SetVisible(false); }, false)
                .SetTarget(tweenTarget());
}

// Stops the delayed hide and both flashes, so no tween writes to the widgets of a removed view.
void UI_Campaign003::OnRemove() {
    _note.Kill();
    if (auto* top = dynamic_cast<UI_HpBar*>(m_TopHpBar)) top->Reset();
    if (auto* bottom = dynamic_cast<UI_HpBar*>(m_BottomHpBar)) bottom->Reset();
}

// -- chapter 004

void UI_Campaign004::Init(TokenList& tokens, IMessageHub* hub) {
    if (hub) hub->Publish(Camp004_StartCampaign{});
    Listen<MessageHubEvents::GameCompleteEvent>(tokens, hub, [this](MessageHubEvents::GameCompleteEvent& e) {
        if (!e.IsWin && m_Timer) m_Timer->SetVisible(false);
    });
    Listen<RestartQuestEvent>(tokens, hub, [this] { ResetView(); });
    Listen<Camp004_ShowNoneHintEvent>(tokens, hub, [this] {
        // The three hint handlers select pages by number, 0 for no hint, 1 for the normal attack
        // and 2 for the skill, so the controller's pages must keep this order.
        if (m_TutorialStep) m_TutorialStep->SetSelectedIndex(0);
    });
    Listen<Camp004_ShowNormalAttackHintEvent>(tokens, hub, [this] {
        if (m_TutorialStep) m_TutorialStep->SetSelectedIndex(1);
    });
    Listen<Camp004_ShowSkillHintEvent>(tokens, hub, [this] {
        if (m_TutorialStep) m_TutorialStep->SetSelectedIndex(2);
    });
    Listen<Camp004_ShowMissionStartEvent>(tokens, hub, [this](Camp004_ShowMissionStartEvent& e) {
        OnMissionStart(e.OnMissionStartViewCompleted);
    });
    Listen<Camp004_TimerUpdateEvent>(tokens, hub, [this](Camp004_TimerUpdateEvent& e) {
        if (!m_Timer) return;
        m_Timer->SetVisible(true);
        m_Timer->SetText(e.TimeRemaining);
    });
    Listen<Camp004_KilledEnemyUpdatePointEvent>(tokens, hub, [this](Camp004_KilledEnemyUpdatePointEvent& e) {
        if (m_Score) m_Score->SetText(loom::Format("{0}", e.Points));
    });
    Listen<Camp004_ScoreUpdateColorEvent>(tokens, hub, [this](Camp004_ScoreUpdateColorEvent& e) {
        const loom::Color color = loom::Color32(e.Color.r, e.Color.g, e.Color.b, e.Color.a);
        SetTextColor(m_Score, color);
        const loom::Color white = loom::Color::white();
        const float dr = color.r - white.r, dg = color.g - white.g, db = color.b - white.b,
                    da = color.a - white.a;
        // Compares squared distance, so the limit means a distance of 0.00001 and absorbs float
        // error. Alpha counts too: a transparent white is not white here and shows the fire.
        const bool isWhite = dr * dr + dg * dg + db * db + da * da < 1e-10f;
        if (m_OnFireGif) m_OnFireGif->SetVisible(!isWhite);
    });
    Listen<Camp004_TimerUpdateColorEvent>(tokens, hub, [this](Camp004_TimerUpdateColorEvent& e) {
        SetTextColor(m_Timer, loom::Color{e.Color.r, e.Color.g, e.Color.b, e.Color.a});
    });
    Listen<Camp004_PreCompletedFadeoutEvent>(tokens, hub, [this](Camp004_PreCompletedFadeoutEvent& e) {
        // Copied because the event is only a reference, while the transition may finish after this
        // handler has returned.
        auto callback = e.OnFadeOutCompletedCallback;
        auto done = [callback] {
            if (callback) callback();
        };
        if (m_CompletedFadeOut)
            m_CompletedFadeOut->Play(done);
        else
            done();
    });
    ResetView();
    // ResetView leaves visibility of the timer alone, so it is hidden separately until a tick or
    // the end of the mission start panel shows it.
    if (m_Timer) m_Timer->SetVisible(false);
}

void UI_Campaign004::ResetView() {
    if (m_Timer) {
        m_Timer->SetText("00:00");
        SetTextColor(m_Timer, loom::Color::white());
    }
    if (m_Score) {
        m_Score->SetText("0");
        SetTextColor(m_Score, loom::Color::red());
    }
    if (m_OnFireGif) m_OnFireGif->SetVisible(false);
}

void UI_Campaign004::OnMissionStart(std::function<void()> onCompleted) {
    auto* start = m_CustomMissionStart;
    if (!start) return;
    if (start->m_MissionTitle) start->m_MissionTitle->SetText(CampaignText("Camp004_FinalTrialDescription"));
    if (start->m_MapName) start->m_MapName->SetText(CampaignText("Camp004_FinalTrialTitle"));
    start->SetVisible(true);
    // Runs when the panel's transition ends, or directly if it has none. The callback comes last,
    // so its code finds the panel hidden and the timer and score showing. The view must outlive
    // the transition, as this is captured.
    auto finish = [this, start, onCompleted] {
        start->SetVisible(false);
        if (m_Timer) m_Timer->SetVisible(true);
        if (m_Score) m_Score->SetVisible(true);
        if (onCompleted) onCompleted();
    };
    if (start->m_Show)
        start->m_Show->Play(finish);
    else
        finish();
}

void RegisterCampaignHuds() {
    // Makes repeated calls harmless: the class list is handed over once per process. The flag has
    // no lock, so calls must not overlap across threads.
    static bool registered = false;
    if (registered) return;
    registered = true;
    PackageManager::AddComponentClasses([] {
        using loom::ui::UIPackage;
        UIPackage::SetPackageItemExtension<UI_HpBar>(Campaign::UI_HpBar::URL);
        UIPackage::SetPackageItemExtension<UI_Campaign002DrillCountdown>(
            Campaign::UI_Campaign002DrillCountdown::URL);
        UIPackage::SetPackageItemExtension<UI_Campaign001>(Campaign::UI_Campaign001::URL);
        UIPackage::SetPackageItemExtension<UI_Campaign002>(Campaign::UI_Campaign002::URL);
        UIPackage::SetPackageItemExtension<UI_Campaign003>(Campaign::UI_Campaign003::URL);
        UIPackage::SetPackageItemExtension<UI_Campaign004>(Campaign::UI_Campaign004::URL);
    });
}

}  // namespace Quillmoor
