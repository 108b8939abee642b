#pragma once
// The row of buff icons the mission screen shows for each player, with the
// shared buff tooltip on roll-over.
//
// Main thread only.

#include <memory>
#include <vector>

#include "combat/buffs/CharacterBuffController.h"
#include "generated/ui/Game.h"

namespace Quillmoor {

namespace Loadout {
class UI_BuffTooltip;
}

class UI_Buff {
public:
    explicit UI_Buff(Game::UI_Buff* view) : _view(view) {}
    static std::shared_ptr<UI_Buff> Of(loom::ui::UIObject* part);
    void Init(const UI_BuffProps& props);

private:
    Game::UI_Buff* _view;
};

class UI_BuffList {
public:
    explicit UI_BuffList(Game::UI_BuffList* view) : _view(view) {}
    static std::shared_ptr<UI_BuffList> Of(loom::ui::UIObject* part);
    // The screen's shared tooltip; none shows no tooltip.
    void Init(Loadout::UI_BuffTooltip* buffTooltip) { _buffTooltip = buffTooltip; }
    void UpdateBuffIcon(std::vector<UI_BuffProps> propsList);

private:
    Game::UI_BuffList* _view;
    Loadout::UI_BuffTooltip* _buffTooltip = nullptr;
};

}  // namespace Quillmoor
