/*
 * Declares three separate answer records, one for each way of restoring energy, which the JSON
 * reader fills key by key through Visit.
 */
#pragma once
// Answers of the energy restores.

#include <cstdint>
#include <map>
#include <string>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/Json.h"

namespace Quillmoor {

struct APIRestoreEnergyWithItemResponse {
    Nullable<ResourceInventories> resourceInventories;
    // The key is newEnergy here but updatedEnergy in the other two records; mixing them up leaves
    // the member at 0 without an error.
    int32_t newEnergy = 0;

    template <class V>
    void Visit(V& v) {
        v("resourceInventories", resourceInventories);
        v("newEnergy", newEnergy);
    }
};

struct APIRestoreEnergyWithSableGammaResponse {
    int32_t usedFreeGamma = 0;
    int32_t usedPaidGamma = 0;
    int32_t restoredEnergy = 0;
    int32_t updatedEnergy = 0;
    // Has the same type as APIProfile::energyRestoreRecord, so it can be assigned there whole.
    // Unset when missing or null, which differs from an empty map.
    Nullable<std::map<std::string, int32_t>> energyRestoreRecord;  // "dd/MM/yyyy" (UTC) to the day's count

    template <class V>
    void Visit(V& v) {
        v("usedFreeGamma", usedFreeGamma);
        v("usedPaidGamma", usedPaidGamma);
        v("restoredEnergy", restoredEnergy);
        v("updatedEnergy", updatedEnergy);
        v("energyRestoreRecord", energyRestoreRecord);
    }
};

struct APIRestoreEnergyWithAdResponse {
    int32_t restoredEnergy = 0;
    int32_t updatedEnergy = 0;

    template <class V>
    void Visit(V& v) {
        v("restoredEnergy", restoredEnergy);
        v("updatedEnergy", updatedEnergy);
    }
};

}  // namespace Quillmoor
