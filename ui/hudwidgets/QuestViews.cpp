/*
 * Connects two quest-specific panels to the hub: one shows escape-zone progress, the other a
 * health bar per tower. InstallQuestViews registers each under its "QuestView:" name, and the
 * registered callback binds the view and calls its Init with the screen's tokens. The hub handlers
 * hold weak references, so an event that arrives after a panel is gone does nothing. The tower
 * panel also asks for the tower ids during Init, and its later damage events are matched to bars
 * by those ids.
 */
#include "ui/hudwidgets/QuestViews.h"

#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/missions/CampaignHuds.h"

namespace Quillmoor {

std::shared_ptr<UI_m00g006> UI_m00g006::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_m00g006, Game::UI_m00g006>(part);
}

void UI_m00g006::Init(TokenList& tokenList, IMessageHub* messageHub) {
    if (!messageHub) return;
    // The hub may outlive a panel disposed with its screen.
    std::weak_ptr<UI_m00g006> self = Of(_view);
    tokenList.push_back(
        messageHub->Subscribe<UpdateEscapeZoneProgressEvent>([self](UpdateEscapeZoneProgressEvent& e) {
            if (auto view = self.lock()) view->OnUpdateEscapeZoneProgressEvent(e);
        }));
}

void UI_m00g006::OnUpdateEscapeZoneProgressEvent(const UpdateEscapeZoneProgressEvent& e) {
    auto* bar = _view->m_EscapeZoneProgress;
    // The bar may start hidden; the first progress report brings it up.
    if (!bar->visible()) bar->SetVisible(true);
    bar->SetMax(e.MaxProgress);
    bar->SetValue(e.CurrentProgress);
}

std::shared_ptr<UI_TowerDefence> UI_TowerDefence::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_TowerDefence, Game::UI_TowerDefence>(part);
}

// Subscribes first and asks for the towers last, so damage and restart events are already handled
// once the bars exist. A null hub leaves the panel without bars.
void UI_TowerDefence::Init(TokenList& tokenList, IMessageHub* messageHub) {
    if (!messageHub) return;
    std::weak_ptr<UI_TowerDefence> self = Of(_view);
    // A restarted quest and a mission continued after the revive panel both put the bars back
    // through the same function.
    auto reset = [self] {
        if (auto view = self.lock()) view->Reset();
    };
    tokenList.push_back(messageHub->Subscribe<TowerDamagedEvent>([self](TowerDamagedEvent& e) {
        if (auto view = self.lock()) view->OnTowerDamagedEvent(e);
    }));
    tokenList.push_back(messageHub->Subscribe<RestartQuestEvent>(reset));
    tokenList.push_back(messageHub->Subscribe<RevivePanelContinueMissionEvent>(reset));
    // The tower-defence manager answers at once, while the request is out.
    RequestTowerIDEvent request;
    request.Response = [self](const std::vector<std::string>& towerIDs) {
        if (auto view = self.lock()) view->Init(towerIDs);
    };
    // The answer arrives inside this call, through Response, and fills the list before Init
    // returns.
    messageHub->Publish(request);
}

// Takes one pooled list item per tower, in the order of the ids, and ties it to its id. An item of
// another class stays in the list without an id.
void UI_TowerDefence::Init(const std::vector<std::string>& towerIDs) {
    auto* list = _view->m_TowerDefenceHealthBars;
    for (const auto& towerID : towerIDs) {
        if (auto* bar = dynamic_cast<UI_HpBar*>(list->AddItemFromPool())) bar->Init(towerID);
    }
}

// Looks through the bars in list order and updates the first one with the event's id. An id
// without a bar changes nothing.
void UI_TowerDefence::OnTowerDamagedEvent(const TowerDamagedEvent& e) {
    auto* list = _view->m_TowerDefenceHealthBars;
    for (int i = 0; i < list->numChildren(); ++i) {
        auto* bar = BarAt(i);
        if (bar && bar->TowerID == e.TowerID) {
            bar->Update(e.MaxHealth, e.CurrentHealth, {});
            return;
        }
    }
}

void UI_TowerDefence::Reset() {
    auto* list = _view->m_TowerDefenceHealthBars;
    for (int i = 0; i < list->numChildren(); ++i)
        if (auto* bar = BarAt(i)) bar->Reset();
}

// Null for a child that is not a health bar, so callers must test the result. The index must be
// below the list's numChildren.
UI_HpBar* UI_TowerDefence::BarAt(int index) const {
    return dynamic_cast<UI_HpBar*>(_view->m_TowerDefenceHealthBars->GetChildAt(index));
}

namespace {

// The view class is a template parameter, so the callbacks need no captures. View must offer Of,
// Init(tokens, hub) and OnRemove. An item "TowerDefence" is registered as
// "QuestView:TowerDefence".
template <class View>
void RegisterQuestView(const std::string& item) {
    HudWidgets::Register("QuestView:" + item,
                         {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                              if (auto view = View::Of(part)) view->Init(tokens, hub);
                          },
                          [](loom::ui::UIObject* part) {
                              if (auto view = View::Of(part)) view->OnRemove();
                          }});
}

}  // namespace

void InstallQuestViews() {
    // The tower bars are the campaign package's health bars.
    RegisterCampaignHuds();
    RegisterQuestView<UI_m00g006>("m00g006");
    RegisterQuestView<UI_TowerDefence>("TowerDefence");
}

}  // namespace Quillmoor
