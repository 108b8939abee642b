#pragma once
// What the gacha station knows apart from its screen: the pools' details
// fetched once per run, the display record of a drawn item, the duplicate
// icon rule, the client's advisory balance check and the draw prices. The
// backend decides what is drawn and charges for it; nothing here credits.
//
// Main thread only; its backend steps resume on the main thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/AchievementGachaMailRecords.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

struct APIProfile;

// How a drawn item is shown; empty icons mean the item is unknown here.
struct GachaItemInfo {
    std::string Prefix;
    std::string ItemID;
    std::string Icon;
    std::string EssenceOrFragmentIcon;
    std::string ItemName;
    std::string ItemTypeText;
    ERarity Rarity = ERarity::N;
    int32_t WeaponType = 0;      // the weapon type's value; 0 (none) for characters
    std::string WeaponTypeName;  // "NONE" for characters
    std::vector<EAttribute> Attributes;
};

// A draw button's look: currency page ("gamma" or "ticket") and price text.
struct GachaDrawPrice {
    std::string currency;
    std::string price;
    bool operator==(const GachaDrawPrice&) const = default;
};

class GachaStationLogic : public SystemLogic {
public:
    static constexpr const char* GACHA_NORMAL_POOL_ID = "5fc872dd-64b9-4e62-adae-46ad85667096";
    static constexpr const char* GACHA_FIRST_DRAW_POOL_ID = "a315b976-39d6-4649-a977-86c2a801467f";
    static constexpr const char* TicketItemID = "FISHY_001";

    GachaStationLogic(UserRuntimeData* userRuntimeData, IMessageHub* hub)
        : SystemLogic(userRuntimeData, hub) {}

    // True at once for a cached pool unless forced; otherwise fetches and
    // caches it. A failure logs, answers false and keeps the cache.
    loom::Task<bool> UpdateGachaDataAsync(std::string id, bool forceUpdate);
    const APIGachaData* TryGetGachaData(const std::string& id) const;
    // Without a cached pool: the "No gacha table found" popup and null.
    const APIGachaData::Details* TryGetGachaDetails(const std::string& id) const;
    APIProfile* PlayerProfile() const;

    GachaItemInfo GetItemInfo(const std::string& serverItemID) const;
    // The origin icons of a weapon ("G") or cat ("C"); none (logged) when the
    // definition or the prefix is unknown.
    std::optional<std::vector<std::string>> GetOrigins(const std::string& prefix,
                                                       const std::string& itemID) const;
    // The icon for result `index`: the fragment or essence icon when the same
    // server item id stands earlier in the draw or the profile already held
    // it (read before the draw is credited).
    std::string CheckIsFragmentOrEssence(const GachaItemInfo& info, size_t index,
                                         const APIGachaResultData& gachaResult) const;

    // The ticket count, none without a ticket stack.
    static std::optional<int32_t> TicketCount();
    static int64_t PremiumBalance(const APIProfile* profile);

    // Pure rules, shared by the screen and its tests.
    static std::pair<std::string, std::string> SplitServerItemID(const std::string& serverItemID);
    static bool HasEnoughBalance(int32_t costPerDraw, int64_t premium, std::optional<int32_t> tickets,
                                 bool is10Draw);
    static GachaDrawPrice SingleDrawPrice(int32_t costPerDraw, std::optional<int32_t> tickets);
    static GachaDrawPrice TenDrawPrice(int32_t costPerDraw, std::optional<int32_t> tickets);
    static int StarCount(ERarity rarity);
    static const char* RarityName(ERarity rarity);
    // The sound posted with a single result; empty for an unknown rarity.
    static const char* RaritySound(ERarity rarity);
    static bool IsRare(ERarity rarity) { return rarity == ERarity::SR || rarity == ERarity::SSR; }

private:
    std::map<std::string, APIGachaData> _allGachaData;
};

}  // namespace Quillmoor
