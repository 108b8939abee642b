// The inventory document, gear and character upgrades, and the companion.

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/links/Neighbours.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using loom::http::EncodePathSegment;

// The login check runs before anything else, so it applies even when the answer is then built
// locally. After it there are three sources: the onboarding's local inventory, the backend, and
// the offline document built by the fallback handed to Fetch.
loom::Task<Nullable<APIInventorySchemaV2>> API::FetchInventoryWithType(
    std::vector<APIInventorySchemaV2::InventoryType> types,
    std::function<std::string(std::string)> validateInventoryResponseText) {
    RequireLogin();
    std::string path = "/game/inventory/" + APIInventorySchemaV2::PathWords(types);
    auto& neighbours = Neighbours();
    // During onboarding the method returns here, so no request is made and the response validator
    // never runs.
    if (neighbours.onboardingHasInstance()) co_return neighbours.loadLocalInventory();
    auto request = Fetch<APIInventorySchemaV2>(
        path, "GET", "", std::move(validateInventoryResponseText),
        [] { return Nullable<APIInventorySchemaV2>(APIInventorySchemaV2::CreateOfflineDocument()); }, "", "");
    co_return co_await request;
}

// Sends the whole inventory as JSON text inside one claim of a signed token, so the posted body is
// {"jwt": token} and not the document itself. The backend's answer is awaited but not handed back.
loom::Task<void> API::FetchUpdateInventoryWithType(APIInventorySchemaV2 inventory) {
    RequireLogin();
    // Leaving before the token is built means that no signing key is needed when the backend is
    // ignored.
    if (IgnoreBackend()) co_return;
    auto builder = JWTHelper::GetJwtBuilder();
    builder.AddClaim("details", ToJson(inventory));
    auto request = Fetch<APIInventorySchemaV2>("/game/inventory", "POST", JWTHelper::ToJWTJSON(builder),
                                               nullptr, nullptr, "", "");
    co_await request;
}

loom::Task<Nullable<std::vector<GearLevelUpRequirement>>> API::FetchGearLevelUpRequirements(
    std::string gearID) {
    RequireLogin();
    // The id is encoded so that a slash in it stays inside its path segment. The {gearID} form
    // beside it is the same for every gear.
    auto request = Fetch<std::vector<GearLevelUpRequirement>>(
        "/gear/upgrade/level/" + EncodePathSegment(gearID), "GET", "", nullptr,
        [gearID] {
            return Nullable<std::vector<GearLevelUpRequirement>>(
                Neighbours().localUpgradeRequirements(gearID));
        },
        "/gear/upgrade/level/{gearID}", "");
    co_return co_await request;
}

// The target is a level to reach, not a number of steps: with 4, the local path stores 4 whatever
// the gear had before.
loom::Task<Nullable<API::GearUpgradeResponse>> API::UpgradeWeaponLevel(std::string gearID,
                                                                       int32_t targetLevelFrom0) {
    RequireLogin();
    Json body = Json::object();
    body["target_level"] = targetLevelFrom0;
    // Captures copies, so it does not depend on the parameters when Fetch runs it. Resources are
    // read after the upgrade notification, so the answer includes changes made by it.
    auto upgradeLocally = [gearID, targetLevelFrom0]() -> Nullable<GearUpgradeResponse> {
        auto& neighbours = Neighbours();
        auto* gears = neighbours.playerGears();
        // Checked before at() so that an unknown gear fails with its id in the message.
        if (!gears || !gears->count(gearID)) {
            throw InvalidOperationException("API.UpgradeWeaponLevel: the player holds no gear " + gearID);
        }
        gears->at(gearID).gearLevel = targetLevelFrom0;
        neighbours.onUpgradedMusket();
        GearUpgradeResponse answer;
        if (auto* resources = neighbours.playerResourceInventories()) answer.resourceInventory = *resources;
        return answer;
    };
    auto request =
        Fetch<GearUpgradeResponse>("/gear/upgrade/level/" + EncodePathSegment(gearID), "POST", body.dump(),
                                   nullptr, upgradeLocally, "/gear/upgrade/level/{gearID}", "");
    co_return co_await request;
}

// Counts are matched to items by position: {2, 0, 5} sends two EXP_001 and five EXP_003. Entries
// after the third are ignored.
loom::Task<Nullable<API::CharacterUpgradeResponse>> API::UpgradeCharacterLevel(
    std::string characterID, std::vector<int32_t> itemSelections) {
    RequireLogin();
    if (itemSelections.size() < 3) {
        throw std::invalid_argument("API.UpgradeCharacterLevel: three item counts are needed, got " +
                                    std::to_string(itemSelections.size()));
    }
    static const char* const items[] = {"EXP_001", "EXP_002", "EXP_003"};
    Json list = Json::array();
    for (int i = 0; i < 3; ++i) {
        // Zero and negative counts are left out; if all three are, an empty list is still posted.
        if (itemSelections[i] <= 0) continue;
        Json item = Json::object();
        item["itemID"] = items[i];
        item["quantity"] = itemSelections[i];
        list.push_back(std::move(item));
    }
    Json body = Json::object();
    body["character_id"] = characterID;
    body["items"] = std::move(list);
    auto request = Fetch<CharacterUpgradeResponse>("/character/exp_candy", "POST", body.dump(), nullptr,
                                                   nullptr, "/character/exp_candy", "");
    co_return co_await request;
}

// The count is sent as given, and no local fallback is supplied.
loom::Task<Nullable<FeedSableBeanResponse>> API::FeedSableBean(std::string nBeanTokenID, int32_t bunCount) {
    RequireLogin();
    auto request = Fetch<FeedSableBeanResponse>("/game/feed_sablebean_test", "POST",
                                                ToJson(FeedSableBeanInput(nBeanTokenID, bunCount)), nullptr,
                                                nullptr, "", "");
    co_return co_await request;
}

}  // namespace Quillmoor::APIs
