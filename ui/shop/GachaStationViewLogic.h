#pragma once
// The gacha station screen, opened through the `GachaStation` toggle: the
// draw page (single draw, draw of ten, and a new player's free first draw),
// the feeding step, the draw video and single result of every drawn item, and
// the result panel that credits what the backend answered. The first draw
// may be redrawn any number of times; nothing of it is credited until the
// player confirms it.
//
// The screen object lives for the whole run (its logic keeps the pools'
// details); every opening builds a new view. Main thread only; backend steps
// resume on the main thread and check that the same opening is still there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/records/AchievementGachaMailRecords.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vector2.h"
#include "shop/gacha/GachaStationLogic.h"

namespace Quillmoor {

struct ResponseUIToggleEvent;
struct ScreenInputs;
class VideoService;
namespace GachaStation {
class UI_GachaStationView;
class UI_DrawGacha;
class UI_GachaResultPanel;
class UI_FeedCatComponent;
class UI_TopBarBalance;
class UI_DrawButton;
}  // namespace GachaStation

class GachaStationViewLogic;
class UI_Dialog;

// The draw page: balances, prices and the draw buttons, bound only once both
// draw clips are prepared.
class UI_DrawGacha {
public:
    explicit UI_DrawGacha(GachaStation::UI_DrawGacha* view) : view_(view) {}
    // Runs frame by frame until the buttons are bound or the failure popup is
    // shown; `alive` turning false (the screen went) ends it.
    loom::Task<void> Init(GachaStationViewLogic* screen, GachaStationLogic* logic,
                          std::shared_ptr<bool> alive);
    loom::Task<void> InitGachaData(std::shared_ptr<bool> alive);
    void UpdateBalanceAndDrawButtonDisplay();
    void GammaBalanceBuyButtonOnClick();
    // The info button shows the table of `poolID`, with or without the hub event.
    void BindInfoButton(const char* poolID, bool ordinary);
    GachaStation::UI_DrawGacha* view() const { return view_; }

private:
    GachaStation::UI_DrawGacha* view_;
    GachaStationViewLogic* screen_ = nullptr;
    GachaStationLogic* logic_ = nullptr;
};

// The result panel: the rows of a draw, the draw-more buttons, and the
// redraw and confirmation of a first draw.
class UI_GachaResultPanel {
public:
    explicit UI_GachaResultPanel(GachaStation::UI_GachaResultPanel* view) : view_(view) {}
    void Init(GachaStationViewLogic* screen, GachaStation::UI_GachaStationView* stationView);
    void UpdateCurrencyAndDrawButtonDisplay();
    void ResetDrawMoreUI();
    void ConfirmFirstDrawButtonOnClicked();
    loom::Task<void> FetchConfirmFirstGachaDrawResult();
    GachaStation::UI_GachaResultPanel* view() const { return view_; }

private:
    GachaStation::UI_GachaResultPanel* view_;
    GachaStationViewLogic* screen_ = nullptr;
    GachaStation::UI_GachaStationView* stationView_ = nullptr;
    bool popupBound_ = false;
};

// The feeding step: the fish dragged onto the cat's open mouth completes it,
// once per `Activate`.
class UI_FeedCatComponent {
public:
    UI_FeedCatComponent(GachaStation::UI_FeedCatComponent* view, IMessageHub* hub) : view_(view), hub_(hub) {}
    void Init();
    void Activate(std::function<void()> onFed, bool isFirstDraw);
    void ResetFishAndEyesPosition();
    loom::Vector2 GetCatEyePosition() const;
    void CheckFishOnCatMouth();
    void FishOnDragStart();
    void FishOnDragMove();
    void FishOnDragEnd();

private:
    GachaStation::UI_FeedCatComponent* view_;
    IMessageHub* hub_;
    bool _canFeed = false;
    std::function<void()> _onFed;
    loom::Vector2 _fishStartPosition{};
    loom::Vector2 _eyeStartPosition{};
    bool _isFirstDraw = false;
    bool _isFirstDrawDragFishEventPublished = false;
};

class GachaStationViewLogic : public ViewLogic {
public:
    explicit GachaStationViewLogic(const ScreenInputs& in);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void UpdateLoadingUI(bool isActive);
    void SetSafeArea();
    loom::Task<void> StartDrawAsync(std::string gachaID, bool is10Draw);
    bool HasEnoughBalanceToDraw(const std::string& poolID, bool is10Draw);
    void GoToShop();
    void ShowFeetCat(std::function<void()> onFed, bool isFirstDraw);
    loom::Task<void> StartFirstDraw();
    loom::Task<void> StartRedrawFirstDraw();
    void UpdateGachaDataInfo(const std::string& id);
    void CheckFishyTicket(const std::string& poolID, bool is10Draw, std::function<void()> onYesClicked);
    void ContinueButtonOnClick();
    void BackButtonOnClick();

    GachaStationLogic* logic() const { return _logic.get(); }
    GachaStation::UI_GachaStationView* view() const { return _view.get(); }
    UI_DrawGacha* drawGacha() const { return _drawGacha.get(); }
    UI_GachaResultPanel* resultPanel() const { return _gachaResultPanel.get(); }
    bool isDrawing() const { return _isDrawing; }
    // Called by the result panel once a first draw's confirmation ended.
    void OnFirstDrawConfirmationEnded();

private:
    bool Alive(uint64_t opening) const { return _view && opening == _opening; }
    loom::Task<std::optional<APIGachaResultData>> FetchGachaResultFromAPI(bool is10Draw);
    loom::Task<std::optional<APIGachaData::Item>> FetchFirstGachaDrawResult();
    loom::Task<void> FirstDrawFlow(bool redraw);
    void SkipToResultPanel(std::shared_ptr<APIGachaResultData> result);
    void ShowFirstDrawGachaVideoClip(std::shared_ptr<APIGachaResultData> result);
    void ShowSingleGachaVideoClip(std::shared_ptr<APIGachaResultData> result, size_t index);
    void PlayVideoClip(VideoService* videoService, std::function<void()> onVideoClipFinished);
    void ShowSingleGachaResult(std::function<void()> resultOnClick, size_t index,
                               std::shared_ptr<APIGachaResultData> result, const GachaItemInfo& info,
                               VideoService* videoService);
    void ShowDrawResultPanel(std::shared_ptr<APIGachaResultData> result,
                             std::function<void()> onShowResultCompleted);
    void AfterFirstDrawResult();
    void OnClickedDrawResultContinue();
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    void SetResultPanelMode(int index);

    std::shared_ptr<GachaStationLogic> _logic;
    std::shared_ptr<GachaStation::UI_GachaStationView> _view;
    std::unique_ptr<UI_DrawGacha> _drawGacha;
    std::unique_ptr<UI_GachaResultPanel> _gachaResultPanel;
    std::unique_ptr<UI_FeedCatComponent> _feedCat;
    std::unique_ptr<UI_Dialog> _dialog;
    std::shared_ptr<bool> _drawPageAlive;
    bool _isDrawing = false;
    bool _isResultPanelShowed = false;
    uint64_t _opening = 0;
    uint64_t _reveal = 0;  // a skip ends the reveal under way
};

// Balances and prices of one set of widgets (the draw page's or the result
// panel's): premium total, ticket count ("0" without a ticket stack) and the
// two draw buttons' currency page and price.
void ShowGachaBalancesAndPrices(GachaStation::UI_TopBarBalance* gamma,
                                GachaStation::UI_TopBarBalance* tickets, GachaStation::UI_DrawButton* single,
                                GachaStation::UI_DrawButton* ten, int32_t costPerDraw);

void RegisterGachaStationScreen();

}  // namespace Quillmoor
