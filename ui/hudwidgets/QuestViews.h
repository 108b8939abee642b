#pragma once
// The quest panels the game screen loads for a mission: the escort mission's
// escape-zone progress and the tower-defence mission's tower health bars.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "generated/ui/Game.h"
#include "ui/hud/GameViewLogic.h"

namespace Quillmoor {

struct UpdateEscapeZoneProgressEvent;
struct TowerDamagedEvent;
class UI_HpBar;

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

// One health bar per defended tower, made from the tower ids the
// tower-defence manager answers with when the panel opens. The bars go back
// to full when the quest restarts, when the players continue after the
// revive panel and when the screen is removed.
class UI_TowerDefence final : public IQuestView {
public:
    explicit UI_TowerDefence(Game::UI_TowerDefence* view) : _view(view) {}
    static std::shared_ptr<UI_TowerDefence> Of(loom::ui::UIObject* part);
    void Init(TokenList& tokenList, IMessageHub* messageHub) override;
    void Init(const std::vector<std::string>& towerIDs);
    void OnTowerDamagedEvent(const TowerDamagedEvent& e);
    void OnRemove() override { Reset(); }
    void Reset();
    // The bars in list order; null where an item is not a health bar.
    UI_HpBar* BarAt(int index) const;

private:
    Game::UI_TowerDefence* _view;
};

// Registers the quest panels with the game screen.
void InstallQuestViews();

}  // namespace Quillmoor
