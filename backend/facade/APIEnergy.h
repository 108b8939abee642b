#pragma once
// Restoring energy with fuel items, with the premium currency, or after a
// rewarded advert. Refused with "Not Login" while nobody is signed in; a failed
// request is handled here and answered with none (see each operation).
//
// Main thread only.

#include <cstdint>

#include "backend/records/EnergyRestoreRecords.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APIEnergy {
public:
    // A failed request is logged.
    static loom::Task<Nullable<APIRestoreEnergyWithItemResponse>> FetchRestoreEnergyWithItem(
        int32_t quantity);
    // A failed request shows the common error popup.
    static loom::Task<Nullable<APIRestoreEnergyWithSableGammaResponse>> FetchRestoreEnergyWithGamma();
    // A failed request is logged.
    static loom::Task<Nullable<APIRestoreEnergyWithAdResponse>> FetchWatchAdRestoreEnergy();
};

}  // namespace Quillmoor::APIs
