/*
 * Connects a chat client to a service, either one hosted in the same process or one reached over
 * HTTPS, behind a common transport. Outgoing calls pass through Send to the transport, which keeps
 * them in order and repeats those refused for being too fast. Whatever the transport learns comes
 * back as an Incoming that the client merely queues. Service pumps the transport and then hands
 * the queue to the listener, so it must be called regularly for anything to arrive. Callbacks can
 * outlive the object they were made for, so they hold a weak token and test it before touching
 * that object.
 */
#include "platform/chat/ChatClient.h"

#include "platform/http/HttpClient.h"

namespace loom::chat {

const char* ToString(ChatState state) {
    switch (state) {
        case ChatState::Uninitialized:
            return "Uninitialized";
        case ChatState::ConnectingToFrontEnd:
            return "ConnectingToFrontEnd";
        case ChatState::ConnectedToFrontEnd:
            return "ConnectedToFrontEnd";
        case ChatState::Disconnecting:
            return "Disconnecting";
        case ChatState::Disconnected:
            return "Disconnected";
    }
    // Reached only when state holds none of the values listed above.
    return "Uninitialized";
}

InProcessChatNetwork& InProcessChatNetwork::Instance() {
    static InProcessChatNetwork network;
    return network;
}

void InProcessChatNetwork::Host(const std::string& name, std::shared_ptr<ChatService> service) {
    // Hosting under a name already in use replaces the earlier service for later lookups.
    // Transports made before keep the old one alive through their own shared pointer.
    services_[name] = std::move(service);
}

void InProcessChatNetwork::Remove(const std::string& name) {
    services_.erase(name);
}

std::shared_ptr<ChatService> InProcessChatNetwork::Find(const std::string& name) const {
    auto it = services_.find(name);
    // An unknown name gives null, which ChatClient::Connect turns into a false return.
    return it == services_.end() ? nullptr : it->second;
}

namespace {

http::Request MakeRequest(std::string url, http::Method method, std::string body = {}) {
    http::Request r;
    r.url = std::move(url);
    r.method = method;
    r.body = std::move(body);
    return r;
}

using Report = std::function<void(ChatClient::Incoming)>;
using Kind = ChatClient::Incoming::Kind;

// For outcomes that carry no data beyond their kind, which here are Refused and Lost.
ChatClient::Incoming Simple(Kind kind) {
    return {kind, {}, {}, {}};
}

// Runs a call against the service itself; the answer is the service's.
ChatError Apply(ChatService& s, const std::string& c, const std::string& op, const nlohmann::json& b) {
    // A missing key falls back to a default: an empty string or list, -1 for history, 0 for
    // status. A key holding the wrong type makes value() throw, so the bodies built by
    // ChatClient's methods must keep these names and types.
    auto text = [&](const char* k) { return b.value(k, std::string()); };
    auto users = [&] { return b.value("users", std::vector<std::string>()); };
    if (op == "subscribe") return s.Subscribe(c, text("channel"), b.value("history", -1));
    if (op == "unsubscribe") return s.Unsubscribe(c, text("channel"));
    if (op == "publish") return s.Publish(c, text("channel"), text("text"));
    if (op == "private") return s.SendPrivate(c, text("user"), text("text"));
    if (op == "friends/add") return s.AddFriends(c, users());
    if (op == "friends/remove") return s.RemoveFriends(c, users());
    if (op == "status") return s.SetStatus(c, b.value("status", 0));
    // An unknown operation is an ordinary failed call: Flush reports it and the connection stays
    // up.
    return ChatError::BadRequest;
}

class InProcessTransport final : public ChatTransport {
public:
    InProcessTransport(std::shared_ptr<ChatService> service, Report report)
        : service_(std::move(service)), report_(std::move(report)) {}
    ~InProcessTransport() override { Close(); }

    void Connect(const std::string& token) override {
        auto connection = service_->Connect(token);
        // connection_ stays empty after a refusal, which turns later calls to Call, Pump and Close
        // into no-ops.
        if (!connection) return report_(Simple(Kind::Refused));
        connection_ = connection->id;
        // The service has answered already, but the report is only queued by the client, so the
        // listener hears of it in the next Service.
        report_({Kind::Connected, connection->user, {}, {}});
    }
    void Call(const std::string& op, nlohmann::json body) override {
        if (connection_.empty()) return;
        queue_.emplace_back(op, std::move(body));
        // Tried at once, so a call below the rate limit reaches the service without waiting for
        // the next Pump.
        Flush();
    }
    void Pump() override {
        if (connection_.empty()) return;
        Flush();
        // Flush may have found the connection gone and reported it; polling with the emptied id
        // must not follow.
        if (connection_.empty()) return;
        // A zero wait keeps the caller's frame from blocking when there are no events.
        auto events = service_->Poll(connection_, std::chrono::milliseconds(0));
        if (!events) return Lost();
        for (auto& e : *events) report_({Kind::Event, {}, std::move(e), {}});
    }
    void Close() override {
        if (connection_.empty()) return;
        service_->Disconnect(connection_);
        connection_.clear();
    }

private:
    // In order; a line above the rate limit waits for a later frame.
    void Flush() {
        while (!queue_.empty() && !connection_.empty()) {
            // Both names refer into the front element, so a failure has to be reported before
            // pop_front destroys it.
            const auto& [op, body] = queue_.front();
            ChatError e = Apply(*service_, connection_, op, body);
            // The call stays at the front and holds back those behind it. With A and B queued and
            // A too fast, both wait, and the next Pump or Call tries A first.
            if (e == ChatError::TooFast) return;
            if (e == ChatError::NotConnected) return Lost();
            if (e != ChatError::None) report_({Kind::CallFailed, {}, {}, op + ": " + ToString(e)});
            queue_.pop_front();
        }
    }
    void Lost() {
        // With the id cleared, a later Close does not ask the service to disconnect a connection
        // it no longer knows.
        connection_.clear();
        queue_.clear();
        report_(Simple(Kind::Lost));
    }
    std::shared_ptr<ChatService> service_;
    Report report_;
    std::string connection_;
    std::deque<std::pair<std::string, nlohmann::json>> queue_;
};

class HttpsTransport final : public ChatTransport {
public:
    HttpsTransport(std::string baseUrl, const std::string& caFile, Report report)
        : base_(std::move(baseUrl)), report_(std::move(report)) {
        http_.SetCaFile(caFile);
    }
    ~HttpsTransport() override { Close(); }

    void Connect(const std::string& token) override {
        http::Request request = MakeRequest(base_ + "/connect", http::Method::Post, "{}");
        request.SetHeader("Authorization", token);
        request.SetHeader("Content-Type", "application/json");
        std::weak_ptr<bool> alive = alive_;
        http_.Send(std::move(request), [this, alive](http::Result result) {
            // The token is tested first because closed_ is a member and may only be read while the
            // transport exists.
            if (alive.expired() || closed_) return;
            // No response at all counts as a lost connection, whereas an answer other than 200 or
            // a malformed body counts as a refused login. The client turns the two into different
            // disconnect causes.
            if (!result.response) return report_(Simple(Kind::Lost));
            if (result.response->statusCode != 200) return report_(Simple(Kind::Refused));
            // With exceptions switched off, invalid JSON gives a discarded value. It is not an
            // object, so the check below refuses it.
            auto j = nlohmann::json::parse(result.response->body, nullptr, false);
            if (!j.is_object() || !j.contains("connection") || !j["connection"].is_string() ||
                !j.contains("user") || !j["user"].is_string()) {
                return report_(Simple(Kind::Refused));
            }
            connection_ = j["connection"].get<std::string>();
            report_({Kind::Connected, j["user"].get<std::string>(), {}, {}});
            // Calls queued while connecting were held back for lack of a connection id; the first
            // of them can go now.
            SendNext();
        });
    }
    void Call(const std::string& op, nlohmann::json body) override {
        queue_.emplace_back(op, std::move(body));
        SendNext();
    }
    void Pump() override {
        // Gets the queue moving again after a rate-limit pause, when no reply is pending that
        // would call SendNext.
        if (!sending_ && !queue_.empty() && std::chrono::steady_clock::now() >= retryAt_) SendNext();
        // One event request is open at a time; the next starts from a later Pump, once the
        // callback has cleared polling_.
        if (connection_.empty() || closed_ || polling_) return;
        polling_ = true;
        http::Request request = MakeRequest(base_ + "/events", http::Method::Get);
        request.SetHeader("Chat-Connection", connection_);
        request.timeout = std::chrono::milliseconds(35'000);
        std::weak_ptr<bool> alive = alive_;
        http_.Send(std::move(request), [this, alive](http::Result result) {
            if (alive.expired()) return;
            // Cleared before any of the returns below, otherwise one timeout or error status would
            // stop the polling for good.
            polling_ = false;
            if (closed_) return;
            if (result.state == http::RequestState::TimedOut) return;  // asked again at the next frame
            // Only a missing response or a 401 ends the connection. Any other status except 200 is
            // passed over, and the next Pump asks again.
            if (!result.response || result.response->statusCode == 401) return Lost();
            if (result.response->statusCode != 200) return;
            auto j = nlohmann::json::parse(result.response->body, nullptr, false);
            if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) return;
            for (const auto& e : j["events"]) {
                // Each event is decoded on its own, so a malformed one is reported as a failed
                // call and the rest of the batch still arrives.
                try {
                    report_({Kind::Event, {}, EventFromJson(e), {}});
                } catch (const std::exception& ex) {
                    report_({Kind::CallFailed, {}, {}, std::string("events: ") + ex.what()});
                }
            }
        });
    }
    void Close() override {
        if (closed_) return;
        // Set before anything else, so callbacks still pending see it and neither report nor send.
        closed_ = true;
        queue_.clear();
        if (connection_.empty()) return;
        http::Request request = MakeRequest(base_ + "/disconnect", http::Method::Post, "{}");
        request.SetHeader("Chat-Connection", connection_);
        // The callback captures nothing, so it does not matter whether the transport still exists
        // when the answer comes.
        http_.Send(std::move(request), [](http::Result) {});
        connection_.clear();
    }

private:
    void Lost() {
        // Marks the transport closed as well, so a later Close returns at once and sends no
        // disconnect request.
        closed_ = true;
        connection_.clear();
        queue_.clear();
        report_(Simple(Kind::Lost));
    }
    // One call at a time, in the order made.
    void SendNext() {
        if (sending_ || queue_.empty() || connection_.empty() || closed_) return;
        if (std::chrono::steady_clock::now() < retryAt_) return;
        // A copy, not a reference: the element is popped on the next line, and the callback needs
        // the operation and body if the call has to go back into the queue.
        auto [op, body] = queue_.front();
        queue_.pop_front();
        sending_ = true;
        // The operation name doubles as the path, so "friends/add" is posted to "/friends/add"
        // under the base address.
        http::Request request = MakeRequest(base_ + "/" + op, http::Method::Post, body.dump());
        request.SetHeader("Chat-Connection", connection_);
        request.SetHeader("Content-Type", "application/json");
        std::weak_ptr<bool> alive = alive_;
        http_.Send(std::move(request), [this, alive, op = op, body = body](http::Result result) {
            if (alive.expired()) return;
            // Has to be cleared before SendNext at the end of this callback, which does nothing
            // while a call is in flight.
            sending_ = false;
            if (closed_) return;
            if (result.response && result.response->statusCode == 429) {
                // Above the service's rate: the same call again shortly, still first.
                queue_.emplace_front(op, body);
                // If A is refused while B waits, the queue is A, B again. SendNext sends nothing
                // for 100 ms, even when a new call is made, and Pump then resumes with A.
                retryAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
                return;
            }
            if (!result.response) {
                // A call without a response is reported and dropped, not repeated, and the queue
                // goes on with the next one.
                report_({Kind::CallFailed, {}, {}, op + ": " + http::ToString(result.state)});
            } else if (result.response->statusCode == 401) {
                return Lost();
            } else if (result.response->statusCode != 200) {
                report_(
                    {Kind::CallFailed, {}, {}, op + ": HTTP " + std::to_string(result.response->statusCode)});
            }
            // Each finished call starts the next, so a queue drains without waiting for Pump.
            SendNext();
        });
    }

    std::string base_;
    Report report_;
    http::Client http_;
    std::string connection_;
    std::deque<std::pair<std::string, nlohmann::json>> queue_;
    bool sending_ = false, polling_ = false, closed_ = false;
    std::chrono::steady_clock::time_point retryAt_{};
    // Declared last and therefore destroyed first: a callback that runs while http_ is being
    // destroyed already finds the token expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

ChatClient::ChatClient(IChatClientListener& listener, ConnectionProtocol protocol)
    : listener_(listener), protocol_(protocol) {}

ChatClient::~ChatClient() {
    if (transport_) transport_->Close();
}

bool ChatClient::Connect(const ChatAppSettings& settings) {
    // The previous session goes first, with its undelivered reports and channels, so nothing of it
    // can turn up in the new one.
    if (transport_) transport_->Close();
    transport_.reset();
    incoming_.clear();
    channels_.clear();
    std::weak_ptr<bool> alive = alive_;
    Report report = [this, alive](Incoming incoming) {
        if (!alive.expired()) Receive(std::move(incoming));
    };
    const std::string inProcess = "inprocess://";
    if (settings.Server.rfind(inProcess, 0) == 0) {
        auto service = InProcessChatNetwork::Instance().Find(settings.Server.substr(inProcess.size()));
        if (!service) return false;
        transport_ = std::make_unique<InProcessTransport>(std::move(service), std::move(report));
    } else if (settings.Server.rfind("https://", 0) == 0) {
        // The token crosses this link, so it is never plain HTTP.
        std::string base = settings.Server;
        while (!base.empty() && base.back() == '/') base.pop_back();
        // Trailing slashes are gone by now, because the transport appends paths that begin with
        // one, such as "/connect".
        transport_ = std::make_unique<HttpsTransport>(std::move(base), settings.CaFile, std::move(report));
    } else {
        return false;
    }
    cause_ = ChatDisconnectCause::None;
    // Announced before the transport connects, so the listener sees the connecting state ahead of
    // any outcome.
    SetState(ChatState::ConnectingToFrontEnd);
    transport_->Connect(AuthValues.Token);
    // True means only that the attempt has begun. Success, refusal or loss is delivered later by
    // Service.
    return true;
}

void ChatClient::Disconnect(ChatDisconnectCause cause) {
    if (!transport_) return;
    SetState(ChatState::Disconnecting);
    transport_->Close();
    transport_.reset();
    incoming_.clear();
    channels_.clear();
    // Set before the final state change, so a listener reacting to Disconnected finds the new
    // cause in place.
    cause_ = cause;
    SetState(ChatState::Disconnected);
}

void ChatClient::SetState(ChatState state) {
    // A repeated state is not announced twice.
    if (state_ == state) return;
    state_ = state;
    listener_.OnChatStateChange(state);
}

void ChatClient::Receive(Incoming incoming) {
    // No listener is called from here. Transports report in the middle of their own work, and a
    // listener that disconnected at that point would destroy the transport under its feet.
    incoming_.push_back(std::move(incoming));
}

void ChatClient::Service() {
    std::weak_ptr<bool> alive = alive_;
    // The pump is over before the loop below makes its first listener call, so a listener may
    // disconnect or reconnect from a callback.
    if (transport_) transport_->Pump();
    // A callback may drop this client (the owner does on a disconnect).
    while (!alive.expired() && !incoming_.empty()) {
        // Moved out before the callbacks run, because a listener that calls Disconnect or Connect
        // clears the queue this came from.
        Incoming in = std::move(incoming_.front());
        incoming_.pop_front();
        switch (in.kind) {
            case Incoming::Kind::Connected:
                AuthValues.UserId = in.user;
                SetState(ChatState::ConnectedToFrontEnd);
                // The state callback just above may already have destroyed the client, so the
                // token is tested again before listener_ is used.
                if (!alive.expired()) listener_.OnConnected();
                break;
            case Incoming::Kind::Refused:
            case Incoming::Kind::Lost:
                // Cause, transport, queue and channels are all settled before the listener hears
                // of the loss, so it can call Connect from the callback.
                cause_ = in.kind == Incoming::Kind::Refused ? ChatDisconnectCause::LoginRefused
                                                            : ChatDisconnectCause::ServerDisconnect;
                transport_.reset();
                incoming_.clear();
                channels_.clear();
                SetState(ChatState::Disconnected);
                if (!alive.expired()) listener_.OnDisconnected();
                // Leaves at once: the queue was emptied above, and the client itself may be gone.
                return;
            case Incoming::Kind::CallFailed:
                listener_.DebugReturn(DebugLevel::Warning, "Chat call failed: " + in.what);
                break;
            case Incoming::Kind::Event: {
                ChatEvent& e = in.event;
                switch (e.kind) {
                    case ChatEvent::Kind::Subscribed:
                        // The count starts at 0, also when the channel was subscribed before.
                        // Batches of 2 and then 3 messages bring it to 5.
                        channels_[e.channel] = ChatChannel{e.channel, 0};
                        listener_.OnSubscribed({e.channel}, {true});
                        break;
                    case ChatEvent::Kind::Unsubscribed:
                        channels_.erase(e.channel);
                        listener_.OnUnsubscribed({e.channel});
                        break;
                    case ChatEvent::Kind::Messages:
                        // Messages for a channel that is not in the map still reach the listener;
                        // they are just not counted.
                        if (auto it = channels_.find(e.channel); it != channels_.end()) {
                            it->second.MessageCount += e.messages.size();
                        }
                        listener_.OnGetMessages(e.channel, e.senders, e.messages);
                        break;
                    case ChatEvent::Kind::PrivateMessage:
                        listener_.OnPrivateMessage(e.sender, e.message, e.channel);
                        break;
                    case ChatEvent::Kind::StatusUpdate:
                        listener_.OnStatusUpdate(e.user, e.status, false, "");
                        break;
                }
                break;
            }
        }
    }
}

bool ChatClient::Send(const std::string& op, nlohmann::json body) {
    // False means the call was not passed on at all. True means the transport took it; if the
    // service then rejects it, that arrives through DebugReturn.
    if (!transport_ || !CanChat()) return false;
    transport_->Call(op, std::move(body));
    return true;
}

bool ChatClient::Subscribe(const std::string& channel, int32_t, int32_t historyLength) {
    // The keys here and in the methods below must match the ones Apply reads, since a misspelt key
    // would silently become a default there.
    return Send("subscribe", {{"channel", channel}, {"history", historyLength}});
}
bool ChatClient::Unsubscribe(const std::string& channel) {
    return Send("unsubscribe", {{"channel", channel}});
}
bool ChatClient::PublishMessage(const std::string& channel, const std::string& message) {
    return Send("publish", {{"channel", channel}, {"text", message}});
}
bool ChatClient::SendPrivateMessage(const std::string& user, const std::string& message) {
    return Send("private", {{"user", user}, {"text", message}});
}
bool ChatClient::AddFriends(const std::vector<std::string>& users) {
    return Send("friends/add", {{"users", users}});
}
bool ChatClient::RemoveFriends(const std::vector<std::string>& users) {
    return Send("friends/remove", {{"users", users}});
}
bool ChatClient::SetOnlineStatus(int32_t status) {
    return Send("status", {{"status", status}});
}

bool ChatClient::TryGetChannel(const std::string& name, ChatChannel& channel) const {
    auto it = channels_.find(name);
    if (it == channels_.end()) return false;
    // The caller gets a snapshot that later messages do not update. When the name is unknown,
    // channel is left as it was.
    channel = it->second;
    return true;
}

}  // namespace loom::chat
