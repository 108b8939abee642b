#pragma once
// The quest panels the game screen loads for a mission: the escort mission's
// escape-zone progress.
//
// Main thread only.

#include <memory>

#include "generated/ui/Game.h"
#include "ui/hud/GameViewLogic.h"

namespace Quillmoor {

struct UpdateEscapeZoneProgressEvent;

// The escape zone's progress bar, hidden until the first progress.
class UI_m00g006 final : public IQuestView {
public:
    explicit UI_m00g006(Game::UI_m00g006* view) : _view(view) {}
    static std::shared_ptr<UI_m00g006> Of(loom::ui::UIObject* part);
    void Init(TokenList& tokenList, IMessageHub* messageHub) override;
    void OnUpdateEscapeZoneProgressEvent(const UpdateEscapeZoneProgressEvent& e);

private:
    Game::UI_m00g006* _view;
};

// Registers the quest panels with the game screen.
void InstallQuestViews();

}  // namespace Quillmoor
