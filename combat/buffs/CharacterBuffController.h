#pragma once
// The buffs an agent carries: at most 32 networked records, added and
// removed by simulation code under the rules of adding (capacity, stacking,
// level range, refused categories), advanced every simulated tick through
// their definitions, and removed once their effects have all ended or when
// the agent dies. Every presenting peer mirrors the records once per
// rendered frame; the mirrors drive the buffs' visuals and, for players, the
// HUD buff list. The controller is also a hit receiver for add-buff data.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "combat/buffs/BuffRecords.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom

namespace Quillmoor {

// One owned buff in the HUD buff list.
struct UI_BuffProps {
    UI_BuffProps(const BuffData* buffData, int32_t level) : BuffData(buffData), Level(level) {}
    const ::Quillmoor::BuffData* BuffData = nullptr;
    int32_t Level = 0;
    std::function<void()> OnRollOver = [] {};
    std::function<void()> OnRollOut = [] {};
    UI_BuffProps& WithOnRollOverCallback(std::function<void()> callback) {
        OnRollOver = std::move(callback);
        return *this;
    }
    UI_BuffProps& WithOnRollOutCallback(std::function<void()> callback) {
        OnRollOut = std::move(callback);
        return *this;
    }
};

// A player's buffs changed: one entry per active record, in list order.
struct UpdateBuffUIEvent {
    QM_EVENT(UpdateBuffUIEvent);
    UpdateBuffUIEvent() = default;
    UpdateBuffUIEvent(loom::net::PlayerRef playerRef, std::vector<UI_BuffProps> propsList)
        : PlayerRef(playerRef), PropsList(std::move(propsList)) {}
    loom::net::PlayerRef PlayerRef;
    std::vector<UI_BuffProps> PropsList;
};

}  // namespace Quillmoor

namespace Quillmoor::Buff {

// This peer's mirror of one record.
class LocalBuff {
public:
    explicit LocalBuff(const NetworkBuff& networkBuff);
    const NetworkBuff& GetNetworkBuff() const { return _networkBuff; }
    BuffData* GetBuffData() const { return _buffData; }

    void Local_OnActivate(IEffectContext& context);
    void Local_OnDeactivate(IEffectContext& context);
    // Ends each effect's presentation once, on the first frame it has exited.
    void OnRender(IEffectContext& context);

private:
    NetworkBuff _networkBuff;
    BuffData* _buffData = nullptr;
    BuffRuntimeData _runtimeData;
    std::vector<bool> _effectHasExitedList;
};

}  // namespace Quillmoor::Buff

namespace Quillmoor {

class CharacterBuffController : public loom::net::NetworkBehaviour,
                                public Agents::ICharacterBuffController,
                                public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(CharacterBuffController)
    static constexpr int MAX_BUFF_COUNT = 32;
    static constexpr int32_t MAX_LEVEL = 255;
    static constexpr bool DEBUG = false;

    // Configuration.
    loom::Handle<Agents::Agent> agent;
    bool isPlayer = false;
    std::vector<BuffData*> _buffsToRemoveOnDeath;

    loom::Signal<BuffData*> Local_OnBuffAdded;
    loom::Signal<BuffData*> Local_OnBuffRemoved;
    // Run once, in order, at the end of the spawn; cleared at despawn.
    std::vector<std::function<void()>> OnSpawnInitialized;

    // Adding. The full add: the new instance's GUID, or the empty GUID when refused.
    bool Network_TryAddBuff(const BuffData* buffToAdd, int32_t level, loom::Guid& instanceGuid);
    bool Network_TryAddBuff(int32_t buffID);
    bool Network_TryAddBuff(const BuffData* buffData, loom::Guid& instanceGuid);
    bool Network_TryAddBuff(const BuffData* buffData, int32_t level);
    void Network_TryAddBuff(const BuffData& buff) override;
    bool Network_TryAddBuff(const BuffData& buff, loom::Guid& instanceGuid) override {
        return Network_TryAddBuff(&buff, instanceGuid);
    }
    void Network_TryAddBuffs(const std::vector<int32_t>& buffIDs);
    bool Network_CanAddBuff(const BuffData* buffToAdd, int32_t level, bool ignoreWarning);

    // Removing: by id and by definition the oldest instance.
    void Network_TryRemoveBuff(int32_t buffID);
    void Network_TryRemoveBuff(const BuffData& buff) override;
    void Network_TryRemoveBuffs(const std::vector<const BuffData*>& buffs) override;
    void Network_TryRemoveBuffs(const std::vector<int32_t>& buffIDs);
    void Network_TryRemoveBuffInstance(const loom::Guid& instanceGuid);
    void Network_TryRemoveBuffsOnDeath() override;
    void Network_RemoveAllBuffs();

    // Queries.
    bool Network_HasBuff(uint8_t buffID) const;
    bool Network_HasBuffInstance(const loom::Guid& instanceGuid) const override;
    int32_t Network_GetBuffCount(uint8_t buffID) const;
    bool Network_TryGetFirstExistingBuffInstanceGuid(uint8_t buffID, loom::Guid& instanceGuid) const;
    bool Network_TryGetFirstExistingBuffRuntimeData(uint8_t buffID, BuffRuntimeData& buffRuntimeData) const;
    bool IsContainingAnUndesiredBuffCategory(const BuffData& buffToAdd) const override;
    bool IsContainingAnUndesiredBuffCategory(const std::vector<EBuffCategory>& buffCategories) const override;

    // Hit receiver: add-buff data adds its buffs at level 1.
    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    void DEBUG_AllBuffs() const;

    // Read access.
    loom::Guid ControllerInstanceGuid() const { return _network_controllerInstanceGuid; }
    uint16_t BuffAccumulatedCount() const { return _network_buffAccumulatedCount; }
    std::vector<Buff::NetworkBuff> NetworkBuffs() const { return _network_buffs.ToVector(); }
    const std::vector<std::unique_ptr<Buff::LocalBuff>>& LocalBuffs() const { return _local_buffs; }
    BuffContext& Context() { return _local_buffContext; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    void Network_AddBuff(const BuffData& buffToAdd, const BuffRuntimeData& runtime, Buff::NetworkBuff& added);
    void Network_RemoveBuff(const Buff::NetworkBuff& record);
    bool TryFindFirst(uint8_t buffID, Buff::NetworkBuff& found) const;
    int32_t CurrentTick() const;
    std::string AgentName() const;

    loom::net::Networked<loom::Guid> _network_controllerInstanceGuid{this, "_network_controllerInstanceGuid"};
    loom::net::Networked<uint16_t> _network_buffAccumulatedCount{this, "_network_buffAccumulatedCount"};
    loom::net::NetworkLinkedList<Buff::NetworkBuff, MAX_BUFF_COUNT, Buff::NetworkBuffCodec> _network_buffs{
        this, "_network_buffs"};

    std::vector<std::unique_ptr<Buff::LocalBuff>> _local_buffs;
    BuffContext _local_buffContext;
    bool _local_hasStateAuthority = false;
    // The tick's and the frame's copies of the list, kept so neither allocates.
    std::vector<Buff::NetworkBuff> _local_tickRecords;
    std::vector<Buff::NetworkBuff> _local_tickDue;
    std::vector<Buff::NetworkBuff> _local_renderRecords;
    // The health's death handler before ours, given back at despawn.
    Agents::IHealth* _deathHealth = nullptr;
    Agents::IHealth::AgentCallback _previousOnAgentDead;
};

// One visual per buff id on the agent, shown while any mirror of the buff
// exists: stacked instances of a buff share it until the last one goes.
class CharacterBuffVisualController : public loom::Component {
public:
    LOOM_COMPONENT(CharacterBuffVisualController)
    // Configuration.
    loom::Handle<CharacterBuffController> _characterBuffController;
    loom::Handle<loom::Transform> _buffVfxParent;
    // Turns a screen post-processing effect on or off (the HUD layer's).
    static inline std::function<void(EPostProcessingType, bool isOn)> Local_SetPostProcessing;

    std::unordered_map<int32_t, loom::GameObject*> BuffVfxList;

    void Local_AddBuffVfx(BuffData* buffData);
    void Local_RemoveBuffVfx(BuffData* buffData);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool HasInputAuthority() const;
    // Mirrors of each buff id that share its shown visual.
    std::unordered_map<int32_t, int32_t> _buffVfxCounts;
    loom::SignalConnection _added = 0;
    loom::SignalConnection _removed = 0;
};

}  // namespace Quillmoor
