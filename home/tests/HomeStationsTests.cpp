// The home stations as the interaction controller and the toggles drive
// them, on the screen framework with the home-space screen's toggles.

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "home/stations/HomeStations.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemStack.h"
#include "net/context/CreateGameParameters.h"

using namespace Quillmoor;
using namespace Quillmoor::Home;

namespace {

// Drives the home stations through direct interaction calls, UI toggles and hub events, then
// checks the open state, the views and the events that result. The fixture ties the toggle
// mediator to the hub, registers the toggles and records four kinds of event in vectors, so a test
// can compare whole sequences. Stations are made inside the tests, once the toggles exist and the
// profile stands at completed onboarding. The mediator is reached through static calls, so its
// state is reset both before and after a test.
struct HomeStations : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        // The mediator takes the address of the base fixture's message hub, so the base SetUp has
        // to run first.
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        UIToggleMediator::ResetAll();
        for (EUIToggle t :
             {EUIToggle::Backpack, EUIToggle::Inventory, EUIToggle::Station, EUIToggle::BuildMode,
              EUIToggle::MapSelection, EUIToggle::SableBean, EUIToggle::GachaStation, EUIToggle::Tutorial})
            UIToggleMediator::Register(t);
        inventory = loom::GameObject::Create("InventoryManager")->AddComponent<Inventory::InventoryManager>();
        tokens.push_back(hub->GetMessageHub().Subscribe<OpenATMEvent>(
            [this](const OpenATMEvent& e) { atmEvents.push_back(e.isOpen); }));
        tokens.push_back(hub->GetMessageHub().Subscribe<OpenControlPanelEvent>(
            [this](const OpenControlPanelEvent& e) { panelEvents.push_back(e.isOpen); }));
        tokens.push_back(hub->GetMessageHub().Subscribe<CreatePopupEvent>(
            [this](const CreatePopupEvent& e) { popups.push_back(e); }));
        tokens.push_back(hub->GetMessageHub().Subscribe<EnableHomeSpaceCameraEvent>(
            [this](const EnableHomeSpaceCameraEvent& e) { cameraEvents.push_back(e.Enabled); }));
        // Default for the tests; those about the onboarding gate call SetOnboarding again with
        // another state.
        SetOnboarding(EOnboardingState::Completed);
    }
    void TearDown() override {
        // The handlers capture this fixture and write to its vectors, so they are removed before
        // the base fixture is torn down.
        hub->GetMessageHub().Unsubscribe(tokens);
        UIToggleMediator::ResetAll();
        FacadeTest::TearDown();
    }
    // Hands over a fresh profile holding just an address and the tutorial state. It may be called
    // after a station is made: the gacha test does so and expects the same station to give a new
    // answer.
    void SetOnboarding(EOnboardingState state) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.skipTutorial = TutorialSave{true, state};
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // Runs one frame after adding the component, so that its start-up work is done before the test
    // touches it. The caller gets a plain pointer to a component that lives on its game object.
    template <class S>
    S* Make(const char* name) {
        auto* station = loom::GameObject::Create(name)->AddComponent<S>();
        engine.RunFrame();
        return station;
    }
    // The id serves both as the station's InstanceId and as the name under which its inventory
    // list is looked up. Id and displays are set before the frame runs, so whatever the station
    // does in that frame already sees them.
    ATM* MakeATM(const std::string& id) {
        auto* object = loom::GameObject::Create(id);
        auto* atm = object->AddComponent<ATM>();
        atm->InstanceId = id;
        atm->EmptyDisplay = loom::GameObject::Create(id + "/Empty");
        atm->NonEmptyDisplay = loom::GameObject::Create(id + "/Filled");
        engine.RunFrame();
        return atm;
    }
    // Counts occurrences instead of answering yes or no, so a view opened twice fails a check
    // against 1.
    size_t Open(EViewLogicID id) const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return static_cast<size_t>(std::count(open.begin(), open.end(), id));
    }

    Inventory::InventoryManager* inventory = nullptr;
    TokenList tokens;
    std::vector<bool> atmEvents, panelEvents, cameraEvents;
    std::vector<CreatePopupEvent> popups;
};

}  // namespace

TEST_F(HomeStations, OpeningATMBAfterALeavesOnlyBOpenAndLeavingTheRangeClosesIt) {
    ATM* a = MakeATM("ATM_A");
    ATM* b = MakeATM("ATM_B");
    ASSERT_NE(inventory->GetInventoryList("ATM_A"), nullptr) << "each ATM has its own list";
    EXPECT_EQ(inventory->GetInventoryList("ATM_A")->Items().size(), 24u);

    a->Local_OnInteract({});
    EXPECT_TRUE(a->isOpened());
    EXPECT_EQ(ATM::currentOpenedATMId(), "ATM_A");
    engine.RunFrame();
    EXPECT_EQ(Open(EViewLogicID::Inventory), 1u);

    // Nothing closes A by hand: B's interaction alone has to close it and take over the current
    // id.
    b->Local_OnInteract({});
    EXPECT_FALSE(a->isOpened());
    EXPECT_TRUE(b->isOpened());
    EXPECT_EQ(ATM::currentOpenedATMId(), "ATM_B");
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::Inventory, "ATM_B"));

    // A's id turned off leaves B alone; B's interact turns it off.
    UIToggleMediator::ToggleOff(EUIToggle::Inventory, "ATM_A");
    EXPECT_TRUE(b->isOpened());
    b->Local_OnExitInteractRange({});
    EXPECT_FALSE(b->isOpened());
    EXPECT_EQ(ATM::currentOpenedATMId(), "");
    // Looks at the last event alone, leaving open how many were sent while the ATMs changed over.
    EXPECT_EQ(atmEvents.back(), false);
}

TEST_F(HomeStations, AnATMShowsItsFilledLookOnlyWhileASlotHoldsAStack) {
    ATM* atm = MakeATM("ATM_A");
    atm->UpdateDisplay();
    EXPECT_TRUE(atm->EmptyDisplay->activeSelf());
    EXPECT_FALSE(atm->NonEmptyDisplay->activeSelf());
    // Items() is read-only, so the cast lets the test fill slot 5 of the 24 directly. Writing to
    // the vector publishes nothing, which leaves the test in control of when the display hears
    // about it.
    auto& slots = const_cast<std::vector<StackSlot>&>(inventory->GetInventoryList("ATM_A")->Items());
    slots[5] = std::make_shared<ItemStack>(nullptr, 1, 10);
    // A's slot 5 is already filled here, so a display that ignored the event's id and looked at
    // its own list would switch and fail the next check.
    hub->Publish(UpdateInventoryItemUIEvent{"ATM_B", 5, slots[5]});
    EXPECT_TRUE(atm->EmptyDisplay->activeSelf()) << "another ATM's update changes nothing";
    hub->Publish(UpdateInventoryItemUIEvent{"ATM_A", 5, slots[5]});
    EXPECT_FALSE(atm->EmptyDisplay->activeSelf());
    EXPECT_TRUE(atm->NonEmptyDisplay->activeSelf());
}

TEST_F(HomeStations, TheControlPanelIsOfferedFromTheOnboardingGateAndGivenBackOnlyWhileItHolds) {
    struct Case {
        EOnboardingState state;
        bool interactable;
    };
    // Traced for SetDisplayName: interactable, then not while the selection is open, then
    // interactable again. For ShotgunCampaign the answer stays false throughout.
    for (const Case& c :
         {Case{EOnboardingState::ShotgunCampaign, false}, Case{EOnboardingState::SetDisplayName, true}}) {
        SetOnboarding(c.state);
        auto* panel = Make<ControlPanel>("ControlPanel");
        EXPECT_EQ(panel->Network_IsInteractable(), c.interactable) << static_cast<int>(c.state);
        // Another opener switches the selection on and off.
        UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
        EXPECT_FALSE(panel->isInteractable());
        UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
        EXPECT_EQ(panel->isInteractable(), c.interactable)
            << "switching off restores only what the gate allows";
        // The old panel goes before the next case makes its own, so two panels never react to the
        // same toggle.
        loom::Object::Destroy(panel->gameObject());
        engine.RunFrame();
    }
    // Two cases with one on and one off apiece give four events; the closed gate of the first case
    // does not hold them back.
    EXPECT_EQ(panelEvents, (std::vector<bool>{true, false, true, false}));

    // The profile still holds SetDisplayName from the last case, so this panel starts out
    // interactable.
    auto* panel = Make<ControlPanel>("ControlPanel");
    panel->Local_OnInteract({});
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::MapSelection));
    panel->Local_OnExitInteractRange({});
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::MapSelection))
        << "not interactable while the selection is open";
}

TEST_F(HomeStations, TheEquipWeaponPanelOpensOnceWithTheParametersThenTheExtraViewInfo) {
    auto* station = Make<EquipWeapon_Panel>("EquipWeapon_Panel");
    int loaded = 0;
    auto parameters =
        std::make_shared<Networking::Models::CreateGameParameters>(Common::Models::MapId{}, "q1");
    auto open = [](bool isOpen) {
        OpenEquipWeaponPanelEvent e;
        e.IsOpen = isOpen;
        return e;
    };
    auto request = open(true);
    request.CreateGameParameters = parameters;
    // The results of these chained calls are dropped, so they have to change request itself, which
    // is published next.
    request.WithMultiplayerGameMode().WithOnLoadedCallback([&] { ++loaded; });
    hub->Publish(request);
    // Sent before another frame runs, with neither parameters nor callback; a second popup or
    // camera event from it would break the counts below.
    hub->Publish(open(true));
    EXPECT_TRUE(station->isOpened());
    // The open flag is checked right after publishing, while the view is waited for. The five
    // extra frames then give a duplicate load time to show itself.
    ASSERT_TRUE(Pump([&] { return Open(EViewLogicID::EquipWeaponPanel) == 1; }));
    engine.RunFrames(5, 0.05);
    EXPECT_EQ(loaded, 1) << "the second request while loading is ignored";
    EXPECT_EQ(cameraEvents, std::vector<bool>{false});
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].HideLastView);
    std::vector<std::string> keys;
    for (auto& [key, value] : popups[0].ViewInfo) keys.push_back(key);
    // The vector comparison also fixes the order: the parameters come before the entry added by
    // the multiplayer call.
    EXPECT_EQ(keys, (std::vector<std::string>{"CreateGameParameters", "IsMultiplayer"}));

    hub->Publish(open(false));
    EXPECT_FALSE(station->isOpened());
}

TEST_F(HomeStations, TheIncubatorIsOfferedToACompanionsOwnerAndLocksTheBackpackWhileItsScreenIsOpen) {
    auto* incubator = Make<Incubator>("Incubator");
    EXPECT_FALSE(incubator->Network_IsInteractable()) << "no companion, nothing to feed";
    APIProfile owner;
    owner.address = "0xA11CE";
    APINFT bean;
    bean.id = "bean-1";
    bean.contract_address = "0xBEAN";
    owner.nfts = std::vector<APINFT>{bean};
    (void)UserRuntimeData::Instance->playerProfile.OnFetchGameProfileAndOffChainSablePhotonSuccess(owner);
    // Confirms that the profile counts the NFT as a companion, so a failure on the next check
    // points at the station.
    ASSERT_EQ(UserRuntimeData::Instance->playerProfile.SableBeanNFTs().size(), 1u);
    EXPECT_TRUE(incubator->Network_IsInteractable());
    // Here the station opens through its toggle, without an interaction call.
    UIToggleMediator::ToggleOn(EUIToggle::SableBean);
    EXPECT_TRUE(incubator->isOpened());
    EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(EUIToggle::Backpack));
    // A refused toggle is ignored: the call returns normally and the backpack stays inactive.
    UIToggleMediator::ToggleOn(EUIToggle::Backpack);
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::Backpack));
    UIToggleMediator::ToggleOff(EUIToggle::SableBean);
    EXPECT_FALSE(incubator->isOpened());
    EXPECT_TRUE(UIToggleMediator::IsAllowedToToggle(EUIToggle::Backpack));
}

TEST_F(HomeStations, TheGachaStationWaitsForTheEndOfTheOnboardingAndFollowsItsToggle) {
    auto* gacha = Make<GachaStationPanel>("Gacha");
    auto* tutorial = Make<TutorialMachine>("Tutorial");
    SetOnboarding(EOnboardingState::SelectMission);
    EXPECT_FALSE(gacha->Network_IsInteractable());
    SetOnboarding(EOnboardingState::Completed);
    EXPECT_TRUE(gacha->Network_IsInteractable());
    gacha->Local_OnInteract({});
    EXPECT_TRUE(gacha->isOpened());
    // Stands in for the screen closing itself: the toggle is switched off without a call to the
    // station.
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    EXPECT_FALSE(gacha->isOpened()) << "the screen's own back button resets the station";

    tutorial->Local_OnInteract({});
    EXPECT_TRUE(tutorial->isOpened());
    engine.RunFrame();
    EXPECT_EQ(Open(EViewLogicID::Tutorial), 1u);
    // Unlike the ATM, whose exit call closes it, the tutorial has to stay open here.
    tutorial->Local_OnExitInteractRange({});
    EXPECT_TRUE(tutorial->isOpened()) << "leaving the range leaves the tutorial open";
}
