#pragma once
// The emote wheel: six emote buttons on a ring around the touch point, shown
// while the emote control is held past its hold time. The button in the
// direction of the finger from the centre is highlighted, and it is the emote
// the controller plays on release. Layouts of loader entries ("emote0" …
// "emote5") are served by the static calls, which answer with the entry under
// the finger.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIEvents.h"

namespace loom::ui {
class UIObject;
class UIComponent;
class UIButton;
}  // namespace loom::ui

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

    // The wheel of emote buttons "emote1" … "emote6" (each with its "button"
    // controller, "over" marking the highlighted one).
    explicit UI_EmoteWheel(loom::ui::UIComponent* part);
    ~UI_EmoteWheel();
    // The binding of `part`, made on first use; null for a part of another kind.
    static std::shared_ptr<UI_EmoteWheel> Of(loom::ui::UIObject* part);

    void Init(IMessageHub* messageHub);
    void Reset(IMessageHub* messageHub);
    void ShowEmoteWheel();
    void HideEmoteWheel();
    // The index (0 to 5) of the highlighted button, or −1.
    int32_t GetCurrentEmote() const;
    void UpdateSelectedEmote(loom::Vector2 stageMousePosition);
    loom::Vector2 ConvertToRelativeMousePosition(loom::Vector2 stageMousePosition) const;
    void SetupEmoteWheelIcons(const std::vector<const Texture2D*>& iconTextureList);
    // The icon button `index` (0 to 5) shows; null: an empty picture.
    const Texture2D* icon(int32_t index) const { return _icons.at(static_cast<size_t>(index)); }
    loom::ui::UIButton* button(int32_t index) const {
        return _emoteButtonList.at(static_cast<size_t>(index));
    }
    bool isIconsSetup() const { return _isIconsSetup; }

private:
    loom::ui::UIComponent* _view;
    IMessageHub* _hub = nullptr;
    TokenList _tokenList;
    std::vector<loom::ui::UIButton*> _emoteButtonList;
    std::array<const Texture2D*, kEntries> _icons{};
    bool _isIconsSetup = false;
    loom::Vector2 _centerPosition;
    std::optional<loom::tween::Tween> _hideTween;
    loom::ui::ListenerId _touchMove = 0;
};

// The index of the button of a wheel of `buttons` entries in the direction
// `d` from its centre (user-interface y downward): index 0 straight up,
// counting clockwise; each covers its sector up to and including its far edge.
int32_t EmoteSectorAt(loom::Vector2 d, int32_t buttons);

// Registers the wheel and the full-screen minimap with the HUD's widgets.
void InstallPresentationHudWidgets();

}  // namespace Quillmoor
