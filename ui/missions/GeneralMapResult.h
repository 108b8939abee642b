#pragma once
// The general mission result: once the server's game-end result is in, one
// timed sequence plays the cat's experience bar, the valor bar, the level-up
// and rank-up pages, the attribute web, the divider and the collected
// rewards; then Continue and the advert button that doubles the round's
// rewards, and a first-clear reward when there is one.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/tween/Tween.h"
#include "ui/missions/ResultPanel.h"

namespace Quillmoor {

namespace ResultPanel {
class UI_GeneralMapResultView;
class UI_ExpProgressBar;
}  // namespace ResultPanel

// One entry of the round's collected items.
struct CollectedItem {
    std::string itemID;
    std::string iconUrl;
    int32_t amount = 0;
};

// A point of the attribute web: on the segment from the centre to the
// attribute's outer point at stat ÷ ATTRIBUTE_MAX.
loom::Vector2 AttributePoint(loom::Vector2 center, loom::Vector2 outer, int32_t stat);
// A gain as the bars show it: "+5", "+0", "-30".
std::string SignedGain(int32_t gain);
// A tween length in seconds; a negative or not-a-number length is 0.
float SafeDuration(float seconds, bool& corrected);

class UI_GeneralMapResultView final : public IMapResult {
public:
    static constexpr int32_t ATTRIBUTE_MAX = 30;
    static constexpr float TWEEN_DURATION_MULTIPLIER = 0.01f;

    explicit UI_GeneralMapResultView(ResultPanel::UI_GeneralMapResultView* view);
    ~UI_GeneralMapResultView() override;

    void Init(const ViewInfo& viewInfo, IMessageHub* messageHub, TokenList& tokenList,
              ResultPanelViewLogic& resultPanelViewLogic, ResultPanel::UI_ResultPanelView& resultPanelView,
              const GameEndResult* e, const CatCharacterSO*& myCatCharacterSO) override;
    void ShowMapResult(const GameEndResult* e) override;
    void Reset() override;

    void WatchAdDoubleRewardOnClicked();
    const std::vector<CollectedItem>& collectedItems() const { return _collectedItemList; }
    ResultPanel::UI_GeneralMapResultView* component() const { return _component; }

private:
    void ShowCharacterExp(const GameEndResult& e, loom::tween::Sequence& sequence);
    void ShowCharacterValor(const GameEndResult& e, loom::tween::Sequence& sequence);
    void ShowAttributeGraph(const GameEndResult& e, loom::tween::Sequence& sequence);
    void UpdateLootPage();
    void RenderLoot(int index, loom::ui::UIObject* item);
    void CheckShowUnlockedRewards(const GameEndResult& e);
    loom::Task<void> DoubleRewards();
    void ShowPopupAfterAdFailed();
    void TweenBar(ResultPanel::UI_ExpProgressBar* bar, float to, float duration);

    ResultPanel::UI_GeneralMapResultView* _component;
    ResultPanel::UI_ResultPanelView* _view = nullptr;
    ResultPanelViewLogic* _viewLogic = nullptr;
    IMessageHub* _hub = nullptr;
    std::vector<CollectedItem> _collectedItemList;
    std::optional<loom::tween::Sequence> _sequence;
    bool _isWin = false;
    // The round's rewards are doubled at most once, and one request at a time.
    bool _doubled = false;
    bool _doubling = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
