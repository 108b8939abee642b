// A friend's invitation out of a real team room on two devices of one
// network: the host's friend entry sends the room's six-character code (the
// room is listed under the code's digest), and the friend accepting it joins
// the same room through the map selection's join view.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/settings/ApplicationSettings.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/FriendList.h"
#include "generated/ui/MapSelection.h"
#include "generated/ui/UIBindings.h"
#include "net/GameHandler.h"
#include "net/NetworkTemplates.h"
#include "net/SessionTeamRoomService.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIPackage.h"
#include "social/friends/FriendData.h"
#include "ui/missions/MapSelection.h"
#include "ui/social/FriendList.h"
#include "ui/social/FriendSearch.h"

namespace Quillmoor {
namespace {

using Maps::Models::GameContext;
using Networking::SessionTeamRoomService;

// Plays an invitation through with real sessions: device 0 creates a room and presses its friend
// entry, and the event caught on its hub is handed to device 1, whose join view enters the code.
// Chat is not involved, so the test itself carries the invitation across. SetUp gives each device
// its own hub, handler and quick view over one shared network, and On and Until enter a device and
// advance the frames. Click calls the button's handlers directly, without looking for it by path
// or position.
void Click(loom::ui::UIObject* button) {
    loom::ui::EventContext context;
    button->onClick.Call(context);
}

// The friend's map selection: its quick view, already open.
struct OpenQuickView final : IMapSelectionJoin {
    MapSelection::UI_QuickMapSelectionView* view = nullptr;
    int PopupCreationCount() override { return 0; }
    loom::Task<bool> WaitUntilCreatedAsync(int) override { co_return true; }
    loom::ui::UIComponent* QuickMapSelectionView() override { return view; }
    loom::ui::UIInput* JoinRoomInput() override { return view->m_JoinRoomView->m_inputBox; }
    loom::ui::UIObject* JoinRoomButton() override { return view->m_JoinRoomView->m_JoinRoomButton; }
};

class TeamRoomInvitation : public ::testing::Test {
protected:
    // root owns the view tree, while view and join.view only point into it. rooms works on that
    // tree and is therefore released first in TearDown.
    struct Device {
        IMessageHub* hub = nullptr;
        Networking::GameHandler* handler = nullptr;
        std::shared_ptr<loom::ui::UIObject> root;
        MapSelection::UI_QuickMapSelectionView* view = nullptr;
        std::unique_ptr<UI_QuickMapSelectionView> rooms;
        OpenQuickView join;
        TokenList tokens;
    };

    void SetUp() override {
        // Log output is off unless RUN_LOG is set in the environment; any value turns it on.
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        Networking::RegisterNetworkTemplates();
        // A static pointer to the fixture's own network. It is set before the handlers are made
        // and cleared only after they have shut down.
        Networking::GameHandler::network = &net;
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            GameContext::ResetForTesting();
            devices.engine(i).scenes().CreateScene("Main");
            auto* owner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            // d.hub points into this object, so it has to survive a scene change.
            loom::GameObject::DontDestroyOnLoad(owner->gameObject());
            Device& d = list[i];
            d.hub = &owner->GetMessageHub();
            d.handler = loom::GameObject::Create("GameHandler")->AddComponent<Networking::GameHandler>();
            APIProfile profile;
            profile.missionId = "1-3";
            UserRuntimeData::Initialize()->playerProfile.UpdateAPIProfile(profile);
            PackageManager::AddPackage("Dialog");
            PackageManager::AddPackage("MapSelection");
            // Binding precedes CreateObject because the cast below needs an object of the
            // generated class.
            BindAllUIPackages();
            d.root = loom::ui::UIPackage::CreateObject("MapSelection", "QuickMapSelectionView");
            d.view = dynamic_cast<MapSelection::UI_QuickMapSelectionView*>(d.root.get());
            d.rooms = std::make_unique<UI_QuickMapSelectionView>(d.view);
            d.rooms->Initialize(d.tokens, d.hub, [] {});
            d.join.view = d.view;
            UI_GameInvitation::mapSelection = &d.join;
        }
        devices.RunFrames(1);
    }
    void TearDown() override {
        // Counts 1, 0, so the guest leaves before the host. The test in the loop head also ends
        // the unsigned count before it could wrap around.
        for (size_t i = 2; i-- > 0;) {
            auto in = devices.Enter(i);
            UI_GameInvitation::mapSelection = nullptr;
            list[i].rooms->Deinitialize();
            list[i].rooms.reset();
            list[i].hub->Unsubscribe(list[i].tokens);
            list[i].handler->ShutdownAllRunners();
        }
        // Gives the runners a few frames to finish shutting down before the user data and the game
        // context they may use are taken away.
        devices.RunFrames(3);
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            UserRuntimeData::Shutdown();
            GameContext::ResetForTesting();
        }
        Networking::GameHandler::network = nullptr;
        PackageManager::SetBundleLoadFunc(nullptr);
    }

    // Passes on whatever f returns. A task started this way outlives the call, and the frames run
    // later carry it on.
    template <class F>
    auto On(size_t i, F f) {
        auto in = devices.Enter(i);
        return f(list[i]);
    }
    // The condition is checked before each frame, so one that already holds costs none. After the
    // given number of frames without success the result is false. Frames run between the checks,
    // when no device is entered.
    template <class F>
    bool Until(size_t i, F done, int frames = 1500) {
        for (int n = 0; n < frames; ++n) {
            if (On(i, [&](Device& d) { return done(d); })) return true;
            devices.RunFrame();
        }
        return false;
    }

    loom::net::InProcessNetwork net;
    loom::testing::Devices devices{2};
    Device list[2];
};

TEST_F(TeamRoomInvitation, TheHostsInvitationCarriesTheRoomCodeAndTheFriendJoinsTheSameRoom) {
    On(0, [](Device& d) { Click(d.view->m_CreateRoomButton); });
    ASSERT_TRUE(Until(0, [](Device& d) { return d.view->m_ActiveView->selectedPage() == "TeamRoomView"; }));

    // The host's friend entry, while idle in the room.
    std::vector<SendGameInvitationEvent> sent;
    std::string code;
    On(0, [&](Device& d) {
        code = SessionTeamRoomService::Instance()->RoomCode();
        ASSERT_TRUE(SessionTeamRoomService::IsCurrentlyInRoomAndIdleState());
        ASSERT_NE(GameContext::SessionProps(), nullptr);
        EXPECT_NE(GameContext::SessionProps()->RoomName, code) << "the room is listed under another name";
        // A list of its own, so that the subscription, whose handler writes to the test's locals,
        // and those made by the friend list end together before the lambda returns.
        TokenList tokens;
        tokens.push_back(d.hub->Subscribe<SendGameInvitationEvent>(
            [&](SendGameInvitationEvent& e) { sent.push_back(e); }));
        FriendData bob;
        bob.username = "bob";
        bob.display_name = "Bob";
        // Filled before Init, since the entry is looked up straight after it with no frame in
        // between.
        FriendRuntimeData::FriendDataList = std::vector<FriendData>{bob};
        auto* panel = dynamic_cast<FriendList::UI_FriendList*>(d.view->m_TeamRoomView->m_FriendList);
        ASSERT_NE(panel, nullptr);
        // The logic object wants shared ownership of a panel that belongs to the room view, so it
        // shares the existing owner instead of creating a second one.
        UI_FriendList friends(std::static_pointer_cast<FriendList::UI_FriendList>(panel->shared_from_this()));
        friends.Init(&tokens, d.hub);
        auto* entry = friends.EntryOf("bob");
        ASSERT_NE(entry, nullptr);
        Click(entry->m_GameInvitationButton);
        d.hub->Unsubscribe(tokens);
    });
    // No frame has run since the press, so the event must have been published during it. Stopping
    // here also protects the access to sent[0].
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(sent[0].Props.RoomName, code);

    // The friend accepts: the join view takes the code and enters the same room.
    auto accepted = On(1, [&](Device&) {
        // Region and channel are the friend's current ones, so this join involves no move and
        // tests the room code alone.
        return UI_GameInvitation::TryToJoinGameAsync(sent[0].Props,
                                                     Settings::NetworkSettings::CurrentRegion.Get(),
                                                     Settings::NetworkSettings::CurrentChannel.Get());
    });
    ASSERT_TRUE(Until(1, [](Device& d) { return d.view->m_ActiveView->selectedPage() == "TeamRoomView"; }))
        << On(1, [](Device& d) { return d.view->m_JoinRoomView->m_message->text(); });
    // Completion is tested first so that the result of an unfinished task is never read.
    EXPECT_TRUE(accepted.IsCompleted() && accepted.Result());
    On(1, [&](Device& d) {
        // The Client role shows that the friend entered an existing room and did not open a new
        // one; the matching code shows that it is the host's.
        EXPECT_EQ(d.view->m_TeamRoomView->m_Role->selectedPage(), "Client");
        EXPECT_EQ(d.view->m_TeamRoomView->m_roomCode->text(), code);
    });
}

}  // namespace
}  // namespace Quillmoor
