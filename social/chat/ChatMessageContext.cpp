#include "social/chat/ChatMessageContext.h"

namespace Quillmoor {

namespace {
Json Parse(const std::string& text, const char* what) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw JsonReadError(std::string(what) + " is not a JSON object");
    return j;
}
std::string Text(const Json& j, const char* key, const char* what) {
    if (!j.contains(key) || j[key].is_null()) return {};
    if (!j[key].is_string()) throw JsonReadError(std::string(what) + "." + key + " is not a text");
    return j[key].get<std::string>();
}
int64_t Integer(const Json& j, const char* key, const char* what, int64_t fallback) {
    if (!j.contains(key) || j[key].is_null()) return fallback;
    if (!j[key].is_number_integer())
        throw JsonReadError(std::string(what) + "." + key + " is not an integer");
    return j[key].get<int64_t>();
}
bool Flag(const Json& j, const char* key, const char* what) {
    if (!j.contains(key) || j[key].is_null()) return false;
    if (!j[key].is_boolean()) throw JsonReadError(std::string(what) + "." + key + " is not a boolean");
    return j[key].get<bool>();
}
std::optional<std::string> OptionalText(const Json& j, const char* key, const char* what) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return Text(j, key, what);
}
}  // namespace

std::string ChatMessageContext::ToJson() const {
    Json j = Json::object();
    j["ChatType"] = static_cast<int32_t>(ChatType);
    j["SenderData"] = FriendDataToChatJson(SenderData);
    j["Timestamp"] = Timestamp;
    j["Content"] = Content;
    j["ChatCommand"] = ChatCommand;
    if (ReceiverData) j["ReceiverData"] = FriendDataToChatJson(*ReceiverData);
    j["Metadata"] = Metadata;
    return j.dump();
}

ChatMessageContext ChatMessageContext::FromJson(const std::string& text) {
    const char* what = "ChatMessageContext";
    Json j = Parse(text, what);
    ChatMessageContext c;
    const int64_t type = Integer(j, "ChatType", what, 0);
    if (type < INT32_MIN || type > INT32_MAX)
        throw JsonReadError("ChatMessageContext.ChatType is out of range");
    c.ChatType = static_cast<EChatType>(type);
    if (j.contains("SenderData")) c.SenderData = FriendDataFromChatJson(j["SenderData"]);
    c.Timestamp = Integer(j, "Timestamp", what, 0);
    c.Content = Text(j, "Content", what);
    c.ChatCommand = Text(j, "ChatCommand", what);
    if (j.contains("ReceiverData") && !j["ReceiverData"].is_null() &&
        !(j["ReceiverData"].is_object() && j["ReceiverData"].empty())) {
        c.ReceiverData = FriendDataFromChatJson(j["ReceiverData"]);
    }
    c.Metadata = Text(j, "Metadata", what);
    return c;
}

std::string GameInvitationMessage::ToJson() const {
    Json p = Json::object();
    auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(); };
    p["SessionId"] = opt(SessionProps.SessionId);
    p["RoomName"] = opt(SessionProps.RoomName);
    p["PlayerLimit"] = SessionProps.PlayerLimit;
    p["PlanetId"] = SessionProps.PlanetId;
    p["BiomeId"] = SessionProps.BiomeId;
    p["MissionId"] = opt(SessionProps.MissionId);
    p["InGame"] = SessionProps.InGame;
    p["QuestId"] = opt(SessionProps.QuestId);
    p["IsQuickMatch"] = SessionProps.IsQuickMatch;
    p["GameplayMode"] = static_cast<int32_t>(SessionProps.GameplayMode);
    Json j = Json::object();
    j["SessionProps"] = std::move(p);
    j["Region"] = Region;
    j["Channel"] = Channel;
    return j.dump();
}

GameInvitationMessage GameInvitationMessage::FromJson(const std::string& text) {
    const char* what = "GameInvitationMessage";
    Json j = Parse(text, what);
    GameInvitationMessage m;
    if (j.contains("SessionProps") && !j["SessionProps"].is_null()) {
        const Json& p = j["SessionProps"];
        if (!p.is_object()) throw JsonReadError("GameInvitationMessage.SessionProps is not an object");
        const char* props = "SessionProps";
        auto i32 = [&](const char* key, int32_t fallback) {
            const int64_t v = Integer(p, key, props, fallback);
            if (v < INT32_MIN || v > INT32_MAX)
                throw JsonReadError(std::string("SessionProps.") + key + " is out of range");
            return static_cast<int32_t>(v);
        };
        m.SessionProps.SessionId = OptionalText(p, "SessionId", props);
        m.SessionProps.RoomName = OptionalText(p, "RoomName", props);
        m.SessionProps.PlayerLimit = i32("PlayerLimit", 4);
        m.SessionProps.PlanetId = i32("PlanetId", 0);
        m.SessionProps.BiomeId = i32("BiomeId", 0);
        m.SessionProps.MissionId = OptionalText(p, "MissionId", props);
        m.SessionProps.InGame = Flag(p, "InGame", props);
        m.SessionProps.QuestId = OptionalText(p, "QuestId", props);
        m.SessionProps.IsQuickMatch = Flag(p, "IsQuickMatch", props);
        m.SessionProps.GameplayMode = static_cast<Attribute::EGameplayMode>(i32("GameplayMode", 0));
    }
    m.Region = Text(j, "Region", what);
    const int64_t channel = Integer(j, "Channel", what, 0);
    if (channel < INT32_MIN || channel > INT32_MAX)
        throw JsonReadError("GameInvitationMessage.Channel is out of range");
    m.Channel = static_cast<int32_t>(channel);
    return m;
}

}  // namespace Quillmoor
