/*
 * Keeps an agent's networked buff list and turns it into simulation calls, local mirrors and
 * shared visuals. An add passes one common check, appends a record and then calls its definition.
 * FixedUpdateNetwork ticks the records and removes those whose definition asks for it. Render
 * compares the records with the LocalBuff mirrors and raises the signals the visual controller
 * listens to. Ticks, frames and hooks share one BuffContext, which Spawned fills and whose float
 * tick both FixedUpdateNetwork and Render overwrite.
 */
#include "combat/buffs/CharacterBuffController.h"

#include <algorithm>

#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/net/RenderUtilities.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/util/RNG.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Buff {

namespace {
BuffData* DefinitionAt(uint8_t index) {
    AgentDataManager* manager = AgentDataManager::Instance();
    return manager ? manager->GetBuffDataByIndex(index) : nullptr;
}
}  // namespace

// The definition is looked up once, here. Without one the mirror still matches its record, but its
// effect calls do nothing. The runtime data is the copy with the controller count, so effects can
// tell stacked instances apart.
LocalBuff::LocalBuff(const NetworkBuff& networkBuff)
    : _networkBuff(networkBuff),
      _buffData(DefinitionAt(networkBuff.BuffDataSOIndex())),
      _runtimeData(networkBuff.RuntimeData()) {
    _effectHasExitedList.assign(_buffData ? _buffData->Effects().size() : 0, false);
}

void LocalBuff::Local_OnActivate(IEffectContext& context) {
    if (!_buffData) return;
    for (EffectSO* effect : _buffData->Effects()) effect->Local_OnActivate(context, _runtimeData);
}

void LocalBuff::OnRender(IEffectContext& context) {
    if (!_buffData) return;
    const auto& effects = _buffData->Effects();
    // The second bound keeps the index inside the flags, which were sized when the mirror was
    // built, should the definition's effect list be longer by now.
    for (size_t i = 0; i < effects.size() && i < _effectHasExitedList.size(); ++i) {
        effects[i]->OnRender(context, _runtimeData);
        // The flag is set before the effect is deactivated and stays set, so later frames and the
        // mirror's own deactivation skip that call. OnRender above still runs for an effect that
        // has ended.
        if (!_effectHasExitedList[i] && effects[i]->Network_HasAlreadyExitedEffect(context, _runtimeData)) {
            _effectHasExitedList[i] = true;
            effects[i]->Local_OnDeactivate(context, _runtimeData);
        }
    }
}

void LocalBuff::Local_OnDeactivate(IEffectContext& context) {
    if (!_buffData) return;
    const auto& effects = _buffData->Effects();
    for (size_t i = 0; i < effects.size() && i < _effectHasExitedList.size(); ++i) {
        // Effects that ended during OnRender were deactivated there; only the ones still running
        // are left to end.
        if (!_effectHasExitedList[i]) effects[i]->Local_OnDeactivate(context, _runtimeData);
    }
}

}  // namespace Quillmoor::Buff

namespace Quillmoor {

using Buff::LocalBuff;
using Buff::NetworkBuff;

namespace {
AgentDataManager* Manager() {
    return AgentDataManager::Instance();
}
}  // namespace

// Life cycle

void CharacterBuffController::Spawned() {
    _local_buffs.clear();
    // Cached once for the whole spawn: it decides below who creates the networked values, and in
    // each tick who runs the server part.
    _local_hasStateAuthority = HasStateAuthority();
    // A configured agent wins; the component lookup is only a fallback.
    if (!agent.Get()) agent = GetComponent<Agents::Agent>();
    _local_buffContext._runner = runner();
    _local_buffContext._agent = agent.Get();
    // The state authority's values replace these on the other peers.
    if (_local_hasStateAuthority) {
        // Instance GUIDs are derived from this value and the running count, so a new spawn starts
        // a new family of ids even though the count restarts at 0.
        _network_controllerInstanceGuid = loom::Guid::NewGuid();
        _network_buffAccumulatedCount = 0;
        _network_buffs.Clear();
        if (Agents::Agent* a = agent.Get()) {
            if (Agents::IHealth* health = a->GetHealth()) {
                _deathHealth = health;
                _previousOnAgentDead = health->Server_OnAgentDead();
                // The health holds a single handler, so the earlier one is captured and called
                // first, and the buffs go afterwards. The lambda captures this, so it must be
                // taken off again in Despawned.
                health->SetServer_OnAgentDead([this, previous = _previousOnAgentDead](Agents::Agent* dead) {
                    if (previous) previous(dead);
                    Network_RemoveAllBuffs();
                });
            }
        }
    }
    // Runs last, so that callbacks find the context filled and, on the state authority, the list
    // ready to take buffs.
    for (auto& callback : OnSpawnInitialized) {
        if (callback) callback();
    }
}

void CharacterBuffController::Despawned(loom::net::NetworkRunner&, bool) {
    // Set only where Spawned installed the handler, that is on the state authority with a health
    // present. Other peers skip this and leave the health's handler alone.
    if (_deathHealth) {
        _deathHealth->SetServer_OnAgentDead(_previousOnAgentDead);
        _deathHealth = nullptr;
        _previousOnAgentDead = nullptr;
    }
    OnSpawnInitialized.clear();
    // The mirrors are dropped without Local_OnDeactivate and without raising Local_OnBuffRemoved.
    _local_buffs.clear();
}

int32_t CharacterBuffController::CurrentTick() const {
    return runner() ? runner()->tick() : 0;
}

std::string CharacterBuffController::AgentName() const {
    if (Agents::Agent* a = agent.Get()) return a->gameObject()->name();
    return gameObject()->name();
}

void CharacterBuffController::FixedUpdateNetwork() {
    // Proxies simulate nothing here; they get the list through replication and only mirror it in
    // Render.
    if (IsProxy()) return;
    // Simulation sees whole ticks. Render puts its own float tick into the same context, so this
    // must be set again before any definition is called.
    _local_buffContext._floatTick = static_cast<float>(CurrentTick());
    AgentDataManager* manager = Manager();
    if (!manager) return;
    // A buff's tick may change the list: it walks a copy, kept between ticks.
    std::vector<NetworkBuff>& records = _local_tickRecords;
    std::vector<NetworkBuff>& due = _local_tickDue;
    _network_buffs.CopyTo(records);
    due.clear();
    for (const NetworkBuff& record : records) {
        BuffData* definition = manager->GetBuffDataByIndex(record.BuffDataSOIndex());
        if (!definition) continue;
        const BuffRuntimeData runtime = record.RuntimeData();
        const bool remove = definition->Network_OnFixedUpdate(_local_buffContext, runtime);
        // Runs on the state authority alone, and also in the tick in which the definition asked
        // for removal, because removals wait until the walk is over.
        if (_local_hasStateAuthority) definition->Server_OnFixedUpdate(_local_buffContext, runtime);
        if (remove) due.push_back(record);
    }
    // Removal calls a hook of the definition, so it starts only after each record had its tick. A
    // record that a buff's tick already took out is reported by Network_RemoveBuff and left at
    // that.
    for (const NetworkBuff& record : due) Network_RemoveBuff(record);
}

void CharacterBuffController::Render() {
    if (object()) _local_buffContext._floatTick = Common::Utilities::RenderUtilities::GetFloatTick(*object());
    std::vector<NetworkBuff>& records = _local_renderRecords;
    _network_buffs.CopyTo(records);

    bool removed = false;
    for (size_t i = 0; i < _local_buffs.size();) {
        const NetworkBuff& mirrored = _local_buffs[i]->GetNetworkBuff();
        // Compares with operator==, which includes the start tick. An instance whose start tick
        // differs from its mirror's therefore ends that mirror here and gets a new one below.
        if (std::find(records.begin(), records.end(), mirrored) != records.end()) {
            ++i;
            continue;
        }
        // Ownership moves out before the erase, so the mirror lives through its deactivation and
        // the signal, while listeners already see a list without it. The index stays put because
        // the next mirror has moved into this place.
        std::unique_ptr<LocalBuff> stale = std::move(_local_buffs[i]);
        _local_buffs.erase(_local_buffs.begin() + static_cast<std::ptrdiff_t>(i));
        stale->Local_OnDeactivate(_local_buffContext);
        Local_OnBuffRemoved.Raise(stale->GetBuffData());
        removed = true;
    }

    bool added = false;
    for (const NetworkBuff& record : records) {
        // IsEqual is enough here: mirrors that differ only in start tick were dropped above, and
        // the controller count keeps stacked instances of one buff and level apart.
        const bool mirrored = std::any_of(_local_buffs.begin(), _local_buffs.end(), [&](const auto& local) {
            return local->GetNetworkBuff().IsEqual(record);
        });
        if (mirrored) continue;
        _local_buffs.push_back(std::make_unique<LocalBuff>(record));
        // Effects are activated before the signal goes out and before the first OnRender, which
        // follows in this same frame.
        _local_buffs.back()->Local_OnActivate(_local_buffContext);
        Local_OnBuffAdded.Raise(_local_buffs.back()->GetBuffData());
        added = true;
    }

    for (auto& local : _local_buffs) local->OnRender(_local_buffContext);

    // The HUD gets the complete list, not a difference, and at most once per frame: one buff lost
    // and two gained still make one event. Frames without a change publish nothing.
    if ((removed || added) && isPlayer) {
        std::vector<UI_BuffProps> props;
        AgentDataManager* manager = Manager();
        for (const NetworkBuff& record : records) {
            props.emplace_back(manager ? manager->GetBuffDataByIndex(record.BuffDataSOIndex()) : nullptr,
                               record.RuntimeData().Level());
        }
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(UpdateBuffUIEvent(inputAuthority(), std::move(props)));
    }
}

// Adding

bool CharacterBuffController::Network_TryAddBuff(const BuffData* buffToAdd, int32_t level,
                                                 loom::Guid& instanceGuid) {
    // Cleared first, so that a refusal leaves the caller with the empty GUID and not an old one.
    instanceGuid = loom::Guid::Empty();
    if (!Network_CanAddBuff(buffToAdd, level, false)) return false;
    NetworkBuff existing;
    // A buff that does not stack is replaced: the old instance goes first, with its removal hook,
    // and the new one starts with a fresh tick and count. It happens after the check, so a refused
    // add leaves the old instance in place.
    if (!buffToAdd->Stackable() && TryFindFirst(buffToAdd->BuffID(), existing)) Network_RemoveBuff(existing);
    const BuffRuntimeData runtime =
        BuffRuntimeData::Create(buffToAdd->BuffID(), static_cast<uint8_t>(level), CurrentTick());
    NetworkBuff added;
    Network_AddBuff(*buffToAdd, runtime, added);
    instanceGuid = added.GetInstanceGuid(_network_controllerInstanceGuid);
    return true;
}

bool CharacterBuffController::Network_TryAddBuff(int32_t buffID) {
    AgentDataManager* manager = Manager();
    if (!manager) return false;
    // An id no byte can hold names no buff: the default one stands in, as for
    // any unknown id, rather than whichever buff its low byte names.
    if (buffID < 0 || buffID > 255) {
        loom::Log::Error(loom::Format(
            "DataManager.Cannot find buff with ID {0}! Returning DefaultBuff instead...", buffID));
        // The substitute goes through the same rules as any other add. Without this step, 300
        // would be cut to 44 by the cast below.
        buffID = 1;
    }
    return Network_TryAddBuff(manager->GetBuffDataByID(static_cast<uint8_t>(buffID)),
                              BuffRuntimeData::BASE_LEVEL);
}

bool CharacterBuffController::Network_TryAddBuff(const BuffData* buffData, loom::Guid& instanceGuid) {
    return Network_TryAddBuff(buffData, BuffRuntimeData::BASE_LEVEL, instanceGuid);
}

bool CharacterBuffController::Network_TryAddBuff(const BuffData* buffData, int32_t level) {
    loom::Guid ignored;
    return Network_TryAddBuff(buffData, level, ignored);
}

void CharacterBuffController::Network_TryAddBuff(const BuffData& buff) {
    Network_TryAddBuff(&buff, BuffRuntimeData::BASE_LEVEL);
}

void CharacterBuffController::Network_TryAddBuffs(const std::vector<int32_t>& buffIDs) {
    for (int32_t id : buffIDs) Network_TryAddBuff(id);
}

// Changes nothing, so it can be asked ahead of an add. The order is capacity, stack limit, level,
// then categories, and the first refusal decides.
bool CharacterBuffController::Network_CanAddBuff(const BuffData* buffToAdd, int32_t level,
                                                 bool ignoreWarning) {
    if (!buffToAdd) return false;
    const int count = _network_buffs.Count();
    if (count >= MAX_BUFF_COUNT) {
        if (!ignoreWarning) {
            loom::Log::Error(
                loom::Format("Reached max buff count! Current count: {0}, max count: {1}, Unable to add more "
                             "buffs to {2}!",
                             count, MAX_BUFF_COUNT, AgentName()));
        }
        return false;
    }
    // With a limit of 3, three records of this id refuse a fourth. Buffs that do not stack skip
    // this, since the full add replaces their instance.
    if (buffToAdd->Stackable() && Network_GetBuffCount(buffToAdd->BuffID()) >= buffToAdd->MaxStackCount()) {
        if (!ignoreWarning) {
            loom::Log::Error(loom::Format("Buff {0} has reached max stack amount {1}!", buffToAdd->assetName,
                                          buffToAdd->MaxStackCount()));
        }
        return false;
    }
    if (level == 0) {
        loom::Log::Error(
            "CharacterBuffController.IsValidLevel: Level does not start from 0! Should start from 1! "
            "Returning true "
            "anyways to prevent unexpected behaviour!");
    } else if (level < 0 || level > MAX_LEVEL) {
        if (!ignoreWarning) {
            loom::Log::Error(
                loom::Format("CharacterBuffController.IsValidLevel: Level ({0}) is larger than {1} or "
                             "smaller than {2}! Returning "
                             "false...",
                             level, MAX_LEVEL, 0));
        }
        return false;
    }
    // This refusal writes no log line, whatever ignoreWarning says.
    if (IsContainingAnUndesiredBuffCategory(*buffToAdd)) return false;
    return true;
}

void CharacterBuffController::Network_AddBuff(const BuffData& buffToAdd, const BuffRuntimeData& runtime,
                                              NetworkBuff& added) {
    AgentDataManager* manager = Manager();
    const uint8_t position = manager ? manager->FindIndexOfBuffData(buffToAdd.BuffID()) : 0;
    // The record takes the count as it stands and the count then moves on, so the first two adds
    // after a spawn get 0 and 1. Removals never give a number back; after 65535 the 16-bit value
    // wraps to 0.
    added = NetworkBuff::Create(position, runtime, _network_buffAccumulatedCount);
    _network_buffs.Add(added);
    _network_buffAccumulatedCount = static_cast<uint16_t>(_network_buffAccumulatedCount + 1);
    // Called once the record is in the list and the count has advanced, so a hook that queries
    // this controller finds the new buff, and one that adds another gets the next number.
    buffToAdd.Network_OnBuffAdded(_local_buffContext, added.RuntimeData());
}

// Removing

void CharacterBuffController::Network_RemoveBuff(const NetworkBuff& record) {
    // The record is matched in all fields, start tick included, and leaves the list before its
    // definition is told. The removal hook therefore no longer finds this instance.
    if (!_network_buffs.Remove(record)) {
        loom::Log::Error(loom::Format(
            "CharacterBuffController.RemoveBuff: NetworkBuff with {0} does not exist!", record.ToString()));
        return;
    }
    AgentDataManager* manager = Manager();
    if (BuffData* definition = manager ? manager->GetBuffDataByIndex(record.BuffDataSOIndex()) : nullptr) {
        definition->Network_OnBuffRemoved(_local_buffContext, record.RuntimeData());
    }
}

bool CharacterBuffController::TryFindFirst(uint8_t buffID, NetworkBuff& found) const {
    // AnyOf stops at the first true, so found holds the first match in list order. Without a match
    // it is left untouched.
    return _network_buffs.AnyOf([&](const NetworkBuff& record) {
        if (record.BuffID() != buffID) return false;
        found = record;
        return true;
    });
}

void CharacterBuffController::Network_TryRemoveBuff(int32_t buffID) {
    NetworkBuff found;
    // The range test comes before the cast; otherwise 257 would remove buff 1.
    if (buffID >= 0 && buffID <= 255 && TryFindFirst(static_cast<uint8_t>(buffID), found))
        Network_RemoveBuff(found);
}

void CharacterBuffController::Network_TryRemoveBuff(const BuffData& buff) {
    Network_TryRemoveBuff(buff.BuffID());
}

void CharacterBuffController::Network_TryRemoveBuffs(const std::vector<const BuffData*>& buffs) {
    for (const BuffData* buff : buffs) {
        if (buff) Network_TryRemoveBuff(*buff);
    }
}

void CharacterBuffController::Network_TryRemoveBuffs(const std::vector<int32_t>& buffIDs) {
    for (int32_t id : buffIDs) Network_TryRemoveBuff(id);
}

void CharacterBuffController::Network_TryRemoveBuffInstance(const loom::Guid& instanceGuid) {
    // A controller whose object left the game holds no buffs any more; its
    // networked state is gone with the object.
    if (!IsSpawned()) return;
    // Records do not store their GUID, so each one is derived again from this value and compared.
    const loom::Guid controller = _network_controllerInstanceGuid;
    // Walks a copy, because the removal changes the list.
    for (const NetworkBuff& record : _network_buffs.ToVector()) {
        if (record.GetInstanceGuid(controller) == instanceGuid) {
            Network_RemoveBuff(record);
            return;
        }
    }
}

void CharacterBuffController::Network_TryRemoveBuffsOnDeath() {
    // A vector of BuffData pointers does not convert to one of const pointers, so the elements are
    // copied over. Each entry then removes one instance at most.
    std::vector<const BuffData*> buffs(_buffsToRemoveOnDeath.begin(), _buffsToRemoveOnDeath.end());
    Network_TryRemoveBuffs(buffs);
}

void CharacterBuffController::Network_RemoveAllBuffs() {
    // The copy fixes what is removed here. A buff that a removal hook adds meanwhile is not in it
    // and is caught by the count below.
    for (const NetworkBuff& record : _network_buffs.ToVector()) Network_RemoveBuff(record);
    if (_network_buffs.Count() > 0) {
        loom::Log::Error(
            "CharacterBuffController.Network_RemoveAllBuffs: _network_buffs.Count > 0! Clearing anyways... "
            "May lead to "
            "unexpected errors due to no proper cleanup (OnBuffRemoved)!");
        // Empties the list without calling any definition's removal hook.
        _network_buffs.Clear();
    }
}

// Queries

bool CharacterBuffController::Network_HasBuff(uint8_t buffID) const {
    NetworkBuff found;
    return TryFindFirst(buffID, found);
}

bool CharacterBuffController::Network_HasBuffInstance(const loom::Guid& instanceGuid) const {
    if (!IsSpawned()) return false;
    const loom::Guid controller = _network_controllerInstanceGuid;
    return _network_buffs.AnyOf(
        [&](const NetworkBuff& record) { return record.GetInstanceGuid(controller) == instanceGuid; });
}

int32_t CharacterBuffController::Network_GetBuffCount(uint8_t buffID) const {
    int32_t count = 0;
    // The callback returns false each time, so that AnyOf visits the whole list and serves as a
    // plain loop.
    _network_buffs.AnyOf([&](const NetworkBuff& record) {
        count += record.BuffID() == buffID ? 1 : 0;
        return false;
    });
    return count;
}

bool CharacterBuffController::Network_TryGetFirstExistingBuffInstanceGuid(uint8_t buffID,
                                                                          loom::Guid& instanceGuid) const {
    NetworkBuff found;
    if (!TryFindFirst(buffID, found)) {
        instanceGuid = loom::Guid::Empty();
        return false;
    }
    instanceGuid = found.GetInstanceGuid(_network_controllerInstanceGuid);
    return true;
}

bool CharacterBuffController::Network_TryGetFirstExistingBuffRuntimeData(
    uint8_t buffID, BuffRuntimeData& buffRuntimeData) const {
    NetworkBuff found;
    if (!TryFindFirst(buffID, found)) {
        buffRuntimeData = BuffRuntimeData::Empty();
        return false;
    }
    buffRuntimeData = found.RuntimeData();
    return true;
}

bool CharacterBuffController::IsContainingAnUndesiredBuffCategory(const BuffData& buffToAdd) const {
    AgentDataManager* manager = Manager();
    if (!manager) return false;
    // The question goes to the buffs already present: a single one that refuses the newcomer is
    // enough. Records without a definition have no say.
    return _network_buffs.AnyOf([&](const NetworkBuff& record) {
        BuffData* present = manager->GetBuffDataByIndex(record.BuffDataSOIndex());
        return present && present->CheckTargetBuffHasUndesiredBuffCatergories(buffToAdd);
    });
}

bool CharacterBuffController::IsContainingAnUndesiredBuffCategory(
    const std::vector<EBuffCategory>& buffCategories) const {
    AgentDataManager* manager = Manager();
    if (!manager) return false;
    return _network_buffs.AnyOf([&](const NetworkBuff& record) {
        BuffData* present = manager->GetBuffDataByID(record.BuffID());
        return present && present->IsAnyBuffCatergoryUndesired(buffCategories);
    });
}

void CharacterBuffController::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    // Other kinds of action data give null here and are ignored.
    auto* addBuff = dynamic_cast<Core::Projectiles::AddBuffActionData*>(&actionData);
    if (!addBuff || !addBuff->BuffsToAdd) return;
    for (BuffData* buff : *addBuff->BuffsToAdd) {
        // Passing the id and not the pointer has the manager look the definition up again, and
        // adds it at the base level.
        if (buff) Network_TryAddBuff(static_cast<int32_t>(buff->BuffID()));
    }
}

void CharacterBuffController::DEBUG_AllBuffs() const {
    AgentDataManager* manager = Manager();
    for (const NetworkBuff& record : _network_buffs.ToVector()) {
        BuffData* definition = manager ? manager->GetBuffDataByIndex(record.BuffDataSOIndex()) : nullptr;
        loom::Log::Info(loom::Format("{0}.ChracterBuffController: Has Buff {1}, level: {2}",
                                     gameObject()->name(), definition ? definition->assetName : std::string(),
                                     static_cast<int>(record.RuntimeData().Level())));
    }
}

// Visuals

bool CharacterBuffVisualController::HasInputAuthority() const {
    CharacterBuffController* controller = _characterBuffController.Get();
    // IsSpawned is asked before the authority, so a controller that is missing or not spawned
    // counts as having none.
    return controller && controller->IsSpawned() && controller->HasInputAuthority();
}

void CharacterBuffVisualController::Start() {
    if (!_characterBuffController.Get()) {
        loom::Log::Error("CharacterBuffVisualController: _characterBuffController is not set!");
        return;
    }
    // The connections are kept because OnDestroy needs them: the lambdas capture this, and the
    // controller may outlive this component.
    _added =
        _characterBuffController->Local_OnBuffAdded.Connect([this](BuffData* b) { Local_AddBuffVfx(b); });
    _removed = _characterBuffController->Local_OnBuffRemoved.Connect(
        [this](BuffData* b) { Local_RemoveBuffVfx(b); });
}

void CharacterBuffVisualController::OnDestroy() {
    if (CharacterBuffController* controller = _characterBuffController.Get()) {
        controller->Local_OnBuffAdded.Disconnect(_added);
        controller->Local_OnBuffRemoved.Disconnect(_removed);
    }
}

void CharacterBuffVisualController::Local_AddBuffVfx(BuffData* buffData) {
    if (!buffData || buffData->BuffVfx().empty()) return;
    // A peer turned away here stores no entry, so the later removal finds nothing and ends early.
    if (buffData->IsInputAuthorityOnly() && !HasInputAuthority()) return;
    // Instances of one buff share its visual: the count keeps it until the
    // last of them goes.
    if (auto shown = _buffVfxCounts.find(buffData->BuffID()); shown != _buffVfxCounts.end()) {
        ++shown->second;
        return;
    }
    ObjectCache* cache = Global::ObjectCache();
    loom::GameObject* instance =
        cache ? cache->Get(buffData->BuffVfx().key, _buffVfxParent.Get(), true, true) : nullptr;
    // Nothing is recorded without an instance, so the map never holds a null visual.
    if (!instance) return;
    instance->transform()->SetLocalPosition(loom::Vector3(0, 0, 0));
    BuffVfxList[buffData->BuffID()] = instance;
    _buffVfxCounts[buffData->BuffID()] = 1;
    // Reached only by the first instance of a buff; stacked ones returned above. The removal turns
    // the effect off with the last one, so the calls come in pairs.
    if (buffData->HasPostProcessing() && HasInputAuthority() && Local_SetPostProcessing) {
        Local_SetPostProcessing(buffData->PostProcessingType(), true);
    }
}

void CharacterBuffVisualController::Local_RemoveBuffVfx(BuffData* buffData) {
    if (!buffData) return;
    auto found = BuffVfxList.find(buffData->BuffID());
    if (found == BuffVfxList.end()) return;
    // Two instances bring the count to 2. The first removal lowers it to 1 and returns; the second
    // reaches 0 and goes on to give the visual back.
    if (auto count = _buffVfxCounts.find(buffData->BuffID());
        count != _buffVfxCounts.end() && --count->second > 0)
        return;
    _buffVfxCounts.erase(buffData->BuffID());
    if (ObjectCache* cache = Global::ObjectCache())
        cache->ReturnDeferred(found->second, buffData->DestroyVfxDelay());
    // The entry goes at once, although the cache takes the object back after a delay. A buff added
    // in the meantime asks the cache for a visual again and starts a new count.
    BuffVfxList.erase(found);
    if (buffData->HasPostProcessing() && HasInputAuthority() && Local_SetPostProcessing) {
        Local_SetPostProcessing(buffData->PostProcessingType(), false);
    }
}

}  // namespace Quillmoor
