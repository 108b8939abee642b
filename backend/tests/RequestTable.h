#pragma once
// The client's requests as one table, for two targets: the canned loopback
// servers of the backend's tests, which check exactly what goes out, and the
// development backend, which checks that the same requests are served. The
// ids a request names come from `RequestIds`: any will do for a canned
// server; the development backend takes those its signed-in player owns.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/API.h"
#include "backend/facade/APIAchievement.h"
#include "backend/facade/APICharacter.h"
#include "backend/facade/APIChest.h"
#include "backend/facade/APICustomerService.h"
#include "backend/facade/APIEnergy.h"
#include "backend/facade/APIGacha.h"
#include "backend/facade/APIMailBox.h"
#include "backend/facade/APIMap.h"
#include "backend/facade/APIShop.h"
#include "backend/records/Json.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Task.h"
#include "platform/http/Url.h"

namespace Quillmoor::testing {

struct RequestIds {
    // Sign-in and account.
    std::string username = "mirel", password = "hunter2";
    std::string loginIdentity = "id-tok", linkIdentity = "g";
    std::string profileUsername = "u", displayName = "Dee";
    std::string bindingAddress = "0xabc";
    // Inventory and upgrades.
    std::string gear = "G_1";
    int32_t gearTarget = 3;
    std::string character = "C_5";
    std::vector<int32_t> candy = {0, 2, 1};
    std::string companion = "77";
    int32_t buns = 4;
    // Game data and rewards.
    std::string redeemCode = "GIFT-1";
    std::string dailyBonus = "d1", checkIn = "c1";
    // The round the end request closes.
    std::function<std::string()> round = [] { return std::string("r9"); };
    // Modules.
    std::string achievement = "ACH_1";
    int32_t achievementStage = 2;
    int32_t apTier = 300;
    int32_t tutorialCat = 2;
    std::string lvlupCharacter = "C_5", lvlupToken = "77";
    std::string poolDetails = "B/1?x", poolDraw = "B1", firstPool = "B1";
    std::string mailRead = "m 1", mailDelete = "..", mailClaim = "m1";
    APIs::APIShop::APIPlayerShop::item shopItem = [] {
        APIs::APIShop::APIPlayerShop::item item;
        item.uuid = "u-1";
        item.player_address = "0xme";
        item.shop_id = "daily";
        item.itemID = "I_7";
        item.quantity = 5;
        item.price = 40;
        return item;
    }();
    std::string chest = "CH 9", claimChest = "CH9", selectChest = "CH9";
    int32_t claimCount = 3;
    std::string selectedItem = "I_2";
    std::string mapMode = "mission";
    // Joining a dedicated server's room.
    std::string joinSession = "PROD_1.4.2_room 1", joinTicket = "t-1", seatedAddress = "0xa b";
};

// The calls are made outside any coroutine, so no temporary of theirs lives
// across a suspension.
template <class T>
loom::Task<void> Discard(loom::Task<T> task) {
    co_await task;
}
// Whether an operation came back with a value.
template <class T>
loom::Task<bool> Answered(loom::Task<Nullable<T>> task) {
    auto answer = co_await task;
    co_return answer.has_value();
}
inline loom::Task<bool> Answered(loom::Task<bool> task) {
    co_return co_await task;
}
inline loom::Task<bool> Answered(loom::Task<void> task) {
    co_await task;
    co_return false;
}

inline APIGameRound::GameRoundDetails Details() {
    APIGameRound::GameRoundDetails d;
    d.characterId = "C_3";
    d.mapId = "planet2_biome3_q1";
    d.gameMode = "quick_match";
    return d;
}

inline APIInventorySchemaV2 MiscOnly() {
    APIInventorySchemaV2 doc;
    doc.misc.emplace();
    doc.misc->questSave = "q";
    return doc;
}

inline APIs::APICustomerService::APIEnquiryForm Form() {
    APIs::APICustomerService::APIEnquiryForm form;
    form.title = "Lost gear";
    form.content = "It vanished";
    form.transaction_id = "";
    form.platform = "Android";
    form.player_id = "mirel";
    form.time = 1766678400;
    form.version = "1.4.2";
    return form;
}

// One request of the REST client itself.
struct EndpointRow {
    const char* name;
    std::function<loom::Task<void>()> call;
    const char* method;
    std::string target;
    std::string body;  // exact; for token bodies the signed payload
    bool tokenBody = false;
    // What the development backend answers the row with, as its seeded
    // returning player; 200 unless the row can't be served there.
    int devStatus = 200;
};

inline std::vector<EndpointRow> EndpointRows(const RequestIds& ids) {
    using namespace Quillmoor::APIs;
    const std::string gid = API::GID();
    const std::string detailsJson = ToJson(Details());
    Json candy = Json::array();
    static const char* const candies[] = {"EXP_001", "EXP_002", "EXP_003"};
    for (int i = 0; i < 3; ++i)
        if (ids.candy[i] > 0) candy.push_back(Json{{"itemID", candies[i]}, {"quantity", ids.candy[i]}});
    return {
        {"FetchAuth", [ids] { return Discard(API::FetchAuth(ids.username, ids.password)); }, "POST",
         "/profile/auth_pw",
         Json{{"username", ids.username}, {"password", loom::crypto::Keccak256Hex(ids.password)}}.dump()},
        {"FetchOAuth",
         [ids] {
             return Discard(API::FetchOAuth(APIs::OAuthAction::login, APIs::OAuthProvider::secondExternal,
                                            ids.loginIdentity));
         },
         "POST", "/profile/login/oauth_token?game_auth=1",
         Json{{"type", "apple"}, {"idToken", ids.loginIdentity}}.dump()},
        {"FetchOAuth link",
         [ids] {
             return Discard(
                 API::FetchOAuth(APIs::OAuthAction::link, APIs::OAuthProvider::external, ids.linkIdentity));
         },
         "POST", "/profile/link/oauth_token?game_auth=1",
         Json{{"type", "google"}, {"idToken", ids.linkIdentity}}.dump()},
        {"FetchNewGuest", [] { return Discard(API::FetchNewGuest()); }, "POST", "/profile/guest",
         R"({"new_guest":"true"})", true},
        {"UpdateProfile",
         [ids] {
             API::DataForUpdateProfile data;
             data.username = ids.profileUsername;
             data.display_name = ids.displayName;
             return Discard(API::UpdateProfile(data));
         },
         "POST", "/profile",
         Json{{"username", ids.profileUsername}, {"display_name", ids.displayName}}.dump()},
        {"DeleteAcBinding", [ids] { return Discard(API::DeleteAcBinding(ids.bindingAddress)); }, "DELETE",
         "/admin/profile", Json(ids.bindingAddress).dump()},
        {"FetchGameProfile", [] { return Discard(API::FetchGameProfile()); }, "GET", "/profile/game", ""},
        {"UpdateTutorialSave",
         [] {
             return Discard(API::UpdateTutorialSave(TutorialSave{true, EOnboardingState::SetDisplayName}));
         },
         "POST", "/profile/updateSkipTutorial",
         R"({"skipTutorial":"{\"CompletedControlTutorial\":true,\"OnboardingState\":7}"})"},
        {"FetchInventoryWithType",
         [] {
             using T = APIInventorySchemaV2::InventoryType;
             std::vector<T> types{T::inventory, T::building, T::misc};
             return Discard(API::FetchInventoryWithType(types, &API::ValidateInventoryResponseText));
         },
         "GET", "/game/inventory/inventory,building,building_inventories,misc", ""},
        {"FetchUpdateInventoryWithType",
         [] { return Discard(API::FetchUpdateInventoryWithType(MiscOnly())); }, "POST", "/game/inventory",
         Json{{"details", ToJson(MiscOnly())}}.dump(), true},
        {"FetchGearLevelUpRequirements",
         [ids] { return Discard(API::FetchGearLevelUpRequirements(ids.gear)); }, "GET",
         "/gear/upgrade/level/" + ids.gear, ""},
        {"UpgradeWeaponLevel", [ids] { return Discard(API::UpgradeWeaponLevel(ids.gear, ids.gearTarget)); },
         "POST", "/gear/upgrade/level/" + ids.gear, Json{{"target_level", ids.gearTarget}}.dump()},
        {"UpgradeCharacterLevel",
         [ids] { return Discard(API::UpgradeCharacterLevel(ids.character, ids.candy)); }, "POST",
         "/character/exp_candy", Json{{"character_id", ids.character}, {"items", candy}}.dump()},
        {"UpgradeCharacterLevel none",
         [ids] {
             std::vector<int32_t> counts{0, 0, -1};
             return Discard(API::UpgradeCharacterLevel(ids.character, counts));
         },
         "POST", "/character/exp_candy",
         Json{{"character_id", ids.character}, {"items", Json::array()}}.dump()},
        {"FeedSableBean", [ids] { return Discard(API::FeedSableBean(ids.companion, ids.buns)); }, "POST",
         "/game/feed_sablebean_test", Json{{"beanTokenId", ids.companion}, {"bunCount", ids.buns}}.dump()},
        {"FetchGameConfig", [] { return Discard(API::FetchGameConfig()); }, "GET", "/game/config", ""},
        {"FetchGameDataLastUpdate", [] { return Discard(API::FetchGameDataLastUpdate()); }, "GET",
         "/game/data/last-update", ""},
        {"FetchGameVersions", [] { return Discard(API::FetchGameVersions()); }, "GET", "/game/versions", ""},
        {"FetchSimpleOffChainSablePhoton", [] { return Discard(API::FetchSimpleOffChainSablePhoton()); },
         "GET", "/sablephoton/simple", ""},
        {"UpdateEnergy", [] { return Discard(API::UpdateEnergy()); }, "POST", "/game/update-energy", ""},
        {"FetchNewsList", [] { return Discard(API::FetchNewsList()); }, "GET", "/news", ""},
        {"FetchRedeemCode", [ids] { return Discard(API::FetchRedeemCode(ids.redeemCode)); }, "POST",
         "/redeem/game", Json{{"code", ids.redeemCode}, {"address", "0xme"}}.dump()},
        {"FetchDailyBonus", [ids] { return Discard(API::FetchDailyBonus(ids.dailyBonus)); }, "GET",
         "/check-in-reward/" + ids.dailyBonus, ""},
        {"FetchCheckInReward", [ids] { return Discard(API::FetchCheckInReward(ids.checkIn)); }, "POST",
         "/check-in-reward/check-in/" + ids.checkIn, "{}"},
        {"FetchGameStart", [] { return Discard(API::FetchGameStart(Details())); }, "POST", "/game/start",
         Json{{"details", detailsJson}}.dump(), true},
        {"FetchGameEnd",
         [ids] {
             APIGameRound round;
             round.id = ids.round();
             round.details = Details();
             return Discard(API::FetchGameEnd(round));
         },
         "POST", "/game/end", Json{{"id", ids.round()}, {"details", detailsJson}}.dump(), true},
        {"ServerlessGameStart",
         [] {
             std::map<std::string, APIGameRound::GameRoundDetails> m{{"0xa", Details()}};
             return Discard(API::ServerlessGameStart(m));
         },
         "POST", "/game/s_start/" + gid, "{\"0xa\":" + detailsJson + "}"},
        {"ServerlessGameEnd",
         [] {
             std::map<std::string, APIGameRound::GameRoundDetails> m{{"0xa", Details()}};
             return Discard(API::ServerlessGameEnd(m));
         },
         "POST", "/game/s_end/" + gid, "{\"0xa\":" + detailsJson + "}"},
        {"FetchJoinTicket", [ids] { return Discard(API::FetchJoinTicket(ids.joinSession)); }, "POST",
         "/game/join_ticket", Json{{"session", ids.joinSession}}.dump()},
        // The development backend knows no such ticket, and so no player it seated.
        {"ServerRedeemJoinTicket",
         [ids] { return Discard(API::RedeemJoinTicket(ids.joinTicket, ids.joinSession)); }, "POST",
         "/game/s_join_ticket/" + gid, Json{{"ticket", ids.joinTicket}, {"session", ids.joinSession}}.dump(),
         false, 404},
        {"ServerSeatedInventory",
         [ids] {
             return Discard(API::FetchSeatedInventory(
                 ids.seatedAddress,
                 {APIInventorySchemaV2::InventoryType::misc, APIInventorySchemaV2::InventoryType::gear}));
         },
         "GET",
         "/game/s_inventory/" + gid + "/" + loom::http::EncodePathSegment(ids.seatedAddress) + "/misc,gear",
         "", false, 404},
        // The development backend starts no servers of its own.
        {"FetchRequestStartServer",
         [] { return Discard(API::FetchRequestStartServer("room", "sess", 4, 2, 1, true)); }, "POST",
         "/game/start_headless",
         R"({"roomName":"room","sessionId":"sess","playerLimit":"4","mainMapIndex":"2","difficulty":"1","shareResources":"True"})",
         false, 501},
        {"FetchHealthCheck", [] { return Discard(API::FetchHealthCheck()); }, "GET", "/health_check", ""},
    };
}

// One operation of a typed request module.
struct ModuleRow {
    const char* name;
    std::function<loom::Task<bool>()> call;
    const char* method;
    std::string target;
    std::string body;     // exact; empty: no body at all
    std::string trace;    // the traced name: method and path, or the label
    std::string answer;   // the canned server's answer
    bool answers = true;  // the operation yields a value
    int devStatus = 200;  // as in EndpointRow
};

inline std::vector<ModuleRow> ModuleRows(const RequestIds& ids) {
    using namespace Quillmoor::APIs;
    auto encoded = [](const std::string& segment) { return loom::http::EncodePathSegment(segment); };
    const auto& shop = ids.shopItem;
    const std::string shopId = shop.shop_id.value_or("");
    Json selected = ids.selectedItem;
    return {
        {"FetchAllAchievements", [] { return Answered(APIAchievement::FetchAllAchievements()); }, "GET",
         "/achievement", "", "GET /achievement", "[]"},
        {"FetchPlayerAchievementsStatus",
         [] { return Answered(APIAchievement::FetchPlayerAchievementsStatus()); }, "GET",
         "/achievement/player", "", "GET /achievement/player", "[]"},
        {"ClaimPlayerAchievement",
         [ids] {
             return Answered(APIAchievement::ClaimPlayerAchievement(ids.achievement, ids.achievementStage));
         },
         "POST", "/achievement/player/claim",
         Json{{"achievement_id", ids.achievement}, {"stage", ids.achievementStage}}.dump(),
         "POST /achievement/player/claim", R"({"update":{"ap":5}})"},
        {"FetchAllAPRewardDetails", [] { return Answered(APIAchievement::FetchAllAPRewardDetails()); }, "GET",
         "/ap-rewards/details", "", "GET /ap-rewards/details", "[]"},
        {"FetchPlayerAPRewardData", [] { return Answered(APIAchievement::FetchPlayerAPRewardData()); }, "GET",
         "/ap-rewards/player", "", "GET /ap-rewards/player", "[]"},
        {"ClaimPlayerAPReward", [ids] { return Answered(APIAchievement::ClaimPlayerAPReward(ids.apTier)); },
         "POST", "/ap-rewards/player/claim/" + std::to_string(ids.apTier), "",
         "POST /ap-rewards/player/claim/" + std::to_string(ids.apTier), "{}"},

        {"GetTutorialCat", [ids] { return Answered(APICharacter::GetTutorialCat(ids.tutorialCat)); }, "POST",
         "/game/claim-tutorial-cat", Json{{"selection", ids.tutorialCat}}.dump(),
         "POST /game/claim-tutorial-cat", "{}", false},
        {"FetchLvlUp",
         [ids] { return Answered(APICharacter::FetchLvlUp(ids.lvlupCharacter, ids.lvlupToken)); }, "POST",
         "/character/lvlup", Json{{"characterId", ids.lvlupCharacter}, {"tokenId", ids.lvlupToken}}.dump(),
         "POST /character/lvlup", R"({"itemID":"C_5"})"},
        // The seeded player has no cat at the reincarnation level.
        {"FetchReincarnation",
         [ids] { return Answered(APICharacter::FetchReincarnation(ids.lvlupCharacter, ids.lvlupToken)); },
         "POST", "/character/reincarnation",
         Json{{"characterId", ids.lvlupCharacter}, {"tokenId", ids.lvlupToken}}.dump(),
         "POST /character/reincarnation", "{}", true, 400},
        {"FetchAllCharacterBaseData", [] { return Answered(APICharacter::FetchAllCharacterBaseData()); },
         "GET", "/character/data", "", "GET /character/data", R"([{"id":"C_1","rarity":3}])"},

        {"SendCSReport", [] { return Answered(APICustomerService::SendCSReport(Form())); }, "POST",
         "/customer-service",
         R"({"title":"Lost gear","content":"It vanished","transaction_id":"","platform":"Android","player_id":"mirel","time":1766678400,"version":"1.4.2"})",
         "POST /customer-service", R"([{"id":"enq-1"}])"},

        {"FetchRestoreEnergyWithItem", [] { return Answered(APIEnergy::FetchRestoreEnergyWithItem(3)); },
         "POST", "/game/restore-energy-with-item", R"({"quantity":3})", "POST /game/restore-energy-with-item",
         R"({"newEnergy":90})"},
        {"FetchRestoreEnergyWithGamma", [] { return Answered(APIEnergy::FetchRestoreEnergyWithGamma()); },
         "POST", "/game/restore-energy-with-SableGamma", "", "POST /game/restore-energy-with-SableGamma",
         "{}"},
        {"FetchWatchAdRestoreEnergy", [] { return Answered(APIEnergy::FetchWatchAdRestoreEnergy()); }, "POST",
         "/game/restore-energy/ad", "", "POST /game/restore-energy/ad", "{}"},

        {"FetchGachaList", [] { return Answered(APIGacha::FetchGachaList()); }, "GET", "/gacha", "",
         "GET /gacha", "[]"},
        {"FetchGachaDetails", [ids] { return Answered(APIGacha::FetchGachaDetails(ids.poolDetails)); }, "GET",
         "/gacha/detail/" + encoded(ids.poolDetails), "", "GET /gacha/detail/{id}",
         Json{{"id", ids.poolDetails}, {"paid_by", "SABLE_GAMMA_FREE"}}.dump()},
        {"FetchGachaDraw ten", [ids] { return Answered(APIGacha::FetchGachaDraw(ids.poolDraw, true)); },
         "POST", "/gacha/draw", Json{{"id", ids.poolDraw}, {"drawCount", 10}}.dump(), "POST /gacha/draw",
         "{}"},
        {"FetchGachaDraw one", [ids] { return Answered(APIGacha::FetchGachaDraw(ids.poolDraw, false)); },
         "POST", "/gacha/draw", Json{{"id", ids.poolDraw}, {"drawCount", 1}}.dump(), "POST /gacha/draw",
         "{}"},
        // The seeded returning player made its first draw long ago.
        {"FetchFirstGachaDraw", [ids] { return Answered(APIGacha::FetchFirstGachaDraw(ids.firstPool)); },
         "POST", "/gacha/draw/first", Json{{"id", ids.firstPool}}.dump(), "POST /gacha/draw/first",
         R"({"itemID":"C_3","isUp":true})", true, 400},
        {"FetchConfirmFirstGachaDraw",
         [ids] { return Answered(APIGacha::FetchConfirmFirstGachaDraw(ids.firstPool)); }, "POST",
         "/gacha/draw/first/confirm", Json{{"id", ids.firstPool}}.dump(), "POST /gacha/draw/first/confirm",
         "{}", true, 400},

        {"FetchMails", [] { return Answered(APIMailBox::FetchMails()); }, "GET", "/mail", "", "GET /mail",
         R"({"data":[],"unreadCount":0})"},
        {"ReadMail", [ids] { return Answered(APIMailBox::ReadMail(ids.mailRead)); }, "POST",
         "/mail/" + encoded(ids.mailRead) + "/read", Json{{"mail_id", ids.mailRead}}.dump(),
         "POST /mail/{mailID}/read", "[]"},
        {"DeleteSingleMail", [ids] { return Answered(APIMailBox::DeleteSingleMail(ids.mailDelete)); }, "POST",
         "/mail/" + encoded(ids.mailDelete) + "/delete", Json{{"mail_id", ids.mailDelete}}.dump(),
         "POST /mail/{mailID}/delete", "[]"},
        {"ClaimSingleMailReward",
         [ids] { return Answered(APIMailBox::ClaimSingleMailReward(ids.mailClaim)); }, "POST",
         "/mail/" + encoded(ids.mailClaim) + "/claim-rewards", Json{{"mail_id", ids.mailClaim}}.dump(),
         "POST /mail/{mailID}/claim-rewards", "[]"},
        {"ClaimAllMailReward", [] { return Answered(APIMailBox::ClaimAllMailReward()); }, "POST",
         "/mail/claim-all-rewards", "", "POST /mail/claim-all-rewards", R"({"nPhoton":12})"},
        {"DeleteAllClaimedMail", [] { return Answered(APIMailBox::DeleteAllClaimedMail()); }, "POST",
         "/mail/delete-claimed", "", "POST /mail/delete-claimed", "[]"},

        {"FetchPlayerShop", [] { return Answered(APIShop::FetchPlayerShop()); }, "GET", "/player_shop", "",
         "GET /player_shop", R"([{"shop_id":"daily","last_update":"2026-12-26T00:00:00.000Z"}])"},
        {"FetchBuyShopItem", [shop] { return Answered(APIShop::FetchBuyShopItem(shop)); }, "POST",
         "/player_shop/" + encoded(shopId),
         Json{{"item_uuid", shop.uuid.value_or("")},
              {"item_id", shop.itemID.value_or("")},
              {"quantity", 1},
              {"shop_id", shopId}}
             .dump(),
         "POST /player_shop/{shop_item.shop_id}",
         R"({"balance":{"nGammaFree":null,"nPhoton":3,"whisker":0}})"},

        {"FetchChestBoxes", [] { return Answered(APIChest::FetchChestBoxes()); }, "GET", "/chest", "",
         "GET /chest", "[]"},
        {"FetchChestByID", [ids] { return Answered(APIChest::FetchChestByID(ids.chest)); }, "GET",
         "/chest/" + encoded(ids.chest), "", "GET /chest/{chest_id}",
         Json{{"id", ids.chest}, {"created_at", "2026-12-01T08:00:00+08:00"}}.dump()},
        {"ClaimChestReward none selected",
         [ids] { return Answered(APIChest::ClaimChestReward(ids.claimChest, ids.claimCount, std::nullopt)); },
         "POST", "/chest/claim",
         Json{{"chest_id", ids.claimChest}, {"opened_chests", ids.claimCount}, {"selected_item_id", nullptr}}
             .dump(),
         "POST /chest/claim", "[]"},
        {"ClaimChestReward selected",
         [ids] { return Answered(APIChest::ClaimChestReward(ids.selectChest, 1, ids.selectedItem)); }, "POST",
         "/chest/claim",
         Json{{"chest_id", ids.selectChest}, {"opened_chests", 1}, {"selected_item_id", selected}}.dump(),
         "POST /chest/claim", "[]"},

        {"FetchMapDrop", [ids] { return Answered(APIMap::FetchMapDrop(ids.mapMode)); }, "GET",
         "/map_drop/gamemode/" + encoded(ids.mapMode), "", "GET /map_drop/gamemode/" + encoded(ids.mapMode),
         R"({"1-1":["I_1"]})"},
    };
}

}  // namespace Quillmoor::testing
