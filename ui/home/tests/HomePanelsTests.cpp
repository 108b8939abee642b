// The home-space screen's profile panels, first display name, reward popup
// and pack buttons on a phone, over the shipped "HomeSpace" package and a
// loopback backend, driven through the UI as a player would.

#include <algorithm>
#include <cctype>

#include "backend/tests/FacadeTestSupport.h"
#include "core/boot/GameInit.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/MessageHub.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationManager.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/Chat.h"
#include "generated/ui/FriendList.h"
#include "generated/ui/HomeSpace.h"
#include "generated/ui/ShopPack.h"
#include "platform/content/Resources.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/localization/LocalizationSettings.h"
#include "social/chat/ChatMessageContext.h"
#include "social/friends/FriendListLogic.h"
#include "social/friends/FriendListManager.h"
#include "ui/home/HomeChatBox.h"
#include "ui/home/HomeFriendPanels.h"
#include "ui/home/HomeProfilePanels.h"
#include "ui/home/HomeRewardPanels.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/social/ChatBox.h"
#include "weapons/data/BaseWeaponSO.h"

using namespace Quillmoor;

namespace {

constexpr const char* kHomeSpaceView = "HomeSpaceView_Mobile";
constexpr const char* kForm = "HomeSpaceView_Mobile/FirstTimeSetPlayerNamePanel/ChangeNamePanel";
constexpr const char* kReward = "HomeSpaceView_Mobile/ClaimRewardPanel/ClaimReward";

struct HomePanels : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        loom::content::Resources::UnloadAll();
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        Await(settings.InitializationOperation());
        loom::PlayerPrefs::SetString("languageIndex", "en");
        localization = hub->gameObject()->AddComponent<Localization::LocalizationManager>();
        GameInit::links().isMobile = [] { return true; };
        RegisterHomeSpaceScreen();
        InstallHomeProfilePanels();
        InstallHomeRewardPanels();
        UIService::SetUserRuntimeData(UserRuntimeData::Instance);
        UIService::Initialize(nullptr, nullptr);
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        PackageManager::LateInitCommonFairyPackages();
        APIs::GameConfig::APIGameConfig = APIGameConfigResponse{};
        auto& h = hub->GetMessageHub();
        tokens.push_back(h.Subscribe<ConfirmPlayerNameSuccessEvent>([this] { ++namesConfirmed; }));
        tokens.push_back(h.Subscribe<AllowPlayerInputEvent>([this](const AllowPlayerInputEvent& e) {
            if (e.Source == EBlockLocalInputSource::Tutorial) tutorialInput.push_back(e.CanInput);
        }));
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/profile" && req.method == "POST") {
                if (Json::parse(req.body).value("display_name", std::string()) == "Taken") {
                    res.status = 400;
                    res.set_content(R"({"statusCode":400,"message":"the name is taken"})",
                                    "application/json");
                } else {
                    res.set_content("{}", "application/json");
                }
                return true;
            }
            if (req.path == "/profile/updateSkipTutorial") {
                res.set_content("{}", "application/json");
                return true;
            }
            return false;
        };
    }
    void TearDown() override {
        hub->GetMessageHub().Unsubscribe(tokens);
        hub->Publish(RemoveAllViewsEvent{false});
        HomeSpaceWidgets::Clear();
        GameInit::links().isMobile = nullptr;
        APIs::GameConfig::APIGameConfig = std::nullopt;
        UIToggleMediator::ResetAll();
        UIService::SetUserRuntimeData(nullptr);
        loom::PlayerPrefs::DeleteKey("languageIndex");
        FacadeTest::TearDown();
    }
    void SetProfile(EOnboardingState state, bool claimedFirstDraw = false) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.display_name = std::string("Alice");
        profile.skipTutorial = TutorialSave{true, state};
        profile.details.emplace();
        profile.details->claimedFirstDraw = claimedFirstDraw;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    APIProfile& Profile() { return *UserRuntimeData::Instance->playerProfile.Profile(); }
    void OpenScreen() {
        ViewHelper::ChangeView(EViewLogicID::HomeSpace, {});
        engine.RunFrame();
        screen = HomeSpaceViewLogic::Instance();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->phoneView(), nullptr) << driver.Dump();
    }
    std::string Form(const std::string& member) { return std::string(kForm) + "/" + member; }
    loom::ui::UIInput* NameInput() { return driver.Get<loom::ui::UIInput>(Form("DisplayNameInputBox")); }
    std::vector<loom::http::testing::RecordedRequest> ProfileUpdates() {
        std::vector<loom::http::testing::RecordedRequest> out;
        for (auto& r : RequestsTo("POST", "/profile"))
            if (r.target == "/profile") out.push_back(r);
        return out;
    }

    Localization::LocalizationManager* localization = nullptr;
    HomeSpaceViewLogic* screen = nullptr;
    TokenList tokens;
    int namesConfirmed = 0;
    std::vector<bool> tutorialInput;
};

}  // namespace

TEST_F(HomePanels, TheFirstNameIsProposedRetriedWhenTakenThenSavedAndTheQueuedRewardFollows) {
    SetProfile(EOnboardingState::SetDisplayName);
    OpenScreen();
    int claims = 0;
    ItemDataSO ticket;
    ticket._displayIcon = loom::AssetRef<loom::render::Sprite>("Icons/GachaTicket");
    hub->Publish(HomeSpaceStartPopupItemRewardEvent{
        Localization::LocalizationData::GetLocaleString("UILocalization", "HeadquarterMailTitle"), &ticket,
        [&claims] { ++claims; }});

    // A random name at once: a first word, a second word and four digits.
    ASSERT_TRUE(driver.IsShown(kForm)) << driver.Dump();
    const std::string proposed = NameInput()->text();
    ASSERT_GT(proposed.size(), 4u);
    const auto digits = proposed.end() - 4;
    EXPECT_TRUE(std::all_of(proposed.begin(), digits, [](unsigned char c) { return std::isalpha(c); }))
        << proposed;
    EXPECT_TRUE(std::all_of(digits, proposed.end(), [](unsigned char c) { return std::isdigit(c); }))
        << proposed;
    EXPECT_EQ(driver.Text(Form("TextCount")), std::to_string(proposed.size()) + "/20");
    EXPECT_FALSE(driver.IsShown(kReward)) << "the reward waits for the name";

    NameInput()->Type("Taken");
    ASSERT_TRUE(driver.Click(Form("ConfirmNameButton")));
    auto* confirm = driver.Find(Form("ConfirmNameButton"));
    EXPECT_TRUE(confirm->grayed());
    EXPECT_FALSE(confirm->touchable());
    auto* form = dynamic_cast<HomeSpace::UI_ChangeNamePanel*>(driver.Find(kForm));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Pump([&] { return form->m_ShowNameExists->playing(); }));
    EXPECT_EQ(ProfileUpdates().size(), 1u);
    EXPECT_TRUE(driver.IsShown(kForm)) << "a taken name keeps the panel for another try";
    EXPECT_FALSE(confirm->grayed());
    EXPECT_TRUE(confirm->touchable());
    EXPECT_FALSE(PopupOpen()) << "the panel tells of a taken name itself";
    EXPECT_EQ(namesConfirmed, 0);

    // Control characters never reach the backend; a second click while the
    // first is in flight sends nothing.
    NameInput()->Type("Neko\tCat\x7f");
    EXPECT_EQ(NameInput()->text(), "NekoCat");
    loom::ui::EventContext press;
    form->m_ConfirmNameButton->onClick.Call(press);
    form->m_ConfirmNameButton->onClick.Call(press);
    ASSERT_TRUE(Pump([&] { return namesConfirmed == 1; }));
    const auto updates = ProfileUpdates();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(Json::parse(updates[1].body).at("display_name"), "NekoCat");
    const auto saves = RequestsTo("POST", "/profile/updateSkipTutorial");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].body.find("\\\"OnboardingState\\\":8"), std::string::npos) << saves[0].body;
    EXPECT_EQ(Profile().skipTutorial->OnboardingState, EOnboardingState::GetDrawGachaTicket);
    EXPECT_EQ(Profile().display_name, "NekoCat");
    EXPECT_FALSE(driver.IsShown(kForm));

    // The queue goes on: the item reward, which blocks the tutorial's input.
    ASSERT_TRUE(driver.IsShown(kReward));
    EXPECT_EQ(driver.Page(kReward, "Type"), "Item");
    EXPECT_EQ(driver.Text(std::string(kReward) + "/Title"), "Headquarters");
    EXPECT_EQ(driver.Get<loom::ui::UILoader>(std::string(kReward) + "/ItemIcon")->url(), "Icons/GachaTicket");
    EXPECT_EQ(tutorialInput, std::vector<bool>{false});
    ASSERT_TRUE(driver.Click(std::string(kReward) + "/ClaimButton"));
    EXPECT_EQ(claims, 1);
    EXPECT_FALSE(driver.IsShown(kReward));
}

TEST_F(HomePanels, AnyOtherRefusalShowsTheFacadesPopupAndOnlyReenablesTheButton) {
    SetProfile(EOnboardingState::SetDisplayName);
    FailPath("/profile", 500, R"({"statusCode":500,"message":"down"})");
    OpenScreen();
    auto* form = dynamic_cast<HomeSpace::UI_ChangeNamePanel*>(driver.Find(kForm));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(driver.Click(Form("ConfirmNameButton")));
    ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
    engine.RunFrame();
    EXPECT_FALSE(form->m_ShowNameExists->playing()) << "only a taken name plays the transition";
    EXPECT_TRUE(form->m_ConfirmNameButton->touchable());
    EXPECT_FALSE(driver.Find(std::string(kHomeSpaceView) + "/Loading")->visible());
    EXPECT_TRUE(driver.IsShown(kForm));
    EXPECT_EQ(namesConfirmed, 0);
}

TEST_F(HomePanels, APlayerWhoDrewAlreadyEndsTheNamingCompletedAndTheCatIsHeldByThePanel) {
    std::function<void(loom::GameObject*, Home::IsoCatDisplay*)> onCatDisplaySet;
    auto token = hub->GetMessageHub().Subscribe<SpawnSetPlayerNameMirelEvent>(
        [&](const SpawnSetPlayerNameMirelEvent& e) { onCatDisplaySet = e.OnCatDisplaySet; });
    SetProfile(EOnboardingState::SetDisplayName, true);
    OpenScreen();
    hub->GetMessageHub().Unsubscribe(token);
    ASSERT_TRUE(onCatDisplaySet) << "the panel asks for the player's cat";
    auto* cat = loom::GameObject::Create("NamingCat");
    onCatDisplaySet(cat, nullptr);
    EXPECT_EQ(driver.Get<loom::ui::UIGraph>("HomeSpaceView_Mobile/FirstTimeSetPlayerNamePanel/CatHolder")
                  ->nativeObject(),
              cat);
    NameInput()->Type("Mira");
    ASSERT_TRUE(driver.Click(Form("ConfirmNameButton")));
    ASSERT_TRUE(Pump([&] { return namesConfirmed == 1; }));
    EXPECT_EQ(Profile().skipTutorial->OnboardingState, EOnboardingState::Completed);
}

TEST_F(HomePanels, TheNameIsCutToTheLocalesLengthInUtf16UnitsNeverHalfACharacter) {
    struct Case {
        const char* locale;
        std::string typed, kept, count;
    };
    const std::string nine = "あいうえおかきくけ";
    for (const Case& c : {
             Case{"ja", "あいうえおかきくけこさし", "あいうえおかきくけこ", "10/10"},
             Case{"ja", nine + "\U0001F600", nine, "9/10"},  // the emoji's pair would cross the limit
             Case{"ja", "あい\U0001F600", "あい\U0001F600", "4/10"},
             Case{"ko", "가나다라마바사아자차카", "가나다라마바사아자차", "10/10"},
             Case{"en", "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", "20/20"},
             Case{"en", "Ca\xC2\x85t\nnip\xC3\xA9", "Catnip\xC3\xA9", "7/20"},  // control characters go
         }) {
        loom::PlayerPrefs::SetString("languageIndex", c.locale);
        SetProfile(EOnboardingState::SetDisplayName);
        OpenScreen();
        const std::string proposed = NameInput()->text();
        EXPECT_LE(UI_FirstTimeSetPlayerNamePanel::Utf16Length(proposed),
                  c.locale == std::string("en") ? 20 : 10);
        NameInput()->Type(c.typed);
        EXPECT_EQ(NameInput()->text(), c.kept) << c.locale << " " << c.typed;
        EXPECT_EQ(driver.Text(Form("TextCount")), c.count) << c.locale << " " << c.typed;
        hub->Publish(RemoveAllViewsEvent{false});
        engine.RunFrame();
    }
    // Without word lists for the locale nothing is proposed, and the counter
    // keeps its set-up text.
    loom::PlayerPrefs::SetString("languageIndex", "fr");
    SetProfile(EOnboardingState::SetDisplayName);
    loom::ScopedLogCapture log;
    OpenScreen();
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "UI_FirstTimeSetPlayerNamePanel.Init(): cannot get random player name."));
    EXPECT_EQ(NameInput()->text(), "");
    EXPECT_EQ(driver.Text(Form("TextCount")), "0/20");
    ASSERT_TRUE(driver.Click(Form("RandomNameButton")));
    EXPECT_EQ(NameInput()->text(), "");
    ASSERT_TRUE(driver.Click(Form("ConfirmNameButton")));
    engine.RunFrame();
    EXPECT_TRUE(ProfileUpdates().empty()) << "an empty name is not sent";
}

TEST_F(HomePanels, TheProfileCardLeadsToTheEditPanelWhichListsEveryOwnedCat) {
    auto* agents = hub->gameObject()->AddComponent<AgentDataManager>();
    std::vector<std::unique_ptr<CatCharacterSO>> cats;
    for (int id : {51, 52}) {
        cats.push_back(std::make_unique<CatCharacterSO>());
        cats.back()->id = id;
        cats.back()->_icon = loom::AssetRef<loom::render::Sprite>("Icons/Cat" + std::to_string(id));
        agents->_localCatCharacterSOList.push_back(cats.back().get());
    }
    SetProfile(EOnboardingState::Completed);
    PlayerProfile::CharacterDictionary owned;
    owned["ch-a"].itemID = std::string("C_52");
    owned["ch-b"].itemID = std::string("C_51");
    UserRuntimeData::Instance->playerProfile.UpdateCharacters(owned);
    OpenScreen();
    auto* card = screen->phoneView()->m_ProfilePanel;
    auto* edit = screen->phoneView()->m_EditProfilePanel;
    EXPECT_EQ(card->m_isOwnProfile->selectedIndex(), 1);
    card->SetVisible(true);
    ASSERT_TRUE(driver.Click(std::string(kHomeSpaceView) + "/ProfilePanel/SetttingButton"));
    EXPECT_FALSE(card->visible());
    EXPECT_TRUE(edit->visible());
    auto* list = edit->m_MirelPanel->m_MirelList;
    ASSERT_EQ(list->numChildren(), 2);
    std::vector<std::string> icons;
    for (int i = 0; i < list->numChildren(); ++i)
        icons.push_back(dynamic_cast<HomeSpace::UI_MirelIcon*>(list->GetChildAt(i))->m_MirelIcon->url());
    EXPECT_EQ(icons, (std::vector<std::string>{"Icons/Cat52", "Icons/Cat51"})) << "in the dictionary's order";
    ASSERT_TRUE(driver.Click(std::string(kHomeSpaceView) + "/EditProfilePanel/BackButton"));
    EXPECT_TRUE(card->visible());
    EXPECT_FALSE(edit->visible());
}

TEST_F(HomePanels, AWeaponRewardShowsAtOnceAndQueuedItemRewardsFollowOneAnotherClaimByClaim) {
    SetProfile(EOnboardingState::Completed);
    OpenScreen();
    struct W {
        int id;
        Core::Weapons::Models::EWeaponType type;
        const char* title;
        const char* typeText;
    };
    std::vector<std::string> order;
    for (const W& w :
         {W{1001, Core::Weapons::Models::EWeaponType::Pistol, "You got Trusty Sidearm!", "Pistol"},
          W{11001, Core::Weapons::Models::EWeaponType::Hammer, "You got Big Bone!", "Hammer"}}) {
        Weapons::BaseWeaponSO weapon;
        weapon.baseWeaponID = w.id;
        weapon._weaponType = w.type;
        hub->Publish(PopupWeaponRewardEvent{&weapon, [&order, w] { order.push_back(std::to_string(w.id)); }});
        ASSERT_TRUE(driver.IsShown(kReward));
        EXPECT_EQ(driver.Page(kReward, "Type"), "Gear");
        EXPECT_EQ(driver.Text(std::string(kReward) + "/Title"), w.title);
        EXPECT_EQ(driver.Text(std::string(kReward) + "/WeaponType"), w.typeText);
        EXPECT_FALSE(driver.Text(std::string(kReward) + "/Description").empty());
    }
    // Only the last show's claim runs: each show replaces the handler.
    ASSERT_TRUE(driver.Click(std::string(kReward) + "/ClaimButton"));
    EXPECT_EQ(order, std::vector<std::string>{"11001"});
    EXPECT_FALSE(driver.IsShown(kReward));

    // Two queued item rewards: the second opens on the first one's claim and
    // stays open; without a claim action a claim only closes the popup.
    ItemDataSO first, second;
    first._displayIcon = loom::AssetRef<loom::render::Sprite>("Icons/A");
    second._displayIcon = loom::AssetRef<loom::render::Sprite>("Icons/B");
    ActionQueue& queue = screen->homeSpaceViewStartActionQueue();
    queue.Init();
    hub->Publish(HomeSpaceStartPopupItemRewardEvent{"First", &first, [&order] { order.push_back("first"); }});
    hub->Publish(HomeSpaceStartPopupItemRewardEvent{"Second", &second, nullptr});
    EXPECT_FALSE(driver.IsShown(kReward)) << "queued rewards wait for the queue";
    queue.StartActionQueue();
    EXPECT_EQ(driver.Text(std::string(kReward) + "/Title"), "First");
    ASSERT_TRUE(driver.Click(std::string(kReward) + "/ClaimButton"));
    EXPECT_EQ(order.back(), "first");
    ASSERT_TRUE(driver.IsShown(kReward)) << "the next reward is not hidden by the claim that opened it";
    EXPECT_EQ(driver.Text(std::string(kReward) + "/Title"), "Second");
    ASSERT_TRUE(driver.Click(std::string(kReward) + "/ClaimButton"));
    EXPECT_FALSE(driver.IsShown(kReward));
    EXPECT_EQ(tutorialInput, (std::vector<bool>{false, false}));
}

TEST_F(HomePanels, APackButtonCountsDownInTotalHoursAndOpensItsOffer) {
    constexpr int64_t kNow = 1'800'000'000;
    IAPPackManager::nowSeconds = [] { return kNow; };
    SetProfile(EOnboardingState::Completed);
    OpenScreen();  // the package's buttons come with the screen
    auto view = HomeSpace::UI_IAPPackButton::CreateInstance();
    ASSERT_NE(view, nullptr);
    IMessageHub& h = hub->GetMessageHub();
    UI_IAPPackButton button(view.get(), &h);
    IAPPackSO pack;
    pack._analyticsID = "starter_pack";
    pack._smallIcon = loom::AssetRef<loom::render::Sprite>("Icons/StarterSmall");
    IAPPackSaveDetail entry;
    entry.PackID = "pack.starter";
    int purchases = 0;
    button.Init(pack, entry, [&purchases](IAPPackSaveDetail&) { ++purchases; });
    EXPECT_EQ(view->m_PackIcon->url(), "Icons/StarterSmall");
    EXPECT_EQ(view->m_Timer->text(), "-");

    struct Case {
        int64_t left;
        const char* text;
        bool expired;
    };
    for (const Case& c :
         {Case{-1, "-", false}, Case{90, "0h 1m", false}, Case{3'600, "1h 0m", false},
          Case{26 * 3'600 + 5 * 60, "26h 5m", false}, Case{0, "26h 5m", true}, Case{-30, "26h 5m", true}}) {
        entry.PackEndTimestamp = c.left == -1 ? -1 : kNow + c.left;
        EXPECT_EQ(button.UpdateRemainingTime(), c.expired) << c.left;
        EXPECT_EQ(view->m_Timer->text(), c.text)
            << c.left << (c.expired ? ": an ended pack keeps its text" : "");
    }

    std::vector<std::string> seen;
    std::function<void()> onExit;
    auto shown = h.Subscribe<ShowIAPPackEvent>([&](const ShowIAPPackEvent& e) {
        seen.push_back("show");
        EXPECT_EQ(e.PackSO, &pack);
        EXPECT_EQ(e.PackSaveDetail, &entry);
        onExit = e.OnExit;
        if (e.OnPackPurchased) e.OnPackPurchased(*e.PackSaveDetail);
    });
    auto clicked = h.Subscribe<IAPPackClickedEvent>(
        [&](const IAPPackClickedEvent& e) { seen.push_back("clicked " + e.IAPPackName); });
    loom::ui::EventContext press;
    view->onClick.Call(press);
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "clicked starter_pack"}));
    EXPECT_FALSE(onExit) << "a clicked offer leaves the start queue alone";
    EXPECT_EQ(purchases, 1);

    ActionQueue queue;
    queue.Init();
    bool next = false;
    button.AutoPopup(queue);
    queue.AddAction([&next] { next = true; });
    seen.clear();
    queue.StartActionQueue();
    EXPECT_EQ(seen, std::vector<std::string>{"show"}) << "the automatic offer is not a click";
    ASSERT_TRUE(onExit);
    EXPECT_FALSE(next);
    onExit();
    EXPECT_TRUE(next) << "leaving the automatic offer lets the queue go on";
    h.Unsubscribe(shown);
    h.Unsubscribe(clicked);
    IAPPackManager::nowSeconds = nullptr;
}

TEST_F(HomePanels, TheTopBarOffersANewPackAtOnceAndItsButtonCountsDown) {
    constexpr int64_t kNow = 1'800'000'000;
    IAPPackManager::nowSeconds = [] { return kNow; };
    IAPPackSO pack;
    pack._productID = "pack.starter";
    pack._analyticsID = "starter_pack";
    pack._packDuration = 26 * 60 + 5;                                // minutes
    pack._firstShowCondition = EFirstShowCondition::EnterSocialHub;  // first offered now, so it pops up
    IAPPackManager::packSource = [&pack] { return std::vector<IAPPackSO*>{&pack}; };
    std::vector<std::string> clicked;
    auto token = hub->GetMessageHub().Subscribe<IAPPackClickedEvent>(
        [&](const IAPPackClickedEvent& e) { clicked.push_back(e.IAPPackName); });
    int shows = 0;
    auto token2 = hub->GetMessageHub().Subscribe<ShowIAPPackEvent>([&] { ++shows; });
    SetProfile(EOnboardingState::Completed);
    OpenScreen();
    auto* list = screen->phoneView()->m_TopBar->m_IAPPackList;
    ASSERT_EQ(list->numChildren(), 1);
    auto* button = dynamic_cast<HomeSpace::UI_IAPPackButton*>(list->GetChildAt(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_Timer->text(), "26h 5m");
    auto offers = [this] {
        int n = 0;
        for (int i = 0; i < screen->phoneView()->numChildren(); ++i)
            if (dynamic_cast<ShopPack::UI_StarterPack*>(screen->phoneView()->GetChildAt(i))) ++n;
        return n;
    };
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(offers(), 1) << "a newly offered pack opens itself from the start queue";
    EXPECT_TRUE(clicked.empty());
    loom::ui::EventContext press;
    button->onClick.Call(press);
    EXPECT_EQ(clicked, std::vector<std::string>{"starter_pack"});
    EXPECT_EQ(offers(), 2);
    hub->GetMessageHub().Unsubscribe(token);
    hub->GetMessageHub().Unsubscribe(token2);
    hub->Publish(RemoveAllViewsEvent{false});
    engine.RunFrame();
    IAPPackManager::packSource = nullptr;
    IAPPackManager::nowSeconds = nullptr;
}

TEST_F(HomePanels, TheFriendListShowsTheFriendsAndAFriendsInvitationPutsItsCardAtTheMarker) {
    InstallHomeFriendPanels();
    auto earlier = extraRoutes;
    extraRoutes = [earlier](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/friends") {
            res.set_content(
                R"([{"username":"bob","display_name":"Bob","address":"0xB0B","last_login_game_at":null,"random":0,"nfts":null}])",
                "application/json");
            return true;
        }
        if (req.path == "/friends/pending_list") {
            res.set_content("[]", "application/json");
            return true;
        }
        return earlier && earlier(req, res);
    };
    FriendListLogic logic(UserRuntimeData::Instance, &hub->GetMessageHub());
    SetProfile(EOnboardingState::Completed);
    OpenScreen();
    auto* list = dynamic_cast<FriendList::UI_FriendList*>(screen->phoneView()->GetChild("FriendList"));
    ASSERT_NE(list, nullptr) << "the screen's friend list is the friend list panel";

    UIToggleMediator::AutoToggle(EUIToggle::FriendList, FriendListManager::InstanceID::HomeSpaceView);
    EXPECT_TRUE(list->visible());
    ASSERT_TRUE(Pump([&] { return list->m_List->numChildren() == 1; }));
    EXPECT_NE(list->m_List->GetChild("bob"), nullptr);
    // A team room's toggle is not the home space's.
    UIToggleMediator::ToggleOff(EUIToggle::FriendList, FriendListManager::InstanceID::TeamRoomView);
    EXPECT_TRUE(list->visible());

    auto* marker = screen->phoneView()->GetChild("GameInviteSpawnPosition");
    ASSERT_NE(marker, nullptr);
    ReceiveGameInvitationEvent invitation;
    invitation.SenderFriendData.display_name = "Bob";
    invitation.Props.RoomName = "QK42ZX";
    hub->Publish(invitation);
    FriendList::UI_GameInvitation* card = nullptr;
    for (const auto& child : screen->phoneView()->children())
        if (auto* c = dynamic_cast<FriendList::UI_GameInvitation*>(child.get())) card = c;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->m_PlayerName->text(), "Bob");
    EXPECT_EQ(card->x(), marker->x());
    EXPECT_EQ(card->y(), marker->y());
    GameInviteManager::cardFactory = nullptr;
}

TEST_F(HomePanels, AChatLineShowsOnTheHomeSpaceAJoinLinkJoinsThroughItAndRemovalEndsTheBox) {
    struct QuickMatch final : IHomeSpaceWidget {
        void Open(HomeSpaceViewLogic&, loom::ui::UIComponent*) override {}
        void Release(HomeSpaceViewLogic&) override {}
        void TryStartQuickMatch(const std::string& room) override { rooms.push_back(room); }
        std::vector<std::string> rooms;
    };
    auto quickMatch = std::make_shared<QuickMatch>();
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::QuickMatch, quickMatch);
    InstallHomeChatBox();
    auto subscriptions = [&] { return dynamic_cast<MessageHub&>(hub->GetMessageHub()).SubscriptionCount(); };
    auto say = [&](const std::string& content, const std::string& command = {},
                   const std::string& room = {}) {
        ChatMessageContext line(EChatType::Public, FriendData("bob", "Bob", "", {}),
                                loom::DateTime::UnixNowSeconds());
        line.Content = content;
        line.ChatCommand = command;
        line.Metadata = room;
        hub->Publish(ReceiveLineEvent{line});
    };
    SetProfile(EOnboardingState::Completed);
    const size_t before = subscriptions();
    OpenScreen();
    auto* slot = screen->phoneView()->GetChild("ChatBox");
    ASSERT_NE(slot, nullptr);
    auto* made = dynamic_cast<loom::ui::UIComponent*>(slot)->GetChild<Chat::UI_ChatBox>("ChatBox");
    ASSERT_NE(made, nullptr) << "the home view's chat slot carries the chat box";
    auto box = std::static_pointer_cast<Chat::UI_ChatBox>(made->shared_from_this());
    auto mentions = [&](const std::string& what) {
        auto* list = box->m_SmallChatBox->m_MiniChatList;
        for (int i = 0; i < list->numChildren(); ++i)
            if (dynamic_cast<Chat::UI_MiniMessageEntry*>(list->GetChildAt(i))
                    ->m_MessageContent->text()
                    .find(what) != std::string::npos)
                return true;
        return false;
    };

    say("over here", "joinQuickMatch", "QK42ZX");
    EXPECT_TRUE(mentions("over here"));
    EXPECT_TRUE(box->m_SmallChatBox->visible());
    // Taps reach it through the home view; expanded it covers the screen.
    ASSERT_TRUE(driver.Click(std::string(kHomeSpaceView) + "/ChatBox/ChatBox/ChatButton"));
    EXPECT_EQ(box->m_size->selectedPage(), "new_big");
    EXPECT_GT(slot->sortingOrder(), 0);
    // The announcement's join link joins its room through the home space.
    ASSERT_TRUE(driver.Click(std::string(kHomeSpaceView) +
                             "/ChatBox/ChatBox/FullSizeChatBox/WorldChatList/FullSizeChatEntry"));
    EXPECT_EQ(quickMatch->rooms, std::vector<std::string>{"QK42ZX"});
    ASSERT_TRUE(driver.Click(std::string(kHomeSpaceView) + "/ChatBox/ChatBox/FullSizeChatBox/CloseButton"));
    EXPECT_EQ(box->m_size->selectedPage(), "new_small");
    EXPECT_EQ(slot->sortingOrder(), 0);

    hub->Publish(RemoveAllViewsEvent{false});
    EXPECT_EQ(subscriptions(), before);
    // Nothing is left to take a line into the disposed view.
    say("too late");
    UI_ChatBox::tryStartQuickMatch = std::function<void(const std::string&)>();
}
