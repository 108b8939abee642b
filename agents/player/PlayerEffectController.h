#pragma once
// The effects of the items a player uses. The state authority triggers each
// effect once in the simulation and writes it into a networked ring of the
// last eight with a running count; every peer replays the entries it has not
// shown yet in its rendered frames. A networked flag, with a debuff, tells
// that an item is being used and freezes the look direction meanwhile.
//
// The inventory calls the three remote calls. Only the player's own device
// and the state authority may send them: the runner drops and counts a
// proxy's call, so nobody triggers effects, the debuff or the freeze on
// someone else.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {
class BuffData;
}

namespace Quillmoor::Agents {

class Agent;
class AgentDirection;
class ICharacterBuffController;

using Inventory::Models::EItemUsageType;
using ::Quillmoor::EffectSO;
using ::Quillmoor::IEffectContext;

// The global effect registry and the items' effects, as the effect and
// inventory layers provide them.
struct EffectCatalogue {
    // -1 when the effect is not registered.
    std::function<int32_t(const EffectSO&)> findIndexOfEffectSO;
    std::function<EffectSO*(int32_t)> getEffectSOByIndex;
    // The effects of the item's first usage of that type, in order; empty
    // for an unknown item or one without such a usage.
    std::function<std::vector<EffectSO*>(const std::string& itemID, EItemUsageType type)> itemUsageEffects;
    // The item's using effect, if it has one.
    std::function<EffectSO*(const std::string& itemID)> itemUsingEffect;
};

struct NetworkEffect {
    int32_t _effectSOIndex = 0;  // unsigned 8-bit index in the low byte
    int32_t _startTick = 0;
    int32_t EffectSOIndex() const { return _effectSOIndex & 0xFF; }
    int32_t StartTick() const { return _startTick; }
    int32_t Level() const { return 0; }
    static NetworkEffect Create(int32_t effectSOIndex, int32_t currentTick) {
        return {effectSOIndex & 0xFF, currentTick};
    }
};

class PlayerEffectController final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerEffectController)
    static constexpr int MAX_CONCURRENT_EFFECTS = 8;

    PlayerEffectController();
    ~PlayerEffectController() override;

    // Scene set-up.
    Agents::Agent* _agent = nullptr;
    ICharacterBuffController* _buffController = nullptr;
    AgentDirection* _agentDirection = nullptr;
    const BuffData* _useItemDebuffData = nullptr;
    static inline EffectCatalogue catalogue;

    // The state authority's decision on a use of an item by the agent's
    // player on that runner (the item ledger's, which the inventory layer
    // installs): whether it applies, and how many of the item the authority
    // still holds for that player (-1: it keeps no count). Unset, every use
    // applies.
    struct ItemUseDecision {
        bool applied = true;
        int32_t remaining = -1;
    };
    static inline std::function<ItemUseDecision(loom::net::NetworkRunner&, loom::net::PlayerRef,
                                                const std::string& itemID, EItemUsageType)>
        decideItemUse;
    // The player's usable items on its own device (item id, count), handed
    // over to the state authority once in a round: when the player's
    // character spawns, or, while the device's inventory is still loading
    // (none yet), as soon as it is there. The inventory layer installs both
    // ends. Unset, nothing is handed over.
    using UsableItems = std::map<std::string, int32_t>;
    static inline std::function<std::optional<UsableItems>()> localUsableItems;
    // The state authority, as a player's character spawns: the round's count
    // of that player's items opens, whether or not a hand-over follows.
    static inline std::function<void(loom::net::NetworkRunner&, loom::net::PlayerRef)> openItemCount;
    static inline std::function<void(loom::net::NetworkRunner&, loom::net::PlayerRef, const UsableItems&)>
        receiveItemHandOver;
    using ItemUseAnswer = std::function<void(bool applied, int32_t remaining)>;
    // This device's player asks for an item's usage; `answered` runs here
    // with the state authority's decision, answers in the order asked.
    void Local_RequestItemUsageEffect(const std::string& itemID, EItemUsageType type, ItemUseAnswer answered);

    using SendPolicy = loom::net::RpcSources;
    loom::net::Rpc<std::string, EItemUsageType> RPC_TEMPORARY_TriggerItemUsageEffect;
    // The decision, to the player's own device.
    loom::net::Rpc<std::string, bool, int32_t> RPC_ItemUsageAnswered;
    // The player's usable items, ids and counts side by side, from its own
    // device to the state authority.
    loom::net::Rpc<std::vector<std::string>, std::vector<int32_t>> RPC_HandOverUsableItems;
    loom::net::Rpc<std::string> RPC_TEMPORARY_OnStartUseItem;
    loom::net::Rpc<> RPC_TEMPORARY_OnStopUseItem;

    void Network_TriggerEffect(const std::vector<EffectSO*>& effects);
    void Network_TriggerEffect(EffectSO& effect);
    bool TEMPORARY_IsUsingItem() const { return IsSpawned() && _network_TEMPORARY_isUsingItem.Get(); }
    int32_t EffectAccumulativeCount() const { return _network_effectAccumulativeCount.Get(); }
    // Shows the effects this peer has not shown yet; each rendered frame.
    void Local_ReplayEffects();

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    class Context;
    void Network_AddEffectToHistoryBuffer(EffectSO& effect);
    // The player's own device: hands its usable items over once they are known.
    void Local_TryHandOverUsableItems();

    loom::net::Networked<bool> _network_TEMPORARY_isUsingItem{this, "_network_TEMPORARY_isUsingItem"};
    loom::net::NetworkArray<NetworkEffect, MAX_CONCURRENT_EFFECTS> _network_effectHistoryBuffer{
        this, "_network_effectHistoryBuffer"};
    loom::net::Networked<int32_t> _network_effectAccumulativeCount{this, "_network_effectAccumulativeCount"};
    TokenList _tokenList;
    int32_t _local_effectAccumulativeCount = 0;
    std::deque<std::pair<std::string, ItemUseAnswer>> _local_pendingAnswers;
    std::unique_ptr<Context> _local_context;
    bool _local_handedOver = false;
};

}  // namespace Quillmoor::Agents
