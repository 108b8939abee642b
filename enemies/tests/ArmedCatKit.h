#pragma once
// A cat of the mission's player template on one peer of the shipped content,
// armed as the server arms a player, and the blow it fires down its weapon
// controller's fire road: for tests of what a cat's blows reach.

#include <string>
#include <vector>

#include "ShippedContentKit.h"
#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "combat/buffs/Effects.h"
#include "combat/hits/HitReceivers.h"
#include "combat/projectiles/ProjectileSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/content/EnemyContent.h"
#include "net/NetworkTemplates.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/model/Weapon.h"
#include "weapons/model/WeaponFireEvent.h"

namespace Quillmoor::Enemies::testing {

// What a cat fights with when its mission loadout names no weapon.
inline constexpr uint16_t kStarterWeapon = Weapons::AgentWeaponController::FALLBACK_PRIMARY_WEAPON_ID;

struct ArmedCatFixture : ShippedContentFixture {
    // Starts the peer on the shipped content, loads `keys`, the starter
    // weapon's documents and the agent data, and installs what a mission's
    // player and enemies need.
    void StartShippedCatContent(const char* cacheName, std::vector<std::string> keys) {
        RegisterEnemyContentTypes();
        RegisterBuffAssetTypes();
        Agents::RegisterCharacterDataTypes();
        Weapons::RegisterWeaponDefinitionTypes();
        Core::Projectiles::RegisterProjectileAssetTypes();
        ASSERT_NO_FATAL_FAILURE(StartWithShippedContent(cacheName));
        for (const char* key :
             {"Data/AgentDataManager.json", "Data/Weapons/DefaultWeapon.json",
              "Data/Projectiles/DefaultWeaponProjectile.json",
              "Data/Weapons/Display/DefaultWeaponDisplay.json", "Data/Weapons/Sound/DefaultWeaponSound.json"})
            keys.emplace_back(key);
        std::vector<loom::content::AsyncOperation> loads;
        for (const std::string& key : keys) loads.push_back(content.LoadUntyped(key));
        Pump([&] { return AllDone(loads); });
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_NE(loads[i].AssetResult(), nullptr) << keys[i] << ": " << loads[i].ErrorMessage();
        auto settings = content.LoadAssetAsync<AgentDataManagerSettings>("Data/AgentDataManager.json");
        Pump([&] { return settings.IsDone(); });
        ASSERT_NE(settings.Result(), nullptr) << settings.ErrorMessage();
        agentData = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        agentData->ApplySettings(*settings.Result());
        ASSERT_NE(Weapons::BaseWeaponSO::Find(kStarterWeapon), nullptr) << "the starter weapon is shipped";
        Core::Projectiles::InstallPlayerHitboxReceivers();
        Weapons::InstallPlayerWeaponController();
        Agents::RegisterAgentTemplates();
        RegisterEnemyTemplates();
    }
    // The cat at `at`, standing, as a room's player is once its record arrived.
    void SpawnCat(loom::Vector3 at) {
        auto* object = peers[0].runner->Spawn(std::string(Agents::MissionPlayerTemplate), at,
                                              loom::Quaternion::identity(), peers[0].runner->localPlayer());
        ASSERT_NE(object, nullptr);
        cat = object->GetComponent<Agents::PlayerAgent>();
        weapons = object->GetComponent<Weapons::AgentWeaponController>();
        ASSERT_TRUE(cat && weapons);
        cat->PlayerHealth().InitHealth(500, 500);
        cat->SaveNetworkState();
    }
    // Arms the cat from a mission loadout whose primary is `loadout` (0:
    // none chosen), as the server does with a player's record; the weapon it
    // then holds.
    uint16_t Arm(uint16_t loadout) {
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(loadout, loadout ? 1 : 0);
        weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
        Frames(5);
        return weapons->Network_ActiveWeapon().BaseWeaponID();
    }
    void TearDown() override {
        Weapons::AgentWeaponController::WeaponPropertiesOf = nullptr;
        Agents::PlayerWeaponExtension = nullptr;
        Networking::TeamPlayerExtension = nullptr;
        in.reset();
        devices.reset();
    }

    void Frames(int count) {
        int frames = 0;
        Pump([&] { return ++frames > count; });
    }
    // One blow of the weapon the cat holds, aimed along `aim`: the shot it
    // fires on a press, sent down the controller's fire road, which places
    // it at the hand of the aim's quadrant; then the frames of the blow's life.
    bool Swing(loom::Vector2 aim) {
        const Core::Weapons::Weapon* held = weapons->ActiveWeaponModel();
        if (!held || !held->Properties()) return false;
        const Core::Weapons::IndexedProjectile shot = held->Properties()->GetDefaultProjectile();
        Core::Weapons::WeaponFireEvent blow;
        blow.Projectiles.push_back({shot.Index, shot.Projectile});
        const int32_t before = weapons->Network_FireCount();
        cat->GetComponent<Agents::AgentDirection>()->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(
            aim);
        weapons->Network_OnFireEvent(blow);
        Frames(30);
        return weapons->Network_FireCount() > before;
    }

    AgentDataManager* agentData = nullptr;
    Agents::PlayerAgent* cat = nullptr;
    Weapons::AgentWeaponController* weapons = nullptr;
};

}  // namespace Quillmoor::Enemies::testing
