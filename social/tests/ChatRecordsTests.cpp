// The chat box's saved private conversations: which lines count as
// delivered, what a save keeps, the stored text and its reading.

#include <gtest/gtest.h>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHub.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "social/chat/ChatRecords.h"
#include "social/friends/FriendListLogic.h"

using namespace Quillmoor;

namespace {

// Alice is signed in, bob is a friend on line, carol is a friend off line, and any other name is a
// stranger. The delivery rules depend on these three relations.
struct RecordsTest : ::testing::Test {
    void SetUp() override {
        // The stored values outlive a single test, so they are wiped to keep one test's
        // conversations out of the next.
        loom::PlayerPrefs::DeleteAll();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        UserRuntimeData::Initialize();
        SignIn("alice", "Alice");
        // Newcomers to the friend list start off line, so carol needs no event of her own and bob
        // is raised to Online by the one below.
        logic.OnFetchFriendListSuccess({F("bob"), F("carol")});
        hub.Publish(UpdateFriendOnlineStatusEvent{"bob", EOnlineStatus::Online});
    }
    // Can be called again in the middle of a test to switch accounts, which also changes the key
    // that conversations are stored under.
    static void SignIn(const std::string& user, const std::string& display) {
        APIProfile profile;
        profile.username = user;
        profile.display_name = display;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // The display name differs from the user name on purpose, so a test can tell which of the two
    // the code used as a key.
    static FriendData F(const std::string& user) { return FriendData(user, "D-" + user, "0x" + user, {}); }
    // The receiver has three forms: nullopt sets none, an empty string sets a blank record, and a
    // name sets that player's record. Alice as sender has the display name "Alice", but as
    // receiver she gets "D-alice" from F.
    static ChatMessageContext Line(EChatType type, const std::string& from, std::optional<std::string> to,
                                   std::string content = "hi") {
        ChatMessageContext c(type, from == "alice" ? FriendData("alice", "Alice", "0xalice", {}) : F(from),
                             1700000000);
        c.Content = std::move(content);
        if (to) c.ReceiverData = to->empty() ? FriendData() : F(*to);
        return c;
    }
    loom::Engine engine;
    // The hub is declared before the logic that holds a pointer to it, so it is built first and
    // destroyed last.
    MessageHub hub;
    FriendListLogic logic{nullptr, &hub};
};

// For alice's own private lines the friend's online state decides: bob counts, while carol, off
// line, and dave, unknown, do not. A private line that came in has evidently arrived, so carol's
// being off line does not matter there. A blank receiver has nobody to look up and counts as
// delivered.
TEST_F(RecordsTest, OnlyPrivateLinesThatReachedTheirReaderCountAsDelivered) {
    struct Case {
        const char* name;
        EChatType type;
        std::string from;
        std::optional<std::string> to;
        bool successful;
    } cases[] = {
        {"public line of another player", EChatType::Public, "bob", std::nullopt, false},
        {"own public line", EChatType::Public, "alice", std::nullopt, false},
        {"system line", EChatType::System, "bob", "alice", false},
        {"private line from another player", EChatType::Private, "carol", "alice", true},
        {"own line to a friend on line", EChatType::Private, "alice", "bob", true},
        {"own line to a friend off line", EChatType::Private, "alice", "carol", false},
        {"own line to a stranger", EChatType::Private, "alice", "dave", false},
        {"own line to nobody named", EChatType::Private, "alice", "", true},
    };
    for (const auto& c : cases) {
        ReceivedChatInfo info(Line(c.type, c.from, c.to), "12:00");
        EXPECT_EQ(info.IsSuccessful, c.successful) << c.name;
    }
}

// Follows two conversations from memory to the stored text and back. Bob's two lines were
// delivered and survive; carol's single line was not, so her conversation remains with no lines.
TEST_F(RecordsTest, ASaveKeepsDeliveredLinesInMemoryAndStoredAndReadsBackTheSame) {
    LocalMessages m;
    ChatData bob(FriendData("alice", "Alice", "0xalice", {}), F("bob"));
    bob.AddNewMessage(ReceivedChatInfo(Line(EChatType::Private, "alice", "bob", "to bob"), "09:15"));
    bob.AddNewMessage(
        ReceivedChatInfo(Line(EChatType::Private, "bob", "alice", "[color=#58C1D9]x"), "09:16"));
    bob.AddNewMessage(ReceivedChatInfo(Line(EChatType::Private, "bob", "alice", ""), "09:17"));
    EXPECT_EQ(bob.LocalReceiveLines.size(), 2u) << "an empty line is never added";
    ChatData carol(FriendData("alice", "Alice", "0xalice", {}), F("carol"));
    // Carol is off line, so this line is marked as not delivered. It is still added and stays in
    // memory until the save removes it.
    carol.AddNewMessage(
        ReceivedChatInfo(Line(EChatType::Private, "alice", "carol", "are you there"), "09:18"));
    // The local objects are moved into the store and must not be read after this; later checks go
    // through GetPrivateChatData.
    m.AddPrivateChatData("D-bob", std::move(bob));
    m.AddPrivateChatData("D-carol", std::move(carol));
    // The second add under an existing key is ignored and does not replace: bob's two lines are
    // still there after the reload.
    m.AddPrivateChatData("D-bob", ChatData());
    ASSERT_EQ(m.PrivateMessageDictionary.size(), 2u) << "a key is added once";

    m.Save();
    EXPECT_TRUE(m.GetPrivateChatData("D-carol")->LocalReceiveLines.empty())
        << "the undelivered line left memory";
    EXPECT_EQ(m.GetPrivateChatData("d-bob"), nullptr) << "keys match exactly";
    const std::string stored = loom::PlayerPrefs::GetString("LocalMessage_Owner-alice");
    auto j = Json::parse(stored);
    // These checks pin the names and number forms in the stored text itself. Reading it back alone
    // would not notice a rename made in both writer and reader, yet that would make conversations
    // saved earlier unreadable.
    const auto& line = j["PrivateMessageDictionary"]["D-bob"]["LocalReceiveLines"][0];
    // Chat types are stored as numbers, with 2 for a private line, so renumbering the enum would
    // change the meaning of saved lines.
    EXPECT_EQ(line["Context"]["ChatType"], 2);
    EXPECT_EQ(line["Context"]["Timestamp"], 1700000000);
    EXPECT_EQ(line["Context"]["SenderData"]["username"], "alice");
    EXPECT_TRUE(line["Context"]["ChatCommand"].is_null());
    EXPECT_TRUE(line["Context"]["Metadata"].is_null());
    EXPECT_EQ(line["SendTime"], "09:15");
    EXPECT_EQ(line["IsSuccessful"], true);
    EXPECT_TRUE(j["PrivateMessageDictionary"]["D-carol"]["LocalReceiveLines"].empty());
    EXPECT_EQ(j["PrivateMessageDictionary"]["D-carol"]["Receiver"]["display_name"], "D-carol");

    LocalMessages back = LocalMessages::Load();
    ASSERT_EQ(back.PrivateMessageDictionary.size(), 2u);
    EXPECT_EQ(back.PrivateMessageDictionary[0].first, "D-bob") << "the order the conversations began";
    const auto& lines = back.GetPrivateChatData("D-bob")->LocalReceiveLines;
    ASSERT_EQ(lines.size(), 2u);
    // Square brackets and colour marks in a line are plain text to the store and come back
    // unchanged.
    EXPECT_EQ(lines[1].Context.Content, "[color=#58C1D9]x");
    EXPECT_EQ(lines[1].Context.ReceiverData->username, "alice");
    EXPECT_TRUE(lines[1].IsSuccessful);
    // Writing the loaded data again must give the identical text, which would catch a lost field
    // or a changed order that the single checks above miss.
    EXPECT_EQ(back.ToJson(), stored);
}

// The key ends in the user name, so bob finds nothing of alice's, and her conversation is still
// there when she returns.
TEST_F(RecordsTest, EachAccountHasItsKeyAndALogoutKeepsTheLastOne) {
    LocalMessages a;
    a.AddPrivateChatData("D-bob", ChatData());
    a.Save();
    SignIn("bob", "Bob");
    EXPECT_EQ(LocalMessages::GetPlayerPrefsKey(), "LocalMessage_Owner-bob");
    EXPECT_TRUE(LocalMessages::Load().PrivateMessageDictionary.empty());
    // An empty profile stands for the logout. The key stays on bob, so a save that comes after it
    // still goes to the account that was just left.
    UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(APIProfile());
    EXPECT_EQ(LocalMessages::GetPlayerPrefsKey(), "LocalMessage_Owner-bob");
    SignIn("alice", "Alice");
    EXPECT_EQ(LocalMessages::Load().PrivateMessageDictionary.size(), 1u);
}

// The four texts fail at different depths: no JSON at all, a list at the top, a number where the
// conversations belong, and a wrong type inside a single line. In the last case one bad field
// discards the whole value, not just that line. Load must return normally each time.
TEST_F(RecordsTest, AnUnreadableValueLogsAndStartsEmpty) {
    struct Sink : loom::LogSink {
        std::vector<std::string> lines;
        // Keeps records of every level, since the check below goes by the message text.
        void Write(const loom::LogRecord& r) override { lines.push_back(r.message); }
    };
    auto sink = std::make_shared<Sink>();
    loom::Log::AddSink(sink);
    for (const char* text :
         {"not json", "[1,2]", R"({"PrivateMessageDictionary": 3})",
          R"({"PrivateMessageDictionary": {"D-bob": {"LocalReceiveLines": [{"IsSuccessful": "x"}]}}})"}) {
        // Without this the message logged for the first text would satisfy the check for the later
        // ones.
        sink->lines.clear();
        loom::PlayerPrefs::SetString("LocalMessage_Owner-alice", text);
        EXPECT_TRUE(LocalMessages::Load().PrivateMessageDictionary.empty()) << text;
        bool logged = false;
        for (const auto& l : sink->lines)
            logged = logged || l.find("Unable to load local message") != std::string::npos;
        EXPECT_TRUE(logged) << text;
    }
    loom::Log::RemoveSink(sink);
}

}  // namespace

namespace {

// The last argument is the player's own display name, and the result is the key the line was filed
// under. An own line goes under the receiver and a received one under the sender, so both
// directions of a talk with bob end up in "D-bob".
TEST_F(RecordsTest, APrivateLineIsFiledUnderTheOtherPlayersDisplayName) {
    LocalMessages m;
    EXPECT_EQ(
        m.AddPrivateLine(ReceivedChatInfo(Line(EChatType::Private, "alice", "bob", "one"), "10:00"), "Alice"),
        "D-bob");
    // The receiver's record here says "D-alice" and not "Alice", yet the line is filed under bob,
    // its sender.
    EXPECT_EQ(
        m.AddPrivateLine(ReceivedChatInfo(Line(EChatType::Private, "bob", "alice", "two"), "10:01"), "Alice"),
        "D-bob");
    EXPECT_EQ(m.AddPrivateLine(ReceivedChatInfo(Line(EChatType::Private, "carol", "alice", "three"), "10:02"),
                               "Alice"),
              "D-carol");
    // Opened from the friend list: a conversation without lines.
    EXPECT_EQ(
        m.AddPrivateLine(ReceivedChatInfo(Line(EChatType::Private, "alice", "dave", ""), "10:03"), "Alice"),
        "D-dave");
    ChatMessageContext self = Line(EChatType::Private, "alice", std::nullopt, "me");
    // With alice on both ends there is no other player to file under: the returned key is empty
    // and no conversation is made, which leaves the three counted below.
    self.ReceiverData = self.SenderData;
    EXPECT_EQ(m.AddPrivateLine(ReceivedChatInfo(self, "10:04"), "Alice"), "");
    ASSERT_EQ(m.PrivateMessageDictionary.size(), 3u);
    EXPECT_EQ(m.GetPrivateChatData("D-bob")->LocalReceiveLines.size(), 2u);
    EXPECT_EQ(m.GetPrivateChatData("D-bob")->Sender->username, "alice");
    // Dave's line had no text. It opened the conversation, but empty lines are not added to one.
    EXPECT_TRUE(m.GetPrivateChatData("D-dave")->LocalReceiveLines.empty());
}

}  // namespace
