#pragma once
// A booted phone's way from the shipped social hub into a mission's round,
// as a finger takes it: the top bar's mission button opens the selection,
// the mission's marker, Play, and the loadout's play button. Shared by the
// boot tests that play a mission against a loopback or a started backend.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewManager.h"
#include "missions/EnemyGenerator.h"
#include "missions/NetGameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/widgets/Button.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UIRoot.h"
#include "social/hub/SocialHubManager.h"
#include "ui/markers/MissionSelection.h"

namespace Quillmoor::test {

using Pumping = std::function<bool(const std::function<bool()>& done, int frames)>;

inline IViewLogic* OpenView(EViewLogicID id) {
    auto* views = UIService::viewManager();
    return views ? views->GetViewLogic(id) : nullptr;
}

// A child of `from` named `name`, at any depth.
inline loom::ui::UIObject* FindNamed(loom::ui::UIObject* from, const std::string& name) {
    if (!from) return nullptr;
    if (from->name() == name) return from;
    if (auto* parent = dynamic_cast<loom::ui::UIComponent*>(from))
        for (int i = 0; i < parent->numChildren(); ++i)
            if (auto* found = FindNamed(parent->GetChildAt(i), name)) return found;
    return nullptr;
}

// Clicks the first object of that name on the stage, as a finger would.
inline bool ClickNamed(const std::string& name) {
    loom::ui::UIObject* button = FindNamed(loom::ui::UIRoot::inst(), name);
    if (!button) return false;
    loom::ui::EventContext click;
    button->onClick.Call(click);
    return true;
}

// The living enemies of the active scene's round.
inline std::vector<Agents::CharacterAgent*> LivingEnemies(loom::Engine& engine) {
    std::vector<Agents::CharacterAgent*> out;
    loom::Scene* scene = engine.scenes().GetActiveScene();
    if (!scene) return out;
    for (Agents::CharacterAgent* agent : scene->FindObjectsOfType<Agents::CharacterAgent>()) {
        if (!agent->runner() || !agent->FactionMember() || !agent->FactionMember()->IsHostileToPlayers())
            continue;
        Agents::IHealth* health = agent->GetHealth();
        if (health && !health->IsDead() && health->IsDamageable()) out.push_back(agent);
    }
    return out;
}

// A hit no character survives.
inline Core::Projectiles::DamageActionData Lethal() {
    Core::Projectiles::DamageActionData hit;
    hit.FinalPotency = 100000;
    hit.FinalDamageMultiplier = 1.0f;
    hit.WeaponDamageType = Core::Projectiles::EWeaponDamageType::Bullet;
    return hit;
}

// From the booted hub into the round of mission `id`; returns once the
// round has built its map and started its waves.
inline void StartMission(loom::Engine& engine, const Pumping& pump, const std::string& id) {
    auto active = [&] { return engine.scenes().GetActiveScene(); };
    auto in = [&](const char* name) { return active() && active()->name() == name; };
    ASSERT_TRUE(pump(
        [&] {
            auto* scene = active();
            auto* manager = scene ? scene->FindFirstObjectOfType<SocialHubManager>() : nullptr;
            return in("SocialHubScene") && manager && manager->isStarted();
        },
        3000))
        << "the hub";
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    auto* mission = driver.Find("HomeSpaceView_Mobile/TopBar/Mission/TouchAreaButton");
    ASSERT_NE(mission, nullptr) << driver.Dump();
    loom::ui::EventContext click;
    mission->onClick.Call(click);
    ASSERT_TRUE(pump([&] { return OpenView(EViewLogicID::MissionSelection) != nullptr; }, 600))
        << driver.Dump();
    // The selection opens on the planet of the last mission cleared; the
    // other planet's markers stand behind the previous or next map.
    auto shown = [&](const std::string& which) -> MissionSelectionComponent* {
        for (auto* m : active()->FindObjectsOfType<MissionSelectionComponent>())
            if (m->gameObject()->activeInHierarchy() && (which.empty() || m->missionID == which)) return m;
        return nullptr;
    };
    ASSERT_TRUE(pump([&] { return shown("") != nullptr; }, 600)) << "a planet of markers";
    if (!shown(id)) {
        ASSERT_TRUE(ClickNamed(id.rfind("1-", 0) == 0 ? "PreviousMapButton" : "NextMapButton"))
            << driver.Dump();
    }
    MissionSelectionComponent* marker = nullptr;
    ASSERT_TRUE(pump([&] { return (marker = shown(id)) != nullptr; }, 600)) << "the marker of " << id;
    ASSERT_NE(marker->Button(), nullptr);
    ASSERT_TRUE(marker->Button()->Click()) << "the marker of " << id << " is open";
    pump([] { return false; }, 30);
    ASSERT_TRUE(ClickNamed("StartButton")) << driver.Dump();
    // The loadout's panel comes with its own interface package.
    ASSERT_TRUE(pump(
        [&] {
            return OpenView(EViewLogicID::EquipWeaponPanel) != nullptr &&
                   FindNamed(loom::ui::UIRoot::inst(), "PlayButton");
        },
        1200))
        << driver.Dump();
    ASSERT_TRUE(ClickNamed("PlayButton")) << driver.Dump();
    auto round = [] { return Missions::NetGameManager::Instance(); };
    ASSERT_TRUE(pump([&] { return in("GameScene") && round() != nullptr; }, 3000)) << "the mission scene";
    ASSERT_TRUE(pump(
        [&] {
            return round() && round()->RemainingStages() == 0 && Missions::EnemyGenerator::Instance() &&
                   Missions::EnemyGenerator::Instance()->server_waveRuntimeData;
        },
        60 * 90))
        << "the round of " << id << " builds and starts its waves";
}

}  // namespace Quillmoor::test
