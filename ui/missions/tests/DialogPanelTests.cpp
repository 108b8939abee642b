// The dialogue panel: one box at a time, the speakers of both boxes, pooled
// choice items, and — on a host and a client of one room — the host's hover
// shown on every peer, the host's choice run on both, and a client's choice
// refused by every receiver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/AgentDataManager.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/services/Logger.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/Dialog.h"
#include "generated/ui/UIBindings.h"
#include "missions/tests/RoundTestKit.h"
#include "net/NetworkTemplates.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIPackage.h"
#include "ui/dialog/DialogPanel.h"
#include "ui/hud/DialogueBridge.h"
#include "ui/hud/DialogueChoiceCalls.h"
#include "ui/hud/HudServices.h"

namespace Quillmoor {
namespace {

using Maps::Models::GameContext;

// Drives the dialogue panel through the message hub and checks the view it leaves behind, first
// alone and then on two peers joined by an in-process network. The single-device tests publish
// events and read the labels, visibility and choice items straight after. The room tests feed each
// peer's bridge, call listeners by hand and run frames before looking, because a hover or a choice
// has to cross the network. The package loader is static state shared by both fixtures, so each
// clears it when it is done.
void Fire(loom::ui::EventListener& listener) {
    loom::ui::EventContext context;
    listener.Call(context);
}

// Bindings are registered before the object is created, because callers downcast the result to
// Dialog::UI_Dialog and would get null from a plain component. The caller owns the returned object
// and has to keep it alive for as long as a panel uses the raw view pointer.
std::shared_ptr<loom::ui::UIObject> MakeDialog() {
    loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
    PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
    PackageManager::AddPackage("Dialog");
    BindAllUIPackages();
    return loom::ui::UIPackage::CreateObject("Dialog", "Dialog");
}

class DialogPanelTest : public test::ScreenTest {
protected:
    // The agents and the view are in place before Init, so the panel can resolve speakers from its
    // first event on.
    DialogPanelTest() {
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        hubOwner->gameObject()->AddComponent<Logger>();
        warrior.NpcId = "warrior";
        warrior.NPCName = "Warrior Wren";
        warrior.NPCIcon = "icons/warrior";
        elder.NpcId = "elder";
        elder.NPCName = "Elder Moss";
        agents = loom::GameObject::Create("Agents")->AddComponent<AgentDataManager>();
        // The list holds pointers to the fixture's own profiles, so nothing here is copied and a
        // test could change a profile in place.
        agents->_npcList = {&warrior, &elder};
        root = MakeDialog();
        view = dynamic_cast<Dialog::UI_Dialog*>(root.get());
        panel = std::make_unique<UI_Dialog>(view);
        panel->Init(tokens, hub);
    }
    ~DialogPanelTest() override { PackageManager::SetBundleLoadFunc(nullptr); }
    // Returns null when the child is not a choice button; the tests call it only with indexes
    // below the list's current child count.
    Dialog::UI_ChoiceButton* Choice(int i) const {
        return dynamic_cast<Dialog::UI_ChoiceButton*>(view->m_DialogBox->m_OptionList->GetChildAt(i));
    }

    // Members are destroyed in reverse order, so the panel goes before the root that owns the view
    // it points to. Keep root declared above panel.
    NPCProfile warrior, elder;
    AgentDataManager* agents = nullptr;
    std::shared_ptr<loom::ui::UIObject> root;
    Dialog::UI_Dialog* view = nullptr;
    std::unique_ptr<UI_Dialog> panel;
};

// The events alternate between the two boxes on purpose: each one must show its own box and also
// hide the one left open by the event before it.
TEST_F(DialogPanelTest, OneBoxAtATimeWithItsSpeakerAndExitHidesAll) {
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->visible());
    hub->Publish(DialogLineUpdateEvent{"elder", "Welcome back."});
    EXPECT_TRUE(view->visible() && view->m_DialogBox->visible());
    EXPECT_FALSE(view->m_MissionControlDialog->visible());
    EXPECT_EQ(view->m_DialogBox->m_HasChoices->selectedIndex(), 0);
    EXPECT_EQ(view->m_DialogBox->m_Content->text(), "Welcome back.");
    EXPECT_EQ(view->m_DialogBox->m_Speaker->text(), "Elder Moss") << "no localized name: the profile's name";

    struct Case {
        std::string speaker, shown;
        bool unknown;
    };
    // An id such as elder resolves to the profile's name. Stranger matches no profile, so the
    // label shows the fallback id warrior itself, not the name Warrior Wren, and an error is
    // logged.
    for (const Case& c :
         {Case{"NPC", "Warrior Wren", false}, Case{"MissionControl(Clone)", "Warrior Wren", false},
          Case{"elder", "Elder Moss", false}, Case{"Stranger", "warrior", true}}) {
        // A new capture for each case keeps the error logged for one speaker from counting for
        // another.
        loom::ScopedLogCapture lines;
        hub->Publish(MissionControlDialogLineUpdateEvent{c.speaker, "Move out!"});
        EXPECT_TRUE(view->m_MissionControlDialog->visible()) << c.speaker;
        EXPECT_FALSE(view->m_DialogBox->visible()) << c.speaker;
        EXPECT_EQ(view->m_MissionControlDialog->m_Speaker->text(), c.shown) << c.speaker;
        EXPECT_EQ(view->m_MissionControlDialog->m_Content->text(), "Move out!");
        EXPECT_EQ(lines->Contains(loom::LogLevel::Error,
                                  "UI_Dialog.OnMissionControlDialogLineUpdateEvent(): Cannot find speaker " +
                                      c.speaker + ", using default speaker warrior"),
                  c.unknown)
            << c.speaker;
    }
    // The ordinary box treats an unknown speaker differently from mission control: it shows the
    // name it was given and does not fall back to warrior.
    hub->Publish(DialogLineUpdateEvent{"someone", "Hm?"});
    EXPECT_TRUE(view->m_DialogBox->visible());
    EXPECT_FALSE(view->m_MissionControlDialog->visible());
    EXPECT_EQ(view->m_DialogBox->m_Speaker->text(), "someone");
    hub->Publish(DialogExitEvent{});
    EXPECT_FALSE(view->visible() || view->m_DialogBox->visible() || view->m_MissionControlDialog->visible());
}

// The fixture's own panel listens on the same hub, so this test looks only at the part's view to
// prove that the installed panel reacted.
TEST_F(DialogPanelTest, AHostingScreensPartGetsOnePanelKeptWithIt) {
    auto part = MakeDialog();
    UI_Dialog::InstallHudWidget();
    HudWidgets::Init("Dialog", part.get(), tokens, hub);
    auto panelOfPart = UI_Dialog::Of(part.get());
    ASSERT_NE(panelOfPart, nullptr);
    EXPECT_EQ(UI_Dialog::Of(part.get()), panelOfPart) << "made once";
    EXPECT_EQ(UI_Dialog::Of(view->m_DialogBox), nullptr) << "not a dialogue component";
    hub->Publish(DialogLineUpdateEvent{"elder", "Hello."});
    auto* shown = dynamic_cast<Dialog::UI_Dialog*>(part.get());
    EXPECT_TRUE(shown->visible() && shown->m_DialogBox->visible());
    EXPECT_EQ(shown->m_DialogBox->m_Content->text(), "Hello.");
    // The widgets are held behind static calls, so they are cleared while part is still alive.
    HudWidgets::Clear();
}

// Clickability is swapped between the two offers: item 0 goes from clickable to not, and item 1
// the other way. A handler left over from the first offer would therefore show up on item 0.
TEST_F(DialogPanelTest, ChoicesAreListedInOrderAndPooledItemsLoseTheirOldHandlers) {
    auto responses = [](std::vector<std::pair<std::string, bool>> list) {
        DialogResponsesUpdateEvent e{"elder", "Which way?", {}};
        // Each pair becomes one response in list order, so the position in the list is also the
        // index used by Choice and by the hover events.
        for (auto& [text, clickable] : list) e.ResponseList.push_back({clickable, text, {}});
        return e;
    };
    hub->Publish(DialogLineUpdateEvent{"elder", "Hm."});
    hub->Publish(responses({{"North", true}, {"South", false}, {"East", true}}));
    auto* list = view->m_DialogBox->m_OptionList;
    ASSERT_EQ(list->numChildren(), 3);
    EXPECT_EQ(view->m_DialogBox->m_HasChoices->selectedIndex(), 1);
    EXPECT_EQ(view->m_DialogBox->m_Content->text(), "Which way?");
    EXPECT_EQ(Choice(0)->m_word->text(), "North");
    EXPECT_EQ(Choice(1)->m_word->text(), "South");
    EXPECT_FALSE(Choice(0)->onClick.isEmpty());
    EXPECT_TRUE(Choice(1)->onClick.isEmpty()) << "a choice that cannot be taken has no handlers";
    EXPECT_FALSE(view->m_DialogBox->grayed()) << "outside a mission nothing is greyed";

    // The next offer reuses the pooled items: the old handlers are gone.
    hub->Publish(responses({{"Stay", false}, {"Go", true}}));
    // Three items shrink to two; the count must follow the new offer even though the items are
    // reused.
    ASSERT_EQ(list->numChildren(), 2);
    EXPECT_TRUE(Choice(0)->onClick.isEmpty());
    EXPECT_TRUE(Choice(0)->onRollOver.isEmpty());
    EXPECT_FALSE(Choice(1)->onClick.isEmpty());

    // A hover that comes back after the list was emptied changes nothing.
    hub->Publish(ClientReceiveServerDialogHoverChoiceEvent{1, true});
    EXPECT_TRUE(Choice(1)->m_playerIcon->visible());
    // With two items the valid indexes are 0 and 1, so 5 and -1 fall outside at either end. They
    // have to be ignored without touching the list, and the next event still has to clear item 1.
    hub->Publish(ClientReceiveServerDialogHoverChoiceEvent{5, true});
    hub->Publish(ClientReceiveServerDialogHoverChoiceEvent{-1, true});
    hub->Publish(ClientReceiveServerDialogHoverChoiceEvent{1, false});
    EXPECT_FALSE(Choice(1)->m_playerIcon->visible());
}

// A host (device 0) and a client (device 1) in one mission room, each with
// its dialogue panel and the dialogue system's bridge.
class DialogRoom : public ::testing::Test {
protected:
    // Everything one device owns. The hub and the runner are plain pointers to objects living on
    // that device, while root, panel and bridge are owned here, with the panel declared after the
    // root it draws on.
    struct Peer {
        IMessageHub* hub = nullptr;
        loom::net::NetworkRunner* runner = nullptr;
        std::shared_ptr<loom::ui::UIObject> root;
        Dialog::UI_Dialog* view = nullptr;
        std::unique_ptr<UI_Dialog> panel;
        std::unique_ptr<DialogueHudBridge> bridge;
        std::vector<std::string> chosen;
        TokenList tokens;
    };

    // The passes are separate because each needs the previous one finished on both devices: hubs
    // first, then the network peers, then the panels and bridges.
    void SetUp() override {
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        Networking::RegisterNetworkTemplates();
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            devices.engine(i).scenes().CreateScene("Main");
            auto* owner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            // The hub has to outlive a scene change, since peers keep a raw pointer to it.
            loom::GameObject::DontDestroyOnLoad(owner->gameObject());
            peers[i].hub = &owner->GetMessageHub();
        }
        // The host starts first and spawns the session, so the client has a room to join with the
        // session already in it.
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            peers[i].runner = Missions::testing::StartPeer(
                devices, i, i == 0 ? loom::net::GameMode::Host : loom::net::GameMode::Client, net,
                [this] { devices.RunFrame(); });
            if (i == 0) peers[i].runner->Spawn("Session");
            devices.RunFrames(5);
        }
        devices.RunFrames(30);
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            Peer& p = peers[i];
            p.root = MakeDialog();
            p.view = dynamic_cast<Dialog::UI_Dialog*>(p.root.get());
            p.panel = std::make_unique<UI_Dialog>(p.view);
            p.panel->Init(p.tokens, p.hub);
            p.bridge = std::make_unique<DialogueHudBridge>(*p.hub);
            // Records the text of every choice the bridge reports on this peer, which lets the
            // test tell a refused choice (no entry) from one that was run twice (two entries).
            p.bridge->selectedResponse.Connect(
                [&p](loom::dialogue::IDialogueUI*, const loom::dialogue::Response& r) {
                    p.chosen.push_back(r.formattedText);
                });
        }
    }
    void TearDown() override {
        // Counts down as 1, 0, so the client leaves before the host. The decrement sits in the
        // condition because an unsigned index can never drop below zero to end the loop.
        for (size_t i = 2; i-- > 0;) {
            auto in = devices.Enter(i);
            peers[i].bridge.reset();
            peers[i].hub->Unsubscribe(peers[i].tokens);
            if (peers[i].runner && peers[i].runner->IsValid()) peers[i].runner->Shutdown(true);
        }
        devices.RunFrames(3);
        // The context is reset per device, with that device entered, and only after the shutdowns
        // have had a few frames to run.
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices.Enter(i);
            GameContext::ResetForTesting();
        }
        PackageManager::SetBundleLoadFunc(nullptr);
    }
    Dialog::UI_ChoiceButton* Choice(size_t peer, int i) {
        auto in = devices.Enter(peer);
        return dynamic_cast<Dialog::UI_ChoiceButton*>(
            peers[peer].view->m_DialogBox->m_OptionList->GetChildAt(i));
    }
    // Runs f with the peer's device entered, so code that looks up per-device state finds the
    // right one. Choice enters the device again inside such a call, which nests.
    template <class F>
    void On(size_t peer, F f) {
        auto in = devices.Enter(peer);
        f(peers[peer]);
    }

    // The network and the devices are declared before the peers, so they are still there while the
    // peers' panels and views are destroyed.
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices{2};
    Peer peers[2];
};

TEST_F(DialogRoom, TheHostChoosesForEverybodyAndAClientsChoiceIsRefused) {
    for (size_t i = 0; i < 2; ++i)
        On(i, [](Peer& p) {
            // A failed ASSERT leaves only this lambda, which is enough to stop before the null
            // view is used.
            ASSERT_NE(p.view, nullptr);
            EXPECT_EQ(p.panel->runner(), p.runner) << "the main game's runner";
            loom::dialogue::Subtitle line;
            line.speakerInfo.displayName = "elder";
            line.formattedText = "Which way?";
            std::vector<loom::dialogue::Response> offer(3);
            offer[0].formattedText = "North";
            offer[1].formattedText = "South";
            offer[2].formattedText = "East";
            p.bridge->ShowSubtitle(line);
            p.bridge->ShowResponses(line, offer, 0);
        });
    On(0, [](Peer& p) { EXPECT_FALSE(p.view->m_DialogBox->grayed()); });
    // Both peers were given the same offer; only the client's box is greyed and closed to touch,
    // which comes from its role in the room.
    On(1, [](Peer& p) {
        EXPECT_TRUE(p.view->m_DialogBox->grayed());
        EXPECT_FALSE(p.view->m_DialogBox->touchable());
    });

    // The host points at choice 2 (then, without leaving it, at choice 0: nothing is sent).
    On(0, [&](Peer&) {
        Fire(Choice(0, 2)->onRollOver);
        Fire(Choice(0, 0)->onRollOver);
    });
    // The frames carry the host's hover to the client; checking at once would find its icon still
    // hidden.
    devices.RunFrames(10);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Choice(i, 2)->m_playerIcon->visible()) << "peer " << i;
        EXPECT_FALSE(Choice(i, 0)->m_playerIcon->visible()) << "peer " << i;
    }
    On(0, [&](Peer&) { Fire(Choice(0, 2)->onRollOut); });
    devices.RunFrames(10);
    for (size_t i = 0; i < 2; ++i) EXPECT_FALSE(Choice(i, 2)->m_playerIcon->visible()) << "peer " << i;

    // A client that sends a choice past its greyed box is refused everywhere.
    On(1, [](Peer& p) { DialogueChoiceCalls::RPC_SelectDialogChoice(p.runner, 0); });
    // The call names choice 0, North, and goes straight to the RPC without touching the client's
    // box, so the refusal has to come from the receivers.
    devices.RunFrames(10);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(peers[i].chosen.empty()) << "peer " << i;

    // Index 1 is South. Comparing the whole list also shows that the refused North never arrived
    // late and that the host did not run its own choice twice.
    On(0, [&](Peer&) { Fire(Choice(0, 1)->onClick); });
    devices.RunFrames(10);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(peers[i].chosen, std::vector<std::string>{"South"}) << "peer " << i;
    On(0, [](Peer& p) {
        EXPECT_EQ(p.view->m_DialogBox->m_OptionList->numChildren(), 0) << "the host's list is emptied";
    });
}

}  // namespace
}  // namespace Quillmoor
