#pragma once
// The game's client of the realtime chat service. The owner creates it with a
// listener, connects with the application settings and calls Service() once
// a frame: every listener callback runs there, on the main thread, in the
// order the service told things. Calls made in between are queued and sent
// one after another by the transport (over HTTPS on the HTTP layer's
// transfer thread, or straight into an in-process service in tests), so a
// friend added before a line is sent is added first. A line the service
// refuses as too fast waits and goes again, still in order, so a burst (a
// state request to every friend) arrives whole, only later.
//
// The connection is opened with the backend access token: the service asks
// the backend whose it is and names the user in its answer (`UserId()`
// afterwards). The token is sent in that one request only and never logged.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chat/ChatService.h"

namespace loom::chat {

enum class DebugLevel { Off = 0, Error = 1, Warning = 2, Info = 3, All = 5 };

enum class ChatState {
    Uninitialized,
    ConnectingToFrontEnd,
    ConnectedToFrontEnd,
    Disconnecting,
    Disconnected,
};
const char* ToString(ChatState state);

enum class ChatDisconnectCause { None, ClientLogic, ServerDisconnect, LoginRefused, Unreachable };

enum class ConnectionProtocol { Udp, Https };

class IChatClientListener {
public:
    virtual ~IChatClientListener() = default;
    virtual void DebugReturn(DebugLevel level, const std::string& message) = 0;
    virtual void OnDisconnected() = 0;
    virtual void OnConnected() = 0;
    virtual void OnChatStateChange(ChatState state) = 0;
    virtual void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                               const std::vector<std::string>& messages) = 0;
    virtual void OnPrivateMessage(const std::string& sender, const std::string& message,
                                  const std::string& channelName) = 0;
    virtual void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) = 0;
    virtual void OnUnsubscribed(const std::vector<std::string>& channels) = 0;
    virtual void OnStatusUpdate(const std::string& user, int32_t status, bool gotMessage,
                                const std::string& message) = 0;
    virtual void OnUserSubscribed(const std::string& channel, const std::string& user) = 0;
    virtual void OnUserUnsubscribed(const std::string& channel, const std::string& user) = 0;
};

// Services in this process, reachable by name: the tests' stand-in for a
// network, as the session runners have theirs.
class InProcessChatNetwork {
public:
    static InProcessChatNetwork& Instance();
    void Host(const std::string& name, std::shared_ptr<ChatService> service);
    void Remove(const std::string& name);
    std::shared_ptr<ChatService> Find(const std::string& name) const;

private:
    std::map<std::string, std::shared_ptr<ChatService>> services_;
};

// Where the service is: "https://host:port" over HTTPS, trusting `CaFile`
// (empty: the system's authorities), or "inprocess://<name>" for a service
// hosted by `InProcessChatNetwork`.
struct ChatAppSettings {
    std::string Server;
    std::string CaFile;
};

struct AuthenticationValues {
    std::string UserId;  // the name the client expects; the service's answer replaces it
    std::string Token;   // the backend access token
};

struct ChatChannel {
    std::string Name;
    size_t MessageCount = 0;
};

class ChatTransport;

class ChatClient {
public:
    ChatClient(IChatClientListener& listener, ConnectionProtocol protocol);
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    bool UseBackgroundWorkerForSending = false;
    AuthenticationValues AuthValues;

    // False when the settings name no reachable kind of service.
    bool Connect(const ChatAppSettings& settings);
    void Service();
    void Disconnect(ChatDisconnectCause cause = ChatDisconnectCause::ClientLogic);

    bool Subscribe(const std::string& channel, int32_t lastMsgId = 0, int32_t historyLength = -1);
    bool Unsubscribe(const std::string& channel);
    bool PublishMessage(const std::string& channel, const std::string& message);
    bool SendPrivateMessage(const std::string& user, const std::string& message);
    bool AddFriends(const std::vector<std::string>& users);
    bool RemoveFriends(const std::vector<std::string>& users);
    bool SetOnlineStatus(int32_t status);

    bool TryGetChannel(const std::string& name, ChatChannel& channel) const;
    bool CanChat() const { return state_ == ChatState::ConnectedToFrontEnd; }
    ChatState State() const { return state_; }
    ChatDisconnectCause DisconnectedCause() const { return cause_; }
    const std::string& UserId() const { return AuthValues.UserId; }

    // Transports report here (main thread).
    struct Incoming {
        enum class Kind { Connected, Refused, Lost, Event, CallFailed };
        Kind kind;
        std::string user;  // Connected
        ChatEvent event;   // Event
        std::string what;  // CallFailed: the operation and the status, never the text
    };
    void Receive(Incoming incoming);

private:
    void SetState(ChatState state);
    bool Send(const std::string& op, nlohmann::json body);

    IChatClientListener& listener_;
    ConnectionProtocol protocol_;
    ChatState state_ = ChatState::Uninitialized;
    ChatDisconnectCause cause_ = ChatDisconnectCause::None;
    std::unique_ptr<ChatTransport> transport_;
    std::deque<Incoming> incoming_;
    std::map<std::string, ChatChannel> channels_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What a transport does for the client; the client's own calls only.
class ChatTransport {
public:
    virtual ~ChatTransport() = default;
    virtual void Connect(const std::string& token) = 0;
    virtual void Call(const std::string& op, nlohmann::json body) = 0;
    // Lets the transport fetch events (in-process: now; HTTPS: keeps its
    // long poll running).
    virtual void Pump() = 0;
    virtual void Close() = 0;
};

}  // namespace loom::chat
