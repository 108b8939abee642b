// The round's chat box on the mission screen: the social chat widget is
// made inside its slot, shows the lines the chat client reports, takes taps
// without taking the movement stick's, and its Reset — when the mission-failed transition ends or the screen
// goes — stops it taking lines and leaves nothing subscribed.

#include <gtest/gtest.h>

#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/Chat.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIRoot.h"
#include "social/chat/ChatRecords.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

class InRoundChatTest : public HudTest {
protected:
    InRoundChatTest() {
        loom::PlayerPrefs::DeleteAll();
        // Loaded once the player has reached the home space.
        PackageManager::LateInitCommonFairyPackages();
        InstallInRoundHudWidgets();
    }
    void Say(const std::string& content) {
        ChatMessageContext line(EChatType::Public, FriendData("bob", "Bob", "", {}),
                                loom::DateTime::UnixNowSeconds());
        line.Content = content;
        hub->Publish(ReceiveLineEvent{line});
    }
    Chat::UI_ChatBox* Box() { return Layout().m_ChatBox->GetChild<Chat::UI_ChatBox>("ChatBox"); }
    std::vector<std::string> MiniLines() {
        std::vector<std::string> out;
        auto* list = Box()->m_SmallChatBox->m_MiniChatList;
        for (int i = 0; i < list->numChildren(); ++i)
            out.push_back(
                dynamic_cast<Chat::UI_MiniMessageEntry*>(list->GetChildAt(i))->m_MessageContent->text());
        return out;
    }
    // Whether a touch at `point` reaches `object`.
    static bool Hits(loom::ui::UIObject* object, loom::Vector2 point) {
        for (auto* o = loom::ui::UIRoot::inst()->HitTest(point); o; o = o->parent())
            if (o == object) return true;
        return false;
    }
    static bool Mentions(const std::vector<std::string>& lines, const std::string& what) {
        for (const auto& line : lines)
            if (line.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(InRoundChatTest, AChatLineShowsInTheRoundUntilTheChatBoxIsReset) {
    struct Case {
        const char* reset;
        std::function<void()> run;
        bool screenStays;
    };
    const Case cases[] = {
        {"mission failed",
         [&] {
             hub->Publish(MessageHubEvents::DisplayMissionFailedInGameViewEvent{});
             Frames(40);  // the failed transition ends
         },
         true},
        {"screen removed", [&] { hub->Publish(RemoveAllViewsEvent{}); }, false},
    };
    for (const Case& c : cases) {
        const auto before = Subscriptions();
        OpenGame();
        ASSERT_NE(Box(), nullptr) << c.reset;
        Say("over here");
        EXPECT_TRUE(Mentions(MiniLines(), "over here")) << c.reset;
        EXPECT_TRUE(Box()->m_SmallChatBox->visible()) << c.reset;
        // Collapsed, the movement stick keeps the touches where the small box
        // lies under it; the small box's free edge opens the full chat, which
        // covers the HUD until it closes.
        auto* root = loom::ui::UIRoot::inst();
        const auto stick = Layout().m_JoystickHolder->globalRect().center();
        EXPECT_TRUE(Hits(Layout().m_JoystickHolder, stick)) << c.reset;
        const auto small = Box()->m_SmallChatBox->globalRect();
        const loom::Vector2 uncovered{small.x + 10, small.center().y};
        EXPECT_TRUE(Hits(Box()->m_SmallChatBox, uncovered)) << c.reset;
        root->TouchBegin(uncovered, 0, 0);
        root->TouchEnd(uncovered, 0);
        EXPECT_EQ(Box()->m_size->selectedPage(), "new_big") << c.reset;
        EXPECT_TRUE(driver.Click("GameView_Mobile/ChatBox/ChatBox/FullSizeChatBox/CloseButton")) << c.reset;
        EXPECT_EQ(Box()->m_size->selectedPage(), "new_small") << c.reset;
        EXPECT_TRUE(Hits(Layout().m_JoystickHolder, stick)) << c.reset;

        const auto taking = Subscriptions();
        c.run();
        Say("too late");
        if (c.screenStays) {
            // Still on the screen, the box no longer takes lines.
            EXPECT_FALSE(Mentions(MiniLines(), "too late")) << c.reset;
            EXPECT_LT(Subscriptions(), taking) << c.reset;
        }
        hub->Publish(RemoveAllViewsEvent{});
        EXPECT_EQ(Subscriptions(), before) << c.reset;
    }
}

}  // namespace
