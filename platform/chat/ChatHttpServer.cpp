/*
 * Turns HTTPS requests into ChatService calls and their outcomes into status codes and JSON. Most
 * POST handlers share one wrapper, which parses the body, passes the Chat-Connection header on and
 * maps the resulting ChatError; connecting, disconnecting and polling have handlers of their own.
 * Chat state stays in the service, whose mutex orders the calls arriving from the worker threads.
 * Start() binds first and then runs a listening thread and a sweeper thread, which Stop() ends.
 * The login check at the end is a separate piece: a function for the service to run when a
 * connection is opened.
 */
#include "platform/chat/ChatHttpServer.h"

#include <httplib.h>

#include <atomic>

namespace loom::chat {

namespace {
constexpr const char* kConnectionHeader = "Chat-Connection";

void Answer(httplib::Response& res, int status, const nlohmann::json& body = nlohmann::json::object()) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The JSON object of a request body; none when it is not one.
std::optional<nlohmann::json> Body(const httplib::Request& req) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    // Arrays, numbers and strings are valid JSON but are refused too, since the handlers look
    // members up by name.
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// None covers both a missing key and a value of another type. An empty string passes here; the
// service decides whether it accepts one.
std::optional<std::string> Text(const nlohmann::json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
    return j[key].get<std::string>();
}

// One element that is not a string refuses the whole list, so a friends call is not carried out in
// part. An empty array gives an empty list, not none.
std::optional<std::vector<std::string>> Texts(const nlohmann::json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : j[key]) {
        if (!v.is_string()) return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new ChatError. The return after it serves values outside the enumerators.
int HttpStatusOf(ChatError error) {
    switch (error) {
        case ChatError::None:
            return 200;
        case ChatError::NotConnected:
            return 401;
        case ChatError::LineTooLong:
            return 413;
        case ChatError::TooFast:
            return 429;
        case ChatError::TooManyFriends:
            return 409;
        case ChatError::NotSubscribed:
            return 404;
        case ChatError::BadRequest:
            return 400;
    }
    return 400;
}

ChatHttpServer::ChatHttpServer(ChatService& service, Options options)
    : service_(service), options_(std::move(options)) {}

ChatHttpServer::~ChatHttpServer() {
    Stop();
}

std::string ChatHttpServer::baseUrl() const {
    return "https://" + options_.host + ":" + std::to_string(port_);
}

bool ChatHttpServer::Start() {
    auto server =
        std::make_unique<httplib::SSLServer>(options_.certificateFile.c_str(), options_.keyFile.c_str());
    if (!server->is_valid()) return false;
    const size_t threads = options_.workerThreads;
    // httplib takes ownership of the pool returned here. The pool has to be larger than the number
    // of clients polling at once, or other requests queue until a poll returns.
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    ChatService& service = service_;
    const auto pollWait = options_.pollWait;

    // Runs `call` for the request's connection and answers its outcome.
    auto withBody = [&service](auto call) {
        // The body is checked before the connection, so a malformed body gives 400 even when the
        // connection is unknown. A missing header reads as an empty string and is passed on as
        // that. `call` returns none when a member is missing or of the wrong type, before it has
        // touched the service.
        return [&service, call](const httplib::Request& req, httplib::Response& res) {
            const std::string connection = req.get_header_value(kConnectionHeader);
            auto body = Body(req);
            if (!body) return Answer(res, 400);
            std::optional<ChatError> outcome = call(service, connection, *body);
            if (!outcome) return Answer(res, 400);
            Answer(res, HttpStatusOf(*outcome));
        };
    };

    server->Post("/connect", [&service](const httplib::Request& req, httplib::Response& res) {
        // The header value reaches the login check unchanged, with any scheme prefix the client
        // wrote. The call holds this worker for as long as that check takes.
        auto connection = service.Connect(req.get_header_value("Authorization"));
        if (!connection) return Answer(res, 401);
        Answer(res, 200, {{"connection", connection->id}, {"user", connection->user}});
    });
    server->Post("/disconnect", [&service](const httplib::Request& req, httplib::Response& res) {
        // The service ignores an unknown or already closed connection, so repeating the call
        // answers 200 again.
        service.Disconnect(req.get_header_value(kConnectionHeader));
        Answer(res, 200);
    });
    server->Post("/subscribe", withBody([](ChatService& s, const std::string& c,
                                           const nlohmann::json& b) -> std::optional<ChatError> {
                     auto channel = Text(b, "channel");
                     // "history" is required: a negative number asks for all kept lines, 0 for
                     // none.
                     if (!channel || !b.contains("history") || !b["history"].is_number_integer())
                         return std::nullopt;
                     return s.Subscribe(c, *channel, b["history"].get<int32_t>());
                 }));
    server->Post("/unsubscribe", withBody([](ChatService& s, const std::string& c,
                                             const nlohmann::json& b) -> std::optional<ChatError> {
                     auto channel = Text(b, "channel");
                     if (!channel) return std::nullopt;
                     return s.Unsubscribe(c, *channel);
                 }));
    server->Post("/publish", withBody([](ChatService& s, const std::string& c,
                                         const nlohmann::json& b) -> std::optional<ChatError> {
                     auto channel = Text(b, "channel");
                     auto text = Text(b, "text");
                     if (!channel || !text) return std::nullopt;
                     return s.Publish(c, *channel, *text);
                 }));
    server->Post("/private", withBody([](ChatService& s, const std::string& c,
                                         const nlohmann::json& b) -> std::optional<ChatError> {
                     auto user = Text(b, "user");
                     auto text = Text(b, "text");
                     if (!user || !text) return std::nullopt;
                     return s.SendPrivate(c, *user, *text);
                 }));
    server->Post("/friends/add", withBody([](ChatService& s, const std::string& c,
                                             const nlohmann::json& b) -> std::optional<ChatError> {
                     auto users = Texts(b, "users");
                     if (!users) return std::nullopt;
                     return s.AddFriends(c, *users);
                 }));
    server->Post("/friends/remove", withBody([](ChatService& s, const std::string& c,
                                                const nlohmann::json& b) -> std::optional<ChatError> {
                     auto users = Texts(b, "users");
                     if (!users) return std::nullopt;
                     return s.RemoveFriends(c, *users);
                 }));
    server->Post("/status", withBody([](ChatService& s, const std::string& c,
                                        const nlohmann::json& b) -> std::optional<ChatError> {
                     if (!b.contains("status") || !b["status"].is_number_integer()) return std::nullopt;
                     return s.SetStatus(c, b["status"].get<int32_t>());
                 }));
    server->Get("/events", [&service, pollWait](const httplib::Request& req, httplib::Response& res) {
        auto events = service.Poll(req.get_header_value(kConnectionHeader), pollWait);
        // None means the connection is gone. A wait that ended without events gives 200 and an
        // empty list instead, so the client can tell "poll again" from "connect again".
        if (!events) return Answer(res, 401);
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : *events) list.push_back(ToJson(e));
        Answer(res, 200, {{"events", std::move(list)}});
    });

    // Both ways of binding end in one result: the port in use, or -1 on failure. With port 0 the
    // system picks one, so port_ is taken from this result and not from the options; with 8443 it
    // is 8443 or -1.
    int port = options_.port == 0 ? server->bind_to_any_port(options_.host)
                                  : (server->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port <= 0) return false;
    port_ = port;
    // server_ must be set before the thread starts, because the lambda reads it through `this`.
    // The socket is already bound, so port() and baseUrl() hold good values once Start() returns.
    server_ = std::move(server);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    auto stop = std::make_shared<std::atomic<bool>>(false);
    sweeperStop_ = stop;
    sweeper_ = std::thread([this, stop] {
        // Silent connections go offline even when nobody calls.
        while (!*stop) {
            service_.CloseSilent();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    return true;
}

void ChatHttpServer::Stop() {
    // Ends a second call, and one without a successful Start(), since server_ is set only after
    // binding.
    if (!server_) return;
    if (sweeperStop_) *sweeperStop_ = true;
    // Waiting polls are released before the listener stops: the listening thread finishes only
    // after its workers, which could otherwise delay the join by up to pollWait. The sweeper may
    // take one more 200 ms sleep to see its flag. server_ is reset last because the listening
    // thread uses it until it ends.
    service_.WakeAll();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    if (sweeper_.joinable()) sweeper_.join();
    server_.reset();
}

ChatService::LoginCheck BackendLoginCheck(std::string backendUrl, std::string caFile,
                                          std::chrono::milliseconds timeout) {
    // The returned function owns its settings and makes a client for each call, so logins checked
    // at the same time share no connection.
    return [backendUrl = std::move(backendUrl), caFile = std::move(caFile),
            timeout](const std::string& token) -> std::optional<std::string> {
        if (backendUrl.rfind("https://", 0) != 0) return std::nullopt;
        httplib::Client client(backendUrl);
        client.enable_server_certificate_verification(true);
        if (!caFile.empty()) client.set_ca_cert_path(caFile.c_str());
        // httplib takes whole seconds and the remaining microseconds: 2500 ms becomes 2 and
        // 500000. The limit applies to connecting and to reading separately, so a check can last
        // longer than `timeout` in total.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
        client.set_connection_timeout(seconds.count(), micros.count());
        client.set_read_timeout(seconds.count(), micros.count());
        // A redirect is not followed, so the token goes to the configured backend only; the 3xx
        // answer then counts as a refusal.
        client.set_follow_location(false);
        auto res = client.Get("/profile/game", {{"Authorization", token}});
        if (!res || res->status != 200) return std::nullopt;
        auto j = nlohmann::json::parse(res->body, nullptr, false);
        // A discarded parse result is not an object, so malformed JSON is turned away here as
        // well.
        if (!j.is_object() || !j.contains("username") || !j["username"].is_string()) return std::nullopt;
        std::string user = j["username"];
        if (user.empty()) return std::nullopt;
        return user;
    };
}

}  // namespace loom::chat
