/*
 * Carries a player's item use from its own device to the state authority and shows the resulting
 * effects on every peer. A usage request is decided on the authority, which triggers the effects,
 * records them in the networked ring and sends an answer back to the waiting callback. Starting
 * and stopping use sets a networked flag that the look direction's freeze condition reads. Render
 * replays the recorded effects and keeps trying to hand over the item counts until that has been
 * done once. Spawned must run first, because it creates the context that effects are triggered
 * with.
 */
#include "agents/player/PlayerEffectController.h"

#include <algorithm>
#include <cstdint>

#include "agents/Agent.h"
#include "agents/AgentDirection.h"
#include "agents/AgentServices.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/net/RenderUtilities.h"
#include "core/services/Logger.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Agents {

using loom::net::RpcSources;
using loom::net::RpcTargets;

// One context object serves both the simulation and the rendered frames, so its tick is rewritten
// by each: the runner's whole tick in FixedUpdateNetwork, the render tick in Local_ReplayEffects.
// Runner and agent are borrowed pointers, not owned.
class PlayerEffectController::Context final : public IEffectContext {
public:
    Context(loom::net::NetworkRunner* runner, Agents::Agent* agent, float tick)
        : _runner(runner), _agent(agent), _tick(tick) {}
    loom::net::NetworkRunner* Runner() const override { return _runner; }
    Agents::Agent* Agent() const override { return _agent; }
    float FloatTick() const override { return _tick; }
    void SetFloatTick(float tick) { _tick = tick; }

private:
    loom::net::NetworkRunner* _runner;
    Agents::Agent* _agent;
    float _tick;
};

// Only the player's own device and the state authority may send these.
constexpr RpcSources kItemCallers = RpcSources::InputAuthority | RpcSources::StateAuthority;

PlayerEffectController::PlayerEffectController()
    : RPC_TEMPORARY_TriggerItemUsageEffect(
          this, "RPC_TEMPORARY_TriggerItemUsageEffect", kItemCallers, RpcTargets::StateAuthority,
          [this](const loom::net::RpcInfo&, const std::string& itemID, EItemUsageType type) {
              // Without an installed decision function or a runner the default decision stands:
              // the use applies and the remaining count is -1.
              const ItemUseDecision decision = decideItemUse && runner()
                                                   ? decideItemUse(*runner(), inputAuthority(), itemID, type)
                                                   : ItemUseDecision{};
              if (decision.applied && catalogue.itemUsageEffects)
                  Network_TriggerEffect(catalogue.itemUsageEffects(itemID, type));
              if (decision.applied && type == EItemUsageType::Use)
                  if (auto* hub = MessageHubSingleton::Instance())
                      hub->Publish(Quillmoor::ItemUsedServerEvent{itemID});
              // A refused use is answered too, because the asking device keeps its pending entry
              // until an answer for that item arrives or the object despawns.
              RPC_ItemUsageAnswered(itemID, decision.applied, decision.remaining);
          }),
      RPC_ItemUsageAnswered(
          this, "RPC_ItemUsageAnswered", RpcSources::StateAuthority, RpcTargets::InputAuthority,
          [this](const loom::net::RpcInfo&, const std::string& itemID, bool applied, int32_t remaining) {
              // The first request still waiting for this item.
              for (auto it = _local_pendingAnswers.begin(); it != _local_pendingAnswers.end(); ++it) {
                  // Answers are matched by item id alone, not by usage type. With a, a, b waiting,
                  // an answer for b passes over both a entries and leaves them queued.
                  if (it->first != itemID) continue;
                  ItemUseAnswer answered = std::move(it->second);
                  // The callback is moved out and its entry erased before the call, because the
                  // callback may itself ask for another usage, and adding to the deque would
                  // invalidate the iterator.
                  _local_pendingAnswers.erase(it);
                  if (answered) answered(applied, remaining);
                  return;
              }
          }),
      RPC_HandOverUsableItems(
          this, "RPC_HandOverUsableItems", RpcSources::InputAuthority, RpcTargets::StateAuthority,
          [this](const loom::net::RpcInfo&, const std::vector<std::string>& ids,
                 const std::vector<int32_t>& counts) {
              // Ids and counts are paired by position, so lists of unequal length are dropped
              // whole.
              if (ids.size() != counts.size()) {
                  Logger::LogWarning("PlayerEffectController: a hand-over of items with " +
                                     std::to_string(ids.size()) + " ids and " +
                                     std::to_string(counts.size()) + " counts; ignored");
                  return;
              }
              UsableItems items;
              for (size_t i = 0; i < ids.size(); ++i) {
                  if (counts[i] < 1 || ids[i].empty()) continue;
                  auto& count = items[ids[i]];
                  // Repeated ids add up. The sum is made in 64 bits and then capped: 2147483640
                  // plus 10 gives 2147483650, which is stored as 2147483647 instead of
                  // overflowing.
                  count = static_cast<int32_t>(
                      std::min<int64_t>(static_cast<int64_t>(count) + counts[i], INT32_MAX));
              }
              if (receiveItemHandOver && runner()) receiveItemHandOver(*runner(), inputAuthority(), items);
          }),
      RPC_TEMPORARY_OnStartUseItem(
          this, "RPC_TEMPORARY_OnStartUseItem", kItemCallers, RpcTargets::StateAuthority,
          [this](const loom::net::RpcInfo&, const std::string& itemID) {
              _network_TEMPORARY_isUsingItem = true;
              if (_buffController && _useItemDebuffData)
                  _buffController->Network_TryAddBuff(*_useItemDebuffData);
              if (EffectSO* effect = catalogue.itemUsingEffect ? catalogue.itemUsingEffect(itemID) : nullptr)
                  Network_TriggerEffect(*effect);
          }),
      RPC_TEMPORARY_OnStopUseItem(this, "RPC_TEMPORARY_OnStopUseItem", kItemCallers,
                                  RpcTargets::StateAuthority, [this](const loom::net::RpcInfo&) {
                                      // Undoes the flag and the debuff of the start call. The
                                      // using effect was a single trigger and has no counterpart
                                      // here.
                                      _network_TEMPORARY_isUsingItem = false;
                                      if (_buffController && _useItemDebuffData)
                                          _buffController->Network_TryRemoveBuff(*_useItemDebuffData);
                                  }) {}

PlayerEffectController::~PlayerEffectController() = default;

void PlayerEffectController::Local_RequestItemUsageEffect(const std::string& itemID, EItemUsageType type,
                                                          ItemUseAnswer answered) {
    // Queued before the call goes out, so that an answer always finds its entry. An empty callback
    // is queued as well, which keeps later answers for the same item in step with their requests.
    _local_pendingAnswers.emplace_back(itemID, std::move(answered));
    RPC_TEMPORARY_TriggerItemUsageEffect(itemID, type);
}

void PlayerEffectController::Spawned() {
    if (!_agent) _agent = gameObject()->GetComponent<Agents::Agent>();
    if (!_buffController && _agent) _buffController = _agent->CharacterBuffController();
    // The freeze source reads the networked flag through this callback. The callback holds a
    // pointer to this object, so Despawned has to remove the source again.
    if (_agentDirection)
        _agentDirection->Network_TryAddFreezeDirectionSource(EFreezeDirectionSource::IsUsingItem,
                                                             [this] { return TEMPORARY_IsUsingItem(); });
    if (HasStateAuthority()) {
        _network_TEMPORARY_isUsingItem = false;
        _network_effectAccumulativeCount = 0;
        if (openItemCount && runner()) openItemCount(*runner(), inputAuthority());
    }
    _local_effectAccumulativeCount = 0;
    _local_context =
        std::make_unique<Context>(runner(), _agent, runner() ? static_cast<float>(runner()->tick()) : 0.0f);
    _local_handedOver = false;
    if (!HasInputAuthority()) return;
    Local_TryHandOverUsableItems();
    if (auto* hub = MessageHubSingleton::Instance())
        _tokenList.push_back(
            hub->Subscribe<Quillmoor::UseItemLocalEvent>([this](const Quillmoor::UseItemLocalEvent& e) {
                if (e.IsUsing)
                    RPC_TEMPORARY_OnStartUseItem(e.ItemDataSO ? e.ItemDataSO->itemId : std::string());
                else
                    RPC_TEMPORARY_OnStopUseItem();
            }));
}

void PlayerEffectController::Local_TryHandOverUsableItems() {
    if (_local_handedOver || !IsSpawned() || !HasInputAuthority()) return;
    if (!localUsableItems) {
        _local_handedOver = true;  // nothing to hand over on this device
        return;
    }
    // The authority counts one hand-over a round: an inventory that is not
    // loaded yet is waited for rather than handed over empty.
    const std::optional<UsableItems> items = localUsableItems();
    // No value means the inventory is still loading, and Render tries again next frame. An empty
    // map is a real answer: it is sent as two empty lists and ends the retries.
    if (!items) return;
    std::vector<std::string> ids;
    std::vector<int32_t> counts;
    for (const auto& [id, count] : *items) {
        ids.push_back(id);
        counts.push_back(count);
    }
    _local_handedOver = true;
    RPC_HandOverUsableItems(ids, counts);
}

void PlayerEffectController::Render() {
    Local_ReplayEffects();
    if (!_local_handedOver) Local_TryHandOverUsableItems();
}

void PlayerEffectController::Despawned(loom::net::NetworkRunner&, bool) {
    if (_agentDirection)
        _agentDirection->Network_TryRemoveFreezeDirectionSource(EFreezeDirectionSource::IsUsingItem);
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // Requests still waiting are dropped without their callbacks being run.
    _local_pendingAnswers.clear();
}

void PlayerEffectController::FixedUpdateNetwork() {
    if (_local_context) _local_context->SetFloatTick(runner() ? static_cast<float>(runner()->tick()) : 0.0f);
}

void PlayerEffectController::Network_TriggerEffect(const std::vector<EffectSO*>& effects) {
    for (EffectSO* effect : effects)
        if (effect) Network_TriggerEffect(*effect);
}

void PlayerEffectController::Network_TriggerEffect(EffectSO& effect) {
    // The simulation half does not depend on the history: an effect missing from the catalogue
    // still triggers here, but it is not recorded and so not replayed in rendered frames.
    if (_local_context) effect.Network_OnTrigger(*_local_context);
    Network_AddEffectToHistoryBuffer(effect);
}

void PlayerEffectController::Network_AddEffectToHistoryBuffer(EffectSO& effect) {
    const int32_t index = catalogue.findIndexOfEffectSO ? catalogue.findIndexOfEffectSO(effect) : -1;
    if (index == -1) {
        Logger::LogError("PlayerEffectController.Network_AddEffectToList: Cannot find index of effect " +
                         effect.assetName + "!");
        return;
    }
    const int32_t count = _network_effectAccumulativeCount.Get();
    // Only the slot wraps, not the count: at count 10 the entry goes to slot 2 and the count
    // becomes 11. Local_ReplayEffects finds the slot with the same remainder, so the two must
    // change together.
    _network_effectHistoryBuffer.Set(count % MAX_CONCURRENT_EFFECTS,
                                     NetworkEffect::Create(index, runner() ? runner()->tick() : 0));
    _network_effectAccumulativeCount = count + 1;
}

void PlayerEffectController::Local_ReplayEffects() {
    if (!IsSpawned() || !_local_context) return;
    _local_context->SetFloatTick(object() ? Common::Utilities::RenderUtilities::GetFloatTick(*object())
                                          : 0.0f);
    const int32_t networked = _network_effectAccumulativeCount.Get();
    // More than eight since the last frame: the older ones are read from
    // slots already overwritten, as every peer does alike.
    for (int32_t i = _local_effectAccumulativeCount; i < networked; ++i) {
        // With 3 effects shown and a networked count of 5, entries 3 and 4 are played. An index
        // the catalogue cannot resolve is skipped but still counts as shown.
        const NetworkEffect entry = _network_effectHistoryBuffer.Get(i % MAX_CONCURRENT_EFFECTS);
        if (EffectSO* effect =
                catalogue.getEffectSOByIndex ? catalogue.getEffectSOByIndex(entry.EffectSOIndex()) : nullptr)
            effect->Local_OnTrigger(*_local_context);
    }
    // Assigned rather than only raised: if the networked count has dropped, the local one follows
    // it down, and the next effect recorded is still noticed.
    _local_effectAccumulativeCount = networked;
}

}  // namespace Quillmoor::Agents
