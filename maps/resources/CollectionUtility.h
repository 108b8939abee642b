#pragma once
// The tick arithmetic of a collection: progress from the start tick and the
// number of collectors, the re-basing of the start tick when collectors join
// or leave, and the per-tick and per-frame evaluation of one tracked record.
// Progress between ticks comes from the start tick alone, so the state
// authority writes a record only when something changes.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "maps/resources/MapResourceNetworkData.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Transform;
struct TemplateRef;
}  // namespace loom
namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Maps {

class DissolveControl;
struct DissolveControlData;

// What a pass needs of the runner: the current tick, ticks per second and
// the tick's length.
struct CollectionClock {
    int32_t Tick = 0;
    int32_t TickRate = 60;
    float DeltaTime = 1.0f / 60.0f;
    static CollectionClock Of(const loom::net::NetworkRunner& runner);
};

class MapResourceContext {
public:
    explicit MapResourceContext(loom::net::NetworkRunner* runner) : Runner(runner) {}
    loom::net::NetworkRunner* Runner = nullptr;
    // The tick this pass measures with: the current tick on the state
    // authority, the render tick on a rendering peer.
    float FloatTick = 0;
    CollectionClock Clock() const;
};

// What the end of a collection on one peer needs of the room.
struct CollectionRenderHooks {
    bool HasPlayerManager = true;
    std::vector<uint32_t> PlayerIds;
    std::optional<uint32_t> LocalPlayerId;
    std::function<void(uint32_t playerId)> OnEachPlayer;
    std::function<void(bool isFirstCollector)> OnFinished;
    std::function<void()> RaiseServerEvent;
};

class CollectionUtility {
public:
    static constexpr float REVERT_SPEED_UP_FACTOR = 0.5f;

    static float GetElapsedTime(const CollectionClock& clock, float currentTick, int32_t startTick);
    static void OnInitialStartToCollect(const CollectionClock& clock, MapResourceNetworkData& data);
    // False (with an error line) when the start must change nothing.
    static bool OnSubsequentAttemptToStartToCollect(const CollectionClock& clock, uint32_t agentId,
                                                    float extractionTime,
                                                    const MapResourceNetworkData& existing,
                                                    MapResourceNetworkData& data);
    static void OnStartToCollectDefaultSetup(uint32_t agentId, const loom::Guid& instanceGuid,
                                             MapResourceNetworkData& data);
    static void OnStopCollecting(const CollectionClock& clock, uint32_t agentId, float extractionTime,
                                 MapResourceNetworkData& data, const std::function<void()>& onRevert = {});

    static int32_t GetNewStartCollectTick(int32_t currentTick, int32_t startTick, int32_t oldCount,
                                          int32_t newCount);
    static int32_t GetStartRevertTick(int32_t tickRate, float extractionTime, int32_t startTick,
                                      int32_t currentTick);
    static int32_t GetRevertedStartCollectTick(const CollectionClock& clock, float extractionTime,
                                               int32_t revertStartTick, int32_t currentTick);

    // Progress of a record at `tick`: collecting e ÷ (T ÷ n), reverting
    // (T × 0.5 − e) ÷ (T × 0.5), clamped to [0, 1]; 0 for anything else or a
    // zero divisor. `over` tells whether the collection or the revert ended.
    static float Progress(const CollectionClock& clock, float tick, float extractionTime,
                          const MapResourceNetworkData& data, bool* over = nullptr);

    // The state authority's tick: a finished collection sets bit 2, an ended
    // revert clears bit 0. The progress handed to the resource's actions is
    // the collection's, 0 while reverting.
    static void OnFixedUpdate(const MapResourceContext& context, float extractionTime,
                              MapResourceNetworkData& data, float& progress,
                              const std::function<void()>& onFinished = {},
                              const std::function<void()>& onReverted = {});
    // A rendering peer's frame: true when `progress` is to be shown; the end
    // of a collection runs the hooks and answers false.
    static bool TryRender(const MapResourceContext& context, float extractionTime,
                          const MapResourceNetworkData& data, const CollectionRenderHooks& hooks,
                          float& progress);

    // The dissolve value of each control: start + p × (end − start), p in [0, 1].
    static void SetDissolveAmount(std::vector<DissolveControlData>* list, float collectionProgress);
    // A copy of the particle template at `position` flying to `target`.
    static loom::GameObject* CreateCollectParticle(const loom::TemplateRef& particleTemplate,
                                                   loom::Vector3 position, loom::Transform* target);
};

}  // namespace Quillmoor::Maps
