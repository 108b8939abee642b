#include "social/chat/ChatRecords.h"

#include "backend/player/UserRuntimeData.h"
#include "core/services/Logger.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/PlayerPrefs.h"
#include "social/friends/FriendListLogic.h"

namespace Quillmoor {

namespace {

using json_detail::Read;
using json_detail::ReadBool;
using json_detail::ReadInteger;
using json_detail::ReadText;
using json_detail::Write;

std::string LocalUsername() {
    auto* user = UserRuntimeData::Instance.get();
    if (!user) return {};
    const auto& profile = user->playerProfile.Profile();
    return profile && profile->username ? *profile->username : std::string();
}

// The envelope as the stored value holds it: texts never set are null.
Json ContextToJson(const ChatMessageContext& c) {
    auto text = [](const std::string& t) { return t.empty() ? Json() : Json(t); };
    Json sender;
    Write(sender, c.SenderData);
    Json j = Json::object();
    j["ChatType"] = static_cast<int32_t>(c.ChatType);
    j["SenderData"] = std::move(sender);
    j["Timestamp"] = c.Timestamp;
    j["Content"] = text(c.Content);
    j["ChatCommand"] = text(c.ChatCommand);
    Json receiver;
    if (c.ReceiverData) Write(receiver, *c.ReceiverData);
    j["ReceiverData"] = std::move(receiver);
    j["Metadata"] = text(c.Metadata);
    return j;
}

Nullable<FriendData> ReadFriend(const Json& j, const std::string& path) {
    if (j.is_null()) return std::nullopt;
    FriendData data;
    Read(j, data, path);
    return data;
}

ChatMessageContext ContextFromJson(const Json& j, const std::string& path) {
    if (!j.is_object()) throw JsonReadError(path + " is not an object");
    ChatMessageContext c;
    auto text = [&](const char* key) {
        return j.contains(key) && !j[key].is_null() ? ReadText(j[key], path + "." + key) : std::string();
    };
    if (j.contains("ChatType") && !j["ChatType"].is_null())
        c.ChatType = static_cast<EChatType>(ReadInteger(j["ChatType"], path + ".ChatType", 0, 2));
    if (j.contains("SenderData")) {
        if (auto s = ReadFriend(j["SenderData"], path + ".SenderData")) c.SenderData = std::move(*s);
    }
    if (j.contains("Timestamp") && !j["Timestamp"].is_null())
        c.Timestamp = ReadInteger(j["Timestamp"], path + ".Timestamp", INT64_MIN, INT64_MAX);
    c.Content = text("Content");
    c.ChatCommand = text("ChatCommand");
    if (j.contains("ReceiverData")) c.ReceiverData = ReadFriend(j["ReceiverData"], path + ".ReceiverData");
    c.Metadata = text("Metadata");
    return c;
}

}  // namespace

ReceivedChatInfo::ReceivedChatInfo(ChatMessageContext context, std::string sendTime)
    : Context(std::move(context)), SendTime(std::move(sendTime)) {
    if (Context.ChatType != EChatType::Private) return;
    if (Context.SenderData.username != LocalUsername()) {
        IsSuccessful = true;
        return;
    }
    const std::string receiver = Context.ReceiverData ? Context.ReceiverData->username : std::string();
    IsSuccessful = receiver.empty() || FriendListLogic::IsFriendOnline(receiver);
}

std::string ReceivedChatInfo::NowText() {
    return loom::DateTime::Now().ToString("HH:mm");
}

void ChatData::AddNewMessage(ReceivedChatInfo info) {
    if (info.Context.Content.empty()) return;
    LocalReceiveLines.push_back(std::move(info));
}

ChatData* LocalMessages::GetPrivateChatData(const std::string& targetName) {
    for (auto& [key, data] : PrivateMessageDictionary) {
        if (key == targetName) return &data;
    }
    return nullptr;
}

void LocalMessages::AddPrivateChatData(const std::string& target, ChatData chatData) {
    if (GetPrivateChatData(target)) {
        Logger::LogError("LocalMessages.AddPrivateChatData: a conversation with " + target +
                         " exists already");
        return;
    }
    PrivateMessageDictionary.emplace_back(target, std::move(chatData));
}

std::string LocalMessages::PartnerOf(const ChatMessageContext& context, const std::string& localDisplayName) {
    if (context.SenderData.display_name == localDisplayName)
        return context.ReceiverData ? context.ReceiverData->display_name : std::string();
    return context.SenderData.display_name;
}

std::string LocalMessages::AddPrivateLine(ReceivedChatInfo info, const std::string& localDisplayName) {
    const auto& c = info.Context;
    if (c.ReceiverData && *c.ReceiverData == c.SenderData) return {};
    std::string partner = PartnerOf(c, localDisplayName);
    if (ChatData* existing = GetPrivateChatData(partner)) {
        existing->AddNewMessage(std::move(info));
        return partner;
    }
    ChatData data(c.SenderData, c.ReceiverData.value_or(FriendData()));
    data.AddNewMessage(std::move(info));
    PrivateMessageDictionary.emplace_back(partner, std::move(data));
    return partner;
}

std::string LocalMessages::GetPlayerPrefsKey() {
    std::string name = LocalUsername();
    if (!name.empty()) _cachedUsername = name;
    return std::string(KeyPrefix) + _cachedUsername.Get();
}

void LocalMessages::Save() {
    for (auto& [key, data] : PrivateMessageDictionary) {
        std::erase_if(data.LocalReceiveLines, [](const ReceivedChatInfo& l) { return !l.IsSuccessful; });
    }
    loom::PlayerPrefs::SetString(GetPlayerPrefsKey(), ToJson());
}

LocalMessages LocalMessages::Load() {
    const std::string text = loom::PlayerPrefs::GetString(GetPlayerPrefsKey());
    if (text.empty()) return {};
    Logger::LogWarning("JSON: " + text);
    try {
        return FromJson(text);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("Unable to load local message: ") + e.what());
        return {};
    }
}

std::string LocalMessages::ToJson() const {
    Json conversations = Json::object();
    for (const auto& [key, data] : PrivateMessageDictionary) {
        Json chat = Json::object();
        Json sender, receiver;
        if (data.Sender) Write(sender, *data.Sender);
        if (data.Receiver) Write(receiver, *data.Receiver);
        chat["Sender"] = std::move(sender);
        chat["Receiver"] = std::move(receiver);
        Json lines = Json::array();
        for (const auto& line : data.LocalReceiveLines) {
            Json l = Json::object();
            l["Context"] = ContextToJson(line.Context);
            l["SendTime"] = line.SendTime;
            l["IsSuccessful"] = line.IsSuccessful;
            lines.push_back(std::move(l));
        }
        chat["LocalReceiveLines"] = std::move(lines);
        conversations[key] = std::move(chat);
    }
    Json top = Json::object();
    top["PrivateMessageDictionary"] = std::move(conversations);
    return top.dump();
}

LocalMessages LocalMessages::FromJson(const std::string& text) {
    Json top = Json::parse(text, nullptr, false);
    if (top.is_discarded() || !top.is_object()) throw JsonReadError("the text is not a JSON object");
    LocalMessages out;
    if (!top.contains("PrivateMessageDictionary") || top["PrivateMessageDictionary"].is_null()) return out;
    const Json& all = top["PrivateMessageDictionary"];
    if (!all.is_object()) throw JsonReadError("PrivateMessageDictionary is not an object");
    for (const auto& [key, chat] : all.items()) {
        const std::string path = "PrivateMessageDictionary." + key;
        if (chat.is_null()) continue;
        if (!chat.is_object()) throw JsonReadError("" + path + " is not an object");
        ChatData data;
        if (chat.contains("Sender")) data.Sender = ReadFriend(chat["Sender"], path + ".Sender");
        if (chat.contains("Receiver")) data.Receiver = ReadFriend(chat["Receiver"], path + ".Receiver");
        if (chat.contains("LocalReceiveLines") && !chat["LocalReceiveLines"].is_null()) {
            const Json& lines = chat["LocalReceiveLines"];
            if (!lines.is_array()) throw JsonReadError("" + path + ".LocalReceiveLines is not a list");
            for (const auto& l : lines) {
                if (!l.is_object())
                    throw JsonReadError("" + path + ".LocalReceiveLines has a line that is no object");
                ReceivedChatInfo info;
                if (l.contains("Context") && !l["Context"].is_null())
                    info.Context = ContextFromJson(l["Context"], path + ".Context");
                if (l.contains("SendTime") && !l["SendTime"].is_null())
                    info.SendTime = ReadText(l["SendTime"], path + ".SendTime");
                if (l.contains("IsSuccessful") && !l["IsSuccessful"].is_null())
                    info.IsSuccessful = ReadBool(l["IsSuccessful"], path + ".IsSuccessful");
                data.LocalReceiveLines.push_back(std::move(info));
            }
        }
        if (!out.GetPrivateChatData(key)) out.PrivateMessageDictionary.emplace_back(key, std::move(data));
    }
    return out;
}

}  // namespace Quillmoor
