#pragma once
// The campaign chapters' own HUD pieces, loaded by the game screen from the
// quest id ("camp003" → Campaign003 of the package "Campaign"): they only
// listen to what the chapters' scripts publish and show it. The health bar is
// shared with the tower-defence HUD.
//
// Each class is the hand-written half of its generated binding class and is
// registered as the class of its package item (`RegisterCampaignHuds`).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/hub/events/CampaignHudEvents.h"
#include "generated/ui/Campaign.h"
#include "platform/tween/Tween.h"
#include "ui/hud/GameViewLogic.h"

namespace Quillmoor {

// currentHealth / maxHealth × 100 in single precision, half to even; 0 for a
// maximum of 0 or less.
int32_t HealthPercent(int32_t maxHealth, int32_t currentHealth);

class UI_HpBar final : public Campaign::UI_HpBar {
public:
    std::string TowerID;

    void Init(std::string towerID);
    void Reset();
    void Update(int32_t maxHealth, int32_t currentHealth, std::function<void()> onTweenStart);

    loom::ui::UIGraph* bar() const { return _bar; }
    bool isFlashing() const { return _damagedTween.IsActive(); }

private:
    void DrawFull();
    void StartDamageFlash(int32_t percent, std::function<void()> onTweenStart);

    loom::tween::Tween _damagedTween;
    loom::ui::UIGraph* _bar = nullptr;
};

class UI_Campaign002DrillCountdown final : public Campaign::UI_Campaign002DrillCountdown {
public:
    int32_t DrillId = 0;
    void OnSpawned(int32_t drillId, float selfDestructDuration);
    void OnDestroyed();

private:
    loom::tween::Tween _progress;
};

class UI_Campaign001 final : public Campaign::UI_Campaign001, public IQuestView {
public:
    void Init(TokenList& tokens, IMessageHub* hub) override;
};

class UI_Campaign002 final : public Campaign::UI_Campaign002, public IQuestView {
public:
    void Init(TokenList& tokens, IMessageHub* hub) override;

private:
    void OnBeforeEnd(const Camp002_BeforeEndCampaignEvent& e);
};

class UI_Campaign003 final : public Campaign::UI_Campaign003, public IQuestView {
public:
    void Init(TokenList& tokens, IMessageHub* hub) override;
    void OnRemove() override;

private:
    void Show(bool shown);
    void OnOrbDamaged(const Camp003_OnOrbDamaged& e);
    void RestartDamageNote();

    loom::tween::Tween _note;
};

class UI_Campaign004 final : public Campaign::UI_Campaign004, public IQuestView {
public:
    void Init(TokenList& tokens, IMessageHub* hub) override;

private:
    void ResetView();
    void OnMissionStart(std::function<void()> onCompleted);
};

// Makes the classes above the classes of their package items.
void RegisterCampaignHuds();

}  // namespace Quillmoor
