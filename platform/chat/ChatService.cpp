/*
 * Keeps connections, channel history and statuses in memory and delivers chat as events queued per
 * connection. After Connect(), a call looks its connection up by id, changes state and appends
 * events to the queues of the connections concerned; Poll() waits until its queue has something
 * and empties it. One mutex guards this state and one condition variable wakes the pollers. The
 * entry points take the mutex, while Find, Queue, CheckLine, Close, AnnounceStatus and the methods
 * ending in Locked expect it to be held. A connection silent for too long is closed, which can
 * change the status its user's friends see.
 */
#include "platform/chat/ChatService.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Guid.h"

namespace loom::chat {

namespace {
// These names are the wire format. EventFromJson compares with the same strings, so a change here
// must be made there too.
const char* KindName(ChatEvent::Kind kind) {
    switch (kind) {
        case ChatEvent::Kind::Subscribed:
            return "subscribed";
        case ChatEvent::Kind::Unsubscribed:
            return "unsubscribed";
        case ChatEvent::Kind::Messages:
            return "messages";
        case ChatEvent::Kind::PrivateMessage:
            return "private";
        case ChatEvent::Kind::StatusUpdate:
            return "status";
    }
    return "messages";
}
}  // namespace

ChatEvent ChatEvent::Joined(std::string channel) {
    ChatEvent e;
    e.kind = Kind::Subscribed;
    e.channel = std::move(channel);
    return e;
}
ChatEvent ChatEvent::Left(std::string channel) {
    ChatEvent e = Joined(std::move(channel));
    e.kind = Kind::Unsubscribed;
    return e;
}
ChatEvent ChatEvent::Lines(std::string channel, std::vector<std::string> senders,
                           std::vector<std::string> messages) {
    ChatEvent e;
    e.kind = Kind::Messages;
    e.channel = std::move(channel);
    e.senders = std::move(senders);
    e.messages = std::move(messages);
    return e;
}
ChatEvent ChatEvent::Private(std::string channel, std::string sender, std::string message) {
    ChatEvent e;
    e.kind = Kind::PrivateMessage;
    e.channel = std::move(channel);
    e.sender = std::move(sender);
    e.message = std::move(message);
    return e;
}
ChatEvent ChatEvent::Status(std::string user, int32_t status) {
    ChatEvent e;
    e.kind = Kind::StatusUpdate;
    e.user = std::move(user);
    e.status = status;
    return e;
}

nlohmann::json ToJson(const ChatEvent& e) {
    // Only the members that the kind uses are written, and EventFromJson demands exactly these, so
    // a reader has to look at "kind" first.
    nlohmann::json j{{"kind", KindName(e.kind)}};
    switch (e.kind) {
        case ChatEvent::Kind::Subscribed:
        case ChatEvent::Kind::Unsubscribed:
            j["channel"] = e.channel;
            break;
        case ChatEvent::Kind::Messages:
            j["channel"] = e.channel;
            j["senders"] = e.senders;
            j["messages"] = e.messages;
            break;
        case ChatEvent::Kind::PrivateMessage:
            j["channel"] = e.channel;
            j["sender"] = e.sender;
            j["message"] = e.message;
            break;
        case ChatEvent::Kind::StatusUpdate:
            j["user"] = e.user;
            j["status"] = e.status;
            break;
    }
    return j;
}

ChatEvent EventFromJson(const nlohmann::json& j) {
    // Throws std::invalid_argument for a missing or mistyped member, so a caller gets a complete
    // event or none. Members the kind does not use are ignored.
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
        throw std::invalid_argument("chat event without a kind");
    }
    const std::string kind = j["kind"];
    ChatEvent e;
    auto text = [&](const char* key) {
        if (!j.contains(key) || !j[key].is_string())
            throw std::invalid_argument(std::string("chat event without ") + key);
        return j[key].get<std::string>();
    };
    auto texts = [&](const char* key) {
        if (!j.contains(key) || !j[key].is_array())
            throw std::invalid_argument(std::string("chat event without ") + key);
        std::vector<std::string> out;
        for (const auto& v : j[key]) {
            if (!v.is_string()) throw std::invalid_argument(std::string("chat event with a non-text ") + key);
            out.push_back(v.get<std::string>());
        }
        return out;
    };
    if (kind == "subscribed" || kind == "unsubscribed") {
        e.kind = kind == "subscribed" ? ChatEvent::Kind::Subscribed : ChatEvent::Kind::Unsubscribed;
        e.channel = text("channel");
    } else if (kind == "messages") {
        e.kind = ChatEvent::Kind::Messages;
        e.channel = text("channel");
        e.senders = texts("senders");
        e.messages = texts("messages");
        // The two lists are parallel: senders[i] wrote messages[i]. With 2 senders and 3 messages
        // the last line would have no author, so the event is refused.
        if (e.senders.size() != e.messages.size())
            throw std::invalid_argument("chat event with unpaired lines");
    } else if (kind == "private") {
        e.kind = ChatEvent::Kind::PrivateMessage;
        e.channel = text("channel");
        e.sender = text("sender");
        e.message = text("message");
    } else if (kind == "status") {
        e.kind = ChatEvent::Kind::StatusUpdate;
        e.user = text("user");
        if (!j.contains("status") || !j["status"].is_number_integer()) {
            throw std::invalid_argument("chat event without status");
        }
        e.status = j["status"].get<int32_t>();
    } else {
        throw std::invalid_argument("chat event of an unknown kind");
    }
    return e;
}

const char* ToString(ChatError error) {
    switch (error) {
        case ChatError::None:
            return "None";
        case ChatError::NotConnected:
            return "NotConnected";
        case ChatError::LineTooLong:
            return "LineTooLong";
        case ChatError::TooFast:
            return "TooFast";
        case ChatError::TooManyFriends:
            return "TooManyFriends";
        case ChatError::NotSubscribed:
            return "NotSubscribed";
        case ChatError::BadRequest:
            return "BadRequest";
    }
    return "BadRequest";
}

ChatService::ChatService(LoginCheck check, ChatLimits limits, Now now)
    : check_(std::move(check)),
      limits_(limits),
      now_(now ? std::move(now) : Now([] { return Clock::now(); })) {}

ChatService::~ChatService() {
    WakeAll();
}

std::optional<ChatService::Connection> ChatService::Connect(const std::string& token) {
    // Asked outside the lock: the check is a backend round trip.
    std::optional<std::string> user;
    // An empty token is refused without asking, and with no check set every login is refused.
    // Several threads can be in the check at once, so it must tolerate concurrent calls.
    if (!token.empty() && check_) user = check_(token);
    std::lock_guard lock(mutex_);
    if (!user || user->empty()) {
        ++loginsRefused_;
        return std::nullopt;
    }
    CloseSilentLocked();
    // The id is all that later calls present to prove who they are, so it is made of two GUIDs
    // joined, with the dashes removed.
    std::string id = Guid::NewGuid().ToString() + Guid::NewGuid().ToString();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    Conn conn;
    conn.user = *user;
    conn.lastHeard = now_();
    // The same user may connect again and gets a separate entry with its own channels, friends and
    // queue. Nothing is announced here; friends hear of a user when a status changes.
    conns_.emplace(id, std::move(conn));
    return Connection{id, *user};
}

void ChatService::Disconnect(const std::string& connection) {
    std::lock_guard lock(mutex_);
    Close(connection);
    // Close() itself wakes pollers only if it queues a status event. This makes sure that a poll
    // waiting on the closed connection notices and returns none.
    wake_.notify_all();
}

ChatService::Conn* ChatService::Find(const std::string& connection) {
    // Silent connections are dropped before the lookup, so a call that comes too late gets null
    // and cannot revive its connection. A successful lookup counts as a sign of life. The pointer
    // is valid only while the mutex stays held, since another thread could then close the
    // connection.
    CloseSilentLocked();
    auto it = conns_.find(connection);
    if (it == conns_.end()) return nullptr;
    it->second.lastHeard = now_();
    return &it->second;
}

void ChatService::Queue(Conn& conn, ChatEvent event) {
    conn.events.push_back(std::move(event));
    // All connections share one condition variable, so every poller is woken and checks its own
    // queue again; notify_one could wake the wrong one.
    wake_.notify_all();
}

ChatError ChatService::CheckLine(Conn& conn, const std::string& text) {
    // The limit counts bytes, not characters, so a line in UTF-8 may reach it with fewer letters.
    // A line refused here takes no place in the rate window.
    if (text.size() > limits_.maxLineBytes) {
        ++linesRefused_;
        return ChatError::LineTooLong;
    }
    const auto now = now_();
    // A sliding window of accepted lines, oldest first. With a limit of 2 and lines at 0.0 s and
    // 0.4 s, a line at 0.9 s is refused; at 1.0 s the first has left the window and a line passes.
    // Refused lines are not recorded, so retrying does not prolong the wait. Channel and private
    // lines of a connection share the window.
    while (!conn.recentLines.empty() && now - conn.recentLines.front() >= std::chrono::seconds(1)) {
        conn.recentLines.pop_front();
    }
    if (static_cast<int>(conn.recentLines.size()) >= limits_.linesPerSecond) {
        ++linesRefused_;
        return ChatError::TooFast;
    }
    conn.recentLines.push_back(now);
    ++lines_;
    return ChatError::None;
}

ChatError ChatService::Subscribe(const std::string& connection, const std::string& channel,
                                 int32_t historyLength) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    if (channel.empty()) return ChatError::BadRequest;
    conn->channels.insert(channel);
    // The join is queued before the history, and both under one lock, so no line published
    // meanwhile can be missed or delivered twice. Subscribing again is allowed and queues the join
    // and the history anew.
    Queue(*conn, ChatEvent::Joined(channel));
    const auto& kept = channels_[channel];
    // Negative asks for everything kept; a larger number than there is gives what there is. The
    // sign is tested first because the cast would turn -1 into a huge count.
    size_t count =
        historyLength < 0 ? kept.size() : std::min(kept.size(), static_cast<size_t>(historyLength));
    if (count == 0) return ChatError::None;
    ChatEvent history = ChatEvent::Lines(channel, {}, {});
    // Takes the newest lines but keeps them oldest first: with 5 kept and a count of 2, i runs
    // over 3 and 4.
    for (size_t i = kept.size() - count; i < kept.size(); ++i) {
        history.senders.push_back(kept[i].sender);
        history.messages.push_back(kept[i].text);
    }
    Queue(*conn, std::move(history));
    return ChatError::None;
}

ChatError ChatService::Unsubscribe(const std::string& connection, const std::string& channel) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    // Lines of the channel that are already queued stay there and reach the client before the Left
    // event.
    if (conn->channels.erase(channel) == 0) return ChatError::NotSubscribed;
    Queue(*conn, ChatEvent::Left(channel));
    return ChatError::None;
}

ChatError ChatService::Publish(const std::string& connection, const std::string& channel,
                               const std::string& text) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    if (!conn->channels.count(channel)) return ChatError::NotSubscribed;
    // Checked after the subscription, so a line to a channel not joined does not use up the
    // sender's rate.
    if (ChatError e = CheckLine(*conn, text); e != ChatError::None) return e;
    auto& kept = channels_[channel];
    kept.push_back({conn->user, text});
    while (kept.size() > limits_.channelHistory) kept.pop_front();
    const std::string sender = conn->user;
    // The sender's own connection is among the subscribers, so it gets its line back as an event,
    // in the same order as the others see it.
    for (auto& [id, other] : conns_) {
        if (!other.channels.count(channel)) continue;
        Queue(other, ChatEvent::Lines(channel, {sender}, {text}));
    }
    return ChatError::None;
}

ChatError ChatService::SendPrivate(const std::string& connection, const std::string& user,
                                   const std::string& text) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    if (user.empty()) return ChatError::BadRequest;
    if (ChatError e = CheckLine(*conn, text); e != ChatError::None) return e;
    const std::string sender = conn->user;
    // The name depends on the direction: a line from ann to bob has "ann:bob", the answer
    // "bob:ann".
    const std::string channel = sender + ":" + user;
    // Goes to each connection of both users, so the sender's other devices see the line too.
    // Nothing is stored: if the recipient has no connection, the call still returns None and only
    // the sender gets a copy.
    for (auto& [id, other] : conns_) {
        if (other.user != user && other.user != sender) continue;
        Queue(other, ChatEvent::Private(channel, sender, text));
    }
    return ChatError::None;
}

ChatError ChatService::AddFriends(const std::string& connection, const std::vector<std::string>& users) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    // The result is built on a copy first, so an empty name or too many friends leaves the list
    // unchanged. The set counts duplicates once: with {a, b} and a limit of 3, adding {b, c} gives
    // 3 and passes.
    std::set<std::string> after = conn->friends;
    for (const auto& u : users) {
        if (u.empty()) return ChatError::BadRequest;
        after.insert(u);
    }
    if (after.size() > limits_.maxFriends) return ChatError::TooManyFriends;
    for (const auto& u : users) {
        // Skips names that are already friends, including repeats within `users`, so their status
        // is not sent twice. An offline friend causes no event; the client hears nothing until
        // that changes.
        if (conn->friends.count(u)) continue;
        conn->friends.insert(u);
        if (int32_t status = StatusLocked(u); status != kStatusOffline) {
            Queue(*conn, ChatEvent::Status(u, status));
        }
    }
    return ChatError::None;
}

ChatError ChatService::RemoveFriends(const std::string& connection, const std::vector<std::string>& users) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    // Names that are not friends are ignored. Status events already queued for a removed friend
    // are still delivered.
    for (const auto& u : users) conn->friends.erase(u);
    return ChatError::None;
}

ChatError ChatService::SetStatus(const std::string& connection, int32_t status) {
    std::lock_guard lock(mutex_);
    Conn* conn = Find(connection);
    if (!conn) return ChatError::NotConnected;
    // The status must be read before the write, because AnnounceStatus compares the user's visible
    // status before and after. It covers all of the user's connections, so setting one may change
    // nothing that friends see.
    const int32_t before = StatusLocked(conn->user);
    conn->status = status;
    AnnounceStatus(conn->user, before);
    return ChatError::None;
}

std::optional<std::vector<ChatEvent>> ChatService::Poll(const std::string& connection,
                                                        std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Find's pointer is not kept, because the wait releases the mutex and the connection may be
    // closed meanwhile; it is looked up by id again afterwards. lastHeard is renewed on entry and
    // on return but not during the wait, so silentAfter must be longer than `wait`.
    if (!Find(connection)) return std::nullopt;
    const uint64_t wakeAll = wakeAll_;
    // Returns at once when events are already queued. Otherwise it ends on a new event, a closed
    // connection, a WakeAll() since the count was taken, or the timeout.
    wake_.wait_for(lock, wait, [&] {
        auto it = conns_.find(connection);
        return it == conns_.end() || !it->second.events.empty() || wakeAll_ != wakeAll;
    });
    auto it = conns_.find(connection);
    if (it == conns_.end()) return std::nullopt;
    it->second.lastHeard = now_();
    // Moves the whole queue out, so an event is handed over once. An empty list means the wait
    // ended with nothing to tell, unlike none for a closed connection.
    std::vector<ChatEvent> out(std::make_move_iterator(it->second.events.begin()),
                               std::make_move_iterator(it->second.events.end()));
    it->second.events.clear();
    return out;
}

void ChatService::CloseSilent() {
    std::lock_guard lock(mutex_);
    CloseSilentLocked();
}

void ChatService::WakeAll() {
    std::lock_guard lock(mutex_);
    // The count is what ends the waits: a notification alone would find each poller's condition
    // still false and send it back to sleep.
    ++wakeAll_;
    wake_.notify_all();
}

void ChatService::CloseSilentLocked() {
    const auto now = now_();
    // The ids are collected first because Close() erases from conns_, which must not happen inside
    // the loop over it. A connection silent for exactly silentAfter is kept.
    std::vector<std::string> silent;
    for (const auto& [id, conn] : conns_) {
        if (now - conn.lastHeard > limits_.silentAfter) silent.push_back(id);
    }
    for (const auto& id : silent) Close(id);
    if (!silent.empty()) wake_.notify_all();
}

void ChatService::Close(const std::string& connection) {
    auto it = conns_.find(connection);
    if (it == conns_.end()) return;
    // The name is copied because erasing destroys the entry, and the status is taken while the
    // connection still counts. If ann has two connections with the same status, closing one leaves
    // before and after equal and no friend is told.
    const std::string user = it->second.user;
    const int32_t before = StatusLocked(user);
    conns_.erase(it);
    AnnounceStatus(user, before);
}

int32_t ChatService::StatusLocked(const std::string& user) const {
    // A user on several devices shows a status one of its connections set;
    // without such a connection, offline.
    int32_t status = kStatusOffline;
    for (const auto& [id, conn] : conns_) {
        // If the user's connections hold different statuses, the last one in the map's order wins,
        // not the one set most recently.
        if (conn.user == user && conn.status != kStatusOffline) status = conn.status;
    }
    return status;
}

void ChatService::AnnounceStatus(const std::string& user, int32_t before) {
    const int32_t after = StatusLocked(user);
    if (after == before) return;
    for (auto& [id, conn] : conns_) {
        // Friendship is read from the listener's side: a connection is told when it has added
        // `user`, whether or not the user has added it back.
        if (conn.friends.count(user)) Queue(conn, ChatEvent::Status(user, after));
    }
}

size_t ChatService::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return conns_.size();
}

ChatServiceStats ChatService::Stats() const {
    std::lock_guard lock(mutex_);
    // Read under one lock, so the numbers belong to the same moment. Silent connections count
    // until something closes them.
    return {conns_.size(), lines_, linesRefused_, loginsRefused_};
}

int32_t ChatService::StatusOf(const std::string& user) const {
    std::lock_guard lock(mutex_);
    return StatusLocked(user);
}

}  // namespace loom::chat
