// The achievement screen over the loopback backend, driven as a player would:
// rows per category at their next stage, claims with their animation and
// result panel, the badges, the AP text and tiers; and the result panel's rule
// and id mappings.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/client/API.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/Achievement.h"
#include "generated/ui/Shop.h"
#include "inventory/InventoryManager.h"
#include "shop/achievements/AchievementLogic.h"
#include "shop/tests/AchievementTestBackend.h"
#include "ui/shop/AchievementViewLogic.h"

namespace Quillmoor::testing {
namespace {

using AchievementRewards::DisplayItemID;
using AchievementRewards::EssenceItemID;
using AchievementRewards::FragmentItemID;
using AchievementRewards::GetAchievementIDAndStage;
using AchievementRewards::ShowsResultPanel;

constexpr const char* kAchievementView = "AchievementView";

// Runs the real screen and its logic against a loopback backend, with hand-made item and character
// data. The player starts with 10 AP, 100 free premium and 3 photon, and the totals checked after
// a claim are measured against these.
class AchievementScreenTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (!backend.Serve(req, res)) res.status = 404;
        });
        // The service is started again after the registration, so that it comes up knowing this
        // screen.
        UIService::Shutdown();
        RegisterAchievementScreen();
        UIService::Initialize(nullptr, nullptr);
        // The home space loads the shop package and registers the toggle.
        loom::ui::UIPackage::AddPackage("ui/Shop/Shop");
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        UIToggleMediator::Register(EUIToggle::Achievement);
        APIProfile profile;
        profile.AP = 10;
        profile.nGammaFree = 100;
        profile.nPhoton = 3;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        // The one cat the lookups know: its SR rarity and Tech attribute show up as the pages of
        // the AP 10 tier, and its icon in the result panel.
        cat.id = 51;
        cat._icon = AssetRef<loom::render::Sprite>("icons/cat-51");
        cat._rarity = ERarity::SR;
        cat._attributes = {EAttribute::Tech};
        gamma._displayIcon = AssetRef<loom::render::Sprite>("icons/gamma");
        essence._displayIcon = AssetRef<loom::render::Sprite>("icons/essence-51");
        // The device's item data and inventory, which the claims mirror into.
        essence.itemId = "ESSENCE_51";
        essence._itemType = Inventory::Models::EItemType::Essence;
        auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        data->_localItems = {&essence};
        inventory = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        // Static hooks that capture the fixture, so `TearDown` has to clear them before it is
        // destroyed.
        AchievementViewLogic::findCat = [this](int32_t id) { return id == 51 ? &cat : nullptr; };
        AchievementViewLogic::findItem = [this](const std::string& id,
                                                ItemReferenceType) -> const ItemDataSO* {
            if (id == "SableGamma") return &gamma;
            if (id == "ESSENCE_51") return &essence;
            return nullptr;
        };
        tokens.push_back(hub->GetMessageHub().Subscribe<UpdateCurrencyEvent>(
            [this](const UpdateCurrencyEvent&) { ++currencyEvents; }));
    }
    void TearDown() override {
        hub->GetMessageHub().Unsubscribe(tokens);
        AchievementViewLogic::findCat = nullptr;
        AchievementViewLogic::findItem = nullptr;
        UIToggleMediator::ResetAll();
        FacadeTest::TearDown();
    }

    std::string P(const std::string& rest) const { return std::string(kAchievementView) + "/" + rest; }
    bool Loading() const { return driver.Get<loom::ui::UIObject>(P("Loading"))->visible(); }
    void Open() {
        OpenAchievementScreen();
        // `Exists` is tested first because `Loading` reads through the view. A failed assertion
        // here leaves this helper, not the calling test.
        ASSERT_TRUE(Pump([&] { return driver.Exists(kAchievementView) && !Loading(); })) << driver.Dump();
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (auto& row : driver.Get<loom::ui::UIList>(P("AchievementList"))->children()) {
            auto* item = dynamic_cast<Achievement::UI_AchievementListItem*>(row.get());
            out.push_back(row->name() + " " + item->m_AchievementPointsText->text() + " " +
                          item->m_state->selectedPage());
        }
        return out;
    }
    std::string Badge(const char* category) const {
        std::string path = P(std::string("SideButtonList/") + category);
        // A dash stands for a badge that is off, which keeps it apart from a badge with a number.
        return driver.Page(path, "hasNew") == "on" ? driver.Text(path + "/RighTopText") : "-";
    }
    std::string Tier(const char* ap) const { return driver.Page(P(std::string("APList/") + ap), "state"); }
    size_t Sent(const std::string& method, const std::string& path) {
        return RequestsTo(method, path).size();
    }

    AchievementTestBackend backend;
    CatCharacterSO cat;
    ItemDataSO gamma, essence;
    InventoryManager* inventory = nullptr;
    TokenList tokens;
    int currencyEvents = 0;
};

// Follows one player through browsing, a stage claim, a tier claim and a reopening. Later steps
// build on earlier ones, so their order matters: AP goes from 10 to 15 with the five points of
// hunter stage 1, and the tier is claimed after that.
TEST_F(AchievementScreenTest, ANewPlayerSeesEachCategoryAndClaimsAStageWithItsRewards) {
    Open();
    EXPECT_EQ(driver.Page(kAchievementView, "page"), "MOBS");
    EXPECT_EQ(Rows(), std::vector<std::string>{"hunter 5 completed"});
    EXPECT_EQ(driver.Text(P("CompletedText")), "1/12");
    EXPECT_EQ(driver.Text(P("AchievementText")), "10");
    EXPECT_EQ(Badge("MOBS"), "1");
    EXPECT_EQ(Badge("BATTLE"), "1");
    EXPECT_EQ(Badge("COMMENDER"), "-");
    EXPECT_EQ(Tier("10"), "claimable");
    EXPECT_EQ(Tier("20"), "unclaimable");
    EXPECT_EQ(driver.Page(P("APList/10/IconHolder"), "Type"), "Character");
    EXPECT_EQ(driver.Page(P("APList/10/IconHolder/RarityFrame"), "Rarity"), "SR");
    EXPECT_EQ(driver.Page(P("APList/10/IconHolder/Attribute"), "Attribute"), "Tech");
    EXPECT_EQ(driver.Page(P("APList/20/IconHolder"), "Type"), "Item");

    ASSERT_TRUE(driver.Click(P("SideButtonList/BATTLE")));
    EXPECT_EQ(Rows(), std::vector<std::string>{"fighter 10 completed"}) << "the first stage not claimed";
    ASSERT_TRUE(driver.Click(P("SideButtonList/COMMENDER")));
    EXPECT_TRUE(Rows().empty()) << "an achievement without records is not listed";
    EXPECT_FALSE(Loading());
    ASSERT_TRUE(driver.Click(P("SideButtonList/MOBS")));

    // Claim stage 1: the row plays its animation, then turns into stage 2.
    ASSERT_TRUE(driver.Click(P("AchievementList/hunter/ClaimButton")));
    // Waits for the answer but not for the animation, so the checks below see the moment between
    // the two.
    ASSERT_TRUE(Pump([&] { return Sent("POST", "/achievement/player/claim") == 1 && !Loading(); }));
    EXPECT_EQ(Rows(), std::vector<std::string>{"hunter 5 claimed"}) << "the animation is still playing";
    EXPECT_EQ(Badge("MOBS"), "-") << "the badge falls by one";
    EXPECT_EQ(Tier("10"), "claimable") << "tiers redrawn with the total from before the claim";
    EXPECT_EQ(driver.Text(P("CompletedText")), "2/12");
    ASSERT_TRUE(Pump([&] { return Rows() == std::vector<std::string>{"hunter 10 progressing"}; }))
        << Rows()[0];

    // The result panel: the cat, its essence, and the 20 premium gained.
    auto* panel = driver.Get<Shop::UI_PurchaseResultPanel>(P("AchievementResultPanel"));
    ASSERT_TRUE(panel && panel->visible());
    std::vector<std::string> shown;
    for (auto& child : panel->m_PurchaseItemList->children()) {
        auto* display = dynamic_cast<Shop::UI_PurchaseItemDisplay*>(child.get());
        // The amount is added just when its field is visible: the cat has none, the essence reads
        // 2.
        shown.push_back(display->m_ItemImage->url() +
                        (display->m_amount->visible() ? " " + display->m_amount->text() : ""));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"icons/cat-51", "icons/essence-51 2"}));
    EXPECT_TRUE(panel->m_PurchaseContent->visible());
    // Free premium rose from 100 to 120, and the panel shows the difference.
    EXPECT_EQ(panel->m_PurchaseContent->m_Amount->text(), "20");
    EXPECT_EQ(driver.Text(P("AchievementText")), "15") << "the AP text follows the server";
    // Held by reference, so the check after the tier claim reads the profile as it is then.
    const APIProfile& profile = *UserRuntimeData::Instance->playerProfile.Profile();
    EXPECT_EQ(profile.AP, 15);
    EXPECT_EQ(profile.nGammaFree, 120);
    EXPECT_EQ(profile.nPhoton, 7);
    EXPECT_GE(currencyEvents, 1);
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Characters().count("C_51"), 1u);
    ASSERT_TRUE(inventory->EssenceResourceItems().Find("ESSENCE_51"));
    EXPECT_EQ(inventory->EssenceResourceItems().Find("ESSENCE_51")->Amount(), 2);
    ASSERT_TRUE(driver.Click(P("AchievementResultPanel/ContinueButton")));
    EXPECT_FALSE(panel->visible());

    // A tier claim changes the tier, not the total.
    ASSERT_TRUE(driver.Click(P("APList/10/ClaimButton")));
    // Request, redrawn tier and lifted input block are all awaited, since the next steps read the
    // texts and click the back button.
    ASSERT_TRUE(Pump([&] {
        return Sent("POST", "/ap-rewards/player/claim/10") == 1 && Tier("10") == "claimed" &&
               !driver.Get<loom::ui::UIObject>(P("InputBlock"))->visible();
    }));
    EXPECT_EQ(driver.Text(P("AchievementText")), "15");
    EXPECT_EQ(profile.AP, 15);

    // Closing and reopening fetches only what went stale.
    const size_t definitions = Sent("GET", "/achievement"), records = Sent("GET", "/achievement/player"),
                 tiers = Sent("GET", "/ap-rewards/details");
    ASSERT_TRUE(driver.Click(P("BackButton")));
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kAchievementView); }));
    Open();
    EXPECT_EQ(Sent("GET", "/achievement"), definitions);
    EXPECT_EQ(Sent("GET", "/achievement/player"), records);
    EXPECT_EQ(Sent("GET", "/ap-rewards/details"), tiers);
    EXPECT_EQ(Rows(), std::vector<std::string>{"hunter 10 progressing"});
    EXPECT_EQ(Tier("10"), "claimed");
}

// The failure has to leave the tier as it was, so that the second click, answered with 200, can
// still claim it.
TEST_F(AchievementScreenTest, AFailedTierClaimHidesTheIndicatorShowsThePopupAndKeepsTheTierClaimable) {
    Open();
    backend.tierStatus = 500;
    ASSERT_TRUE(driver.Click(P("APList/10/ClaimButton")));
    ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
    EXPECT_FALSE(Loading());
    EXPECT_EQ(Tier("10"), "claimable");
    ClosePopup();
    // A condition that stays false makes `Pump` run its full count of steps; the result is
    // ignored. Here it gives the closed popup two steps to go.
    Pump([] { return false; }, 2);
    backend.tierStatus = 200;
    ASSERT_TRUE(driver.Click(P("APList/10/ClaimButton"))) << "the screen is still usable";
    ASSERT_TRUE(Pump([&] { return Tier("10") == "claimed"; }));
}

// If the first claim's delayed unlock stayed alive, it would free the button too early in the
// second showing. The check at half a second and the wait after it show that the lock holds and
// then ends.
TEST_F(AchievementScreenTest, ASecondClaimWithinASecondRelocksTheContinueButtonForAFullSecond) {
    // Stages 1 and 2 can be claimed, stage 3 not yet.
    backend.records["hunter"] = {{true, false}, {true, false}, {false, false}};
    Open();
    auto* panel = driver.Get<Shop::UI_PurchaseResultPanel>(P("AchievementResultPanel"));
    ASSERT_TRUE(driver.Click(P("AchievementList/hunter/ClaimButton")));
    ASSERT_TRUE(Pump([&] { return panel->visible(); }));
    ASSERT_TRUE(driver.Click(P("AchievementResultPanel/ContinueButton")));
    // The row now offers stage 2; claim it at once.
    ASSERT_TRUE(driver.Click(P("AchievementList/hunter/ClaimButton")));
    ASSERT_TRUE(Pump([&] { return panel->visible(); }));
    EXPECT_FALSE(panel->m_ContinueButton->touchable());
    EXPECT_FALSE(panel->m_TapText->visible());
    Pump([] { return false; }, 10);  // half a second
    EXPECT_FALSE(panel->m_ContinueButton->touchable());
    // With ten steps to half a second, the 30 allowed here cover a second and a half, enough for a
    // lock of one second to end.
    ASSERT_TRUE(Pump([&] { return panel->m_ContinueButton->touchable(); }, 30));
    EXPECT_TRUE(panel->m_TapText->visible());
}

TEST(AchievementRewards, TheResultPanelRuleAndTheItemsRewardsAreKeptAndShownUnder) {
    using Update = APIPlayerClaimAchievement::Update;
    Update none, withCat, withGear, emptyLists;
    withCat.character = std::vector<APIInventorySchemaV2::InvCharacter>(1);
    withGear.gear = std::vector<APIInventorySchemaV2::InvGear>(1);
    // A list that is present but holds nothing, which must count like no list at all.
    emptyLists.character = std::vector<APIInventorySchemaV2::InvCharacter>{};
    struct Case {
        const char* name;
        const Update& update;
        int gained;
        bool gammaKnown, shown;
    };
    // A character or gear shows the panel by itself, even with -5 gained and no known item.
    // Without either, the gain must be above zero and the item known: 1 shows, 0 and -3 do not,
    // and 5 without an item does not.
    const Case cases[] = {
        {"a character", withCat, 0, true, true},
        {"a gear", withGear, -5, false, true},
        {"one premium", none, 1, true, true},
        {"no premium gained", none, 0, true, false},
        {"premium lost", none, -3, true, false},
        {"empty lists", emptyLists, 0, true, false},
        {"premium, no item to show", none, 5, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowsResultPanel(c.update, c.gained, c.gammaKnown), c.shown) << c.name;

    // The part after the first underscore is used, up to the next: `G_7_x` gives 7.
    const std::pair<const char*, const char*> kept[] = {{"C_51", "ESSENCE_51"}, {"G_7_x", "ESSENCE_7"}};
    for (auto [id, item] : kept) EXPECT_EQ(EssenceItemID(id), item) << id;
    EXPECT_EQ(FragmentItemID("G_1105"), "FRAGMENT_1105");
    EXPECT_EQ(FragmentItemID("nounderscore"), "FRAGMENT_nounderscore") << "nothing read past the id";
    // A cat is shown as its essence and a gear as its fragment; a leading `E_` before `C_51`
    // changes nothing, and an id of another kind stays as it is.
    const std::pair<const char*, const char*> shown[] = {
        {"C_51", "ESSENCE_51"}, {"G_1105", "FRAGMENT_1105"}, {"E_C_51", "ESSENCE_51"}, {"O_1", "O_1"}};
    for (auto [id, item] : shown) EXPECT_EQ(DisplayItemID(id), item) << id;

    // The stage is the number after `#`; text that is no number, or a missing `#`, gives stage 0
    // and keeps the id.
    const std::tuple<const char*, const char*, int> keys[] = {
        {"hunter#3", "hunter", 3}, {"hunter#x", "hunter", 0}, {"hunter", "hunter", 0}, {"a#12", "a", 12}};
    for (auto [key, id, stage] : keys)
        EXPECT_EQ(GetAchievementIDAndStage(key), std::make_pair(std::string(id), stage)) << key;
}

}  // namespace
}  // namespace Quillmoor::testing
