/*
 * Keeps all its state in one JSON array, which Serve reads and changes in place, so a change made
 * by one request is visible to the next. Each served request runs under the mutex from start to
 * end. The public switches let a test bend the answers without replacing the handler, and a false
 * return leaves the reply for a foreign path to the caller.
 */
#pragma once
// A loopback backend's mailbox: a list of mails (by default one deleted, one
// with two items and 50 premium, one without rewards) that reading, claims and
// deletion change as the backend does.

#include <mutex>
#include <string>

#include "backend/records/Json.h"
#include "platform/http/testing/LoopbackServer.h"

namespace Quillmoor::testing {

class MailTestBackend {
public:
    // Builds a mail with zero currencies and no "rewards" key; a caller that wants rewards adds
    // them afterwards.
    static Json Mail(const std::string& id, bool read, bool deleted, bool claimed) {
        return {{"id", id},
                {"type", "system"},
                {"title", "Title of " + id},
                {"message", "Text of " + id},
                {"created_at", 1700000000},
                {"expire_at", 0},
                {"is_read", read},
                {"is_deleted", deleted},
                {"is_claimed", claimed},
                {"nGammaFree", 0},
                {"nPhoton", 0}};
    }

    MailTestBackend() {
        Json rich = Mail("m-rich", false, false, false);
        rich["rewards"] = {
            {"items", {{{"itemID", "I_1"}, {"quantity", 2}}, {{"itemID", "I_2"}, {"quantity", 3}}}}};
        rich["nGammaFree"] = 50;
        mails = Json::array({Mail("m-deleted", true, true, true), rich, Mail("m-plain", true, false, false)});
    }

    // Serves the mail paths; false for any other.
    bool Serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        if (req.path.rfind("/mail", 0) != 0) return false;
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        // Checked before any path is handled, so a failing request changes no mail.
        if (failing) {
            res.status = 500;
            reply({{"statusCode", 500}, {"message", "the mailbox is closed"}});
            return true;
        }
        if (req.path == "/mail") {
            int unread = 0;
            for (auto& m : mails) unread += !m.value("is_read", false);
            reply({{"data", mails}, {"unreadCount", unread}});
            return true;
        }
        if (req.path == "/mail/claim-all-rewards") {
            Json granted = Mail("granted", true, false, true);
            Json items = Json::array();
            for (auto& m : mails) {
                // Claimed mails and mails without a reward map are passed over and keep their
                // flags. From the default list only m-rich counts, giving two items and 0 + 50 =
                // 50 in nGammaFree; m-plain stays unclaimed.
                if (m.value("is_claimed", false) || !m.contains("rewards")) continue;
                for (auto& item : m["rewards"].value("items", Json::array())) items.push_back(item);
                granted["nGammaFree"] = granted["nGammaFree"].get<int>() + m.value("nGammaFree", 0);
                m["is_claimed"] = true;
            }
            granted["rewards"] = {{"items", items}};
            reply(granted);
            return true;
        }
        if (req.path == "/mail/delete-claimed") {
            for (auto& m : mails)
                if (m.value("is_claimed", false)) m["is_deleted"] = true;
            // Answers with the whole list, including mails that were not deleted.
            reply(mails);
            return true;
        }
        // "/mail/<id>/<action>"
        auto slash = req.path.find('/', 6);
        if (slash == std::string::npos) return false;
        // The id starts after the six characters of "/mail/". For "/mail/m-rich/read" the slash is
        // at 12, so the id is the 6 characters from 6, "m-rich", and the action is "read".
        const std::string id = req.path.substr(6, slash - 6), action = req.path.substr(slash + 1);
        Json changed = Json::array();
        // An unknown id matches nothing and gets an empty array with a success status. An unknown
        // action returns the mail as it was.
        for (auto& m : mails) {
            if (m.value("id", "") != id) continue;
            if (action == "read") m["is_read"] = !answerUnread;
            if (action == "delete") m["is_deleted"] = true;
            if (action == "claim-rewards") m["is_claimed"] = true;
            // Copied after the flags are set, so the answer shows the new state. When the mail is
            // left out, the stored one has changed all the same.
            if (!leaveOutOfAnswers) changed.push_back(m);
        }
        reply(changed);
        return true;
    }

    std::mutex mutex;
    Json mails;
    bool failing = false;
    bool answerUnread = false;       // the read answer reports the mail unread
    bool leaveOutOfAnswers = false;  // answers lack the mail they changed
};

}  // namespace Quillmoor::testing
