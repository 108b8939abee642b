#include "ui/emotes/EmoteWheel.h"

#include <string>

#include "core/hub/events/EmoteEvents.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UIRoot.h"
#include "ui/hud/HudServices.h"
#include "ui/minimap/FullscreenMiniMap.h"

namespace Quillmoor {

namespace {
loom::ui::UIObject* Entry(loom::ui::UIObject* wheel, int32_t i) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(wheel);
    return component ? component->GetChild("emote" + std::to_string(i)) : nullptr;
}
}  // namespace

int32_t UI_EmoteWheel::EntryAt(loom::ui::UIObject* wheel, loom::Vector2 stagePoint) {
    // Asked just after the wheel is hidden: its entries keep their places.
    if (!wheel) return -1;
    for (int32_t i = 0; i < kEntries; ++i)
        if (loom::ui::UIObject* entry = Entry(wheel, i); entry && entry->globalRect().Contains(stagePoint)) return i;
    return -1;
}

void UI_EmoteWheel::Init(loom::ui::UIObject* wheel, TokenList& tokens, IMessageHub* hub) {
    if (!wheel || !hub) return;
    wheel->SetVisible(false);
    loom::ui::UIObject* shown = wheel;
    tokens.push_back(hub->Subscribe<ShowEmoteWheelEvent>([shown] { shown->SetVisible(true); }));
    tokens.push_back(hub->Subscribe<HideEmoteWheelEvent>([shown] { shown->SetVisible(false); }));
    // The controller asks right after the hide; the finger is read from the
    // stage.
    tokens.push_back(hub->Subscribe<EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent>(
        [shown](EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent& e) {
            loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull();
            const int32_t index = root ? EntryAt(shown, root->touchPosition()) : -1;
            if (e.OnEmoteSelected) e.OnEmoteSelected(index);
        }));
    // The shipped emotes have no pictures of their own: an entry without an
    // icon keeps its layout's look.
    tokens.push_back(hub->Subscribe<EmoteEvents::InitEmoteIconsEvent>([shown](EmoteEvents::InitEmoteIconsEvent& e) {
        for (int32_t i = 0; i < kEntries; ++i)
            if (loom::ui::UIObject* entry = Entry(shown, i))
                entry->SetVisible(i < static_cast<int32_t>(e.IconList.size()) || e.IconList.empty());
    }));
    hub->Publish(EmoteEvents::RequestInitEmoteIconsEvent{});
}

void InstallPresentationHudWidgets() {
    HudWidgets::Register("EmoteWheel", {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                            UI_EmoteWheel::Init(part, tokens, hub);
                                        },
                                        [](loom::ui::UIObject* part) {
                                            if (part) part->SetVisible(false);
                                        }});
    HudWidgets::Register("FullscreenMiniMap", {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                                   UI_FullscreenMiniMap::Init(part, tokens, hub);
                                               },
                                               [](loom::ui::UIObject* part) { UI_FullscreenMiniMap::Reset(part); }});
}

}  // namespace Quillmoor
