/*
 * Takes an HTTP request from its raw path to a handler's answer, and owns the threads and
 * connections behind it. Handle wraps Dispatch, which picks a route, checks version, credentials
 * and request rate, then calls the handler; thrown failures become error answers. Reads borrow a
 * pooled connection through Reading, while Transact hands writes to one writer thread that commits
 * them in batches. The connection stored in Call ties the two together: whichever side is active
 * sets it and puts the earlier value back. A session number in the accounts table decides which
 * token of an account still counts.
 */
#include "devbackend/Service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "devbackend/Internal.h"
#include "devbackend/storage/Schema.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Log.h"

namespace Quillmoor::DevBackend {

// Public routes need no credential, Player routes need a valid token and a free slot in the
// account's request rate, and Server routes need the configured server key. Dispatch enforces this
// before the handler runs.
enum class Access { Public, Player, Server };

struct Service::Route {
    const char* method;
    const char* pattern;  // "{}" stands for one path segment
    Access access;
    HttpAnswer (Service::*handler)(Call&);
};

// Dispatch takes the first row whose method and pattern both fit. A literal row added beside a
// placeholder row of the same method and segment count must therefore stand before it, or it is
// never reached.
const std::vector<Service::Route>& Service::Routes() {
    using A = Access;
    static const std::vector<Route> routes = {
        {"POST", "/profile/guest", A::Public, &Service::NewGuest},
        {"POST", "/profile/auth_pw", A::Public, &Service::PasswordLogin},
        {"POST", "/profile/{}/oauth_token", A::Public, &Service::IdentityLogin},
        {"POST", "/profile", A::Player, &Service::UpdateProfile},
        {"DELETE", "/admin/profile", A::Player, &Service::DeleteBinding},
        {"GET", "/profile/game", A::Player, &Service::GameProfile},
        {"POST", "/profile/updateSkipTutorial", A::Player, &Service::TutorialSave},
        {"POST", "/profile/search", A::Player, &Service::SearchPlayers},
        {"GET", "/game/inventory/{}", A::Player, &Service::FetchInventory},
        {"GET", "/game/inventory/", A::Player, &Service::FetchInventory},
        {"POST", "/game/inventory", A::Player, &Service::SaveInventory},
        {"GET", "/gear/upgrade/level/{}", A::Player, &Service::GearRequirements},
        {"POST", "/gear/upgrade/level/{}", A::Player, &Service::UpgradeGear},
        {"POST", "/character/exp_candy", A::Player, &Service::ExpCandy},
        {"POST", "/character/lvlup", A::Player, &Service::CharacterLevelUp},
        {"POST", "/character/reincarnation", A::Player, &Service::Reincarnation},
        {"GET", "/character/data", A::Player, &Service::CharacterData},
        {"POST", "/game/claim-tutorial-cat", A::Player, &Service::TutorialCat},
        {"POST", "/game/feed_sablebean_test", A::Player, &Service::FeedCompanion},
        {"GET", "/game/config", A::Public, &Service::GameConfig},
        {"GET", "/game/data/last-update", A::Player, &Service::LastUpdate},
        {"GET", "/game/versions", A::Player, &Service::Versions},
        {"GET", "/sablephoton/simple", A::Player, &Service::PhotonBalance},
        {"POST", "/game/update-energy", A::Player, &Service::UpdateEnergy},
        {"GET", "/news", A::Public, &Service::News},
        {"POST", "/redeem/game", A::Player, &Service::Redeem},
        {"GET", "/check-in-reward/{}", A::Player, &Service::DailyBonus},
        {"POST", "/check-in-reward/check-in/{}", A::Player, &Service::CheckIn},
        {"POST", "/game/restore-energy-with-item", A::Player, &Service::RestoreWithItem},
        {"POST", "/game/restore-energy-with-SableGamma", A::Player, &Service::RestoreWithGamma},
        {"POST", "/game/restore-energy/ad", A::Player, &Service::RestoreWithAd},
        {"POST", "/game/start", A::Player, &Service::GameStart},
        {"POST", "/game/end", A::Player, &Service::GameEnd},
        {"POST", "/game/s_start/{}", A::Server, &Service::ServerGameStart},
        {"POST", "/game/s_end/{}", A::Server, &Service::ServerGameEnd},
        {"POST", "/game/join_ticket", A::Player, &Service::IssueJoinTicket},
        {"POST", "/game/s_join_ticket/{}", A::Server, &Service::RedeemJoinTicket},
        {"GET", "/game/s_inventory/{}/{}/{}", A::Server, &Service::ServerInventory},
        {"POST", "/game/end/ad-rewards", A::Player, &Service::AdRewards},
        {"POST", "/game/start_headless", A::Player, &Service::StartHeadless},
        {"GET", "/health_check", A::Public, &Service::HealthCheck},
        {"GET", "/map_drop/gamemode/{}", A::Player, &Service::MapDrops},
        {"GET", "/player_shop", A::Player, &Service::PlayerShops},
        {"POST", "/player_shop/{}", A::Player, &Service::BuyShopItem},
        {"GET", "/chest", A::Player, &Service::Chests},
        {"POST", "/chest/claim", A::Player, &Service::ClaimChest},
        {"GET", "/chest/{}", A::Player, &Service::ChestById},
        {"GET", "/achievement", A::Player, &Service::Achievements},
        {"GET", "/achievement/player", A::Player, &Service::PlayerAchievements},
        {"POST", "/achievement/player/claim", A::Player, &Service::ClaimAchievement},
        {"GET", "/ap-rewards/details", A::Player, &Service::ApRewardDetails},
        {"GET", "/ap-rewards/player", A::Player, &Service::PlayerApRewards},
        {"POST", "/ap-rewards/player/claim/{}", A::Player, &Service::ClaimApReward},
        {"POST", "/customer-service", A::Player, &Service::CustomerService},
        {"GET", "/gacha", A::Player, &Service::GachaList},
        {"GET", "/gacha/detail/{}", A::Player, &Service::GachaDetail},
        {"POST", "/gacha/draw", A::Player, &Service::GachaDraw},
        {"POST", "/gacha/draw/first", A::Player, &Service::FirstDraw},
        {"POST", "/gacha/draw/first/confirm", A::Player, &Service::ConfirmFirstDraw},
        {"GET", "/mail", A::Player, &Service::Mails},
        {"POST", "/mail/claim-all-rewards", A::Player, &Service::ClaimAllMail},
        {"POST", "/mail/delete-claimed", A::Player, &Service::DeleteClaimedMail},
        {"POST", "/mail/{}/{}", A::Player, &Service::MailAction},
        {"POST", "/iap/purchase", A::Player, &Service::PurchaseCredit},
        {"GET", "/friends", A::Player, &Service::FriendList},
        {"GET", "/friends/pending_list", A::Player, &Service::PendingFriends},
        {"GET", "/friends/random_players", A::Player, &Service::RandomPlayers},
        {"POST", "/friends/request", A::Player, &Service::FriendRequest},
        {"POST", "/friends/accept", A::Player, &Service::FriendAnswer},
        {"POST", "/friends/reject", A::Player, &Service::FriendAnswer},
        {"DELETE", "/friends/delete", A::Player, &Service::DeleteFriend},
        {"GET", "/leaderboard", A::Player, &Service::Leaderboard},
    };
    return routes;
}

namespace {

// The switch names the statuses with a text of their own; another 5xx reads as an internal error
// and the rest as plain "Error".
const char* ReasonOf(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 501:
            return "Not Implemented";
        default:
            return status >= 500 ? "Internal Server Error" : "Error";
    }
}

HttpAnswer ErrorAnswer(int status, const std::string& message) {
    APIErrorInfo info;
    info.statusCode = status;
    info.error = ReasonOf(status);
    info.message = message;
    return HttpAnswer{status, ToJson(info), {}};
}

// Gives nullopt for a '%' without two hex digits after it. A '+' stays a plus sign. Dispatch
// decodes after splitting the path, so "a%2Fb" arrives as the single parameter "a/b".
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // At least two characters must follow the '%': "%4" is refused, "%41" becomes "A". The
        // casts matter because isxdigit is undefined for negative char values, and this check also
        // keeps stoi from throwing.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

// Splits after the leading slash and keeps empty segments: "/game/inventory/" gives "game",
// "inventory" and "". The results are views into `path`, so the text behind it has to outlive
// them.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 1;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

// The route's placeholders filled from `segments`, when the pattern fits.
std::optional<std::vector<std::string_view>> Match(const char* pattern,
                                                   const std::vector<std::string_view>& segments) {
    auto parts = Segments(pattern);
    if (parts.size() != segments.size()) return std::nullopt;
    std::vector<std::string_view> params;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "{}") {
            // A placeholder does not accept an empty segment, so "/game/inventory/" needs its own
            // row in the route table besides "/game/inventory/{}".
            if (segments[i].empty()) return std::nullopt;
            params.push_back(segments[i]);
        } else if (parts[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return params;
}

// "1.4.2" against "1.10": numbers compared as numbers, the rest as text.
int CompareVersions(const std::string& a, const std::string& b) {
    // Both strings are walked one dotted part at a time and the first difference decides: 1 equals
    // 1, then 4 is below 10, so "1.4.2" sorts before "1.10". A part that one side lacks counts as
    // "0", which makes "1.4" equal to "1.4.0".
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const size_t ei = std::min(a.find('.', i), a.size()), ej = std::min(b.find('.', j), b.size());
        const std::string pa = i < a.size() ? a.substr(i, ei - i) : "0",
                          pb = j < b.size() ? b.substr(j, ej - j) : "0";
        const bool na = !pa.empty() && pa.find_first_not_of("0123456789") == std::string::npos;
        const bool nb = !pb.empty() && pb.find_first_not_of("0123456789") == std::string::npos;
        if (na && nb) {
            // Eighteen digits fit in a signed 64-bit number, so stoll cannot throw out_of_range on
            // a long part sent by a client.
            const auto x = std::stoll(pa.substr(0, 18)), y = std::stoll(pb.substr(0, 18));
            if (x != y) return x < y ? -1 : 1;
        } else if (pa != pb) {
            return pa < pb ? -1 : 1;
        }
        i = ei + 1;
        j = ej + 1;
    }
    return 0;
}

}  // namespace

// A missing header and an empty one look the same to the caller. Dispatch and Authenticate rely on
// this and treat an empty string as "not sent".
std::string HttpRequest::Header(const std::string& lowerCaseName) const {
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::string() : it->second;
}

// The token signers read the member settings_, not the parameter, which has been moved from by
// then. Members are initialised in declaration order, so settings_ has to stay declared ahead of
// tokens_ and identities_.
Service::Service(Rules rules, ServiceSettings settings)
    : rules_(std::move(rules)),
      settings_(std::move(settings)),
      tokens_(settings_.tokenKey),
      identities_(settings_.identityKey) {
    // These checks come before the database is opened and the threads start, so a bad key ends
    // construction with no thread to join.
    if (settings_.tokenKey.size() < 32 || settings_.identityKey.size() < 32)
        throw std::runtime_error("the token and identity keys must be at least 32 characters");
    if (settings_.sharedKey.empty())
        throw std::runtime_error("no shared key: signed request bodies could not be checked");
    // The clock counts milliseconds since the Unix epoch. A clock supplied in the settings must
    // use the same unit, since token times are derived by dividing by 1000 and the rate limit
    // counts elapsed milliseconds.
    if (!settings_.clock) {
        settings_.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    databasePath_ = settings_.dataFolder + "/devbackend.sqlite3";
    db_ = std::make_unique<Database>(databasePath_);
    // The schema is brought up to date before the writer starts and before a second connection
    // opens, so neither meets old tables.
    db_->Migrate(SchemaMigrations());
    // Checkpoints are left to the thread started below, which has a connection of its own, so a
    // commit on the writer does not have to carry one out.
    db_->DisableAutomaticCheckpoints();
    writer_ = std::thread([this] { RunWrites(); });
    checkpointer_ = std::make_unique<Database>(databasePath_);
    checkpoints_ = std::thread([this] {
        std::unique_lock lock(checkpointMutex_);
        // wait_for returns the predicate's value: false after a second without a stop, which runs
        // a checkpoint, and true once stopping_ is set, which ends the loop. The mutex is held
        // during the checkpoint, so the destructor waits for a running one.
        while (!checkpointWake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; }))
            checkpointer_->Checkpoint();
    });
    // An unknown account name costs a hash as a wrong password does, so the
    // answer's time does not tell which names exist.
    dummyHash_ = HashPassword(RandomHex(16), settings_.passwordCost);
    rulesStamp_ = rules_.Fingerprint();
}

// The order matters. The checkpoint thread is joined first, which leaves checkpointer_ free for
// use here; the writer then finishes its queue; pooled readers close; and the last checkpoint runs
// when there are no more writes to come.
Service::~Service() {
    {
        // The flag changes under the mutex the waiting thread uses, so the change cannot slip in
        // between that thread's test and its sleep and leave the wake-up unnoticed.
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpoints_.join();
    {
        std::lock_guard lock(jobsMutex_);
        stoppingWrites_ = true;
    }
    jobsWake_.notify_all();
    // The writer leaves its loop only when the queue is empty, so jobs queued before this point
    // are still run and answered.
    writer_.join();
    readers_.clear();
    checkpointer_->Checkpoint(true);
}

// Hands out the connection returned last, or opens a new one when none is idle. Opening happens
// outside the lock so that other requests can use the pool meanwhile. The pool grows to the
// largest number of readers in use at once, and the caller owns the connection until ReturnReader.
std::unique_ptr<Database> Service::TakeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            auto reader = std::move(readers_.back());
            readers_.pop_back();
            return reader;
        }
    }
    return std::make_unique<Database>(databasePath_);
}

void Service::ReturnReader(std::unique_ptr<Database> reader) {
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(reader));
}

// Lends the call a pooled connection for as long as this object lives. If the call already has
// one, from a write or an outer Reading, nothing is borrowed and the existing transaction is
// shared.
Reading::Reading(Call& call) : call_(call), previous_(call.connection) {
    // Inside a write the writer reads its own changes.
    if (previous_) return;
    connection_ = call.service.TakeReader();
    // One transaction spans the object's lifetime, so several queries under the same Reading see
    // one state of the database.
    transaction_.emplace(*connection_, false);
    call_.connection = connection_.get();
}

Reading::~Reading() {
    // A null connection means the constructor borrowed nothing, so there is nothing to give back.
    if (!connection_) return;
    // The transaction must end before the connection goes back to the pool; otherwise the next
    // borrower would receive it with a transaction still open.
    transaction_.reset();
    call_.connection = previous_;
    call_.service.ReturnReader(std::move(connection_));
}

// Runs the job on the writer thread and blocks until its batch is committed or has failed. On the
// writer thread itself the job runs directly, because queueing there would make the writer wait
// for itself; a failure in such an inner job passes through the outer one and, unless caught
// there, undoes both.
void Service::Transact(Call& call, const std::function<void()>& job) {
    // A write inside a write (a link made with its account) is part of it.
    if (std::this_thread::get_id() == writer_.get_id()) return job();
    // The queue holds a pointer to this stack object. That works because done.get() keeps the
    // frame alive until the writer has set the result, which also keeps alive whatever the job
    // captured by reference.
    Job queued{&call, &job, {}};
    auto done = queued.done.get_future();
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(&queued);
    }
    jobsWake_.notify_one();
    done.get();  // rethrows the job's failure
}

// Loops over batches until told to stop with nothing left queued. If three jobs share a batch and
// the second throws, the first and third are committed and the second caller gets its own
// exception.
void Service::RunWrites() {
    std::vector<Job*> batch;
    while (true) {
        {
            std::unique_lock lock(jobsMutex_);
            jobsWake_.wait(lock, [this] { return stoppingWrites_ || !jobs_.empty(); });
            // Waking with an empty queue can only mean a stop was asked for; with jobs still
            // waiting, the loop goes on and drains them first.
            if (jobs_.empty()) return;
            // The jobs are taken under the lock but run after it is released, so callers can queue
            // more during a commit. kWriteBatch bounds how many callers wait on one commit.
            while (!jobs_.empty() && batch.size() < kWriteBatch) {
                batch.push_back(jobs_.front());
                jobs_.pop_front();
            }
        }
        // The writes queued so far share one commit, in the order asked for,
        // each in a savepoint of its own: a refused one undoes only itself,
        // and none is acknowledged before the commit holds them all.
        std::vector<std::exception_ptr> failures(batch.size());
        std::exception_ptr commitFailure;
        try {
            Database::Transaction transaction(*db_);
            for (size_t i = 0; i < batch.size(); ++i) {
                Call& call = *batch[i]->call;
                // Points the call at the writer's connection for the length of one job. The
                // destructor restores the earlier value even when the job throws, so a caller that
                // was inside a Reading finds its own connection again.
                struct Connection {
                    Call& call;
                    Database* previous;
                    ~Connection() { call.connection = previous; }
                } connection{call, call.connection};
                call.connection = db_.get();
                // Catching inside the loop keeps one job's exception from leaving the scope of the
                // shared transaction, which would take the other jobs down with it. The savepoint
                // is released only when the job returns normally.
                try {
                    Database::Savepoint part(*db_);
                    (*batch[i]->run)();
                    part.Release();
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            }
            transaction.Commit();
        } catch (...) {
            commitFailure = std::current_exception();
        }
        // Results are set only now that the commit's outcome is known. A failed commit overrides
        // everything: each caller in the batch gets that failure, including those whose jobs had
        // succeeded.
        for (size_t i = 0; i < batch.size(); ++i) {
            if (commitFailure) {
                batch[i]->done.set_exception(commitFailure);
            } else if (failures[i]) {
                batch[i]->done.set_exception(failures[i]);
            } else {
                batch[i]->done.set_value();
            }
        }
        // The pointers lead into the stack frames of callers that may already have returned, so
        // they must not be used after the results are set.
        batch.clear();
    }
}

int64_t Service::Now() const {
    return settings_.clock();
}

// Gives strictly increasing stamps even when the clock stands still or steps back. With the last
// stamp at 1000, a clock at 1000 gives 1001, and a clock at 900 after that gives 1002.
int64_t Service::NextStamp() {
    std::lock_guard lock(stampMutex_);
    lastStamp_ = std::max(Now(), lastStamp_ + 1);
    return lastStamp_;
}

// A token bucket for each account. With a burst of 10 and 5 requests per second, an account with 2
// tokens left that returns after 400 ms gains 2, spends 1 and keeps 3.
bool Service::TakeToken(int64_t account) {
    std::lock_guard lock(rateMutex_);
    const int64_t now = Now();
    Bucket& bucket = buckets_[account];
    // A time of 0 marks a bucket just created by the map lookup; it starts full.
    if (bucket.at == 0) {
        bucket.tokens = settings_.requestBurst;
    } else {
        // A clock that steps back would give a negative refill, so it is raised to 0 and no tokens
        // are taken away.
        const double refill = (now - bucket.at) / 1000.0 * settings_.requestsPerSecond;
        bucket.tokens = std::min(settings_.requestBurst, bucket.tokens + std::max(0.0, refill));
    }
    // The time moves forward on a refusal too. The refill up to now is already in the bucket, and
    // keeping the old time would count it twice.
    bucket.at = now;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

// The boundary where exceptions become answers, including those Transact rethrows from the writer
// thread. The std::exception clause has to stay last, as clauses are tried in order. Storage and
// unexpected errors put their details in the log and send the client a general text.
HttpAnswer Service::Handle(const HttpRequest& request) {
    try {
        return Dispatch(request);
    } catch (const Refusal& r) {
        return ErrorAnswer(r.status, r.message);
    } catch (const DatabaseError& e) {
        loom::Log::Error(std::string("devbackend: storage failed, the request changed nothing: ") + e.what());
        return ErrorAnswer(500, "storage failed; nothing was changed");
    } catch (const JsonReadError& e) {
        return ErrorAnswer(400, std::string("body: ") + e.what());
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("devbackend: a request failed: ") + e.what());
        return ErrorAnswer(500, "the request failed; nothing was changed");
    }
}

// Checks run from cheap to costly: path and route, body size, client version, parameter escapes,
// then credentials, which for a player read the database. The segments are views into
// request.target, so the request must outlive the call.
HttpAnswer Service::Dispatch(const HttpRequest& request) {
    const std::string_view target = request.target;
    const std::string_view path = target.substr(0, target.find('?'));
    if (path.empty() || path[0] != '/') Refuse(400, "the path must start with /");
    std::vector<std::string_view> raw = Segments(path);

    const Route* route = nullptr;
    std::vector<std::string_view> params;
    std::string allowed;
    for (const Route& candidate : Routes()) {
        auto matched = Match(candidate.pattern, raw);
        if (!matched) continue;
        if (request.method == candidate.method) {
            route = &candidate;
            params = std::move(*matched);
            break;
        }
        // Reached when the path fits but the method does not. PUT on "/chest/claim" fits both
        // "/chest/claim" and "/chest/{}" and is answered 405 with "POST, GET"; a path that fits no
        // row leaves the list empty and gets 404.
        if (allowed.find(candidate.method) == std::string::npos)
            allowed += (allowed.empty() ? "" : ", ") + std::string(candidate.method);
    }
    if (!route) {
        if (allowed.empty()) Refuse(404, "no such path: " + std::string(path));
        HttpAnswer answer = ErrorAnswer(405, "this path takes " + allowed);
        answer.headers.emplace_back("Allow", allowed);
        return answer;
    }
    if (request.body.size() > settings_.bodyLimit)
        Refuse(413, "body: at most " + std::to_string(settings_.bodyLimit) + " bytes");

    // The check applies only when the client sends a version and the rules set a minimum; without
    // either, the request goes on.
    const std::string version = request.Header("game-version");
    const std::string minimum = rules_.config.minimum_game_version.value_or("");
    if (!version.empty() && !minimum.empty() && CompareVersions(version, minimum) < 0)
        Refuse(400, "[VERSION_UPDATE] version " + version + " is no longer served; " + minimum +
                        " or later is needed");

    // The time is read once here, so code that uses call.now sees the same moment throughout the
    // request.
    Call call{*this, request, {}, 0, Now()};
    for (auto param : params) {
        auto decoded = PercentDecode(param);
        if (!decoded) Refuse(400, "the path has a broken %-escape");
        call.params.push_back(std::move(*decoded));
    }

    // The rate limit follows authentication because buckets are kept by account id, which is known
    // only then.
    if (route->access == Access::Player) {
        call.account = Authenticate(call);
        if (!TakeToken(call.account)) Refuse(429, "too many requests; wait a moment");
    } else if (route->access == Access::Server) {
        // An unset key has to be refused before the comparison: a request without the header
        // yields an empty string, which would equal an empty key.
        if (settings_.serverKey.empty())
            Refuse(401, "dedicated-server calls are not enabled on this backend");
        // The comparison takes constant time so that its duration does not reveal how much of a
        // guessed key was right.
        if (!ConstantTimeEquals(request.Header("authorization"), settings_.serverKey))
            Refuse(401, "the server key is not valid");
    }
    return (this->*route->handler)(call);
}

// The token is verified first, and only a valid one costs a database read. Its session number must
// then equal the account's current one, which StartSession raises at each sign-in, so an older
// token is answered with 410.
int64_t Service::Authenticate(Call& call) {
    const std::string credential = call.request.Header("authorization");
    if (credential.empty()) Refuse(401, "sign in first: the request has no token");
    auto claims = tokens_.Verify(credential, call.now / 1000);
    if (!claims) Refuse(401, "the token is not valid or has expired; sign in again");
    // Stays -1 when the account has no row. Stored sessions start at 0 and count up, so the two
    // cannot be confused. The inner block ends the Reading before the checks below, which returns
    // the connection to the pool.
    int64_t session = -1;
    {
        Reading r(call);
        auto& q = call.db().Prepare("SELECT session FROM accounts WHERE id = ?1");
        q.Bind(1, claims->account);
        if (q.Step()) session = q.Int(0);
    }
    if (session < 0) Refuse(401, "the account of this token is gone");
    if (session != claims->session)
        Refuse(410, "[MULTIPLE_LOGIN_EXCEPTION] this account has signed in on another device");
    return claims->account;
}

// Makes the new token the account's only current one. A new account has session 0, the first
// sign-in makes it 1 and the next 2, after which a token carrying 1 no longer passes Authenticate.
std::string Service::StartSession(Call& call, int64_t account) {
    int64_t session = 0;
    Transact(call, [&] {
        call.db()
            .Prepare("UPDATE accounts SET session = session + 1, last_login_at = ?2 WHERE id = ?1")
            .Bind(1, account)
            .Bind(2, call.now)
            .Run();
        // The update raises no error when the id matches no row, so this read is what notices a
        // missing account. Reading in the same write also gives two simultaneous sign-ins
        // different numbers.
        auto& q = call.db().Prepare("SELECT session FROM accounts WHERE id = ?1");
        q.Bind(1, account);
        if (!q.Step()) Refuse(401, "the account is gone");
        session = q.Int(0);
    });
    // Issued after the write has been committed, so a failed commit produces no token. Token times
    // are in seconds, call.now in milliseconds.
    return tokens_.Issue(TokenClaims{account, session, call.now / 1000 + settings_.tokenLifetimeSeconds});
}

// The semaphore, shared with Verify, limits how many costly hashes run at once; further callers
// wait. Release gives the slot back even when hashing throws.
std::string Service::Hash(const std::string& secret) {
    hashing_.acquire();
    struct Release {
        std::counting_semaphore<4>& s;
        ~Release() { s.release(); }
    } release{hashing_};
    return HashPassword(secret, settings_.passwordCost);
}

bool Service::Verify(const std::string& secret, const std::string& stored) {
    hashing_.acquire();
    struct Release {
        std::counting_semaphore<4>& s;
        ~Release() { s.release(); }
    } release{hashing_};
    return VerifyPassword(secret, stored);
}

// Creates the account with its seeded rows in a single write, so a failure at any step leaves none
// of them. The session starts at 0 and no token is issued; signing in is up to StartSession.
int64_t Service::CreateAccount(const std::string& username, const std::string& passwordHash,
                               const PlayerSeed& seed, const std::function<void(Call&, int64_t)>& within) {
    // Call needs a request to refer to, and an empty one stands in because the account may be made
    // outside any HTTP request.
    const HttpRequest none;
    Call call{*this, none, {}, 0, Now()};
    int64_t account = 0;
    const std::string address = "0x" + RandomHex(20);
    Transact(call, [&] {
        // Writes run one after another on the writer thread, so no other queued write can take the
        // name between this check and the insert.
        auto& exists = call.db().Prepare("SELECT 1 FROM accounts WHERE username = ?1");
        exists.Bind(1, username);
        if (exists.Step()) Refuse(409, "the account name " + username + " is taken");
        call.db()
            .Prepare(
                "INSERT INTO accounts (username, address, password_hash, session, created_at) VALUES (?1, "
                "?2, ?3, 0, ?4)")
            .Bind(1, username)
            .Bind(2, address)
            .Bind(3, passwordHash)
            .Bind(4, call.now)
            .Run();
        // Read right after the account's insert, since the inserts that follow would change the
        // last row id.
        account = call.db().LastInsertRowId();
        // A copy is adjusted, so the shared seed stays as it was for the next account.
        APIProfile profile = seed.profile;
        profile.last_energy_update = call.now;
        if (profile.nfts)
            for (auto& nft : *profile.nfts)
                if (nft.owner_address) nft.owner_address = address;
        // The days checked in were done before today, so today's check-in is
        // open. The profile keeps the time in seconds, as the client reads it.
        const int64_t yesterday = call.now - int64_t{24 * 3600 * 1000};
        if (profile.details && profile.details->checkInProgress)
            for (auto& [campaign, progress] : *profile.details->checkInProgress)
                progress.lastCheckInTS = yesterday / 1000;
        call.db()
            .Prepare("INSERT INTO profiles (account_id, document) VALUES (?1, ?2)")
            .Bind(1, account)
            .Bind(2, ToJson(profile))
            .Run();
        PlayerState player(call, account);
        player.Inventory() = seed.inventory;
        player.Save();
        // The answers' mails, as old now as they were when answered; each
        // account's copy has ids of its own.
        for (MailBoxData mail : seed.mails) {
            mail.id = NewId();
            // Shifts both times by the same amount. With answered_at 10,000, created_at 4,000,
            // expire_at 90,000 and now 1,000,000, the mail is created at 994,000 and expires at
            // 1,080,000.
            mail.created_at = call.now + (mail.created_at - seed.answered_at);
            mail.expire_at = call.now + (mail.expire_at - seed.answered_at);
            call.db()
                .Prepare("INSERT INTO mails (id, account_id, created_at, document) VALUES (?1, ?2, ?3, ?4)")
                .Bind(1, *mail.id)
                .Bind(2, account)
                .Bind(3, mail.created_at)
                .Bind(4, ToJson(mail))
                .Run();
        }
        for (const auto& [name, value] : seed.counters)
            call.db()
                .Prepare("INSERT INTO counters (account_id, name, value) VALUES (?1, ?2, ?3)")
                .Bind(1, account)
                .Bind(2, name)
                .Bind(3, value)
                .Run();
        for (const auto& [chest, count] : seed.chests)
            call.db()
                .Prepare("INSERT INTO chests (account_id, chest, count, created_at) VALUES (?1, ?2, ?3, ?4)")
                .Bind(1, account)
                .Bind(2, chest)
                .Bind(3, count)
                .Bind(4, call.now)
                .Run();
        // The same check-ins go into their own table, where the time stays in milliseconds, unlike
        // the seconds written to the profile document above.
        if (profile.details && profile.details->checkInProgress)
            for (const auto& [campaign, progress] : *profile.details->checkInProgress)
                call.db()
                    .Prepare(
                        "INSERT INTO checkins (account_id, campaign, count, last_at) VALUES (?1, ?2, ?3, ?4)")
                    .Bind(1, account)
                    .Bind(2, campaign)
                    .Bind(3, int64_t{progress.checkInCount})
                    .Bind(4, yesterday)
                    .Run();
        for (const auto& claimed : seed.claimed_achievements) {
            // An entry is a name and a stage joined by a colon. The last colon splits it, so
            // "a:b:3" gives "a:b" and 3. If no number follows the colon, stoll throws and the
            // whole account is undone.
            const size_t colon = claimed.rfind(':');
            call.db()
                .Prepare(
                    "INSERT INTO achievement_claims (account_id, achievement, stage, claimed_at) VALUES (?1, "
                    "?2, ?3, ?4)")
                .Bind(1, account)
                .Bind(2, claimed.substr(0, colon))
                .Bind(3, static_cast<int64_t>(std::stoll(claimed.substr(colon + 1))))
                .Bind(4, call.now)
                .Run();
        }
        // Runs last and inside the same write, so the callback sees the finished account, and an
        // exception from it undoes the account as well.
        if (within) within(call, account);
    });
    return account;
}

// Creates an account with a random password and returns that password in plain text. Only its hash
// is stored, so the caller has the one chance to keep it.
Service::Credentials Service::SeedReturningPlayer(const std::string& username) {
    if (username.empty() || username.size() > 64)
        throw std::runtime_error("the account name must be 1 to 64 bytes");
    Credentials out{username, RandomAlphanumeric(24)};
    // The hash is taken over the hex Keccak-256 digest of the password, so a later Verify must be
    // given that digest, not the password itself. It is computed before CreateAccount so the slow
    // work does not hold up the writer thread.
    const std::string hash = Hash(loom::crypto::Keccak256Hex(out.password));
    try {
        CreateAccount(username, hash, rules_.players.returning_player);
    } catch (const Refusal& r) {
        // A refusal, such as a name already taken, becomes a plain runtime_error with the same
        // message; other exceptions pass through unchanged.
        throw std::runtime_error(r.message);
    }
    return out;
}

// Signs with the identity key, separate from the session token key. The lifetime is added to the
// current time in seconds, giving an absolute expiry.
std::string Service::IssueIdentityToken(const std::string& subject, int64_t lifetimeSeconds) const {
    return identities_.IssueIdentity(subject, Now() / 1000 + lifetimeSeconds);
}

}  // namespace Quillmoor::DevBackend
