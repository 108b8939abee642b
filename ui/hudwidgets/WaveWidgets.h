#pragma once
// The round's progress on the mission screen: the wave bar (the countdown to
// the next normal wave and the wave number out of the waves without the boss)
// and the wave action panel (the roguelike experience bar and the pages on
// which the player picks a buff or a weapon), with its buff cards.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/HudEvents.h"
#include "generated/ui/Game.h"
#include "platform/engine/Signal.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

namespace Maps {
class WaveSO;
}

class UI_EnemyWaveBar {
public:
    explicit UI_EnemyWaveBar(Game::UI_EnemyWaveBar* view) : _view(view) {}
    static std::shared_ptr<UI_EnemyWaveBar> Of(loom::ui::UIObject* part);

    // Follows the wave generator's callbacks until Reset, which must run
    // before the bar goes: the callbacks are the device's.
    void Init();
    void Reset();

    void OnWaveSetupCallback(Maps::WaveSO* waveSO);
    void OnWaveIndexChangedCallback(int32_t waveIndex);
    void OnNextWaveStartCallback(int32_t totalTick);
    void OnTickRemainsUntilNextWaveCallback(int32_t remainTick);
    void OnNormalWaveFinishedCallback();

    Game::UI_EnemyWaveBar* view() const { return _view; }

private:
    Game::UI_EnemyWaveBar* _view;
    int32_t _totalWaveWithoutBoss = 0;
    std::vector<std::function<void()>> _disconnect;
};

// One card of a buff offer.
class UI_BuffOption {
public:
    explicit UI_BuffOption(Game::UI_BuffOption* view) : _view(view) {}
    static std::shared_ptr<UI_BuffOption> Of(loom::ui::UIObject* part);
    void Init(const UI_BuffOptionProps& props);
    void Reset();
    Game::UI_BuffOption* view() const { return _view; }

private:
    Game::UI_BuffOption* _view;
    std::optional<loom::tween::Tween> _tween1, _tween2;
};

class UI_WaveActionPanel {
public:
    explicit UI_WaveActionPanel(Game::UI_WaveActionPanel* view) : _view(view) {}
    static std::shared_ptr<UI_WaveActionPanel> Of(loom::ui::UIObject* part);

    void Init(TokenList& tokenList, IMessageHub* messageHub, bool hasRoguelikeManager);
    void Reset();

    void OnShowBuffOptionsEvent(const ShowBuffOptionsEvent& e);
    void BuffOptionButtonOnClick(const std::function<void(uint8_t)>& callback, uint8_t buffID);
    void OnHideBuffOptionsEvent();
    void OnUpdateRoguelikeExpUIEvent(int32_t nextLevelExp, int32_t currentExp, int32_t level);

    Game::UI_WaveActionPanel* view() const { return _view; }
    int32_t upgradeCount() const { return _upgradeCount; }

private:
    Game::UI_WaveActionPanel* _view;
    IMessageHub* _hub = nullptr;
    int32_t _upgradeCount = 0;
    bool _hasRoguelikeManager = false;
    // One pick per offer: cleared by the first click, set by the next offer.
    bool _offerOpen = false;
};

}  // namespace Quillmoor
