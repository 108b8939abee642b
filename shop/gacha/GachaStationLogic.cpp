/*
 * Keeps gacha pools in a map by id, resolves drawn server item ids to display data, and works out
 * balances, draw prices and rarity looks. UpdateGachaDataAsync has to fill a pool first, because
 * the two TryGet look-ups read the map and do not fetch. A drawn id goes through GetItemInfo,
 * which splits it and finds its definition; the resulting record then goes to
 * CheckIsFragmentOrEssence, which picks the icon for one place in the draw. The balance and price
 * rules keep no state and take figures such as those of PremiumBalance and TicketCount as
 * arguments.
 */
#include "shop/gacha/GachaStationLogic.h"

#include <exception>

#include "backend/facade/APIGacha.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DefinitionLookup.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "inventory/InventoryManager.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor {

namespace {

// Indexed by the weapon type's numeric value, so the order here must follow those values: 3 gives
// "Shield". The bound of 10 in GetItemInfo has to change together with the number of names.
constexpr const char* kWeaponTypeNames[] = {"NONE",   "Hammer",     "Katana",    "Shield", "Shotgun",
                                            "Pistol", "Machinegun", "Spellbook", "Staff",  "Boomerang"};

// Falls back to the key itself when the look-up gives no text, so a missing translation shows its
// key and not a blank.
std::string Localized(const std::string& table, const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString(table, key).value_or(key);
}

// Accepts plain digits alone: a sign, space or letter anywhere gives none. Leading zeros vanish,
// so "042" becomes 42.
std::optional<int32_t> ParseId(const std::string& text) {
    // Nine digits reach at most 999999999, which fits in int32_t, so the loop below cannot
    // overflow. An id of ten digits is refused even if its value would fit.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The definitions of exactly this id: the agent data's look-up answers an
// unknown cat with its default cat, which would show a different hero.
const Weapons::BaseWeaponSO* FindWeapon(std::optional<int32_t> id) {
    const auto* weapon = id ? Weapons::BaseWeaponSO::From(DefinitionLookup::Weapon(*id)) : nullptr;
    // A non-null weapon implies that id held a number, so *id is read only when there is one.
    return weapon && weapon->baseWeaponID == *id ? weapon : nullptr;
}
const CatCharacterSO* FindCat(std::optional<int32_t> id) {
    const auto* cat = id ? DefinitionLookup::Cat(*id) : nullptr;
    return cat && cat->id == *id ? cat : nullptr;
}

// Takes null, so a weapon or cat without a fragment or essence item ends up with an empty icon
// string.
std::string IconOf(const ItemDataSO* item) {
    return item ? item->_displayIcon.key() : std::string();
}

void ShowNoTablePopup() {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup("No gacha table found", "Unable to fetch gacha data.");
    GenericPopUpHelper::ShowPopup(popup);
}

}  // namespace

// The id is taken by value because the coroutine needs it again after the await, when a caller's
// own string may be gone.
loom::Task<bool> GachaStationLogic::UpdateGachaDataAsync(std::string id, bool forceUpdate) {
    if (!forceUpdate && _allGachaData.contains(id)) co_return true;
    try {
        auto fetch = APIs::APIGacha::FetchGachaDetails(id);
        auto data = co_await fetch;
        // An empty answer joins the exception path, so it is logged like a failed fetch and leaves
        // an earlier entry untouched.
        if (!data) throw std::runtime_error("no gacha details in the answer");
        // An entry can be stored without its details part, so a true result does not promise that
        // TryGetGachaDetails finds any.
        _allGachaData[id] = std::move(*data);
        co_return true;
    } catch (const std::exception& e) {
        Logger::LogError(std::string("Unable to fetch gacha.\n") + e.what());
    } catch (...) {
        Logger::LogError("Unable to fetch gacha.");
    }
    co_return false;
}

// Points into the map: adding other pools leaves the pointer valid, but a forced update of this
// pool overwrites what it points at.
const APIGachaData* GachaStationLogic::TryGetGachaData(const std::string& id) const {
    auto it = _allGachaData.find(id);
    return it == _allGachaData.end() ? nullptr : &it->second;
}

// Each call that finds nothing raises the popup again, so use TryGetGachaData for a silent check.
// Fetch the pointer anew after a forced update, which may replace the details.
const APIGachaData::Details* GachaStationLogic::TryGetGachaDetails(const std::string& id) const {
    const auto* data = TryGetGachaData(id);
    if (!data || !data->details) {
        ShowNoTablePopup();
        return nullptr;
    }
    return &*data->details;
}

APIProfile* GachaStationLogic::PlayerProfile() const {
    // The runtime data given to this object wins over the global instance, which is the fallback
    // when none was given.
    auto* data = userRuntimeData ? userRuntimeData : UserRuntimeData::Instance.get();
    if (!data || !data->playerProfile.Profile()) return nullptr;
    return &*data->playerProfile.Profile();
}

// Takes the text before the first underscore and the text after the last one: "G_12" gives "G" and
// "12", and "A_B_3" gives "A" and "3", dropping the middle. Without an underscore both halves are
// the whole id.
std::pair<std::string, std::string> GachaStationLogic::SplitServerItemID(const std::string& serverItemID) {
    const auto first = serverItemID.find('_');
    if (first == std::string::npos) return {serverItemID, serverItemID};
    return {serverItemID.substr(0, first), serverItemID.substr(serverItemID.rfind('_') + 1)};
}

// Starts from placeholder texts and overwrites them only when a definition is found. An unknown
// prefix, a non-numeric id or a missing definition therefore still returns a usable record, with
// rarity N and empty icons.
GachaItemInfo GachaStationLogic::GetItemInfo(const std::string& serverItemID) const {
    auto [prefix, id] = SplitServerItemID(serverItemID);
    GachaItemInfo info;
    info.Prefix = prefix;
    info.ItemID = id;
    info.ItemName = "Empty Item Name";
    info.ItemTypeText = "Empty Item Type";
    info.WeaponTypeName = "NONE";
    const auto number = ParseId(id);
    if (prefix == "G" && number) {
        if (const auto* weapon = FindWeapon(number)) {
            const auto type = static_cast<int32_t>(weapon->WeaponType());
            info.ItemName = weapon->LocalizedName();
            info.Icon = weapon->icon;
            info.EssenceOrFragmentIcon = IconOf(weapon->Fragment());
            info.WeaponType = type;
            // A type value outside the name table becomes "NONE", which is then also the key for
            // the localized type text below.
            info.WeaponTypeName = type >= 0 && type < 10 ? kWeaponTypeNames[type] : "NONE";
            info.ItemTypeText = Localized("WeaponType", info.WeaponTypeName);
            info.Rarity = weapon->Rarity();
            info.Attributes = weapon->GearStat().GetBaseAttributes();
        }
    } else if (prefix == "C" && number) {
        if (const auto* cat = FindCat(number)) {
            info.ItemName = cat->LocalizedCharacterName();
            info.ItemTypeText = Localized("CharacterLocalization", "CharacterType");
            info.EssenceOrFragmentIcon = IconOf(cat->Essence());
            info.Icon = cat->_icon.key();
            info.Rarity = cat->Rarity();
            info.Attributes = cat->Attributes();
        } else {
            Logger::LogWarning("Unable to find selected characterSO: (" + id + ")");
        }
    }
    return info;
}

// An empty list means the definition exists but gave no origin icons, which differs from none, the
// answer when nothing was found. An unparsable id counts as not found.
std::optional<std::vector<std::string>> GachaStationLogic::GetOrigins(const std::string& prefix,
                                                                      const std::string& itemID) const {
    const auto number = ParseId(itemID);
    std::vector<std::string> icons;
    if (prefix == "G") {
        const auto* weapon = FindWeapon(number);
        if (!weapon) {
            Logger::LogError("Unable to find selected weaponSO: (" + itemID + ")");
            return std::nullopt;
        }
        for (const auto* origin : weapon->Origins()) icons.push_back(origin->icon);
        return icons;
    }
    if (prefix == "C") {
        const auto* cat = FindCat(number);
        if (!cat) {
            Logger::LogError("Unable to find selected characterSO: (" + itemID + ")");
            return std::nullopt;
        }
        for (const auto* origin : cat->Origins())
            if (origin) icons.push_back(origin->icon);
        return icons;
    }
    Logger::LogError("Unable to find prefix " + prefix + " with itemID: (" + itemID + ")");
    return std::nullopt;
}

// If G_1 comes twice in a draw and was not owned before, index 0 gets the normal icon and index 1
// the fragment icon. An index beyond the results, or a draw without results, gets the normal icon.
std::string GachaStationLogic::CheckIsFragmentOrEssence(const GachaItemInfo& info, size_t index,
                                                        const APIGachaResultData& gachaResult) const {
    if (!gachaResult.drawingResults || index >= gachaResult.drawingResults->size()) return info.Icon;
    const auto& results = *gachaResult.drawingResults;
    const std::string serverID = results[index].itemID.value_or("");
    bool duplicate = false;
    // Looks only at earlier places, so the first copy is not marked by a later one. Results
    // without an id compare as equal empty strings.
    for (size_t i = 0; i < index && !duplicate; ++i) duplicate = results[i].itemID.value_or("") == serverID;
    if (!duplicate) {
        auto* data = userRuntimeData ? userRuntimeData : UserRuntimeData::Instance.get();
        // The profile maps are keyed by the full server id, prefix included, not by the number in
        // info.ItemID.
        if (data && info.Prefix == "G") duplicate = data->playerProfile.Gears().contains(serverID);
        if (data && info.Prefix == "C") duplicate = data->playerProfile.Characters().contains(serverID);
    }
    return duplicate ? info.EssenceOrFragmentIcon : info.Icon;
}

// None covers both a missing inventory and a missing stack, while a stack holding zero answers 0.
std::optional<int32_t> GachaStationLogic::TicketCount() {
    auto* inventory = Inventory::InventoryManager::Instance();
    const auto* stack = inventory ? inventory->FishyResourceItems().Find(TicketItemID) : nullptr;
    if (!stack) return std::nullopt;
    return stack->Amount();
}

// Missing parts count as 0. The first part is widened to 64 bits so that the sum of two large
// balances cannot overflow.
int64_t GachaStationLogic::PremiumBalance(const APIProfile* profile) {
    if (!profile) return 0;
    return int64_t{profile->nGammaFree.value_or(0)} + profile->nGammaPaid.value_or(0);
}

// Either currency must cover the whole draw; the two are not combined. At 300 per draw, ten draws
// need 3000 premium or 10 tickets, so 2999 premium with 9 tickets is refused.
bool GachaStationLogic::HasEnoughBalance(int32_t costPerDraw, int64_t premium, std::optional<int32_t> tickets,
                                         bool is10Draw) {
    // Multiplied in 64 bits, since ten times a large int32_t price can exceed its range.
    const int64_t cost = int64_t{costPerDraw} * (is10Draw ? 10 : 1);
    if (premium >= cost) return true;
    return tickets && *tickets > (is10Draw ? 9 : 0);
}

// One ticket is enough to show the ticket price, even if the premium balance would also cover the
// draw.
GachaDrawPrice GachaStationLogic::SingleDrawPrice(int32_t costPerDraw, std::optional<int32_t> tickets) {
    if (tickets && *tickets >= 1) return {"ticket", "1"};
    return {"gamma", std::to_string(costPerDraw)};
}

// Needs ten tickets to show the ticket price: with 9 tickets at 300 per draw the button shows 3000
// gamma.
GachaDrawPrice GachaStationLogic::TenDrawPrice(int32_t costPerDraw, std::optional<int32_t> tickets) {
    if (tickets && *tickets > 9) return {"ticket", "10"};
    return {"gamma", std::to_string(int64_t{costPerDraw} * 10)};
}

// N and any unlisted value share the lowest count of 2.
int GachaStationLogic::StarCount(ERarity rarity) {
    switch (rarity) {
        case ERarity::R:
            return 3;
        case ERarity::SR:
            return 4;
        case ERarity::SSR:
            return 5;
        default:
            return 2;
    }
}

const char* GachaStationLogic::RarityName(ERarity rarity) {
    switch (rarity) {
        case ERarity::N:
            return "N";
        case ERarity::R:
            return "R";
        case ERarity::SR:
            return "SR";
        case ERarity::SSR:
            return "SSR";
        default:
            return "UNKNOWN";
    }
}

// N and R share one sound. An unknown rarity gives an empty string and not null, so the result can
// be read as text.
const char* GachaStationLogic::RaritySound(ERarity rarity) {
    switch (rarity) {
        case ERarity::N:
        case ERarity::R:
            return "Play_02004_Gacha_Normal";
        case ERarity::SR:
            return "Play_02005_Gacha_Rare";
        case ERarity::SSR:
            return "Play_02006_Gacha_SuperRare";
        default:
            return "";
    }
}

}  // namespace Quillmoor
