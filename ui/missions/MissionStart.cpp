/*
 * Fills the mission start screen with the map name and quest title, then hands over to the game
 * view. The texts and font come from the optional hooks in MissionScreenServices. The hand-over
 * waits for the show transition if the view has one, and happens at once if not.
 */
#include "generated/ui/MissionStart.h"
#include "core/ui/ViewHelper.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIText.h"
#include "ui/missions/ResultPanel.h"

namespace Quillmoor {

namespace {
void SetDialogText(loom::ui::UITextField* field, const std::string& font, const std::string& text) {
    if (!field) return;
    // An empty font keeps the field's own format; the text is set either way.
    if (!font.empty()) {
        loom::ui::TextFormat format = field->textFormat();
        format.font = font;
        field->SetTextFormat(format);
    }
    field->SetText(text);
}
}  // namespace

MissionStartViewLogic::MissionStartViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<MissionStartLogic>(in.logic)) {}

void MissionStartViewLogic::CreateView(const ViewInfo* info) {
    ViewLogic::CreateView(info);
    _view = RootAs<MissionStart::UI_MissionStartView>();
    if (!_view) return;
    auto& s = MissionScreenServices::Current();
    const std::string font = s.dialogFont ? s.dialogFont() : std::string();
    const std::string mapName = s.mapName ? s.mapName() : std::string();
    SetDialogText(_view->m_MapName, font, mapName);
    if (_view->m_MapName2) SetDialogText(_view->m_MapName2->m_MapName, font, mapName);
    // No title leaves the title fields untouched, unlike a missing map name, which is written as
    // empty text.
    if (const std::optional<std::string> title = s.questTitle ? s.questTitle() : std::nullopt) {
        SetDialogText(_view->m_MissionTitle, font, *title);
        if (_view->m_MissionTitle2) SetDialogText(_view->m_MissionTitle2->m_Title, font, *title);
    }
    // A dedicated server stops here: it plays no transition and does not change view from this
    // screen.
    if (s.isDedicatedServer && s.isDedicatedServer()) return;
    if (_view->m_Show) {
        std::weak_ptr<MissionStart::UI_MissionStartView> shown = _view;
        _view->m_Show->Play([this, shown] {
            if (auto v = shown.lock(); v && v == _view) ChangeToGameView();
        });
    } else {
        ChangeToGameView();
    }
}

void MissionStartViewLogic::ChangeToGameView() {
    // Copied before CallRemoveSelf, so the next view's parameters do not depend on this screen's
    // state after removal.
    ViewInfo handedOn = viewInfo ? *viewInfo : ViewInfo{};
    CallRemoveSelf();
    ViewHelper::ChangeView(EViewLogicID::Game, std::move(handedOn));
}

}  // namespace Quillmoor
