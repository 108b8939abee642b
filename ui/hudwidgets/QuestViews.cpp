#include "ui/hudwidgets/QuestViews.h"

#include "core/hub/events/HudEvents.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/WidgetBinding.h"

namespace Quillmoor {

std::shared_ptr<UI_m00g006> UI_m00g006::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_m00g006, Game::UI_m00g006>(part);
}

void UI_m00g006::Init(TokenList& tokenList, IMessageHub* messageHub) {
    if (!messageHub) return;
    // The hub may outlive a panel disposed with its screen.
    std::weak_ptr<UI_m00g006> self = Of(_view);
    tokenList.push_back(messageHub->Subscribe<UpdateEscapeZoneProgressEvent>([self](UpdateEscapeZoneProgressEvent& e) {
        if (auto view = self.lock()) view->OnUpdateEscapeZoneProgressEvent(e);
    }));
}

void UI_m00g006::OnUpdateEscapeZoneProgressEvent(const UpdateEscapeZoneProgressEvent& e) {
    auto* bar = _view->m_EscapeZoneProgress;
    if (!bar->visible()) bar->SetVisible(true);
    bar->SetMax(e.MaxProgress);
    bar->SetValue(e.CurrentProgress);
}

void InstallQuestViews() {
    HudWidgets::Register("QuestView:m00g006", {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                                   if (auto view = UI_m00g006::Of(part)) view->Init(tokens, hub);
                                               },
                                               [](loom::ui::UIObject* part) {
                                                   if (auto view = UI_m00g006::Of(part)) view->OnRemove();
                                               }});
}

}  // namespace Quillmoor
