// The friend list logic's bookkeeping: list replacement, states arriving over
// the chat, requests answered, logout.

#include <gtest/gtest.h>

#include "core/hub/MessageHub.h"
#include "core/hub/events/AccountEvents.h"
#include "platform/engine/Engine.h"
#include "social/chat/ChatMessageContext.h"
#include "social/friends/FriendListLogic.h"

using namespace Quillmoor;

namespace {

// Drives the logic through its hub and through direct calls that stand for finished fetches. The
// friend lists and states are read through static members, as the code under test keeps them
// outside the logic object.
struct FriendLogicTest : ::testing::Test {
    loom::Engine engine;
    MessageHub hub;
    FriendListLogic logic{nullptr, &hub};
    int redraws = 0;
    // Counts the requests to redraw the list. The counter is declared before the token, so it is
    // set to 0 before the handler can run.
    SubscriptionToken token = hub.Subscribe<UpdateFriendListUIEvent>([this] { ++redraws; });

    // The address follows from the user name unless one is given; the pending list test passes its
    // own to make two players share one.
    static FriendData F(std::string user, std::string address = {}) {
        return FriendData(user, "D-" + user, address.empty() ? "0x" + user : address, {});
    }
    const FriendData* Get(const std::string& user) { return FriendRuntimeData::GetFriendData(user); }
};

// Friend a was InBattle in "asia" on channel "3" and keeps just InBattle. Friend b is missing from
// the new list and loses the state, and c, listed twice, starts off line.
TEST_F(FriendLogicTest, AListReplacementKeepsStatusesClearsRegionsAndStartsNewcomersOffline) {
    logic.OnFetchFriendListSuccess({F("a"), F("b")});
    hub.Publish(UpdateFriendStateEvent{"a", FriendState(EOnlineStatus::InBattle, "asia", "3")});
    logic.OnFetchFriendListSuccess({F("a"), F("c"), F("c")});
    EXPECT_EQ(*FriendListLogic::GetFriendState("a"), FriendState(EOnlineStatus::InBattle));
    EXPECT_EQ(*FriendListLogic::GetFriendState("c"), FriendState(EOnlineStatus::Offline));
    EXPECT_EQ(FriendListLogic::GetFriendState("b"), nullptr);
    // Two list replacements and one state event make three.
    EXPECT_EQ(redraws, 3);
    // A state for someone without one changes nothing but still redraws.
    hub.Publish(UpdateFriendStateEvent{"stranger", FriendState(EOnlineStatus::Online, "eu", "1")});
    EXPECT_EQ(FriendListLogic::GetFriendState("stranger"), nullptr);
    EXPECT_EQ(redraws, 4);
}

// A stamp needs a change from something other than Offline to Offline. Going from Offline to
// Offline again leaves the old time, as does a change between two states that both count as on
// line.
TEST_F(FriendLogicTest, OnlyGoingOfflineStampsTheLastLoginAndInvisibleCountsAsOnline) {
    struct Case {
        EOnlineStatus from, to;
        bool stamped;
    } cases[] = {{EOnlineStatus::Online, EOnlineStatus::Offline, true},
                 {EOnlineStatus::Invisible, EOnlineStatus::Offline, true},
                 {EOnlineStatus::Offline, EOnlineStatus::Offline, false},
                 {EOnlineStatus::InBattle, EOnlineStatus::Online, false}};
    for (const auto& c : cases) {
        logic.OnFetchFriendListSuccess({F("a")});
        hub.Publish(UpdateFriendOnlineStatusEvent{"a", c.from});
        std::vector<FriendData>& list = FriendRuntimeData::FriendDataList;
        // The marker is written after the starting state is set, so a stamp made by that first
        // event cannot be mistaken for one made by the change under test.
        list[0].last_login_game_at = "1";
        hub.Publish(UpdateFriendOnlineStatusEvent{"a", c.to});
        EXPECT_EQ(Get("a")->last_login_game_at != "1", c.stamped)
            << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
        EXPECT_EQ(FriendListLogic::IsFriendOnline("a"), c.to != EOnlineStatus::Offline);
    }
    hub.Publish(UpdateFriendOnlineStatusEvent{"a", EOnlineStatus::Invisible});
    EXPECT_TRUE(FriendListLogic::IsFriendOnline("a"));
    EXPECT_FALSE(FriendListLogic::IsFriendOnline("A")) << "user names compare exactly";
}

// Requests are matched by address. Both x and y have "0x1", and the search takes the later one, so
// y goes and x stays.
TEST_F(FriendLogicTest, AnAnsweredRequestDropsTheLastPendingEntryAndLogoutKeepsRandomPlayers) {
    logic.OnFetchPendingListSuccess({F("x", "0x1"), F("y", "0x1"), F("z", "0x2")});
    FriendListLogic::RemoveFriendFromPendingList("0x1");
    const std::vector<FriendData>& pending = FriendRuntimeData::PendingFriendDataList;
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].username, "x");
    EXPECT_EQ(pending[1].username, "z");
    // An address that is not in the list leaves it unchanged.
    FriendListLogic::RemoveFriendFromPendingList("0x9");
    EXPECT_EQ(pending.size(), 2u);

    logic.OnFetchFriendListSuccess({F("a")});
    FriendRuntimeData::RandomPlayers = std::vector<FriendData>{F("r")};
    // Logout reaches the logic through the hub. It leaves the friend and pending lists present but
    // empty, and drops the states with them.
    hub.Publish(LogoutEvent{});
    EXPECT_TRUE(FriendRuntimeData::FriendDataList->empty());
    EXPECT_TRUE(FriendRuntimeData::PendingFriendDataList->empty());
    EXPECT_EQ(FriendListLogic::GetFriendState("a"), nullptr);
    EXPECT_EQ(FriendRuntimeData::RandomPlayers->size(), 1u);
}

TEST(ChatEnvelope, ReadsBackAndTakesAnAbsentOrEmptyReceiverAsNone) {
    ChatMessageContext c(EChatType::Private, FriendData("a", "A", "0xa", {}), 42);
    c.WithContent("hi").WithReceiverData(FriendData("b", "B", "0xb", {}));
    const std::string json = c.ToJson();
    // Position 1 is right after the opening brace, so this pins ChatType as the first field,
    // written as the number 2 for Private.
    EXPECT_EQ(json.find("\"ChatType\":2"), 1u) << "fields in order, enums as numbers: " << json;
    auto back = ChatMessageContext::FromJson(json);
    EXPECT_EQ(back.SenderData, c.SenderData);
    EXPECT_EQ(back.ReceiverData, c.ReceiverData);
    EXPECT_EQ(back.Content, "hi");
    for (const char* none : {R"({"ChatType":1})", R"({"ChatType":1,"ReceiverData":{}})",
                             R"({"ChatType":1,"ReceiverData":null})"}) {
        EXPECT_FALSE(ChatMessageContext::FromJson(none).ReceiverData) << none;
    }
    // Broken text, a list at the top, a text where the enum number belongs and a number for a user
    // name all end in the same exception type, so a caller has one to catch.
    for (const char* bad : {"not json", "[]", R"({"ChatType":"1"})", R"({"SenderData":{"username":5}})"}) {
        EXPECT_THROW(ChatMessageContext::FromJson(bad), JsonReadError) << bad;
    }
    EXPECT_EQ(FriendState::FromJson(FriendState(EOnlineStatus::InWaitingRoom, "eu", "7").ToJson()),
              FriendState(EOnlineStatus::InWaitingRoom, "eu", "7"));
    // 9 is a number but no online status; it is refused on reading and not turned into an enum
    // value without a name.
    EXPECT_THROW(FriendState::FromJson(R"({"OnlineStatus":9})"), JsonReadError);
}

}  // namespace
