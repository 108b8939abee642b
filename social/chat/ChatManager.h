#pragma once
// The single client of the realtime chat service for the whole run: joins
// the public channel, sends and receives public and private lines, keeps
// the newest public lines for chat boxes built later, tells friends about
// presence, and carries the chat commands by which two clients settle friend
// requests, deletions, online states and game invitations (System envelopes
// sent as private lines). It talks to the rest of the game by hub events.
//
// Whoever a line claims to come from, it counts only as the sender the
// service names: an envelope naming anyone else is dropped.
//
// Main thread only. Kept across scene loads; one per device.

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/chat/ChatClient.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"
#include "social/chat/ChatMessageContext.h"

namespace Quillmoor {

namespace Attribute {
enum class EGameState : int32_t;
}

class ChatManager : public loom::Component, public loom::chat::IChatClientListener {
public:
    static constexpr const char* DEFAULT_CHANNEL_NAME = "Public123";
    static constexpr int32_t MAX_CACHED_MESSAGES = 100;
    // The longest room name an invitation may carry.
    static constexpr size_t MaxInvitationRoomName = 128;

    // Where the service is: $QUILLMOOR_CHAT_URL and $QUILLMOOR_CHAT_CA_FILE
    // unless the scene set them.
    loom::chat::ChatAppSettings chatAppSettings;
    bool _debug = false;

    static ChatManager* Instance();
    static void InitInstance();
    void Init(IMessageHub* hub);

    static loom::chat::ChatState ChatState();
    static bool CanChat();
    static FriendData GetClientData();

    static void RegisterPlayerChatBubble(const std::string& username,
                                         std::function<void(const std::string&)> callback);
    static void UnregisterPlayerChatBubble(const std::string& username);
    static void LoadPublicMessageHistory();
    void ParsePublicMessageHistory();
    void SetOnlineStatus(EOnlineStatus status);
    void DEV_PublishMatchmakingOpenRoomEvent(const std::string& roomName);

    void ConnectChat();
    void DisconnectChat();
    void OnCurrentGameSessionChanged(Attribute::EGameState gameState);
    void OnSendLineEvent(const SendLineEvent& e);

    // Decodes one received text and acts on it; `sender` is the user the
    // service names.
    void ParseChatMessage(const std::string& text, const std::string& sender);

    size_t PublicHistoryCount() const { return _publicMessageHistory.size(); }
    loom::chat::ChatClient* Client() const { return _chatClient.get(); }

    // The listener.
    void DebugReturn(loom::chat::DebugLevel level, const std::string& message) override;
    void OnDisconnected() override;
    void OnConnected() override;
    void OnChatStateChange(loom::chat::ChatState state) override;
    void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                       const std::vector<std::string>& messages) override;
    void OnPrivateMessage(const std::string& sender, const std::string& message,
                          const std::string& channelName) override;
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
    void OnUnsubscribed(const std::vector<std::string>& channels) override;
    void OnStatusUpdate(const std::string& user, int32_t status, bool gotMessage,
                        const std::string& message) override;
    void OnUserSubscribed(const std::string& channel, const std::string& user) override;
    void OnUserUnsubscribed(const std::string& channel, const std::string& user) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    // The envelope sent; empty when the client cannot chat.
    std::string SendCommand(const FriendData& to, std::string_view command, std::string content = {});
    void SendRespondFriendState(const std::string& username, const std::string& logPrefix);
    void HandleCommand(const ChatMessageContext& context, const std::string& rawText);
    bool IsValidInvitation(const GameInvitationMessage& invitation) const;

    static inline loom::DeviceSlot<ChatManager> _instance;
    std::unique_ptr<loom::chat::ChatClient> _chatClient;
    std::string _channelName;
    IMessageHub* messageHub = nullptr;
    TokenList _tokenList;
    std::deque<std::string> _publicMessageHistory;
    std::set<std::string> _forgedSenders;
    loom::SignalConnection _gameStateConnection = 0;
    bool _gameStateConnected = false;
};

}  // namespace Quillmoor
