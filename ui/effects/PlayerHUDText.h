#pragma once
// World-space presentation around the player's cat: short status texts
// stacked above a player, each shown until a simulation tick; the assets that
// decide when a status shows (the energy-depleted warning); an arrow at the
// local player's feet that points at the objective; and a group switch.

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/HudEvents.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/widgets/Text.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

enum class HUDStatusKey : int32_t { NONE = 0, StatusHUD_EnterEnergyDepletedState = 1 };
// A status's name, which is also its text's key in "GeneralAttributeLocalization".
std::string ToString(HUDStatusKey key);

class PlayerHUDText;

// One shown status.
class HUDStatusData {
public:
    std::string StatusName;
    int32_t DurationInSecond = 0;
    loom::Handle<loom::GameObject> Object;
    loom::Handle<loom::render::Text> TextCompoent;
    int32_t ExpireTick = 0;

    // A repeat flashes the text white to red and shakes it sideways.
    void SetAlreadyExistAnimation();
    void Kill();

private:
    loom::tween::Tween _colorTween, _shakeTween;
    loom::Vector3 _textComponentOriginalPosition{1, 0, 0};  // (1, 0, 0): not captured yet
};

class StatusHUDSO {
public:
    static constexpr int32_t DefaultStatusDurationInSecond = 2;
    virtual ~StatusHUDSO() = default;
    virtual void OnPlayerHUDSpawned(TokenList& tokenList, PlayerHUDText& playerHUDTextInstance) {
        (void)tokenList;
        (void)playerHUDTextInstance;
    }

    int32_t _statusDurationInSecond = 2;
    HUDStatusKey _hudStatusKey = HUDStatusKey::NONE;

protected:
    loom::Handle<PlayerHUDText> _playerHUDTextInstance;
};

// Shows the energy-depleted warning above the local player: on entering the
// state, and again on each attack-button release while it lasts.
class EnergyStatusHUD final : public StatusHUDSO {
public:
    EnergyStatusHUD() { _hudStatusKey = HUDStatusKey::StatusHUD_EnterEnergyDepletedState; }
    // Serves only the local player's text: every player's text spawns with
    // the same asset, and the events concern the local player alone.
    void OnPlayerHUDSpawned(TokenList& tokenList, PlayerHUDText& instance) override;
    PlayerHUDText* servedText() const { return _playerHUDTextInstance.Get(); }

private:
    void Enter();
    void Leave();
    bool _isCurrentlyEnterEnergyDepletedState = false;
};

class PlayerHUDText final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerHUDText)
    static constexpr int32_t kNoTick = INT32_MAX;

    loom::Handle<loom::GameObject> _hudTextLayout;
    loom::Handle<loom::GameObject> _hudText;  // the template text, copied per status
    std::vector<std::shared_ptr<StatusHUDSO>> _statusHudList;

    void AddHUDTextComponent(const std::string& status, int32_t duration);
    void ForceRemoveStatus(const std::string& statusName);

    const std::map<std::string, HUDStatusData>& statuses() const { return _statusOnDuration; }
    int32_t minUpdateTick() const { return _minUpdateTick; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;

private:
    int32_t ExpiryTick(int32_t duration) const;
    void Refresh(bool expireOnly);
    std::map<std::string, HUDStatusData> _statusOnDuration;
    TokenList _tokenList;
    int32_t _minUpdateTick = kNoTick;
};

// The arrow at the local player's feet, turned towards the objective after
// the frame's updates (never on the dedicated server, which draws nothing).
class ExtractionPortalIndicator final : public loom::Component {
public:
    LOOM_COMPONENT(ExtractionPortalIndicator)
    loom::Handle<loom::GameObject> _particleSystem;  // the arrow effect's object

    void SetPointTarget(loom::Transform* pointTarget);
    loom::Transform* pointTarget() const { return _pointTarget.Get(); }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Turn();
    TokenList _tokenList;
    loom::Handle<loom::Transform> _pointTarget;
};

class UIGroupDisplay final : public loom::Component {
public:
    LOOM_COMPONENT(UIGroupDisplay)
    void ToggleUIGroup(bool isActive) { gameObject()->SetActive(isActive); }
};

}  // namespace Quillmoor
