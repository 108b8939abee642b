/*
 * Gives slot-by-slot access to the store's five parallel arrays without indexing outside them.
 * Each method first checks the slot against Capacity(), then goes through a virtual accessor to
 * the array that the concrete store holds. Getters answer with a pair whose second member is true
 * on failure, so callers must test that flag before using the first. Setters return nothing, and a
 * rejected write shows only in the log.
 */
#include "combat/projectiles/ProjectileSpawnerStore.h"

#include "combat/projectiles/ProjectileBase.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Core::Projectiles {

// Valid slots run from 0 to length - 1. With length 16, slot 15 passes because 15 > 15 is false,
// while 16 logs "(16) > length - 1 (15)".
bool IsProjectileIndexValid(int projectileIndex, int length, const char* elementName) {
    if (projectileIndex < 0) {
        loom::Log::Error(loom::Format("ProjectileSpawnerStore.GetData.{0}: ProjectileIndex {1}!", elementName,
                                      projectileIndex));
        return false;
    }
    if (projectileIndex > length - 1) {
        loom::Log::Error(
            loom::Format("ProjectileSpawnerStore.GetData.{0}: ProjectileIndex ({1}) > length - 1 ({2})!",
                         elementName, projectileIndex, length - 1));
        return false;
    }
    return true;
}

// A bad slot yields a default-constructed record, which can't be told from a real one without the
// flag.
std::pair<ProjectileNetworkData, bool> ProjectileSpawnerStore::GetProjectileNetworkData(int slot) const {
    if (!IsIndexValid<ProjectileNetworkData>(slot, Capacity())) return {ProjectileNetworkData{}, true};
    return {Network_ProjectileData(slot), false};
}

void ProjectileSpawnerStore::SetProjectileNetworkData(int slot, const ProjectileNetworkData& data) {
    if (!IsIndexValid<ProjectileNetworkData>(slot, Capacity())) return;
    SetNetwork_ProjectileData(slot, data);
}

// The result is a copy, so a changed counter has to go back through
// Server_SetProjectileServerData.
std::pair<ProjectileServerData, bool> ProjectileSpawnerStore::Server_GetProjectileServerData(int slot) const {
    if (!IsIndexValid<ProjectileServerData>(slot, Capacity())) return {ProjectileServerData{}, true};
    return {ServerData()[slot], false};
}

void ProjectileSpawnerStore::Server_SetProjectileServerData(int slot, const ProjectileServerData& data) {
    if (!IsIndexValid<ProjectileServerData>(slot, Capacity())) return;
    Server_ProjectileServerData()[slot] = data;
}

std::pair<ProjectileLocalNetworkData, bool>
ProjectileSpawnerStore::LocalNetwork_GetProjectileLocalNetworkData(int slot) const {
    if (!IsIndexValid<ProjectileLocalNetworkData>(slot, Capacity()))
        return {ProjectileLocalNetworkData{}, true};
    return {LocalData()[slot], false};
}

// Takes the data by value and moves it in, so a caller that passes a temporary or a moved object
// avoids a copy.
void ProjectileSpawnerStore::LocalNetwork_SetProjectileLocalNetworkData(int slot,
                                                                        ProjectileLocalNetworkData data) {
    if (!IsIndexValid<ProjectileLocalNetworkData>(slot, Capacity())) return;
    LocalNetwork_ProjectileLocalNetworkData()[slot] = std::move(data);
}

std::pair<ProjectileBase*, bool> ProjectileSpawnerStore::Local_GetProjectileVisual(int slot) const {
    if (!IsIndexValid<ProjectileBase*>(slot, Capacity())) return {nullptr, true};
    return {Visuals()[slot].Get(), false};
}

// Only overwrites the handle. The visual that was in the slot isn't destroyed here, so the caller
// deals with it first.
void ProjectileSpawnerStore::Local_SetProjectileVisual(int slot, ProjectileBase* visual) {
    if (!IsIndexValid<ProjectileBase*>(slot, Capacity())) return;
    Local_VisibleProjectiles()[slot] = loom::Handle<ProjectileBase>(visual);
}

// Returning the shared_ptr by value lets the caller keep the list alive even if the slot is given
// another one meanwhile.
std::pair<std::shared_ptr<ProjectileActionDataList>, bool>
ProjectileSpawnerStore::Local_GetProjectileActionData(int slot) const {
    if (!IsIndexValid<std::shared_ptr<ProjectileActionDataList>>(slot, Capacity())) return {nullptr, true};
    return {ActionData()[slot], false};
}

void ProjectileSpawnerStore::Local_SetProjectileActionData(int slot,
                                                           std::shared_ptr<ProjectileActionDataList> list) {
    if (!IsIndexValid<std::shared_ptr<ProjectileActionDataList>>(slot, Capacity())) return;
    Local_ProjectileActionData()[slot] = std::move(list);
}

}  // namespace Quillmoor::Core::Projectiles
