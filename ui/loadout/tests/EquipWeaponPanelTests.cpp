// The equip-weapon panel through the screen framework and the UI driver,
// against a loopback backend: weapon slots, selection and equip, the weapon
// level-up, cat switching with comparison marks, the cat level-up and close.

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/EquipWeaponPanel.h"
#include "generated/ui/Inventory.h"
#include "inventory/InventoryManager.h"
#include "platform/content/Resources.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIPackage.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/loadout/EquipWeaponPanelViewLogic.h"
#include "ui/tests/RecordingParticles.h"
#include "weapons/data/BaseWeaponSO.h"

using namespace Quillmoor;
using namespace Quillmoor::Loadout;
namespace EWP = Quillmoor::EquipWeaponPanel;
using Core::Weapons::Models::EWeaponType;
using Inventory::Models::EItemType;

namespace {

// Plays the equip-weapon panel the way a player would: the fixture seeds definitions, stock and a
// profile, serves the upgrade routes itself, opens the panel as a popup and clicks widgets by
// path. A click changes the profile at once or sends a request, and Pump runs until the awaited
// state is reached. The checks then read widget pages and texts, the recorded requests and the
// player's runtime data. That runtime data and the UI services are reached through statics, so a
// test changes its seed before Open and TearDown resets the services.
constexpr const char* kView = "EquipWeaponPanelView";
// The toggles the panel blocks while it is open. They are registered in SetUp, and the first test
// asks for them both while the panel is up and after it has closed.
constexpr EUIToggle kToggles[] = {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station,
                                  EUIToggle::BuildMode};

// Fixture with one player, three weapons and three cats. The numbers are tied together: prices,
// stock and experience are chosen so that the tests land exactly on a limit or one short of it, so
// changing one value here usually moves expected texts in several tests.
struct EquipWeaponPanelScreen : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        // An instance that already exists is kept; the gears, cats and mission slots further down
        // are written over whatever it holds.
        if (!UserRuntimeData::Instance.get()) UserRuntimeData::Initialize();
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        loom::content::Resources::UnloadAll();
        auto& localization = loom::localization::LocalizationSettings::Instance();
        localization.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = localization.InitializationOperation();
        // Loading the texts is asynchronous. It has to finish before a panel opens, since the
        // checks compare localized words such as "Health".
        ASSERT_TRUE(Pump([&] { return init.IsCompleted(); }));
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) { return Serve(req, res); };
        // A service left running by an earlier test is shut down first, so the screen is
        // registered and started from a clean state.
        UIService::Shutdown();
        RegisterEquipWeaponPanelScreen();
        UIService::Initialize(nullptr, nullptr);
        for (const char* p :
             {"ui/Backpack/Backpack", "ui/Inventory/Inventory", "ui/EquipWeaponPanel/EquipWeaponPanel"})
            loom::ui::UIPackage::AddPackage(p);
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        for (EUIToggle t : kToggles) UIToggleMediator::Register(t);
        // Hands the panel the recording particle manager, a member of this fixture. The lambda
        // holds a pointer to the fixture, so TearDown has to reset the services before the fixture
        // is gone.
        LoadingScreenServices::Current().particleManager = [this]() -> IParticleManager* {
            return &particles;
        };

        auto* content = loom::GameObject::Create("Data");
        data = content->AddComponent<DataManager>();
        for (auto [id, type] : {std::pair{"R_Glass", EItemType::CommonReward},
                                {"O_ForestSeed", EItemType::Orb},
                                {"EXP_001", EItemType::EXPReward},
                                {"EXP_002", EItemType::EXPReward},
                                {"EXP_003", EItemType::EXPReward}}) {
            // The managers are given bare pointers while the fixture's vectors own the objects.
            // Holding them by unique_ptr keeps the addresses fixed when a vector grows.
            items.push_back(std::make_unique<ItemDataSO>());
            items.back()->itemId = id;
            items.back()->_itemType = type;
            data->_localItems.push_back(items.back().get());
        }
        agents = content->AddComponent<AgentDataManager>();
        struct W {
            int id;
            EWeaponType type;
            float strength, tech, occult;
        };
        // The attack sums are 40, 60 and 50, all different, so sorting by attack has a single
        // right order. The staff is the one weapon here with two attributes, which the badge check
        // relies on.
        for (const W& w : {W{1001, EWeaponType::Pistol, 0, 40, 0}, W{1002, EWeaponType::Hammer, 60, 0, 0},
                           W{1003, EWeaponType::Staff, 0, 20, 30}}) {
            auto weapon = std::make_unique<Weapons::BaseWeaponSO>();
            weapon->baseWeaponID = w.id;
            weapon->_weaponType = w.type;
            weapon->rarity = 2;
            weapon->_gearStats.StrengthAttack = w.strength;
            weapon->_gearStats.TechAttack = w.tech;
            weapon->_gearStats.OccultAttack = w.occult;
            agents->_localBaseWeaponSOList.push_back(weapon.get());
            weapons.push_back(std::move(weapon));
        }
        // The number is what ties a definition to an owned cat: 51 here belongs to the item ID
        // "C_51" below.
        for (int id : {51, 52, 53}) {
            auto cat = std::make_unique<CatCharacterSO>();
            cat->id = id;
            cat->_rarity = ERarity::SR;
            agents->_localCatCharacterSOList.push_back(cat.get());
            cats.push_back(std::move(cat));
        }
        // The entries are the experience needed within each level. A cat with 2,000 has used up
        // 300 + 600 + 900 = 1,800 and so stands at level 4 with 200 of the next 1,200.
        agents->CatLevelData_.emplace(std::vector<int32_t>{0, 300, 600, 900, 1200});  // top level 5 at 3,000
        inventory = content->AddComponent<Inventory::InventoryManager>();
        // 15 glass is exactly what three upgrade steps from level 3 cost (4 + 5 + 6), while the
        // single seed is one short of the two they need.
        stock["CommonReward"]["R_Glass"] = {std::string("R_Glass"), 15};
        stock["Orb"]["O_ForestSeed"] = {std::string("O_ForestSeed"), 1};
        stock["EXPReward"]["EXP_001"] = {std::string("EXP_001"), 10};
        stock["EXPReward"]["EXP_002"] = {std::string("EXP_002"), 1};
        stock["EXPReward"]["EXP_003"] = {std::string("EXP_003"), 1};
        inventory->UpdateResourceInventories(stock);

        auto& profile = UserRuntimeData::Instance->playerProfile;
        APIProfile p;
        p.nPhoton = 1000;
        // The mission reached decides how many slots are open: with "1-6" slots 0 to 5 are usable
        // and the last four stay locked.
        p.missionId = std::string("1-6");
        profile.UpdateAPIProfile(p);
        PlayerProfile::GearDictionary gears;
        gears["G_1001"].itemID = std::string("G_1001");
        // Gear levels are stored from 0 and shown from 1, so this 3 appears as 4. The other two
        // gears set no level and sort below it.
        gears["G_1001"].gearLevel = 3;
        gears["G_1002"].itemID = std::string("G_1002");
        gears["G_1003"].itemID = std::string("G_1003");
        profile.UpdateGears(gears);
        PlayerProfile::CharacterDictionary characters;
        auto cat = [](const char* id, int exp, int strength, int vitality) {
            APIInventorySchemaV2::InvCharacter c;
            c.itemID = std::string(id);
            c.exp = exp;
            c.stats = APIInventorySchemaV2::InvCharacterStats{strength, 5, 5, 5, vitality, 5};
            return c;
        };
        // Cat 2 has more strength than cat 1 (20 against 10), less vitality (5 against 10) and the
        // same for the rest, so comparing the two yields an up mark, a down mark and an unmarked
        // stat. Cat 3 has the stats of cat 1.
        characters["ch-1"] = cat("C_51", 2000, 10, 10);
        characters["ch-2"] = cat("C_52", 0, 20, 5);
        characters["ch-3"] = cat("C_53", 0, 10, 10);
        profile.UpdateCharacters(characters);
        // Has to follow UpdateCharacters, which brings in the instance "ch-1"; the definition
        // passed along is that of the same cat, number 51.
        profile.SelectCatByCharacterInstanceID("ch-1", cats[0].get());
        auto& set = UserRuntimeData::Instance->playerStateData.PlayerState().GetCurrentWeaponSet();
        // Mission slots hold base weapon IDs, with 0 for an empty slot, whereas the primary and
        // secondary weapons are named by gear instance ID. Both kinds point at the pistol here.
        set.missionWeaponIDs = std::vector<int32_t>{1001, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        set.primaryWeaponInstanceID = std::string("G_1001");

        // Subscribed last, so the two lists record what the panel publishes and nothing from the
        // seeding above.
        tokens.push_back(hub->GetMessageHub().Subscribe<OpenEquipWeaponPanelEvent>(
            [this](const OpenEquipWeaponPanelEvent& e) { openEvents.push_back(e.IsOpen); }));
        tokens.push_back(hub->GetMessageHub().Subscribe<EnableHomeSpaceCameraEvent>(
            [this](const EnableHomeSpaceCameraEvent& e) { cameraEvents.push_back(e.Enabled); }));
    }
    // The callbacks capture the fixture, so they are unsubscribed while the hub is still there;
    // the base class takes its own part down last.
    void TearDown() override {
        hub->GetMessageHub().Unsubscribe(tokens);
        LoadingScreenServices::Reset();
        loom::content::Resources::UnloadAll();
        UIToggleMediator::ResetAll();
        FacadeTest::TearDown();
    }

    // Answers the panel's upgrade routes and returns true when it did. False says that the request
    // is not one of these.
    bool Serve(const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/gear/upgrade/level/G_1001" && req.method == "GET") {
            // Step k: k+1 glass and 10·(k+1) photon; odd steps a seed too.
            Json steps = Json::array();
            // Entry k pays for the step from stored level k to k + 1. Going from 3 to 6 adds up
            // entries 3, 4 and 5: 40 + 50 + 60 = 150 photon, 4 + 5 + 6 = 15 glass, and a seed each
            // from entries 3 and 5.
            for (int k = 0; k < 25; ++k) {
                Json materials = Json::array(
                    {{{"ItemID", "R_Glass"}, {"Quantity", k + 1}, {"InventoryType", "CommonReward"}}});
                if (k % 2)
                    materials.push_back(
                        {{"ItemID", "O_ForestSeed"}, {"Quantity", 1}, {"InventoryType", "Orb"}});
                steps.push_back({{"items", materials}, {"nPhoton", 10 * (k + 1)}});
            }
            res.set_content(steps.dump(), "application/json");
            return true;
        }
        // Echoes the requested level as the new one, so the profile shows whatever target the
        // panel sent; a body without a target would give -1. The balance is fixed at 850, which is
        // 1,000 less the 150 for three steps.
        if (req.path == "/gear/upgrade/level/G_1001" && req.method == "POST") {
            const int target = Json::parse(req.body).value("target_level", -1);
            res.set_content(
                Json{{"updatedGear", {{"itemID", "G_1001"}, {"uuid", "G_1001"}, {"gearLevel", target}}},
                     {"nPhoton", 850}}
                    .dump(),
                "application/json");
            return true;
        }
        // A fixed reply, not worked out from the request: it fits the use of three EXP_001 (10 - 3
        // = 7) and lifts the cat from 2,000 to 3,000 experience, the top level.
        if (req.path == "/character/exp_candy") {
            res.set_content(
                Json{{"update",
                      {{"characters", Json::array({{{"uuid", "ch-1"}, {"itemID", "C_51"}, {"exp", 3000}}})},
                       {"resource_items", Json::array({{{"itemID", "EXP_001"}, {"quantity", 7}}})}}}}
                    .dump(),
                "application/json");
            return true;
        }
        return false;
    }

    std::string P(const std::string& rest) const { return std::string(kView) + "/" + rest; }
    // Dereferences the lookup, so it may be called only while the panel exists; Open waits for
    // that.
    EWP::UI_EquipWeaponPanelView& View() { return *driver.Get<EWP::UI_EquipWeaponPanelView>(kView); }
    bool Loading() { return View().m_Loading->visible(); }
    // AddPopup does not have the view ready at once, hence the wait. The keys in info pick the
    // mode and the page the panel starts with, and the driver's dump is printed if the view never
    // appears.
    void Open(ViewInfo info) {
        ViewHelper::AddPopup(EViewLogicID::EquipWeaponPanel, std::move(info));
        ASSERT_TRUE(Pump([&] { return driver.Exists(kView); })) << driver.Dump();
    }
    // List entries are addressed by position and have no name of their own to put in a path. The
    // entry gets one for the length of a click and loses it again, so that the next call finds a
    // single "tapped". It must not be null and has to survive its own click, because it is renamed
    // afterwards.
    bool ClickIn(const std::string& path, loom::ui::UIObject* entry) {
        entry->SetName("tapped");
        const bool clicked = driver.Click(P(path + "/tapped"));
        entry->SetName("");
        return clicked;
    }
    // Gives the page name of the slots in child order, so index 0 is Slot0. The children have to
    // be mission weapon slots, as the cast is not checked.
    std::vector<std::string> SlotStates() {
        std::vector<std::string> out;
        for (auto& s : View().m_WeaponSetPage->m_WeaponSet->children())
            out.push_back(dynamic_cast<EWP::UI_MissionWeaponSlot*>(s.get())->m_State->selectedPage());
        return out;
    }
    // Copies the IDs in the order shown, which lets a test compare the whole list, order included,
    // with a plain vector.
    std::vector<int> ListedWeapons(EquipWeaponPanelViewLogic& logic) {
        auto& ids = logic.selectWeaponView()->shownWeaponIDs();
        return {ids.begin(), ids.end()};
    }
    // Null when the panel has no view logic or one of another type. The pointer belongs to the
    // view manager.
    EquipWeaponPanelViewLogic* Logic() {
        return dynamic_cast<EquipWeaponPanelViewLogic*>(
            UIService::viewManager()->GetViewLogic(EViewLogicID::EquipWeaponPanel));
    }

    Quillmoor::testing::RecordingParticles particles;
    DataManager* data = nullptr;
    AgentDataManager* agents = nullptr;
    Inventory::InventoryManager* inventory = nullptr;
    // The test's own copy of the stock. After a change it has to go through
    // UpdateResourceInventories again to reach the inventory.
    ResourceInventories stock;
    // These three vectors own the definitions that the managers refer to by bare pointer,
    // including any a test adds.
    std::vector<std::unique_ptr<ItemDataSO>> items;
    std::vector<std::unique_ptr<Weapons::BaseWeaponSO>> weapons;
    std::vector<std::unique_ptr<CatCharacterSO>> cats;
    std::vector<bool> openEvents, cameraEvents;
    TokenList tokens;
};

}  // namespace

// One long session in which the steps build on each other: the slot filled first is counted by
// play, the upgrade raises the level the window starts from next, and the cat picked last is the
// one fed. A step moved elsewhere meets other pages and numbers than those expected here.
TEST_F(EquipWeaponPanelScreen, APlayerFillsASlotUpgradesAWeaponSwitchesCatsFeedsExperienceAndCloses) {
    std::function<void()> play;
    // The panel passes its click handler to this hook instead of a real play button. The test
    // keeps it and calls it later, once a second slot is filled. The hook has to be in place
    // before Open.
    EquipWeaponPanelHooks::setUpPlayButton = [&](loom::ui::UIObject*, const ViewInfo&, bool multiplayer,
                                                 std::function<void()> onClick) {
        EXPECT_FALSE(multiplayer);
        play = std::move(onClick);
    };
    // The hook is static and refers to locals of this test. The guard clears it on every way out,
    // including the early return of a failed ASSERT, and being declared after play it runs while
    // play still exists.
    struct ResetHooks {
        ~ResetHooks() { EquipWeaponPanelHooks::setUpPlayButton = nullptr; }
    } resetHooks;
    std::vector<int> entered;
    tokens.push_back(hub->GetMessageHub().Subscribe<EnterMissionWithEquippedAmountEvent>(
        [&](const EnterMissionWithEquippedAmountEvent& e) { entered.push_back(e.EquippedAmount); }));
    // The pointer inside is null; the presence of the key is enough to bring up the Mission page
    // checked below.
    Open({{"CreateGameParameters", std::shared_ptr<CreateGameParameters>()}});
    auto& view = View();
    // A stat label opens the standard tooltip with its localized texts.
    auto* sheet = view.m_MyCatStatPanel->m_ScrollView->GetChildAt(0);
    sheet->SetName("sheet");
    ASSERT_TRUE(driver.Click(P("MyCatStatPanel/ScrollView/sheet/HealthLabel")));
    auto* standard = dynamic_cast<Backpack::UI_StandardTooltip*>(view.m_StandardTooltip);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->m_ItemName->text(), "Health");
    EXPECT_EQ(standard->m_Description->text(), "How much damage the cat can take.");
    for (EUIToggle t : kToggles) EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(t));
    EXPECT_EQ(view.m_GameMode->selectedPage(), "Mission");
    EXPECT_EQ(SlotStates(), (std::vector<std::string>{"Filled", "Empty", "Empty", "Empty", "Empty", "Empty",
                                                      "Locked", "Locked", "Locked", "Locked"}))
        << "mission 1-6 opens slot 5";
    auto* first = dynamic_cast<EWP::UI_MissionWeaponSlot*>(view.m_WeaponSetPage->m_WeaponSet->GetChildAt(0));
    EXPECT_EQ(first->m_Level->text(), "4") << "shown from 1";
    EXPECT_EQ(view.m_WeaponSetPage->m_IsUnlocked->selectedPage(), "true");

    // An empty slot: the equipped pistol leads the list, the hammer after it is chosen.
    ASSERT_TRUE(driver.Click(P("WeaponSetPage/WeaponSet/Slot1")));
    EXPECT_EQ(view.m_Page->selectedPage(), "SelectWeapon");
    auto* logic = Logic();
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(ListedWeapons(*logic), (std::vector<int>{1001, 1002, 1003}));
    auto* select = view.m_SelectWeaponView;
    EXPECT_EQ(select->m_WeaponList->selectedIndex(), 1);
    EXPECT_EQ(select->m_ConfirmButton->title(), "Equip");
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/ConfirmButton")));
    EXPECT_EQ(view.m_Page->selectedPage(), "MyCat");
    EXPECT_EQ(SlotStates()[1], "Filled");
    ASSERT_TRUE(play);
    play();
    EXPECT_EQ(entered, std::vector<int>{2}) << "the filled mission slots";

    // The pistol's slot: upgrade it from shown 4 to 7.
    ASSERT_TRUE(driver.Click(P("WeaponSetPage/WeaponSet/Slot0")));
    EXPECT_EQ(select->m_ConfirmButton->title(), "Unequip");
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/UpgradeButton")));
    // The price list is fetched first and the window opens when the answer is in, so the page has
    // to be waited for.
    ASSERT_TRUE(Pump([&] { return select->m_ShowWeaponUpgrade->selectedPage() == "True"; }));
    EXPECT_EQ(RequestsTo("GET", "/gear/upgrade/level/G_1001").size(), 1u);
    auto* window = select->m_WeaponUpgradeWindow;
    // The slider works in shown levels: stored 3 is shown as 4, so the lowest level to buy is 5.
    // That single step costs entry 3, 10 · (3 + 1) = 40.
    EXPECT_EQ(window->m_LevelSlider->min(), 5.0);
    EXPECT_EQ(window->m_LevelSlider->value(), 5.0);
    EXPECT_EQ(window->m_LevelSlider->max(), 25.0);
    EXPECT_EQ(window->m_UpgradeWeaponButton->m_Amount->text(), "40") << "entry 3 alone";
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/WeaponUpgradeWindow/IncreaseLevelButton")));
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/WeaponUpgradeWindow/IncreaseLevelButton")));
    EXPECT_EQ(window->m_ToLevel->text(), "7");
    EXPECT_EQ(window->m_UpgradeWeaponButton->m_Amount->text(), "150") << "entries 3 to 5";
    auto* materials = window->m_RequiredItemList;
    ASSERT_EQ(materials->numChildren(), 2) << "one slot per material";
    // The first number is what the player owns, the second what the steps need. The color code
    // differs between a material that suffices, 15 of 15, and one that falls short, 1 of 2.
    EXPECT_EQ(dynamic_cast<Inventory::UI_InventoryItemSlot*>(materials->GetChildAt(0))->m_count->text(),
              "[color=#00FFFF]15[/color]/15");
    EXPECT_EQ(dynamic_cast<Inventory::UI_InventoryItemSlot*>(materials->GetChildAt(1))->m_count->text(),
              "[color=#FF0000]1[/color]/2");
    EXPECT_FALSE(window->m_UpgradeWeaponButton->touchable()) << "one seed short";
    // With a second seed the upgrade may go.
    stock["Orb"]["O_ForestSeed"].quantity = 2;
    inventory->UpdateResourceInventories(stock);
    // The slider has not moved, so its handler is called directly to have the window count the
    // materials against the new stock.
    logic->selectWeaponView()->OnLevelSliderChanged();
    ASSERT_TRUE(window->m_UpgradeWeaponButton->touchable());
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/WeaponUpgradeWindow/UpgradeWeaponButton")));
    // Waits for the stretch after the answer has come but before the effect is over: the loading
    // cover is gone and the upgrade still counts as running.
    ASSERT_TRUE(Pump([&] { return !Loading() && logic->isUpgradingWeapon(); }));
    auto posts = RequestsTo("POST", "/gear/upgrade/level/G_1001");
    ASSERT_EQ(posts.size(), 1u);
    // The request carries the stored level, one less than the 7 on screen.
    EXPECT_EQ(Json::parse(posts[0].body).value("target_level", -1), 6);
    // A second press while the effect plays sends nothing.
    auto pending = logic->OnUpgradeWeaponButtonClicked();
    EXPECT_TRUE(pending.IsCompleted());
    ASSERT_TRUE(Pump([&] { return !logic->isUpgradingWeapon(); }));
    EXPECT_EQ(RequestsTo("POST", "/gear/upgrade/level/G_1001").size(), 1u);
    ASSERT_EQ(particles.placed.size(), 2u);
    EXPECT_EQ(particles.placed[0].id, IParticleManager::ParticleID::UpgradeEffect_Back);
    EXPECT_EQ(particles.placed[0].holder, select->m_FrontHolder);
    EXPECT_EQ(particles.placed[1].id, IParticleManager::ParticleID::UpgradeEffect_Front);
    EXPECT_EQ(particles.placed[1].holder, select->m_BackHolder);
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Gears().at("G_1001").gearLevel, 6);
    // Stored 6 is shown as 7, so the next level on offer is 8.
    EXPECT_EQ(window->m_LevelSlider->min(), 8.0) << "set up again at the new level";
    ASSERT_TRUE(driver.Click(P("UpgradeWeaponBackButton")));
    ASSERT_TRUE(driver.Click(P("SelectWeaponBackButton")));

    // Another cat: the "Using" mark stays, the sides compare the two.
    ASSERT_TRUE(driver.Click(P("SelectCharacterButton")));
    EXPECT_EQ(view.m_Page->selectedPage(), "SelectCharacter");
    auto* list = view.m_SelectCharacterScrollView->m_CharacterList;
    ASSERT_EQ(list->numChildren(), 3);
    auto state = [&](int i) {
        return dynamic_cast<EWP::UI_SelectCharacterItem*>(list->GetChildAt(i))->m_State->selectedPage();
    };
    EXPECT_EQ(state(0), "Using");
    ASSERT_TRUE(ClickIn("SelectCharacterScrollView/CharacterList", list->GetChildAt(1)));
    EXPECT_EQ(state(0), "Using");
    EXPECT_EQ(state(1), "Selected");
    // A tap on a cat selects it in the profile right away, with no confirm step, although the
    // "Using" mark still sits on the first cat.
    EXPECT_EQ(*UserRuntimeData::Instance->playerProfile.CurrentCharacterInstanceID(), "ch-2");
    auto* right = view.m_SelectCharacterRightSide;
    // Strength 20 against 10 gives up, tech 5 against 5 gives no mark, and health goes down with
    // vitality 5 against 10.
    EXPECT_EQ(right->m_StrengthAttack->m_Page->selectedPage(), "up");
    EXPECT_EQ(right->m_TechAttack->m_Page->selectedPage(), "default");
    EXPECT_EQ(view.m_SelectCharacterLeftSide->m_HealthStat->m_Page->selectedPage(), "down");

    // Back to the first cat, 1,000 short of the top: use max, then confirm.
    ASSERT_TRUE(ClickIn("SelectCharacterScrollView/CharacterList", list->GetChildAt(0)));
    EXPECT_EQ(state(1), "None");
    EXPECT_EQ(state(0), "Using");
    EXPECT_EQ(right->m_StrengthAttack->m_Page->selectedPage(), "default") << "the same cat shows no marks";
    ASSERT_TRUE(driver.Click(P("SelectCharacterRightSide/CatUpgradeButton")));
    auto* panel = logic->catLevelUpPanel();
    ASSERT_TRUE(view.m_CatLevelUpPanel->visible());
    ASSERT_TRUE(driver.Click(P("CatLevelUpPanel/UseMaxButton")));
    // 1,000 is missing. One EXP_001 is worth 100, as the failure test further down shows, so three
    // give 300 and the two others cover the rest. Seven EXP_001 stay unused.
    EXPECT_EQ(panel->chosen(), (std::array<int32_t, 3>{3, 1, 1}));
    EXPECT_EQ(view.m_CatLevelUpPanel->m_ToLevel->text(), "5 (MAX)");
    EXPECT_EQ(view.m_CatLevelUpPanel->m_FromLevel->text(), "Lv.4");
    ASSERT_TRUE(driver.Click(P("CatLevelUpPanel/UseButton")));
    ASSERT_TRUE(Pump([&] { return !panel->upgrading(); }));
    auto candy = RequestsTo("POST", "/character/exp_candy");
    ASSERT_EQ(candy.size(), 1u);
    // Compared as parsed JSON: the order of the keys does not matter, that of the three items
    // does.
    EXPECT_EQ(
        Json::parse(candy[0].body)["items"],
        Json::parse(
            R"([{"itemID":"EXP_001","quantity":3},{"itemID":"EXP_002","quantity":1},{"itemID":"EXP_003","quantity":1}])"));
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Characters().at("ch-1").exp, 3000);
    EXPECT_EQ(panel->chosen(), (std::array<int32_t, 3>{0, 0, 0})) << "shown afresh";
    EXPECT_FALSE(view.m_CatLevelUpPanel->m_UseMaxButton->touchable()) << "at the top level";
    EXPECT_FALSE(view.m_CatLevelUpPanel->m_UseButton->touchable());

    // Close: the four toggles come back and the home camera with them.
    ASSERT_TRUE(driver.Click(P("CatLevelUpPanel/CancelButton")));
    ASSERT_TRUE(driver.Click(P("SelectCharacterBackButton")));
    ASSERT_TRUE(driver.Click(P("MyCatBackButton")));
    // Leaving the last page removes the view with some delay, so the toggles and events are
    // checked after it is gone.
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kView); }));
    for (EUIToggle t : kToggles) EXPECT_TRUE(UIToggleMediator::IsAllowedToToggle(t));
    // The single entry covers the whole session: closing publishes false, and opening by popup
    // published no true.
    EXPECT_EQ(openEvents, std::vector<bool>{false});
    EXPECT_EQ(cameraEvents, std::vector<bool>{true});
}

TEST_F(EquipWeaponPanelScreen, MultiplayerSlotsKeepThePrimaryOnAndOfferTheSecondaryForUnequip) {
    // A reference to the live weapon set, so the later checks see what the panel wrote. The
    // secondary weapon is put in before Open, which then finds both slots filled.
    auto& set = UserRuntimeData::Instance->playerStateData.PlayerState().GetCurrentWeaponSet();
    set.secondaryWeaponInstanceID = std::string("G_1003");
    Open({{"IsMultiplayer", true}});
    auto& view = View();
    EXPECT_EQ(view.m_GameMode->selectedPage(), "Multiplayer");
    auto* panel = view.m_MultiplayerWeaponPanel;
    EXPECT_EQ(panel->m_WeaponSlot1->m_State->selectedPage(), "Filled");
    EXPECT_EQ(panel->m_WeaponTypeSlot1->m_Type->selectedPage(), "Pistol");
    EXPECT_EQ(panel->m_WeaponSlot2->m_State->selectedPage(), "Filled");
    auto* select = view.m_SelectWeaponView;
    auto* list = select->m_WeaponList;
    // The list's children follow the order of the shown IDs, so a position in one is a position in
    // the other. It is looked up at every call because the order can change between slots; a
    // weapon that is not listed gives null.
    auto itemOf = [&](int weaponID) -> loom::ui::UIObject* {
        auto& ids = Logic()->selectWeaponView()->shownWeaponIDs();
        auto at = std::find(ids.begin(), ids.end(), weaponID);
        return at == ids.end() ? nullptr : list->GetChildAt(static_cast<int>(at - ids.begin()));
    };

    // The primary slot: its weapon cannot be taken off; another takes its place.
    ASSERT_TRUE(driver.Click(P("MultiplayerWeaponPanel/WeaponSlot1")));
    EXPECT_FALSE(select->m_ConfirmButton->visible());
    ASSERT_TRUE(ClickIn("SelectWeaponView/WeaponList", itemOf(1002)));
    EXPECT_TRUE(select->m_ConfirmButton->visible());
    EXPECT_EQ(select->m_ConfirmButton->title(), "Equip");
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/ConfirmButton")));
    // The "?" stands in for an unset ID, so a missing value fails the comparison readably instead
    // of dereferencing an empty optional.
    EXPECT_EQ(set.primaryWeaponInstanceID.value_or("?"), "G_1002");
    EXPECT_EQ(panel->m_WeaponTypeSlot1->m_Type->selectedPage(), "Hammer");

    // The secondary slot: its weapon offers "unequip", the primary hides the button.
    ASSERT_TRUE(driver.Click(P("MultiplayerWeaponPanel/WeaponSlot2")));
    EXPECT_EQ(select->m_ConfirmButton->title(), "Unequip");
    // The hammer became the primary a few steps above, so it is the weapon that cannot go into the
    // second slot now.
    ASSERT_TRUE(ClickIn("SelectWeaponView/WeaponList", itemOf(1002)));
    EXPECT_FALSE(select->m_ConfirmButton->visible());
    ASSERT_TRUE(ClickIn("SelectWeaponView/WeaponList", itemOf(1003)));
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/ConfirmButton")));
    EXPECT_EQ(set.secondaryWeaponInstanceID.value_or("?"), "");
    EXPECT_EQ(view.m_Page->selectedPage(), "MyCat");
    EXPECT_EQ(panel->m_WeaponSlot2->m_State->selectedPage(), "Empty");
}

// Opens the panel without a mission or multiplayer key and works through the weapon list on one
// screen. Sorting, filtering and selection carry over from step to step, so the order of the
// blocks matters.
TEST_F(EquipWeaponPanelScreen, PlainModeRedirectsToWeaponsWhoseListSortsFiltersAndGuardsItsButtons) {
    auto& profile = UserRuntimeData::Instance->playerProfile;
    // A copy of the gears: the edits count only once UpdateGears has written them back.
    auto gears = profile.Gears();
    gears["G_1002"].gearLevel = 5;
    gears["G_1004"].itemID = std::string("G_1004");
    gears["G_1004"].gearLevel = 1;
    profile.UpdateGears(gears);
    // Three equal attributes of 10 make the smallest sum, 30, and the one weapon with more than
    // two attributes. The bare pointer is listed before the move; moving the unique_ptr leaves the
    // object where it is.
    auto katana = std::make_unique<Weapons::BaseWeaponSO>();
    katana->baseWeaponID = 1004;
    katana->_weaponType = EWeaponType::Katana;
    katana->_gearStats.StrengthAttack = katana->_gearStats.TechAttack = katana->_gearStats.OccultAttack = 10;
    agents->_localBaseWeaponSOList.push_back(katana.get());
    weapons.push_back(std::move(katana));
    auto& set = UserRuntimeData::Instance->playerStateData.PlayerState().GetCurrentWeaponSet();
    // With ten empty slots no equipped weapon is put at the head of the list, so the orders below
    // come from sorting alone. The same ten zeros serve as the unchanged state at the end.
    set.missionWeaponIDs = std::vector<int32_t>(10, 0);

    Open({{"Redirect", std::string("Weapon")}});
    auto& view = View();
    EXPECT_EQ(view.m_GameMode->selectedPage(), "Default") << "plain mode leaves the mode alone";
    EXPECT_EQ(view.m_Page->selectedPage(), "SelectWeapon") << "slot 0 at once";
    auto* logic = Logic();
    auto shown = [&] { return ListedWeapons(*logic); };
    struct Step {
        const char* button;
        std::vector<int> order;
    };
    // Levels 5, 3, 1, 0 and attack sums 60, 50, 40, 30 (hammer, staff, pistol, katana).
    for (const Step& s : {Step{"LevelFilterButton", {1002, 1001, 1004, 1003}},
                          Step{"LevelFilterButton", {1003, 1004, 1001, 1002}},
                          Step{"AttackFilterButton", {1002, 1003, 1001, 1004}},
                          Step{"LevelFilterButton", {1002, 1001, 1004, 1003}}}) {
        ASSERT_TRUE(driver.Click(P(std::string("SelectWeaponView/") + s.button)));
        EXPECT_EQ(shown(), s.order) << s.button;
    }
    auto* select = view.m_SelectWeaponView;
    // Badges: two attributes show two, three show only the leading one.
    auto badges = [&](int weaponID) {
        auto& ids = logic->selectWeaponView()->shownWeaponIDs();
        auto at = std::find(ids.begin(), ids.end(), weaponID);
        auto* item = dynamic_cast<EWP::UI_WeaponListItem*>(
            select->m_WeaponList->GetChildAt(static_cast<int>(at - ids.begin())));
        return int(item->m_Attribute1->visible()) + int(item->m_Attribute2->visible());
    };
    EXPECT_EQ(badges(1003), 2);
    EXPECT_EQ(badges(1004), 1);

    // Six type buttons still leave out the other four types.
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/CustomFilterButton")));
    for (const char* b :
         {"PistolButton", "ShotgunButton", "MachinegunButton", "ShieldButton", "HammerButton", "StaffButton"})
        ASSERT_TRUE(driver.Click(P(std::string("SelectWeaponView/CustomFilterPanel/") + b)));
    // Read before the filter's own ConfirmButton is pressed: the list already follows the type
    // buttons. Pistol, hammer and staff stay, the katana goes.
    auto filtered = shown();
    EXPECT_EQ(std::count(filtered.begin(), filtered.end(), 1004), 0);
    EXPECT_EQ(filtered.size(), 3u);
    EXPECT_EQ(select->m_CustomFilterButton->m_Toggle->selectedPage(), "On");
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/CustomFilterPanel/ConfirmButton")));

    // Equip with nothing selected changes nothing.
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/ResetButton")));
    EXPECT_EQ(select->m_ShowWeaponPreview->selectedPage(), "False");
    // A successful equip would return to the cat page, so staying on SelectWeapon is as much a
    // sign of nothing done as the untouched slots.
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/ConfirmButton")));
    EXPECT_EQ(*set.missionWeaponIDs, std::vector<int32_t>(10, 0));
    EXPECT_EQ(view.m_Page->selectedPage(), "SelectWeapon");
}

// Stored level 24 is shown as 25, the slider's highest value, so the range shrinks to one point.
// With no step to pay for, the price is 0 and the material list is empty. The button cannot be
// pressed, so the handler is called directly to show that it refuses on its own as well.
TEST_F(EquipWeaponPanelScreen, AWeaponAtTheTopLevelShowsNothingToBuyAndSendsNothing) {
    auto& profile = UserRuntimeData::Instance->playerProfile;
    auto gears = profile.Gears();
    gears["G_1001"].gearLevel = 24;
    profile.UpdateGears(gears);
    Open({{"CreateGameParameters", std::shared_ptr<CreateGameParameters>()}});
    ASSERT_TRUE(driver.Click(P("WeaponSetPage/WeaponSet/Slot0")));
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/UpgradeButton")));
    auto* window = View().m_SelectWeaponView->m_WeaponUpgradeWindow;
    ASSERT_TRUE(
        Pump([&] { return View().m_SelectWeaponView->m_ShowWeaponUpgrade->selectedPage() == "True"; }));
    EXPECT_EQ(window->m_LevelSlider->min(), window->m_LevelSlider->max());
    EXPECT_EQ(window->m_UpgradeWeaponButton->m_Amount->text(), "0");
    EXPECT_FALSE(window->m_UpgradeWeaponButton->touchable());
    EXPECT_EQ(window->m_RequiredItemList->numChildren(), 0);
    auto run = Logic()->OnUpgradeWeaponButtonClicked();
    EXPECT_TRUE(run.IsCompleted());
    EXPECT_TRUE(RequestsTo("POST", "/gear/upgrade/level/").empty());
}

// Uses the first candy type alone to find its limits, then sends an upgrade that the backend
// refuses. The failure is set up before Open, and the cat starts with 2,000 experience and ten of
// these candies.
TEST_F(EquipWeaponPanelScreen, AFailedExperienceUpgradeReadsTheCatsAgainBeforeTheNext) {
    FailPath("/character/exp_candy", 500, R"({"statusCode":500,"message":"busy"})");
    Open({});
    ASSERT_TRUE(driver.Click(P("SelectCharacterButton")));
    ASSERT_TRUE(driver.Click(P("SelectCharacterRightSide/CatUpgradeButton")));
    auto* panel = Logic()->catLevelUpPanel();
    const std::string plus = "CatLevelUpPanel/ExpCandyButtons/Candy0/PlusButton";
    const std::string minus = "CatLevelUpPanel/ExpCandyButtons/Candy0/MinusButton";
    ASSERT_TRUE(driver.Click(P(minus)));
    EXPECT_EQ(panel->chosen()[0], 0) << "minus stops at 0";
    // Twelve presses against ten owned, so the last two must be accepted as clicks and change
    // nothing.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(driver.Click(P(plus)));
    EXPECT_EQ(panel->chosen()[0], 10) << "plus stops at the owned amount";
    auto* levelUp = View().m_CatLevelUpPanel;
    EXPECT_FALSE(levelUp->m_PrevExpProgressBar->visible()) << "2,000 + 1,000 crosses into the top level";
    EXPECT_EQ(levelUp->m_ToLevel->text(), "5 (MAX)");
    // 10 - 8 leaves two candies, 200 experience: 2,200 - 1,800 = 400 of the 1,200 that level 4
    // takes.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(driver.Click(P(minus)));
    EXPECT_TRUE(levelUp->m_PrevExpProgressBar->visible()) << "2,200 stays in level 4";
    EXPECT_EQ(levelUp->m_ToLevel->text(), "4");
    EXPECT_EQ(levelUp->m_CatLevelNumber->text(), "400/1200");
    EXPECT_EQ(dynamic_cast<EWP::UI_ExpCandySlot*>(levelUp->m_ExpCandyButtons->m_Candy0)->m_Amount->text(),
              "2/10");
    EXPECT_EQ(panel->chosen()[0], 2);
    auto run = panel->OnUpgradeCharacterButtonClicked();
    // Made before any pumping, while the first call still waits for its answer, so it has to
    // return complete and send no request of its own.
    auto again = panel->OnUpgradeCharacterButtonClicked();
    EXPECT_TRUE(again.IsCompleted()) << "one request in flight";
    ASSERT_TRUE(Pump([&] { return run.IsCompleted(); }));
    EXPECT_EQ(RequestsTo("POST", "/character/exp_candy").size(), 1u);
    auto reads = RequestsTo("GET", "/game/inventory/");
    ASSERT_EQ(reads.size(), 1u) << "cats, gears and items read again";
    for (const char* part : {"character", "gear", "resource_inventories"})
        EXPECT_NE(reads[0].target.find(part), std::string::npos) << reads[0].target;
    // The flag is cleared after a failure too; were it left set, a later attempt would be turned
    // away as still running.
    EXPECT_FALSE(panel->upgrading());
    EXPECT_EQ(panel->chosen()[0], 2) << "the choice stays";
}

// Two reasons for not upgrading, one after the other: a price list that cannot be fetched, then a
// price the player cannot pay. The step from stored level 3 needs 4 glass and 1 seed, both in
// stock, so the 30 photon against a price of 40 are what blocks it.
TEST_F(EquipWeaponPanelScreen, AFailedFetchKeepsTheWindowClosedAndTooLittleCurrencyGreysTheUpgrade) {
    UserRuntimeData::Instance->playerProfile.Profile()->nPhoton = 30;
    FailPath("/gear/upgrade/level/G_1001", 500, R"({"statusCode":500,"message":"busy"})");
    Open({{"CreateGameParameters", std::shared_ptr<CreateGameParameters>()}});
    auto* select = View().m_SelectWeaponView;
    ASSERT_TRUE(driver.Click(P("WeaponSetPage/WeaponSet/Slot0")));
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/UpgradeButton")));
    // Waits for the loading cover to go, not for the window, which is expected to stay closed.
    ASSERT_TRUE(Pump([&] { return !Loading(); }));
    EXPECT_EQ(select->m_ShowWeaponUpgrade->selectedPage(), "False");
    ClosePopup();

    // Shown 4 → 5 costs 40 photon; the player has 30 and every material.
    ClearFailures();
    // The error popup from the failed fetch has to be gone before the upgrade button is pressed
    // again.
    ASSERT_TRUE(Pump([&] { return !PopupOpen(); }));
    ASSERT_TRUE(driver.Click(P("SelectWeaponView/UpgradeButton")));
    ASSERT_TRUE(Pump([&] { return select->m_ShowWeaponUpgrade->selectedPage() == "True"; }));
    auto* button = select->m_WeaponUpgradeWindow->m_UpgradeWeaponButton;
    EXPECT_EQ(button->m_Amount->text(), "40");
    EXPECT_EQ(button->m_Amount->color(), loom::Color(1, 0, 0, 1));
    EXPECT_FALSE(button->touchable());
    EXPECT_TRUE(button->m_bg->grayed());
    // The failed fetch counts as well: the second press asked the backend anew and did not rely on
    // the first result.
    EXPECT_EQ(RequestsTo("GET", "/gear/upgrade/level/G_1001").size(), 2u);
}
