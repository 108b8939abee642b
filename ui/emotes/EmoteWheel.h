#pragma once
// The HUD's emote wheel: six entries around a centre, shown while the emote
// control is held past its hold time. It answers the controller's question
// with the entry under the finger when the control is released.

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Vector2.h"

namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

class UI_EmoteWheel {
public:
    static constexpr int32_t kEntries = 6;
    // Hides the wheel, finds its entries ("emote0" … "emote5") and subscribes
    // its emote events into `tokens`; then asks the local player's controller
    // for the icons.
    static void Init(loom::ui::UIObject* wheel, TokenList& tokens, IMessageHub* hub);
    // The index of the entry holding the stage point, or −1.
    static int32_t EntryAt(loom::ui::UIObject* wheel, loom::Vector2 stagePoint);
};

// Registers the wheel and the full-screen minimap with the HUD's widgets.
void InstallPresentationHudWidgets();

}  // namespace Quillmoor
