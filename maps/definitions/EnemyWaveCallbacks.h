#pragma once
// What the round's enemy generator tells the screens about its waves, on
// every peer: the wave bar listens here without knowing the generator, which
// lives in a library above the screens. One set per device.

#include <cstdint>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"

namespace Quillmoor::Maps {

class WaveSO;

struct EnemyWaveCallbacks {
    // The new current normal wave's index.
    static inline loom::DeviceValue<loom::Signal<int32_t>> OnWaveIndexChangedCallback;
    // Ticks from now to the current wave's end, when that end changes.
    static inline loom::DeviceValue<loom::Signal<int32_t>> OnNextNormalWaveStartCallback;
    // Ticks from now to the current wave's end, each simulated tick until then.
    static inline loom::DeviceValue<loom::Signal<int32_t>> OnTickRemainsUntilNextNormalWaveCallback;
    // The schedule the round runs, when the generator is prepared.
    static inline loom::DeviceValue<loom::Signal<WaveSO*>> OnNormalWaveSetupCallback;
    // The normal waves are over.
    static inline loom::DeviceValue<loom::Signal<>> OnNormalWaveFinishedCallback;
};

}  // namespace Quillmoor::Maps
