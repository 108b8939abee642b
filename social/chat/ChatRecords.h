#pragma once
// The chat box's private conversations: one received line, one conversation
// per other player, and all conversations of an account as the device keeps
// them under "LocalMessage_Owner-" + user name. Public lines are not kept
// here (the chat client holds the newest in memory).
//
// Stored value: {"PrivateMessageDictionary": {<display name>: {"Sender",
// "Receiver", "LocalReceiveLines": [{"Context", "SendTime",
// "IsSuccessful"}]}}}, envelopes with "ChatType" and "Timestamp" as numbers,
// none as null. Conversations are keyed by the other player's display name,
// and saved values rely on it.
//
// Main thread only.

#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "platform/engine/EngineLocal.h"
#include "social/chat/ChatMessageContext.h"

namespace Quillmoor {

class ReceivedChatInfo {
public:
    ChatMessageContext Context;
    std::string SendTime;  // local "HH:mm" of the arrival
    // False for every line but a private one that reached its reader: one
    // from another player, or one of ours to a friend on line (or to nobody
    // named).
    bool IsSuccessful = false;

    ReceivedChatInfo() = default;
    ReceivedChatInfo(ChatMessageContext context, std::string sendTime);

    // The local clock as "HH:mm".
    static std::string NowText();
};

class ChatData {
public:
    Nullable<FriendData> Sender;
    Nullable<FriendData> Receiver;
    std::vector<ReceivedChatInfo> LocalReceiveLines;

    ChatData() = default;
    ChatData(FriendData sender, FriendData receiver)
        : Sender(std::move(sender)), Receiver(std::move(receiver)) {}

    // An empty line is never kept: a conversation opened from the friend list
    // starts without lines.
    void AddNewMessage(ReceivedChatInfo info);
};

class LocalMessages {
public:
    static constexpr const char* KeyPrefix = "LocalMessage_Owner-";

    // In the order the conversations began; keys are unique.
    std::vector<std::pair<std::string, ChatData>> PrivateMessageDictionary;

    ChatData* GetPrivateChatData(const std::string& targetName);
    // The key must be new; callers look it up first.
    void AddPrivateChatData(const std::string& target, ChatData chatData);

    // The other player of a private line, by display name: its receiver when
    // the local player sent it, else its sender.
    static std::string PartnerOf(const ChatMessageContext& context, const std::string& localDisplayName);
    // Files the line under its partner, opening the conversation when there
    // is none, and gives the partner; nothing (and the empty text) when the
    // line's sender and receiver are the same player.
    std::string AddPrivateLine(ReceivedChatInfo info, const std::string& localDisplayName);

    // The key of the signed-in account, or of the last one seen after a
    // logout.
    static std::string GetPlayerPrefsKey();

    // Keeps only the lines that reached their readers, then writes the
    // stored value.
    void Save();
    // The stored value of the current key; an empty value or one that cannot
    // be read gives no conversations (the latter logs why).
    static LocalMessages Load();

    std::string ToJson() const;
    // Throws JsonReadError when the text is no stored value.
    static LocalMessages FromJson(const std::string& text);

private:
    static inline loom::DeviceValue<std::string> _cachedUsername;
};

}  // namespace Quillmoor
