/*
 * Shows the minimap camera's render texture in a full-screen view that opens and closes with
 * MiniMapToggleEvent. The static Init finds the object bound to the view, takes the texture from
 * the scene's camera and hands both to the member Init, which subscribes and fills the view. From
 * then on a toggle event changes the visibility and the texture's size together. The back button
 * does not hide the view itself but asks for the toggle.
 */
#include "ui/minimap/FullscreenMiniMap.h"

#include <algorithm>

#include "agents/player/PlayerInputAction.h"
#include "core/boot/GameInit.h"
#include "core/services/AudioService.h"
#include "core/ui/UIToggleMediator.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor {

std::shared_ptr<UI_FullscreenMiniMap> UI_FullscreenMiniMap::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_FullscreenMiniMap, Game::UI_FullscreenMiniMap>(part);
}

void UI_FullscreenMiniMap::Init(IMessageHub* messageHub, TokenList& tokenList,
                                std::shared_ptr<loom::render::RenderTexture> renderTexture,
                                std::function<void(bool)> onMiniMapOpen) {
    _onMiniMapOpen = std::move(onMiniMapOpen);
    // The view stays hidden until the first toggle event arrives.
    _view->SetVisible(false);
    _view->m_LegendList->SetVisible(false);
    if (messageHub) {
        // The hub may outlive a view disposed with its screen.
        std::weak_ptr<UI_FullscreenMiniMap> self = Of(_view);
        // The locked pointer also keeps the object alive until the handler returns.
        tokenList.push_back(messageHub->Subscribe<MiniMapToggleEvent>([self](MiniMapToggleEvent& e) {
            if (auto map = self.lock()) map->OnMiniMapToggleEvent(e.IsMiniMapOpened);
        }));
    }
    _miniMapRenderTexture = std::move(renderTexture);
    if (auto* holder = _view->m_MinimapHolder) {
        // Without a texture the holder is emptied, so it shows no picture from an earlier Init.
        holder->SetTexture(_miniMapRenderTexture ? loom::ui::Texture::Of(_miniMapRenderTexture) : nullptr);
        holder->fill = loom::ui::LoaderFill::ScaleFree;
    }
    if (auto* back = _view->m_BackButton) {
        const Maps::Map* map = Maps::Models::GameContext::CurrentMap();
        const Maps::MapProfileSO* profile = map ? map->GetMapProfile() : nullptr;
        if (profile) back->m_title->SetText(profile->LocalizedMapName());
        // Handlers from an earlier Init are dropped, or one click would press the toggle twice and
        // cancel itself.
        back->onClick.Clear();
        // The handler captures nothing, so it does not depend on this object's lifetime.
        back->onClick.Add(std::function<void()>([] {
            AudioService::PostButtonCloseEvent();
            if (auto* input = Agents::PlayerInputAction::Instance()) {
                input->PressMapToggle();
            } else {
                // Without the player's input (a screen shown on its own) the
                // toggle registry closes the minimap directly.
                UIToggleMediator::ToggleOff(EUIToggle::MiniMap);
            }
        }));
    }
    _view->m_IsMobile->SetSelectedPage(GameInit::IsMobileDevice() ? "True" : "False");
    if (_view->m_Show) _view->m_Show->Play();
}

void UI_FullscreenMiniMap::OnMiniMapToggleEvent(bool isMiniMapOpened) {
    _view->SetVisible(isMiniMapOpened);
    // The callback comes before the texture check, so its owner hears of the change even when
    // there is no picture.
    if (_onMiniMapOpen) _onMiniMapOpen(isMiniMapOpened);
    if (!_miniMapRenderTexture) return;
    // The big view needs the detail; the small map does with a quarter.
    const int size = isMiniMapOpened ? OPEN_TEXTURE_SIZE : CLOSED_TEXTURE_SIZE;
    // The texture object stays the same and only its size changes, so others that hold it need no
    // new pointer.
    _miniMapRenderTexture->Release();
    _miniMapRenderTexture->SetSize(size, size);
}

void UI_FullscreenMiniMap::OnSendMiniMapObjectDataEvent(const std::vector<MiniMapObjectData>& data) {
    // Rows are added to those already in the list, and the height below counts them together.
    for (const auto& entry : data) CreateLegend(entry);
    auto* list = _view->m_LegendList;
    const float rows = static_cast<float>(list->numChildren());
    // The list grows by 110 a row and stops at 770: five rows give 550, seven reach the limit, and
    // an eighth adds no height.
    list->SetSize(list->width(), std::min(rows * LEGEND_HEIGHT, LIST_HEIGHT_MAX));
}

void UI_FullscreenMiniMap::CreateLegend(const MiniMapObjectData& data) {
    // A row from the pool may carry an earlier mark's content, so title, icon and colour are all
    // written again, and a mark without an icon clears the picture.
    auto* row = dynamic_cast<Game::UI_MapLegend*>(_view->m_LegendList->AddItemFromPool());
    if (!row) return;
    row->m_title->SetText(data.DisplayName);
    const auto& icon = data.Icon;
    row->m_icon->SetTexture(icon && icon->texture() ? loom::ui::Texture::Of(icon->texture()) : nullptr);
    row->m_icon->color = data.DisplayColor;
}

void UI_FullscreenMiniMap::Init(loom::ui::UIObject* view, TokenList& tokens, IMessageHub* hub) {
    auto map = Of(view);
    // A view without a bound object is left alone, and no subscription is made.
    if (!map) return;
    // The camera belongs to the concrete manager and not to the interface, hence the cast. Without
    // a manager or camera the view still opens and closes, just without a picture.
    auto* manager = dynamic_cast<MiniMapManager*>(Maps::IMiniMapManager::Current());
    loom::render::Camera* camera = manager ? manager->_miniMapCamera.Get() : nullptr;
    // The target texture is read once, so the camera must have it before this runs. The screen
    // needs no callback here, hence the null.
    map->Init(hub, tokens, camera ? camera->targetTexture() : nullptr, nullptr);
}

void UI_FullscreenMiniMap::Reset(loom::ui::UIObject* view) {
    if (auto map = Of(view)) map->Reset();
}

}  // namespace Quillmoor
