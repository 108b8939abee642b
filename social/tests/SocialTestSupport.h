/*
 * Gives tests a small friend service and two ways to drive several devices against it. A request
 * is matched to an account by its token, then reads or changes the friend and pending sets kept by
 * username, all under one lock. Because replies arrive from other threads, a test either runs
 * frames until a condition holds or lets a fixed number of frames pass. The sink gathers log
 * messages under its own lock.
 */
#pragma once
// What the social tests share: three accounts and a loopback backend that
// knows their friendships and requests, and a sink of every logged line.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backend/records/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/testing/LoopbackServer.h"

namespace Quillmoor::testing {

// Frames of every device until `done`, bounded by wall time, generously: the
// HTTPS legs run on other threads.
inline bool RunDevicesUntil(loom::testing::Devices& devices, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        // Tested before each frame, so a condition that already holds runs no frame at all.
        if (done()) return true;
        devices.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, since the last frame may have met the condition just as the time ran out.
    return done();
}

// `frames` frames of every device with a pause after each, for replies
// that arrive on other threads.
inline void SettleDevices(loom::testing::Devices& devices, int frames, std::chrono::milliseconds pause) {
    // Runs the full count whatever happens, which suits checks that something does not arrive. Ten
    // frames with a 5 ms pause take at least 50 ms.
    for (int f = 0; f < frames; ++f) {
        devices.RunFrame();
        std::this_thread::sleep_for(pause);
    }
}

struct Account {
    std::string username, display, token;
    // Derived from the username, so "bob" has "0xbob"; usernames must stay unique for the address
    // look-up to work.
    std::string address() const { return "0x" + username; }
};
inline const Account kAccounts[] = {{"alice", "Alice", "token-alice-secret"},
                                    {"bob", "Bob", "token-bob-secret"},
                                    {"carol", "Carol", "token-carol-secret"}};

// The friend part of a backend: accounts by token, friendships and requests.
class TestBackend {
public:
    // The handler keeps a pointer to this object, so the backend has to stay where it was built.
    TestBackend() {
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    }
    loom::http::testing::LoopbackServer server;
    // Requests so far to one path.
    int Hits(const std::string& path) {
        // Requests are counted on the server's threads, hence the lock. A path not yet asked for
        // gives 0.
        std::lock_guard lock(mutex_);
        return hits_[path];
    }

private:
    static Json Player(const Account& a) {
        return {{"username", a.username},
                {"display_name", a.display},
                {"address", a.address()},
                {"last_login_game_at", nullptr},
                {"random", 0},
                {"nfts", nullptr}};
    }
    // Compares the whole Authorization value with the bare token, so a scheme word in front of it
    // would not match. Returns null for an unknown token.
    const Account* ByToken(const std::string& token) {
        for (const auto& a : kAccounts) {
            if (a.token == token) return &a;
        }
        return nullptr;
    }
    const Account* ByAddress(const std::string& address) {
        for (const auto& a : kAccounts) {
            if (a.address() == address) return &a;
        }
        return nullptr;
    }
    Json Players(const std::set<std::string>& names) {
        Json list = Json::array();
        // Goes through the accounts and not the names, so the list comes in account order and
        // names without an account drop out.
        for (const auto& a : kAccounts) {
            if (names.count(a.username)) list.push_back(Player(a));
        }
        return list;
    }
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Counted before the token is checked, so refused requests show up in Hits too.
        ++hits_[req.path];
        const Account* me = ByToken(req.get_header_value("Authorization"));
        if (!me) {
            res.status = 401;
            return;
        }
        // A request without a body reads as an empty object, so the look-ups below fall back to
        // their defaults.
        Json body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        Json answer = Json::object();
        if (req.path == "/profile/game") {
            answer = Player(*me);
        } else if (req.path == "/friends") {
            answer = Players(friends_[me->username]);
        } else if (req.path == "/friends/pending_list") {
            answer = Players(pending_[me->username]);
        } else if (req.path == "/friends/random_players") {
            answer = Players({"carol"});
        } else if (req.path == "/profile/search") {
            std::set<std::string> found;
            for (const auto& a : kAccounts) {
                // The whole display name has to match, case included: "Bob" finds bob, "bob" finds
                // no one.
                if (a.display == body.value("search", "")) found.insert(a.username);
            }
            answer = Players(found);
        } else if (const Account* other = ByAddress(body.value(
                       "receiver_address", body.value("sender_address", body.value("delete_address", ""))))) {
            // A request waits under the receiver's name. When alice asks for "0xbob",
            // pending_["bob"] gains "alice"; bob then accepts with "0xalice".
            if (req.path == "/friends/request") pending_[other->username].insert(me->username);
            // erase returns 0 when no such request waits, so accepting one that was never sent
            // makes no friendship, though the answer is still a success. A real one is stored on
            // both sides.
            if (req.path == "/friends/accept" && pending_[me->username].erase(other->username)) {
                friends_[me->username].insert(other->username);
                friends_[other->username].insert(me->username);
            }
            if (req.path == "/friends/delete") {
                friends_[me->username].erase(other->username);
                friends_[other->username].erase(me->username);
            }
        } else {
            // Reached by an unknown path without a known address, and by a friend action whose
            // address belongs to no account.
            res.status = 404;
            return;
        }
        res.set_content(answer.dump(), "application/json");
    }
    std::mutex mutex_;
    std::map<std::string, std::set<std::string>> friends_, pending_;
    std::map<std::string, int> hits_;
};

// Every line any device logs.
struct RecordingSink : loom::LogSink {
    std::mutex mutex;
    std::vector<std::string> lines;
    void Write(const loom::LogRecord& r) override {
        // Devices may log from several threads, so the mutex guards `lines`; it is public so that
        // a test can hold it while reading them.
        std::lock_guard lock(mutex);
        lines.push_back(r.message);
    }
};

}  // namespace Quillmoor::testing
