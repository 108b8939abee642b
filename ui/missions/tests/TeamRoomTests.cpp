// The map selection popup's room pages on two devices of one network: the
// first creates a team room and shows its code, the second joins it with the
// code typed in lower case (after a code of five letters that the service
// refuses), the host's start runs the countdown on both, and a leave is
// refused once it runs; a client that leaves before goes back to no room page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/MapSelection.h"
#include "generated/ui/UIBindings.h"
#include "net/GameHandler.h"
#include "net/MainGameConnectionManager.h"
#include "net/NetworkTemplates.h"
#include "net/SessionTeamRoomService.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIPackage.h"
#include "ui/missions/MapSelection.h"

namespace Quillmoor {
namespace {

using Maps::Models::GameContext;
using Networking::ETeamRoomState;
using Networking::SessionTeamRoomService;

// Runs two devices in one process, joined by an in-process network, and plays a team room through
// the real popup view on each. SetUp builds a separate hub, game handler, profile and view per
// device. Singletons such as SessionTeamRoomService belong to the device that is currently
// entered, so test code reaches a device through On or Until. Until also advances the frames that
// carry messages between the two. TearDown closes the views and runners while both devices still
// exist.
void Click(loom::ui::UIObject* button) {
    loom::ui::EventContext context;
    button->onClick.Call(context);
}

class TeamRoom : public ::testing::Test {
protected:
    // The root keeps the view alive and view is a plain pointer into it. The tokens collect the
    // subscriptions made by rooms, and TearDown returns them to the same device's hub.
    struct Device {
        IMessageHub* hub = nullptr;
        Networking::GameHandler* handler = nullptr;
        std::shared_ptr<loom::ui::UIObject> root;
        MapSelection::UI_QuickMapSelectionView* view = nullptr;
        std::unique_ptr<UI_QuickMapSelectionView> rooms;
        TokenList tokens;
    };

    void SetUp() override {
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        Networking::RegisterNetworkTemplates();
        // A static pointer to a fixture member, set before the handlers are created so that both
        // devices meet on the same network. TearDown has to clear it.
        Networking::GameHandler::network = &net;
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
        for (size_t i = 0; i < 2; ++i) {
            // Makes device i the current one until the end of this turn of the loop. It needs a
            // name, because an unnamed temporary would leave the device again at once and the
            // objects below would be created elsewhere.
            auto in = devices.Enter(i);
            GameContext::ResetForTesting();
            devices.engine(i).scenes().CreateScene("Main");
            auto* owner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            // Keeps the hub alive if a scene is loaded, since list and the popup go on using its
            // address.
            loom::GameObject::DontDestroyOnLoad(owner->gameObject());
            list[i].hub = &owner->GetMessageHub();
            list[i].handler =
                loom::GameObject::Create("GameHandler")->AddComponent<Networking::GameHandler>();
            APIProfile profile;
            profile.display_name = "Player " + std::to_string(i);
            profile.missionId = "1-3";
            UserRuntimeData::Initialize()->playerProfile.UpdateAPIProfile(profile);
            PackageManager::AddPackage("Dialog");
            PackageManager::AddPackage("MapSelection");
            BindAllUIPackages();
            Device& d = list[i];
            d.root = loom::ui::UIPackage::CreateObject("MapSelection", "QuickMapSelectionView");
            d.view = dynamic_cast<MapSelection::UI_QuickMapSelectionView*>(d.root.get());
            d.rooms = std::make_unique<UI_QuickMapSelectionView>(d.view);
            d.rooms->Initialize(d.tokens, d.hub, [] {});
        }
        devices.RunFrames(1);
    }
    void TearDown() override {
        // Counts down with an unsigned index: the test sees 2 and then 1 while the body gets 1 and
        // then 0. The joining device is therefore shut down before the host.
        for (size_t i = 2; i-- > 0;) {
            auto in = devices.Enter(i);
            // The view logic lets go first, while its hub and handler still exist; the tokens and
            // runners follow.
            list[i].rooms->Deinitialize();
            list[i].rooms.reset();
            list[i].hub->Unsubscribe(list[i].tokens);
            list[i].handler->ShutdownAllRunners();
        }
        // Runs with no device entered, giving both a few frames to finish the shutdown before
        // their user data is removed.
        devices.RunFrames(3);
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            UserRuntimeData::Shutdown();
            GameContext::ResetForTesting();
        }
        Networking::GameHandler::network = nullptr;
        PackageManager::SetBundleLoadFunc(nullptr);
    }

    // Runs f with device i entered and leaves it when f returns. An ASSERT inside f ends only that
    // function and not the test, so conditions the whole test depends on are asserted outside.
    template <class F>
    auto On(size_t i, F f) {
        auto in = devices.Enter(i);
        return f(list[i]);
    }
    std::string ActivePage(size_t i) {
        return On(i, [](Device& d) { return d.view->m_ActiveView->selectedPage(); });
    }
    // Runs frames until `done` holds on device i (at most `frames`).
    template <class F>
    bool Until(size_t i, F done, int frames = 1500) {
        // The condition is checked before a frame is run, so one that already holds costs no
        // frame. On has left the device again by the time RunFrame moves both devices forward.
        for (int n = 0; n < frames; ++n) {
            if (On(i, [&](Device& d) { return done(d); })) return true;
            devices.RunFrame();
        }
        return false;
    }

    // Members are destroyed in reverse order, so the views in list go first, then the devices, and
    // the network they used goes last.
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices{2};
    Device list[2];
};

TEST_F(TeamRoom, CreateShowsTheCodeJoinByItsLowerCaseFormAndTheHostsStartCountsDownOnBoth) {
    // Device 0 creates: the page change alone starts it.
    std::vector<std::string> createPages;
    On(0, [&](Device& d) {
        EXPECT_TRUE(d.view->m_CreateRoomButton->visible());
        auto* state = d.view->m_CreateRoomView->m_State;
        // Attached before the click so that the first page change is recorded too. The pages are
        // compared after the wait, when "Creating" must have been followed by a return to "Idle".
        state->onChanged.Add([&createPages, state] { createPages.push_back(state->selectedPage()); });
        Click(d.view->m_CreateRoomButton);
    });
    ASSERT_TRUE(Until(0, [](Device& d) { return d.view->m_ActiveView->selectedPage() == "TeamRoomView"; }));
    std::string code;
    EXPECT_EQ(createPages, (std::vector<std::string>{"Creating", "Idle"}));
    On(0, [&](Device& d) {
        EXPECT_EQ(d.view->m_TeamRoomView->m_Role->selectedPage(), "Host");
        code = d.view->m_TeamRoomView->m_roomCode->text();
        ASSERT_NE(SessionTeamRoomService::Instance(), nullptr);
        EXPECT_EQ(code, SessionTeamRoomService::Instance()->RoomCode());
    });
    // The refusal below depends on this length: "ABCDE" has five characters, one too few.
    ASSERT_EQ(code.size(), 6u);
    std::string lower = code;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Device 1: five letters first, then the code in lower case with blanks around it.
    On(1, [](Device& d) {
        Click(d.view->m_JoinRoomButton);
        EXPECT_EQ(d.view->m_ActiveView->selectedPage(), "JoinRoomView");
        d.view->m_JoinRoomView->m_inputBox->SetText("ABCDE");
        Click(d.view->m_JoinRoomView->m_JoinRoomButton);
    });
    ASSERT_TRUE(
        Until(1, [](Device& d) { return d.view->m_JoinRoomView->m_State->selectedPage() == "Error"; }));
    On(1, [&](Device& d) {
        EXPECT_EQ(d.view->m_JoinRoomView->m_message->text(), "Room code must have 6 characters");
        // Retry is checked without running a frame, so the page has to return to "Idle" within the
        // click itself.
        Click(d.view->m_JoinRoomView->m_RetryButton);
        EXPECT_EQ(d.view->m_JoinRoomView->m_State->selectedPage(), "Idle");
        // Joining has to strip the two leading blanks and the trailing one and ignore case, or the
        // six-character check or the room lookup would fail.
        d.view->m_JoinRoomView->m_inputBox->SetText("  " + lower + " ");
        Click(d.view->m_JoinRoomView->m_JoinRoomButton);
    });
    ASSERT_TRUE(Until(1, [](Device& d) { return d.view->m_ActiveView->selectedPage() == "TeamRoomView"; }));
    On(1, [&](Device& d) {
        EXPECT_EQ(d.view->m_TeamRoomView->m_Role->selectedPage(), "Client");
        EXPECT_EQ(d.view->m_TeamRoomView->m_roomCode->text(), code) << "the same room";
    });

    // The client leaves while the room waits: back to no room page. Then it comes back.
    On(1, [](Device& d) { Click(d.view->m_TeamRoomView->m_ExitRoomButton); });
    ASSERT_TRUE(Until(1, [](Device& d) { return d.view->m_ActiveView->selectedPage() == "None"; }));
    On(1, [&](Device& d) {
        Click(d.view->m_JoinRoomButton);
        // The box still held the padded code from the first join, so opening the page must have
        // cleared it.
        EXPECT_EQ(d.view->m_JoinRoomView->m_inputBox->text(), "") << "the join page starts empty";
        d.view->m_JoinRoomView->m_inputBox->SetText(lower);
        Click(d.view->m_JoinRoomView->m_JoinRoomButton);
    });
    ASSERT_TRUE(Until(1, [](Device& d) { return d.view->m_ActiveView->selectedPage() == "TeamRoomView"; }));

    // A client's start changes only its own page.
    On(1, [](Device& d) { Click(d.view->m_TeamRoomView->m_StartGameButton); });
    // Gives a start wrongly passed on by the client time to reach the host before the host's state
    // is checked.
    devices.RunFrames(10);
    On(0, [](Device&) { EXPECT_EQ(SessionTeamRoomService::Instance()->State(), ETeamRoomState::Idle); });
    // The client's click had changed its own page, so it is put back by hand. Otherwise the
    // "StartingGame" check below could pass on device 1 without the host's countdown.
    On(1, [](Device& d) { d.view->m_TeamRoomView->m_State->SetSelectedPage("Idle"); });

    // The host's start: the countdown on both.
    On(0, [](Device& d) { Click(d.view->m_TeamRoomView->m_StartGameButton); });
    // Waiting on device 0 also runs device 1, and the second wait still demands the Countdown
    // state, so both must be seen before the countdown ends.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(Until(i,
                          [](Device& d) {
                              // Read inside the entered device, so each turn sees that device's
                              // own service; it may be null, which counts as not yet.
                              auto* service = SessionTeamRoomService::Instance();
                              return service && service->State() == ETeamRoomState::Countdown &&
                                     d.view->m_TeamRoomView->m_State->selectedPage() == "StartingGame";
                          }))
            << "device " << i;

    // Leaving is refused once the countdown runs.
    On(0, [](Device& d) { Click(d.view->m_TeamRoomView->m_ExitRoomButton); });
    devices.RunFrames(5);
    On(0, [](Device& d) {
        EXPECT_EQ(d.view->m_ActiveView->selectedPage(), "TeamRoomView");
        // The click moves the inner page to "LeavingRoom" even though the leave is refused; the
        // refusal shows in the popup staying on "TeamRoomView".
        EXPECT_EQ(d.view->m_TeamRoomView->m_State->selectedPage(), "LeavingRoom");
    });
}

}  // namespace
}  // namespace Quillmoor
