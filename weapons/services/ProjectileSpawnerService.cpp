/*
 * Drives a fixed list of projectile spawners through spawn, tick and render, and forwards their
 * callbacks tagged with the spawner's position in the list. SetSpawners has to run before
 * InitializeOnSpawned, because that is where settings are copied and callbacks connected. The
 * networked index picks the current spawner from the same list, so list order must agree with
 * ESpawnerIndex.
 */
#include "weapons/services/ProjectileSpawnerService.h"

#include "agents/Agent.h"
#include "agents/Factions.h"
#include "core/util/CommonUtilities.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Weapons::Service {

using Core::Projectiles::ProjectileSpawner;

void ProjectileSpawnerService::SetSpawners(std::vector<ProjectileSpawner*> spawners) {
    _spawners.clear();
    for (ProjectileSpawner* spawner : spawners) _spawners.emplace_back(spawner);
}

void ProjectileSpawnerService::InitializeOnSpawned() {
    // Spawners are set after the component is added, so the check waits for the spawn.
    CommonUtilities::WarnIfTrue(gameObject(), _spawners.empty());
    // The loop runs by index because the callback captures it: the spawner at position 0 reports
    // as 0, the value of PrimaryWeapon. An empty handle is skipped but keeps its slot, so later
    // spawners don't shift.
    for (int i = 0; i < static_cast<int>(_spawners.size()); ++i) {
        ProjectileSpawner* spawner = _spawners[i].Get();
        if (!spawner) continue;
        // Settings go on first, so agent, faction member and hitboxes are already in place when
        // the spawner's OnSpawned runs.
        CopySettingsFromServiceToSpawner(*spawner);
        spawner->OnSpawned();
        spawner->Network_OnInvokeCallbackEvent.Connect(
            [this, i](const ProjectileSpawner::CallbackContext& context) {
                OnInvokeCallbackEvent(i, context);
            });
    }
}

void ProjectileSpawnerService::OnFixedUpdate() {
    for (const auto& spawner : _spawners) {
        if (spawner) spawner->OnFixedUpdate();
    }
}

void ProjectileSpawnerService::OnRender() {
    for (const auto& spawner : _spawners) {
        if (spawner) spawner->OnRender();
    }
}

void ProjectileSpawnerService::CopySettingsFromServiceToSpawner(ProjectileSpawner& spawner) const {
    spawner.SetAgent(_agent.Get());
    spawner.SetFactionMember(_factionMember.Get());
    spawner.SetHitboxCallbacksList(_hitboxCallbacksList);
}

ProjectileSpawner* ProjectileSpawnerService::GetCurrentSpawner() const {
    // The inner cast reads the byte out of its networked wrapper; the outer one widens it for the
    // bounds check in GetByIndex.
    return GetByIndex(static_cast<int>(static_cast<uint8_t>(_network_currentSpawnerIndex)));
}

// Null has two causes: an index outside the list, which is logged, and an empty handle at a valid
// index, which is not.
ProjectileSpawner* ProjectileSpawnerService::GetByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(_spawners.size())) {
        loom::Log::Error(loom::Format(
            "ProjectileSpawnerService: Spawner with index {0} does not exist! Returning null...", index));
        return nullptr;
    }
    return _spawners[index].Get();
}

void ProjectileSpawnerService::OnInvokeCallbackEvent(
    int index, const ProjectileSpawner::CallbackContext& context) const {
    // The handler is fetched for each event, so a replaced one takes effect at the next callback.
    _externalDependencies.Network_OnInvokeCallbackEvent()(index, context);
}

}  // namespace Quillmoor::Weapons::Service
