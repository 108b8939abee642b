// The campaign chapters' score sheets: each chapter's map-result view shows
// its figures from the view information the chapter's end script passes,
// keeps personal bests in the preferences (chapters 003 and 004), and hands
// out the chapter's onboarding reward while the first-run onboarding lasts.

#include <cmath>
#include <map>

#include "core/hub/events/CampaignHudEvents.h"
#include "generated/ui/ResultPanel.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "ui/missions/CampaignResults.h"

namespace Quillmoor {

namespace {
using loom::ui::nullsafe::SetText;
using loom::ui::nullsafe::Show;

// Points into the map's own value, so it holds good while `info` lives and keeps the entry. Null
// means the key is absent; each caller picks its own fallback.
const std::any* Find(const ViewInfo& info, const char* key) {
    auto it = info.find(key);
    return it == info.end() ? nullptr : &it->second;
}

// `std::any_cast` matches the stored type exactly, so a number passed in another type has to be
// tried by hand: `T` first, then int32_t, float and double. A float 12.7 read as int32_t is cut to
// 12, not rounded. A missing key and other types, such as int64_t or a string, give zero.
template <class T>
T Number(const ViewInfo& info, const char* key) {
    const std::any* v = Find(info, key);
    if (!v) return T{};
    if (auto* t = std::any_cast<T>(v)) return *t;
    if (auto* i = std::any_cast<int32_t>(v)) return static_cast<T>(*i);
    if (auto* f = std::any_cast<float>(v)) return static_cast<T>(*f);
    if (auto* d = std::any_cast<double>(v)) return static_cast<T>(*d);
    return T{};
}

// The stored best, −1 when there is none.
int32_t StoredBest(const char* key) {
    // −1 lies below a total of 0, so the callers' test `stored < total` makes a first score of 0 a
    // record as well.
    return loom::PlayerPrefs::GetInt(key, -1);
}

// Shows the onboarding reward over a blurred main panel; `afterTaken` runs
// once the player takes it.
bool OfferOnboardingReward(ResultPanelViewLogic& panel, const std::string& questId,
                           std::function<void()> afterTaken) {
    // Outside onboarding the panel is left untouched, and the false result tells the caller to go
    // on without a reward.
    if (!MissionScreenServices::Current().isOnboarding || !MissionScreenServices::Current().isOnboarding())
        return false;
    panel.BlurMainPanel(true);
    const RewardEntries rewards = MissionScreenServices::Current().claimOnboardingReward
                                      ? MissionScreenServices::Current().claimOnboardingReward(questId)
                                      : RewardEntries{};
    // The callback outlives this call, so it holds the panel by pointer and its own copy of
    // `afterTaken`; the panel has to exist until the reward is taken.
    ResultPanelViewLogic* p = &panel;
    panel.clearRewardPanel().Init(rewards, [p, afterTaken] {
        p->BlurMainPanel(false);
        if (afterTaken) afterTaken();
    });
    return true;
}

void ShowButtons(ResultPanel::UI_ResultPanelView* view, bool continueShown) {
    ResultPanel::UI_MainPanel* main = view ? view->m_MainPanel : nullptr;
    if (!main) return;
    Show(main->m_ContinueButton, continueShown);
    Show(main->m_PlayAgainButton, false);
}

void EnemyCount(ResultPanel::UI_Camp003ResultEnemyInfo* info, const std::string& text) {
    if (info) SetText(info->m_count, text);
}

}  // namespace

int32_t RoundHalfToEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    double rounded = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1;
    return static_cast<int32_t>(rounded);
}

// Each cast needs the exact stored type, so an unsigned integer, for example, ends as the empty
// text. Floating-point values go through `loom::Format`, because `std::to_string` would pad them
// to six decimals. A stored `const char*` must not be null, since a string is built from it.
std::string AnyText(const std::any& value) {
    if (auto* s = std::any_cast<std::string>(&value)) return *s;
    if (auto* c = std::any_cast<const char*>(&value)) return *c;
    if (auto* i = std::any_cast<int32_t>(&value)) return std::to_string(*i);
    if (auto* l = std::any_cast<int64_t>(&value)) return std::to_string(*l);
    if (auto* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
    if (auto* f = std::any_cast<float>(&value)) return loom::Format("{0}", *f);
    if (auto* d = std::any_cast<double>(&value)) return loom::Format("{0}", *d);
    return {};
}

// ---- shared ----

void CampaignResultView::Init(const ViewInfo& viewInfo, IMessageHub* messageHub, TokenList& tokenList,
                              ResultPanelViewLogic& resultPanelViewLogic,
                              ResultPanel::UI_ResultPanelView& resultPanelView, const GameEndResult*,
                              const CatCharacterSO*& myCatCharacterSO) {
    // The pointers are stored before `Fill` runs because the chapters' `Fill` methods already use
    // `_resultPanelView` and `_hub`. They are borrowed, and `ShowMapResult` needs them again
    // later.
    _viewLogic = &resultPanelViewLogic;
    _resultPanelView = &resultPanelView;
    _hub = messageHub;
    // The reference writes straight into the caller's hero pointer. It is replaced when the
    // service returns a hero for this quest id and otherwise keeps the caller's choice.
    if (MissionScreenServices::Current().campaignHero)
        if (const CatCharacterSO* hero = MissionScreenServices::Current().campaignHero(_questId))
            myCatCharacterSO = hero;
    Fill(viewInfo, tokenList);
}

// ---- chapter 001 ----

void Camp001ResultView::Fill(const ViewInfo& viewInfo, TokenList&) {
    // A copy, because `operator[]` below adds a zero entry for an enemy that is not in the map,
    // which the const view information would not allow. With the key missing or holding another
    // type the copy stays empty and the counts are 0.
    std::map<std::string, int32_t> counts;
    if (const std::any* v = Find(viewInfo, ResultPanelViewLogic::ViewInfoKey::EnemyCounter))
        if (auto* m = std::any_cast<std::map<std::string, int32_t>>(v)) counts = *m;
    const int32_t s = counts["smallbug"], b = counts["bigbug"], q = counts["squiroll"];
    // Hands over the count, the points for one kill and their product: 3 kills at 10 points give
    // {3, 10, 30}. Without a localiser the line is blank, while the total below still counts the
    // kills.
    auto line = [](const char* key, int32_t count, int32_t points) {
        return MissionScreenServices::Current().localizeNumbers
                   ? MissionScreenServices::Current().localizeNumbers("CampaignLocalization", key,
                                                                      {count, points, count * points})
                   : std::string();
    };
    SetText(_view->m_Smallbug_text, line("SmallBug_Points", s, Campaign001Points::SMALLBUG_POINTS));
    SetText(_view->m_Bigbug_text, line("BigBug_Points", b, Campaign001Points::BIGBUG_POINTS));
    SetText(_view->m_Squiroll_text, line("Squiroll_Points", q, Campaign001Points::SQUIROLL_POINTS));
    const auto health = MissionScreenServices::Current().localPlayerHealth
                            ? MissionScreenServices::Current().localPlayerHealth()
                            : std::nullopt;
    const int32_t current = health ? health->first : 0;
    const int32_t maximum = health ? health->second : 0;
    if (MissionScreenServices::Current().localizeNumbers)
        SetText(_view->m_heart_text, MissionScreenServices::Current().localizeNumbers(
                                         "CampaignLocalization", "RemainingHealth", {current}));
    // 45 of 80 health is 56.25 percent and adds 56 points; 1 of 8 is 12.5 and adds 12. The cast to
    // double prevents an integer division, and the test on the maximum avoids dividing by zero
    // when no health is known.
    const int32_t healthScore =
        maximum > 0 ? RoundHalfToEven(static_cast<double>(current) / maximum * 100.0) : 0;
    const int32_t total = s * Campaign001Points::SMALLBUG_POINTS + b * Campaign001Points::BIGBUG_POINTS +
                          q * Campaign001Points::SQUIROLL_POINTS + healthScore;
    SetText(_view->m_TotalValue, std::to_string(total));
    SetText(_view->m_PersonalBestValue, std::to_string(total));
    if (auto* main = _resultPanelView->m_MainPanel)
        if (auto* player = main->m_PlayerResultPanel; player && player->m_KillCounter)
            SetText(player->m_KillCounter->m_value, std::to_string(s + b + q));
}

void Camp001ResultView::ShowMapResult(const GameEndResult* e) {
    ShowButtons(_resultPanelView, true);
    _viewLogic->StartResultPagePlayFinished(e);
}

// ---- chapter 002 ----

void Camp002ResultView::Fill(const ViewInfo& viewInfo, TokenList&) {
    // A key the script left out keeps the text its field already has; a value whose type `AnyText`
    // does not know blanks it.
    const std::pair<const char*, loom::ui::UITextField*> fields[] = {
        {"BaseScore", _view->m_BaseScore},
        {"TotalTime", _view->m_TotalTime},
        {"RemainingHealth", _view->m_RemainingHealth},
        {"TotalScore", _view->m_TotalScore}};
    for (auto [key, field] : fields)
        if (const std::any* v = Find(viewInfo, key)) SetText(field, AnyText(*v));
    for (auto* multiplier :
         {_view->m_BaseScoreMultiplier, _view->m_TotalTimeMultiplier, _view->m_RemainingHealthMultiplier})
        SetText(multiplier, "x1");
}

void Camp002ResultView::ShowMapResult(const GameEndResult* e) {
    ShowButtons(_resultPanelView, true);
    _viewLogic->StartResultPagePlayFinished(e);
}

// ---- chapter 003 ----

void Camp003ResultView::Fill(const ViewInfo& viewInfo, TokenList& tokenList) {
    // `ShowMapResult` hides Continue, and this event brings it back. The handler captures the
    // panel view instead of `this` and reads `m_MainPanel` when the event arrives. Without a hub
    // nothing here shows the button again.
    if (_hub) {
        ResultPanel::UI_ResultPanelView* root = _resultPanelView;
        tokenList.push_back(_hub->Subscribe<ShowQuitButtonInCamp003ResultViewEvent>([root] {
            if (root->m_MainPanel) Show(root->m_MainPanel->m_ContinueButton, true);
        }));
    }
    if (const std::any* v = Find(viewInfo, "SmallBugKilledAmount"))
        EnemyCount(_view->m_SmallbugInfo, AnyText(*v));
    if (const std::any* v = Find(viewInfo, "BigBugKilledAmount"))
        EnemyCount(_view->m_BigbugInfo, AnyText(*v));
    // Both shares are fractions, added before the scaling, so two full ores make 200%: 0.75 and
    // 0.5 give 1.25 and a total of 125. A missing share counts as 0.
    const double top = Number<float>(viewInfo, "TopOreHpRemainingPercentage");
    const double bottom = Number<float>(viewInfo, "BottomOreHpRemainingPercentage");
    const int32_t total = RoundHalfToEven((top + bottom) * 100.0);
    // Both bests are read before anything is written, so the record marks compare this round with
    // earlier ones. Writing first would make `stored < total` false for each new record.
    const int32_t storedHealth = StoredBest("camp003_TotalOresHealth");
    const int32_t storedBest = StoredBest("camp003_PersonalBestScore");
    if (auto* score = _view->m_TotalOresHealth) {
        SetText(score->m_Score, std::to_string(total) + "%");
        Show(score->m_NewRecord, storedHealth < total);
    }
    if (auto* best = _view->m_PersonalBestScore) {
        SetText(best->m_Score, std::to_string(std::max(total, storedBest)));
        Show(best->m_NewRecord, storedBest < total);
    }
    if (storedHealth < total) loom::PlayerPrefs::SetInt("camp003_TotalOresHealth", total);
    if (storedBest < total) loom::PlayerPrefs::SetInt("camp003_PersonalBestScore", total);
}

void Camp003ResultView::ShowMapResult(const GameEndResult* e) {
    ResultPanel::UI_MainPanel* main = _resultPanelView->m_MainPanel;
    // The call stands first in the condition so the reward is offered even when the main panel or
    // its Continue button is missing. With no callback passed, taking the reward just lifts the
    // blur.
    if (OfferOnboardingReward(*_viewLogic, _questId, nullptr) && main && main->m_ContinueButton) {
        loom::ui::UIButton* button = main->m_ContinueButton;
        // Leaving the first chapter played in onboarding completes it instead.
        button->onClick.Set([button] {
            // The button is disabled before `completeOnboarding` is called, so a second tap cannot
            // start it again while the login message is showing.
            button->SetGrayed(true);
            button->SetTouchable(false);
            button->SetTitle(
                MissionScreenServices::Current().localize
                    ? MissionScreenServices::Current().localize("TranslationTable", "EnteringLoginMessage")
                    : std::string());
            if (MissionScreenServices::Current().completeOnboarding)
                MissionScreenServices::Current().completeOnboarding();
        });
    }
    // Continue waits for the chapter's end script to ask for it.
    ShowButtons(_resultPanelView, false);
    _viewLogic->StartResultPagePlayFinished(e);
}

// ---- chapter 004 ----

void Camp004ResultView::Fill(const ViewInfo& viewInfo, TokenList&) {
    // Clearing first gives fields whose key is missing a "0" and hides the record marks, rather
    // than leaving figures from an earlier filling.
    Reset();
    if (const std::any* v = Find(viewInfo, "SmallBugKilledAmount"))
        EnemyCount(_view->m_SmallbugInfo, AnyText(*v));
    if (const std::any* v = Find(viewInfo, "BigBugKilledAmount"))
        EnemyCount(_view->m_BigbugInfo, AnyText(*v));
    if (const std::any* v = Find(viewInfo, "SquirollKilledAmount"))
        EnemyCount(_view->m_SquirollInfo, AnyText(*v));
    const int32_t points = Number<int32_t>(viewInfo, "Points");
    const int32_t seconds = Number<int32_t>(viewInfo, ResultPanelViewLogic::ViewInfoKey::TimePassedInSecond);
    if (_view->m_BaseScore) SetText(_view->m_BaseScore->m_value, std::to_string(points));
    if (_view->m_SurvivalTime) SetText(_view->m_SurvivalTime->m_value, std::to_string(seconds) + "s");
    if (_view->m_RemainingHealth) SetText(_view->m_RemainingHealth->m_value, "100%");
    const int32_t total = points + seconds + 100;
    SetText(_view->m_TotalScoreValue, std::to_string(total));
    const int32_t stored = StoredBest("camp004_PersonalBestScore");
    // A tie is no record: with 440 stored, 440 leaves the marks hidden and the preference
    // untouched, while 441 replaces it.
    const bool record = stored < total;
    Show(_view->m_TotalScoreNewRecord, record);
    Show(_view->m_PersonalBestNewRecord, record);
    SetText(_view->m_PersonalBestValue, std::to_string(record ? total : stored));
    if (record) loom::PlayerPrefs::SetInt("camp004_PersonalBestScore", total);
}

void Camp004ResultView::ShowMapResult(const GameEndResult* e) {
    OfferOnboardingReward(*_viewLogic, _questId, nullptr);
    ShowButtons(_resultPanelView, true);
    _viewLogic->StartResultPagePlayFinished(e);
}

void Camp004ResultView::Reset() {
    Show(_view->m_TotalScoreNewRecord, false);
    Show(_view->m_PersonalBestNewRecord, false);
    if (_view->m_BigbugInfo) SetText(_view->m_BigbugInfo->m_count, "0");
    if (_view->m_SmallbugInfo) SetText(_view->m_SmallbugInfo->m_count, "0");
    SetText(_view->m_PersonalBestValue, "0");
    SetText(_view->m_TotalScoreValue, "0");
    if (_view->m_BaseScore) SetText(_view->m_BaseScore->m_value, "0");
    if (_view->m_SurvivalTime) SetText(_view->m_SurvivalTime->m_value, "0");
    if (_view->m_RemainingHealth) SetText(_view->m_RemainingHealth->m_value, "0");
}

// ---- chapter 005 ----

void Camp005ResultView::ShowMapResult(const GameEndResult* e) {
    ShowButtons(_resultPanelView, false);
    // `e` belongs to the caller, while the reward can be taken much later, so the callback owns a
    // copy. The optional also carries a null result through: an empty one is handed on as null.
    std::optional<GameEndResult> copy;
    if (e) copy = *e;
    ResultPanelViewLogic* panel = _viewLogic;
    // The chapter's end script finishes the onboarding once the reward is taken.
    if (!OfferOnboardingReward(*_viewLogic, _questId, [panel, copy] {
            panel->StartResultPagePlayFinished(copy ? &*copy : nullptr);
        }))
        _viewLogic->StartResultPagePlayFinished(e);
}

// ---- campaign top bar ----

void InitCampTopbarMapInfo(ResultPanel::UI_CampTopbarMapInfo& bar, const ViewInfo& viewInfo) {
    if (MissionScreenServices::Current().questTitle)
        if (auto title = MissionScreenServices::Current().questTitle()) SetText(bar.m_MapName, *title);
    // The title is set before this test, so a missing time still leaves the map name in place. The
    // timer goes through `AnyText` and therefore takes a number as well as a text.
    const std::any* time = Find(viewInfo, ResultPanelViewLogic::ViewInfoKey::TimePassed);
    if (!time) {
        loom::Log::Error("UI_CampTopbarMapInfo.Init: viewInfo does not have TimePassed!");
        return;
    }
    SetText(bar.m_Timer, AnyText(*time));
}

// Pairs each view name with a factory that checks for the matching component. The short id becomes
// `_questId`, which is passed to the hero and onboarding services, so it must be an id they know.
void RegisterCampaignResultViews() {
    ResultPanelViewLogic::RegisterMapResult(
        "camp001ResultView",
        MakeCampaignView<Camp001ResultView, ResultPanel::UI_camp001ResultView>("camp001"));
    ResultPanelViewLogic::RegisterMapResult(
        "camp002ResultView",
        MakeCampaignView<Camp002ResultView, ResultPanel::UI_camp002ResultView>("camp002"));
    ResultPanelViewLogic::RegisterMapResult(
        "camp003ResultView",
        MakeCampaignView<Camp003ResultView, ResultPanel::UI_camp003ResultView>("camp003"));
    ResultPanelViewLogic::RegisterMapResult(
        "camp004ResultView",
        MakeCampaignView<Camp004ResultView, ResultPanel::UI_camp004ResultView>("camp004"));
    ResultPanelViewLogic::RegisterMapResult(
        "camp005ResultView",
        MakeCampaignView<Camp005ResultView, ResultPanel::UI_camp005ResultView>("camp005"));
}

}  // namespace Quillmoor
