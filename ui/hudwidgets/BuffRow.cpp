/*
 * Fills a player's row with one pooled icon per buff and ties each icon to the shared tooltip.
 * UpdateBuffIcon rebuilds the whole row on each call, puts the tooltip callbacks into its own copy
 * of the props and hands them to UI_Buff::Init.
 */
#include "ui/hudwidgets/BuffRow.h"

#include <string>

#include "core/data/BuffDefinitions.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/loadout/BackpackTooltips.h"

namespace Quillmoor {

std::shared_ptr<UI_Buff> UI_Buff::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_Buff, Game::UI_Buff>(part);
}

void UI_Buff::Init(const UI_BuffProps& props) {
    loom::render::Sprite* icon = props.BuffData ? props.BuffData->Icon() : nullptr;
    _view->m_Icon->SetTexture(icon && icon->texture() ? loom::ui::Texture::Of(icon->texture()) : nullptr);
    // Level 0 shows no number, while level 3 shows "3".
    _view->m_Level->SetText(props.Level == 0 ? std::string() : std::to_string(props.Level));
    // Icons are reused from the pool, so handlers of the buff shown before must go first, or both
    // would run.
    _view->onRollOver.Clear();
    _view->onRollOut.Clear();
    auto over = props.OnRollOver;
    auto out = props.OnRollOut;
    _view->onRollOver.Add([over] {
        if (over) over();
    });
    _view->onRollOut.Add([out] {
        if (out) out();
    });
}

std::shared_ptr<UI_BuffList> UI_BuffList::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_BuffList, Game::UI_BuffList>(part);
}

void UI_BuffList::UpdateBuffIcon(std::vector<UI_BuffProps> propsList) {
    loom::ui::UIList* list = _view->m_Buffs;
    list->RemoveChildrenToPool();
    Loadout::UI_BuffTooltip* tooltip = _buffTooltip;
    for (auto& props : propsList) {
        auto icon = UI_Buff::Of(list->AddItemFromPool());
        if (!icon) continue;
        const BuffData* data = props.BuffData;
        const int32_t level = props.Level;
        // The callbacks capture raw pointers, so the tooltip and the buff data must outlive the
        // icons' handlers.
        props
            .WithOnRollOverCallback([tooltip, data, level] {
                if (tooltip && data) tooltip->Show(*data, level);
            })
            .WithOnRollOutCallback([tooltip] {
                if (tooltip) tooltip->Hide();
            });
        icon->Init(props);
    }
}

}  // namespace Quillmoor
