// The use-item popup over the loopback backend: the mode each item opens,
// the consumable amount and its confirmation, and chests fetched once per
// run and claimed once, with what a lost claim leaves behind.

#include <gtest/gtest.h>

#include "agents/records/AgentStat.h"
#include "agents/records/CharacterData.h"
#include "backend/client/API.h"
#include "backend/facade/APICharacter.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/ui/GenericPopUpHelper.h"
#include "generated/ui/MailBox.h"
#include "generated/ui/UseItemPopup.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "ui/inventory/UseItemPopupViewLogic.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::testing {
namespace {

using EItemType = Inventory::Models::EItemType;

// Opens the popup through the helper and the view manager, clicks its widgets and checks the
// requests sent, the log and what is shown. Open and Close pump until the set-up or the removal is
// through, so View() is used after Open has returned. The routes in extraRoutes play the backend
// for chest contents and claims, while the item definitions live in the fixture and are reached by
// address through the DataManager. The log is captured because some failures are reported there.
class UseItem : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        UIService::Shutdown();
        // Registered between the shutdown and the new start, so the fresh UI service begins with
        // this screen known.
        InventoryUI::RegisterUseItemPopupScreen();
        UIService::Initialize(nullptr, nullptr);
        for (const char* p : {"Backpack", "MailBox", "UseItemPopup"}) PackageManager::AddUIPackage(p);
        Define(fuel, "FUEL_001", EItemType::FUEL);
        Define(fish, "FISH_7", EItemType::Fishy);
        fish._isConsumable = true;
        Define(selection, "CHEST_1", EItemType::CommonReward);
        Define(random, "CHEST_2", EItemType::CommonReward);
        Define(i1, "I_1", EItemType::CommonReward);
        Define(i2, "I_2", EItemType::CommonReward);
        auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        data->_localItems = {&fuel, &fish, &selection, &random, &i1, &i2};
        inventory = loom::GameObject::Create("Inventory")->AddComponent<Inventory::InventoryManager>();
        // The order of the checks matters: the claim path and CHEST_3 also begin with "/chest/"
        // and would be caught by the general branch if that came first.
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/chest/claim") {
                // The answer is the same whatever was claimed: one item the data knows, I_2, and
                // one it cannot resolve, I_x.
                res.set_content(
                    R"([{"itemID":"I_2","type":"item","quantity":2},{"itemID":"I_x","type":"item","quantity":1}])",
                    "application/json");
                return true;
            }
            if (req.path == "/chest/CHEST_3") {
                res.set_content(Json{{"id", "CHEST_3"},
                                     {"rewards",
                                      {{{"itemID", "C_5"}, {"type", "character"}, {"quantity", 1}},
                                       {{"itemID", "C_6"}, {"type", "character"}, {"quantity", 1}},
                                       {{"itemID", "G_11001"}, {"type", "gear"}, {"quantity", 1}}}},
                                     {"details", {{"isRandom", false}, {"totalWeight", 3}}}}
                                    .dump(),
                                "application/json");
                return true;
            }
            // A search limited to position 0 is a test for the prefix. The seven characters of
            // "/chest/" are then cut off, so "/chest/CHEST_1" answers with the id "CHEST_1".
            if (req.path.rfind("/chest/", 0) == 0) {
                const bool isRandom = req.path == "/chest/CHEST_2";
                res.set_content(Json{{"id", req.path.substr(7)},
                                     {"rewards",
                                      {{{"itemID", "I_1"}, {"type", "item"}, {"quantity", 1}},
                                       {{"itemID", "I_2"}, {"type", "item"}, {"quantity", 1}}}},
                                     {"details", {{"isRandom", isRandom}, {"totalWeight", 2}}}}
                                    .dump(),
                                "application/json");
                return true;
            }
            return false;
        };
        loom::Log::AddSink(logs);
    }
    void TearDown() override {
        // The sink was added to a global log, so it is taken out again before the next test.
        loom::Log::RemoveSink(logs);
        FacadeTest::TearDown();
    }
    static void Define(ItemDataSO& item, const char* id, EItemType type) {
        item.itemId = id;
        item._itemType = type;
    }
    UseItemPopup::UI_UseItemPopupView* View() {
        // The result can be null while no view exists, which is why Open tests it before looking
        // at its children.
        return driver.Get<UseItemPopup::UI_UseItemPopupView>("UseItemPopupView");
    }
    bool IsOpen() const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        // Exactly one entry counts as open; the same popup listed twice would be reported as not
        // open.
        return std::count(open.begin(), open.end(), EViewLogicID::UseItemPopup) == 1;
    }
    // Opens the popup and waits until its set-up has run.
    void Open(const ItemDataSO* item, int32_t amount = -1, std::function<void(int32_t)> confirm = {}) {
        // With neither an amount nor a callback the short form of the helper is used; giving one
        // of them is enough for the long form.
        if (amount >= 0 || confirm) {
            GenericPopUpHelper::ShowUseItemPopup(item, amount, std::move(confirm));
        } else {
            GenericPopUpHelper::ShowUseItemPopup(item);
        }
        // A visible chest view without the loading cover is taken as the sign that the set-up is
        // through, whichever mode was opened. The wait also ends when the popup is not open, so a
        // failed set-up does not hold it up, and the tests check for themselves what they got.
        Pump([this] {
            return !IsOpen() || (View() && View()->m_ChestView->visible() && !View()->m_Loading->visible());
        });
    }
    void Close() {
        // Uses the removal event and no button, so it works the same in each of the modes.
        hub->GetMessageHub().Publish(RemoveViewEvent{EViewLogicID::UseItemPopup, {}});
        Pump([this] { return !IsOpen(); });
    }
    void Click(loom::ui::UIObject* o) {
        loom::ui::EventContext c;
        c.sender = c.initiator = o;
        o->onClick.Call(c);
    }
    // Reads through View() unchecked, as OpenAmount does, so the popup has to be open.
    std::string Page() { return View()->m_itemType->selectedPage(); }
    std::string OpenAmount() { return View()->m_ChestView->m_ChestOpenPanel->m_Amount->text(); }

    ItemDataSO fuel, fish, selection, random, i1, i2;
    Inventory::InventoryManager* inventory = nullptr;
    std::shared_ptr<loom::CaptureLogSink> logs = std::make_shared<loom::CaptureLogSink>();
};

TEST_F(UseItem, EachItemOpensItsMode) {
    struct Case {
        const ItemDataSO* item;
        const char* page;
    };
    // The two chests have the same item type, so what separates their pages is the isRandom flag
    // in the fetched details, true for CHEST_2 alone.
    const Case cases[] = {{&fuel, "RestoreFuel"},
                          {&fish, "ConsumableItem"},
                          {&selection, "SelectionChest"},
                          {&random, "RandomChest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Open(c.item, 2, [](int32_t) {});
        ASSERT_TRUE(IsOpen());
        ASSERT_TRUE(View()) << driver.Dump();
        EXPECT_EQ(Page(), c.page);
        // Each case starts without a popup, since IsOpen accepts a single entry.
        Close();
    }
    // No item at all: the set-up fails and the popup closes.
    ViewHelper::AddPopup(EViewLogicID::UseItemPopup, {}, false);
    ASSERT_TRUE(
        Pump([this] { return logs->Contains("UseItemPopupViewLogic.CreatePopup: SetupUseItemUI failed."); }));
    EXPECT_TRUE(Pump([this] { return !IsOpen(); }));
}

TEST_F(UseItem, ConsumableAmountStaysWithinOneToOwnedAndGoesToTheConfirmation) {
    std::vector<int32_t> confirmed;
    Open(&fish, 5, [&](int32_t n) { confirmed.push_back(n); });
    auto* group = View()->m_ConsumableItem;
    auto* slider = group->m_AmountSlider;
    EXPECT_EQ(slider->min(), 1);
    EXPECT_EQ(slider->max(), 5);
    Click(group->m_DecreaseAmountButton);
    EXPECT_EQ(slider->value(), 1);
    // Six presses from 1 would lead to 7; the slider has to stop at the 5 owned.
    for (int i = 0; i < 6; ++i) Click(group->m_IncreaseAmountButton);
    EXPECT_EQ(slider->value(), 5);
    Click(group->m_DecreaseAmountButton);
    Click(group->m_UseButton);
    // One press down from 5 gives 4. Comparing the whole list also shows that the callback ran
    // once.
    EXPECT_EQ(confirmed, std::vector<int32_t>{4});
    EXPECT_TRUE(Pump([this] { return !IsOpen(); }));
}

TEST_F(UseItem, ChestIsFetchedOncePerRunAndClaimedOnceWithThisOpeningsSelection) {
    Open(&selection, 3, [](int32_t) {});
    auto* chest = View()->m_ChestView;
    // The number to open steps within 1 to the owned amount.
    Click(chest->m_ChestOpenPanel->m_MinusButton);
    EXPECT_EQ(OpenAmount(), "1");
    // Three presses from 1 would give 4, so the last one has to be held at the 3 owned.
    for (int i = 0; i < 3; ++i) Click(chest->m_ChestOpenPanel->m_PlusButton);
    EXPECT_EQ(OpenAmount(), "3");
    Click(chest->m_ChestOpenPanel->m_MinButton);
    EXPECT_EQ(OpenAmount(), "1");
    Click(chest->m_ChestOpenPanel->m_MaxButton);
    EXPECT_EQ(OpenAmount(), "3");

    ASSERT_EQ(chest->m_ItemList->numChildren(), 2);
    // The second entry is I_2, the item the claim has to name.
    Click(chest->m_ItemList->GetChildAt(1));
    EXPECT_EQ(View()->m_IsSelected->selectedIndex(), 1);
    Click(chest->m_ConfirmButton);
    Click(chest->m_ConfirmButton);  // a double click claims once
    // The concrete class belongs to the "MailBox" package, which is why SetUp loads that one as
    // well.
    auto* display = dynamic_cast<MailBox::UI_RewardDisplay*>(View()->m_RewardDisplay);
    // Waits for the reward display and not for the request, because the rewards can be shown once
    // the answer is in.
    ASSERT_TRUE(Pump([&] { return display->visible(); }));
    auto claims = RequestsTo("POST", "/chest/claim");
    ASSERT_EQ(claims.size(), 1u);
    const Json body = Json::parse(claims[0].body);
    EXPECT_EQ(body.value("chest_id", ""), "CHEST_1");
    // The maximum button had left the number at 3, and that is what goes out as the number of
    // chests.
    EXPECT_EQ(body.value("opened_chests", 0), 3);
    EXPECT_EQ(body.value("selected_item_id", ""), "I_2");
    EXPECT_EQ(display->m_RewardItemList->numChildren(), 1)
        << "a reward without a number in its id is left out";
    EXPECT_TRUE(logs->Contains("Unable to get item object from ID: I_x"));
    Click(display->m_ConfirmButton);
    ASSERT_TRUE(Pump([this] { return !IsOpen(); }));

    // Opened again: no second fetch, and no selection carried over.
    Open(&selection, 1, [](int32_t) {});
    EXPECT_EQ(RequestsTo("GET", "/chest/CHEST_1").size(), 1u);
    Click(View()->m_ChestView->m_ConfirmButton);
    ASSERT_TRUE(Pump([this] { return RequestsTo("POST", "/chest/claim").size() == 2; }));
    // Null and an empty string both count as no selection, but the key has to be sent, as at()
    // throws without it. Null is tested first because value() with a text default throws on a
    // null.
    EXPECT_TRUE(
        Json::parse(RequestsTo("POST", "/chest/claim")[1].body).at("selected_item_id").is_null() ||
        Json::parse(RequestsTo("POST", "/chest/claim")[1].body).value("selected_item_id", "x").empty());
}

TEST_F(UseItem, ADroppedClaimRereadsTheItemsAndLeavesThePopupUsable) {
    Open(&random, 2, [](int32_t) {});
    auto* chest = View()->m_ChestView;
    Click(chest->m_ItemList->GetChildAt(0));
    // The selection is read from the view logic, since a click that is ignored need not show in
    // the view.
    auto* logic = dynamic_cast<InventoryUI::UseItemPopupViewLogic*>(
        UIService::viewManager()->GetViewLogic(EViewLogicID::UseItemPopup));
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->selectedItemID(), "") << "a random chest takes no selection";
    // Has to be in place before the confirm click, so that the claim it sends is the one that
    // fails.
    FailPath("/chest/claim", 500, R"({"statusCode":500,"message":"boom"})");
    const size_t reads = RequestsTo("GET", "/game/inventory/").size();
    Click(chest->m_ConfirmButton);
    // The confirm button becoming touchable again marks the end of the failed claim; without that
    // the retry below could not be made.
    ASSERT_TRUE(Pump([&] { return chest->m_ConfirmButton->touchable(); }));
    EXPECT_FALSE(View()->m_Loading->visible());
    EXPECT_GT(RequestsTo("GET", "/game/inventory/").size(), reads);
    EXPECT_TRUE(Pump([this] { return PopupOpen(); })) << "the error popup";
    // The error popup is closed first, then the same chest popup is used again without being
    // reopened.
    ClosePopup();
    ClearFailures();
    Click(chest->m_ConfirmButton);
    auto* display = dynamic_cast<MailBox::UI_RewardDisplay*>(View()->m_RewardDisplay);
    EXPECT_TRUE(Pump([&] { return display->visible(); }));
    // The failed claim is counted as well, so the retry sent a single request.
    EXPECT_EQ(RequestsTo("POST", "/chest/claim").size(), 2u);
}

// The cats' data and skill are reached through content references.
struct HeroAssets final : loom::AssetResolver {
    Agents::CharacterData data;
    Agents::CharacterSkillData skillData;
    Weapons::GearSkillSO skill;
    void* Resolve(std::type_index type, std::string_view key) override {
        // The key and the requested pointer type must both match, so a right key asked for under
        // another type gives null.
        if (key == "data" && type == std::type_index(typeid(Agents::CharacterData*))) return &data;
        if (key == "skillData" && type == std::type_index(typeid(Agents::CharacterDataComponent*)))
            return static_cast<Agents::CharacterDataComponent*>(&skillData);
        if (key == "skill" && type == std::type_index(typeid(GearSkillSO*)))
            return static_cast<GearSkillSO*>(&skill);
        return nullptr;
    }
};

TEST_F(UseItem, ChestHeroesAndWeaponsShowBadgesAndAHeroItsLevelOneStatsAndSkill) {
    ItemDataSO heroes;
    Define(heroes, "CHEST_3", EItemType::CommonReward);
    DataManager::Instance()->_localItems.push_back(&heroes);
    auto* agents = loom::GameObject::Create("Agents")->AddComponent<AgentDataManager>();
    CatCharacterSO cat5, cat6;
    // The numbers match those in the reward ids: 5 for "C_5", 6 for "C_6" and 11001 for "G_11001".
    cat5.id = 5;
    cat5._attributes = {EAttribute::Strength};
    cat5._characterData = loom::AssetRef<Agents::CharacterData>("data");
    cat6.id = 6;
    // Two attributes mean two badges. This hero is given no character data, so it has no skill to
    // show.
    cat6._attributes = {EAttribute::Tech, EAttribute::Occult};
    Weapons::BaseWeaponSO staff;
    staff.baseWeaponID = 11001;
    // Occult at 30 is above Tech at 20, and the weapon's badges are expected in that order.
    staff._gearStats.TechAttack = 20;
    staff._gearStats.OccultAttack = 30;
    agents->_localCatCharacterSOList = {&cat5, &cat6};
    agents->_localBaseWeaponSOList = {&staff};
    HeroAssets assets;
    // The references form a chain: the first hero names "data", that names "skillData", and that
    // names "skill". The resolver answers each of these steps.
    assets.skillData.CharacterSkillSO = loom::AssetRef<GearSkillSO>("skill");
    assets.data._characterDataComponents = {loom::AssetRef<Agents::CharacterDataComponent>("skillData")};
    assets.skill._localizedName = "Pounce";
    assets.skill._localizedDescription = "Leaps ahead.";
    // Puts the former resolver back and clears the fetch hook when the test ends, even if an
    // assertion leaves it early. It is declared after the assets and so destroyed before them, and
    // made before the switch below, so that it remembers the former resolver.
    struct Installed {
        loom::AssetResolver* before = loom::AssetResolver::Current();
        ~Installed() {
            loom::AssetResolver::SetCurrent(before);
            AgentDataManager::fetchAllCharacterBaseData = nullptr;
        }
    } installed;
    loom::AssetResolver::SetCurrent(&assets);
    // The base data comes from the backend's character list, as in the game.
    auto record = [](const char* id, const char* vitality) {
        // The values are sent as text although their type says number, which lets one record carry
        // a Vitality that is no number.
        Json attributes = Json::object();
        for (auto [name, value] : {std::pair{"Strength", "12"},
                                   {"Tech", "5"},
                                   {"Occult", "5"},
                                   {"Agility", "7"},
                                   {"Vitality", vitality},
                                   {"Resilience", "4"}})
            attributes[name] = {{"key", name}, {"type", "number"}, {"value", value}};
        return Json{{"id", id}, {"attributes", attributes}};
    };
    // The fixture's handler is copied first, because the new one replaces it and passes on to it
    // whatever is not the character list.
    auto chests = extraRoutes;
    extraRoutes = [record, chests](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/character/data") return chests(req, res);
        res.set_content(Json::array({record("C_5", "10"), record("C_6", "ten")}).dump(), "application/json");
        return true;
    };
    // Sets the source the fetch below reads from, so it has to come first.
    APIs::InstallCharacterBaseDataSource();
    // Fetched before the popup opens, so the base data is there when a hero is clicked.
    auto fetch = agents->FetchAllCharacterBaseDataFromBackendAsync();
    ASSERT_TRUE(Pump([&] { return fetch.IsCompleted(); }));
    ASSERT_NE(agents->GetCharacterBaseData("C_5"), nullptr);

    Open(&heroes, 1, [](int32_t) {});
    auto* chest = View()->m_ChestView;
    ASSERT_EQ(chest->m_ItemList->numChildren(), 3);
    EXPECT_EQ(View()->m_chestItemType->selectedIndex(), 1);
    struct Badges {
        int entry;
        const char* type;
        std::vector<std::string> pages;
    };
    // The list follows the order of the rewards in the chest: two heroes, then the weapon.
    for (const Badges& b : {Badges{0, "Character", {"Strength"}}, Badges{1, "Character", {"Tech", "Occult"}},
                            Badges{2, "Weapon", {"Occult", "Tech"}}}) {
        SCOPED_TRACE(b.entry);
        auto* entry = dynamic_cast<UseItemPopup::UI_ChestItemIcon*>(chest->m_ItemList->GetChildAt(b.entry));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->m_Type->selectedPage(), b.type);
        EXPECT_EQ(entry->m_Level->text(), "1");
        // Collects the visible badges in order, so a missing, an extra or a swapped badge makes
        // the comparison fail.
        std::vector<std::string> shown;
        for (auto* badge : {entry->m_Attribute1, entry->m_Attribute2})
            if (badge->visible()) shown.push_back(badge->m_Attribute->selectedPage());
        EXPECT_EQ(shown, b.pages);
    }

    auto* panel = chest->m_CharacterInfo;
    auto* detail =
        dynamic_cast<UseItemPopup::UI_CharacterStatDetail*>(panel->m_CharacterStatPanel->GetChildAt(0));
    ASSERT_TRUE(detail);
    // A base value that is not a whole number leaves the block as it was.
    Click(chest->m_ItemList->GetChildAt(1));
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(detail->m_PowerText->text(), "");
    EXPECT_TRUE(logs->Contains("C_6 has no whole Vitality value: 'ten'"));

    Click(chest->m_ItemList->GetChildAt(0));
    // The arguments repeat the record of C_5 in its order, with 10 as Vitality. The expected texts
    // come from the same stat class, so the test covers which value lands in which label and not
    // the formulas.
    const Agents::CatCharacterStat stat(12, 5, 5, 7, 10, 4);
    EXPECT_EQ(detail->m_PowerText->text(),
              loom::Format("{0}", stat.GetTotalAttackStat() + stat.GetTotalDefenceStat()));
    // Keyed by the label's name, so the order in the list does not matter, but a missing or an
    // additional label does.
    std::map<std::string, std::string> shown;
    for (int i = 0; i < detail->m_BaseStatList->numChildren(); ++i) {
        auto* label =
            dynamic_cast<UseItemPopup::UI_StatLabelWithValue*>(detail->m_BaseStatList->GetChildAt(i));
        shown[label->name()] = label->m_value->text();
    }
    EXPECT_EQ(shown,
              (std::map<std::string, std::string>{{"health", std::to_string(stat.MaxHP())},
                                                  {"energy", std::to_string(stat.GetStamina())},
                                                  {"movement", loom::Format("{0}", stat.MovementSpeed())},
                                                  {"negation", loom::Format("{0}", stat.GetNegation())}}));
    // The panel shows whole numbers here; the cast cuts off a fraction before the comparison.
    EXPECT_EQ(detail->m_StrengthAttack->text(),
              std::to_string(int(stat.GetAttackStat(EAttribute::Strength))));
    EXPECT_EQ(detail->m_TechDefense->text(), std::to_string(int(stat.GetDefenceStat(EAttribute::Tech))));
    auto* skill = detail->m_SkillPanel;
    EXPECT_EQ(skill->m_SkillName->text(), "Pounce");
    EXPECT_EQ(skill->m_SkillDescription->text(), "Leaps ahead.");
    EXPECT_EQ(skill->m_SkillLevel->text(), "Lv. 1");
    // The colour channels do not go below 0, so a sum of 0 means that the name is black.
    EXPECT_EQ(skill->m_SkillName->color().r + skill->m_SkillName->color().g + skill->m_SkillName->color().b,
              0.0f);

    // The next hero without usable data shows none of the previous one's.
    Click(chest->m_ItemList->GetChildAt(1));
    EXPECT_EQ(detail->m_PowerText->text(), "");
    for (int i = 0; i < detail->m_BaseStatList->numChildren(); ++i) {
        auto* label =
            dynamic_cast<UseItemPopup::UI_StatLabelWithValue*>(detail->m_BaseStatList->GetChildAt(i));
        EXPECT_EQ(label->m_value->text(), "") << label->name();
    }
    EXPECT_EQ(skill->m_SkillName->text(), "");

    // Closes the popup while the heroes, the weapon and the assets, which are locals of this test,
    // still exist.
    Close();
}

}  // namespace
}  // namespace Quillmoor::testing
