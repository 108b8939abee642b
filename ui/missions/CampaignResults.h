/*
 * Declares the chapters' result views: a shared base keeps the panel, hub and quest id, and a
 * typed layer adds the chapter's own component. Factories made by `MakeCampaignView` create the
 * views; `Init` stores what it is given and calls the chapter's `Fill`, and `ShowMapResult` later
 * sets the buttons and starts the result page. `Init` has to come first, because the stored
 * pointers are null until then.
 */
#pragma once
// The campaign chapters' map-result views (camp001 … camp005) and the helpers
// their score sheets share.
//
// Main thread only.

#include <any>
#include <memory>
#include <string>

#include "ui/missions/ResultPanel.h"

namespace Quillmoor {

namespace ResultPanel {
class UI_camp001ResultView;
class UI_camp002ResultView;
class UI_camp003ResultView;
class UI_camp004ResultView;
class UI_camp005ResultView;
}  // namespace ResultPanel

// To the nearest integer, ties to the even one (2.5 → 2, 3.5 → 4).
int32_t RoundHalfToEven(double value);
// A view-information value in its text form ("" for a type without one).
std::string AnyText(const std::any& value);

class CampaignResultView : public IMapResult {
public:
    explicit CampaignResultView(std::string questId) : _questId(std::move(questId)) {}
    void Init(const ViewInfo& viewInfo, IMessageHub* messageHub, TokenList& tokenList,
              ResultPanelViewLogic& resultPanelViewLogic, ResultPanel::UI_ResultPanelView& resultPanelView,
              const GameEndResult* e, const CatCharacterSO*& myCatCharacterSO) override;
    void Reset() override {}

protected:
    // Called at the end of `Init`, so the fields below are set by then; tokens of new
    // subscriptions go into `tokenList`.
    virtual void Fill(const ViewInfo& viewInfo, TokenList& tokenList) = 0;
    std::string _questId;
    ResultPanelViewLogic* _viewLogic = nullptr;
    ResultPanel::UI_ResultPanelView* _resultPanelView = nullptr;
    IMessageHub* _hub = nullptr;
};

template <class View>
class CampaignResultViewOf : public CampaignResultView {
public:
    CampaignResultViewOf(std::string questId, View* view)
        : CampaignResultView(std::move(questId)), _view(view) {}

protected:
    // Borrowed, not owned. `MakeCampaignView` hands over a component that has passed its type
    // check, so it is not null there.
    View* _view;
};

// `Extra` takes further public declarations, such as the `Reset` of chapter 004; `protected` comes
// after it so that `Fill` stays hidden.
#define QUILLMOOR_CAMPAIGN_VIEW(Name, View, Extra)                                            \
    class Name final : public CampaignResultViewOf<ResultPanel::View> {                       \
    public:                                                                                   \
        using CampaignResultViewOf::CampaignResultViewOf;                                     \
        void ShowMapResult(const GameEndResult* e) override;                                  \
        Extra protected : void Fill(const ViewInfo& viewInfo, TokenList& tokenList) override; \
    };

QUILLMOOR_CAMPAIGN_VIEW(Camp001ResultView, UI_camp001ResultView, )
QUILLMOOR_CAMPAIGN_VIEW(Camp002ResultView, UI_camp002ResultView, )
QUILLMOOR_CAMPAIGN_VIEW(Camp003ResultView, UI_camp003ResultView, )
QUILLMOOR_CAMPAIGN_VIEW(Camp004ResultView, UI_camp004ResultView, void Reset() override;)
#undef QUILLMOOR_CAMPAIGN_VIEW

class Camp005ResultView final : public CampaignResultViewOf<ResultPanel::UI_camp005ResultView> {
public:
    using CampaignResultViewOf::CampaignResultViewOf;
    void ShowMapResult(const GameEndResult* e) override;

protected:
    void Fill(const ViewInfo&, TokenList&) override {}
};

template <class Logic, class View>
ResultPanelViewLogic::MapResultFactory MakeCampaignView(std::string questId) {
    return [questId](loom::ui::UIObject* component) -> std::unique_ptr<IMapResult> {
        // A component of another class yields null instead of a view, so whoever calls the factory
        // has to expect null.
        auto* view = dynamic_cast<View*>(component);
        if (!view) return nullptr;
        return std::make_unique<Logic>(questId, view);
    };
}

void RegisterCampaignResultViews();

}  // namespace Quillmoor
