#pragma once
// The screens around a round: the mission start card, which names the map
// and the mission and then opens the game screen, and the result panel,
// which closes the round with the cat, its counters, a map-result view
// chosen by quest id (the general result, or a campaign chapter's score
// sheet), the level-up and rank-up pages, and Continue back to the hub.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/events/SessionEvents.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"
#include "ui/missions/MissionScreenServices.h"

namespace loom::ui {
class UIComponent;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {

namespace MissionStart {
class UI_MissionStartView;
}
namespace ResultPanel {
class UI_ResultPanelView;
class UI_MainPanel;
class UI_MissionClearRewardPanel;
class UI_GeneralTopbarMapInfo;
class UI_CampTopbarMapInfo;
}  // namespace ResultPanel

using GameEndResult = MessageHubEvents::ReceiveGameEndResultFromServerEvent;

class MissionStartLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
};

class MissionStartViewLogic : public ViewLogic {
public:
    explicit MissionStartViewLogic(const ScreenInputs& in);
    void CreateView(const ViewInfo* viewInfo) override;
    // Removes this card and opens the game screen with the same view information.
    void ChangeToGameView();
    MissionStart::UI_MissionStartView* MissionStartView() const { return _view.get(); }

private:
    std::shared_ptr<MissionStart::UI_MissionStartView> _view;
    std::shared_ptr<MissionStartLogic> _logic;
};

class ResultPanelViewLogic;

// The reward panel of the result screen: the items appear one after the
// other, then the take button.
class UI_MissionClearRewardPanel {
public:
    explicit UI_MissionClearRewardPanel(ResultPanel::UI_MissionClearRewardPanel* view) : _view(view) {}
    void Init(const RewardEntries& allRewardItems, std::function<void()> getRewardButtonOnClick);
    void Reset();
    ResultPanel::UI_MissionClearRewardPanel* view() const { return _view; }

private:
    ResultPanel::UI_MissionClearRewardPanel* _view;
    std::optional<loom::tween::Sequence> _showRewardSequence;
    std::function<void()> _onGetReward;
    bool _wired = false;
};

// A map-result view the result panel shows in its map-result loader.
class IMapResult {
public:
    virtual ~IMapResult() = default;
    virtual void Init(const ViewInfo& viewInfo, IMessageHub* messageHub, TokenList& tokenList,
                      ResultPanelViewLogic& resultPanelViewLogic,
                      ResultPanel::UI_ResultPanelView& resultPanelView, const GameEndResult* e,
                      const CatCharacterSO*& myCatCharacterSO) = 0;
    virtual void ShowMapResult(const GameEndResult* e) = 0;
    virtual void Reset() = 0;
};

class ResultPanelLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
};

class ResultPanelViewLogic : public ViewLogic {
public:
    struct ViewInfoKey {
        static constexpr const char* QuestID = "QuestID";
        static constexpr const char* IsCompleted = "IsCompleted";
        static constexpr const char* TimePassed = "TimePassed";
        static constexpr const char* TimePassedInSecond = "TimePassedInSecond";
        static constexpr const char* EnemyCounter = "EnemyCounter";
        static constexpr const char* PlayerLootPageData = "PlayerLootPageData";
    };
    // Makes the map-result view for a loaded package component; null when the
    // component is not of the view's class.
    using MapResultFactory = std::function<std::unique_ptr<IMapResult>(loom::ui::UIObject* component)>;
    // The views by package item name ("GeneralMapResultView", "camp001ResultView", …).
    static void RegisterMapResult(std::string itemName, MapResultFactory factory);

    explicit ResultPanelViewLogic(const ScreenInputs& in);
    ~ResultPanelViewLogic() override;

    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void ShowLevelUp(const GameEndResult& e, loom::tween::Sequence& sequence);
    void BlurMainPanel(bool isBlur);
    void StartResultPagePlayFinished(const GameEndResult* e);
    void ContinueButtonOnClick();
    const CatCharacterSO* MyCatCharacterSO() const { return _myCatCharacterSO; }
    const std::string& MyCatId() const { return _myCatId; }

    ResultPanel::UI_ResultPanelView* view() const { return _view.get(); }
    ResultPanel::UI_MainPanel* mainPanel() const { return _mainPanel; }
    IMapResult* mapResult() const { return _mapResult.get(); }
    // The root's reward panel (first-clear and campaign rewards) and the main
    // panel's (the doubled rewards).
    UI_MissionClearRewardPanel& clearRewardPanel() { return *_clearRewardPanel; }
    UI_MissionClearRewardPanel& doubledRewardPanel() { return *_doubledRewardPanel; }

private:
    void InitResultPage();
    void ShowMapResult(const GameEndResult* e);
    void SetupMapResult(const std::string& questID, const GameEndResult* e);
    void ReleaseMapResult();
    void OnCatSpawned(loom::GameObject* cat);
    void CountUp(loom::ui::UIObject* counter, int32_t target);

    std::shared_ptr<ResultPanel::UI_ResultPanelView> _view;
    std::shared_ptr<ResultPanelLogic> _logic;
    ResultPanel::UI_MainPanel* _mainPanel = nullptr;
    std::unique_ptr<IMapResult> _mapResult;
    // The map-result view's subscriptions: they end with the view, which a
    // later result replaces.
    TokenList _mapResultTokens;
    std::unique_ptr<UI_MissionClearRewardPanel> _clearRewardPanel;
    std::unique_ptr<UI_MissionClearRewardPanel> _doubledRewardPanel;
    const CatCharacterSO* _myCatCharacterSO = nullptr;
    std::string _myCatId;
    int32_t _myWeaponID = 0;
    loom::RoutineHandle _displayCatCoroutine;
    // Lets late callbacks of a removed panel do nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The top bars: the map's name (general maps) or the quest's title
// (campaigns), and the round's time.
void InitGeneralTopbarMapInfo(ResultPanel::UI_GeneralTopbarMapInfo& bar, const ViewInfo& viewInfo);
void InitCampTopbarMapInfo(ResultPanel::UI_CampTopbarMapInfo& bar, const ViewInfo& viewInfo);

// Registers the start card, the result panel and its map-result views.
void RegisterMissionScreens();

}  // namespace Quillmoor
