#pragma once
// The REST client through which the game talks to its backend: HTTPS with
// JSON bodies. It keeps the process-wide request settings, picks the base URL,
// runs every request through one pipeline (hub events, a tracing span,
// headers, time-outs, logging, the status check), turns failures into
// APIException and reads the answers into records. While the backend is
// switched off, requests are answered locally without touching the network.
//
// Main thread only; every awaitable resumes there. A request has one outcome
// and the pipeline never retries: a POST, PUT or DELETE reaches the backend at
// most once, and only a GET may be sent again by the transport when its
// kept-alive connection ended before any answer. Any number may be in flight.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/client/APIException.h"
#include "backend/links/CoreLink.h"
#include "backend/records/APIGameRound.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "backend/records/Json.h"
#include "backend/records/RewardRecords.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"
#include "platform/http/HttpClient.h"

namespace Quillmoor {

// The answer of a sign-in: the credential of all later requests.
struct FetchAuthResponse {
    Nullable<std::string> jwt;

    template <class V>
    void Visit(V& v) {
        v("jwt", jwt);
    }
};

}  // namespace Quillmoor

namespace Quillmoor::APIs {

enum class EIgnoreBackendSource : int32_t { GameInit = 0, Onboarding = 1 };
enum class OAuthAction : int32_t { login = 0, signup = 1, link = 2 };
enum class OAuthProvider : int32_t { external = 0, secondExternal = 1 };

const char* ToString(OAuthAction action);
const char* ToString(OAuthProvider provider);

// Per-request options that the endpoint methods set.
struct RequestOptions {
    // The body and the answer carry credentials: they never reach the log.
    bool credentials = false;
};

class API {
public:
    // ---- records of the endpoint methods ----
    struct GetHttpResponseMessageAsyncResult {
        std::string responseText;
        loom::http::Response response;
    };
    struct GameVersionData {
        Nullable<std::string> changelog;
        Nullable<std::string> name;
        int64_t start_time = 0;
        template <class V>
        void Visit(V& v) {
            v("changelog", changelog);
            v("name", name);
            v("start_time", start_time);
        }
    };
    struct UpdateEnergyResponse {
        int32_t energy = 0;
        int64_t last_energy_update = 0;
        template <class V>
        void Visit(V& v) {
            v("energy", energy);
            v("last_energy_update", last_energy_update);
        }
    };
    struct CheckInRewardResponse {
        int32_t check_in_count = 0;
        int64_t last_check_in_ts = 0;
        template <class V>
        void Visit(V& v) {
            v("check_in_count", check_in_count);
            v("last_check_in_ts", last_check_in_ts);
        }
    };
    struct NewGuestResponse {
        Nullable<std::string> username;
        Nullable<std::string> password;  // in clear, as the backend made it: never logged
        template <class V>
        void Visit(V& v) {
            v("username", username);
            v("password", password);
        }
    };
    struct DataForUpdateProfile {
        Nullable<std::string> username;
        Nullable<std::string> display_name;
        template <class V>
        void Visit(V& v) {
            v("username", username);
            v("display_name", display_name);
        }
    };
    // The tutorial save sent as one string value holding its JSON text.
    struct TutorialSaveRequest {
        Nullable<std::string> skipTutorial;
        TutorialSaveRequest() = default;
        explicit TutorialSaveRequest(const TutorialSave& save) : skipTutorial(ToJson(save)) {}
        template <class V>
        void Visit(V& v) {
            v("skipTutorial", skipTutorial);
        }
    };
    struct UpdatedGear {
        Nullable<std::string> itemID;
        Nullable<std::string> uuid;
        int32_t gearLevel = 0;  // counted from 0; read it as gearLevelFrom0()
        int32_t gearSkillLevel = 0;
        int32_t gearLevelFrom0() const { return gearLevel; }
        template <class V>
        void Visit(V& v) {
            v("itemID", itemID);
            v("uuid", uuid);
            v("gearLevel", gearLevel);
            v("gearSkillLevel", gearSkillLevel);
        }
    };
    struct GearUpgradeResponse {
        Nullable<UpdatedGear> updatedGear;
        Nullable<ResourceInventories> resourceInventory;
        int32_t nPhoton = 0;
        template <class V>
        void Visit(V& v) {
            v("updatedGear", updatedGear);
            v("resourceInventory", resourceInventory);
            v("nPhoton", nPhoton);
        }
    };
    struct CharacterUpgradeResponse {
        using Item = ItemQuantity;
        struct Update {
            Nullable<std::vector<APIInventorySchemaV2::InvCharacter>> characters;
            Nullable<std::vector<Item>> resource_items;
            template <class V>
            void Visit(V& v) {
                v("characters", characters);
                v("resource_items", resource_items);
            }
        };
        Nullable<Update> update;
        int32_t lvlUped = 0;
        Nullable<APIInventorySchemaV2::InvCharacterStats> updatedStat;
        template <class V>
        void Visit(V& v) {
            v("update", update);
            v("lvlUped", lvlUped);
            v("updatedStat", updatedStat);
        }
    };

    // ---- settings ----
    // The credential sent as "Authorization"; none while nobody is signed in.
    static inline loom::DeviceValue<Nullable<std::string>> AccessToken;
    // The dedicated server's key, read from "/SK.key" by its round calls.
    static inline loom::DeviceValue<Nullable<std::string>> SK;
    static constexpr const char* PlaceholderGrant = "PlaceholderGrant";

    static const Nullable<std::string>& GameVersion();
    static void SetGameVersion(Nullable<std::string> version);
    static const Nullable<std::string>& BuildKey();
    static void SetBuildKey(Nullable<std::string> key);
    // A random GUID made once per process; names it in the server round calls.
    static const std::string& GID();

    // Deployment settings: HTTPS origins without a trailing slash, from
    // $QUILLMOOR_API_PROD_URL and $QUILLMOOR_API_DEV_URL when set.
    static const std::string& PROD_URL();
    static const std::string& DEV_URL();
    static void SetBaseURLs(std::string production, std::string staging);

    static bool IgnoreBackend();
    static void EnableIgnoreBackend(EIgnoreBackendSource source);
    static void DisableIgnoreBackend(EIgnoreBackendSource source);

    // The base URL for the next request: staging only while the remote stage
    // key names this very build and the stage is "Staging".
    static std::string GetURLBase();

    // ---- the pipeline ----
    // One request; knows nothing of the ignore-backend mode. `method` is
    // compared case-sensitively: "POST", "PUT" and "DELETE" are sent as such,
    // anything else as GET. An empty `accessToken` sends `AccessToken`.
    static loom::Task<GetHttpResponseMessageAsyncResult> GetHttpResponseMessageAsync(
        std::string url, std::string method, std::string body, std::string traceUrlId,
        std::string accessToken, RequestOptions options = {});

    static loom::Task<void> Fetch(std::string url, std::string method, std::string body,
                                  std::function<void()> onIgnoreBackend, std::string traceUrlId,
                                  std::string accessToken, RequestOptions options = {});

    template <class T>
    static loom::Task<Nullable<T>> Fetch(std::string url, std::string method, std::string body,
                                         std::function<std::string(std::string)> validateResponseText,
                                         std::function<Nullable<T>()> onIgnoreBackend, std::string traceUrlId,
                                         std::string accessToken, RequestOptions options = {});

    // The inventory answers' fix-up: an empty object under "inventory",
    // "backpack", "toolbar" or "building" (one blank or none after the colon)
    // becomes an empty list.
    static std::string ValidateInventoryResponseText(std::string json);

    // ---- authentication and account ----
    static loom::Task<void> FetchAuth(std::string username, std::string password);
    static loom::Task<void> FetchOAuth(OAuthAction action, OAuthProvider provider, std::string token);
    static loom::Task<Nullable<NewGuestResponse>> FetchNewGuest();
    static loom::Task<void> UpdateProfile(DataForUpdateProfile data);
    static loom::Task<void> DeleteAcBinding(std::string address);
    static loom::Task<Nullable<APIProfile>> FetchGameProfile();
    static loom::Task<void> UpdateTutorialSave(TutorialSave save);

    // ---- inventory, upgrades and companion ----
    static loom::Task<Nullable<APIInventorySchemaV2>> FetchInventoryWithType(
        std::vector<APIInventorySchemaV2::InventoryType> types,
        std::function<std::string(std::string)> validateInventoryResponseText);
    static loom::Task<void> FetchUpdateInventoryWithType(APIInventorySchemaV2 inventory);
    static loom::Task<Nullable<std::vector<GearLevelUpRequirement>>> FetchGearLevelUpRequirements(
        std::string gearID);
    static loom::Task<Nullable<GearUpgradeResponse>> UpgradeWeaponLevel(std::string gearID,
                                                                        int32_t targetLevelFrom0);
    // `itemSelections`: the counts of "EXP_001", "EXP_002" and "EXP_003".
    static loom::Task<Nullable<CharacterUpgradeResponse>> UpgradeCharacterLevel(
        std::string characterID, std::vector<int32_t> itemSelections);
    static loom::Task<Nullable<FeedSableBeanResponse>> FeedSableBean(std::string nBeanTokenID,
                                                                     int32_t bunCount);

    // ---- game data, energy, news and rewards ----
    static loom::Task<Nullable<APIGameConfigResponse>> FetchGameConfig();
    static loom::Task<Nullable<APIGameDataLastUpdateResponse>> FetchGameDataLastUpdate();
    static loom::Task<Nullable<std::vector<GameVersionData>>> FetchGameVersions();
    static loom::Task<Nullable<APISimpleOffChainSablePhotonResponse>> FetchSimpleOffChainSablePhoton();
    static loom::Task<Nullable<UpdateEnergyResponse>> UpdateEnergy();
    static loom::Task<Nullable<std::vector<NewsData>>> FetchNewsList();
    static loom::Task<Nullable<RedeemCodeData>> FetchRedeemCode(std::string RedeemCodeText);
    static loom::Task<Nullable<DailyBonusData>> FetchDailyBonus(std::string id);
    static loom::Task<Nullable<APIProfile::APIProfileCheckInProgress>> FetchCheckInReward(std::string id);

    // ---- game rounds and the dedicated server ----
    static loom::Task<Nullable<APIGameRound>> FetchGameStart(APIGameRound::GameRoundDetails details);
    static loom::Task<Nullable<APIGameRoundEndResponse>> FetchGameEnd(APIGameRound round);
    static loom::Task<Nullable<std::map<std::string, APIGameRound>>> ServerlessGameStart(
        std::map<std::string, APIGameRound::GameRoundDetails> details);
    static loom::Task<Nullable<std::map<std::string, APIGameRoundEndResponse>>> ServerlessGameEnd(
        std::map<std::string, APIGameRound::GameRoundDetails> details);
    static loom::Task<void> FetchRequestStartServer(std::string roomName, std::string sessionId,
                                                    int32_t playerLimit, int32_t mainMapIndex,
                                                    int32_t difficulty, bool shareResources);
    static loom::Task<void> FetchHealthCheck();

    // ---- joining a dedicated server's room ----
    // A one-use ticket for joining the room `sessionName`, bound to the
    // signed-in account (POST "/game/join_ticket"): a room's Connect carries
    // it, so the access token never goes to whoever hosts the room. Null,
    // with nothing sent, while nobody is signed in or the backend is
    // switched off. The ticket is never logged.
    static loom::Task<Nullable<std::string>> FetchJoinTicket(std::string sessionName);
    // A dedicated server redeems a connecting player's ticket for its room
    // `sessionName` with its key (POST "/game/s_join_ticket/" + GID): the
    // profile of the ticket's account. A ticket the backend refuses fails
    // with its status in the APIException (404 not known, 409 used, 410
    // expired, 403 another room's). Null while the backend is switched off.
    static loom::Task<Nullable<APIProfile>> RedeemJoinTicket(std::string ticket, std::string sessionName);
    // The inventory parts `types` of the player `address`, whose ticket this
    // server redeemed, read with the server's key.
    static loom::Task<Nullable<APIInventorySchemaV2>> FetchSeatedInventory(
        std::string address, std::vector<APIInventorySchemaV2::InventoryType> types);

    // Fails with "Not Login" while no credential is held (an empty text and the
    // guest placeholder count as held).
    static void RequireLogin();

    // Back to the state of a fresh process, GID aside (tests).
    static void ResetForTests();
};

// The dedicated server's last round-start answer, for the round end; each
// device keeps its own.
class APIData {
public:
    static inline loom::DeviceValue<Nullable<std::map<std::string, APIGameRound>>> serverlessGameStartResult;
};

// Sets "Authorization" on a request made outside the pipeline, when a
// credential is held.
class APIHelper {
public:
    static loom::http::Request& AddAuthorizationHeader(loom::http::Request& request);
};

namespace detail {
// The two time-outs of every request: 5 seconds each.
struct Timeouts {
    std::chrono::milliseconds request{5000};
    std::chrono::milliseconds connect{5000};
};
Timeouts& RequestTimeouts();

// A body or answer as it may appear in the log: nothing of a request that
// carries credentials, and the values of secret-named keys (a token, a
// password) masked in any other JSON text.
std::string ForLog(const std::string& text, const RequestOptions& options);
void LogFetchFailure(const std::exception_ptr& failure, const std::string& url, const std::string& method,
                     const std::string& body, const std::string& traceUrlId, const RequestOptions& options);
}  // namespace detail

template <class T>
loom::Task<Nullable<T>> API::Fetch(std::string url, std::string method, std::string body,
                                   std::function<std::string(std::string)> validateResponseText,
                                   std::function<Nullable<T>()> onIgnoreBackend, std::string traceUrlId,
                                   std::string accessToken, RequestOptions options) {
    if (IgnoreBackend()) {
        co_return onIgnoreBackend ? onIgnoreBackend() : Nullable<T>{};
    }
    std::exception_ptr failure;
    try {
        auto request = GetHttpResponseMessageAsync(url, method, body, traceUrlId, accessToken, options);
        GetHttpResponseMessageAsyncResult result = co_await request;
        std::string text = std::move(result.responseText);
        if (validateResponseText) text = validateResponseText(std::move(text));
        co_return FromJson<Nullable<T>>(text);
    } catch (...) {
        failure = std::current_exception();
    }
    detail::LogFetchFailure(failure, url, method, body, traceUrlId, options);
    std::rethrow_exception(failure);
}

}  // namespace Quillmoor::APIs
