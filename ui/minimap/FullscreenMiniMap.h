#pragma once
// The full-screen minimap view of the HUD: the minimap camera's picture,
// shown while the minimap is open. Its close button asks the toggle
// registry, which closes the minimap as any other way of closing does.

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"

namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

class UI_FullscreenMiniMap {
public:
    // Hides the view, puts the scene minimap's picture in its "map" loader
    // and follows MiniMapToggleEvent (tokens into `tokens`).
    static void Init(loom::ui::UIObject* view, TokenList& tokens, IMessageHub* hub);
    static void Reset(loom::ui::UIObject* view);
};

}  // namespace Quillmoor
