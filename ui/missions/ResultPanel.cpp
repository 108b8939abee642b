/*
 * Shows the end of a round: the map's own result view, the player's counters, the rewards and any
 * level or rank gained. CreateView prepares the page and subscribes to GameEndResult; that event,
 * or InitResultPage for campaign and onboarding rounds, leads to ShowMapResult. This sets up a
 * registered IMapResult, plays the opening transition and then lets the result view present
 * itself. Longer presentations are tween sequences, and ShowLevelUp adds its steps to one supplied
 * by its caller. Work that finishes late checks the _alive flag of the opening it belongs to, and
 * OnBeforeRemove stops what is still running.
 */
#include "ui/missions/ResultPanel.h"

#include <cmath>

#include "core/data/CatLevelData.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/ResultPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/loading/LoadingScreens.h"

namespace Quillmoor {

namespace {

// Calls a service hook if it is set. An unset hook gives the default of its return type, so
// isServer reads as false, a number as 0 and an optional as none, and callers need no check of
// their own.
template <class F, class... A>
auto Ask(const F& f, A&&... a) {
    using R = decltype(f(std::forward<A>(a)...));
    // A void hook needs its own branch because there is no default value to return.
    if constexpr (std::is_void_v<R>) {
        if (f) f(std::forward<A>(a)...);
    } else {
        return f ? f(std::forward<A>(a)...) : R{};
    }
}

std::map<std::string, ResultPanelViewLogic::MapResultFactory>& MapResults() {
    // Built on first use, so a registration never depends on the order in which static objects are
    // initialized.
    static std::map<std::string, ResultPanelViewLogic::MapResultFactory> factories;
    return factories;
}

constexpr const char* kGeneralMapResultView = "ui://w9fmwtalgqn2w";
constexpr const char* kGeneralTopbarMapInfo = "ui://w9fmwtalgqn218";

}  // namespace

// ---- reward panel ----

void UI_MissionClearRewardPanel::Init(const RewardEntries& allRewardItems,
                                      std::function<void()> getRewardButtonOnClick) {
    // The reveal is one timed sequence. The show transition starts at 0 s, the first item appears
    // at 0.667 s and each further one 0.5 s later, then the button follows. With three items they
    // appear at 0.667, 1.167 and 1.667 s, and the button at 2.167 s.
    if (!_view) return;
    _onGetReward = std::move(getRewardButtonOnClick);
    ResultPanel::UI_MissionClearRewardPanel* view = _view;
    if (!_wired && view->m_GetRewardButton) {
        // One handler for the panel's life: a later Init only changes the action.
        _wired = true;
        view->m_GetRewardButton->onClick.Add([this] {
            // The action is copied before it runs, so it may call Init and replace _onGetReward
            // without destroying the function being executed.
            if (auto action = _onGetReward) action();
            _view->SetVisible(false);
        });
    }
    // Hidden until the last step of the sequence, so the reward cannot be taken while items are
    // still being revealed.
    if (view->m_GetRewardButton) view->m_GetRewardButton->SetVisible(false);
    // An earlier reveal must end before the list is emptied, because its callbacks point at items
    // that are about to return to the pool.
    Reset();
    loom::tween::Sequence sequence = loom::tween::MakeSequence();
    loom::ui::Transition* show = view->m_Show;
    sequence.AppendCallback([show] {
        if (show) show->Play();
    });
    sequence.AppendInterval(0.667f);
    if (view->m_RewardList) view->m_RewardList->RemoveChildrenToPool();
    for (const auto& [itemID, quantity] : allRewardItems) {
        auto* item = view->m_RewardList
                         ? dynamic_cast<ResultPanel::UI_RewardItem*>(view->m_RewardList->AddItemFromPool())
                         : nullptr;
        // An entry without an item component adds no step, so it causes no pause in the reveal.
        if (!item) continue;
        const std::optional<ResultItem> found = Ask(MissionScreenServices::Current().findItem, itemID);
        if (item->m_Type) item->m_Type->SetSelectedPage("Item");
        // An item the lookup does not know still gets its place and count, with an empty icon URL.
        if (item->m_icon) item->m_icon->SetURL(found ? found->iconUrl : std::string());
        if (item->m_Count) item->m_Count->SetText(std::to_string(quantity));
        // Items are all in the list from the start but transparent; each one's callback makes it
        // visible in turn. Pooled items may come back with the alpha of their last use, so it is
        // set here.
        item->SetAlpha(0);
        Ask(MissionScreenServices::Current().attachItemTooltip, item, itemID);
        sequence.AppendCallback([item] {
            item->SetAlpha(1);
            if (item->m_Show) item->m_Show->Play();
        });
        sequence.AppendInterval(0.5f);
    }
    loom::ui::UIButton* take = view->m_GetRewardButton;
    sequence.AppendCallback([take] {
        if (take) take->SetVisible(true);
    });
    view->SetVisible(true);
    // Kept so that Reset can stop the reveal when the panel is refilled or the screen goes.
    _showRewardSequence = sequence;
}

void UI_MissionClearRewardPanel::Reset() {
    // A sequence that has already finished is just let go; one still playing is killed so that no
    // later callback fires.
    if (_showRewardSequence && _showRewardSequence->IsPlaying()) _showRewardSequence->Kill();
    _showRewardSequence.reset();
}

// ---- result panel ----

void ResultPanelViewLogic::RegisterMapResult(std::string itemName, MapResultFactory factory) {
    // Registering a name again replaces its earlier factory.
    MapResults()[std::move(itemName)] = std::move(factory);
}

ResultPanelViewLogic::ResultPanelViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<ResultPanelLogic>(in.logic)) {}

ResultPanelViewLogic::~ResultPanelViewLogic() {
    *_alive = false;
}

void ResultPanelViewLogic::CreateView(const ViewInfo* info) {
    // Declared outside the branch because info may point to it until the function returns.
    ViewInfo empty;
    if (!info) {
        loom::Log::Error(
            "ResultPanelViewLogic.CreateView: viewInfo null! This is unexpected. There's really gotta be at "
            "least "
            "something u want to pass in here to show right?\xF0\x9F\x98\x82\xF0\x9F\xA4\x94 Creating a new "
            "empty "
            "dictionary anyways. Refactor if this null viewInfo is intended. Thx love u\xF0\x9F\x98\x98");
        info = &empty;
    }
    ViewLogic::CreateView(info);
    *_alive = false;
    // Each opening gets its own flag. A callback left from an earlier opening holds a weak
    // reference to the old one and finds it false or gone.
    _alive = std::make_shared<bool>(true);
    Ask(MissionScreenServices::Current().setAudioState, std::string("ChooseBGM"),
        std::string("MissionComplete"));
    Ask(MissionScreenServices::Current().resetCursor);
    Ask(MissionScreenServices::Current().despawnAllEnemies);
    // Buffs are removed by the server alone; the hooks above run on every peer that opens the
    // screen.
    if (Ask(MissionScreenServices::Current().isServer))
        Ask(MissionScreenServices::Current().removeAllPlayerBuffs);

    _view = RootAs<ResultPanel::UI_ResultPanelView>();
    if (!_view) {
        loom::Log::Error("ResultPanelViewLogic.CreateView: the root is not a ResultPanelView");
        return;
    }
    _mainPanel = _view->m_MainPanel;
    _clearRewardPanel = std::make_unique<UI_MissionClearRewardPanel>(_view->m_MissionClearRewardPanel);
    // The second reward panel sits inside the main panel. Without one it gets a null view, and its
    // Init then does nothing.
    _doubledRewardPanel =
        std::make_unique<UI_MissionClearRewardPanel>(_mainPanel ? _mainPanel->m_RewardPanel : nullptr);
    // Continue leaves once per click however often a result is shown.
    if (_mainPanel && _mainPanel->m_ContinueButton)
        _mainPanel->m_ContinueButton->onClick.Set([this] { ContinueButtonOnClick(); });

    if (messageHub)
        tokenList.push_back(
            messageHub->Subscribe<GameEndResult>([this](GameEndResult& e) { ShowMapResult(&e); }));

    // Read before InitResultPage, which may show the map result or receive the spawned cat at
    // once; both use these members.
    const ShownCat shown = Ask(MissionScreenServices::Current().shownCat);
    _myCatCharacterSO = shown.cat;
    _myCatId = shown.catId;
    _myWeaponID = shown.weaponID;
    InitResultPage();
}

void ResultPanelViewLogic::InitResultPage() {
    if (!_mainPanel) return;
    // Page 0 is a completed mission and page 1 a failed one. Without the entry the controller
    // keeps its page.
    if (auto completed = Info<bool>(ViewInfoKey::IsCompleted); completed && _mainPanel->m_ResultState)
        _mainPanel->m_ResultState->SetSelectedIndex(*completed ? 0 : 1);
    if (auto* player = _mainPanel->m_PlayerResultPanel; player && player->m_CharacterName)
        player->m_CharacterName->SetText(Ask(MissionScreenServices::Current().displayName));
    const auto questID = Info<std::string>(ViewInfoKey::QuestID);
    // Campaign and onboarding rounds do not wait for the server's result.
    if ((questID && questID->find("camp") != std::string::npos) ||
        Ask(MissionScreenServices::Current().isOnboardingMap))
        ShowMapResult(nullptr);

    std::weak_ptr<bool> alive = _alive;
    if (messageHub) {
        SimpleSpawnFairyGUIMirelEvent spawn;
        spawn.SpawnPosition = loom::Vector3(150, -110, 0);
        // The cat may arrive after the screen has closed, so the flag is checked before anything
        // of this object is used.
        spawn.OnFairyguiCatSpawned = [this, alive](loom::GameObject* cat) {
            if (auto a = alive.lock(); a && *a) OnCatSpawned(cat);
        };
        messageHub->Publish(spawn);
    }
}

void ResultPanelViewLogic::OnCatSpawned(loom::GameObject* cat) {
    // The weapon the local player holds now is preferred; the one read in CreateView is used when
    // there is none.
    const int32_t weaponID = Ask(MissionScreenServices::Current().localPrimaryWeaponID).value_or(_myWeaponID);
    // Puts the cat on the page. It is handed to dressCat as its last argument, or called directly
    // when there is no such hook.
    auto wrap = [this, cat] {
        if (_mainPanel && _mainPanel->m_PlayerResultPanel && _mainPanel->m_PlayerResultPanel->m_CatLoader)
            _mainPanel->m_PlayerResultPanel->m_CatLoader->SetNativeObject(cat);
    };
    if (auto& dress = MissionScreenServices::Current().dressCat) {
        // The handle is kept so that OnBeforeRemove can stop the dressing if the screen closes
        // first.
        _displayCatCoroutine = dress(cat, _myCatCharacterSO, weaponID, wrap);
    } else {
        wrap();
    }
}

void ResultPanelViewLogic::ShowMapResult(const GameEndResult* e) {
    if (!_mainPanel) return;
    if (auto questID = Info<std::string>(ViewInfoKey::QuestID)) {
        // The result view is created before the transition plays, so it exists by the time the
        // transition's end asks it to show.
        SetupMapResult(*questID, e);
    } else {
        loom::Log::Warning("ResultPanelViewLogic.InitResultPage: No QuestID!");
    }
    std::weak_ptr<bool> alive = _alive;
    // The event may be gone when the transition ends, so the callback keeps its own copy. An empty
    // copy stands for a null event and is passed on as null.
    std::optional<GameEndResult> copy;
    if (e) copy = *e;
    auto after = [this, alive, copy] {
        if (auto a = alive.lock(); !a || !*a) return;
        if (_mapResult) _mapResult->ShowMapResult(copy ? &*copy : nullptr);
    };
    if (_mainPanel->m_StartResultPage) {
        _mainPanel->m_StartResultPage->Play(after);
    } else {
        after();
    }
}

// Runs before each new setup and on removal. The view's subscriptions are ended before the view is
// destroyed, so no message can reach a handler whose object is gone.
void ResultPanelViewLogic::ReleaseMapResult() {
    if (_mapResult) _mapResult->Reset();
    if (messageHub) messageHub->Unsubscribe(_mapResultTokens);
    _mapResultTokens.clear();
    _mapResult.reset();
}

void ResultPanelViewLogic::SetupMapResult(const std::string& questID, const GameEndResult* e) {
    ReleaseMapResult();
    loom::ui::UILoader* loader = _mainPanel->m_MapResult;
    loom::ui::UILoader* topBar = _mainPanel->m_TopBar ? _mainPanel->m_TopBar->m_Loader : nullptr;
    const bool campaign = questID.find("camp") != std::string::npos;
    // A chapter with no score sheet of its own (the queen's, which ends when
    // she has fallen and the players went home) shows the round's gains the
    // server sent, as a mission's page does, under the chapter's top bar:
    // without a view of its own its page would show nothing and never offer
    // the way home.
    const bool sheet = campaign && MapResults().count(questID + "ResultView") > 0;
    // For example, quest "camp1" uses "camp1ResultView" if that name is registered; otherwise it
    // falls back to the general view, as other missions do.
    const std::string itemName = sheet ? questID + "ResultView" : std::string("GeneralMapResultView");
    if (loader) loader->SetURL(sheet ? "ui://ResultPanel/" + itemName : std::string(kGeneralMapResultView));
    // The component is read after the URL is set, because it is the newly loaded one that the
    // factory must wrap.
    loom::ui::UIObject* component = loader ? loader->component() : nullptr;
    auto it = MapResults().find(itemName);
    if (component && it != MapResults().end()) _mapResult = it->second(component);
    if (!_mapResult) {
        // A campaign page that could not be built ends the setup here, before the top bar. A
        // missing general view does not, so the top bar and counters are still filled.
        if (sheet) {
            loom::Log::Error(
                "CampaignMap_SetupMapResult: unable to find IMapResult for " + questID +
                "! Either you did not create the component, or you did not create a partial class "
                "implementing IMapResult");
            return;
        }
    } else {
        _mapResult->Init(*viewInfo, messageHub, _mapResultTokens, *this, *_view, e, _myCatCharacterSO);
    }
    if (campaign) {
        if (topBar) topBar->SetURL("ui://ResultPanel/CampTopbarMapInfo");
        if (auto* bar = topBar ? topBar->componentAs<ResultPanel::UI_CampTopbarMapInfo>() : nullptr)
            InitCampTopbarMapInfo(*bar, *viewInfo);
        // Campaign pages finish here; the kill, death and revive counters below belong to the
        // other maps.
        return;
    }
    if (topBar) topBar->SetURL(kGeneralTopbarMapInfo);
    if (auto* bar = topBar ? topBar->componentAs<ResultPanel::UI_GeneralTopbarMapInfo>() : nullptr)
        InitGeneralTopbarMapInfo(*bar, *viewInfo);
    if (auto* player = _mainPanel->m_PlayerResultPanel) {
        // Missing loot data is replaced by a default struct, so the counters are still written.
        const PlayerLootPageDataStruct loot = Info<PlayerLootPageDataStruct>(ViewInfoKey::PlayerLootPageData)
                                                  .value_or(PlayerLootPageDataStruct{});
        CountUp(player->m_KillCounter, loot.KillEnemyCount);
        CountUp(player->m_DeadCounter, loot.DeathCount);
        CountUp(player->m_ReviveCounter, loot.ReviveOtherCount);
    }
    // This only reports an unexpected ID; the page has been set up by now.
    if (questID.find("m00g") == std::string::npos)
        loom::Log::Warning("ResultPanelViewLogic.SetupMapResult: Did not handle questID " + questID + "!");
}

void ResultPanelViewLogic::CountUp(loom::ui::UIObject* counter, int32_t target) {
    auto* c = dynamic_cast<ResultPanel::UI_PlayerResultCounter*>(counter);
    loom::ui::UITextField* text = c ? c->m_value : nullptr;
    if (!text) return;
    // The time grows with the square root, so large counts do not take long: 25 takes 0.5 s, 100
    // takes 1 s and 400 takes 2 s.
    const float duration = target > 0 ? std::sqrt(static_cast<float>(target)) / 10.0f : 0.0f;
    text->SetText("0");
    // Zero or a negative number is written at once, without a tween.
    if (duration <= 0) {
        text->SetText(std::to_string(target));
        return;
    }
    // Shared by the getter and setter, which run after this function has returned.
    auto value = std::make_shared<float>(0.0f);
    loom::tween::To([value] { return *value; },
                    [value, text](float v) {
                        *value = v;
                        // The cast drops the fraction, so 2.9 still shows 2 and the target appears
                        // only when it is reached.
                        text->SetText(std::to_string(static_cast<int32_t>(v)));
                    },
                    static_cast<float>(target), duration)
        .SetTarget(loom::tween::Target::Of(text, text->weak_from_this()));
}

// Appends the upgrade pages to the caller's sequence and leaves playing it to the caller. The
// level page comes first, then the rank page, each held for 5 s, so a round that gives both adds
// 10 s.
void ResultPanelViewLogic::ShowLevelUp(const GameEndResult& e, loom::tween::Sequence& sequence) {
    const bool levelUp = e.HasLevelUp;
    const bool rankUp = e.PrevValorStat.valorLevel < e.CurrentValorStat.valorLevel;
    // With nothing gained no step is added, so the caller's sequence is not delayed and the main
    // panel is not blurred.
    if (!levelUp && !rankUp) return;
    ResultPanel::UI_UpgradeResultPanel* upgrade = _view ? _view->m_UpgradeResultPanel : nullptr;
    if (!upgrade) return;
    sequence.AppendCallback([this, upgrade] {
        BlurMainPanel(true);
        upgrade->SetVisible(true);
    });
    if (levelUp) {
        // The cat's experience before the round and what the round gave.
        const int32_t exp = Ask(MissionScreenServices::Current().currentCatExp) + e.CharacterExp;
        sequence.AppendCallback([this, upgrade, exp] {
            if (messageHub) {
                SpawnFairyGUIMirelEvent spawn;
                spawn.CatCharacterSO = _myCatCharacterSO;
                spawn.WeaponID = _myWeaponID;
                spawn.OnCatDisplaySet = [upgrade](loom::GameObject* cat, Home::IsoCatDisplay*) {
                    if (upgrade->m_CatHolder) upgrade->m_CatHolder->SetNativeObject(cat);
                };
                messageHub->Publish(spawn);
            }
            const CatLevelData* levels = Ask(MissionScreenServices::Current().catLevels);
            // Without the level table the text keeps what it had, while the page and effects still
            // appear.
            if (upgrade->m_Level && levels)
                upgrade->m_Level->SetText(std::to_string(levels->GetCatLevel(exp)));
            if (upgrade->m_Page) upgrade->m_Page->SetSelectedPage("LevelUp");
            PlaceScreenParticle(IParticleManager::ParticleID::UpgradeEffect_Front,
                                upgrade->m_LevelUpEffectFrontHolder, 1);
            PlaceScreenParticle(IParticleManager::ParticleID::UpgradeEffect_Back,
                                upgrade->m_LevelUpEffectBackHolder, 1);
            if (upgrade->m_ShowLevelUp) upgrade->m_ShowLevelUp->Play();
        });
        sequence.AppendInterval(5);
    }
    if (rankUp) {
        // Copied out of the event for the same reason as the experience above.
        const int32_t previous = e.PrevValorStat.valorLevel;
        const int32_t current = e.CurrentValorStat.valorLevel;
        sequence.AppendCallback([upgrade, previous, current] {
            // The old rank is shown first. The transition's "UpdateValorLevel" hook swaps in the
            // new one partway, so a rise from 3 to 4 is seen as a change.
            if (upgrade->m_RankLevel) upgrade->m_RankLevel->SetText(std::to_string(previous));
            if (upgrade->m_Page) upgrade->m_Page->SetSelectedPage("RankUp");
            PlaceScreenParticle(IParticleManager::ParticleID::UpgradeEffect_Front,
                                upgrade->m_RankUpEffectFrontHolder, 1);
            PlaceScreenParticle(IParticleManager::ParticleID::UpgradeEffect_Back,
                                upgrade->m_RankUpEffectBackHolder, 1);
            if (upgrade->m_ShowRankUp) {
                loom::ui::UITextField* rank = upgrade->m_RankLevel;
                upgrade->m_ShowRankUp->SetHook("UpdateValorLevel", [rank, current] {
                    if (rank) rank->SetText(std::to_string(current));
                });
                upgrade->m_ShowRankUp->Play();
            }
        });
        sequence.AppendInterval(5);
    }
    // Closes the steps opened above, and returns to the "Default" page so that the next opening
    // does not start on an old one.
    sequence.AppendCallback([this, upgrade] {
        BlurMainPanel(false);
        upgrade->SetVisible(false);
        if (upgrade->m_Page) upgrade->m_Page->SetSelectedPage("Default");
    });
}

void ResultPanelViewLogic::BlurMainPanel(bool isBlur) {
    if (!_mainPanel) return;
    if (isBlur) {
        // A filter already present is kept, so repeated calls do not replace it; turning the blur
        // off removes whichever filter is set.
        if (!_mainPanel->filter()) _mainPanel->SetFilter(loom::ui::BlurFilter{0.5f});
    } else {
        _mainPanel->SetFilter(std::nullopt);
    }
}

void ResultPanelViewLogic::StartResultPagePlayFinished(const GameEndResult*) {
    // Tells listeners on the hub that the result page has finished; the event argument is not
    // used.
    if (messageHub) messageHub->Publish(ResultPanelCompleteEvent{});
}

void ResultPanelViewLogic::ContinueButtonOnClick() {
    Ask(MissionScreenServices::Current().buttonClickSound);
    Ask(MissionScreenServices::Current().backToSocialHub);
}

void ResultPanelViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    *_alive = false;
    // The view goes with the screen; a later opening makes its own.
    ReleaseMapResult();
    // The reveal callbacks point into the view, so both sequences are stopped before it goes.
    if (_clearRewardPanel) _clearRewardPanel->Reset();
    if (_doubledRewardPanel) _doubledRewardPanel->Reset();
    Ask(MissionScreenServices::Current().resetRoomState);
    // A dressing still in progress would end by placing its cat in this screen's loader.
    if (_displayCatCoroutine.IsRunning()) CoroutineHelper::HelpStopCoroutine(_displayCatCoroutine);
    _displayCatCoroutine = {};
}

}  // namespace Quillmoor
