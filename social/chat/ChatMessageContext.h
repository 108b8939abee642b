#pragma once
// The envelope of every chat line and chat command, and the hub events of
// the chat. On the wire an envelope is one JSON object of its fields in
// declaration order, enumerations as numbers, players as nested objects; a
// reader takes an absent receiver, a null one or an empty object as none.

#include <cstdint>
#include <optional>
#include <string>

#include "core/boot/SessionProps.h"
#include "core/hub/EventType.h"
#include "social/friends/FriendData.h"

namespace Quillmoor {

enum class EChatType : int32_t { System = 0, Public = 1, Private = 2 };

class ChatMessageContext {
public:
    EChatType ChatType = EChatType::Public;
    FriendData SenderData;
    int64_t Timestamp = 0;  // Unix seconds of the sender's clock
    std::string Content;
    std::string ChatCommand;
    std::optional<FriendData> ReceiverData;
    std::string Metadata;

    ChatMessageContext() = default;
    ChatMessageContext(EChatType type, FriendData sender, int64_t timestamp)
        : ChatType(type), SenderData(std::move(sender)), Timestamp(timestamp) {}

    ChatMessageContext& WithContent(std::string content) {
        Content = std::move(content);
        return *this;
    }
    ChatMessageContext& WithChatCommand(std::string command) {
        ChatCommand = std::move(command);
        return *this;
    }
    ChatMessageContext& WithReceiverData(FriendData receiver) {
        ReceiverData = std::move(receiver);
        return *this;
    }
    ChatMessageContext& WithMetadata(std::string metadata) {
        Metadata = std::move(metadata);
        return *this;
    }

    std::string ToJson() const;
    // Throws JsonReadError when the text is no envelope.
    static ChatMessageContext FromJson(const std::string& text);
};

// The payload of "gameInvitation".
class GameInvitationMessage {
public:
    Quillmoor::SessionProps SessionProps;
    std::string Region;
    int32_t Channel = 0;

    GameInvitationMessage() = default;
    GameInvitationMessage(Quillmoor::SessionProps props, std::string region, int32_t channel)
        : SessionProps(std::move(props)), Region(std::move(region)), Channel(channel) {}

    std::string ToJson() const;
    static GameInvitationMessage FromJson(const std::string& text);
};

struct ConnectChatEvent {
    QM_EVENT(ConnectChatEvent);
};
struct ConnectedChatEvent {
    QM_EVENT(ConnectedChatEvent);
};
struct DisconnectedChatEvent {
    QM_EVENT(DisconnectedChatEvent);
};
struct SendLineEvent {
    QM_EVENT(SendLineEvent);
    std::string inputLine;
};
struct ReceiveLineEvent {
    QM_EVENT(ReceiveLineEvent);
    ChatMessageContext Context;
};
struct AutoInputMessageEvent {
    QM_EVENT(AutoInputMessageEvent);
    std::string TargetUsername, TargetDisplayName, Message;
};
struct PrivateMessageEvent {
    QM_EVENT(PrivateMessageEvent);
    std::string Message;
    FriendData ReceiverFriendData;
};

}  // namespace Quillmoor
