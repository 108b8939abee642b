/*
 * Runs one chat client from connect to teardown and turns hub events into chat traffic and
 * received chat into hub events. Outgoing lines and commands are mostly wrapped in a
 * ChatMessageContext as JSON. Incoming texts all pass through ParseChatMessage, which checks the
 * sender, then publishes the line or hands a System command to HandleCommand. Awake must run
 * before InitInstance, since that looks up the instance and gives it the hub. After that
 * ConnectChat builds the client, Update services it, and OnConnected joins the channel. Sending
 * depends on CanChat, and what is sent while it is false is dropped, not queued.
 */
#include "social/chat/ChatManager.h"

#include <algorithm>
#include <cstdlib>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/ChatBubbleRegistry.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "net/context/GameContext.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "social/friends/FriendEvents.h"

namespace Quillmoor {

namespace Cmd = Settings::Const::ChatCommand;
using loom::chat::ChatClient;
using loom::chat::ConnectionProtocol;
using MessageHubEvents::MatchmakingOpenRoomEvent;

namespace {
// Integer division drops the fraction: 1999 ms gives 1.
int64_t NowSeconds() {
    return loom::DateTime::UtcNow().ToUnixMilliseconds() / 1000;
}

// Runs of spaces are kept as empty parts: "a  b" gives "a", "", "b". Joining the parts again with
// single spaces therefore restores the exact text, which OnSendLineEvent relies on. An empty line
// gives one empty part, so parts[0] exists for any input.
std::vector<std::string> SplitAtSpaces(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t space = line.find(' ', start);
        parts.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return parts;
}
}  // namespace

ChatManager* ChatManager::Instance() {
    return _instance;
}

void ChatManager::Awake() {
    _instance = this;
    // Both variables are read only when the scene names no server. A scene that sets Server thus
    // keeps its own CaFile, even an empty one.
    if (chatAppSettings.Server.empty()) {
        if (const char* url = std::getenv("QUILLMOOR_CHAT_URL")) chatAppSettings.Server = url;
        if (const char* ca = std::getenv("QUILLMOOR_CHAT_CA_FILE")) chatAppSettings.CaFile = ca;
    }
    _gameStateConnection = Maps::Models::GameContext::OnCurrentGameSessionChanged().Connect(
        [this](Attribute::EGameState state) { OnCurrentGameSessionChanged(state); });
    // This flag, not the value of the handle, tells OnDestroy whether there is a connection to
    // undo.
    _gameStateConnected = true;
}

void ChatManager::Start() {
    if (!gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
}

void ChatManager::Update() {
    if (_chatClient) _chatClient->Service();
}

void ChatManager::OnApplicationQuit() {
    DisconnectChat();
}

// After OnApplicationQuit the client is already gone and DisconnectChat returns at once, so the
// two may run one after the other. The signal and the hub both hold lambdas that capture this, so
// they must be released before the object goes.
void ChatManager::OnDestroy() {
    DisconnectChat();
    if (_gameStateConnected)
        Maps::Models::GameContext::OnCurrentGameSessionChanged().Disconnect(_gameStateConnection);
    _gameStateConnected = false;
    if (messageHub) messageHub->Unsubscribe(_tokenList);
    // The slot is cleared only if it still points here, so destroying an older manager leaves a
    // newer one in place.
    if (_instance == this) _instance = nullptr;
}

// Does nothing when either the manager or the hub does not exist yet; it does not try again later,
// so the caller has to pick the moment.
void ChatManager::InitInstance() {
    ChatManager* self = _instance;
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    if (self && hub) self->Init(&hub->GetMessageHub());
}

// Meant to run once per manager: a second call with a hub adds a second set of subscriptions, and
// each event would then be handled twice. With a null hub the manager still works, but nothing is
// subscribed and the publishing code skips its events.
void ChatManager::Init(IMessageHub* hub) {
    messageHub = hub;
    if (!hub) return;
    _tokenList.push_back(hub->Subscribe<ConnectChatEvent>([this] { ConnectChat(); }));
    _tokenList.push_back(hub->Subscribe<SendLineEvent>([this](SendLineEvent& e) { OnSendLineEvent(e); }));
    _tokenList.push_back(hub->Subscribe<LogoutEvent>([this] { DisconnectChat(); }));
    _tokenList.push_back(hub->Subscribe<PrivateMessageEvent>([this](PrivateMessageEvent& e) {
        // The message goes out exactly as given, with no envelope added here. The receiving side
        // drops text that ChatMessageContext::FromJson rejects, so the publisher has to supply
        // envelope JSON.
        if (CanChat()) _chatClient->SendPrivateMessage(e.ReceiverFriendData.username, e.Message);
    }));
    _tokenList.push_back(hub->Subscribe<SendFriendRequestEvent>([this](SendFriendRequestEvent& e) {
        if (!CanChat()) return;
        const std::string json = SendCommand(e.Friend, Cmd::System::RequestAddFriend);
        Logger::Log("ChatManager.OnSendFriendRequestEvent: send private message to " + e.Friend.username +
                    ", message: " + json);
    }));
    _tokenList.push_back(hub->Subscribe<AcceptFriendEvent>([this](AcceptFriendEvent& e) {
        if (!CanChat()) return;
        // Adds the friend to this side's chat client, then tells the other player, whose
        // HandleCommand does the matching AddFriends on its side.
        _chatClient->AddFriends({e.Friend.username});
        SendCommand(e.Friend, Cmd::System::AcceptFriendRequest);
    }));
    _tokenList.push_back(hub->Subscribe<DeleteFriendEvent>([this](DeleteFriendEvent& e) {
        if (!CanChat()) return;
        _chatClient->RemoveFriends({e.Friend.username});
        SendCommand(e.Friend, Cmd::System::RequestDeleteFriend);
    }));
    _tokenList.push_back(hub->Subscribe<SendGameInvitationEvent>([this](SendGameInvitationEvent& e) {
        if (!CanChat()) return;
        // The invitation is JSON carried as the content string of an envelope that is itself JSON.
        // HandleCommand undoes the two layers one after the other.
        SendCommand(e.Friend, Cmd::System::GameInvitation,
                    GameInvitationMessage(e.Props, e.Region, e.Channel).ToJson());
    }));
    _tokenList.push_back(hub->Subscribe<MatchmakingOpenRoomEvent>([this](MatchmakingOpenRoomEvent& e) {
        if (!CanChat()) return;
        // The room is announced to the whole public channel: Content is the localized text to
        // show, while the command and the room name in Metadata travel beside it for whoever
        // handles the ReceiveLineEvent.
        ChatMessageContext context(EChatType::Public, GetClientData(), NowSeconds());
        context
            .WithContent(Localization::LocalizationData::GetLocaleString("UILocalization", "StartedCoopText"))
            .WithChatCommand(std::string(Cmd::Public::JoinQuickMatch))
            .WithMetadata(e.RoomName);
        const std::string json = context.ToJson();
        Logger::Log("ChatManager.OnMatchmakingOpenRoomEvent: messageContext: " + json);
        _chatClient->PublishMessage(_channelName, json);
    }));
    _tokenList.push_back(hub->Subscribe<RequestFriendStateEvent>([this] {
        if (!CanChat()) return;
        const std::vector<FriendData> friends = FriendRuntimeData::FriendDataList;
        // Two passes, so that all friends are added to the client before the first state request
        // goes out. The list is copied first, so a change to FriendDataList meanwhile cannot
        // disturb either loop.
        for (const auto& f : friends) _chatClient->AddFriends({f.username});
        for (const auto& f : friends) SendCommand(f, Cmd::System::RequestFriendState);
    }));
}

// No manager and no client both read as Disconnected, so callers need no null check of their own.
loom::chat::ChatState ChatManager::ChatState() {
    ChatManager* self = _instance;
    return self && self->_chatClient ? self->_chatClient->State() : loom::chat::ChatState::Disconnected;
}

// The usual guard before _chatClient is used. It looks at _instance rather than at the calling
// object, so members that go on to use their own _chatClient count on being that instance.
bool ChatManager::CanChat() {
    ChatManager* self = _instance;
    return self && self->_chatClient && self->_chatClient->CanChat();
}

// Missing data gives empty fields, not an error: without a user the whole record is empty, and
// without a profile just the names and address are. The username is what ParseChatMessage on the
// receiving side compares with the service's sender.
FriendData ChatManager::GetClientData() {
    FriendData data;
    UserRuntimeData* user = UserRuntimeData::Instance;
    if (!user) return data;
    if (const auto& profile = user->playerProfile.Profile()) {
        data.username = profile->username.value_or("");
        data.display_name = profile->display_name.value_or("");
        data.address = profile->address.value_or("");
    }
    data.nfts = user->playerProfile.CatNFTs();
    return data;
}

void ChatManager::RegisterPlayerChatBubble(const std::string& username,
                                           std::function<void(const std::string&)> callback) {
    ChatBubbleRegistry::Register(username, std::move(callback));
}

void ChatManager::UnregisterPlayerChatBubble(const std::string& username) {
    ChatBubbleRegistry::Unregister(username);
}

void ChatManager::LoadPublicMessageHistory() {
    if (ChatManager* self = _instance) self->ParsePublicMessageHistory();
}

void ChatManager::ParsePublicMessageHistory() {
    Logger::Log(loom::Format("ChatManager.ParsePublicMessageHistory: public message history count: {0}",
                             static_cast<int64_t>(_publicMessageHistory.size())));
    // Works on a copy because a handler of ReceiveLineEvent may cause the history to change, and a
    // push or pop would invalidate the iterators of the loop.
    const std::deque<std::string> history = _publicMessageHistory;
    for (const auto& text : history) {
        // The try sits inside the loop, so one entry that fails is logged and the rest are still
        // replayed.
        try {
            if (messageHub) messageHub->Publish(ReceiveLineEvent{ChatMessageContext::FromJson(text)});
        } catch (const std::exception& e) {
            Logger::LogError(std::string("ChatManager.ParsePublicMessageHistory: ") + e.what());
        }
    }
}

// A status given while chat is down is not remembered; OnConnected reports Online whatever the
// game state was.
void ChatManager::SetOnlineStatus(EOnlineStatus status) {
    if (CanChat()) _chatClient->SetOnlineStatus(static_cast<int32_t>(status));
}

// Goes through the hub instead of sending directly, so it takes the same path as a real open-room
// event and needs Init to have run.
void ChatManager::DEV_PublishMatchmakingOpenRoomEvent(const std::string& roomName) {
    if (messageHub) messageHub->Publish(MatchmakingOpenRoomEvent(roomName));
}

void ChatManager::ConnectChat() {
    // A working connection is kept, so repeated ConnectChatEvents are harmless. A client that
    // exists but cannot chat, such as one still connecting, is thrown away and replaced.
    if (_chatClient && _chatClient->CanChat()) return;
    _chatClient.reset();
    const FriendData me = GetClientData();
    _chatClient = std::make_unique<ChatClient>(*this, ConnectionProtocol::Https);
    _chatClient->UseBackgroundWorkerForSending = true;
    _chatClient->AuthValues.UserId = me.username;
    // The service asks the backend whose token it is; the token goes into the
    // connect request only.
    _chatClient->AuthValues.Token =
        static_cast<const Nullable<std::string>&>(APIs::API::AccessToken).value_or("");
    // Set before Connect because OnConnected subscribes to this name and OnGetMessages filters by
    // it.
    _channelName = DEFAULT_CHANNEL_NAME;
    if (!_chatClient->Connect(chatAppSettings)) {
        Logger::LogError("ChatManager: no chat service is set (QUILLMOOR_CHAT_URL)");
        // Dropping the client makes ChatState report Disconnected and lets a later ConnectChat
        // start afresh.
        _chatClient.reset();
        return;
    }
    Logger::Log("ChatManager: Connecting as: " + me.username);
}

void ChatManager::DisconnectChat() {
    // Logout, quitting and destruction may all call this, in any order; without a client it does
    // nothing.
    if (!_chatClient) return;
    Logger::Log("ChatManager.DisconnectChat");
    _chatClient->Disconnect(loom::chat::ChatDisconnectCause::ClientLogic);
    _chatClient.reset();
}

void ChatManager::OnCurrentGameSessionChanged(Attribute::EGameState gameState) {
    using Attribute::EGameState;
    switch (gameState) {
        case EGameState::HomeSpace:
        case EGameState::SocialHub:
            SetOnlineStatus(EOnlineStatus::Online);
            break;
        case EGameState::HomeSpaceInRoom:
            SetOnlineStatus(EOnlineStatus::InWaitingRoom);
            break;
        case EGameState::MainGame:
            SetOnlineStatus(EOnlineStatus::InBattle);
            break;
        // Other game states leave the last reported status as it was.
        default:
            break;
    }
}

void ChatManager::OnSendLineEvent(const SendLineEvent& e) {
    if (!CanChat()) return;
    const std::vector<std::string> parts = SplitAtSpaces(e.inputLine);
    // The prefix must be the whole first word. Anything else, an empty line included, is published
    // to the channel unchanged.
    if (parts[0] != Cmd::PrivateMessagePrefix) {
        ChatMessageContext context(EChatType::Public, GetClientData(), NowSeconds());
        context.WithContent(e.inputLine);
        _chatClient->PublishMessage(_channelName, context.ToJson());
        return;
    }
    // A private line needs prefix, name and text. An incomplete one is dropped here and never
    // falls back to the public channel.
    if (parts.size() < 3) return;
    const std::vector<FriendData>& friends = FriendRuntimeData::FriendDataList;
    const FriendData* receiver = nullptr;
    int matches = 0;
    for (const auto& f : friends) {
        if (f.display_name != parts[1]) continue;
        // Keeps the first match but goes on counting, since the number of matches decides below
        // whether the line may be sent. The pointer refers into FriendDataList, so the list must
        // not change before the send at the end.
        if (!receiver) receiver = &f;
        ++matches;
    }
    if (!receiver) return;
    if (matches > 1) {
        // A display name need not be unique: the line is not sent to a
        // friend the player may not have meant.
        Logger::LogError(loom::Format("ChatManager: {0} friends are named {1}; the private line is not sent",
                                      static_cast<int64_t>(matches), parts[1]));
        return;
    }
    // Puts the text back together with its spaces: the prefix followed by "Ann see you" splits
    // into four parts, parts[1] is "Ann", and the text becomes "see you".
    std::string text = parts[2];
    for (size_t i = 3; i < parts.size(); ++i) text += " " + parts[i];
    // A line ending in one space right after the name has three parts, the last one empty, so it
    // passes the size check and is stopped here.
    if (text.empty()) return;
    ChatMessageContext context(EChatType::Private, GetClientData(), NowSeconds());
    context.WithReceiverData(*receiver).WithContent(text);
    // The display name serves just to find the friend; the service is addressed by username.
    _chatClient->SendPrivateMessage(receiver->username, context.ToJson());
}

std::string ChatManager::SendCommand(const FriendData& to, std::string_view command, std::string content) {
    // Checked again here although most callers already did, because the answer to
    // RequestFriendState comes through SendRespondFriendState, which makes no check.
    if (!CanChat()) return {};
    ChatMessageContext context(EChatType::System, GetClientData(), NowSeconds());
    context.WithChatCommand(std::string(command)).WithContent(std::move(content));
    std::string json = context.ToJson();
    _chatClient->SendPrivateMessage(to.username, json);
    return json;
}

void ChatManager::SendRespondFriendState(const std::string& username, const std::string& logPrefix) {
    // The channel is sent as a decimal string of its number, so channel 2 goes out as "2".
    const FriendState mine(EOnlineStatus::Online, Settings::NetworkSettings::CurrentRegion,
                           std::to_string(static_cast<int32_t>(Settings::NetworkSettings::CurrentChannel)));
    const std::string json = mine.ToJson();
    Logger::Log(logPrefix + username +
                ", with RespondFriendState command. [Debug Info] myFriendStateJson: " + json);
    // Filling in the username is enough, as SendCommand reads no other field of the recipient.
    FriendData to;
    to.username = username;
    SendCommand(to, Cmd::System::RespondFriendState, json);
}

void ChatManager::ParseChatMessage(const std::string& text, const std::string& sender) {
    ChatMessageContext context;
    try {
        context = ChatMessageContext::FromJson(text);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("ChatManager.ParseChatMessage: not a chat envelope: ") + e.what());
        return;
    }
    // The username inside the envelope is written by the sending client, while `sender` comes from
    // the service. The check stands before the switch so that history, bubbles and commands all
    // see a matched username. It covers the username alone, not the other sender fields.
    if (context.SenderData.username != sender) {
        // insert().second is true just the first time a name is added, so each such sender is
        // logged once while all of their mismatched lines are dropped. This keeps a flood of them
        // from filling the log.
        if (_forgedSenders.insert(sender).second) {
            Logger::LogError("ChatManager: dropped a line from " + sender + " that names another sender");
        }
        return;
    }
    switch (context.ChatType) {
        case EChatType::Private:
            if (messageHub) messageHub->Publish(ReceiveLineEvent{context});
            break;
        case EChatType::Public: {
            if (messageHub) messageHub->Publish(ReceiveLineEvent{context});
            // Stores the raw text, which ParsePublicMessageHistory decodes again. Only text that
            // has been decoded and matched to its sender gets this far.
            _publicMessageHistory.push_back(text);
            // The oldest line leaves first: with the limit at 100, the 101st line pushes out the
            // first.
            while (_publicMessageHistory.size() > static_cast<size_t>(MAX_CACHED_MESSAGES)) {
                _publicMessageHistory.pop_front();
            }
            const std::string& c = context.Content;
            // Either mark alone makes the line a sticker. It is still published and kept in the
            // history, but not passed to the speaker's bubble.
            const bool sticker = c.starts_with(Cmd::StickerPrefix) || c.ends_with(Cmd::StickerSuffix);
            if (const auto* bubble = ChatBubbleRegistry::Find(context.SenderData.username);
                bubble && !sticker) {
                (*bubble)(c);
            }
            break;
        }
        case EChatType::System:
            // A command that comes back to its own sender must not be acted on, or the player
            // would answer their own requests.
            if (context.SenderData.username == GetClientData().username) return;
            if (_debug && messageHub) {
                // In debug mode the command is also shown as a chat line. The content is altered
                // on a copy, because HandleCommand still has to read the original.
                ChatMessageContext copy = context;
                copy.Content = loom::Format("{0} : {1}", context.SenderData.username, text);
                messageHub->Publish(ReceiveLineEvent{copy});
            }
            HandleCommand(context, text);
            break;
        default:
            break;
    }
}

bool ChatManager::IsValidInvitation(const GameInvitationMessage& m) const {
    const auto regions = Settings::Const::GetRegions();
    // Region must be one of the listed ones, and the channel runs from 0 to
    // SOCIAL_HUB_CHANNEL_COUNT - 1. The room name must be present and 1 to 128 bytes long, since
    // size() counts bytes, not characters.
    if (std::find(regions.begin(), regions.end(), m.Region) == regions.end()) return false;
    if (m.Channel < 0 || m.Channel >= Settings::Const::SOCIAL_HUB_CHANNEL_COUNT) return false;
    const auto& room = m.SessionProps.RoomName;
    return room && !room->empty() && room->size() <= MaxInvitationRoomName;
}

// Runs after the sender check, so `from` is the user the service named. Friendship decides which
// commands count: adding and accepting are ignored from someone already a friend, while deletion,
// state requests and invitations are ignored from anyone who is not.
void ChatManager::HandleCommand(const ChatMessageContext& context, const std::string&) {
    const std::string& command = context.ChatCommand;
    const std::string& from = context.SenderData.username;
    if (command == Cmd::System::RequestAddFriend) {
        if (FriendRuntimeData::HasFriend(from)) return;
        Logger::Log("ChatManager: received RequestAddFriend command from " + from);
        // The command changes no friendship by itself; it merely asks for the pending list to be
        // fetched.
        if (messageHub) messageHub->Publish<RequestFetchPendingList>();
    } else if (command == Cmd::System::AcceptFriendRequest) {
        if (FriendRuntimeData::HasFriend(from)) return;
        Logger::Log("ChatManager: received AcceptFriendRequest command from " + from);
        _chatClient->AddFriends({from});
        if (!messageHub) return;
        RequestFetchFriendListEvent fetch;
        // The reply waits for the fetch to succeed, which may be after this call has returned.
        // `from` is therefore captured as a copy, since the reference into context may no longer
        // be valid, and CanChat is asked again because the connection may have ended. Both
        // directions are covered: this side sends its own state, then asks for the friend's.
        fetch.OnFetchFriendListSuccess = [this, from] {
            if (!CanChat()) return;
            SendRespondFriendState(from, "ChatManager: responding to AcceptFriendRequest from ");
            Logger::Log("ChatManager: responding to AcceptFriendRequest from " + from +
                        ", with RequestFriendState command.");
            FriendData to;
            to.username = from;
            SendCommand(to, Cmd::System::RequestFriendState);
        };
        messageHub->Publish(fetch);
    } else if (command == Cmd::System::RequestDeleteFriend) {
        if (!FriendRuntimeData::HasFriend(from)) return;
        Logger::Log("ChatManager: received RequestDeleteFriend command from " + from);
        if (!messageHub) return;
        RequestFetchFriendListEvent fetch;
        // The client forgets the friend only after the fetch succeeds; if it fails, the chat-side
        // entry stays. The client may be gone by then, hence the null check.
        fetch.OnFetchFriendListSuccess = [this, from] {
            if (_chatClient) _chatClient->RemoveFriends({from});
        };
        messageHub->Publish(fetch);
    } else if (command == Cmd::System::RequestFriendState) {
        if (!FriendRuntimeData::HasFriend(from)) return;
        Logger::Log("ChatManager: received RequestFriendState command from " + from);
        SendRespondFriendState(from, "ChatManager: responding to RequestFriendState from ");
    } else if (command == Cmd::System::RespondFriendState) {
        Logger::Log("ChatManager: received RespondFriendState command from " + from +
                    ", content: " + context.Content + ". Deserializing...");
        // Content is written by another client, so a parse failure is expected input: it is logged
        // and the exception goes no further up into the listener callback.
        try {
            FriendState state = FriendState::FromJson(context.Content);
            if (messageHub) messageHub->Publish(UpdateFriendStateEvent{from, state});
        } catch (const std::exception& e) {
            Logger::LogError(std::string("ChatManager: RespondFriendState from ") + from +
                             " is malformed: " + e.what());
        }
    } else if (command == Cmd::System::GameInvitation) {
        if (!FriendRuntimeData::HasFriend(from)) return;
        Logger::Log("ChatManager: received GameInvitation command from " + from);
        GameInvitationMessage invitation;
        try {
            invitation = GameInvitationMessage::FromJson(context.Content);
        } catch (const std::exception& e) {
            Logger::LogError(std::string("ChatManager: GameInvitation from ") + from +
                             " is malformed: " + e.what());
            return;
        }
        // Well-formed JSON can still hold unusable values, so they are checked before the event
        // reaches the rest of the game.
        if (!IsValidInvitation(invitation)) {
            Logger::LogError("ChatManager: dropped a game invitation from " + from +
                             " with an unknown region, channel or room name");
            return;
        }
        if (messageHub) {
            messageHub->Publish(ReceiveGameInvitationEvent{context.SenderData, invitation.SessionProps,
                                                           invitation.Region, invitation.Channel});
        }
    } else {
        // An unknown command is logged and otherwise ignored, so it does not stop later messages
        // from being handled.
        Logger::LogError("ChatManager.ParseChatMessage: System ChatType: Did not handle chat command " +
                         command + "!");
    }
}

void ChatManager::DebugReturn(loom::chat::DebugLevel level, const std::string& message) {
    if (level == loom::chat::DebugLevel::Error) {
        Logger::LogError(message);
    } else if (level == loom::chat::DebugLevel::Warning) {
        Logger::LogWarning(message);
    } else {
        Logger::Log(message);
    }
}

void ChatManager::OnDisconnected() {
    // Once handlers of DisconnectedChatEvent run, the client is null: CanChat is false, and a
    // handler may call ConnectChat to build a new one.
    _chatClient.reset();
    if (messageHub) messageHub->Publish<DisconnectedChatEvent>();
    Logger::Log("Chat Disconnected");
}

void ChatManager::OnConnected() {
    Logger::Log("Chat connected");
    _chatClient->Subscribe(_channelName, 0, -1);
    SetOnlineStatus(EOnlineStatus::Online);
    // Published last, so handlers find the channel subscription and the Online status already
    // requested.
    if (messageHub) messageHub->Publish<ConnectedChatEvent>();
}

void ChatManager::OnChatStateChange(loom::chat::ChatState) {}

void ChatManager::OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                                const std::vector<std::string>& messages) {
    // Before the first ConnectChat _channelName is empty, so an empty name would match it; the
    // first test rules that out.
    if (channelName.empty() || channelName != _channelName) return;
    loom::chat::ChatChannel channel;
    // Just tests that the client knows the channel; the filled-in object is not used further.
    if (!_chatClient || !_chatClient->TryGetChannel(channelName, channel)) {
        Logger::Log("ShowChannel failed to find channel: " + channelName);
        return;
    }
    // Senders and messages are paired by index, and the loop ends with the shorter list: three
    // senders and two messages give two lines.
    for (size_t i = 0; i < senders.size() && i < messages.size(); ++i) {
        Logger::Log("ChatManager.OnGetMessages: " + messages[i]);
        ParseChatMessage(messages[i], senders[i]);
    }
}

void ChatManager::OnPrivateMessage(const std::string& sender, const std::string& message,
                                   const std::string&) {
    Logger::Log("ChatManager.OnPrivateMessage: " + message);
    ParseChatMessage(message, sender);
}

void ChatManager::OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) {}
void ChatManager::OnUnsubscribed(const std::vector<std::string>&) {}

void ChatManager::OnStatusUpdate(const std::string& user, int32_t status, bool, const std::string&) {
    // The service sends a plain number. Anything outside 0 to 4 is dropped before the cast, so 5
    // never reaches handlers as an EOnlineStatus.
    if (status < 0 || status > 4) return;
    if (messageHub)
        messageHub->Publish(UpdateFriendOnlineStatusEvent{user, static_cast<EOnlineStatus>(status)});
}

void ChatManager::OnUserSubscribed(const std::string&, const std::string&) {}
void ChatManager::OnUserUnsubscribed(const std::string&, const std::string&) {}

}  // namespace Quillmoor
