#pragma once
// The top-left player panel of the mission screen: the local player's HP and
// energy bars (half-scale fills: 0.5 is a full bar), the energy bar's
// depleted flash, the small minimap with its zoom buttons, and one edge icon
// per other cat on the players' side, placed on a circle around the minimap
// while that cat's minimap avatar is out of view.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "generated/ui/Game.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"

namespace loom::ui {
class Texture;
class UITextField;
}  // namespace loom::ui

namespace Quillmoor {

// One cat on the players' side as the edge icons see it.
struct HudAlly {
    PlayerRef inputAuthority = PlayerRef::None();  // none for an AI cat
    // The avatar picture's address; empty when the player has none.
    std::string avatarUrl;
    bool hasMiniMap = false;  // the cat carries a minimap avatar
    std::function<bool()> exists;
    std::function<loom::Vector2()> position;
    // Whether the minimap avatar is inside some camera's view; none when the
    // avatar has no renderer.
    std::function<std::optional<bool>()> avatarVisible;
    // Runs `dead` and `revived` after the cat's own local death and revive
    // callbacks.
    std::function<void(std::function<void()> dead, std::function<void()> revived)> followDeath;
};

// What the panel reads of the round. The defaults read the player manager,
// the players' side registry, the room and the scene minimap.
struct PlayerPanelServices {
    std::function<PlayerRef()> localPlayer;
    // The local player's health as (current, maximum); none without a local
    // room player.
    std::function<std::optional<std::pair<int32_t, int32_t>>()> localHealth;
    std::function<std::vector<HudAlly>()> playerSideCats;
    // The local player agent's position; none without a player manager or agent.
    std::function<std::optional<loom::Vector2>()> localPosition;
    std::function<std::shared_ptr<loom::ui::Texture>()> miniMapTexture;
    std::function<void()> pressMapToggle;
    // Sets or clears (null) the minimap manager's once-a-frame edge-icon call.
    std::function<void(std::function<void()>)> setEdgeIconUpdate;

    static PlayerPanelServices& Current();
    static void Reset();
};

class UI_FarawayPlayerIcon {
public:
    explicit UI_FarawayPlayerIcon(std::shared_ptr<Game::UI_FarawayPlayerIcon> view)
        : _view(std::move(view)) {}
    void Init(HudAlly agent, const std::string& playerIcon);
    // False when the ally has no minimap avatar renderer; else its visibility.
    bool TryGetRenderer(bool& visible) const;
    void OnAgentDead();
    void OnAgentRevived();
    const HudAlly& agent() const { return _agent; }
    Game::UI_FarawayPlayerIcon* view() const { return _view.get(); }

private:
    std::shared_ptr<Game::UI_FarawayPlayerIcon> _view;
    HudAlly _agent;
};

class UI_PlayerPanel {
public:
    static constexpr loom::Color kNormalEnergyColor{0.2f, 1, 1, 1};
    static constexpr loom::Color kDepletedColor{1, 0, 0, 1};
    static constexpr loom::Color kFlashEndColor{1, 1, 1, 1};

    explicit UI_PlayerPanel(Game::UI_PlayerPanel* view) : _view(view) {}
    // The panel's binding, made on first use; null for a part of another kind.
    static std::shared_ptr<UI_PlayerPanel> Of(loom::ui::UIObject* part);
    // The fill of value v of maximum m on the half-scale bars.
    static float HalfFill(double v, double m);

    void Init(TokenList& tokenList, IMessageHub* messageHub,
              std::shared_ptr<loom::ui::Texture> miniMapRenderTexture, loom::ui::UITextField* hpValue);
    void SetupMiniMap(std::shared_ptr<loom::ui::Texture> renderTexture, IMessageHub* messageHub);
    void Reset();

    void OnUpdatePlayerHPEvent(int32_t currentHP, int32_t maxHP);
    void OnUpdatePlayerEnergyEvent(float currentEnergy, float maxEnergy, float deltaTime);
    void OnUpdatePlayerDepletedStateEvent(bool depleted);
    void EnterEnergyDepletedState();
    void LeaveEnergyDepletedState();
    void OnMiniMapToggleEvent(bool isMiniMapOpened);
    void OnUpdatePlayerMinimapEdgeIcons();

    Game::UI_PlayerPanel* view() const { return _view; }
    const std::vector<std::shared_ptr<UI_FarawayPlayerIcon>>& farawayPlayerIcons() const {
        return _farawayPlayerIcons;
    }

private:
    Game::UI_PlayerPanel* _view;
    IMessageHub* _hub = nullptr;
    std::optional<loom::tween::Tween> _hpBarTween;
    std::optional<loom::tween::Tween> _energyBarTween;
    loom::ui::UITextField* m_HpValue = nullptr;
    std::vector<std::shared_ptr<UI_FarawayPlayerIcon>> _farawayPlayerIcons;
    std::optional<loom::tween::Tween> colorTween;
};

}  // namespace Quillmoor
