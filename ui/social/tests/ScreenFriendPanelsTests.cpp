// The map selection popup with the friend panels of this layer: the team
// room shows its own friend list (fetched from a loopback backend) under its
// own id, and an accepted invitation joins through the open popup's join view.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/SessionEvents.h"
#include "core/settings/ApplicationSettings.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/FriendList.h"
#include "generated/ui/MapSelection.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/ui/Controller.h"
#include "social/chat/ChatMessageContext.h"
#include "social/friends/FriendEvents.h"
#include "social/friends/FriendListLogic.h"
#include "ui/missions/MapSelection.h"
#include "ui/missions/ResultPanel.h"
#include "ui/social/ScreenFriendPanels.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

// Opens the map selection popup through its toggle and works the friend panel inside the team
// room, with friends served over a loopback HTTPS backend. The fixture links the pieces: a toggle
// response adds the popup, FriendListLogic connects the user data with the hub, and the panels
// react to events that carry their own instance id. Quick gives the open popup's view or null,
// which is also how the tests see that it has closed. Setup and teardown sit in the constructor
// and destructor, and their order follows who uses whom.
class TeamRoomFriendPanelsTest : public ScreenTest {
protected:
    TeamRoomFriendPanelsTest() {
        // Logging to stderr stays off unless RUN_LOG is set in the environment.
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        // Two friends, no requests.
        backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/friends") {
                res.set_content(
                    R"([{"username":"bob","display_name":"Bob","address":"0xbob","last_login_game_at":null,"random":0,"nfts":null},
                        {"username":"carol","display_name":"Carol","address":"0xcarol","last_login_game_at":null,"random":0,"nfts":null}])",
                    "application/json");
            } else if (req.path == "/friends/pending_list") {
                res.set_content("[]", "application/json");
            } else {
                res.status = 404;
            }
        });
        // The client has to accept the loopback server's own certificate before the first request
        // is made.
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        // Addresses and token are set after the reset, so they are not cleared by it.
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        APIs::API::AccessToken = std::string("token-alice-secret");
        SelectionScreenServices::Reset();
        InstallTeamRoomFriendPanels();
        RegisterMissionScreens();
        // Creates the Instance that the profile update and FriendListLogic use just below.
        UserRuntimeData::Initialize();
        APIProfile profile;
        profile.username = "alice";
        profile.display_name = "Alice";
        profile.missionId = "1-3";
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        logic = std::make_unique<FriendListLogic>(UserRuntimeData::Instance, hub);
        // The screens start after their registration and after the profile is filled, so they
        // begin with a known player.
        StartScreens();
        UIToggleMediator::Initialize(hub);
        for (EUIToggle t :
             {EUIToggle::MapSelection, EUIToggle::FriendList, EUIToggle::SearchFriendPanel,
              EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station, EUIToggle::BuildMode})
            UIToggleMediator::Register(t);
        // The home space adds the popup when its toggle goes on.
        tokens.push_back(hub->Subscribe<ResponseUIToggleEvent>([](ResponseUIToggleEvent& e) {
            if (e.UIToggle == EUIToggle::MapSelection && e.CanToggleOn)
                ViewHelper::AddPopup(EViewLogicID::MapSelection);
        }));
    }
    // The popup closes first and gets two frames to go, while the logic and user data its panels
    // use still exist. The logic is then released before the user data it was built on, and the
    // shared client forgets the certificate file.
    ~TeamRoomFriendPanelsTest() override {
        UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
        Frames(2);
        logic.reset();
        UserRuntimeData::Shutdown();
        SelectionScreenServices::Reset();
        APIs::API::ResetForTests();
        loom::http::Client::Shared().SetCaFile("");
    }

    MapSelection::UI_QuickMapSelectionView* Quick() const {
        auto* quick = MapSelectionViewLogic::QuickView();
        return quick ? quick->view() : nullptr;
    }
    // Frames until `done`, with time for the HTTPS replies of other threads.
    bool Until(const std::function<bool()>& done) {
        // A steady clock bounds the wait to 20 seconds, unaffected by changes of the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last look after the deadline, so a condition met during the final frame still
        // counts.
        return done();
    }
    // Calls the click listeners directly with an empty context, so neither the button's position
    // nor its visibility matters.
    static void Click(loom::ui::UIObject* button) {
        loom::ui::EventContext context;
        button->onClick.Call(context);
    }

    loom::http::testing::LoopbackServer backend;
    // Held by pointer so that the destructor can end it ahead of the user data, instead of at
    // member destruction.
    std::unique_ptr<FriendListLogic> logic;
};

// Follows one list through on, off and a close while open, then a second popup, to show that no
// state or subscription of the first room reaches the second.
TEST_F(TeamRoomFriendPanelsTest,
       TheTeamRoomShowsItsOwnFriendListUnderItsIdAndSwitchesItOffWhenThePopupCloses) {
    UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
    Frames(2);
    ASSERT_NE(Quick(), nullptr);
    // The page is set by hand, as the way a player reaches the team room is not under test.
    Quick()->m_ActiveView->SetSelectedPage("TeamRoomView");
    auto* room = Quick()->m_TeamRoomView;
    auto* list = dynamic_cast<FriendList::UI_FriendList*>(room->m_FriendList);
    ASSERT_NE(list, nullptr) << "the room's friend list is the friend list panel";
    EXPECT_FALSE(list->visible());

    // The room's button toggles the list under the room's id: the friends come from the backend.
    Click(room->m_FriendListButton);
    EXPECT_TRUE(
        UIToggleMediator::IsActive(EUIToggle::FriendList, FriendListManager::InstanceID::TeamRoomView));
    EXPECT_TRUE(list->visible());
    // The list is visible at once, but its rows come only after the backend's reply, hence the
    // wait.
    ASSERT_TRUE(Until([&] { return list->m_List->numChildren() == 2; }));
    EXPECT_NE(list->m_List->GetChild("bob"), nullptr);
    EXPECT_NE(list->m_List->GetChild("carol"), nullptr);

    // The home space's panels answer to their own id only.
    hub->Publish(ResponseUIToggleEvent{EUIToggle::FriendList, false,
                                       FriendListManager::InstanceID::HomeSpaceView, EUIViewType::Windowed,
                                       std::nullopt});
    EXPECT_TRUE(list->visible());
    Click(room->m_FriendListButton);
    EXPECT_FALSE(list->visible());

    // Closed with the list open, the popup's panels hear no more; the next
    // popup's room has its own, hidden until its button.
    Click(room->m_FriendListButton);
    ASSERT_TRUE(Until([&] { return list->m_List->numChildren() == 2; }));
    // From here on, room and list belong to the closed popup and must not be used; the test
    // fetches the new popup's widgets afresh.
    UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
    Frames(2);
    EXPECT_EQ(Quick(), nullptr);
    EXPECT_FALSE(
        UIToggleMediator::IsActive(EUIToggle::FriendList, FriendListManager::InstanceID::TeamRoomView))
        << "the closed room's list is switched off";
    // Sent while no popup is open. A subscription left over from the closed room would act on a
    // destroyed panel, and the next room must not start visible because of it.
    hub->Publish(ResponseUIToggleEvent{EUIToggle::FriendList, true,
                                       FriendListManager::InstanceID::TeamRoomView, EUIViewType::Windowed,
                                       std::nullopt});
    UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
    Frames(2);
    ASSERT_NE(Quick(), nullptr);
    auto* next = dynamic_cast<FriendList::UI_FriendList*>(Quick()->m_TeamRoomView->m_FriendList);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->visible());
    // Checked without a wait and before the button is clicked, so these rows cannot depend on a
    // fetch started by that click.
    EXPECT_EQ(next->m_List->numChildren(), 2) << "drawn from the friends the device knows";
    Click(Quick()->m_TeamRoomView->m_FriendListButton);
    EXPECT_TRUE(next->visible());
}

// The game's shutdown drops the screens as they stand, the team room open,
// before its session goes: the events that come after find no friend panel.
TEST_F(TeamRoomFriendPanelsTest, AfterTheScreensShutDownWithTheTeamRoomOpenItsFriendPanelsHearNothing) {
    UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
    Frames(2);
    ASSERT_NE(Quick(), nullptr);
    Quick()->m_ActiveView->SetSelectedPage("TeamRoomView");
    // Shuts the service down with the popup still open and its toggle on, so the usual clean-up on
    // switching off has not run first.
    UIService::Shutdown();
    EXPECT_EQ(Quick(), nullptr);
    // Nothing is compared after these events: the test passes if none of them reaches a freed
    // panel. The frame at the end lets deferred work run too.
    hub->Publish(MessageHubEvents::SessionSpawnedEvent{});
    hub->Publish(MessageHubEvents::SessionDespawnedEvent{});
    hub->Publish(UpdateFriendListUIEvent{});
    hub->Publish(UpdatePendingListUIEvent{});
    hub->Publish(ConnectedChatEvent{});
    hub->Publish(DisconnectedChatEvent{});
    Frames(1);
}

// Starts with no popup open, so the invitation itself has to open one and turn to its join page.
TEST_F(TeamRoomFriendPanelsTest, AnAcceptedInvitationOpensThePopupAndJoinsWithTheRoomCodeAsSent) {
    SessionProps props;
    props.RoomName = "qk42zx";
    auto join = UI_GameInvitation::TryToJoinGameAsync(props, Settings::NetworkSettings::CurrentRegion.Get(),
                                                      Settings::NetworkSettings::CurrentChannel.Get());
    ASSERT_TRUE(Until([&] { return join.IsCompleted(); }));
    // True here means the code was handed to the join view. The join itself runs on and ends in an
    // error below, so the two outcomes are separate.
    EXPECT_TRUE(join.Result());
    ASSERT_NE(Quick(), nullptr);
    EXPECT_EQ(Quick()->m_ActiveView->selectedPage(), "JoinRoomView");
    auto* view = Quick()->m_JoinRoomView;
    // The lower-case code must reach the input box unchanged, since altering its case could name a
    // different room.
    EXPECT_EQ(view->m_inputBox->text(), "qk42zx");
    // The join button's click ran the join with the code; no service answers here.
    ASSERT_TRUE(Until([&] { return view->m_State->selectedPage() == "Error"; }))
        << view->m_State->selectedPage();
    EXPECT_EQ(view->m_message->text(), "Unable to connect")
        << "a code of the right length reaches the service";
}

}  // namespace
