#pragma once
// The development backend's service: every endpoint the client calls, over
// the records of the client's contract, on SQLite storage and the rules.
// The HTTPS front end (HttpsFront) hands each request to Handle; tests may
// call Handle directly.
//
// Each request is checked in one order: the route (404, 405), the body size
// (413), the client version ("[VERSION_UPDATE]"), the credential (401, or 410
// "[MULTIPLE_LOGIN_EXCEPTION]" for a token of an earlier login), the
// account's request rate (429), the body (400 naming the field), then the
// endpoint itself, whose changes are one transaction: all of them are
// stored or none. An error answers {"statusCode", "error", "message"}.
//
// Thread-safe: any number of front-end threads may call Handle; the storage
// is used under one lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "devbackend/Auth.h"
#include "devbackend/ParsedCache.h"
#include "devbackend/Rules.h"

namespace Quillmoor::DevBackend {

class Database;
class Statement;
struct Call;
class PlayerState;

struct HttpRequest {
    std::string method;
    std::string target;                          // path and query, as sent (segments still encoded)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string Header(const std::string& lowerCaseName) const;
};

struct HttpAnswer {
    int status = 200;
    std::string body = "{}";
    std::vector<std::pair<std::string, std::string>> headers;
};

struct ServiceSettings {
    std::string dataFolder;
    std::string sharedKey;    // the key the client signs bodies with
    std::string serverKey;    // the dedicated servers' "Authorization"; empty: their calls are refused
    std::string tokenKey;     // signs this backend's access tokens
    std::string identityKey;  // signs the local sign-in's identity tokens
    int64_t tokenLifetimeSeconds = 30 * 24 * 3600;
    // How long a join ticket may wait for its room's server to redeem it.
    int64_t joinTicketSeconds = 30;
    PasswordCost passwordCost;
    double requestsPerSecond = 50;  // per account, sustained
    double requestBurst = 200;      // per account, at once
    size_t bodyLimit = 64 * 1024;
    // Unix milliseconds; tests move it.
    std::function<int64_t()> clock;
};

class Service {
public:
    // Opens (or creates) the database in the data folder and brings its
    // schema up to date. Throws DatabaseError or std::runtime_error.
    Service(Rules rules, ServiceSettings settings);
    ~Service();

    HttpAnswer Handle(const HttpRequest& request);

    // The returning player of the rules under `username`, made anew (an
    // existing account of that name is refused); the password is made here
    // and returned once, never stored in clear.
    struct Credentials {
        std::string username, password;
    };
    Credentials SeedReturningPlayer(const std::string& username);
    // An identity token of the local sign-in for `subject`, which the
    // identity-provider endpoints accept.
    std::string IssueIdentityToken(const std::string& subject, int64_t lifetimeSeconds = 3600) const;

    const Rules& rules() const { return rules_; }
    int64_t Now() const;  // Unix milliseconds
    // Stamps that only rise, for the parts' "updated at" times.
    int64_t NextStamp();

    struct Route;

private:
    friend struct Call;
    friend class PlayerState;
    friend class Reading;

    HttpAnswer Dispatch(const HttpRequest& request);
    bool TakeToken(int64_t account);
    // The account of the call's token; refuses with 401, or 410 for a token
    // of an earlier login.
    int64_t Authenticate(Call& call);
    // A new login of `account`: earlier tokens end; answers the new token.
    std::string StartSession(Call& call, int64_t account);
    std::string Hash(const std::string& secret);
    bool Verify(const std::string& secret, const std::string& stored);
    // `within` runs inside the account's transaction (a link to make with it).
    int64_t CreateAccount(const std::string& username, const std::string& passwordHash,
                          const PlayerSeed& seed, const std::function<void(Call&, int64_t)>& within = {});

    // ---- endpoints (Endpoints*.cpp) ----
    HttpAnswer NewGuest(Call& c);
    HttpAnswer PasswordLogin(Call& c);
    HttpAnswer IdentityLogin(Call& c);
    HttpAnswer UpdateProfile(Call& c);
    HttpAnswer DeleteBinding(Call& c);
    HttpAnswer GameProfile(Call& c);
    HttpAnswer TutorialSave(Call& c);
    HttpAnswer SearchPlayers(Call& c);
    HttpAnswer FetchInventory(Call& c);
    HttpAnswer SaveInventory(Call& c);
    HttpAnswer GearRequirements(Call& c);
    HttpAnswer UpgradeGear(Call& c);
    HttpAnswer ExpCandy(Call& c);
    HttpAnswer CharacterLevelUp(Call& c);
    HttpAnswer Reincarnation(Call& c);
    HttpAnswer CharacterData(Call& c);
    HttpAnswer TutorialCat(Call& c);
    HttpAnswer FeedCompanion(Call& c);
    HttpAnswer GameConfig(Call& c);
    HttpAnswer LastUpdate(Call& c);
    HttpAnswer Versions(Call& c);
    HttpAnswer PhotonBalance(Call& c);
    HttpAnswer UpdateEnergy(Call& c);
    HttpAnswer News(Call& c);
    HttpAnswer Redeem(Call& c);
    HttpAnswer DailyBonus(Call& c);
    HttpAnswer CheckIn(Call& c);
    HttpAnswer RestoreWithItem(Call& c);
    HttpAnswer RestoreWithGamma(Call& c);
    HttpAnswer RestoreWithAd(Call& c);
    HttpAnswer GameStart(Call& c);
    HttpAnswer GameEnd(Call& c);
    HttpAnswer ServerGameStart(Call& c);
    HttpAnswer ServerGameEnd(Call& c);
    HttpAnswer IssueJoinTicket(Call& c);
    HttpAnswer RedeemJoinTicket(Call& c);
    HttpAnswer ServerInventory(Call& c);
    HttpAnswer AdRewards(Call& c);
    HttpAnswer StartHeadless(Call& c);
    HttpAnswer HealthCheck(Call& c);
    HttpAnswer MapDrops(Call& c);
    HttpAnswer PlayerShops(Call& c);
    HttpAnswer BuyShopItem(Call& c);
    HttpAnswer Chests(Call& c);
    HttpAnswer ChestById(Call& c);
    HttpAnswer ClaimChest(Call& c);
    HttpAnswer Achievements(Call& c);
    HttpAnswer PlayerAchievements(Call& c);
    HttpAnswer ClaimAchievement(Call& c);
    HttpAnswer ApRewardDetails(Call& c);
    HttpAnswer PlayerApRewards(Call& c);
    HttpAnswer ClaimApReward(Call& c);
    HttpAnswer CustomerService(Call& c);
    HttpAnswer GachaList(Call& c);
    HttpAnswer GachaDetail(Call& c);
    HttpAnswer GachaDraw(Call& c);
    HttpAnswer FirstDraw(Call& c);
    HttpAnswer ConfirmFirstDraw(Call& c);
    HttpAnswer Mails(Call& c);
    HttpAnswer MailAction(Call& c);
    HttpAnswer ClaimAllMail(Call& c);
    HttpAnswer DeleteClaimedMail(Call& c);
    HttpAnswer PurchaseCredit(Call& c);
    HttpAnswer FriendList(Call& c);
    HttpAnswer PendingFriends(Call& c);
    HttpAnswer RandomPlayers(Call& c);
    HttpAnswer FriendRequest(Call& c);
    HttpAnswer FriendAnswer(Call& c);
    HttpAnswer DeleteFriend(Call& c);
    HttpAnswer Leaderboard(Call& c);

    static const std::vector<Route>& Routes();

    Rules rules_;
    ServiceSettings settings_;
    TokenSigner tokens_;
    TokenSigner identities_;
    std::unique_ptr<Database> db_;  // the one writer
    // Read connections, each used by one call at a time.
    std::unique_ptr<Database> TakeReader();
    void ReturnReader(std::unique_ptr<Database> reader);
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Database>> readers_;
    std::string databasePath_;
    // Checkpoints the log once a second, so no request waits for one.
    std::unique_ptr<Database> checkpointer_;
    std::thread checkpoints_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::string dummyHash_;
    int64_t rulesStamp_ = 0;
    // The players' profiles and the inventory parts the backend keeps, parsed
    // (PlayerState takes and keeps them).
    static constexpr size_t kParsedPlayers = 2048;
    ParsedCache<APIProfile, std::string> profiles_{kParsedPlayers};
    ParsedCache<APIInventorySchemaV2, std::map<std::string, std::string>> inventories_{kParsedPlayers};
    // Every write runs on one writer thread, in the order asked for: the
    // writes waiting when the writer comes round commit together, each in a
    // savepoint of its own, so a busy backend makes one commit of many
    // changes instead of one each; the writer's connection is only ever used
    // there.
    static constexpr size_t kWriteBatch = 64;
    struct Job {
        Call* call;
        const std::function<void()>* run;
        std::promise<void> done;
    };
    void Transact(Call& call, const std::function<void()>& job);
    void RunWrites();
    std::thread writer_;
    std::mutex jobsMutex_;
    std::condition_variable jobsWake_;
    std::deque<Job*> jobs_;
    bool stoppingWrites_ = false;
    std::mutex stampMutex_;
    int64_t lastStamp_ = 0;
    // Slow hashes hold tens of megabytes each: only a few at once.
    std::counting_semaphore<4> hashing_{4};

    struct Bucket {
        double tokens = 0;
        int64_t at = 0;
    };
    std::mutex rateMutex_;
    std::map<int64_t, Bucket> buckets_;
};

}  // namespace Quillmoor::DevBackend
