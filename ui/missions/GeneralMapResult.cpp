/*
 * Fills and animates the general result page after a round: loot, experience, valor, attributes
 * and the offer to double the rewards for an ad. `Init` wires the events and the ad button, then
 * `ShowMapResult` collects the loot and builds one tween sequence, to which the page's parts
 * append their steps in screen order. Its completion reveals the buttons and a possible unlock
 * reward. The loot list is shared by the hub event, the list renderer and the doubling. The
 * sequence's completion, the ad callback and the backend answer check `_alive` before they touch
 * the view.
 */
#include "ui/missions/GeneralMapResult.h"

#include <algorithm>
#include <cmath>

#include "core/data/CatLevelData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/ui/RewardedAds.h"
#include "generated/ui/ResultPanel.h"
#include "inventory/InventoryEvents.h"
#include "inventory/ItemStack.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

namespace {

void ShowTitle(ResultPanel::UI_ExpProgressBar* bar, bool shown) {
    if (bar && bar->m_ShowTitle) bar->m_ShowTitle->SetSelectedPage(shown ? "true" : "false");
}

// The limits are set before the value, so the bar receives the value against its new range and not
// the old one.
void SetRange(ResultPanel::UI_ExpProgressBar* bar, double min, double max, double value) {
    if (!bar) return;
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetValue(value);
}

// The second part of an id split at "_" ("E_fire" → "fire").
std::string SecondPart(const std::string& id) {
    // Cuts at a second "_" if there is one, so "E_fire_2" gives "fire" too; an id without "_"
    // gives an empty text.
    const auto first = id.find('_');
    if (first == std::string::npos) return {};
    const auto second = id.find('_', first + 1);
    return id.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

}  // namespace

// The point moves in a straight line from the centre at 0 to the outer corner at ATTRIBUTE_MAX.
// With the centre at (100, 100), the corner at (100, 20) and a stat of half the maximum it is
// (100, 60). The stat is not clamped, so one above the maximum lies beyond the corner.
loom::Vector2 AttributePoint(loom::Vector2 center, loom::Vector2 outer, int32_t stat) {
    const float t = static_cast<float>(stat) / static_cast<float>(UI_GeneralMapResultView::ATTRIBUTE_MAX);
    return {center.x + (outer.x - center.x) * t, center.y + (outer.y - center.y) * t};
}

// Zero counts as a gain and reads "+0"; a loss brings its own minus sign.
std::string SignedGain(int32_t gain) {
    return gain >= 0 ? "+" + std::to_string(gain) : std::to_string(gain);
}

float SafeDuration(float seconds, bool& corrected) {
    // NaN needs its own test because `NaN < 0` is false. It arises when a bar's share is 0 divided
    // by 0. `corrected` lets the caller log the change in its own words.
    corrected = seconds < 0 || std::isnan(seconds);
    return corrected ? 0.0f : seconds;
}

UI_GeneralMapResultView::UI_GeneralMapResultView(ResultPanel::UI_GeneralMapResultView* view)
    : _component(view) {}

// Late callbacks hold weak pointers to this flag and test both the pointer and the value. Setting
// it to false tells them the view is gone even while another copy keeps the flag itself alive.
UI_GeneralMapResultView::~UI_GeneralMapResultView() {
    *_alive = false;
}

void UI_GeneralMapResultView::Init(const ViewInfo& viewInfo, IMessageHub* messageHub, TokenList& tokenList,
                                   ResultPanelViewLogic& resultPanelViewLogic,
                                   ResultPanel::UI_ResultPanelView& resultPanelView, const GameEndResult*,
                                   const CatCharacterSO*&) {
    _hub = messageHub;
    _view = &resultPanelView;
    _viewLogic = &resultPanelViewLogic;
    ResultPanel::UI_MainPanel* main = resultPanelView.m_MainPanel;
    if (messageHub) {
        // Collected items are appended, not merged, so the same id can take up several rows;
        // `SetNumItems` then brings the list to the new size. The handler uses `this`, so its
        // token must be released before the view goes away.
        tokenList.push_back(messageHub->Subscribe<UIPageUpdateEvent>([this](UIPageUpdateEvent& e) {
            if (!e.CollectedItemList) return;
            for (const InventoryItem& item : *e.CollectedItemList) {
                if (!item.ItemData) continue;
                _collectedItemList.push_back(
                    {item.ItemData->itemId, item.ItemData->_displayIcon.key(), item.Amount});
            }
            if (_component->m_ResourcesCollectedList)
                _component->m_ResourcesCollectedList->SetNumItems(
                    static_cast<int>(_collectedItemList.size()));
        }));
        tokenList.push_back(messageHub->Subscribe<CloseAdLoadingViewEvent>([main] {
            if (main && main->m_Loading) main->m_Loading->SetVisible(false);
        }));
    }
    // The type is tested first because `std::any_cast<bool>` by value throws on another type. Page
    // 0 of the valor bar's state stands for a win, page 1 for a loss. Without a usable entry
    // `_isWin` keeps its value and an error is logged.
    if (auto it = viewInfo.find(ResultPanelViewLogic::ViewInfoKey::IsCompleted);
        it != viewInfo.end() && it->second.type() == typeid(bool)) {
        _isWin = std::any_cast<bool>(it->second);
        if (_component->m_ValorExpBar && _component->m_ValorExpBar->m_State)
            _component->m_ValorExpBar->m_State->SetSelectedIndex(_isWin ? 0 : 1);
    } else {
        loom::Log::Error("UI_GeneralMapResultView.Init: Cannot find viewInfo key IsCompleted!");
    }
    // The titles stay hidden until `ShowCharacterExp` and `ShowCharacterValor` have put figures
    // into the bars.
    if (_component->m_CharacterExpBar)
        ShowTitle(_component->m_CharacterExpBar->m_CurrentExpProgressBar, false);
    if (_component->m_ValorExpBar) ShowTitle(_component->m_ValorExpBar->m_CurrentExpProgressBar, false);
    if (_component->m_Divider) _component->m_Divider->fillMethod = loom::ui::FillMethod::Vertical;
    if (main && main->m_RewardDoubleButton)
        main->m_RewardDoubleButton->onClick.Set([this] { WatchAdDoubleRewardOnClicked(); });
}

void UI_GeneralMapResultView::ShowMapResult(const GameEndResult* e) {
    ResultPanel::UI_MainPanel* main = _view ? _view->m_MainPanel : nullptr;
    auto show = [](loom::ui::UIObject* o, bool shown) {
        if (o) o->SetVisible(shown);
    };
    // The tutorial map skips loot and animation: the buttons are hidden and the result page goes
    // on at once. This branch comes before the null test, so it works without a result as well.
    if (MissionScreenServices::Current().isTutorialQuickMatchMap &&
        MissionScreenServices::Current().isTutorialQuickMatchMap()) {
        if (main) {
            show(main->m_RewardDoubleButton, false);
            show(main->m_ContinueButton, false);
            show(main->m_PlayAgainButton, false);
        }
        if (_viewLogic) _viewLogic->StartResultPagePlayFinished(e);
        return;
    }
    if (!e) return;
    // An entry needs the icon from the item lookup, so a gain or reward the lookup does not find
    // is left out of the loot, and with it out of a later doubling.
    if (e->SablePhotonGain > 0)
        if (auto item = MissionScreenServices::Current().findItem
                            ? MissionScreenServices::Current().findItem("SablePhoton")
                            : std::nullopt)
            _collectedItemList.push_back({"SablePhoton", item->iconUrl, e->SablePhotonGain});
    for (const NetworkItem& reward : e->RewardItems)
        if (auto item = MissionScreenServices::Current().findItem
                            ? MissionScreenServices::Current().findItem(reward.itemID)
                            : std::nullopt)
            _collectedItemList.push_back({reward.itemID, item->iconUrl, reward.amount});
    UpdateLootPage();
    if (_component->m_ShowPopUp) _component->m_ShowPopUp->Play();

    // A second showing must not run beside the first, as both sequences would drive the same bars
    // and texts.
    if (_sequence && _sequence->IsPlaying()) _sequence->Kill();
    loom::tween::Sequence sequence = loom::tween::MakeSequence();
    // The lines are queued, not written now, so the log shows when the sequence reaches each part.
    // The lambda borrows the local `sequence` and must not be kept beyond this method.
    auto log = [&sequence](std::string line) { sequence.AppendCallback([line] { loom::Log::Info(line); }); };
    log("Sequence: ShowCharacterExp");
    // The order of these calls is the order on screen, as each one appends its steps to the same
    // sequence. The bars' starting values, however, are set right away, while the sequence is
    // being built.
    ShowCharacterExp(*e, sequence);
    log("Sequence: ShowCharacterValor");
    ShowCharacterValor(*e, sequence);
    log("Sequence: ShowLevelUp");
    if (_viewLogic) _viewLogic->ShowLevelUp(*e, sequence);
    log("Sequence: ShowAttributeGraph");
    ShowAttributeGraph(*e, sequence);
    log("Sequence: Divider tween");
    loom::ui::UIImage* divider = _component->m_Divider;
    sequence.AppendCallback([divider] {
        if (!divider) return;
        // The running value is kept apart from the image because the tween aims at 100 while the
        // image is capped at 1; reading `fillAmount` back would lose the part above 1. The divider
        // is full as soon as the value passes 1.
        auto fill = std::make_shared<float>(divider->fillAmount);
        loom::tween::To([fill] { return *fill; },
                        [fill, divider](float v) {
                            *fill = v;
                            divider->fillAmount = std::min(v, 1.0f);
                        },
                        100.0f, 0.2f)
            .SetTarget(loom::tween::Target::Of(divider, divider->weak_from_this()));
    });
    // The divider's tween is started by a callback and is not part of the sequence, so this pause
    // is what gives its 0.2 seconds time to finish before the rewards appear.
    sequence.AppendInterval(1.5f);
    log("Sequence: ShowMissionRewards");
    loom::ui::Transition* rewards = _component->m_ShowMissionRewards;
    sequence.AppendCallback([rewards] {
        if (rewards) rewards->Play();
    });
    sequence.AppendInterval(0.5f);
    log("Sequence: Completing sequence...");
    // The completion runs after this method has returned, when the caller's `e` may be gone, so it
    // works on its own copy of the result.
    const GameEndResult result = *e;
    std::weak_ptr<bool> alive = _alive;
    sequence.OnComplete([this, alive, main, result, show] {
        if (auto a = alive.lock(); !a || !*a) return;
        if (main) {
            show(main->m_RewardDoubleButton, true);
            show(main->m_ContinueButton, true);
            show(main->m_PlayAgainButton, false);
        }
        if (_viewLogic) _viewLogic->StartResultPagePlayFinished(&result);
        CheckShowUnlockedRewards(result);
    });
    _sequence = sequence;
}

// The tween starts from the value the bar has at that moment, which is why callers run it inside
// sequence callbacks. It runs beside the sequence, so each caller also appends an interval of the
// same duration to hold the next step back.
void UI_GeneralMapResultView::TweenBar(ResultPanel::UI_ExpProgressBar* bar, float to, float duration) {
    if (!bar) return;
    loom::tween::To([bar] { return static_cast<float>(bar->value()); }, [bar](float v) { bar->SetValue(v); },
                    to, duration)
        .SetTarget(loom::tween::Target::Of(bar, bar->weak_from_this()));
}

void UI_GeneralMapResultView::ShowCharacterExp(const GameEndResult& e, loom::tween::Sequence& sequence) {
    ResultPanel::UI_CharacterExpBar* bar = _component->m_CharacterExpBar;
    const CatLevelData* levels =
        MissionScreenServices::Current().catLevels ? MissionScreenServices::Current().catLevels() : nullptr;
    if (!bar || !levels) return;
    // This has to be the total from before the round, because the gain is added to it below. A
    // service that had already counted the round would make the gain appear twice.
    const int32_t exp =
        MissionScreenServices::Current().currentCatExp ? MissionScreenServices::Current().currentCatExp() : 0;
    const int32_t level = levels->GetCatLevel(exp);
    const int32_t next = levels->GetNextLevelExp(level);
    const int32_t within = levels->GetCatLevelExp(exp, level);
    SetRange(bar->m_PrevExpProgressBar, 0, next, within);
    SetRange(bar->m_CurrentExpProgressBar, 0, next, within);
    ShowTitle(bar->m_CurrentExpProgressBar, true);
    if (bar->m_Level) bar->m_Level->SetText(std::to_string(level));
    // The round's end carries the experience gained, not the new total.
    const int32_t total = exp + e.CharacterExp;
    if (bar->m_AddedExp) bar->m_AddedExp->SetText(SignedGain(e.CharacterExp));

    const std::vector<int32_t> steps = levels->GetAllNextLevelExp(exp, total);
    // With no threshold to pass there is nothing to animate: the title gives way to the maximum
    // text, and the level text keeps the level set above.
    if (steps.empty()) {
        ShowTitle(bar->m_CurrentExpProgressBar, false);
        if (bar->m_MaxText) bar->m_MaxText->SetVisible(true);
        sequence.AppendCallback(
            [] { loom::Log::Info("Sequence: ShowCharacterExp: no level threshold to pass"); });
        return;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        // Each step runs to its threshold or to the new total, whichever is lower. With 50 before,
        // 180 after and thresholds of 100 and 200, the first step goes from 50 to 100 and lasts
        // 50/100 of the full time, the second from 100 to 180 and lasts 80/200. The full time is
        // 100 times TWEEN_DURATION_MULTIPLIER.
        const float target = total < 0 ? 0.0f : static_cast<float>(std::min(steps[i], total));
        const float from = static_cast<float>(i == 0 ? exp : steps[i - 1]);
        bool corrected = false;
        const float duration = SafeDuration(
            (target - from) / static_cast<float>(steps[i]) * 100.0f * TWEEN_DURATION_MULTIPLIER, corrected);
        if (corrected) loom::Log::Error("tweenDuration < 0! Settings to 0...");
        const int32_t maximum = steps[i];
        sequence.AppendCallback([this, bar, maximum, target, duration] {
            ResultPanel::UI_ExpProgressBar* current = bar->m_CurrentExpProgressBar;
            if (!current) return;
            current->SetMin(0);
            // A bar filled by the step before starts again from 0, and the bar behind it is
            // emptied too. The test has to come before the new maximum is set, as a larger maximum
            // would hide that the bar was full.
            if (current->value() >= current->max()) {
                current->SetValue(0);
                if (bar->m_PrevExpProgressBar) bar->m_PrevExpProgressBar->SetValue(0);
            }
            current->SetMax(maximum);
            TweenBar(current, target, duration);
        });
        sequence.AppendInterval(duration);
    }
    // Appended after the last step, so the level text does not run ahead of the bar.
    const int32_t finalLevel = levels->GetCatLevel(total);
    loom::ui::UITextField* levelText = bar->m_Level;
    sequence.AppendCallback([levelText, finalLevel] {
        if (levelText) levelText->SetText(std::to_string(finalLevel));
    });
}

void UI_GeneralMapResultView::ShowCharacterValor(const GameEndResult& e, loom::tween::Sequence& sequence) {
    ResultPanel::UI_ValorExpBar* bar = _component->m_ValorExpBar;
    if (!bar) return;
    const NetworkValorStat p = e.PrevValorStat;
    const NetworkValorStat c = e.CurrentValorStat;
    ResultPanel::UI_ExpProgressBar* prev = bar->m_PrevExpProgressBar;
    ResultPanel::UI_ExpProgressBar* current = bar->m_CurrentExpProgressBar;
    if (prev) {
        prev->SetMin(p.lastValorRequired);
        // A next threshold of 0 or less is no usable maximum, so this bar then keeps the one it
        // has.
        if (p.nextValorRequired > 0) prev->SetMax(p.nextValorRequired);
        prev->SetValue(p.valor);
    }
    SetRange(current, p.lastValorRequired, p.nextValorRequired, p.valor);
    ShowTitle(current, true);
    if (bar->m_ValorLevel) bar->m_ValorLevel->SetText(std::to_string(p.valorLevel));
    if (bar->m_AddedExp) bar->m_AddedExp->SetText(SignedGain(c.valor - p.valor));

    const float scale = 100.0f * TWEEN_DURATION_MULTIPLIER;
    auto first = [](float d) {
        bool corrected = false;
        const float safe = SafeDuration(d, corrected);
        if (corrected)
            loom::Log::Error(
                loom::Format("tweenDuration < 0 {0} || float.IsNaN(tweenDuration) {1}! Settings to 0...",
                             d < 0 ? "True" : "False", std::isnan(d) ? "True" : "False"));
        return safe;
    };
    auto second = [](float d) {
        bool corrected = false;
        const float safe = SafeDuration(d, corrected);
        if (corrected)
            loom::Log::Error(loom::Format(
                "nextTweenDuration < 0 {0} || float.IsNaN(nextTweenDuration) {1}! Settings to 0...",
                d < 0 ? "True" : "False", std::isnan(d) ? "True" : "False"));
        return safe;
    };
    // The division is done in float, so 0 by 0 gives NaN, which `first` and `second` turn into 0
    // with a log line; in integers it would be undefined.
    auto fraction = [](int32_t a, int32_t b) { return static_cast<float>(a) / static_cast<float>(b); };
    // A previous lower limit of 0 is treated as the first valor gain. It goes to the last branch
    // even when the level has risen, and the bar moves in a single step.
    const bool firstValor = p.lastValorRequired == 0;
    if (c.valorLevel > p.valorLevel && !firstValor) {
        sequence.AppendCallback([] { loom::Log::Info("Sequence: ShowCharacterValor: There is level up."); });
        // Rising takes two steps: up to the old threshold, then from the bottom of the new range
        // to the new valor. With 180 of 200 before and 230 of 300 after, they last 20/200 and
        // 30/300 of `scale`.
        const float d1 = first(fraction(p.nextValorRequired - p.valor, p.nextValorRequired) * scale);
        const float d2 = second(fraction(c.valor - p.nextValorRequired, c.nextValorRequired) * scale);
        sequence.AppendCallback(
            [this, current, p, d1] { TweenBar(current, static_cast<float>(p.nextValorRequired), d1); });
        sequence.AppendInterval(d1);
        sequence.AppendCallback([this, prev, current, c, d2] {
            if (prev) prev->SetValue(prev->min());
            SetRange(current, c.lastValorRequired, c.nextValorRequired, c.lastValorRequired);
            TweenBar(current, static_cast<float>(c.valor), d2);
        });
        sequence.AppendInterval(d2);
    } else if (c.valorLevel < p.valorLevel && !firstValor) {
        sequence.AppendCallback(
            [] { loom::Log::Info("Sequence: ShowCharacterValor: There is level down."); });
        // Falling mirrors that: down to the old lower limit, then from the top of the new range to
        // the new valor. Going from 210 in the range 200 to 300 down to 190 with a next threshold
        // of 200, the steps last 10/300 and 10/200 of `scale`.
        const float d1 = first(fraction(p.valor - p.lastValorRequired, p.nextValorRequired) * scale);
        const float d2 = second(fraction(c.nextValorRequired - c.valor, c.nextValorRequired) * scale);
        sequence.AppendCallback(
            [this, current, p, d1] { TweenBar(current, static_cast<float>(p.lastValorRequired), d1); });
        sequence.AppendInterval(d1);
        sequence.AppendCallback([this, prev, current, c, d2] {
            if (prev) prev->SetValue(prev->max());
            SetRange(current, c.lastValorRequired, c.nextValorRequired, c.nextValorRequired);
            TweenBar(current, static_cast<float>(c.valor), d2);
        });
        sequence.AppendInterval(d2);
    } else {
        sequence.AppendCallback([] {
            loom::Log::Info(
                "Sequence: ShowCharacterValor: There is no level up after add valor or decrease valor. Or it "
                "is the "
                "first time to add valor.");
        });
        // The new range applies at once, while the sequence is still being built; the tween and
        // the level text follow when it plays.
        if (current) {
            current->SetMin(c.lastValorRequired);
            current->SetMax(c.nextValorRequired);
        }
        const float d = first(fraction(c.nextValorRequired - c.valor, c.nextValorRequired) * scale);
        sequence.AppendCallback([this, current, c, d] { TweenBar(current, static_cast<float>(c.valor), d); });
        sequence.AppendInterval(d);
    }
    loom::ui::UITextField* level = bar->m_ValorLevel;
    const int32_t currentLevel = c.valorLevel;
    sequence.AppendCallback([level, currentLevel] {
        if (level) level->SetText(std::to_string(currentLevel));
    });
}

void UI_GeneralMapResultView::ShowAttributeGraph(const GameEndResult& e, loom::tween::Sequence& sequence) {
    ResultPanel::UI_AttributesWeb* web = _component->m_AttributePanel;
    if (!web) return;
    const std::string catId = _viewLogic ? _viewLogic->MyCatId() : std::string();
    const APIInventorySchemaV2::InvCharacterStats stats =
        MissionScreenServices::Current().catStats ? MissionScreenServices::Current().catStats(catId)
                                                  : APIInventorySchemaV2::InvCharacterStats{};
    struct Attribute {
        const char* name;
        int32_t stat;
        int32_t increment;
        loom::ui::UIGraph* outer;
    };
    const NetworkLevelUpAtrributes& up = e.LevelUpAttributes;
    // The names must equal the child names in the detail list, and the row order is the order in
    // which the polygon's corners are joined, so moving a row changes the outline.
    const Attribute attributes[] = {
        {"Strength", stats.strength, up.Strength, web->m_StrengthMaxPoint},
        {"Occult", stats.occult, up.Occult, web->m_OccultMaxPoint},
        {"Tech", stats.tech, up.Tech, web->m_TechMaxPoint},
        {"Agility", stats.agility, up.Agility, web->m_AgilityMaxPoint},
        {"Vitality", stats.vitality, up.Vitality, web->m_VitalityMaxPoint},
        {"Resilience", stats.resilience, up.Resilience, web->m_ResilienceMaxPoint}};
    loom::ui::UIList* details = web->m_AttributesDetailList;
    for (int i = 0; details && i < details->numChildren(); ++i) {
        auto* detail = dynamic_cast<ResultPanel::UI_AttributeDetail*>(details->GetChildAt(i));
        if (!detail) continue;
        for (const Attribute& a : attributes) {
            if (detail->name() != a.name) continue;
            if (detail->m_value) detail->m_value->SetText(std::to_string(a.stat));
            // No change shows as blank, a loss keeps its minus and a gain has no plus sign here,
            // unlike `SignedGain`.
            if (detail->m_addValue)
                detail->m_addValue->SetText(a.increment == 0 ? std::string() : std::to_string(a.increment));
        }
    }
    if (loom::ui::UIGraph* graph = web->m_AttributeGraph; graph && web->m_AttributeGraphCenterPoint) {
        const loom::Vector2 origin(graph->x(), graph->y());
        const loom::Vector2 center(web->m_AttributeGraphCenterPoint->x(),
                                   web->m_AttributeGraphCenterPoint->y());
        std::vector<loom::Vector2> points;
        for (const Attribute& a : attributes) {
            if (!a.outer) continue;
            // The corner is worked out in the same coordinates as the graph's position and then
            // made relative to the graph for drawing: (60, 80) with the graph at (20, 20) becomes
            // (40, 60). A missing outer point is skipped, so the polygon then has fewer corners.
            const loom::Vector2 p = AttributePoint(center, {a.outer->x(), a.outer->y()}, a.stat);
            points.push_back({p.x - origin.x, p.y - origin.y});
        }
        graph->DrawPolygon(points, loom::Color(0, 1, 1, 0.5f), 1, loom::Color(1, 1, 1, 1));
    }
    sequence.AppendCallback([] { loom::Log::Info("Sequence: ShowAttributeGraph: showing the attributes"); });
    sequence.AppendInterval(0.5f);
    sequence.AppendCallback([web] {
        if (web->m_ShowAttributes) web->m_ShowAttributes->Play();
        loom::ui::UIList* list = web->m_AttributesDetailList;
        for (int i = 0; list && i < list->numChildren(); ++i)
            if (auto* detail = dynamic_cast<ResultPanel::UI_AttributeDetail*>(list->GetChildAt(i));
                detail && detail->m_PlayPopUpType)
                detail->m_PlayPopUpType->SetSelectedIndex(i);
    });
    sequence.AppendInterval(1.0f);
}

void UI_GeneralMapResultView::UpdateLootPage() {
    loom::ui::UIList* list = _component->m_ResourcesCollectedList;
    if (!list) return;
    // The renderer is set before the count, so the rows the count asks for can be drawn from the
    // loot list.
    list->itemRenderer = [this](int index, loom::ui::UIObject* item) { RenderLoot(index, item); };
    list->SetNumItems(static_cast<int>(_collectedItemList.size()));
    if (MissionScreenServices::Current().requestCollectedItems)
        MissionScreenServices::Current().requestCollectedItems();
}

void UI_GeneralMapResultView::RenderLoot(int index, loom::ui::UIObject* item) {
    // Guards the vector access when the list asks for a row the loot does not have; such a row is
    // left as it is.
    if (index < 0 || index >= static_cast<int>(_collectedItemList.size())) {
        loom::Log::Warning("The amount of items in UI-List is more than the amount in actual data");
        return;
    }
    auto* button = dynamic_cast<ResultPanel::UI_MapResultLootButton*>(item);
    if (!button) return;
    const CollectedItem& entry = _collectedItemList[static_cast<size_t>(index)];
    button->SetName(std::to_string(index));
    if (button->m_icon) button->m_icon->SetURL(entry.iconUrl);
    if (button->m_amount) button->m_amount->SetText("x" + std::to_string(entry.amount));
    if (MissionScreenServices::Current().attachItemTooltip)
        MissionScreenServices::Current().attachItemTooltip(button, entry.itemID);
}

void UI_GeneralMapResultView::CheckShowUnlockedRewards(const GameEndResult& e) {
    if (e.FirstTimeGammaGain <= 0 || !_viewLogic) return;
    _viewLogic->BlurMainPanel(true);
    // The callback holds the panel logic and not `this`, so lifting the blur does not depend on
    // this view still being there.
    ResultPanelViewLogic* panel = _viewLogic;
    _viewLogic->clearRewardPanel().Init({{"SableGamma", e.FirstTimeGammaGain}},
                                        [panel] { panel->BlurMainPanel(false); });
}

void UI_GeneralMapResultView::WatchAdDoubleRewardOnClicked() {
    if (_doubled || _doubling) return;
    ResultPanel::UI_MainPanel* main = _view ? _view->m_MainPanel : nullptr;
    if (main && main->m_Loading) main->m_Loading->SetVisible(true);
    std::weak_ptr<bool> alive = _alive;
    RewardedAds::Show(AdRewardType::DoubleMapReward, [this, alive](const AdReward&) {
        if (auto a = alive.lock(); !a || !*a) return;
        auto doubling = DoubleRewards();
    });
}

loom::Task<void> UI_GeneralMapResultView::DoubleRewards() {
    // Repeated from the click handler because the flags are set in this method, after the ad: two
    // ads started before the first one ended would both arrive here.
    if (_doubled || _doubling) co_return;
    _doubling = true;
    std::weak_ptr<bool> alive = _alive;
    ResultPanel::UI_MainPanel* main = _view ? _view->m_MainPanel : nullptr;
    UI_MissionClearRewardPanel& rewardPanel = _viewLogic->doubledRewardPanel();
    ResultPanel::UI_MissionClearRewardPanel* panel = rewardPanel.view();
    if (panel && panel->m_RewardList) panel->m_RewardList->RemoveChildrenToPool();
    std::vector<ResourceInventoryItem> request;
    int32_t photon = 0;
    // One pass builds the request, in which the photon amount travels apart from the items, and
    // fills the reward rows. The rows already show doubled amounts, but the entries themselves
    // stay single until the backend has answered.
    for (const CollectedItem& entry : _collectedItemList) {
        if (entry.itemID == "SablePhoton") {
            photon = entry.amount;
        } else {
            ResourceInventoryItem item;
            item.itemID = entry.itemID;
            item.quantity = entry.amount;
            request.push_back(std::move(item));
        }
        auto* row = panel && panel->m_RewardList
                        ? dynamic_cast<ResultPanel::UI_RewardItem*>(panel->m_RewardList->AddItemFromPool())
                        : nullptr;
        if (!row) continue;
        if (row->m_Type) row->m_Type->SetSelectedPage("Item");
        if (row->m_icon) row->m_icon->SetURL(entry.iconUrl);
        if (row->m_Count) row->m_Count->SetText("x" + std::to_string(entry.amount * 2));
    }
    Nullable<APIGameEndAdRewardsMultiplierResponse> answer;
    if (MissionScreenServices::Current().gameEndAdRewardMultiplier) {
        // The backend's failure callback shows the popup; a request that
        // throws (nobody signed in) or answers nothing shows it here.
        bool failedReported = false;
        bool threw = false;
        // Named before the await: temporaries inside an awaited expression
        // are not safe with every compiler.
        std::function<void()> onFailed = [alive, this, &failedReported] {
            if (auto a = alive.lock(); !a || !*a) return;
            failedReported = true;
            ShowPopupAfterAdFailed();
        };
        try {
            // The factor 2 asked for here must agree with the doubled row texts above and the
            // doubled loot amounts below.
            loom::Task<Nullable<APIGameEndAdRewardsMultiplierResponse>> call =
                MissionScreenServices::Current().gameEndAdRewardMultiplier(std::move(request), photon, 2,
                                                                           onFailed);
            answer = co_await call;
        } catch (const std::exception& e) {
            loom::Log::Error(std::string("UI_GeneralMapResultView.WatchAdDoubleRewardOnClicked: ") +
                             e.what());
            threw = true;
        }
        // No declaration in the condition: some compilers destroy such a
        // variable twice inside a coroutine.
        const std::shared_ptr<bool> stillOpen = alive.lock();
        // The view may have been destroyed during the wait, so its members must not be used until
        // this test has passed.
        if (!stillOpen || !*stillOpen) co_return;
        // `failedReported` keeps the popup from appearing twice when the failure callback has
        // already shown it.
        if ((threw || !answer) && !failedReported) ShowPopupAfterAdFailed();
    } else {
        ShowPopupAfterAdFailed();
    }
    // Cleared after a failure too, so the player can try again; `_doubled` is set further down,
    // once there is an answer, and blocks further tries.
    _doubling = false;
    if (!answer) co_return;
    if (answer->update) {
        const auto& update = *answer->update;
        // The new balance is handed over before the event goes out, so a listener that reads the
        // balance does not find the old one.
        if (MissionScreenServices::Current().setPhoton)
            MissionScreenServices::Current().setPhoton(update.nPhoton);
        if (_hub) _hub->Publish(UpdateCurrencyEvent{});
        auto apply = [](const std::string& itemID, int32_t quantity) {
            if (MissionScreenServices::Current().updateInventoryItem)
                MissionScreenServices::Current().updateInventoryItem(itemID, quantity);
        };
        // Backend ids are turned into inventory ids: "E_fire" becomes "ESSENCE_fire", and
        // fragments work alike with their own prefix. Resource items keep their id as it comes.
        if (update.essence)
            for (const auto& e : *update.essence)
                apply("ESSENCE_" + SecondPart(e.id.value_or("")), e.quantity);
        if (update.fragment)
            for (const auto& f : *update.fragment)
                apply("FRAGMENT_" + SecondPart(f.id.value_or("")), f.quantity);
        if (update.resource_items)
            for (const auto& r : *update.resource_items) apply(r.itemID.value_or(""), r.quantity);
    }
    _doubled = true;
    for (CollectedItem& entry : _collectedItemList) entry.amount *= 2;
    if (_component->m_ResourcesCollectedList)
        _component->m_ResourcesCollectedList->SetNumItems(static_cast<int>(_collectedItemList.size()));
    if (panel) {
        panel->SetVisible(true);
        if (panel->m_GetRewardButton) {
            panel->m_GetRewardButton->SetVisible(true);
            panel->m_GetRewardButton->onClick.Set([panel] { panel->SetVisible(false); });
        }
        if (panel->m_Show) panel->m_Show->Play();
    }
    if (main && main->m_RewardDoubleButton) {
        main->m_RewardDoubleButton->SetGrayed(true);
        main->m_RewardDoubleButton->SetTouchable(false);
    }
    if (main && main->m_Loading) main->m_Loading->SetVisible(false);
}

void UI_GeneralMapResultView::ShowPopupAfterAdFailed() {
    auto localize = [](const char* key) {
        return MissionScreenServices::Current().localize
                   ? MissionScreenServices::Current().localize("PopupText", key)
                   : std::string();
    };
    if (MissionScreenServices::Current().showPopup)
        MissionScreenServices::Current().showPopup(localize("AdLoadedFailedTitle"),
                                                   localize("AdLoadedFailedContent"));
    // The click put up the loading cover before the ad, so a failure has to take it down or it
    // would stay over the page.
    ResultPanel::UI_MainPanel* main = _view ? _view->m_MainPanel : nullptr;
    if (main && main->m_Loading) main->m_Loading->SetVisible(false);
}

// Stops a running sequence and drops the handle; the loot list and the doubling flags are left as
// they are.
void UI_GeneralMapResultView::Reset() {
    if (_sequence && _sequence->IsPlaying()) _sequence->Kill();
    _sequence.reset();
}

void InitGeneralTopbarMapInfo(ResultPanel::UI_GeneralTopbarMapInfo& bar, const ViewInfo& viewInfo) {
    if (bar.m_MapName && MissionScreenServices::Current().mapName)
        bar.m_MapName->SetText(MissionScreenServices::Current().mapName());
    auto it = viewInfo.find(ResultPanelViewLogic::ViewInfoKey::TimePassed);
    // The timer takes a stored string and nothing else; another type leaves its text unchanged,
    // where `InitCampTopbarMapInfo` would convert it.
    if (bar.m_Timer && it != viewInfo.end())
        if (auto* text = std::any_cast<std::string>(&it->second)) bar.m_Timer->SetText(*text);
}

}  // namespace Quillmoor
