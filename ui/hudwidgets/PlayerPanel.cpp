/*
 * Turns hub events into the panel's bar tweens, energy flash and minimap state, and places the
 * icons that point to allies outside the minimap. The panel reaches the game through
 * PlayerPanelServices, a set of replaceable functions whose defaults are built here. Init
 * subscribes to the hub, draws the starting health and calls SetupMiniMap, which creates one icon
 * per other ally and installs the edge-icon update. From then on that update moves the icons,
 * while events drive the bars. Reset stops the tweens and removes the update, whose callback holds
 * a raw pointer to the panel.
 */
#include "ui/hudwidgets/PlayerPanel.h"

#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/IHealth.h"
#include "agents/player/AgentMiniMap.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor {

using namespace MessageHubEvents;

namespace {

// Brings a running tween to its end value, so that the tween started next begins from there. A
// tween that is no longer active is simply dropped.
void Complete(std::optional<loom::tween::Tween>& tween) {
    if (tween && tween->IsActive()) tween->Complete();
    tween.reset();
}

// Stops a running tween where it is, for when its end value is no longer wanted.
void Kill(std::optional<loom::tween::Tween>& tween) {
    if (tween && tween->IsActive()) tween->Kill(false);
    tween.reset();
}

std::string HpText(int32_t current, int32_t max) {
    return "HP: " + std::to_string(current) + "/" + std::to_string(max);
}

PlayerPanelServices DefaultPlayerPanelServices() {
    PlayerPanelServices s;
    s.localPlayer = [] {
        auto& local = HudServices::Current().localPlayer;
        return local ? local() : PlayerRef::None();
    };
    // agentHealth gives the maximum first; the pair is turned round here, so (100, 40) becomes 40
    // current of 100. No result means that the panel leaves its bars as the layout has them.
    s.localHealth = []() -> std::optional<std::pair<int32_t, int32_t>> {
        auto& hud = HudServices::Current();
        if (!hud.localPlayer || !hud.agentHealth) return std::nullopt;
        auto health = hud.agentHealth(hud.localPlayer());
        if (!health) return std::nullopt;
        return std::pair{health->second, health->first};
    };
    s.playerSideCats = [] {
        std::vector<HudAlly> out;
        // Pictures are collected by player once, then looked up for each cat. A cat whose
        // authority is not in the room list keeps an empty address.
        std::map<PlayerRef, std::string> avatars;
        if (auto& players = HudServices::Current().roomPlayers)
            for (auto& p : players()) avatars[p.ref] = p.iconUrl;
        for (auto& handle : Agents::AgentManager::PlayerSideCats()) {
            Agents::Agent* agent = handle.Get();
            if (!agent) continue;
            HudAlly ally;
            ally.inputAuthority = agent->inputAuthority();
            if (auto it = avatars.find(ally.inputAuthority); it != avatars.end()) ally.avatarUrl = it->second;
            // The functions below keep the handle, not the agent pointer, and resolve it on each
            // call, because the agent can go away while an icon still refers to it.
            loom::Handle<Agents::Agent> weak = handle;
            auto* miniMap = agent->gameObject()->GetComponentInChildren<Agents::AgentMiniMap>(true);
            ally.hasMiniMap = miniMap != nullptr;
            ally.exists = [weak] { return weak.Get() != nullptr; };
            ally.position = [weak] {
                Agents::Agent* a = weak.Get();
                if (!a) return loom::Vector2{};
                auto p = a->transform()->position();
                return loom::Vector2{p.x, p.y};
            };
            ally.avatarVisible = [weak]() -> std::optional<bool> {
                Agents::Agent* a = weak.Get();
                auto* m = a ? a->gameObject()->GetComponentInChildren<Agents::AgentMiniMap>(true) : nullptr;
                if (!m || !m->Renderer()) return std::nullopt;
                return m->Renderer()->isVisible();
            };
            ally.followDeath = [weak](std::function<void()> dead, std::function<void()> revived) {
                Agents::Agent* a = weak.Get();
                Agents::IHealth* health = a ? a->GetHealth() : nullptr;
                if (!health) return;
                // There is one callback of each kind on the health, so setting a new one would
                // silence whoever was there. The earlier callback is kept in the new one and runs
                // first.
                auto before = health->Local_OnAgentDead();
                health->SetLocal_OnAgentDead([before, dead] {
                    if (before) before();
                    dead();
                });
                auto beforeRevived = health->Local_OnAgentRevived();
                health->SetLocal_OnAgentRevived([beforeRevived, revived] {
                    if (beforeRevived) beforeRevived();
                    revived();
                });
            };
            out.push_back(std::move(ally));
        }
        return out;
    };
    s.localPosition = []() -> std::optional<loom::Vector2> {
        if (!Agents::PlayerManager::HasInstance()) return std::nullopt;
        Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
        if (!local) return std::nullopt;
        auto p = local->transform()->position();
        return loom::Vector2{p.x, p.y};
    };
    // Null at any step (another manager class, no camera, no target texture) gives no texture.
    s.miniMapTexture = []() -> std::shared_ptr<loom::ui::Texture> {
        auto* manager = dynamic_cast<MiniMapManager*>(Maps::IMiniMapManager::Current());
        loom::render::Camera* camera = manager ? manager->_miniMapCamera.Get() : nullptr;
        if (!camera || !camera->targetTexture()) return nullptr;
        return loom::ui::Texture::Of(camera->targetTexture());
    };
    s.pressMapToggle = [] {
        if (auto* input = Agents::PlayerInputAction::Instance()) input->PressMapToggle();
    };
    // The manager has a single static slot for this call: a new function replaces the old one, and
    // null clears it.
    s.setEdgeIconUpdate = [](std::function<void()> update) {
        MiniMapManager::OnUpdatePlayerMinimapEdgeIcons = std::move(update);
    };
    return s;
}

}  // namespace

// The defaults are built on the first call. The result is a mutable reference, so a function
// replaced through it stays in force until Reset. A function may also be left empty, which is why
// it is tested before each call.
PlayerPanelServices& PlayerPanelServices::Current() {
    static PlayerPanelServices current = DefaultPlayerPanelServices();
    return current;
}

void PlayerPanelServices::Reset() {
    Current() = DefaultPlayerPanelServices();
}

// ---- edge icon ----

void UI_FarawayPlayerIcon::Init(HudAlly agent, const std::string& playerIcon) {
    _agent = std::move(agent);
    // Without a minimap avatar the icon follows no deaths and gets no picture, and TryGetRenderer
    // will keep reporting false for it.
    if (!_agent.hasMiniMap) return;
    // The health outlives the panel's list of icons: it reaches the icon's part.
    std::weak_ptr<Game::UI_FarawayPlayerIcon> view = _view;
    auto state = [view](int index) {
        if (auto v = view.lock(); v && !v->isDisposed()) v->m_State->SetSelectedIndex(index);
    };
    // State 1 is the dead look and state 0 the living one, as in OnAgentDead and OnAgentRevived.
    if (_agent.followDeath) _agent.followDeath([state] { state(1); }, [state] { state(0); });
    if (!playerIcon.empty() && _view->m_MaskedPlayerIcon)
        _view->m_MaskedPlayerIcon->m_PlayerIcon->SetURL(playerIcon);
}

// Writes visible only when it returns true, so the caller must test the result first.
bool UI_FarawayPlayerIcon::TryGetRenderer(bool& visible) const {
    if (!_agent.hasMiniMap || !_agent.avatarVisible) return false;
    auto shown = _agent.avatarVisible();
    if (!shown) return false;
    visible = *shown;
    return true;
}

void UI_FarawayPlayerIcon::OnAgentDead() {
    _view->m_State->SetSelectedIndex(1);
}
void UI_FarawayPlayerIcon::OnAgentRevived() {
    _view->m_State->SetSelectedIndex(0);
}

// ---- panel ----

std::shared_ptr<UI_PlayerPanel> UI_PlayerPanel::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_PlayerPanel, Game::UI_PlayerPanel>(part);
}

float UI_PlayerPanel::HalfFill(double v, double m) {
    // A maximum of 0 has nothing to show: an empty bar rather than a NaN fill.
    if (!(m > 0)) return 0.0f;
    // 0.5 is a full bar: 75 of 100 gives 0.375, 150 of 100 is held at 0.5, and a negative value
    // gives 0.
    return static_cast<float>(std::clamp(v / m * 0.5, 0.0, 0.5));
}

// The subscriptions go into the caller's token list and capture this directly, so that list must
// be ended before the panel is destroyed. A null hub skips them but still sets up the health and
// the minimap. hpValue may be null; the bars then work without the text.
void UI_PlayerPanel::Init(TokenList& tokenList, IMessageHub* messageHub,
                          std::shared_ptr<loom::ui::Texture> miniMapRenderTexture,
                          loom::ui::UITextField* hpValue) {
    _hub = messageHub;
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<UpdatePlayerHPEvent>(
            [this](UpdatePlayerHPEvent& e) { OnUpdatePlayerHPEvent(e.CurrentHP, e.MaxHP); }));
        tokenList.push_back(
            messageHub->Subscribe<UpdatePlayerEnergyEvent>([this](UpdatePlayerEnergyEvent& e) {
                OnUpdatePlayerEnergyEvent(static_cast<float>(e.CurrentEnergy),
                                          static_cast<float>(e.MaxEnergy), e.DeltaTime);
            }));
        tokenList.push_back(
            messageHub->Subscribe<UpdatePlayerDepletedStateEvent>([this](UpdatePlayerDepletedStateEvent& e) {
                OnUpdatePlayerDepletedStateEvent(e.EnergyDepletedState);
            }));
        tokenList.push_back(messageHub->Subscribe<MiniMapToggleEvent>(
            [this](MiniMapToggleEvent& e) { OnMiniMapToggleEvent(e.IsMiniMapOpened); }));
        tokenList.push_back(messageHub->Subscribe<DisplayGameTopLeftPanelEvent>(
            [this](DisplayGameTopLeftPanelEvent& e) { _view->SetVisible(e.IsEnabled); }));
    }
    m_HpValue = hpValue;
    auto& s = PlayerPanelServices::Current();
    // The starting values are set at once, without a tween. 40 of 100 gives a fill of 0.2.
    if (auto health = s.localHealth ? s.localHealth() : std::nullopt) {
        if (m_HpValue) m_HpValue->SetText(HpText(health->first, health->second));
        _view->m_HPBar->fillAmount =
            health->second > 0 ? static_cast<float>(health->first) / health->second * 0.5f : 0.0f;
        // No energy value is read here: the bar starts full and the first energy event corrects
        // it.
        _view->m_EnergyBar->fillAmount = 0.5f;
    }
    SetupMiniMap(std::move(miniMapRenderTexture), messageHub);
}

// Wires the clicks and makes the icons. The zoom buttons publish true for in and false for out.
// The map click looks its service up at the time of the click, so a later replacement takes
// effect.
void UI_PlayerPanel::SetupMiniMap(std::shared_ptr<loom::ui::Texture> renderTexture, IMessageHub* messageHub) {
    loom::ui::UILoader* holder = _view->m_Minimap->m_MinimapHolder;
    if (renderTexture) holder->SetTexture(std::move(renderTexture));
    _view->m_Minimap->onClick.Add([] {
        if (auto& press = PlayerPanelServices::Current().pressMapToggle) press();
    });
    _view->m_ZoomInButton->onClick.Add([messageHub] {
        if (messageHub) messageHub->Publish(ZoomMiniMapEvent{true});
    });
    _view->m_ZoomOutButton->onClick.Add([messageHub] {
        if (messageHub) messageHub->Publish(ZoomMiniMapEvent{false});
    });

    auto& s = PlayerPanelServices::Current();
    const PlayerRef local = s.localPlayer ? s.localPlayer() : PlayerRef::None();
    for (auto& ally : s.playerSideCats ? s.playerSideCats() : std::vector<HudAlly>{}) {
        // The local player is the centre the icons are measured from and gets none.
        if (ally.inputAuthority == local) continue;
        // Copied out before the ally is moved into the icon. It stays empty for an AI cat, and
        // Init then leaves the picture alone.
        std::string sprite;
        if (ally.inputAuthority.IsRealPlayer()) {
            sprite = ally.avatarUrl;
            loom::Log::Info(std::string("Avatar is null: ") + (sprite.empty() ? "True" : "False"));
        }
        auto view = Game::UI_FarawayPlayerIcon::CreateInstance();
        if (!view) continue;
        auto icon = std::make_shared<UI_FarawayPlayerIcon>(view);
        icon->Init(std::move(ally), sprite);
        // Hidden until the first edge update has placed it.
        view->SetVisible(false);
        _view->AddChild(view);
        _farawayPlayerIcons.push_back(std::move(icon));
    }
    // The callback holds this, so it must be cleared before the panel goes; Reset does that.
    if (s.setEdgeIconUpdate) s.setEdgeIconUpdate([this] { OnUpdatePlayerMinimapEdgeIcons(); });
}

void UI_PlayerPanel::Reset() {
    Kill(_hpBarTween);
    Kill(_energyBarTween);
    // The depleted flash loops until it is stopped: it must not outlive the bar.
    Kill(colorTween);
    if (auto& set = PlayerPanelServices::Current().setEdgeIconUpdate) set(nullptr);
    _farawayPlayerIcons.clear();
}

// Finishing the running tween first lets the new one start from the last reported value. Going
// from 100 to 50 to 20 of 100, the second tween runs from 0.25 to 0.1 even if the first was
// halfway.
void UI_PlayerPanel::OnUpdatePlayerHPEvent(int32_t currentHP, int32_t maxHP) {
    Complete(_hpBarTween);
    if (m_HpValue) m_HpValue->SetText(HpText(currentHP, maxHP));
    loom::ui::UILoader* bar = _view->m_HPBar;
    _hpBarTween = loom::tween::To([bar] { return bar->fillAmount; }, [bar](float v) { bar->fillAmount = v; },
                                  HalfFill(currentHP, maxHP), 1.0f)
                      .SetTarget(bar->tweenTarget());
}

// The event's DeltaTime is the length of the tween; 0 stands for the default of 0.333.
void UI_PlayerPanel::OnUpdatePlayerEnergyEvent(float currentEnergy, float maxEnergy, float deltaTime) {
    Complete(_energyBarTween);
    loom::ui::UILoader* bar = _view->m_EnergyBar;
    _energyBarTween =
        loom::tween::To([bar] { return bar->fillAmount; }, [bar](float v) { bar->fillAmount = v; },
                        HalfFill(currentEnergy, maxEnergy), deltaTime == 0.0f ? 0.333f : deltaTime)
            .SetTarget(bar->tweenTarget());
}

void UI_PlayerPanel::OnUpdatePlayerDepletedStateEvent(bool depleted) {
    // Sets the base colour at once, before the flash has made its first update.
    _view->m_EnergyBar->color = depleted ? kDepletedColor : kNormalEnergyColor;
    if (depleted)
        EnterEnergyDepletedState();
    else
        LeaveEnergyDepletedState();
}

void UI_PlayerPanel::EnterEnergyDepletedState() {
    // A second depleted report must not leave an earlier flash running unseen.
    Kill(colorTween);
    loom::ui::UILoader* bar = _view->m_EnergyBar;
    // The tween animates a shared copy of the colour, and OnUpdate writes it to the bar. The copy
    // lives as long as the tween's functions do. Each pass takes 0.25 and Yoyo runs it back, so
    // red to white to red takes 0.5, repeated without end because of the -1.
    auto color = std::make_shared<loom::Color>(kDepletedColor);
    colorTween = loom::tween::To<loom::Color>([color] { return *color; },
                                              [color](loom::Color c) { *color = c; }, kFlashEndColor, 0.25f)
                     .SetLoops(-1, loom::tween::LoopType::Yoyo)
                     .SetEase(loom::tween::Ease::Linear)
                     .OnUpdate([bar, color] { bar->color = *color; })
                     .SetTarget(bar->tweenTarget());
}

void UI_PlayerPanel::LeaveEnergyDepletedState() {
    _view->m_EnergyBar->color = kNormalEnergyColor;
    Kill(colorTween);
}

// While the large map is open the small one is hidden, and neither it nor the zoom buttons take
// touches; closing it restores all of them.
void UI_PlayerPanel::OnMiniMapToggleEvent(bool isMiniMapOpened) {
    _view->m_Minimap->m_MinimapHolder->SetVisible(!isMiniMapOpened);
    _view->m_Minimap->SetTouchable(!isMiniMapOpened);
    _view->m_ZoomInButton->SetTouchable(!isMiniMapOpened);
    _view->m_ZoomOutButton->SetTouchable(!isMiniMapOpened);
}

// Places each icon on a circle around the boundary's position, in the direction of its ally as
// seen from the local player. Only the direction counts, so near and far allies sit at the same
// radius.
void UI_PlayerPanel::OnUpdatePlayerMinimapEdgeIcons() {
    if (_farawayPlayerIcons.empty()) return;
    auto& s = PlayerPanelServices::Current();
    auto local = s.localPosition ? s.localPosition() : std::nullopt;
    // Without a local position there is no direction to point in, and the icons stay as they are.
    if (!local) return;
    loom::ui::UIObject* boundary = _view->m_FarAwayAllyMinimapBoundary;
    for (auto& icon : _farawayPlayerIcons) {
        bool visible = false;
        if (!icon->TryGetRenderer(visible) || !icon->agent().exists || !icon->agent().exists()) continue;
        // An ally whose avatar can be seen on the minimap needs no pointer.
        if (visible) {
            icon->view()->SetVisible(false);
            continue;
        }
        const loom::Vector2 a = icon->agent().position ? icon->agent().position() : loom::Vector2{};
        loom::Vector2 d{a.x - local->x, a.y - local->y};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // An ally standing on the local player has no direction; the zero vector avoids a division
        // by zero and puts the icon at the centre.
        d = length > 1e-5f ? loom::Vector2{d.x / length, d.y / length} : loom::Vector2{};
        const float w = boundary->width();
        // The radius is half the boundary's width. With an offset of (3, 4) the direction is (0.6,
        // 0.8); a boundary at (300, 150) and 200 wide puts the icon at (360, 70). y is subtracted
        // because it grows upwards in the world and downwards on the screen.
        icon->view()->SetXY(boundary->x() + d.x * w * 0.5f, boundary->y() - d.y * w * 0.5f);
        icon->view()->SetVisible(true);
    }
}

}  // namespace Quillmoor
