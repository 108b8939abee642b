// Two players on separate devices, each with a stand-in home screen carrying
// the chat box, the friend list, the search panel and the invitation cards,
// over the in-process chat service and a loopback backend, driven as a
// player would.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/UIBindings.h"
#include "net/context/GameContext.h"
#include "platform/chat/ChatHttpServer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Wait.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "social/chat/ChatManager.h"
#include "social/friends/FriendListLogic.h"
#include "social/tests/SocialTestSupport.h"
#include "ui/social/ChatBox.h"
#include "ui/social/FriendList.h"
#include "ui/social/FriendSearch.h"

using namespace Quillmoor;
using namespace Quillmoor::testing;

namespace {

// Drives the social screens from button press to chat service or backend and back to the other
// player's widgets. SetUp builds both devices with MakeDevice and connects their chats, the tests
// then press and type by path, and TearDown takes it apart device by device. Much of the state is
// static but belongs to the entered device, so screen access goes through On, or through Click,
// Type and Read, which are built on it. Nothing arrives at the other side until frames run, so
// checks straight after a press see only its immediate effect, and RunUntil or Settle comes before
// the rest.
constexpr const char* kHome = "HomeSpaceView";

// The map selection's join view as the mission screens will give it: a
// popup made when its toggle turns on.
struct StandInMapSelection : IMapSelectionJoin {
    int created = 0;
    std::shared_ptr<loom::ui::UIComponent> popup;
    loom::ui::UIComponent* quick = nullptr;
    loom::ui::UIInput* input = nullptr;
    loom::ui::UIObject* button = nullptr;
    std::vector<std::string> joined;

    void Make() {
        popup = std::make_shared<loom::ui::UIComponent>();
        popup->SetName("MapSelectionView");
        auto q = std::make_shared<loom::ui::UIComponent>();
        q->SetName("QuickMapSelectionView");
        q->AddController("ActiveView", {"QuickMatch", "JoinRoomView"});
        auto in = std::make_shared<loom::ui::UIInput>();
        in->SetName("inputBox");
        auto join = std::make_shared<loom::ui::UIComponent>();
        join->SetName("JoinRoomButton");
        // Keeps the text as it stands at the press, so an entry in joined shows both that the
        // button was pressed and that the input had been filled before. The handler holds this, so
        // the struct must not move once Make has run.
        join->onClick.Add([this] { joined.push_back(input->text()); });
        quick = q.get();
        input = in.get();
        button = join.get();
        q->AddChild(in);
        q->AddChild(join);
        popup->AddChild(q);
        loom::ui::UIRoot::inst()->AddChild(popup);
        // Counted last, when the tree is on the root and the pointers are set, so whoever waits
        // for the count finds a complete view.
        ++created;
    }
    int PopupCreationCount() override { return created; }
    loom::Task<bool> WaitUntilCreatedAsync(int count) override {
        // count is the number of popups seen before asking for one. With 0 the wait ends when Make
        // raises created to 1; a popup that was already counted does not satisfy it.
        co_await loom::WaitUntil([this, count] { return created > count; });
        co_return true;
    }
    loom::ui::UIComponent* QuickMapSelectionView() override { return quick; }
    loom::ui::UIInput* JoinRoomInput() override { return input; }
    loom::ui::UIObject* JoinRoomButton() override { return button; }
};

// All that one device owns or points to. The subscriptions capture a reference to this object and
// mapSelection is published by address, so it stays in the fixture's array for the whole test.
struct Player {
    IMessageHub* hub = nullptr;
    ChatManager* chat = nullptr;
    std::unique_ptr<FriendListLogic> logic;
    std::shared_ptr<loom::ui::UIComponent> home;
    std::unique_ptr<UI_ChatBox> chatBox;
    std::unique_ptr<UI_FriendList> friendList;
    std::unique_ptr<UI_SearchFriendPanel> search;
    std::unique_ptr<FriendListManager> manager;
    std::unique_ptr<GameInviteManager> invites;
    loom::ui::UIObject* marker = nullptr;
    StandInMapSelection mapSelection;
    TokenList tokens;
    std::vector<SendLineEvent> sent;
};

class SocialScreensTest : public ::testing::Test {
protected:
    // The addresses and the hosted chat service must be in place before the devices are made,
    // because MakeDevice copies settings into each ChatManager and ConnectBoth logs in through
    // them.
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        loom::Log::AddSink(sink);
        loom::http::Client::Shared().SetCaFile(backend.server.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.server.baseUrl(), backend.server.baseUrl());
        service = std::make_shared<loom::chat::ChatService>(
            loom::chat::BackendLoginCheck(backend.server.baseUrl(), backend.server.certificateFile()));
        // The host name has to match the end of settings.Server, and TearDown removes the service
        // under the same name.
        loom::chat::InProcessChatNetwork::Instance().Host("screens", service);
        settings.Server = "inprocess://screens";
        for (size_t i = 0; i < 2; ++i) On(i, [&] { MakeDevice(i); });
        ConnectBoth();
    }
    // The chat box and the friend manager are reset while their hub subscriptions still exist,
    // then the tokens are dropped and the chat disconnects. The logic is freed here because the
    // fixture's destructor would destroy it with no device entered.
    void TearDown() override {
        for (size_t i = 0; i < 2; ++i) {
            On(i, [&] {
                Player& p = players[i];
                p.chatBox->Reset();
                p.manager->Reset();
                p.hub->Unsubscribe(p.tokens);
                p.chat->DisconnectChat();
                UIToggleMediator::ResetAll();
                UI_GameInvitation::mapSelection = nullptr;
                // The invitation test installs a function that answers true. An empty one is put
                // back so that the answer does not reach a later test.
                UI_Friend::isIdleInTeamRoom = std::function<bool()>();
                p.logic.reset();
            });
        }
        GameInviteManager::cardFactory = nullptr;
        loom::chat::InProcessChatNetwork::Instance().Remove("screens");
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::Log::RemoveSink(sink);
        loom::Log::SetStderrEnabled(true);
    }

    // Runs inside On(i). The order matters: the hub comes first because nearly everything takes
    // it, the user data before the FriendListLogic that receives it, the toggles before the
    // screens, and the friend list before the search panel and manager that are given its pointer.
    void MakeDevice(size_t i) {
        const Account& a = kAccounts[i];
        Player& p = players[i];
        // The chat tests read stored conversations back by owner, so leftovers under the same
        // account would be counted as their own.
        loom::PlayerPrefs::DeleteAll();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        p.hub = &loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->GetMessageHub();
        UserRuntimeData::Initialize();
        APIProfile profile;
        profile.username = a.username;
        profile.display_name = a.display;
        profile.address = a.address();
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        APIs::API::AccessToken = a.token;
        // The devices start apart on purpose: player 0 in asia on channel 1, player 1 in eu on
        // channel 2. The invitation test can then tell a move to the inviter's region from no move
        // at all.
        Settings::NetworkSettings::CurrentRegion = std::string(i == 0 ? "asia" : "eu");
        Settings::NetworkSettings::CurrentChannel = static_cast<int32_t>(i + 1);
        p.logic = std::make_unique<FriendListLogic>(UserRuntimeData::Instance, p.hub);
        p.chat = loom::GameObject::Create("Chat")->AddComponent<ChatManager>();
        p.chat->chatAppSettings = settings;
        ChatManager::InitInstance();
        // Copies each outgoing line as the chat box hands it to the hub, so a test can check the
        // command text built from what was typed.
        p.tokens.push_back(p.hub->Subscribe<SendLineEvent>([&p](SendLineEvent& e) { p.sent.push_back(e); }));

        UIToggleMediator::Initialize(p.hub);
        for (auto t : {EUIToggle::FriendList, EUIToggle::SearchFriendPanel, EUIToggle::MapSelection}) {
            UIToggleMediator::Register(t);
        }
        // These are the toggles an open chat box blocks. The first test asks about Backpack while
        // the chat is open and again after it closes.
        for (auto t : UI_ChatBox::kForbiddenWhileOpen) UIToggleMediator::Register(t);
        p.tokens.push_back(p.hub->Subscribe<ResponseUIToggleEvent>([&p](ResponseUIToggleEvent& e) {
            // Only a granted request for the map selection makes the popup. A refused one leaves
            // created unchanged, so a join waiting for the popup would go on waiting.
            if (e.UIToggle == EUIToggle::MapSelection && e.CanToggleOn) p.mapSelection.Make();
        }));
        UI_GameInvitation::mapSelection = &p.mapSelection;

        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        // Packages are loaded and the generated classes bound before the CreateInstance calls
        // below, which need both to return objects of those classes.
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Chat/Chat"));
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/FriendList/FriendList"));
        BindAllUIPackages();
        p.home = std::make_shared<loom::ui::UIComponent>();
        p.home->SetName(kHome);
        p.home->SetSize(1136, 640);
        loom::ui::UIRoot::inst()->AddChild(p.home);
        auto chatView = Chat::UI_ChatBox::CreateInstance();
        auto listView = FriendList::UI_FriendList::CreateInstance();
        auto searchView = FriendList::UI_SearchFriendPanel::CreateInstance();
        ASSERT_TRUE(chatView && listView && searchView);
        // The names given here are the path segments the tests press, as in
        // HomeSpaceView/ChatBox/ChatButton, so changing one breaks the paths that use it.
        chatView->SetName("ChatBox");
        listView->SetName("FriendList");
        listView->SetVisible(false);
        listView->SetXY(400, 40);
        searchView->SetName("SearchFriendPanel");
        searchView->SetVisible(false);
        searchView->SetXY(400, 40);
        auto marker = std::make_shared<loom::ui::UIComponent>();
        marker->SetName("GameInviteSpawnPosition");
        marker->SetXY(700, 400);
        p.marker = marker.get();
        p.home->AddChild(marker);
        p.home->AddChild(listView);
        p.home->AddChild(searchView);
        // The full chat opens over the panels.
        p.home->AddChild(chatView);
        p.chatBox = std::make_unique<UI_ChatBox>(chatView);
        p.chatBox->Init(p.hub);
        p.friendList = std::make_unique<UI_FriendList>(listView);
        p.search = std::make_unique<UI_SearchFriendPanel>(searchView, p.friendList.get());
        p.manager = std::make_unique<FriendListManager>(FriendListManager::InstanceID::HomeSpaceView,
                                                        &p.tokens, p.hub, p.friendList.get(), p.search.get());
        UI_GameInvitation::InstallCardFactory();
        p.invites = std::make_unique<GameInviteManager>(&p.tokens, p.hub, p.home.get(), p.marker, nullptr);
    }

    template <class F>
    void On(size_t i, F&& f) {
        // The guard keeps device i entered until f returns. Frames are run outside of it, which is
        // why the waiting helpers are called from the test body and not from inside f.
        auto in = devices.Enter(i);
        f();
    }
    bool RunUntil(const std::function<bool()>& done) {
        // The condition is called with no device entered, so it has to go through Read, On or a
        // helper built on them for whatever it looks at.
        return Quillmoor::testing::RunDevicesUntil(devices, done);
    }
    // Besides letting pending work finish, this gives unwanted effects time to appear, such as a
    // second copy of a line or another fetch.
    void Settle(int frames = 30) {
        Quillmoor::testing::SettleDevices(devices, frames, std::chrono::milliseconds(1));
    }
    // Both connects are published before the wait starts, so the two logins proceed together. The
    // condition holds only when CanChat is true on both devices in the same pass.
    void ConnectBoth() {
        for (size_t i = 0; i < 2; ++i) On(i, [&] { players[i].hub->Publish(ConnectChatEvent{}); });
        ASSERT_TRUE(RunUntil([&] {
            bool all = true;
            for (size_t i = 0; i < 2; ++i) On(i, [&] { all = all && ChatManager::CanChat(); });
            return all;
        }));
        Settle();
    }
    // A press that cannot land records a failure with the dumped tree and lets the test go on.
    // Where a press is expected to be refused, the driver is called directly instead.
    bool Click(size_t i, const std::string& path) {
        bool ok = false;
        On(i, [&] {
            loom::ui::UIDriver driver;
            ok = driver.Click(path);
            if (!ok) ADD_FAILURE() << "cannot click " << path << "\n" << driver.Dump();
        });
        return ok;
    }
    void Type(size_t i, const std::string& path, const std::string& text) {
        On(i, [&] {
            auto* input = loom::ui::UIDriver().Get<loom::ui::UIInput>(path);
            ASSERT_NE(input, nullptr) << path;
            // Goes through focus, typing and loss of focus, as a player leaving the field would,
            // so handlers tied to any of these get their turn.
            input->RequestFocus();
            input->Type(text);
            input->LoseFocus();
        });
    }
    // Carries a value out of the device; f has finished before Read returns. T is named by the
    // caller because it cannot be deduced from a lambda, and Read<bool> turns a pointer such as
    // EntryOf's into found or not found.
    template <class T>
    T Read(size_t i, const std::function<T()>& f) {
        T out{};
        On(i, [&] { out = f(); });
        return out;
    }
    int WorldEntries(size_t i) {
        return Read<int>(
            i, [&] { return players[i].chatBox->view()->m_FullSizeChatBox->m_WorldChatList->numChildren(); });
    }
    std::string Page(size_t i, const std::string& path, const std::string& controller) {
        return Read<std::string>(i, [&] { return loom::ui::UIDriver().Page(path, controller); });
    }

    // A finds B by name and asks; B accepts on the requests tab.
    void BecomeFriends() {
        // This helper leaves both friend lists open on their friends tab and A's search panel
        // closed, and the tests that call it go on from there.
        On(0, [] { UIToggleMediator::ToggleOn(EUIToggle::FriendList, kHome, std::nullopt); });
        ASSERT_TRUE(RunUntil(
            [&] { return Read<bool>(0, [&] { return players[0].friendList->fetchedFriendAPI(); }); }));
        Click(0, "HomeSpaceView/FriendList/AddFriendPanelButton");
        ASSERT_TRUE(Read<bool>(0, [&] { return players[0].search->view()->visible(); }));
        Type(0, "HomeSpaceView/SearchFriendPanel/SearchInput", "Bob");
        Click(0, "HomeSpaceView/SearchFriendPanel/SearchPlayerButton");
        ASSERT_TRUE(RunUntil([&] {
            return Read<int>(0, [&] { return players[0].search->view()->m_SearchResult->numChildren(); }) ==
                   1;
        }));
        auto* result = Read<FriendList::UI_SearchedFriend*>(0, [&] {
            return dynamic_cast<FriendList::UI_SearchedFriend*>(
                players[0].search->view()->m_SearchResult->GetChildAt(0));
        });
        EXPECT_EQ(result->m_Username->text(), "Bob");
        // A search result has no name known to the test, so it gets one to serve as the path
        // segment below. Friend entries need none, as they are found under the username.
        On(0, [&] { result->SetName("found"); });
        Click(0, "HomeSpaceView/SearchFriendPanel/SearchResult/found/AddFriendButton");
        // No frame has run since the press, so the button must hide in the click handler itself
        // and not when the backend answers.
        EXPECT_FALSE(result->m_AddFriendButton->visible()) << "one request per press";
        ASSERT_TRUE(RunUntil([&] { return backend.Hits("/friends/request") == 1; }));
        Click(0, "HomeSpaceView/SearchFriendPanel/CloseButton");
        EXPECT_FALSE(Read<bool>(0, [&] { return players[0].search->view()->visible(); }));

        // B sees the request arrive and accepts it.
        On(1, [] { UIToggleMediator::ToggleOn(EUIToggle::FriendList, kHome, std::nullopt); });
        // The request arrives as data and the panel reports its own fetch, so both are awaited
        // before the requests tab is opened.
        ASSERT_TRUE(RunUntil([&] {
            return Read<bool>(1, [&] { return !FriendRuntimeData::PendingFriendDataList.Get().empty(); }) &&
                   Read<bool>(1, [&] { return players[1].friendList->fetchedFriendAPI(); });
        }));
        Click(1, "HomeSpaceView/FriendList/ViewPendingListButton");
        ASSERT_TRUE(
            RunUntil([&] { return Read<bool>(1, [&] { return players[1].friendList->EntryOf("alice"); }); }));
        Click(1, "HomeSpaceView/FriendList/List/alice/Accept");
        // Read without running a frame: the entry leaves the list on the press and does not wait
        // for the backend's reply.
        EXPECT_FALSE(Read<bool>(1, [&] { return players[1].friendList->EntryOf("alice"); }))
            << "gone at once";
        Click(1, "HomeSpaceView/FriendList/ViewFriendListButton");
        ASSERT_TRUE(RunUntil([&] {
            return Read<bool>(0, [&] { return players[0].friendList->EntryOf("bob"); }) &&
                   Read<bool>(1, [&] { return players[1].friendList->EntryOf("alice"); });
        })) << "both lists redraw";
        // Each sees the other on line.
        ASSERT_TRUE(RunUntil([&] {
            return Read<bool>(0,
                              [] {
                                  return FriendListLogic::GetFriendOnlineStatus("bob") ==
                                         EOnlineStatus::Online;
                              }) &&
                   Read<bool>(1, [] {
                       return FriendListLogic::GetFriendOnlineStatus("alice") == EOnlineStatus::Online;
                   });
        }));
        Settle();
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    TestBackend backend;
    std::shared_ptr<loom::chat::ChatService> service;
    loom::chat::ChatAppSettings settings;
    loom::testing::Devices devices{2};
    // Declared last and so destroyed first, while the devices, the chat service and the backend
    // are still alive.
    Player players[2];
};

// A's line is followed out through the service and back to both lists, then the small boxes are
// watched until they hide. The full chat stays open on A throughout and is closed only at the end.
TEST_F(SocialScreensTest, APublicLineShowsOnceInBothWorldListsAfterTheEchoAndTheSmallBoxesHide) {
    Click(0, "HomeSpaceView/ChatBox/ChatButton");
    EXPECT_EQ(Page(0, "HomeSpaceView/ChatBox", "size"), "new_big");
    // Opening the full chat takes away the permission for other panels; the last check of the test
    // sees it given back on closing.
    EXPECT_FALSE(Read<bool>(0, [] { return UIToggleMediator::IsAllowedToToggle(EUIToggle::Backpack); }));
    Type(0, "HomeSpaceView/ChatBox/FullSizeChatBox/TextField", "hello [color=#58C1D9]all[/color]");
    Click(0, "HomeSpaceView/ChatBox/FullSizeChatBox/SendButton");
    EXPECT_EQ(WorldEntries(0), 0) << "nothing shows before the service returns it";
    ASSERT_TRUE(RunUntil([&] { return WorldEntries(0) == 1 && WorldEntries(1) == 1; }));
    // RunUntil stops the moment both lists hold one entry. The 30 frames after it would expose a
    // line added once locally and once more by the echo, which would make 2.
    Settle();
    EXPECT_EQ(WorldEntries(0), 1);
    EXPECT_EQ(WorldEntries(1), 1);
    auto* seen = Read<Chat::UI_FullSizeChatEntry*>(1, [&] {
        return dynamic_cast<Chat::UI_FullSizeChatEntry*>(
            players[1].chatBox->view()->m_FullSizeChatBox->m_WorldChatList->GetChildAt(0));
    });
    EXPECT_EQ(seen->m_from->selectedPage(), "others");
    // parsedText is what remains after markup is read. Had the typed tags been taken as markup,
    // this would be "hello all".
    EXPECT_EQ(seen->m_MessageContent->parsedText(), "hello [color=#58C1D9]all[/color]") << "shows as typed";
    auto* mine = Read<Chat::UI_FullSizeChatEntry*>(0, [&] {
        return dynamic_cast<Chat::UI_FullSizeChatEntry*>(
            players[0].chatBox->view()->m_FullSizeChatBox->m_WorldChatList->GetChildAt(0));
    });
    EXPECT_EQ(mine->m_from->selectedPage(), "self");

    auto smallShown = [&](size_t i) {
        return Read<bool>(i, [&] { return players[i].chatBox->view()->m_SmallChatBox->visible(); });
    };
    EXPECT_TRUE(smallShown(1));
    // Brackets the hiding time: the boxes still show after 420 frames and are gone after 120 more.
    // Adding Settle's 30, they hide between 450 and 570 frames after both lists had the line.
    devices.RunFrames(60 * 7);
    EXPECT_TRUE(smallShown(0));
    EXPECT_TRUE(smallShown(1));
    devices.RunFrames(60 * 2);
    EXPECT_FALSE(smallShown(0));
    EXPECT_FALSE(smallShown(1));

    Click(0, "HomeSpaceView/ChatBox/FullSizeChatBox/CloseButton");
    EXPECT_EQ(Page(0, "HomeSpaceView/ChatBox", "size"), "new_small");
    EXPECT_TRUE(Read<bool>(0, [] { return UIToggleMediator::IsAllowedToToggle(EUIToggle::Backpack); }));
}

TEST_F(SocialScreensTest, FriendsFoundBySearchChatPrivatelyAndUndeliveredLinesGoAtTheSave) {
    // The first opening fetches both lists once and shows "Connecting" until then.
    On(0, [] { UIToggleMediator::ToggleOn(EUIToggle::FriendList, kHome, std::nullopt); });
    // Read before any frame runs, so the answers cannot be in yet and the waiting page must be
    // showing.
    EXPECT_EQ(Page(0, "HomeSpaceView/FriendList", "State"), "Connecting");
    ASSERT_TRUE(
        RunUntil([&] { return Read<bool>(0, [&] { return players[0].friendList->fetchedFriendAPI(); }); }));
    Settle();
    EXPECT_EQ(Page(0, "HomeSpaceView/FriendList", "State"), "Connected");
    EXPECT_EQ(backend.Hits("/friends"), 1);
    EXPECT_EQ(backend.Hits("/friends/pending_list"), 1);
    // Closed again because BecomeFriends begins by opening the list.
    On(0, [] { UIToggleMediator::ToggleOff(EUIToggle::FriendList, kHome); });

    BecomeFriends();
    // Only a lower bound, because the backend counts both players: A has fetched this list already
    // and B's own opening adds to it.
    EXPECT_EQ(backend.Hits("/friends/pending_list") >= 1, true);

    // Suggestions leave friends out.
    On(0, [] {
        FriendRuntimeData::RandomPlayers = std::vector<FriendData>{
            FriendData("bob", "Bob", "0xbob", {}), FriendData("carol", "Carol", "0xcarol", {})};
    });
    Click(0, "HomeSpaceView/FriendList/AddFriendPanelButton");
    auto* suggestions = Read<loom::ui::UIList*>(0, [&] { return players[0].search->view()->m_SearchResult; });
    // Two players were offered and bob is now a friend, so one entry is left.
    ASSERT_EQ(suggestions->numChildren(), 1);
    EXPECT_EQ(dynamic_cast<FriendList::UI_SearchedFriend*>(suggestions->GetChildAt(0))->m_Username->text(),
              "Carol");
    On(0, [] { UIToggleMediator::ToggleOff(EUIToggle::SearchFriendPanel, kHome); });

    // A writes to B from the friend entry.
    On(0, [] { UIToggleMediator::ToggleOn(EUIToggle::FriendList, kHome, std::nullopt); });
    Settle(3);
    Click(0, "HomeSpaceView/FriendList/List/bob/PrivateMessageButton");
    EXPECT_EQ(Page(0, "HomeSpaceView/ChatBox/FullSizeChatBox", "chatChannel"), "3");
    Type(0, "HomeSpaceView/ChatBox/FullSizeChatBox/TextField", "psst [color=#8BFCE5]x");
    Click(0, "HomeSpaceView/ChatBox/FullSizeChatBox/SendButton");
    ASSERT_FALSE(players[0].sent.empty());
    // The line goes out as a command carrying the display name, with the typed text unchanged
    // behind it.
    EXPECT_EQ(players[0].sent.back().inputLine, "/msg Bob psst [color=#8BFCE5]x");
    ASSERT_TRUE(RunUntil([&] {
        return Read<bool>(1, [&] {
            // The conversation does not exist until its first line arrives, so the pointer is
            // checked before its lines.
            auto* c = players[1].chatBox->localMessages().GetPrivateChatData("Alice");
            return c && !c->LocalReceiveLines.empty();
        });
    }));
    On(1, [&] {
        const auto& line =
            players[1].chatBox->localMessages().GetPrivateChatData("Alice")->LocalReceiveLines.back();
        EXPECT_EQ(line.Context.Content, "psst [color=#8BFCE5]x");
        EXPECT_TRUE(line.IsSuccessful);
        // B never opened the full chat, so the line was stored on arrival and not by a closing
        // save. The storage key uses the owner's username, bob, while the conversation inside is
        // filed under the other side's display name, Alice.
        auto stored = Json::parse(loom::PlayerPrefs::GetString("LocalMessage_Owner-bob"));
        const auto& l = stored["PrivateMessageDictionary"]["Alice"]["LocalReceiveLines"].back();
        EXPECT_EQ(l["Context"]["ChatType"], 2);
        EXPECT_EQ(l["Context"]["Content"], "psst [color=#8BFCE5]x");
        EXPECT_EQ(l["IsSuccessful"], true);
    });
    // A's own line came back and sits in the open conversation.
    auto privateEntries = [&] {
        return Read<int>(0, [&] {
            return players[0]
                .chatBox->view()
                ->m_FullSizeChatBox->m_PrivateChatPanel->m_PrivateChatList->numChildren();
        });
    };
    ASSERT_TRUE(RunUntil([&] { return privateEntries() == 1; }));

    // B goes off line: A's next line shows its "!" and is gone after the save.
    On(1, [&] { players[1].chat->DisconnectChat(); });
    // A's side must have seen bob leave before the next line is typed, so that the line is sent to
    // a friend known to be offline.
    ASSERT_TRUE(RunUntil([&] {
        return Read<bool>(
            0, [] { return FriendListLogic::GetFriendOnlineStatus("bob") == EOnlineStatus::Offline; });
    }));
    Type(0, "HomeSpaceView/ChatBox/FullSizeChatBox/TextField", "are you there");
    Click(0, "HomeSpaceView/ChatBox/FullSizeChatBox/SendButton");
    ASSERT_TRUE(RunUntil([&] { return privateEntries() == 2; }));
    auto* undelivered = Read<Chat::UI_FullSizeChatEntry*>(0, [&] {
        return dynamic_cast<Chat::UI_FullSizeChatEntry*>(
            players[0].chatBox->view()->m_FullSizeChatBox->m_PrivateChatPanel->m_PrivateChatList->GetChildAt(
                1));
    });
    EXPECT_TRUE(undelivered->m_ErrorButton->visible());
    EXPECT_TRUE(Read<bool>(0, [&] {
        return !players[0]
                    .chatBox->localMessages()
                    .GetPrivateChatData("Bob")
                    ->LocalReceiveLines.back()
                    .IsSuccessful;
    }));
    // Closing the full chat is what saves. Of the two lines held until now, the undelivered one is
    // dropped from memory as well as from storage, which leaves 1.
    Click(0, "HomeSpaceView/ChatBox/FullSizeChatBox/CloseButton");
    On(0, [&] {
        const auto& lines = players[0].chatBox->localMessages().GetPrivateChatData("Bob")->LocalReceiveLines;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Context.Content, "psst [color=#8BFCE5]x");
        EXPECT_EQ(loom::PlayerPrefs::GetString("LocalMessage_Owner-alice").find("are you there"),
                  std::string::npos);
    });
}

TEST_F(SocialScreensTest, AnInvitationCountsDownAndASecondOneAcceptedOpensTheJoinViewInTheInvitersRegion) {
    BecomeFriends();
    On(0, [&] {
        // Stands in for a real team room: an idle answer and a session with a room name. The list
        // is redrawn afterwards so that the entries pick up the new state.
        UI_Friend::isIdleInTeamRoom = std::function<bool()>([] { return true; });
        auto props = std::make_shared<SessionProps>();
        props->RoomName = "QK42ZX";
        Maps::Models::GameContext::SetSessionProps(props);
        players[0].friendList->UpdateFriendList();
    });
    // While the player idles in a team room, an online friend can be invited but not written to;
    // the two buttons swap their availability.
    EXPECT_EQ(Page(0, "HomeSpaceView/FriendList/List/bob/GameInvitationButton", "State"), "Available");
    EXPECT_EQ(Page(0, "HomeSpaceView/FriendList/List/bob/PrivateMessageButton", "State"), "NotAvailable");
    Click(0, "HomeSpaceView/FriendList/List/bob/GameInvitationButton");
    EXPECT_EQ(Page(0, "HomeSpaceView/FriendList/List/bob/GameInvitationButton", "State"), "NotAvailable");
    On(0, [] {
        EXPECT_FALSE(loom::ui::UIDriver().Click("HomeSpaceView/FriendList/List/bob/GameInvitationButton"));
    });

    auto cards = [&] {
        return Read<int>(1, [&] {
            int n = 0;
            // Cards are told apart by type, since the home also holds the marker and the panels.
            for (const auto& c : players[1].home->children())
                n += dynamic_cast<FriendList::UI_GameInvitation*>(c.get()) != nullptr;
            return n;
        });
    };
    ASSERT_TRUE(RunUntil([&] { return cards() == 1; }));
    // The card must sit at index 0, where MakeDevice first put the marker. Appended behind the
    // panels instead, it would not be found there and the cast would give null.
    auto* card = Read<FriendList::UI_GameInvitation*>(
        1, [&] { return dynamic_cast<FriendList::UI_GameInvitation*>(players[1].home->GetChildAt(0)); });
    EXPECT_EQ(card->m_PlayerName->text(), "Alice");
    EXPECT_GT(card->m_TimerProgressBar->value(), 90.0);
    // Only B's device runs: 300 frames of 1/60 s are 5 of the card's 10 seconds, so the bar stands
    // near 50. The tolerance of 3 is 0.3 s, enough for the few frames that ran before the card was
    // noticed.
    devices.RunDeviceFrames(1, 60 * 5, 1.0 / 60.0);
    EXPECT_NEAR(card->m_TimerProgressBar->value(), 50.0, 3.0);
    // 297 more frames make 597, or 9.95 s, just short of the limit; the 12 after them make 609, or
    // 10.15 s, just past it.
    devices.RunDeviceFrames(1, 60 * 5 - 3, 1.0 / 60.0);
    EXPECT_EQ(cards(), 1) << "still there at 10 s";
    devices.RunDeviceFrames(1, 12, 1.0 / 60.0);
    EXPECT_EQ(cards(), 0) << "gone at 10.1 s";

    // After a second the button is back; the second invitation is accepted.
    ASSERT_TRUE(RunUntil([&] {
        return Page(0, "HomeSpaceView/FriendList/List/bob/GameInvitationButton", "State") == "Available";
    }));
    Click(0, "HomeSpaceView/FriendList/List/bob/GameInvitationButton");
    ASSERT_TRUE(RunUntil([&] { return cards() == 1; }));
    // B's list has been open since BecomeFriends and lies over the card at index 0, so a press on
    // Accept could land on the list.
    Click(1, "HomeSpaceView/FriendList/CloseButton");
    On(1, [&] { players[1].home->GetChildAt(0)->SetName("card"); });
    Click(1, "HomeSpaceView/card/Accept");
    ASSERT_TRUE(RunUntil([&] { return !players[1].mapSelection.joined.empty(); }));
    // Comparing the whole vector also shows that the join button was pressed only once.
    EXPECT_EQ(players[1].mapSelection.joined, std::vector<std::string>{"QK42ZX"});
    EXPECT_EQ(players[1].mapSelection.quick->GetController("ActiveView")->selectedPage(), "JoinRoomView");
    // B started in eu on channel 2, so these values can only have come with A's invitation.
    On(1, [] {
        EXPECT_EQ(Settings::NetworkSettings::CurrentRegion.Get(), "asia");
        EXPECT_EQ(Settings::NetworkSettings::CurrentChannel.Get(), 1);
    });
    Settle(3);
    EXPECT_EQ(cards(), 0) << "the card goes once the join ran";
}

}  // namespace
