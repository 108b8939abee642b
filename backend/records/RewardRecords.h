#pragma once
// The daily check-in bonus, the redemption of a code and the news posts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/Json.h"

namespace Quillmoor {

// What a code, an achievement or an achievement-point reward grants: items,
// and hero and gear ids.
template <class Item>
struct RewardLists {
    Nullable<std::vector<Item>> items;
    Nullable<std::vector<std::string>> characters;
    Nullable<std::vector<std::string>> gears;

    template <class V>
    void Visit(V& v) {
        v("items", items);
        v("characters", characters);
        v("gears", gears);
    }
};

struct DailyBonusData {
    struct Reward {
        Nullable<std::string> type;
        Nullable<std::string> quantity;  // the amount, as text
        Nullable<std::string> item_id;

        template <class V>
        void Visit(V& v) {
            v("type", type);
            v("quantity", quantity);
            v("item_id", item_id);
        }
    };

    Nullable<std::string> id;
    Nullable<std::vector<Reward>> rewards;  // in day order
    int64_t start_ts = 0;
    Nullable<int64_t> end_ts;  // none: open-ended
    int64_t created_at = 0;
    int64_t updated_at = 0;
    Nullable<std::string> name;
    bool claimed_today = false;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("rewards", rewards);
        v("start_ts", start_ts);
        v("end_ts", end_ts);
        v("created_at", created_at);
        v("updated_at", updated_at);
        v("name", name);
        v("claimed_today", claimed_today);
    }
};

struct APIRedeemCode {
    Nullable<std::string> code;
    Nullable<std::string> address;

    template <class V>
    void Visit(V& v) {
        v("code", code);
        v("address", address);
    }
};

struct RedeemCodeData {
    using Item = ItemQuantity;
    using Rewards = RewardLists<Item>;
    // Carried without content.
    struct Details {
        template <class V>
        void Visit(V&) {}
    };

    Nullable<std::string> code;
    int64_t created_at = 0;
    Nullable<int64_t> expired_at;  // none: never expires
    Nullable<Rewards> rewards;
    Nullable<Details> details;
    int32_t nGammaFree = 0;
    int32_t nPhoton = 0;

    template <class V>
    void Visit(V& v) {
        v("code", code);
        v("created_at", created_at);
        v("expired_at", expired_at);
        v("rewards", rewards);
        v("details", details);
        v("nGammaFree", nGammaFree);
        v("nPhoton", nPhoton);
    }
};

// One news post. `date` is also the post's identity (the read posts are
// remembered by it).
struct NewsData {
    Nullable<std::map<std::string, std::string>> title;    // language key to text
    Nullable<std::map<std::string, std::string>> content;  // same keys as `title`
    int64_t date = 0;

    NewsData() = default;
    NewsData(std::map<std::string, std::string> titles, std::map<std::string, std::string> contents)
        : title(std::move(titles)), content(std::move(contents)) {}

    template <class V>
    void Visit(V& v) {
        v("title", title);
        v("content", content);
        v("date", date);
    }
};

}  // namespace Quillmoor
