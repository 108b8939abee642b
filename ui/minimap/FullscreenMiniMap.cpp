#include "ui/minimap/FullscreenMiniMap.h"

#include "core/ui/UIToggleMediator.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UIWidgets.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor {

void UI_FullscreenMiniMap::Init(loom::ui::UIObject* view, TokenList& tokens, IMessageHub* hub) {
    if (!view || !hub) return;
    view->SetVisible(false);
    auto* component = dynamic_cast<loom::ui::UIComponent*>(view);
    if (component) {
        auto* manager = dynamic_cast<MiniMapManager*>(Maps::IMiniMapManager::Current());
        loom::render::Camera* camera = manager ? manager->_miniMapCamera.Get() : nullptr;
        if (auto* map = component->GetChild<loom::ui::UILoader>("map"); map && camera && camera->targetTexture())
            map->SetTexture(loom::ui::Texture::Of(camera->targetTexture()));
        if (loom::ui::UIObject* close = component->GetChild("CloseButton"))
            close->onClick.Add([] { UIToggleMediator::ToggleOff(EUIToggle::MiniMap); });
    }
    tokens.push_back(
        hub->Subscribe<MiniMapToggleEvent>([view](MiniMapToggleEvent& e) { view->SetVisible(e.IsMiniMapOpened); }));
}

void UI_FullscreenMiniMap::Reset(loom::ui::UIObject* view) {
    if (view) view->SetVisible(false);
}

}  // namespace Quillmoor
