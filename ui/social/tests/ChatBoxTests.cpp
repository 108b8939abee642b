// The chat box alone on one device, fed lines as the chat client reports
// them: where private lines go, stickers, the join link and the small box's
// countdown.

#include <gtest/gtest.h>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHub.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "ui/social/ChatBox.h"

using namespace Quillmoor;

namespace {

// A signed-in player "alice", a real chat package and a hub, with no chat service behind them:
// tests play the service through Receive and read what the box wanted to send from sent.
struct ChatBoxTest : ::testing::Test {
    void SetUp() override {
        // Stored preferences outlast one test, so they are wiped before the box can read them.
        loom::PlayerPrefs::DeleteAll();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        UserRuntimeData::Initialize();
        APIProfile profile;
        profile.username = "alice";
        profile.display_name = "Alice";
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Chat/Chat"));
        BindAllUIPackages();
        auto view = Chat::UI_ChatBox::CreateInstance();
        ASSERT_TRUE(view);
        // The driver's paths start with this name, as in "ChatBox/ChatButton".
        view->SetName("ChatBox");
        loom::ui::UIRoot::inst()->AddChild(view);
        box = std::make_unique<UI_ChatBox>(view);
        box->Init(&hub);
        // Records the lines the box asks to send. Nothing answers them, so a sent line shows up in
        // a list only if the test feeds it back.
        token = hub.Subscribe<SendLineEvent>([this](SendLineEvent& e) { sent.push_back(e.inputLine); });
    }
    // The hook is static and may hold a lambda that refers to a finished test's local vector, so
    // it is emptied here.
    void TearDown() override {
        box->Reset();
        UI_ChatBox::tryStartQuickMatch = std::function<void(const std::string&)>();
    }
    // The display name differs from the user name on purpose: "bob" shows as "D-bob", so a mix-up
    // of the two fails a test.
    static FriendData P(const std::string& name) {
        return FriendData(name, name == "alice" ? "Alice" : "D-" + name, "", {});
    }
    // The default stamp is evaluated at each call, so a line counts as new unless the test gives a
    // time. An empty receiver leaves ReceiverData unset.
    void Receive(EChatType type, const std::string& from, const std::string& to, const std::string& content,
                 int64_t stamp = loom::DateTime::UnixNowSeconds(), std::string command = {},
                 std::string meta = {}) {
        ChatMessageContext c(type, P(from), stamp);
        c.Content = content;
        if (!to.empty()) c.ReceiverData = P(to);
        c.ChatCommand = std::move(command);
        c.Metadata = std::move(meta);
        hub.Publish(ReceiveLineEvent{c});
    }
    Chat::UI_FullSizeChatBox* full() { return box->view()->m_FullSizeChatBox; }
    loom::ui::UIList* privateList() { return full()->m_PrivateChatPanel->m_PrivateChatList; }
    loom::ui::UIList* mini() { return box->view()->m_SmallChatBox->m_MiniChatList; }
    std::string MiniText(int i) {
        return dynamic_cast<Chat::UI_MiniMessageEntry*>(mini()->GetChildAt(i))->m_MessageContent->text();
    }
    // Steps time in frames of 0.05 s, 20 to the second. Adding 0.5 rounds to the nearest frame, so
    // 7.9 s is 158 frames even if the product falls slightly short of 158.
    void Frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5); ++i) {
            engine.manualClock()->Advance(0.05);
            engine.RunFrame();
        }
    }

    static loom::EngineOptions ManualTime() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }
    // Declared first, so it exists before the hub and the box and is destroyed after them. Its
    // manual clock moves only when Frames advances it.
    loom::Engine engine{ManualTime()};
    MessageHub hub;
    std::unique_ptr<UI_ChatBox> box;
    SubscriptionToken token;
    std::vector<std::string> sent;
    loom::ui::UIDriver driver;
};

TEST_F(ChatBoxTest, APrivateLineFromAnotherPartnerStaysOutOfTheOpenConversation) {
    box->AutoInputPrivateMessage("D-bob", "bob", "D-bob");
    // Index 3 is the private tab.
    EXPECT_EQ(full()->m_chatChannel->selectedIndex(), 3);
    ASSERT_NE(box->localMessages().GetPrivateChatData("D-bob"), nullptr);
    EXPECT_TRUE(box->localMessages().GetPrivateChatData("D-bob")->LocalReceiveLines.empty());
    EXPECT_EQ(full()->m_PrivateChatPanel->m_PMPlayerList->numChildren(), 1) << "listed without lines";

    // Carol's line is stored in her own conversation and lists her as the second partner, while
    // the open conversation with bob stays empty.
    Receive(EChatType::Private, "carol", "alice", "from carol");
    EXPECT_EQ(privateList()->numChildren(), 0);
    EXPECT_EQ(box->localMessages().GetPrivateChatData("D-carol")->LocalReceiveLines.size(), 1u);
    EXPECT_EQ(full()->m_PrivateChatPanel->m_PMPlayerList->numChildren(), 2);
    Receive(EChatType::Private, "bob", "alice", "from bob");
    ASSERT_EQ(privateList()->numChildren(), 1);
    EXPECT_EQ(
        dynamic_cast<Chat::UI_FullSizeChatEntry*>(privateList()->GetChildAt(0))->m_MessageContent->text(),
        "from bob");
    // System lines never reach the full chat.
    Receive(EChatType::System, "bob", "", "system");
    EXPECT_EQ(full()->m_WorldChatList->numChildren(), 0);
}

// Covers both directions: picking a sticker sends its code as a private message, and a received
// code is drawn as an icon.
TEST_F(ChatBoxTest, AStickerPickedOnThePrivateTabGoesToThePartnerAndShowsAsTheStickersIcon) {
    box->AutoInputPrivateMessage("D-bob", "bob", "D-bob");
    ASSERT_TRUE(driver.Click("ChatBox/FullSizeChatBox/StickerButton"));
    EXPECT_TRUE(full()->m_StickerPanel->visible());
    // The list item is named after the full sticker code, brackets included, and that code is what
    // gets sent.
    ASSERT_TRUE(driver.Click("ChatBox/FullSizeChatBox/StickerPanel/StickerList/[#$sticker-laugh$#]"));
    EXPECT_FALSE(full()->m_StickerPanel->visible());
    EXPECT_EQ(sent, std::vector<std::string>{"/msg D-bob [#$sticker-laugh$#]"});
    EXPECT_EQ(privateList()->numChildren(), 0) << "shown only when the service returns it";

    Receive(EChatType::Private, "bob", "alice", "[#$sticker-laugh$#]");
    auto* entry = dynamic_cast<Chat::UI_FullSizeChatEntry*>(privateList()->GetChildAt(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_isSticker->selectedIndex(), 1);
    EXPECT_EQ(entry->m_StickerIcon->url(), "ui://Chat/laugh");
    EXPECT_EQ(entry->m_StickerIcon->width(), 160.0f);
    // The small box shows a word in place of the icon.
    EXPECT_NE(MiniText(0).find("[Sticker]"), std::string::npos);
    // A code that no sticker of the package has is plain text, never a path.
    Receive(EChatType::Private, "bob", "alice", "[#$sticker-../../etc$#]");
    auto* other = dynamic_cast<Chat::UI_FullSizeChatEntry*>(privateList()->GetChildAt(1));
    EXPECT_EQ(other->m_StickerIcon->url(), "");
    // Compares the text after markup parsing, so the square brackets must survive as plain
    // characters.
    EXPECT_EQ(other->m_MessageContent->parsedText(), "[#$sticker-../../etc$#]");
}

TEST_F(ChatBoxTest, AJoinLinkJoinsItsRoomUntilItIsElevenSecondsOld) {
    std::vector<std::string> joined;
    // Stands in for the real join and notes the room code, which travels in the line's metadata.
    UI_ChatBox::tryStartQuickMatch =
        std::function<void(const std::string&)>([&](const std::string& room) { joined.push_back(room); });
    box->OpenFullSizeChat(0);
    const int64_t now = loom::DateTime::UnixNowSeconds();
    Receive(EChatType::Public, "bob", "", "join me", now, "joinQuickMatch", "QK42ZX");
    // The colour tag marks a live join link in the small box.
    EXPECT_NE(MiniText(0).find("[color=#58d972]"), std::string::npos);
    ASSERT_TRUE(driver.Click("ChatBox/FullSizeChatBox/WorldChatList/FullSizeChatEntry"));
    EXPECT_EQ(joined, std::vector<std::string>{"QK42ZX"});

    // An old announcement offers no link; each new line refreshes the others.
    Receive(EChatType::Public, "carol", "", "late", now - 11, "joinQuickMatch", "OLD111");
    EXPECT_EQ(MiniText(1).find("[color=#58d972]"), std::string::npos);
    auto* late = dynamic_cast<Chat::UI_FullSizeChatEntry*>(full()->m_WorldChatList->GetChildAt(1));
    // Without a handler a click on the entry cannot join, so the missing colour is not the only
    // sign.
    EXPECT_TRUE(late->onClick.isEmpty());
}

// The first line comes at 0 s and the second at 5 s. At 12.9 s the box is still visible, 7.9 s
// after the second line although well over 8 s after the first; at 13.1 s it is hidden.
TEST_F(ChatBoxTest, EachLineRestartsTheSmallBoxsEightSecondCountdown) {
    Receive(EChatType::Public, "bob", "", "one");
    Frames(5);
    Receive(EChatType::Public, "bob", "", "two");
    Frames(7.9);
    EXPECT_TRUE(box->view()->m_SmallChatBox->visible());
    Frames(0.2);
    EXPECT_FALSE(box->view()->m_SmallChatBox->visible());
    Receive(EChatType::Public, "bob", "", "three");
    EXPECT_TRUE(box->view()->m_SmallChatBox->visible());
    // Hiding the box did not drop the earlier lines.
    EXPECT_EQ(mini()->numChildren(), 3);
    // A line without a stamp refreshes the box but adds nothing.
    Receive(EChatType::Public, "bob", "", "history", 0);
    EXPECT_EQ(mini()->numChildren(), 3);
}

}  // namespace

// Opening the full chat forbids a set of toggles. A Reset in that state must allow them again, or
// they would stay blocked with no chat left to release them. TearDown calls Reset once more, so a
// second call has to do no harm.
TEST_F(ChatBoxTest, AResetWhileTheFullChatIsOpenGivesTheSwitchesBack) {
    // Registered first, so that the checks below concern toggles the mediator knows.
    for (auto t : UI_ChatBox::kForbiddenWhileOpen) UIToggleMediator::Register(t);
    ASSERT_TRUE(driver.Click("ChatBox/ChatButton")) << driver.Dump();
    EXPECT_EQ(box->view()->m_size->selectedPage(), "new_big");
    for (auto t : UI_ChatBox::kForbiddenWhileOpen) EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(t));
    box->Reset();
    for (auto t : UI_ChatBox::kForbiddenWhileOpen) EXPECT_TRUE(UIToggleMediator::IsAllowedToToggle(t));
    EXPECT_EQ(box->view()->m_size->selectedPage(), "new_small");
    // The mediator's state is static and would carry over into the next test.
    UIToggleMediator::ResetAll();
}
