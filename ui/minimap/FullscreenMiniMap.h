#pragma once
// The full-screen minimap view of the HUD: the minimap camera's picture,
// shown while the minimap is open, with a legend of the map's marks and a
// back button titled with the map's name. The picture is the one render
// texture the player panel's small map shows too: it is drawn at 1024² while
// this view is open and at 256² otherwise.
//
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "generated/ui/Game.h"

namespace loom::render {
class RenderTexture;
}

namespace Quillmoor {

struct MiniMapObjectData;

class UI_FullscreenMiniMap {
public:
    static constexpr float LEGEND_HEIGHT = 110;
    static constexpr float LIST_HEIGHT_MAX = 770;
    static constexpr int OPEN_TEXTURE_SIZE = 1024;
    static constexpr int CLOSED_TEXTURE_SIZE = 256;

    explicit UI_FullscreenMiniMap(Game::UI_FullscreenMiniMap* view) : _view(view) {}
    static std::shared_ptr<UI_FullscreenMiniMap> Of(loom::ui::UIObject* part);

    // Hides the view and its legend, follows MiniMapToggleEvent (token into
    // `tokenList`), shows `renderTexture` and titles the back button.
    void Init(IMessageHub* messageHub, TokenList& tokenList,
              std::shared_ptr<loom::render::RenderTexture> renderTexture,
              std::function<void(bool)> onMiniMapOpen);
    void OnMiniMapToggleEvent(bool isMiniMapOpened);
    // One legend row per mark; the list grows with them up to its maximum.
    void OnSendMiniMapObjectDataEvent(const std::vector<MiniMapObjectData>& data);
    void Reset() {}

    // The game screen's entry: the scene minimap's camera picture.
    static void Init(loom::ui::UIObject* view, TokenList& tokens, IMessageHub* hub);
    static void Reset(loom::ui::UIObject* view);

private:
    void CreateLegend(const MiniMapObjectData& data);
    Game::UI_FullscreenMiniMap* _view;
    std::shared_ptr<loom::render::RenderTexture> _miniMapRenderTexture;
    std::function<void(bool)> _onMiniMapOpen;
};

}  // namespace Quillmoor
