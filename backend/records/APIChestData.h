#pragma once
// A chest the player owns: its possible rewards and how they are drawn. Read
// only; the client never writes it. Like the chest requests, it lives in the
// global namespace.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "platform/engine/DateTime.h"

struct APIChestData {
    struct APIChestReward {
        Quillmoor::Nullable<std::string> itemID;
        Quillmoor::Nullable<std::string> type;
        int32_t quantity = 0;
        int32_t weight = 0;  // the reward's share of `totalWeight` in a random chest

        template <class V>
        void Visit(V& v) {
            v("itemID", itemID);
            v("type", type);
            v("quantity", quantity);
            v("weight", weight);
        }
    };
    struct APIChestDetails {
        bool isRandom = false;
        int32_t totalWeight = 0;

        template <class V>
        void Visit(V& v) {
            v("isRandom", isRandom);
            v("totalWeight", totalWeight);
        }
    };

    Quillmoor::Nullable<std::string> id;
    Quillmoor::Nullable<std::vector<APIChestReward>> rewards;
    Quillmoor::Nullable<APIChestDetails> details;
    loom::DateTime created_at;
    loom::DateTime updated_at;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("rewards", rewards);
        v("details", details);
        v("created_at", created_at);
        v("updated_at", updated_at);
    }
};
