#pragma once
// Answers of the energy restores, and the customer-service enquiry.

#include <cstdint>
#include <map>
#include <string>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/Json.h"

namespace Quillmoor {

struct APIRestoreEnergyWithItemResponse {
    Nullable<ResourceInventories> resourceInventories;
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

// The customer-service module; its requests join this class.
class APICustomerService {
public:
    struct APIEnquiryForm {
        Nullable<std::string> title;
        Nullable<std::string> content;
        Nullable<std::string> transaction_id;
        Nullable<std::string> platform;  // "Android", "iOS" or "Unknown"
        Nullable<std::string> player_id;
        int64_t time = 0;  // Unix seconds
        Nullable<std::string> version;

        template <class V>
        void Visit(V& v) {
            v("title", title);
            v("content", content);
            v("transaction_id", transaction_id);
            v("platform", platform);
            v("player_id", player_id);
            v("time", time);
            v("version", version);
        }
    };

    struct APIEnquiryFormResponse {
        Nullable<std::string> id;
        Nullable<std::string> title;
        Nullable<std::string> content;
        Nullable<std::string> transaction_id;
        Nullable<std::string> platform;
        Nullable<std::string> player_id;
        int64_t time = 0;
        Nullable<std::string> version;
        int64_t created_at = 0;
        int64_t updated_at = 0;

        template <class V>
        void Visit(V& v) {
            v("id", id);
            v("title", title);
            v("content", content);
            v("transaction_id", transaction_id);
            v("platform", platform);
            v("player_id", player_id);
            v("time", time);
            v("version", version);
            v("created_at", created_at);
            v("updated_at", updated_at);
        }
    };
};

}  // namespace Quillmoor
