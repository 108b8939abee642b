// The local onboarding mode, the routing by state, the login operations and
// the external sign-in, against a loopback test backend.

#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "backend/client/API.h"
#include "onboarding/startup/LoginLogic.h"
#include "onboarding/startup/LoginManager.h"
#include "onboarding/startup/LoginUtilities.h"
#include "platform/securestore/SecureStore.h"

namespace Quillmoor::testing {
namespace {

using Route = LoginUtilities::Route;

// Pins the route for known, unknown and negative states. Taken as unsigned 32-bit numbers, -1 is
// 4294967295 and -6 is 4294967290, so both are expected among the large states such as 9 and 12
// that go to the social hub, and not next to 1 and 6, whose route is the reward claim.
TEST(OnboardingRouting, StatesRouteAsUnsignedNumbers) {
    const std::pair<int32_t, Route> cases[] = {
        {0, Route::FirstMapTutorial},    {1, Route::TutorialRewardClaim}, {2, Route::HubLesson},
        {3, Route::SocialHub},           {4, Route::HubLesson},           {5, Route::HubLesson},
        {6, Route::TutorialRewardClaim}, {7, Route::SocialHub},           {9, Route::SocialHub},
        {11, Route::SocialHub},          {12, Route::SocialHub},          {-1, Route::SocialHub},
        {-6, Route::SocialHub},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row, and the
    // streamed state tells the rows apart.
    for (auto [state, route] : cases) EXPECT_EQ(LoginUtilities::RouteFor(state), route) << "state " << state;
}

// The order of the checks is the point: the profile key must be filled by the set-up itself, while
// the inventory key must still be absent until UpdateLocalAPIInventory is called at the end.
TEST_F(OnboardingTest, TheGuestsLocalModeStoresTheDefaultProfileAtOnceAndTheInventoryOnlyOnUpdate) {
    LoginUtilities::SetupGuestLoginTutorialAPI();
    EXPECT_TRUE(APIs::API::IgnoreBackend());
    // The token belongs in the secure store alone, hence the paired check that the same key is
    // absent from the plain preferences.
    EXPECT_EQ(loom::securestore::SecureStore::Default().Get("AccessToken"), std::string("PlaceholderGrant"));
    EXPECT_FALSE(loom::PlayerPrefs::HasKey("AccessToken"));
    ASSERT_TRUE(Onboarding::HasInstance());
    EXPECT_TRUE(Onboarding::Instance()->IsGuestLogin);
    auto profile = FromJson<APIProfile>(loom::PlayerPrefs::GetString(Onboarding::LocalProfileSaveKey, ""));
    EXPECT_EQ(profile.username, std::string("DummyAccount"));
    EXPECT_EQ(profile.display_name, std::string("Mirel"));
    EXPECT_EQ(profile.energy, 120);
    EXPECT_EQ(profile.nGammaFree, 0);
    EXPECT_EQ(profile.nPhoton, 0);
    EXPECT_EQ(StoredState(), 0);
    EXPECT_FALSE(loom::PlayerPrefs::HasKey(Onboarding::LocalInventorySaveKey));
    const auto& inventory = Onboarding::Instance()->apiInventory();
    EXPECT_EQ(inventory.misc->equippedSableBeanIndex, -1);
    // Three entries counted here and three names found below together prove that the map has
    // exactly these keys.
    EXPECT_EQ(inventory.resource_inventories->size(), 3u);
    for (const char* name : {"CommonReward", "Orb", "Fruit"})
        EXPECT_TRUE(inventory.resource_inventories->count(name));

    // The profile and inventory fetches answer locally: nothing is sent.
    auto fetch = LoginUtilities::FetchProfileAndInventory();
    // The fetch has to finish before the request list is read; checked earlier, an empty list
    // could just mean that nothing had been sent yet.
    Await(fetch);
    EXPECT_TRUE(server.Requests().empty());
    Onboarding::Instance()->UpdateLocalAPIInventory();
    EXPECT_TRUE(loom::PlayerPrefs::HasKey(Onboarding::LocalInventorySaveKey));
}

TEST_F(OnboardingTest, AnUnreadableLocalProfileStartsAfreshAndIsKeptAside) {
    // A brace followed by a bare word can't parse as JSON. The same text is expected under the
    // ".corrupt" key afterwards, character for character, while the mode itself starts at state 0.
    loom::PlayerPrefs::SetString(Onboarding::LocalProfileSaveKey, "{not json");
    Onboarding::Create(true);
    EXPECT_EQ(StoredState(), 0);
    EXPECT_EQ(loom::PlayerPrefs::GetString("LocalProfileSave.corrupt", ""), "{not json");
}

// The claim must add the materials of all starter upgrades and the upgrade must take the same
// amounts away, leaving the player with what was there before.
TEST_F(OnboardingTest, TheHammerRewardAndTheStarterGunUpgradesCancelOut) {
    // Ten levels with a rising and two constant amounts give totals that are easy to check:
    // R_Glass 1+2+...+10 = 55, O_Seed 10 x 2 = 20, F_Berry 10 x 5 = 50.
    Onboarding::localUpgradeRequirements = [](const std::string&) {
        std::vector<GearLevelUpRequirement> levels(10);
        for (int i = 0; i < 10; ++i)
            levels[i].items = std::vector<GearLevelUpMaterial>{
                {"R_Glass", i + 1, "CommonReward"}, {"O_Seed", 2, "Orb"}, {"F_Berry", 5, "Fruit"}};
        return levels;
    };
    auto& onboarding = Onboarding::Create(true);
    auto& profile = UserRuntimeData::Instance->playerProfile;
    // The stock of 7 R_Glass shows that the claim adds to what is held (7 + 55 = 62) and that the
    // upgrade removes no more than was granted (62 - 55 = 7). Orb and Fruit start as empty
    // categories.
    profile.UpdateResourceInventories(
        {{"CommonReward", {{"R_Glass", {"R_Glass", 7}}}}, {"Orb", {}}, {"Fruit", {}}});
    OnboardingRewardItems rewards;
    onboarding.ClaimHammerCampaignReward(rewards);
    // F_Berry appears in this list with its 50 pieces although it isn't put in the inventory, as
    // the Fruit check below shows.
    OnboardingRewardItems expected = {
        {"SablePhoton", 1000}, {"SableGamma", 300}, {"R_Glass", 55}, {"O_Seed", 20}, {"F_Berry", 50}};
    EXPECT_EQ(rewards, expected);
    EXPECT_EQ(profile.Profile()->nPhoton, 1000);
    EXPECT_EQ(profile.Profile()->nGammaFree, 300);
    EXPECT_EQ(profile.Profile()->skipTutorial->OnboardingState, EOnboardingState::UpgradeGear);
    const auto& after = *profile.GetResourceInventories();
    EXPECT_EQ(after.at("CommonReward").at("R_Glass").quantity, 62);
    EXPECT_EQ(after.at("Orb").at("O_Seed").quantity, 20);
    EXPECT_TRUE(after.at("Fruit").empty()) << "only CommonReward and Orb materials are granted";

    onboarding.OnUpgradedMusket();
    EXPECT_EQ(profile.GetResourceInventories()->at("CommonReward").at("R_Glass").quantity, 7);
    // The used-up entry is expected to stay in the map with quantity 0; if it were erased, at()
    // would throw here.
    EXPECT_EQ(profile.GetResourceInventories()->at("Orb").at("O_Seed").quantity, 0);
    // The hook is static and would otherwise carry this test's made-up levels into the tests that
    // run after it in the same process.
    Onboarding::localUpgradeRequirements = nullptr;
}

// In contrast to the hammer claim, these calls fill in the reward list while the profile's
// balances stay at 0.
TEST_F(OnboardingTest, TheOtherCampaignClaimsOnlyDescribeTheirReward) {
    Onboarding::Create(true);
    OnboardingRewardItems rewards;
    Onboarding::ClaimMachineGunCampaignReward(rewards);
    EXPECT_EQ(rewards, (OnboardingRewardItems{{"SablePhoton", 1000}, {"SableGamma", 300}}));
    Onboarding::ClaimShotgunCampaignReward(rewards);
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->nPhoton, 0);
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->nGammaFree, 0);
}

TEST_F(OnboardingTest, TheFirstMapTutorialAsksForPlanetZeroBiomeTwo) {
    Onboarding::StartFirstMapTutorial();
    // ASSERT instead of EXPECT, because indexing the first element of an empty list below would be
    // undefined behaviour.
    ASSERT_EQ(createdGames.size(), 1u);
    EXPECT_EQ(createdGames[0].MapId().PlanetID, EPlanetID::Special);
    EXPECT_EQ(createdGames[0].MapId().GetBiomeID(), 2);
    EXPECT_EQ(createdGames[0].GeneralQuestId(), "m00g000");
    Onboarding::StartHammerCampaign();
    EXPECT_EQ(createdGames[1].GeneralQuestId(), "camp004");
    EXPECT_EQ(createdGames[1].GameplayMode(), Attribute::EGameplayMode::Campaign);
}

// Walks the whole guest path: local play first, without any traffic, then completion, which
// creates the account and leaves the local mode.
TEST_F(OnboardingTest, CompletingAsAGuestCreatesTheAccountClaimsTheCatAndUploadsStateSeven) {
    profileState = 1;
    LoginUtilities::SetupGuestLoginTutorialAPI();
    Onboarding::Instance()->CompleteFirstTutorialMap();
    // Work that the map completion defers gets five frames to run, so the empty request list
    // covers that work too.
    for (int i = 0; i < 5; ++i) engine.RunFrame();
    EXPECT_EQ(StoredState(), 1);
    EXPECT_TRUE(server.Requests().empty());

    auto done = Onboarding::TryCompleteOnboardingAsync();
    EXPECT_TRUE(Await(done));
    // Comparing whole vectors fixes the order as well as the set: the account is created, then
    // authenticated, and only then do the claim and the upload follow. An extra request would fail
    // the check too.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"POST /profile/guest", "POST /profile/auth_pw",
                                                "POST /game/claim-tutorial-cat",
                                                "POST /profile/updateSkipTutorial"}));
    ASSERT_EQ(tutorialSaves.size(), 1u);
    // The save is JSON inside JSON: the body's skipTutorial field is a string, so it is extracted
    // first and then parsed a second time as a TutorialSave.
    auto save = FromJson<TutorialSave>(Json::parse(tutorialSaves[0]).at("skipTutorial").get<std::string>());
    EXPECT_EQ(save.OnboardingState, EOnboardingState::SetDisplayName);
    // After success nothing of the local mode may remain: both saves, the instance and the switch
    // that ignores the backend are gone.
    EXPECT_FALSE(loom::PlayerPrefs::HasKey(Onboarding::LocalProfileSaveKey));
    EXPECT_FALSE(loom::PlayerPrefs::HasKey(Onboarding::LocalInventorySaveKey));
    EXPECT_FALSE(Onboarding::HasInstance());
    EXPECT_FALSE(APIs::API::IgnoreBackend());
    ASSERT_EQ(hubConnects.size(), 1u);
    EXPECT_EQ(hubConnects[0], std::vector<EGameSessionType>{EGameSessionType::MainGame});
}

TEST_F(OnboardingTest, ANonGuestWithTheRewardClaimedSkipsTheClaimAndTheGuestAccount) {
    profileState = 5;
    claimedReward = true;
    APIs::API::AccessToken = "token-of-player-1";
    // This local profile hides the fixture's backend of the same name until the end of the test,
    // so requests are checked through Sent() here.
    APIProfile server;
    server.skipTutorial = TutorialSave{false, EOnboardingState::UpgradeGear};
    auto check = LoginUtilities::NonGuestLoginCheckOnboarding(server);
    Await(check);
    ASSERT_TRUE(Onboarding::HasInstance());
    EXPECT_FALSE(Onboarding::Instance()->IsGuestLogin);
    // A device without a local save starts the mode afresh.
    EXPECT_EQ(StoredState(), 0);
    UserRuntimeData::Instance->playerProfile.Profile()->details->claimedTutorialRewardV2 = true;
    // Writes the changed profile over the local save, so that the claimed flag is the same in
    // memory and in storage, whichever of the two the completion reads.
    loom::PlayerPrefs::SetString(Onboarding::LocalProfileSaveKey,
                                 ToJson(*UserRuntimeData::Instance->playerProfile.Profile()));
    auto done = Onboarding::TryCompleteOnboardingAsync();
    EXPECT_TRUE(Await(done));
    // The upload is the single request left: no guest account, no password login and no claim.
    EXPECT_EQ(Sent(), std::vector<std::string>{"POST /profile/updateSkipTutorial"});
}

// A server error at the first step must lose nothing: the result is false, the saved profile and
// the instance stay, and no hub connection is made.
TEST_F(OnboardingTest, AFailedGuestCreationKeepsTheLocalSavesAndTheMode) {
    guestStatus = 500;
    LoginUtilities::SetupGuestLoginTutorialAPI();
    auto done = Onboarding::TryCompleteOnboardingAsync();
    EXPECT_FALSE(Await(done));
    EXPECT_TRUE(loom::PlayerPrefs::HasKey(Onboarding::LocalProfileSaveKey));
    EXPECT_TRUE(Onboarding::HasInstance());
    EXPECT_TRUE(hubConnects.empty());
}

TEST_F(OnboardingTest, AccountLoginIsNotAGuestsAndTheResetStepsReportTheirAbsence) {
    auto logic = std::make_shared<LoginLogic>(UserRuntimeData::Instance.get(), &hub->GetMessageHub());
    auto login = logic->Login("alice", "pw");
    EXPECT_TRUE(Await(login));
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Account, "alice");
    EXPECT_FALSE(logins[0].PlayAsGuest);

    std::vector<std::string> failures;
    tokens.push_back(hub->Subscribe<SendResetEmailFailEvent>(
        [&](const SendResetEmailFailEvent& e) { failures.push_back(e.ErrorMessage); }));
    tokens.push_back(hub->Subscribe<SendResetCodeFailEvent>(
        [&](const SendResetCodeFailEvent& e) { failures.push_back(e.ErrorMessage); }));
    tokens.push_back(hub->Subscribe<SendResetPasswordFailEvent>(
        [&](const SendResetPasswordFailEvent& e) { failures.push_back(e.ErrorMessage); }));
    int successes = 0;
    tokens.push_back(hub->Subscribe<SendResetPasswordSuccessEvent>([&] { ++successes; }));
    // Taken after the login, which has already reached the backend, so only traffic from the three
    // reset calls could change the count.
    size_t before = server.RequestCount();
    logic->SendResetEmail("a@b.c");
    logic->SendResetCode("12345");
    logic->SendResetPassword("new");
    // Three calls must give three failures in all, each carrying the same text; a missing or a
    // repeated event changes the vector's length.
    EXPECT_EQ(failures, std::vector<std::string>(3, LoginLogic::ResetNotAvailable));
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(server.RequestCount(), before);
}

// Adds a LoginManager with a scripted provider to the onboarding fixture and records its failure
// events, popups and quit requests. The provider and the quit hook are static, so they are set
// before the manager is created and cleared again after each test.
class SignInTest : public OnboardingTest {
protected:
    void SetUp() override {
        OnboardingTest::SetUp();
        provider = std::make_shared<LocalSignInProvider>();
        LoginManager::SetProvider(provider);
        LoginManager::quitApplication = [this] { ++quits; };
        manager = loom::GameObject::Create("LoginManager")->AddComponent<LoginManager>();
        tokens.push_back(hub->Subscribe<ProviderLoginFailEvent>([this] { ++providerFailures; }));
        // Title and content are joined with a slash so that one string comparison covers both, as
        // in "Error/Signin has been cancelled".
        tokens.push_back(hub->Subscribe<GenericPopupStartLogEvent>(
            [this](const GenericPopupStartLogEvent& e) { popups.push_back(e.Title + "/" + e.Content); }));
    }
    void TearDown() override {
        LoginManager::SetProvider(nullptr);
        // The hook captures this fixture and must not outlive it.
        LoginManager::quitApplication = nullptr;
        OnboardingTest::TearDown();
    }
    std::shared_ptr<LocalSignInProvider> provider;
    // Not owned here; the component belongs to its game object.
    LoginManager* manager = nullptr;
    int providerFailures = 0;
    std::vector<std::string> popups;
};

TEST_F(SignInTest, ACancelledOrFaultedSignInGivesOneEventAndOnePopup) {
    manager->googleWebClientID = "web-client";
    SignInCompletion faulted;
    faulted.status = SignInCompletion::Status::Faulted;
    faulted.statusName = "NetworkError";
    faulted.innerErrorMessage = "offline";
    // The default-constructed completion is the cancelled case. Both outcomes go through identical
    // checks, so a fault must look like a cancellation to the player.
    for (const auto& outcome : {SignInCompletion{}, faulted}) {
        // Cleared in each round, so that "exactly one" is tested for each outcome and not for
        // their sum.
        providerFailures = 0;
        popups.clear();
        provider->scripted.push_back(outcome);
        bool called = false;
        Await(LoginManager::SignInGoogle([&](const SignInResult&) { called = true; }));
        EXPECT_FALSE(called);
        EXPECT_EQ(providerFailures, 1);
        EXPECT_EQ(popups, std::vector<std::string>{"Error/Signin has been cancelled"});
        ClosePopup();
    }
    EXPECT_EQ(provider->configuration()->webClientId, "web-client");
    EXPECT_TRUE(provider->configuration()->requestIdToken);
    EXPECT_EQ(provider->resets, 1) << "configured once, on the first sign-in";
}

// The client ID is left unset. The provider must not be asked at all, and showing the popup
// doesn't yet quit the application.
TEST_F(SignInTest, WithoutAWebClientIdNoSignInStartsAndAQuitPopupShows) {
    Await(LoginManager::SignInGoogle([](const SignInResult&) {}));
    EXPECT_EQ(provider->signIns, 0);
    EXPECT_EQ(popups, std::vector<std::string>{"Null id/Cannot login due to null web client ID"});
    EXPECT_EQ(quits, 0);
}

TEST_F(SignInTest, ASecondManagerDestroysItselfAndTheIdTokenIsMaskedInTheLog) {
    auto* second = loom::GameObject::Create("LoginManager2")->AddComponent<LoginManager>();
    EXPECT_EQ(LoginManager::Instance(), manager);
    // The first manager stays the instance; the newcomer is only marked for destruction at this
    // point, which is why its game object can still be asked.
    EXPECT_TRUE(second->gameObject()->IsDestroying());
    manager->googleWebClientID = "web-client";
    SignInCompletion ok;
    ok.status = SignInCompletion::Status::Succeeded;
    ok.result.idToken = "id-token-secret-123";
    provider->scripted.push_back(ok);
    std::string seen;
    // The sign-in has to come before the log line, since it is what makes this token known to the
    // process.
    Await(LoginManager::SignInGoogle([&](const SignInResult& r) { seen = r.idToken; }));
    EXPECT_EQ(seen, "id-token-secret-123");
    auto sink = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(sink);
    Logger::LogError("leaked id-token-secret-123");
    loom::Log::RemoveSink(sink);
    // Finding the harmless word proves that the line reached the sink; without it, the missing
    // token in the next check would prove nothing.
    EXPECT_TRUE(sink->Contains("leaked"));
    EXPECT_FALSE(sink->Contains("id-token-secret-123"));
}

}  // namespace
}  // namespace Quillmoor::testing
