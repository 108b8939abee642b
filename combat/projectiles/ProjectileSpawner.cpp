/*
 * Fires projectiles into a ring of networked records, advances them each tick and keeps pooled
 * visuals in step with them each frame. A spawn writes its record to slot count modulo ring length
 * and then raises the count; the tick reads a record, lets its template change the copy and writes
 * it back. Rendering compares the networked count with the number already shown, removing visuals
 * for shots that were rolled back and making those still missing. A record names its template by
 * list position, so peers need the same templates in the same order. Firing, the tick and
 * rendering depend on the context built in OnSpawned.
 */
#include "combat/projectiles/ProjectileSpawner.h"

#include "combat/projectiles/SpawnerCallbackActionData.h"

#include <stdexcept>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Factions.h"
#include "agents/player/PlayerManager.h"
#include "core/net/RenderUtilities.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "core/settings/ApplicationSettings.h"
#include "core/util/CommonUtilities.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

namespace {

// Lets callers loop without a null check. The result refers into the list and does not keep it
// alive, so the caller must hold the shared pointer for as long as it uses the reference.
const ProjectileActionDataList& Items(const std::shared_ptr<ProjectileActionDataList>& list) {
    static const ProjectileActionDataList empty;
    return list ? *list : empty;
}

std::string NameOf(const ProjectileBase* prefab) {
    return prefab && prefab->gameObject() ? prefab->gameObject()->name() : std::string("null");
}

}  // namespace

// The bool means that nothing was found, so {nullptr, true} is the miss. Only player agents are
// searched: an id that belongs to some other object is reported as none.
std::pair<Agents::Agent*, bool> ProjectileContext::TryGetAgent() const {
    for (const auto& agent : Agents::AgentManager::PlayerAgentList()) {
        if (agent && agent->object() && agent->object()->id() == Id) return {agent.Get(), false};
    }
    return {nullptr, true};
}

// The agent is null exactly when isNone is true, so the flag has to be tested before the agent is
// used.
loom::net::PlayerRef ProjectileContext::GetInputAuthority() const {
    auto [agent, isNone] = TryGetAgent();
    return isNone ? loom::net::PlayerRef::None() : agent->inputAuthority();
}

// The faction is asked for through the spawner at each call, so the answer follows a faction that
// changes while the projectile flies.
Agents::Faction* ProjectileContext::Faction() const {
    return Spawner ? Spawner->GetFaction() : nullptr;
}

IAttackStatGetter* ProjectileContext::AttackStat() const {
    return Spawner ? Spawner->AttackStatGetter() : nullptr;
}

// Stands in until a real getter is set, so damage code finds an object and not null. It warns at
// each call, which makes a forgotten set-up visible in the log.
float ProjectileSpawner::DefaultAttackStatGetter::GetAttackStat(EAttribute) const {
    loom::Log::Warning(
        "ProjectileSpawner: Using default attack stat getter! Make sure to set the correct attack stat "
        "getter for "
        "damage calculation! Returning 0 as fallback...");
    return 0.0f;
}

Agents::Faction* ProjectileSpawner::GetFaction() {
    return _factionMember ? _factionMember->GetFaction() : nullptr;
}

std::string ProjectileSpawner::ObjectPath() const {
    return CommonUtilities::GetParentGameObjectNameRecursively(gameObject());
}

// ---- set-up ----

void ProjectileSpawner::Local_AddProjectilePrefab(ProjectileBase* projectilePrefab) {
    // The position taken here is the PrefabId that travels in records; adding templates in another
    // order on one peer would make it show and simulate the wrong ones.
    _projectilePrefabs.push_back(projectilePrefab);
    Local_CacheProjectilePrefabActions(projectilePrefab);
}

// List and cache are emptied together because the cache is keyed by the listed pointers. Records
// still flying keep their old PrefabId; the range checks in the tick and the frame report and skip
// them while the list is too short.
void ProjectileSpawner::Local_ClearProjectilePrefabs() {
    _projectilePrefabs.clear();
    _local_projectilePrefabActionsCache.clear();
}

void ProjectileSpawner::Local_PreCacheProjectileVisuals(int amountPerProjectile) {
    ObjectCache* cache = Global::ObjectCache();
    if (!cache) return;
    for (ProjectileBase* prefab : _projectilePrefabs) {
        if (prefab) cache->Prepare(prefab, amountPerProjectile);
    }
}

// Tries the same pointer first, then the same object name, which also accepts another instance of
// a listed template. The first match wins in both passes, so of two templates with one name, a
// name search finds the earlier.
bool ProjectileSpawner::TryGetPrefabIndex(const ProjectileBase* projectilePrefab, int& prefabIndex) const {
    for (size_t i = 0; i < _projectilePrefabs.size(); ++i) {
        if (_projectilePrefabs[i] == projectilePrefab) {
            prefabIndex = static_cast<int>(i);
            return true;
        }
    }
    const std::string name = NameOf(projectilePrefab);
    // NameOf gives the text "null" for a missing prefab, so without this check a null argument
    // could match a template that has no game object.
    if (projectilePrefab) {
        for (size_t i = 0; i < _projectilePrefabs.size(); ++i) {
            if (_projectilePrefabs[i] && NameOf(_projectilePrefabs[i]) == name) {
                prefabIndex = static_cast<int>(i);
                return true;
            }
        }
    }
    // After both passes fail, the registered names are logged along with the wanted one, so that a
    // misspelt or unlisted template can be told from the log.
    prefabIndex = -1;
    const std::string shown = projectilePrefab ? name + " (" + projectilePrefab->TypeName() + ")" : "null";
    Logger::LogError(loom::Format(
        "Projectile {0} not found even by name. Add it in ProjectileSpawner prefab array.", shown));
    Logger::LogError("Current prefab array:", gameObject());
    for (ProjectileBase* prefab : _projectilePrefabs) {
        Logger::LogError("Prefab Name: " + NameOf(prefab), prefab ? prefab->gameObject() : nullptr);
    }
    return false;
}

void ProjectileSpawner::Local_CacheProjectilePrefabActions(ProjectileBase* projectilePrefab) {
    if (!projectilePrefab) {
        Logger::LogError(ObjectPath() + ".ProjectileSpawner: prefab null! Unable to cache actions!",
                         gameObject());
        return;
    }
    // Asking the template for its actions once spares doing so at each shot. Assignment replaces
    // an older entry, so caching a template again refreshes it.
    _local_projectilePrefabActionsCache[projectilePrefab] = projectilePrefab->GetActions();
}

// ---- lifecycle ----

void ProjectileSpawner::OnSpawned() {
    // A character's spawner fires for the faction of the object it sits on;
    // a template that did not hand one over, or a service that hands it over
    // only after this spawn, would leave its shots and blows faction-less, and
    // hits judge hostility by the shot's faction.
    if (!_factionMember) _factionMember = GetComponent<Agents::FactionMember>();
    CommonUtilities::WarnIfNull(gameObject(), _factionMember.Get(), "FactionMember");
    CommonUtilities::WarnIfNull(gameObject(), _store.Get(), "ProjectileSpawnerStore");
    // Both flags are read once here; firing and the server step of the tick use these copies.
    _local_hasStateAuthority = HasStateAuthority();
    _local_isProxy = IsProxy();
    // A peer that joins late makes no visuals for older projectiles.
    _local_visibleProjectileCount = _network_projectileCount;
    // The agent's object id comes first because TryGetAgent looks for that id; the spawner's own
    // object id is used when there is no agent, and 0 when there is neither.
    const uint32_t id =
        _agent && _agent->object() ? _agent->object()->id() : (object() ? object()->id() : 0u);
    // The context points back to this spawner and is reused by every shot, tick and frame, so what
    // it holds, FloatTick above all, is valid just for the call in progress.
    _local_projectileContext = std::make_unique<ProjectileContext>(runner(), id, this);
    // Rebuilt from the list, so templates added before the spawn are covered and entries for
    // templates no longer listed disappear.
    _local_projectilePrefabActionsCache.clear();
    for (ProjectileBase* prefab : _projectilePrefabs) Local_CacheProjectilePrefabActions(prefab);
    _local_attackStatGetter = std::make_shared<DefaultAttackStatGetter>();
    if (_local_hasStateAuthority) Server_OnSpawned();
}

void ProjectileSpawner::Server_OnSpawned() {
    // A new GUID is random. Only the state authority draws it, since peers drawing their own would
    // each get a different value.
    _network_instanceGuid = loom::Guid::NewGuid();
}

void ProjectileSpawner::Despawned(loom::net::NetworkRunner&, bool) {
    // Takes the visuals off the slots while the store and the context can still be used.
    Local_DiscardAllProjectileVisuals();
}

// ---- firing ----

int ProjectileSpawner::Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition) {
    // The shorter overloads all lead to the one with direction and parameters. A zero direction
    // stands for none given.
    return Network_SpawnProjectile(projectilePrefab, firePosition, loom::Vector3::zero(), FireParameters{});
}

int ProjectileSpawner::Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition,
                                               const FireParameters& parameters) {
    return Network_SpawnProjectile(projectilePrefab, firePosition, loom::Vector3::zero(), parameters);
}

int ProjectileSpawner::Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition,
                                               loom::Vector3 fireDirection) {
    return Network_SpawnProjectile(projectilePrefab, firePosition, fireDirection, FireParameters{});
}

int ProjectileSpawner::Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition,
                                               loom::Vector3 fireDirection,
                                               const FireParameters& parameters) {
    // Checked before the template is asked for its fire data, which would dereference null.
    if (!projectilePrefab) {
        Logger::LogError(ObjectPath() + ".ProjectileSpawner: prefab null! Unable to spawn projectile!",
                         gameObject());
        return -1;
    }
    // Records promise a direction of unit length or zero. (3, 4, 0) becomes (0.6, 0.8, 0), while a
    // length of 0.00001 or less counts as no direction, which avoids dividing by almost nothing.
    fireDirection = fireDirection.magnitude() > 1e-5f ? fireDirection.normalized() : loom::Vector3::zero();
    ProjectileNetworkData data =
        projectilePrefab->Network_GetFireData(runner(), firePosition, fireDirection, parameters);
    return Network_SpawnProjectile(projectilePrefab, data);
}

// All overloads end here. The result is the slot, or -1 when nothing was spawned; each of those
// exits comes before the count, the slot or its companions are touched, so a refused shot leaves
// no trace in the ring.
int ProjectileSpawner::Network_SpawnProjectile(ProjectileBase* projectilePrefabToSpawn,
                                               ProjectileNetworkData networkData) {
    // A proxy fires only when prediction is allowed for it; otherwise it waits for the record to
    // arrive.
    if (_local_isProxy && !_local_allowProxyPrediction) return -1;
    int prefabIndex = -1;
    if (!TryGetPrefabIndex(projectilePrefabToSpawn, prefabIndex)) return -1;
    // The record keeps the index in one byte: a later template would be read
    // back as another's.
    if (prefabIndex > ProjectileNetworkData::kMaxPrefabIndex) {
        Logger::LogError(
            loom::Format("{0}.ProjectileSpawner: Template index {1} of {2} does not fit the projectile "
                         "record (at most 256 templates)! Projectile not spawned.",
                         ObjectPath(), prefabIndex, NameOf(projectilePrefabToSpawn)),
            gameObject());
        return -1;
    }
    ProjectileSpawnerStore* store = _store.Get();
    if (!store || !_local_projectileContext || !runner()) {
        Logger::LogError(
            ObjectPath() + ".ProjectileSpawner: not spawned or no store! Unable to spawn projectile!",
            gameObject());
        return -1;
    }
    // Taken from the list again, since a match by name may have found another instance than the
    // one passed in, and the action cache knows just the listed pointers.
    ProjectileBase* prefab = _projectilePrefabs[prefabIndex];
    // The count before the increase serves as both ordinal and source of the slot. With 32 slots,
    // count 35 gives slot 3, the place that ordinal 3 held before.
    const int32_t count = _network_projectileCount;
    networkData.InitializeOnSpawn(static_cast<uint8_t>(prefabIndex), runner()->tick(), count);
    const int slot = count % store->GetProjectileNetworkLength();
    auto [current, unreadable] = store->GetProjectileNetworkData(slot);
    if (unreadable) return -1;
    // A live record about to be overwritten ends here: its partners of the
    // on-finish callbacks (a dash's end, a buff's removal) must still run.
    if (current.IsActive() && !current.IsFinished()) Network_InvokeFinishCallbacks(slot, current);
    // The older shot is replaced either way; the setting decides only whether that is logged.
    if (current.IsActive() && !current.IsFinished() && _warnIfExceedLimit) {
        Logger::LogError(
            ObjectPath() + ".ProjectileSpawner: No space for another projectile " +
                NameOf(projectilePrefabToSpawn) +
                " - projectile buffer should be increased or projectile lives too long. Consider "
                "decreasing the MaxTime of this projectile if expected to spawn in large amounts.",
            gameObject());
    }
    ProjectileContext& context = *_local_projectileContext;
    ProjectileLocalNetworkData& local = store->LocalNetworkDataAt(slot);
    // The overlap queries need the tick, ordinal and template index, so they run after the record
    // is initialised and before the actions are built.
    local.InitializeOnSpawn(*prefab, context, networkData);
    auto list = Local_OverwriteProjectileActionDataOnSpawn(prefab, slot, networkData);
    // Written after the template has had the record by reference twice, so changes made in either
    // call are stored as well.
    store->SetProjectileNetworkData(slot, networkData);
    // Raised once the record is in its slot, because rendering takes every ordinal below the count
    // as ready to be shown.
    _network_projectileCount = count + 1;
    if (_local_hasStateAuthority) Server_InitializeLocalServerData(prefab, slot);
    // Comes last, when the slot is complete and the count has moved on: an action that fires again
    // from this spawner in here gets the next slot and does not overwrite this one.
    prefab->Network_OnLateSpawned(context, networkData, local, Items(list));
    return slot;
}

// Without this the effect count of the slot's previous projectile would carry over to the new one.
void ProjectileSpawner::Server_InitializeLocalServerData(ProjectileBase*, int projectileIndex) {
    if (!_store) return;
    ProjectileServerData server;
    server.InitializeOnSpawn();
    _store->Server_SetProjectileServerData(projectileIndex, server);
}

// Builds the action data for a record and stores it in the slot, replacing what was there. Besides
// the spawn, the tick uses it when a slot has no list, and rendering uses it for shots this peer
// has not shown yet.
std::shared_ptr<ProjectileActionDataList> ProjectileSpawner::Local_OverwriteProjectileActionDataOnSpawn(
    ProjectileBase* projectilePrefab, int projectileIndex, ProjectileNetworkData& networkData) {
    // Static because a reference to it may be used below. A template missing from the cache is
    // logged and then handled as one without actions, so the projectile still flies.
    static const std::vector<ProjectileAction*> none;
    auto cached = _local_projectilePrefabActionsCache.find(projectilePrefab);
    if (cached == _local_projectilePrefabActionsCache.end()) {
        Logger::LogError("ProjectileSpawner.SpawnProjectile(): Cached actions null for projectile " +
                             NameOf(projectilePrefab) + "!",
                         gameObject());
    }
    const auto& actions = cached == _local_projectilePrefabActionsCache.end() ? none : cached->second;
    auto list = projectilePrefab->Local_GetActionDataList(*_local_projectileContext, networkData, actions);
    _store->Local_SetProjectileActionData(projectileIndex, list);
    return list;
}

void ProjectileSpawner::Network_InvokeCallback(const CallbackContext& context) {
    Network_OnInvokeCallbackEvent(context);
}

void ProjectileSpawner::Network_SetAllProjectilesAsInactive() {
    if (!_store) return;
    for (int slot = 0; slot < _store->GetProjectileNetworkLength(); ++slot) {
        ProjectileNetworkData data = _store->ReadRecord(slot);
        // Projectiles in flight get their finish callbacks while the record still reads as active;
        // those already finished do not get them again.
        if (data.IsActive() && !data.IsFinished()) Network_InvokeFinishCallbacks(slot, data);
        data.SetIsActive(false);
        _store->WriteRecord(slot, data);
    }
}

// Runs just the callbacks marked for the finish and leaves the record alone; changing or replacing
// it is up to the caller.
void ProjectileSpawner::Network_InvokeFinishCallbacks(int slot, const ProjectileNetworkData& data) {
    if (!_store || !_local_projectileContext) return;
    // Holding the shared pointer keeps the list alive through the loop, even if a callback fires
    // again and the slot receives another list.
    std::shared_ptr<ProjectileActionDataList> list = _store->ActionDataAt(slot);
    for (const auto& action : Items(list)) {
        // Most kinds of action need not implement this interface; the cast gives null for those,
        // and for a null entry, and they are passed over.
        auto* callback = dynamic_cast<ISpawnerCallbackActionData*>(action.get());
        if (callback && callback->IsInvokeOnFinish()) {
            callback->Network_InvokeCallbackOnSpawner(*_local_projectileContext, data);
        }
    }
}

bool ProjectileSpawner::ContainsHitbox(const HitboxCallbacks* hitboxCallbacks) const {
    for (const HitboxCallbacks* own : _hitboxCallbacksList) {
        if (own == hitboxCallbacks) return true;
    }
    return false;
}

void ProjectileSpawner::Local_PostSoundEvent(const std::string& eventName) {
    if (eventName.empty()) return;
    Agents::Agent* agent = _agent.Get();
    if (!agent) {
        // A spawner without an agent borrows the local player's for the sound. With no player
        // manager or no local player the event is dropped silently.
        auto* players = Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance() : nullptr;
        agent = players ? players->LocalPlayer.Get() : nullptr;
    }
    if (agent) agent->Local_PostSoundEvent(eventName);
}

// ---- the tick ----

void ProjectileSpawner::OnFixedUpdate() {
    // Proxies do not simulate; their records come from the network.
    if (!runner() || !object() || IsProxy()) return;
    if (!_local_projectileContext) {
        Logger::LogException(
            std::runtime_error("ProjectileSpawner.OnFixedUpdate: _local_projectilContext == null!"),
            ELogCategory::NoCategory);
        return;
    }
    ProjectileSpawnerStore* store = _store.Get();
    if (!store) return;
    ProjectileContext& context = *_local_projectileContext;
    // Simulation uses whole ticks. OnRender sets the same field to a fractional tick, so it has to
    // be set anew before templates read it.
    context.FloatTick = static_cast<float>(runner()->tick());
    const int prefabCount = static_cast<int>(_projectilePrefabs.size());
    const int length = store->GetProjectileNetworkLength();
    for (int slot = 0; slot < length; ++slot) {
        // A working copy: the template's steps change it, and nothing reaches the store until the
        // write at the end of the loop body.
        ProjectileNetworkData data = store->ReadRecord(slot);
        if (!data.IsActive() || data.IsFinished()) continue;
        // The index was written against the firing peer's list and may lie beyond the end of a
        // shorter one here.
        if (data.PrefabId >= prefabCount) {
            Logger::LogError(
                loom::Format("ProjectileSpawner.Network_UpdateProjectileNetworkData: Invalid PrefabId "
                             "({0})! [Debug Info] Prefab List Count: {1}",
                             static_cast<int>(data.PrefabId), prefabCount));
            continue;
        }
        ProjectileBase* prefab = _projectilePrefabs[data.PrefabId];
        std::shared_ptr<ProjectileActionDataList> list = store->ActionDataAt(slot);
        if (!list) {
            Logger::LogError(
                "ProjectileSpawner.Network_UpdateProjectileNetworkData: projectile " + NameOf(prefab) +
                " actionDataList == null detected! This should not happen. An error may have occured "
                "during projectile spawn. Initializing actionDataList as fallback...");
            // The rebuilt list is also stored in the slot, so the error is not repeated on the
            // next tick.
            list = Local_OverwriteProjectileActionDataOnSpawn(prefab, slot, data);
        }
        prefab->Network_OnFixedUpdate(context, data, store->LocalNetworkDataAt(slot), Items(list));
        // The server step follows the shared step and gets the same copy, so it sees this tick's
        // movement and its own changes are written along with it.
        if (_local_hasStateAuthority) {
            prefab->Server_OnFixedUpdate(context, data, store->ServerDataAt(slot), Items(list));
        }
        store->WriteRecord(slot, data);
    }
}

// ---- the frame ----

void ProjectileSpawner::OnRender() {
    // Servers show nothing, so they keep no visuals and skip the work on them.
    if (!runner() || runner()->gameMode() == loom::net::GameMode::Server ||
        Settings::ApplicationSettings::IsDedicatedServer())
        return;
    if (!_local_projectileContext) {
        // Visuals need the context; nothing is drawn until the spawner has spawned.
        Logger::LogException(
            std::runtime_error(
                "ProjectileSpawner.Local_UpdateProjectileContext: _local_projectilContext == null!"),
            ELogCategory::NoCategory);
        return;
    }
    if (!_store) return;
    Local_UpdateProjectileContext();
    // The order matters. Rolled-back shots go first, since their slots may be needed by the
    // missing ones; new visuals are made before the update so that they are drawn in this same
    // frame.
    Local_DiscardUnconfirmedProjectiles();
    Local_SpawnMissingProjectiles();
    Local_UpdateVisibleProjectiles();
    // Set even when some ordinals got no visual, so a skipped projectile is not tried again in
    // each frame. After a rollback it also lowers the number, so a shot fired anew counts as
    // missing.
    _local_visibleProjectileCount = _network_projectileCount;
}

void ProjectileSpawner::Local_UpdateProjectileContext() {
    if (object())
        _local_projectileContext->FloatTick = Common::Utilities::RenderUtilities::GetFloatTick(*object());
}

// The visual is deactivated before the cache takes it back, and the slot is cleared last so that
// it does not point to an object which may be handed out again.
void ProjectileSpawner::Local_DestroyVisual(int slot, ProjectileBase* visual) {
    visual->Local_Deactivate(*_local_projectileContext);
    if (ObjectCache* cache = Global::ObjectCache()) cache->Return(visual, true);
    _store->Local_SetProjectileVisual(slot, nullptr);
}

void ProjectileSpawner::Local_DiscardUnconfirmedProjectiles() {
    const int32_t networkCount = _network_projectileCount;
    const int length = _store->GetProjectileVisualsLength();
    // Predicted shots the network did not confirm lie between the two counts: with 12 shown and a
    // networked count of 10, ordinals 10 and 11 are removed. When the count has grown the loop
    // does not run.
    for (int32_t i = networkCount; i < _local_visibleProjectileCount; ++i) {
        const int slot = i % length;
        ProjectileBase* visual = _store->VisualAt(slot);
        if (!visual) continue;
        loom::Log::Info(
            loom::Format("Unconfirmed projectile instance! IsForward: {0}, Tick: {1}, i: {2}, "
                         "_local_visibleProjectileCount: {3}, _network_projectileCount: {4}",
                         runner()->isForward() ? "True" : "False", runner()->tick(), i,
                         _local_visibleProjectileCount, networkCount));
        Local_DestroyVisual(slot, visual);
    }
}

void ProjectileSpawner::Local_SpawnMissingProjectiles() {
    ProjectileContext& context = *_local_projectileContext;
    // Half a second in ticks: at 60 ticks per second and tick 600 the limit is 570. A finished
    // shot fired at 580 is still shown, so that brief ones are seen, but one fired at 560 is not.
    const int32_t threshold = runner()->tick() - static_cast<int32_t>(runner()->tickRate() * 0.5f);
    const int length = _store->GetProjectileNetworkLength();
    const int prefabCount = static_cast<int>(_projectilePrefabs.size());
    ObjectCache* cache = Global::ObjectCache();
    // Starts where the last frame stopped: with 10 shown and a count of 12, ordinals 10 and 11 get
    // visuals.
    for (int32_t i = _local_visibleProjectileCount; i < _network_projectileCount; ++i) {
        const int slot = i % length;
        auto [data, unreadable] = _store->GetProjectileNetworkData(slot);
        if (unreadable) continue;
        // An old projectile that already ended is never shown to a peer that learns of it late.
        if (data.IsFinished() && data.FireTick < threshold) continue;
        if (ProjectileBase* old = _store->VisualAt(slot)) {
            if (_warnIfExceedLimit) {
                loom::Log::Warning(
                    "No space for another projectile gameobject - projectile buffer should be increased or "
                    "projectile lives too long. Consider decreasing the MaxTime of this projectile if "
                    "expected to "
                    "spawn in large amounts.");
            }
            // The older visual is told to discard itself and leaves the slot at once, so the slot
            // does not keep it if one of the later checks skips the new projectile.
            old->Local_Discard(context);
            _store->Local_SetProjectileVisual(slot, nullptr);
        }
        if (data.PrefabId >= prefabCount) {
            Logger::LogError(
                loom::Format("ProjectileSpawner.Local_SpawnMissingProjectiles: Invalid PrefabId ({0})! "
                             "[Debug Info] Prefab List Count: {1}",
                             static_cast<int>(data.PrefabId), prefabCount));
            continue;
        }
        ProjectileBase* prefab = _projectilePrefabs[data.PrefabId];
        // A peer that did not run the spawn has no action data for this slot yet, or still has the
        // previous projectile's, so the list is built here before the visual is updated with it.
        Local_OverwriteProjectileActionDataOnSpawn(prefab, slot, data);
        ProjectileBase* visual = cache ? cache->Get<ProjectileBase>(prefab, true, true) : nullptr;
        // With no object cache, or none to hand out, the projectile goes on without a visual and
        // the slot stays empty.
        if (!visual) continue;
        visual->Local_Activate(context, data);
        _store->Local_SetProjectileVisual(slot, visual);
    }
}

void ProjectileSpawner::Local_UpdateVisibleProjectiles() {
    ProjectileContext& context = *_local_projectileContext;
    const int length = _store->GetProjectileVisualsLength();
    for (int slot = 0; slot < length; ++slot) {
        ProjectileBase* visual = _store->VisualAt(slot);
        if (!visual) continue;
        // A discarded visual no longer follows the record, which may belong to another shot by
        // now; it is merely checked for having finished.
        if (!visual->Local_IsDiscarded) {
            auto [data, unreadable] = _store->GetProjectileNetworkData(slot);
            if (unreadable) continue;
            // The visual remembers the template it was made for. If the slot's record now names
            // another, drawing would use the wrong template's look, so the visual is taken away.
            if (data.PrefabId != visual->PrefabId) {
                Logger::LogError(
                    loom::Format("{0}: Incorrect spawned prefab. Should be {1}, actual {2}. This should "
                                 "not happen.",
                                 runner()->gameObject()->name(), static_cast<int>(data.PrefabId),
                                 static_cast<int>(visual->PrefabId)));
                Local_DestroyVisual(slot, visual);
                continue;
            }
            visual->OnRender(context, data, _store->ActionDataAt(slot).get());
        }
        // Checked after OnRender, so a visual that finishes during this frame's update is let go
        // in the same frame.
        if (visual->Local_IsFinished) {
            visual->Local_Discard(context);
            _store->Local_SetProjectileVisual(slot, nullptr);
        }
    }
}

void ProjectileSpawner::Local_DiscardAllProjectileVisuals() {
    // A spawner that never spawned has no context, and so no visuals of its own to discard.
    if (!_store || !_local_projectileContext) return;
    for (int slot = 0; slot < _store->GetProjectileVisualsLength(); ++slot) {
        ProjectileBase* visual = _store->VisualAt(slot);
        if (!visual) continue;
        visual->Local_Discard(*_local_projectileContext);
        _store->Local_SetProjectileVisual(slot, nullptr);
    }
}

}  // namespace Quillmoor::Core::Projectiles
