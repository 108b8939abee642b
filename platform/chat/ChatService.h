#pragma once
// The realtime chat service: public channels that keep their newest lines,
// private lines between users, and presence. It knows users only through the
// login check it is given: a connection is opened with a backend access token
// and bound to the user the check names, and every line it relays carries
// that user as its sender, never a name the client chose.
//
// Every line also goes back to its sender (all of the sender's connections),
// so a client shows its own lines when they come back. A connection that has
// not been heard from (no call, no poll) for `silentAfter` is closed and its
// user goes offline for the friends who watch it.
//
// Thread-safe: the HTTPS front end calls it from its worker threads, the
// in-process network from the main thread of each device.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace loom::chat {

// What a connection is told, in the order it happened.
struct ChatEvent {
    enum class Kind { Subscribed, Unsubscribed, Messages, PrivateMessage, StatusUpdate };
    Kind kind = Kind::Messages;
    std::string channel;               // Subscribed, Unsubscribed, Messages, PrivateMessage
    std::vector<std::string> senders;  // Messages: one per line
    std::vector<std::string> messages;
    std::string sender;   // PrivateMessage
    std::string message;  // PrivateMessage
    std::string user;     // StatusUpdate
    int32_t status = 0;   // StatusUpdate

    bool operator==(const ChatEvent&) const = default;

    static ChatEvent Joined(std::string channel);
    static ChatEvent Left(std::string channel);
    static ChatEvent Lines(std::string channel, std::vector<std::string> senders,
                           std::vector<std::string> messages);
    static ChatEvent Private(std::string channel, std::string sender, std::string message);
    static ChatEvent Status(std::string user, int32_t status);
};

nlohmann::json ToJson(const ChatEvent& event);
// Throws std::invalid_argument on a malformed event.
ChatEvent EventFromJson(const nlohmann::json& json);

enum class ChatError {
    None,
    NotConnected,    // unknown or closed connection
    LineTooLong,     // above `maxLineBytes`
    TooFast,         // above `linesPerSecond`
    TooManyFriends,  // the friend list would pass `maxFriends`
    NotSubscribed,   // publishing to a channel the connection did not join
    BadRequest,      // an empty channel or user name
};
const char* ToString(ChatError error);

struct ChatLimits {
    size_t maxLineBytes = 32 * 1024;
    int linesPerSecond = 10;
    size_t maxFriends = 500;
    size_t channelHistory = 100;
    std::chrono::milliseconds silentAfter{60'000};
};

// What the service carried, for its operator's figures.
struct ChatServiceStats {
    size_t connections = 0;
    uint64_t lines = 0;          // channel and private lines taken
    uint64_t linesRefused = 0;   // too long or too fast
    uint64_t loginsRefused = 0;  // tokens the login check did not take
};

// The presence status of a user without a live connection.
inline constexpr int32_t kStatusOffline = 0;

class ChatService {
public:
    using Clock = std::chrono::steady_clock;
    // The user a token belongs to, or none when the backend refuses it.
    using LoginCheck = std::function<std::optional<std::string>(const std::string& token)>;
    using Now = std::function<Clock::time_point()>;

    explicit ChatService(LoginCheck check, ChatLimits limits = {}, Now now = {});
    ~ChatService();
    ChatService(const ChatService&) = delete;
    ChatService& operator=(const ChatService&) = delete;

    struct Connection {
        std::string id;  // a secret of the connection: whoever holds it speaks as `user`
        std::string user;
    };
    // None when the check refuses the token (or it is empty).
    std::optional<Connection> Connect(const std::string& token);
    void Disconnect(const std::string& connection);

    // Joins a channel; the connection is told Subscribed, then the kept
    // lines (all with a negative `historyLength`, else at most that many of
    // the newest) as one Messages event when there are any.
    ChatError Subscribe(const std::string& connection, const std::string& channel, int32_t historyLength);
    ChatError Unsubscribe(const std::string& connection, const std::string& channel);
    ChatError Publish(const std::string& connection, const std::string& channel, const std::string& text);
    ChatError SendPrivate(const std::string& connection, const std::string& user, const std::string& text);
    // Users whose presence the connection is told about; an added user that
    // is not offline is reported at once.
    ChatError AddFriends(const std::string& connection, const std::vector<std::string>& users);
    ChatError RemoveFriends(const std::string& connection, const std::vector<std::string>& users);
    ChatError SetStatus(const std::string& connection, int32_t status);

    // The connection's events, waiting up to `wait` for the first when none is
    // queued. None once the connection is closed (or never was).
    std::optional<std::vector<ChatEvent>> Poll(const std::string& connection, std::chrono::milliseconds wait);

    // Closes the connections silent for longer than `silentAfter`; every
    // call does it too.
    void CloseSilent();
    // Wakes every waiting poll with an empty answer (shutting down).
    void WakeAll();

    size_t ConnectionCount() const;
    ChatServiceStats Stats() const;
    int32_t StatusOf(const std::string& user) const;
    const ChatLimits& limits() const { return limits_; }

private:
    struct Conn {
        std::string user;
        std::set<std::string> channels;
        std::set<std::string> friends;
        std::deque<ChatEvent> events;
        std::deque<Clock::time_point> recentLines;
        Clock::time_point lastHeard;
        int32_t status = kStatusOffline;
    };
    struct Line {
        std::string sender, text;
    };

    Conn* Find(const std::string& connection);
    ChatError CheckLine(Conn& conn, const std::string& text);
    void Queue(Conn& conn, ChatEvent event);
    void CloseSilentLocked();
    void Close(const std::string& connection);
    int32_t StatusLocked(const std::string& user) const;
    void AnnounceStatus(const std::string& user, int32_t before);

    LoginCheck check_;
    ChatLimits limits_;
    Now now_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t wakeAll_ = 0;
    std::map<std::string, Conn> conns_;
    std::map<std::string, std::deque<Line>> channels_;
    uint64_t lines_ = 0, linesRefused_ = 0, loginsRefused_ = 0;
};

}  // namespace loom::chat
