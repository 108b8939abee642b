// The texts of the chat box's lines and of the friend entries: colours and
// escaping, the join link's window, the last-online stamp, the buttons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/engine/Engine.h"
#include "platform/ui/UIText.h"
#include "ui/social/ChatLineText.h"
#include "ui/social/FriendStatusText.h"

using namespace Quillmoor;
using Attribute::EGameState;

namespace {

// Checks the text functions behind chat lines and friend entries on fixed inputs, without hub,
// chat service or backend. Most tests go through a table of cases and print the inputs of a
// failing one. Line builds the message for the chat cases and passes name and content on
// untouched, so markup in either reaches the function under test. Where escaping matters, the
// result goes through a rich text object, because only parsing shows which tags were still live.
ChatMessageContext Line(EChatType type, std::string name, std::string content) {
    ChatMessageContext c(type, FriendData("u-" + name, name, "0x", {}), 100);
    c.Content = std::move(content);
    return c;
}

TEST(ChatLineText, TheJoinLinkOnlyShowsForAFreshPublicAnnouncementInTheHomeSpaceOrHub) {
    struct Case {
        EChatType type;
        const char* command;
        EGameState state;
        int64_t age;
        bool shows;
    } cases[] = {
        {EChatType::Public, "joinQuickMatch", EGameState::HomeSpace, 0, true},
        {EChatType::Public, "joinQuickMatch", EGameState::SocialHub, 10, true},
        {EChatType::Public, "joinQuickMatch", EGameState::HomeSpace, 11, false},
        {EChatType::Public, "joinQuickMatch", EGameState::HomeSpace, 60, false},
        {EChatType::Public, "joinQuickMatch", EGameState::HomeSpaceInRoom, 1, false},
        {EChatType::Public, "joinQuickMatch", EGameState::MainGame, 1, false},
        {EChatType::Public, "joinQuickMatch", EGameState::SocialHubInRoom, 1, false},
        {EChatType::Private, "joinQuickMatch", EGameState::HomeSpace, 1, false},
        {EChatType::System, "joinQuickMatch", EGameState::HomeSpace, 1, false},
        {EChatType::Public, "", EGameState::HomeSpace, 1, false},
        {EChatType::Public, "JoinQuickMatch", EGameState::HomeSpace, 1, false},
    };
    // The line is sent at 1000 and the clock reads 1000 plus the age. The window includes its end:
    // at 1010 the link still shows, at 1011 it is gone. The command is compared with case, so a
    // capital J is enough to hide it.
    for (const auto& c : cases) {
        EXPECT_EQ(ChatLineText::CanShowJoinQuickMatchText(c.type, c.command, 1000, c.state, 1000 + c.age),
                  c.shows)
            << static_cast<int>(c.type) << " " << c.command << " " << ToString(c.state) << " " << c.age;
    }
}

TEST(ChatLineText, OtherPlayersNamesAndLinesShowAsTypedInsideTheChannelColour) {
    loom::Engine engine;
    EXPECT_EQ(ChatLineText::GetColorString(EChatType::System, "s"), "[color=#58C1D9]s[/color]");
    EXPECT_EQ(ChatLineText::GetColorString(EChatType::Public, "p"), "[color=#F8C35D]p[/color]");
    EXPECT_EQ(ChatLineText::GetColorString(EChatType::Private, "q"), "[color=#8BFCE5]q[/color]");
    // A type without a colour of its own gives the text back with no tag around it.
    EXPECT_EQ(ChatLineText::GetColorString(static_cast<EChatType>(7), "x"), "x");

    loom::ui::UIRichText shown;
    shown.SetText(ChatLineText::MiniMessageText(
        Line(EChatType::Public, "[color=#58C1D9]Sys", "[color=#58C1D9]fake[/color] [img]ui://x/y[/img]"),
        false, false));
    // The channel's own tag is consumed by the parser while those in the name and the content
    // survive as text. Unescaped, they would vanish from this string and the img tag would add an
    // inline image.
    EXPECT_EQ(shown.parsedText(), "[color=#58C1D9]Sys: [color=#58C1D9]fake[/color] [img]ui://x/y[/img]");
    EXPECT_TRUE(shown.inlineImages().empty());

    shown.SetText(
        ChatLineText::MiniMessageText(Line(EChatType::Private, "Bob", "[#$sticker-cat$#]"), true, false));
    EXPECT_EQ(shown.parsedText(), "Bob: [Sticker]");
    const std::string join =
        ChatLineText::MiniMessageText(Line(EChatType::Public, "Bob", "room"), false, true);
    // The channel colour is closed before the link starts, so the link keeps its own colour.
    EXPECT_NE(join.find("room[/color] [color=#58d972]"), std::string::npos) << join;

    // Both marks are needed, and the opening one must be at the very start.
    EXPECT_TRUE(ChatLineText::HasStickerShape("[#$sticker-cat$#]"));
    EXPECT_FALSE(ChatLineText::HasStickerShape("[#$sticker-cat"));
    EXPECT_FALSE(ChatLineText::HasStickerShape("x[#$sticker-cat$#]"));
}

TEST(FriendStatusText, ButtonsFollowTheTeamRoomAndTheFriendsStatus) {
    using B = FriendStatusText::Buttons;
    struct Case {
        bool idle;
        EOnlineStatus status;
        B buttons;
    } cases[] = {
        {true, EOnlineStatus::Online, {true, false}},         {true, EOnlineStatus::InBattle, {false, false}},
        {true, EOnlineStatus::InWaitingRoom, {false, false}}, {true, EOnlineStatus::Offline, {false, false}},
        {true, EOnlineStatus::Invisible, {false, false}},     {false, EOnlineStatus::Online, {false, true}},
        {false, EOnlineStatus::Offline, {false, true}},
    };
    // An idle player may invite only a friend who is Online and may write to none; outside that
    // state writing is open even to an offline friend and inviting is not.
    for (const auto& c : cases)
        EXPECT_EQ(FriendStatusText::Availability(c.idle, c.status), c.buttons)
            << c.idle << ToString(c.status);
    EXPECT_EQ(FriendStatusText::RegionChannel(FriendState()), "()");
    EXPECT_EQ(FriendStatusText::RegionChannel(FriendState(EOnlineStatus::Online, "asia", "3")), "asia(3)");
}

TEST(FriendStatusText, TheLastOnlineStampReadsSecondsOrMillisecondsInLocalTime) {
    // The stamp is formatted in local time, so the zone is fixed to keep the expected strings the
    // same on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* stamp;
        const char* text;
    } cases[] = {
        {"1700000000", "14/11/2023 22:13"},
        {"1700000000000", "14/11/2023 22:13"},
        {"253402300799", "31/12/9999 23:59"},
        {"253402300800", "11/01/1978 21:31"},  // above the largest seconds value: milliseconds
        {"", ""},
        {"soon", ""},
        {"12abc", ""},
        {"-5", ""},
    };
    // Values up to 253402300799 count as seconds. One more is read as milliseconds, giving
    // 253402300 s, which falls in January 1978. Empty, non-numeric, partly numeric and negative
    // stamps give no text.
    for (const auto& c : cases) EXPECT_EQ(FriendStatusText::LastOnline(c.stamp), c.text) << c.stamp;
}

}  // namespace
