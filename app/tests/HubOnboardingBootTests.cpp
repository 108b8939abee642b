// A new player's first lessons in the shipped social hub, in process with the
// executable's boot and a loopback backend: at stored state 2 the warrior of
// step 000 stands at its point, walking into its zone makes it throw the big
// bone, and taking the bone gives the weapon and lets the step's quest ask
// for the cat button's page; once the hammer campaign is rewarded, the next
// visit hands over the shotgun after the warrior's conversation. Later, a
// player who chose a name is handed the first-draw ticket, and the first
// draw's and the first mission's quests lead to their first pages.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "agents/AgentPathIndicator.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerManager.h"
#include "app/tests/PhoneBootTest.h"
#include "backend/player/UserRuntimeData.h"
#include "backend/records/Json.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewManager.h"
#include "enemies/components/CharacterBehavior.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemStack.h"
#include "missions/DialogueBridges.h"
#include "onboarding/hubonboarding/FirstDrawAndMissionOverlays.h"
#include "onboarding/hubonboarding/SocialHubOnboarding000.h"
#include "onboarding/hubonboarding/SocialHubOnboarding001.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "onboarding/hubonboarding/SocialHubTutorialManager.h"
#include "onboarding/startup/LoginUtilities.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "social/hub/SocialHubManager.h"
#include "social/hub/SocialHubPlayer.h"
#include "ui/onboarding/SocialHubOnboardingOverlays.h"
#include "weapons/controller/AgentWeaponController.h"

namespace {

using namespace Quillmoor;
using Json = nlohmann::json;

class HubOnboardingBoot : public test::PhoneBootTest {
protected:
    void SetUp() override {
        StartDevice("quillmoor-hub-onboarding-boot");
        SocialHubPlayers::Clear();
        // The device already plays the local onboarding, at the warrior's step.
        APIProfile local;
        local.address = "0xA11CE";
        local.username = std::string("alice");
        local.display_name = std::string("Alice");
        local.skipTutorial = TutorialSave{true, EOnboardingState::FindWarror};
        loom::PlayerPrefs::SetString(Onboarding::LocalProfileSaveKey, ToJson(local));
        loom::PlayerPrefs::Save();
    }
    void TearDown() override {
        if (auto* hub = MessageHubSingleton::Instance()) hub->GetMessageHub().Unsubscribe(tokens);
        SocialHubOnboardingScreens::DestroyInstance();
        Onboarding::DestroyInstance();
        SocialHubPlayers::Clear();
        PhoneBootTest::TearDown();
    }

    void Serve(const httplib::Request& req, httplib::Response& res) override {
        Reply(res, req.path == "/profile/game" ? AliceProfile(2) : Json::object());
    }

    // The hub the boot's routing leads to, once it has started.
    SocialHubManager* WaitForHub() {
        SocialHubManager* manager = nullptr;
        const bool started = Pump([&] {
            if (auto* opened = UIService::viewManager()) {
                const auto& open = opened->openedViewLogicIDs();
                claimOpened = claimOpened || std::find(open.begin(), open.end(),
                                                       EViewLogicID::TutorialRewardClaim) != open.end();
            }
            auto* scene = engine.scenes().GetActiveScene();
            if (!scene || scene->name() != "SocialHubScene") return false;
            manager = scene->FindFirstObjectOfType<SocialHubManager>();
            return manager && manager->isStarted();
        });
        return started ? manager : nullptr;
    }
    // Into the hub as the tutorial reward claim's continue sends the player.
    SocialHubManager* EnterHub() {
        loom::Handle<SocialHubManager> previous;
        if (auto* scene = engine.scenes().GetActiveScene())
            previous = scene->FindFirstObjectOfType<SocialHubManager>();
        LoginUtilities::GoToSocialHub();
        if (previous && !Pump([&] { return !previous; })) return nullptr;
        SocialHubManager* manager = nullptr;
        const bool started = Pump([&] {
            auto* scene = engine.scenes().GetActiveScene();
            if (!scene || scene->name() != "SocialHubScene") return false;
            manager = scene->FindFirstObjectOfType<SocialHubManager>();
            return manager && manager->isStarted();
        });
        return started ? manager : nullptr;
    }
    template <class T>
    T* InScene() {
        return engine.scenes().GetActiveScene()->FindFirstObjectOfType<T>();
    }
    Agents::Agent* LocalPlayer() {
        return Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayer.Get()
                                                    : nullptr;
    }
    // The contact of the player's feet with a zone, as the zone's trigger
    // relay receives it (the walk below shows the physics step delivers it).
    void StepInto(loom::GameObject* zone) {
        ASSERT_NE(LocalPlayer(), nullptr);
        loom::physics::Collider2D* feet = nullptr;
        for (auto* c : LocalPlayer()->gameObject()->GetComponentsInChildren<loom::physics::Collider2D>(true))
            if (c->gameObject()->CompareTag("PlayerFeet")) feet = c;
        ASSERT_NE(feet, nullptr);
        zone->GetComponent<Campaigns::OnTrigger2DCallbacks>()->OnTriggerEnter2D(feet);
    }
    // The player walks onto the warrior's point.
    void WalkTo(loom::Transform* point) {
        ASSERT_NE(LocalPlayer(), nullptr);
        const loom::Vector3 to = point->position();
        LocalPlayer()->transform()->SetPosition({to.x, to.y, LocalPlayer()->transform()->position().z});
        if (auto* networked = LocalPlayer()->gameObject()->GetComponent<loom::net::NetworkTransform>())
            networked->Teleport({to.x, to.y});
    }
    // The runtime profile and its local save at `state`.
    void SetLocalState(EOnboardingState state) {
        auto& profile = UserRuntimeData::Instance->playerProfile.Profile();
        ASSERT_TRUE(profile && profile->skipTutorial);
        profile->skipTutorial->OnboardingState = state;
        loom::PlayerPrefs::SetString(Onboarding::LocalProfileSaveKey, ToJson(*profile));
        loom::PlayerPrefs::Save();
    }
    bool Owns(const std::string& gear) {
        return UserRuntimeData::Instance->playerProfile.Gears().count(gear) > 0;
    }
    SocialHubOnboardingOverlay* Overlay() {
        auto* coordinator = SocialHubOnboardingScreens::Instance();
        if (!coordinator || coordinator->currentOverlays().empty()) return nullptr;
        return dynamic_cast<SocialHubOnboardingOverlay*>(coordinator->currentOverlays().front().get());
    }
    void Listen() {
        auto& hub = MessageHubSingleton::Instance()->GetMessageHub();
        tokens.push_back(hub.Subscribe<PopupWeaponRewardEvent>(
            [this](const PopupWeaponRewardEvent& e) { rewards.push_back(e); }));
    }

    TokenList tokens;
    std::vector<PopupWeaponRewardEvent> rewards;
    bool claimOpened = false;
};

// A restart in the hammer campaign's lesson: the hub's step table starts it
// again, the path and the arrow lead to the control panel, and the stored
// state stays where it was.
class HammerLessonBoot : public HubOnboardingBoot {
protected:
    void SetUp() override {
        HubOnboardingBoot::SetUp();
        SetLocalStateBeforeBoot(EOnboardingState::HammerCampaign);
    }
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        Reply(res, req.path == "/profile/game" ? AliceProfile(4) : Json::object());
    }
    static void SetLocalStateBeforeBoot(EOnboardingState state) {
        APIProfile local =
            FromJson<APIProfile>(loom::PlayerPrefs::GetString(Onboarding::LocalProfileSaveKey, ""));
        local.skipTutorial = TutorialSave{true, state};
        loom::PlayerPrefs::SetString(Onboarding::LocalProfileSaveKey, ToJson(local));
        loom::PlayerPrefs::Save();
    }
};

TEST_F(HammerLessonBoot, ARestartAtTheHammerCampaignResumesItsLessonInTheHub) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(WaitForHub(), nullptr);
    EXPECT_FALSE(claimOpened) << "the reward claim is not shown again";
    EXPECT_EQ(SocialHubOnboardingScreens::StoredState(), EOnboardingState::HammerCampaign);
    auto* lessons = InScene<SocialHubTutorialManager>();
    ASSERT_NE(lessons, nullptr);
    ASSERT_NE(lessons->arrowHint(), nullptr) << "the arrow stands over the control panel";
    auto* indicator = LocalPlayer()->gameObject()->GetComponentInChildren<Agents::AgentPathIndicator>(true);
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(Pump([&] { return indicator->IndicatorCount() > 0; }, 120))
        << "the path to the control panel shows";
    engine.RunFrames(30);
    EXPECT_EQ(SocialHubOnboardingScreens::StoredState(), EOnboardingState::HammerCampaign)
        << "nothing wrote state 1";
}

TEST_F(HubOnboardingBoot, TheWarriorThrowsTheBoneThenHandsOverTheShotgunThroughTheShippedScene) {
    ASSERT_NE(Boot(), nullptr);
    Listen();
    // The restart at the warrior's step resumes it in the hub, in the local mode.
    SocialHubManager* manager = WaitForHub();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Onboarding::HasInstance());
    EXPECT_EQ(SocialHubOnboardingScreens::StoredState(), EOnboardingState::FindWarror);
    EXPECT_FALSE(claimOpened) << "the reward claim belongs to the first map's end";

    // Step 000: its own warrior, with the tree that walks it off later.
    auto* step = InScene<SocialHubOnboarding000>();
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->warrior(), nullptr) << "the step's warrior stands";
    const loom::Vector3 point = step->_warriorSpawnPoint->position();
    EXPECT_NEAR(step->warrior()->transform()->position().x, point.x, 1e-3);
    EXPECT_NEAR(step->warrior()->transform()->position().y, point.y, 1e-3);
    EXPECT_TRUE(step->_zoneTrigger->activeSelf());
    auto* indicator = LocalPlayer()->gameObject()->GetComponentInChildren<Agents::AgentPathIndicator>(true);
    ASSERT_NE(indicator, nullptr);
    ASSERT_TRUE(Pump([&] { return indicator->IndicatorCount() > 0; }, 120))
        << "the path to the warrior shows";
    auto* dialogue = Missions::DialogueSystemUtilities::Manager.get();
    ASSERT_NE(dialogue, nullptr);
    ASSERT_NE(dialogue->playerJournal()->FindQuest("Onboarding000"), nullptr) << "the step's quest is given";

    WalkTo(step->_warriorSpawnPoint.Get());
    StepInto(step->_zoneTrigger.Get());
    ASSERT_TRUE(Pump([&] { return step->isThrown(); }, 180)) << "the zone starts the throw";
    EXPECT_FALSE(step->_zoneTrigger->activeSelf());
    ASSERT_TRUE(Pump([&] { return step->_bigBoneHint->activeSelf(); }, 60 * 6)) << "the bone lands";
    const loom::Vector3 landing = step->_throwToDestination->position();
    EXPECT_NEAR(step->_bigBone->transform()->position().x, landing.x, 1e-3);
    EXPECT_NEAR(step->_bigBone->transform()->position().y, landing.y, 1e-3);

    step->_bigBone->Network_OnInteract(nullptr, {});
    ASSERT_EQ(rewards.size(), 1u);
    ASSERT_NE(rewards[0].BaseWeaponSO, nullptr);
    EXPECT_EQ(rewards[0].BaseWeaponSO->baseWeaponID, 11001);
    rewards[0].ClaimRewardButtonOnClick();
    EXPECT_TRUE(Owns("G_11001"));
    EXPECT_FALSE(step->_bigBone->gameObject()->activeSelf());
    auto* behavior = step->warrior()->GetComponentInChildren<Enemies::CharacterBehavior>(true);
    ASSERT_NE(behavior, nullptr);
    EXPECT_TRUE(behavior->Server_TryGetVariable<bool>("IsBonePickedUp"));
    SocialHubOnboardingOverlay* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->HomePage(), "ClickMyCat") << "the quest answers the bone with the cat button's page";

    // The hammer campaign starts, and its reward leads to step 001.
    Onboarding::Instance()->FinishFindWarriorGetBigBone();
    EXPECT_EQ(SocialHubOnboardingScreens::StoredState(), EOnboardingState::HammerCampaign);
    // The campaign's starter-gun materials reach the inventory manager the
    // boot keeps for the home space.
    if (!Inventory::InventoryManager::Instance())
        loom::GameObject::Create("InventoryManager")->AddComponent<Inventory::InventoryManager>();
    Inventory::InventoryManager* inventory = Inventory::InventoryManager::Instance();
    int inventoryChecks = 0;
    tokens.push_back(MessageHubSingleton::Instance()->GetMessageHub().Subscribe<CheckInventoryEvent>(
        [&] { ++inventoryChecks; }));
    OnboardingRewardItems items;
    Onboarding::Instance()->ClaimHammerCampaignReward(items);
    EXPECT_GE(inventoryChecks, 1) << "the manager took the new stacks and told its screens";
    if (DataManager::Instance()) {
        // With the item definitions the manager keeps the stacks themselves.
        const ItemStack* glass = inventory->CommonResourceItems().Find("R_Glass");
        ASSERT_NE(glass, nullptr) << "the manager holds the campaign's glass";
        EXPECT_GT(glass->Amount(), 0);
    }
    SetLocalState(EOnboardingState::UpgradeGear);
    manager = EnterHub();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(SocialHubOnboardingScreens::StoredState(), EOnboardingState::UpgradeGear);
    auto* second = InScene<SocialHubOnboarding001>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->warrior(), nullptr);
    auto* weapons = second->warrior()->GetComponentInChildren<Weapons::AgentWeaponController>(true);
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->Network_PrimaryWeaponID(), std::optional<uint16_t>(11036))
        << "the warrior holds the musket";

    WalkTo(second->_warriorSpawnPoint.Get());
    StepInto(second->_zoneTrigger.Get());
    ASSERT_TRUE(Pump([&] { return second->shotgun() != nullptr; }, 60 * 12))
        << "the conversation ends by laying down the shotgun";
    auto* shotgun = second->shotgun()->GetComponent<Agents::InteractableObject>();
    ASSERT_TRUE(Pump([&] { return shotgun->Network_IsInteractable(); }, 120));
    shotgun->Network_OnInteract(nullptr, {});
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[1].BaseWeaponSO->baseWeaponID, 11036);
    rewards[1].ClaimRewardButtonOnClick();
    EXPECT_TRUE(Owns("G_11036"));
    engine.RunFrame();
    EXPECT_EQ(second->shotgun(), nullptr);
    overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->HomePage(), "ClickMyCat");
}

// The first shown object of that name under `root`, depth first.
loom::ui::UIObject* FindNamed(loom::ui::UIObject* root, const std::string& name) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(root);
    if (!component) return nullptr;
    for (int i = 0; i < component->numChildren(); ++i) {
        loom::ui::UIObject* child = component->GetChildAt(i);
        if (child->name() == name && child->onStage()) return child;
        if (auto* found = FindNamed(child, name)) return found;
    }
    return nullptr;
}

// A signed-in player past the name (no local onboarding): the hub starts at
// the stored state with the first draw's and the first mission's steps.
class LaterHubOnboardingBoot : public test::PhoneBootTest,
                               public ::testing::WithParamInterface<EOnboardingState> {
protected:
    void SetUp() override {
        StartDevice("quillmoor-hub-first-draw-boot");
        SocialHubPlayers::Clear();
    }
    void TearDown() override {
        if (auto* hub = MessageHubSingleton::Instance()) hub->GetMessageHub().Unsubscribe(tokens);
        SocialHubOnboardingScreens::DestroyInstance();
        SocialHubPlayers::Clear();
        PhoneBootTest::TearDown();
    }
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        Reply(res, req.path == "/profile/game" ? AliceProfile(static_cast<int>(GetParam())) : Json::object());
    }
    template <class Overlay>
    Overlay* Half() {
        if (auto* coordinator = SocialHubOnboardingScreens::Instance())
            for (auto& half : coordinator->currentOverlays())
                if (auto* h = dynamic_cast<Overlay*>(half.get())) return h;
        return nullptr;
    }
    bool Given(const char* quest) {
        auto* dialogue = Missions::DialogueSystemUtilities::Manager.get();
        return dialogue && dialogue->playerJournal()->FindQuest(quest) != nullptr;
    }

    TokenList tokens;
};

TEST_P(LaterHubOnboardingBoot, TheHubStartsTheStepOfTheStoredStateAndItsQuestLeadsToTheFirstPage) {
    IMessageHub* booted = Boot();
    ASSERT_NE(booted, nullptr);
    std::vector<HomeSpaceStartPopupItemRewardEvent> popups;
    tokens.push_back(booted->Subscribe<HomeSpaceStartPopupItemRewardEvent>(
        [&](const HomeSpaceStartPopupItemRewardEvent& e) { popups.push_back(e); }));
    SocialHubManager* manager = nullptr;
    ASSERT_TRUE(Pump([&] {
        auto* scene = engine.scenes().GetActiveScene();
        if (!scene || scene->name() != "SocialHubScene") return false;
        manager = scene->FindFirstObjectOfType<SocialHubManager>();
        return manager && manager->isStarted();
    }));
    auto* first = Half<SocialHubOnboarding002Overlay>();
    auto* mission = Half<SocialHubOnboarding003Overlay>();
    ASSERT_NE(mission, nullptr);
    EXPECT_TRUE(Given("Onboarding003"));
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    const std::string bar = "HomeSpaceView_Mobile/TopBar/";
    switch (GetParam()) {
        case EOnboardingState::GetDrawGachaTicket: {
            ASSERT_NE(first, nullptr);
            ASSERT_EQ(popups.size(), 1u) << "the ticket popup joins the start popups";
            ASSERT_NE(popups[0].ItemDataSO, nullptr);
            EXPECT_EQ(popups[0].ItemDataSO->itemId, "FISHY_Blessed");
            EXPECT_EQ(popups[0].ItemDataSO->_displayIcon.key(), "ui://CommonResource/FishyBlessedTicket");
            EXPECT_NE(popups[0].Title, "HeadquarterMailTitle") << "the localized title";
            EXPECT_EQ(first->HomePage(), "") << "the quest waits for the claim";
            break;
        }
        case EOnboardingState::DrawGacha: {
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(popups.empty());
            EXPECT_TRUE(Given("Onboarding002"));
            EXPECT_EQ(first->HomePage(), "SelectGacha") << "the quest answers the step's start";
            // The guided gacha button opens the station, and the quest
            // answers with the first draw's page.
            auto* gacha = driver.Find(bar + "Gacha/TouchAreaButton");
            ASSERT_NE(gacha, nullptr);
            loom::ui::EventContext click;
            gacha->onClick.Call(click);
            ASSERT_TRUE(Pump([&] { return first->GachaPage() == "SelectFirstDraw"; }, 600)) << driver.Dump();
            break;
        }
        case EOnboardingState::SelectMission: {
            EXPECT_EQ(first, nullptr) << "step 002 is over";
            EXPECT_EQ(mission->HomePage(), "SelectMission");
            // The guided mission button opens the mission selection, and the
            // quest answers with the start button's page.
            auto* button = driver.Find(bar + "Mission/TouchAreaButton");
            ASSERT_NE(button, nullptr);
            loom::ui::EventContext click;
            button->onClick.Call(click);
            ASSERT_TRUE(Pump([&] { return mission->MissionSelectionPage() == "MissionStart"; }, 600))
                << driver.Dump();
            // The guided start stores the end of the onboarding, and the
            // step's quest succeeds with it.
            loom::ui::UIObject* start = FindNamed(loom::ui::UIRoot::inst(), "StartButton");
            ASSERT_NE(start, nullptr) << driver.Dump();
            loom::ui::EventContext startClick;
            start->onClick.Call(startClick);
            engine.RunFrames(2);
            EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->skipTutorial->OnboardingState,
                      EOnboardingState::Completed);
            auto* quest =
                Missions::DialogueSystemUtilities::Manager->playerJournal()->FindQuest("Onboarding003");
            ASSERT_NE(quest, nullptr);
            EXPECT_EQ(quest->state(), loom::dialogue::QuestState::Success);
            break;
        }
        default:
            FAIL();
    }
}

INSTANTIATE_TEST_SUITE_P(States, LaterHubOnboardingBoot,
                         ::testing::Values(EOnboardingState::GetDrawGachaTicket, EOnboardingState::DrawGacha,
                                           EOnboardingState::SelectMission),
                         [](const ::testing::TestParamInfo<EOnboardingState>& info) {
                             return "State" + std::to_string(static_cast<int>(info.param));
                         });

// The real contact: the player walks into the warrior's zone and the
// physics step, not the test, tells the zone about the feet.
TEST_F(HubOnboardingBoot, WalkingIntoTheWarriorsZoneStartsTheThrow) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(WaitForHub(), nullptr);
    // Twice: the second visit's cat may come out of the runner's pool.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_NE(EnterHub(), nullptr);
        auto* step = InScene<SocialHubOnboarding000>();
        ASSERT_NE(step, nullptr);
        ASSERT_NE(LocalPlayer(), nullptr);
        EXPECT_EQ(LocalPlayer()->gameObject()->scene(), step->_zoneTrigger->scene())
            << "the player (" << LocalPlayer()->gameObject()->scene()->name() << ") and the zone ("
            << step->_zoneTrigger->scene()->name() << ") share a scene";
        EXPECT_FALSE(step->isThrown());
        WalkTo(step->_warriorSpawnPoint.Get());
        EXPECT_TRUE(Pump([&] { return step->isThrown(); }, 180))
            << "the feet entering the zone start the throw";
    }
}

// On a computer the home space is the same phone layout, and a player who has
// just finished the first map and not yet chosen a name is asked for one
// there: choosing one moves the onboarding on to the first-draw ticket.
class ComputerHomeSpaceBoot : public test::PhoneBootTest {
protected:
    void SetUp() override {
        StartDevice("quillmoor-computer-home-boot");
        GameInit::links().isMobile = nullptr;  // as the executable runs on a computer
        SocialHubPlayers::Clear();
    }
    // The executable's own shutdown ends the hub's onboarding overlays.
    void TearDown() override {
        SocialHubPlayers::Clear();
        PhoneBootTest::TearDown();
    }
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        Reply(res, req.path == "/profile/game"
                       ? AliceProfile(static_cast<int>(EOnboardingState::SetDisplayName),
                                      {{"display_name", nullptr}})
                       : Json::object());
    }
};

TEST_F(ComputerHomeSpaceBoot, APlayerWithoutANameIsAskedForOneAndChoosingItLeadsToTheFirstDrawTicket) {
    ASSERT_NE(Boot(), nullptr);
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    const std::string form = "HomeSpaceView_Mobile/FirstTimeSetPlayerNamePanel/ChangeNamePanel/";
    ASSERT_TRUE(Pump([&] { return driver.IsShown(form + "ConfirmNameButton"); })) << driver.Dump();
    ASSERT_TRUE(driver.Click(form + "RandomNameButton"));
    ASSERT_TRUE(driver.Click(form + "ConfirmNameButton"));
    EXPECT_TRUE(Pump([] {
        const auto& profile = UserRuntimeData::Instance->playerProfile.Profile();
        return profile && profile->skipTutorial &&
               profile->skipTutorial->OnboardingState == EOnboardingState::GetDrawGachaTicket;
    })) << driver.Dump();
}

}  // namespace
