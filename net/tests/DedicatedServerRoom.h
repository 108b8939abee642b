#pragma once
// A room of the executable as a dedicated server over UDP on 127.0.0.1, for
// the tests that play it with clients of ours in other processes: a
// directory, a backend that answers each client its account's inventory,
// issues the clients join tickets, redeems them for the server and starts
// every posted account's round, and the server with its key beside the
// shipped streaming assets, as a deployed server holds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/testing/ChildProcesses.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace Quillmoor::Networking::testing {

using namespace loom::net::testing;

// The token a client of `account` carries: the backend below names
// `account` as its holder.
inline std::string TokenOf(const std::string& account) {
    return "token-of-" + account;
}

// The accounts whose rounds a backend started (whose energy it spent), in
// the order they were posted. A round is answered as its account's, or as
// the account `AnswerAs` named for it, as a backend mixing up its answers
// would.
struct StartedAccounts {
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> lock(mutex);
        return accounts;
    }
    void AnswerAs(const std::string& address, const std::string& owner) {
        std::lock_guard<std::mutex> lock(mutex);
        owners[address] = owner;
    }
    std::mutex mutex;
    std::vector<std::string> accounts;
    std::map<std::string, std::string> owners;
};

// What the backend's inventory holds for an account: by default a new
// account's, with no cat and the shipped default weapon (1001) as its
// primary one; with `cat`, that cat with the stats and valor level below.
// With `companionExp` of 0 or more its profile holds one companion, of that
// experience.
struct AccountHoldings {
    int cat = 0;
    int weapon = 1001;
    int weaponLevel = 0;
    int strength = 12;
    int valorLevel = 7;
    int fruit = 2;  // FRUIT_001
    int companionExp = -1;
};

// A player who got past the first missions: Cat Corvo as strong as a
// seasoned player's, with the Big Bone, whose hammer's blow reaches a grabber
// holding the cat and knocks a hugging enemy back. A new account's cat does
// not stand the later waves.
inline constexpr AccountHoldings kSeasonedHoldings{
    .cat = 1003, .weapon = 11001, .strength = 200, .valorLevel = 7};

// The inventory answer of `held`, as the backend writes it.
inline nlohmann::json InventoryAnswer(const AccountHoldings& held) {
    const nlohmann::json stats = {{"strength", held.strength},
                                  {"tech", 4},
                                  {"occult", 5},
                                  {"agility", 6},
                                  {"vitality", 10},
                                  {"resilience", 8}};
    nlohmann::json characters = nlohmann::json::object();
    if (held.cat != 0)
        characters["cat-1"] = {{"itemID", "C_" + std::to_string(held.cat)},
                               {"lvl", 1},
                               {"stats", stats},
                               {"valorStats", {{"valorLevel", held.valorLevel}}}};
    return {
        {"player_state",
         {{"currentCharacterInstanceID", "cat-1"},
          {"currentWeaponSetIndex", 0},
          {"weaponSets",
           {{{"primaryWeaponInstanceID", "gear-1"},
             {"secondaryWeaponInstanceID", ""},
             {"weaponSetName", "set"},
             {"missionWeaponIDs", std::vector<int>(10, 0)}}}}}},
        {"character", characters},
        {"gear",
         {{"gear-1", {{"itemID", "G_" + std::to_string(held.weapon)}, {"gearLevel", held.weaponLevel}}}}},
        {"misc", {{"equippedSableBeanIndex", -1}}},
        {"resource_inventories",
         {{"Fruit", {{"FRUIT_001", {{"itemID", "FRUIT_001"}, {"quantity", held.fruit}}}}}}},
        {"inventories", {{"Toolbar", nlohmann::json::array()}}},
    };
}

// The holdings of each account, by address; an account not named holds the
// default ones.
struct Holdings {
    AccountHoldings Of(const std::string& account) {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = accounts.find(account);
        return found == accounts.end() ? AccountHoldings{} : found->second;
    }
    void Set(const std::string& account, const AccountHoldings& held) {
        std::lock_guard<std::mutex> lock(mutex);
        accounts[account] = held;
    }
    std::mutex mutex;
    std::map<std::string, AccountHoldings> accounts;
};

// The join tickets a backend below issued, and the accounts whose tickets a
// server redeemed (whose inventory it may then read).
struct JoinTicketBook {
    struct Ticket {
        std::string account, session;
        std::chrono::steady_clock::time_point expires;
        bool used = false;
    };
    // How long a ticket issued from now on lasts; 0: it has run out when redeemed.
    std::atomic<int> lifetimeMilliseconds{30000};
    // Every ticket issued so far, for the tests' check that none is logged.
    std::vector<std::string> Issued() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& [ticket, held] : tickets) out.push_back(ticket);
        return out;
    }
    std::mutex mutex;
    std::map<std::string, Ticket> tickets;
    std::set<std::string> seated;
    int count = 0;
};

// An error answer as the backend writes it, its status also in the body.
inline void Refuse(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(nlohmann::json{{"statusCode", status}, {"message", message}}.dump(), "application/json");
}

// A backend that answers every token of TokenOf its account's inventory
// (`holdings`), issues a join ticket to every such token (bound to
// that account and the room the body names; any other token is refused),
// redeems each once for a dedicated server with the key "server-key" (the
// profile of the ticket's account; a ticket not known, used, run out or of
// another room refused with 404, 409, 410 or 403), answers such a server
// the inventory `holdings` says of the accounts it seated, and starts the
// round of every account a dedicated server posts, with its energy spent;
// `starts` counts the starts.
inline loom::http::testing::Handler StartsEveryRound(std::atomic<int>& starts,
                                                     StartedAccounts* started = nullptr,
                                                     Holdings* holdings = nullptr,
                                                     JoinTicketBook* tickets = nullptr) {
    auto own = tickets ? std::shared_ptr<JoinTicketBook>() : std::make_shared<JoinTicketBook>();
    return [&starts, started, holdings, tickets, own](const httplib::Request& req, httplib::Response& res) {
        JoinTicketBook& book = tickets ? *tickets : *own;
        const std::string credential = req.get_header_value("Authorization");
        auto heldBy = [holdings](const std::string& account) {
            return holdings ? holdings->Of(account) : AccountHoldings{};
        };
        if (req.path == "/game/join_ticket") {
            const std::string known = TokenOf("");
            if (credential.size() <= known.size() || credential.rfind(known, 0) != 0)
                return Refuse(res, 401, "Unauthorized");
            const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
            if (!body.is_object() || !body.contains("session") || !body["session"].is_string())
                return Refuse(res, 400, "session: a text is needed");
            std::lock_guard<std::mutex> lock(book.mutex);
            const std::string ticket = "JTK" + std::to_string(1000000 + ++book.count) + "Q";
            book.tickets[ticket] = {credential.substr(known.size()), body["session"].get<std::string>(),
                                    std::chrono::steady_clock::now() +
                                        std::chrono::milliseconds(book.lifetimeMilliseconds.load())};
            res.set_content(nlohmann::json{{"ticket", ticket}, {"expires_at", 0}}.dump(), "application/json");
            return;
        }
        // A signed-in device's own inventory, as it fetches it at sign-in.
        if (req.path.rfind("/game/inventory/", 0) == 0) {
            const std::string known = TokenOf("");
            if (credential.size() <= known.size() || credential.rfind(known, 0) != 0)
                return Refuse(res, 401, "Unauthorized");
            res.set_content(InventoryAnswer(heldBy(credential.substr(known.size()))).dump(),
                            "application/json");
            return;
        }
        const bool serverCall = req.path.rfind("/game/s_", 0) == 0;
        if (serverCall && credential != "server-key") return Refuse(res, 401, "the server key is not valid");
        if (req.path.rfind("/game/s_join_ticket/", 0) == 0) {
            const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
            if (!body.is_object() || !body.value("ticket", nlohmann::json()).is_string())
                return Refuse(res, 400, "ticket: a text is needed");
            std::string account;
            {
                std::lock_guard<std::mutex> lock(book.mutex);
                auto found = book.tickets.find(body["ticket"].get<std::string>());
                if (found == book.tickets.end()) return Refuse(res, 404, "the join ticket is not known");
                JoinTicketBook::Ticket& ticket = found->second;
                if (ticket.used) return Refuse(res, 409, "the join ticket was used already");
                if (std::chrono::steady_clock::now() >= ticket.expires)
                    return Refuse(res, 410, "the join ticket has expired");
                if (ticket.session != body.value("session", std::string()))
                    return Refuse(res, 403, "the join ticket is for another room");
                ticket.used = true;
                book.seated.insert(ticket.account);
                account = ticket.account;
            }
            nlohmann::json profile = {
                {"address", account}, {"username", "user " + account}, {"display_name", "player " + account}};
            if (const AccountHoldings held = heldBy(account); held.companionExp >= 0)
                profile["nfts"] = {{{"id", "bean-1"}, {"details", {{"exp", held.companionExp}}}}};
            res.set_content(profile.dump(), "application/json");
            return;
        }
        if (req.path.rfind("/game/s_inventory/", 0) == 0) {
            // "/game/s_inventory/{GID}/{address}/{types}"
            const size_t gid = std::string("/game/s_inventory/").size();
            const size_t address = req.path.find('/', gid) + 1, types = req.path.find('/', address);
            const std::string account = req.path.substr(address, types - address);
            {
                std::lock_guard<std::mutex> lock(book.mutex);
                if (!book.seated.contains(account)) return Refuse(res, 404, "no such player joined");
            }
            res.set_content(InventoryAnswer(heldBy(account)).dump(), "application/json");
            return;
        }
        if (req.path.rfind("/game/s_start/", 0) != 0) {
            res.status = 404;
            return;
        }
        ++starts;
        nlohmann::json out = nlohmann::json::object();
        const nlohmann::json sent = nlohmann::json::parse(req.body);
        for (auto& [address, details] : sent.items()) {
            std::string owner = address;
            if (started) {
                std::lock_guard<std::mutex> lock(started->mutex);
                started->accounts.push_back(address);
                if (auto named = started->owners.find(address); named != started->owners.end())
                    owner = named->second;
            }
            out[address] = {{"id", "round-" + address}, {"player_address", owner}, {"hasSpentEnergy", true}};
        }
        res.set_content(out.dump(), "application/json");
    };
}

// The number of the last line of `text` that starts "<prefix> N", 0 without
// one: the scripted client's running counts ("enemy seen 3").
inline int LastNumbered(const std::string& text, const std::string& prefix) {
    int last = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        if (at == 0 || text[at - 1] == '\n') last = std::atoi(text.c_str() + at + prefix.size());
    return last;
}

inline bool Contains(const fs::path& path, const std::string& text, int polls) {
    for (int i = 0; i < polls; ++i) {
        if (Read(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The executable's streaming assets with a server key beside them.
inline fs::path StreamingAssetsWithServerKey(const fs::path& dir, const std::string& key) {
    const fs::path shipped = fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
    const fs::path assets = dir / "server-assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::create_symlink(entry.path(), assets / entry.path().filename());
    std::ofstream(assets / "SK.key") << key << "\n";
    return assets;
}

// The settings a dedicated server started by these tests reads: the room
// directory at `directory`, any free port, its data under `dir`, the loopback
// backend, and streaming assets that hold the server's key.
inline void SetServerSettings(const fs::path& dir, const std::string& directory,
                              loom::http::testing::LoopbackServer& backend) {
    setenv("QUILLMOOR_DIRECTORY_URL", directory.c_str(), 1);
    setenv("QUILLMOOR_SERVER_PORT", "0", 1);
    setenv("QUILLMOOR_DATA_DIR", (dir / "server-data").c_str(), 1);
    setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
    setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
    setenv("QUILLMOOR_CA_FILE", backend.certificateFile().c_str(), 1);
    setenv("QUILLMOOR_STREAMING_ASSETS", StreamingAssetsWithServerKey(dir, "server-key").c_str(), 1);
}

struct DedicatedServerRoom {
    explicit DedicatedServerRoom(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        backend.SetHandler(StartsEveryRound(gameStarts, &startedAccounts, &holdings, &tickets));
    }
    ~DedicatedServerRoom() {
        for (const char* name :
             {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
              "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS",
              "QUILLMOOR_DATA_DIR", "QUILLMOOR_NET_LINK", "QUILLMOOR_ACCESS_TOKEN", "QUILLMOOR_JOIN_TICKET"})
            unsetenv(name);
    }
    // Starts the directory and the server of session `id` with `serverArgs`
    // after its session; false (with the reason in the failure) when the
    // server did not open its session.
    ::testing::AssertionResult Open(Processes& procs, const std::vector<std::string>& serverArgs) {
        if (auto directory = OpenDirectory(procs); !directory) return directory;
        std::vector<std::string> args = {"--headless", "-dedicatedServer", "-session", id};
        args.insert(args.end(), serverArgs.begin(), serverArgs.end());
        server = &procs.Start(QUILLMOOR_EXE, "server", args);
        const std::string name = "PROD_" + loom::Application::version() + "_" + id;
        if (!Contains(serverLog(), "Starting Session '" + name + "'", 1500))
            return ::testing::AssertionFailure() << Read(serverLog());
        UseClientContent();
        return ::testing::AssertionSuccess();
    }
    // Starts the directory and sets what a server started from now on reads.
    ::testing::AssertionResult OpenDirectory(Processes& procs) {
        const fs::path portFile = dir / "directory.port";
        procs.Start(
            QUILLMOOR_NETPEER, "directory",
            {"directory", "--port-file", portFile.string(), "--seconds", std::to_string(seconds + 30)});
        if (!WaitLines(dir / "directory.out", "ready", 1))
            return ::testing::AssertionFailure() << Read(dir / "directory.err");
        const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        SetServerSettings(dir, where, backend);
        return ::testing::AssertionSuccess();
    }
    // The clients read the content as the executable does (no server key).
    static void UseClientContent() {
        setenv("QUILLMOOR_STREAMING_ASSETS",
               (fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets").c_str(), 1);
    }
    // A client of ours; it carries the token `tokens` names for it (none when
    // that is empty), else that of its --account, else none; its Connect
    // carries the ticket `joinTickets` names for it, else one it asks for. It joins this
    // room's session unless it finds its room by --quick-match or hosts one by --host-mission.
    Processes::Child& Client(Processes& procs, const std::string& who, std::vector<std::string> args) {
        setenv("QUILLMOOR_DATA_DIR", (dir / (who + "-data")).c_str(), 1);
        std::string token;
        if (auto given = tokens.find(who); given != tokens.end()) {
            token = given->second;
        } else if (auto at = std::find(args.begin(), args.end(), "--account");
                   at != args.end() && at + 1 != args.end()) {
            token = TokenOf(*(at + 1));
        }
        if (token.empty())
            unsetenv("QUILLMOOR_ACCESS_TOKEN");
        else
            setenv("QUILLMOOR_ACCESS_TOKEN", token.c_str(), 1);
        if (auto given = joinTickets.find(who); given != joinTickets.end())
            setenv("QUILLMOOR_JOIN_TICKET", given->second.c_str(), 1);
        else
            unsetenv("QUILLMOOR_JOIN_TICKET");
        if (std::find(args.begin(), args.end(), "--quick-match") == args.end() &&
            std::find(args.begin(), args.end(), "--host-mission") == args.end())
            args.insert(args.begin(), {"--session", id});
        args.insert(args.begin(), {"--seconds", std::to_string(seconds)});
        return procs.Start(QUILLMOOR_NETCLIENT, who, args);
    }
    fs::path serverLog() const { return dir / "server.err"; }
    fs::path out(const std::string& who) const { return dir / (who + ".out"); }
    std::string Logs(const std::string& who) const {
        return Read(out(who)) + Read(dir / (who + ".err")) + "\n--- server\n" + Read(serverLog());
    }

    fs::path dir;
    // The server's process, once Open started it.
    Processes::Child* server = nullptr;
    std::string id = "room-" + std::to_string(getpid());
    // How long the clients stay.
    int seconds = 120;
    loom::http::testing::LoopbackServer backend;
    std::atomic<int> gameStarts{0};
    StartedAccounts startedAccounts;
    Holdings holdings;
    JoinTicketBook tickets;
    // The token each client carries, by name, where it is not its account's.
    std::map<std::string, std::string> tokens;
    // The join ticket a client's Connect carries in place of one it asks for.
    std::map<std::string, std::string> joinTickets;
};

}  // namespace Quillmoor::Networking::testing

#endif
