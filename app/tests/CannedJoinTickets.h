#pragma once
// The backend's join-ticket redemption as the local roads and the mission
// bench answer it: a ticket "ticket-NAME" names the account NAME, any other
// is unknown. The caller checks the server's key first.

#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace Quillmoor::Testing {

// Answers a redemption and says true; any other path is left to the caller.
inline bool AnswerJoinTicket(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/game/s_join_ticket/", 0) != 0) return false;
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    const std::string ticket = body.is_object() && body.value("ticket", nlohmann::json()).is_string()
                                   ? body["ticket"].get<std::string>()
                                   : std::string();
    if (ticket.rfind("ticket-", 0) != 0) {
        res.status = 404;
        return true;
    }
    const std::string account = ticket.substr(7);
    res.set_content(
        nlohmann::json{{"address", account}, {"username", account}, {"display_name", account}}.dump(),
        "application/json");
    return true;
}

}  // namespace Quillmoor::Testing
