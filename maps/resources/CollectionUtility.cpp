/*
 * Timed collecting of a map resource by one or more agents, with a revert once the last of them
 * leaves. Progress is never stored: it is worked out from StartTick, the clock and the number of
 * collectors, so each join, leave or change of direction moves StartTick to keep the work already
 * done. The new tick must be computed from the old count, before the collector list changes.
 * OnFixedUpdate advances the flags, and TryRender only reads them.
 */
#include "maps/resources/CollectionUtility.h"

#include <algorithm>

#include "core/util/RNG.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Maps {

using loom::Log;

// ---- the collector list, laid out as the networking service's list ----

MapResourceCollectors::SlotList MapResourceCollectors::Slots() const {
    // Follows the links from words[1]. Links count from 1 and 0 ends the list; each slot takes
    // three words from word 3 on: previous link, next link, id. Link 2 is slot 1, with its next
    // link in word 7 and its id in word 8.
    SlotList out;
    std::array<bool, Capacity> seen{};
    uint32_t link = words[1];
    // The words are not taken on faith: a link beyond Capacity or a slot seen before ends the
    // walk, so damaged links can neither loop forever nor point past the last slot.
    while (link != 0 && link <= static_cast<uint32_t>(Capacity) && out.count < Capacity) {
        const int s = static_cast<int>(link - 1);
        if (seen[static_cast<size_t>(s)]) break;
        seen[static_cast<size_t>(s)] = true;
        out.push_back(s);
        link = words[static_cast<size_t>(3 + s * 3 + 1)];
    }
    return out;
}

std::vector<uint32_t> MapResourceCollectors::ToVector() const {
    std::vector<uint32_t> out;
    for (int s : Slots()) out.push_back(words[static_cast<size_t>(3 + s * 3 + 2)]);
    return out;
}

bool MapResourceCollectors::Contains(uint32_t id) const {
    for (int s : Slots()) {
        if (words[static_cast<size_t>(3 + s * 3 + 2)] == id) return true;
    }
    return false;
}

// The head of the list, which is the agent who joined earliest among those still present, since
// Add appends. An empty list gives 0, so check Empty first where that matters.
uint32_t MapResourceCollectors::First() const {
    const SlotList slots = Slots();
    return slots.empty() ? 0u : words[static_cast<size_t>(3 + *slots.begin() * 3 + 2)];
}

// Packs the ids into the first slots in their given order and zeroes the rest. Ids 7 and 9 become
// 2, 1, 2, then 0, 2, 7 and 1, 0, 9. The caller must pass no more than Capacity ids, or the writes
// run past the slots.
void MapResourceCollectors::Rewrite(const std::vector<uint32_t>& ids) {
    words.fill(0u);
    for (size_t i = 0; i < ids.size(); ++i) {
        uint32_t* e = words.data() + 3 + i * 3;
        e[0] = i == 0 ? 0u : static_cast<uint32_t>(i);
        e[1] = i + 1 < ids.size() ? static_cast<uint32_t>(i + 2) : 0u;
        e[2] = ids[i];
    }
    words[0] = static_cast<uint32_t>(ids.size());
    words[1] = ids.empty() ? 0u : 1u;
    words[2] = static_cast<uint32_t>(ids.size());
}

// Does not look for duplicates; OnSubsequentAttemptToStartToCollect refuses an id that is already
// listed.
bool MapResourceCollectors::Add(uint32_t id) {
    auto ids = ToVector();
    if (static_cast<int>(ids.size()) >= Capacity) return false;
    ids.push_back(id);
    Rewrite(ids);
    return true;
}

bool MapResourceCollectors::Remove(uint32_t id) {
    auto ids = ToVector();
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return false;
    ids.erase(it);
    Rewrite(ids);
    return true;
}

loom::Guid MapResourceNetworkData::InstanceGuid() const {
    // The byte swap between the two layouts is its own inverse.
    return Common::Services::RNG::GuidFromDrawnBytes(InstanceGuidBytes);
}

void MapResourceNetworkData::SetInstanceGuid(const loom::Guid& guid) {
    InstanceGuidBytes = Common::Services::RNG::GuidFromDrawnBytes(guid.bytes).bytes;
}

// ---- clock ----

CollectionClock CollectionClock::Of(const loom::net::NetworkRunner& runner) {
    return {runner.tick(), runner.tickRate(), runner.deltaTime()};
}

CollectionClock MapResourceContext::Clock() const {
    return Runner ? CollectionClock::Of(*Runner) : CollectionClock{};
}

// ---- arithmetic ----

float CollectionUtility::GetElapsedTime(const CollectionClock& clock, float currentTick, int32_t startTick) {
    return (currentTick - static_cast<float>(startTick)) * clock.DeltaTime;
}

void CollectionUtility::OnInitialStartToCollect(const CollectionClock& clock, MapResourceNetworkData& data) {
    data.StartTick = clock.Tick;
}

// Keeps elapsed ticks times collectors the same across the change. With s = 40 and c = 100, a
// second agent turns 60 ticks for one into 30 for two, so the start becomes 70. newCount must not
// be zero; the callers pass n + 1, or n − 1 with n at least 2.
int32_t CollectionUtility::GetNewStartCollectTick(int32_t c, int32_t s, int32_t oldCount, int32_t newCount) {
    const int32_t product = oldCount * (c - s);
    return c - loom::Mathf::RoundToInt(static_cast<float>(product) / static_cast<float>(newCount));
}

// Places the revert's start so that it has already run for half of the collecting ticks left. With
// 100 full ticks, s = 0 and c = 60, 40 are left and the start becomes 40. For the progress not to
// jump, the 0.5 has to equal REVERT_SPEED_UP_FACTOR. It counts for a single collector, the only
// case that starts a revert.
int32_t CollectionUtility::GetStartRevertTick(int32_t tickRate, float extractionTime, int32_t s, int32_t c) {
    const int32_t fullTicks = loom::Mathf::RoundToInt(static_cast<float>(tickRate) * extractionTime);
    return c - loom::Mathf::RoundToInt(static_cast<float>(s + fullTicks - c) * 0.5f);
}

// The inverse of GetStartRevertTick: the revert ticks left, doubled, become elapsed collecting
// ticks. With 50 revert ticks, s = 40 and c = 60, 30 are left and the start returns to 0. This
// holds while the revert is still running.
int32_t CollectionUtility::GetRevertedStartCollectTick(const CollectionClock& clock, float extractionTime,
                                                       int32_t s, int32_t c) {
    const int32_t revertTicks =
        loom::Mathf::RoundToInt(extractionTime * REVERT_SPEED_UP_FACTOR * static_cast<float>(clock.TickRate));
    return c - loom::Mathf::RoundToInt(static_cast<float>(s + revertTicks - c) * 2.0f);
}

// Reads only the existing state and writes only the start tick. On false nothing is written; on
// true the flags and the list are still untouched, and OnStartToCollectDefaultSetup sets them.
bool CollectionUtility::OnSubsequentAttemptToStartToCollect(const CollectionClock& clock, uint32_t agentId,
                                                            float extractionTime,
                                                            const MapResourceNetworkData& existing,
                                                            MapResourceNetworkData& data) {
    const int32_t n = existing.AgentsCollecting.Count();
    if (existing.IsBeingCollected()) {
        if (existing.AgentsCollecting.Contains(agentId)) {
            Log::Error(loom::Format(
                "CollectionUtility.OnSubsequentStartToCollect: {0} is already collecting!", agentId));
            return false;
        }
        // A full list refuses the newcomer before the start tick moves.
        if (n >= MapResourceCollectors::Capacity) {
            Log::Error(
                loom::Format("CollectionUtility.OnSubsequentStartToCollect: {0} cannot join, {1} agents are "
                             "collecting already! "
                             "Ignoring start collection instruction...",
                             agentId, n));
            return false;
        }
        data.StartTick = GetNewStartCollectTick(clock.Tick, existing.StartTick, n, n + 1);
        return true;
    }
    // The flag and the list have to agree: OnStopCollecting clears the flag as the last agent
    // leaves.
    if (n != 0) {
        Log::Error(
            loom::Format("CollectionUtility.OnSubsequentStartToCollect: IsBeingCollected: {0}, "
                         "originalNumberOfPlayersCollecting: "
                         "{1}. Honestly I dont know why you are here. This shouldnt happen lmao. Ignoring "
                         "start collection "
                         "instruction...",
                         false, n));
        return false;
    }
    data.StartTick = GetRevertedStartCollectTick(clock, extractionTime, existing.StartTick, clock.Tick);
    return true;
}

void CollectionUtility::OnStartToCollectDefaultSetup(uint32_t agentId, const loom::Guid& instanceGuid,
                                                     MapResourceNetworkData& data) {
    data.SetInstanceGuid(instanceGuid);
    data.SetIsActivelyTracked(true);
    data.SetIsBeingCollected(true);
    data.SetIsFinishedCollecting(false);
    // Comes after the start tick is worked out, because it changes the count that tick depends on.
    data.AgentsCollecting.Add(agentId);
}

void CollectionUtility::OnStopCollecting(const CollectionClock& clock, uint32_t agentId, float extractionTime,
                                         MapResourceNetworkData& data,
                                         const std::function<void()>& onRevert) {
    // Once finished, leaving is ignored, so the list still names the first collector for
    // TryRender.
    if (!data.IsBeingCollected() || data.IsFinishedCollecting() || data.AgentsCollecting.Empty()) return;
    if (!data.AgentsCollecting.Contains(agentId)) {
        Log::Error(loom::Format(
            "Station.StopCollecting: {0} is not collecting the station, nothing to stop! Ignoring...",
            agentId));
        return;
    }
    const int32_t n = data.AgentsCollecting.Count();
    if (n == 1) {
        data.SetIsBeingCollected(false);
        data.StartTick = GetStartRevertTick(clock.TickRate, extractionTime, data.StartTick, clock.Tick);
        // Runs while the leaving agent is still listed; the removal follows below.
        if (onRevert) onRevert();
    } else {
        data.StartTick = GetNewStartCollectTick(clock.Tick, data.StartTick, n, n - 1);
    }
    data.AgentsCollecting.Remove(agentId);
}

float CollectionUtility::Progress(const CollectionClock& clock, float tick, float extractionTime,
                                  const MapResourceNetworkData& data, bool* over) {
    if (over) *over = false;
    const float e = GetElapsedTime(clock, tick, data.StartTick);
    if (data.IsBeingCollected() && !data.IsFinishedCollecting()) {
        const int32_t n = data.AgentsCollecting.Count();
        // Collectors share the time: 10 seconds for two agents is 5, so 3 seconds elapsed gives
        // 0.6.
        const float required = n > 0 ? extractionTime / static_cast<float>(n) : 0.0f;
        // Judged before the zero check, so an extraction time of zero finishes at once although
        // its progress reads 0.
        if (over && n > 0) *over = e >= required;
        if (required == 0.0f) return 0.0f;
        return std::clamp(e / required, 0.0f, 1.0f);
    }
    if (data.IsReverting()) {
        const float revert = extractionTime * REVERT_SPEED_UP_FACTOR;
        if (over) *over = e >= revert;
        if (revert == 0.0f) return 0.0f;
        // Runs backwards, from 1 at the start of the revert down to 0.
        return std::clamp((revert - e) / revert, 0.0f, 1.0f);
    }
    return 0.0f;
}

void CollectionUtility::OnFixedUpdate(const MapResourceContext& context, float extractionTime,
                                      MapResourceNetworkData& data, float& progress,
                                      const std::function<void()>& onFinished,
                                      const std::function<void()>& onReverted) {
    progress = 0.0f;
    const CollectionClock clock = context.Clock();
    bool over = false;
    if (data.IsBeingCollected()) {
        progress = Progress(clock, context.FloatTick, extractionTime, data, &over);
        if (over) {
            // Set before the callback, so that the callback sees finished data.
            data.SetIsFinishedCollecting(true);
            if (onFinished) onFinished();
        }
    } else if (data.IsReverting()) {
        // Only the end of the revert matters here: progress stays 0, while TryRender reports the
        // falling value.
        Progress(clock, context.FloatTick, extractionTime, data, &over);
        if (over) {
            data.SetIsActivelyTracked(false);
            if (onReverted) onReverted();
        }
    }
}

// True means there is progress to draw. A finished resource returns false after running its hooks,
// and since nothing here remembers an earlier call, every call on finished data runs them again.
bool CollectionUtility::TryRender(const MapResourceContext& context, float extractionTime,
                                  const MapResourceNetworkData& data, const CollectionRenderHooks& hooks,
                                  float& progress) {
    progress = 0.0f;
    if (!hooks.HasPlayerManager) return false;
    if (data.IsFinishedCollecting()) {
        for (uint32_t id : hooks.PlayerIds) {
            if (hooks.OnEachPlayer) hooks.OnEachPlayer(id);
        }
        // Empty is checked because First gives 0 for an empty list, which could match a player id
        // of 0.
        const bool isFirstCollector = hooks.LocalPlayerId && !data.AgentsCollecting.Empty() &&
                                      data.AgentsCollecting.First() == *hooks.LocalPlayerId;
        if (hooks.OnFinished) hooks.OnFinished(isFirstCollector);
        if (context.Runner && context.Runner->isServer() && hooks.RaiseServerEvent) hooks.RaiseServerEvent();
        return false;
    }
    if (!data.IsActivelyTracked()) return false;
    progress = Progress(context.Clock(), context.FloatTick, extractionTime, data);
    return true;
}

}  // namespace Quillmoor::Maps
