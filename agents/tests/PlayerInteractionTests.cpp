// The nearest interactable, its prompt and the range reports, the held item
// that overrides, the pickup rules and the phone's button.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agents/CharacterEvents.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/Interaction.h"
#include "core/hub/MessageHubSingleton.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Templates.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::Agents::testing {
namespace {

// Writes its calls to a log shared with the other Things, as its name and an event, so a test can
// compare the calls and their order in one go. Showing a prompt is logged and hiding one is not,
// so an unexpected prompt would appear in the log as an extra entry.
struct Thing : IPickableItem {
    std::string name;
    std::vector<std::string>& log;
    bool usable = true;
    bool stackable = false;
    std::string id = "crate";
    int32_t amount = 1;
    loom::GameObject* object = loom::GameObject::Create("thing");
    Thing(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void Note(const char* what) { log.push_back(name + " " + what); }
    loom::Transform* Local_GetTransform() override { return object->transform(); }
    bool Network_IsInteractable() override { return usable; }
    void Local_ShowInteractableUI(bool) override { Note("show"); }
    void Local_HideInteractableUI() override {}
    void Local_OnInteract(loom::net::PlayerRef) override { Note("local interact"); }
    void Local_OnEnterInteractRange(loom::net::PlayerRef) override { Note("local enter"); }
    void Local_OnExitInteractRange(loom::net::PlayerRef) override { Note("local exit"); }
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override { Note("server enter"); }
    void Server_OnExitInteractRange(loom::net::PlayerRef) override { Note("server exit"); }
    void Network_OnInteract(loom::net::NetworkRunner*, loom::net::PlayerRef) override { Note("interact"); }
    bool IsStackable() const override { return stackable; }
    const std::string& ItemID() const override { return id; }
    int32_t CurrentStackAmount() const override { return amount; }
    void Server_ResponseStackItem(int32_t more) override { amount += more; }
};

struct Interaction : ::testing::Test {
    loom::Engine engine{loom::ManualClockOptions()};
    std::vector<std::string> log;
    // The Things keep a reference to log, so log must be declared before them. Their game objects
    // are also created at this point, after engine.
    Thing a{"a", log}, b{"b", log}, c{"c", log}, item{"item", log};
    InteractableTracker tracker;
};

TEST_F(Interaction, TheStrictlyNearestUsableWinsTheSameWhateverOrderThePhysicsReports) {
    // Candidates give the object, how far it is and its network id. At equal distance the lower id
    // wins, 2 over 9, in both report orders. The held item at 3.0 beats the station at 0.1.
    struct Case {
        const char* name;
        std::vector<InteractCandidate> found;
        IInteractable* held;
        IInteractable* nearest;
    } cases[] = {
        {"nearest", {{&a, 4.0f, 3}, {&b, 1.0f, 5}}, nullptr, &b},
        {"tie: the lower network id", {{&b, 1.0f, 9}, {&a, 1.0f, 2}}, nullptr, &a},
        {"tie in the other report order", {{&a, 1.0f, 2}, {&b, 1.0f, 9}}, nullptr, &a},
        {"unusable is skipped", {{&a, 0.5f, 1}, {&b, 2.0f, 2}}, nullptr, &b},
        {"a held item wins over a nearer station", {{&c, 0.1f, 1}, {&item, 3.0f, 7}}, &item, &item},
        {"nothing in range", {}, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        // The rows share the Things, so usable is set again for each row: false for the unusable
        // one and true for the others.
        a.usable = std::string(k.name) != "unusable is skipped";
        EXPECT_EQ(tracker.Local_FindNearestInteractable(k.found, k.held), k.nearest) << k.name;
    }
}

TEST_F(Interaction, RangeReportsGoToEachAuthorityAndANowEmptyRangeReportsItsExitsAtOnce) {
    // The host gets the server reports and the owner the local ones, from the same three steps.
    const InteractableTracker::Peer host{false, true, true, loom::net::PlayerRef::FromIndex(1)};
    const InteractableTracker::Peer owner{true, false, false, loom::net::PlayerRef::FromIndex(1)};
    for (const auto* peer : {&host, &owner}) {
        log.clear();
        // Clears what the previous peer was told, so the second peer starts with its own enters.
        tracker.Reset();
        // Finding stores the current candidates, and the update compares them with those reported
        // before. So a and b enter, dropping b reports its exit, and the empty third list reports
        // the exit of a.
        tracker.Local_FindNearestInteractable({{&a, 1.0f, 1}, {&b, 2.0f, 2}}, nullptr);
        tracker.Local_UpdateInteractableUI(*peer);
        tracker.Local_FindNearestInteractable({{&a, 1.0f, 1}}, nullptr);
        tracker.Local_UpdateInteractableUI(*peer);
        tracker.Local_FindNearestInteractable({}, nullptr);
        tracker.Local_UpdateInteractableUI(*peer);
        if (peer == &host)
            EXPECT_EQ(log, (std::vector<std::string>{"a server enter", "b server enter", "b server exit",
                                                     "a server exit"}));
        else
            EXPECT_EQ(log, (std::vector<std::string>{"a local enter", "b local enter", "b local exit",
                                                     "a local exit"}))
                << "a dead owner sees no prompt but still gets the range reports";
    }
}

TEST_F(Interaction, TheRevivePromptWinsOverTheInteractButton) {
    IMessageHub* hub = &loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->GetMessageHub();
    std::vector<std::string> events;
    TokenList tokens;
    tokens.push_back(hub->Subscribe<ToggleInteractUIEvent>([&](const ToggleInteractUIEvent& e) {
        events.push_back(e.IsActive ? "interact on" : "interact off");
    }));
    tokens.push_back(hub->Subscribe<ToggleReviveUIEvent>(
        [&](const ToggleReviveUIEvent& e) { events.push_back(e.IsActive ? "revive on" : "revive off"); }));
    PlayerUIButtonController button;
    // The first argument asks for revive, the second for interact, and an event goes out on a
    // change. The repeated call sends nothing; with both wanted, interact goes off before revive
    // comes on; the last call ends revive.
    button.Local_Update(false, true);
    button.Local_Update(false, true);
    button.Local_Update(true, true);
    button.Local_Update(false, false);
    EXPECT_EQ(events, (std::vector<std::string>{"interact on", "interact off", "revive on", "revive off"}));
    // The handlers hold references to events, a local, so they must be gone before the test
    // returns.
    hub->Unsubscribe(tokens);
}

// The hint text, the key and the child objects are put in place before TryShowHintUI, whose
// outcome depends on the text and on what PlayerPrefs holds for the key. The hide afterwards gives
// the button and banner a known starting state.
InteractUI* Prompt(const char* key, const char* hint, bool mobile = false) {
    auto* root = loom::GameObject::Create(std::string("Prompt ") + key);
    auto* ui = root->AddComponent<InteractUI>();
    ui->_hintText = hint;
    ui->_showHintOnceOnly = true;
    ui->_playerPrefKey = key;
    ui->isMobile = mobile;
    ui->_interactButton = loom::GameObject::Create("Button", root);
    ui->_interactBanner = loom::GameObject::Create("Banner", root);
    ui->_hintBanner = loom::GameObject::Create("Hint", root);
    ui->TryShowHintUI();
    ui->HideInteractableUI();
    return ui;
}

TEST_F(Interaction, AUsedOnceOnlyHintStaysHiddenAfterARestartUnderItsOwnKey) {
    // PlayerPrefs is pointed at a temporary folder and reloaded, so flags saved by earlier runs
    // can't hide a hint here.
    loom::TempFolder folder;
    loom::Application::SetPersistentDataPath(folder.string());
    loom::PlayerPrefs::Reload();
    InteractUI* terminal = Prompt("Terminal", "Press to hack");
    InteractUI* chest = Prompt("Chest", "Press to open");
    EXPECT_TRUE(terminal->IsHintShowing());
    terminal->TryHideHintOnSuccessfulInteract();
    EXPECT_FALSE(terminal->IsHintShowing());
    EXPECT_EQ(terminal->GetPlayerPrefHintKey(), "Terminal-WasHintShownBefore-v1.0.0");
    (void)chest;

    loom::PlayerPrefs::Reload();  // a restart
    // A new prompt under the same key finds the flag after the reload, which shows that it was
    // saved and not just kept in memory.
    EXPECT_FALSE(Prompt("Terminal", "Press to hack")->IsHintShowing());
    EXPECT_TRUE(Prompt("Chest", "Press to open")->IsHintShowing()) << "another key is unaffected";
    EXPECT_FALSE(Prompt("Empty", "")->IsHintShowing()) << "an empty hint never shows";

    // The phone prompt uses the button and the desk prompt the banner; showing must turn on one
    // and leave the other off.
    InteractUI* phone = Prompt("Phone", "", true);
    phone->ShowInteractableUI();
    EXPECT_TRUE(phone->_interactButton->activeSelf());
    EXPECT_FALSE(phone->_interactBanner->activeSelf());
    InteractUI* desk = Prompt("Desk", "");
    desk->ShowInteractableUI();
    EXPECT_FALSE(desk->_interactButton->activeSelf());
    EXPECT_TRUE(desk->_interactBanner->activeSelf());
}

}  // namespace
}  // namespace Quillmoor::Agents::testing

namespace Quillmoor::Agents::testing {
namespace {

TEST_F(Interaction, TheShippedStationOffersItsPromptAndItsOnceOnlyHint) {
    loom::TempFolder folder;
    loom::Application::SetPersistentDataPath(folder.string());
    loom::PlayerPrefs::Reload();
    RegisterInteractTemplates();
    // Spawns a station and runs one frame before handing it over, so the checks see it after its
    // first frame. The two stations it makes share the saved hint flag.
    auto place = [&] {
        loom::GameObject* station = loom::Instantiate(TestStationTemplate);
        engine.RunFrames(1);
        return station->GetComponent<InteractableObject>();
    };
    InteractableObject* station = place();
    ASSERT_NE(station, nullptr);
    ASSERT_NE(station->_pressToInteractUI, nullptr);
    InteractUI& prompt = *station->_pressToInteractUI;
    EXPECT_TRUE(prompt.IsHintShowing()) << "a first visit shows the hint";
    EXPECT_FALSE(prompt._interactBanner->activeSelf()) << "the prompt waits for the cat";
    // Set by hand so the result doesn't depend on the platform the test runs on.
    prompt.isMobile = false;
    station->Local_ShowInteractableUI(true);
    EXPECT_TRUE(prompt._interactBanner->activeSelf());
    EXPECT_FALSE(prompt._interactButton->activeSelf());
    // Saves the flag through the first station; the one placed after the reload must come up with
    // its hint hidden.
    prompt.TryHideHintOnSuccessfulInteract();
    loom::PlayerPrefs::Reload();  // a restart
    EXPECT_FALSE(place()->_pressToInteractUI->IsHintShowing()) << "used once, hidden for good";
    EXPECT_TRUE(loom::TemplateRegistry::Instance().Has(InteractUITemplate));
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
