// The home's economy screens through the executable's boot, in process with
// a stored access token and a loopback backend that answers with the
// backend's answer documents (backend/answers): a returning player shops,
// draws with a ticket, reads achievements, claims a mail, reads the news,
// refills energy and feeds the companion; a new player checks in on day 1
// and makes the first draw; with the backend switched off the same screens
// open and show their absent answers. The consistency test: every id that
// an answer document, a code constant or the content names resolves to
// exactly one shipped definition.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/HomeEconomy.h"
#include "app/tests/PhoneBootTest.h"
#include "app/tests/ShippedIds.h"
#include "backend/client/API.h"
#include "backend/facade/APIMap.h"
#include "backend/facade/APIShop.h"
#include "backend/player/PlayerProfile.h"
#include "backend/player/UserRuntimeData.h"
#include "backend/records/APICharacterData.h"
#include "backend/records/AchievementGachaMailRecords.h"
#include "backend/records/EnergyRestoreRecords.h"
#include "backend/records/RewardRecords.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/GachaStation.h"
#include "generated/ui/HomeSpace.h"
#include "generated/ui/Shop.h"
#include "generated/ui/UseItemPopup.h"
#include "home/scene/HomeSpaceManager.h"
#include "inventory/InventoryManager.h"
#include "onboarding/tutorial/TutorialLoadout.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "shop/gacha/GachaStationLogic.h"
#include "shop/store/IAPCredit.h"
#include "shop/store/ShopLogic.h"
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"
#include "weapons/data/BaseWeaponSO.h"

namespace {

using Quillmoor::Json;
using Quillmoor::APIs::API;
namespace fs = std::filesystem;

// The root comes from a build definition, so the documents are found from any working directory.
// Below it are one folder per kind of player, "new" and "returning", and the fixture's `player`
// picks between them.
const fs::path kAnswers = fs::path(QUILLMOOR_SOURCE_DIR) / "backend" / "answers";

// A file that cannot be opened gives nullopt rather than an empty string. Serve relies on that to
// tell a request without a document from one whose document is empty; callers that dereference the
// result at once need the file to exist.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A request's document: its path without the leading "/", "/" as "_".
std::string DocumentName(std::string path) {
    // Only the separators change, so "/gacha/draw/first/confirm" becomes
    // "gacha_draw_first_confirm" and the hyphens of an id stay. The HTTP method is not part of the
    // name: a GET and a POST on one path read the same document.
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    for (char& c : path)
        if (c == '/') c = '_';
    return path;
}

// Plays the backend and drives the client in one fixture. Serve answers from the documents of
// `player` and remembers what POST answers changed, so a later fetch agrees with what the client
// was told. The helpers below it boot, walk between scenes and wait by running frames. Set
// `player` and `change` before the boot, because the first fetches already use them.
class EconomyBoot : public Quillmoor::test::PhoneBootTest {
protected:
    void SetUp() override { StartDevice("quillmoor-economy-boot"); }
    void TearDown() override {
        // The subscriptions capture `this`, so they end before the base class takes the boot down.
        // The hub is null when a boot failed, and then there is nothing to unsubscribe.
        if (hub_) hub_->Unsubscribe(tokens_);
        PhoneBootTest::TearDown();
    }

    // Picks the body in a fixed order: the parts of the kept inventory, then a kept document for a
    // GET, then the file on disk. The lock is held for the whole answer, so KeepState, Kept and
    // KeepStocks run under it and must not take it again; the mutex is not recursive.
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        const std::string request = req.method + " " + req.path;
        std::lock_guard lock(requestsMutex_);
        std::optional<std::string> body;
        // One document holds the whole inventory; a fetch gets the parts it
        // names, with the stocks the answers so far have changed, as the
        // backend keeps them.
        const std::string inventory = "/game/inventory/";
        // rfind with position 0 is a prefix test. What follows the prefix is the comma-separated
        // list of parts, so "/game/inventory/a,b" asks InventoryParts for "a,b".
        if (req.method == "GET" && req.path.rfind(inventory, 0) == 0) {
            if (stock_.is_null()) stock_ = Json::parse(*ReadFile(kAnswers / player / "game_inventory.json"));
            body = InventoryParts(stock_, req.path.substr(inventory.size()));
        } else if (auto kept = kept_.find(DocumentName(req.path));
                   kept != kept_.end() && req.method == "GET") {
            // A copy is served as text. What `change` adds to a GET answer therefore never reaches
            // the kept document and does not pile up over repeated fetches.
            body = kept->second.dump();
        } else {
            body = ReadFile(kAnswers / player / (DocumentName(req.path) + ".json"));
        }
        if (body && (change || req.method == "POST")) {
            // The stored answer carries a fixed day, which the client would not count as today's.
            // Its count is moved under the current day; GET answers keep their stored days, which
            // is how an old refill stays uncounted.
            Json document = Json::parse(*body);
            // The day's refills are kept by the backend's own UTC day.
            if (req.method == "POST" && document.is_object() && document.contains("energyRestoreRecord")) {
                Json today = Json::object();
                for (const auto& [day, count] : document["energyRestoreRecord"].items())
                    today[Today()] = count;
                document["energyRestoreRecord"] = today;
            }
            // Runs after the day is rewritten and before KeepState, so on a POST the altered
            // answer is also the one that is kept.
            if (change) change(DocumentName(req.path), document);
            body = document.dump();
        }
        if (body && req.method == "POST") KeepState(DocumentName(req.path), Json::parse(*body));
        // The request is counted before its answer leaves. A test that sees Sent reach 1 cannot
        // assume that the client has applied the answer, which is why such waits also look at a
        // panel, a loading cover or the profile.
        requests_.push_back(request);
        if (body) {
            res.set_content(*body, "application/json");
        } else if (req.path.starts_with("/friends")) {
            // The friend lists are the chat service's, not the backend's share.
            Reply(res, Json::array());
        } else {
            // A request without a document still gets an empty object, so the client goes on. The
            // name is only noted here, and failed waits print the list through Unanswered.
            unanswered_.insert(request);
            Reply(res, Json::object());
        }
    }
    // Day, month and four-digit year in UTC, ten characters plus the terminator in a buffer of 16.
    // gmtime_r fills a local struct instead of the shared one that gmtime returns.
    static std::string Today() {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[16];
        std::strftime(text, sizeof text, "%d/%m/%Y", &utc);
        return text;
    }
    // What an answer changed, as the backend keeps it for the next reads:
    // the resource stocks, the day's check-in, the first draw.
    void KeepState(const std::string& name, const Json& answer) {
        // Some answers are arrays, such as that of a mail claim. They name no stocks or profile at
        // the top level and leave the kept state as it was.
        if (!answer.is_object()) return;
        if (name.starts_with("check-in-reward_check-in_")) {
            const std::string id = name.substr(std::string("check-in-reward_check-in_").size());
            // The reference stays valid although the Kept call below may add another entry,
            // because inserting into a std::map does not move its elements.
            Json& profile = Kept("profile_game");
            profile["details"]["checkInProgress"][id] = {{"checkInCount", answer["check_in_count"]},
                                                         {"lastCheckInTS", answer["last_check_in_ts"]},
                                                         {"totalCheckInCount", 7}};
            // The client reads this flag the next time it fetches the table. Without it a second
            // visit to the home screen would be told that the day is still open.
            Kept("check-in-reward_" + id)["claimed_today"] = true;
        } else if (name == "gacha_draw_first_confirm" && answer.contains("user")) {
            // The whole profile is replaced, not merged: check-in progress kept earlier survives
            // only if the answer's user carries it.
            Kept("profile_game") = answer["user"];
        }
        // Runs for every object answer, whatever its name, since draws, purchases and refills can
        // all report new stocks.
        KeepStocks(answer);
    }
    // Loads the player's document on first use and hands out the kept copy itself, so writing
    // through the reference changes what the next GET receives. The document must exist for the
    // current player, as the read is dereferenced unchecked.
    Json& Kept(const std::string& name) {
        auto it = kept_.find(name);
        if (it == kept_.end())
            it = kept_.emplace(name, Json::parse(*ReadFile(kAnswers / player / (name + ".json")))).first;
        return it->second;
    }
    // The resource stocks an answer names replace the kept ones.
    void KeepStocks(const Json& answer) {
        if (stock_.is_null()) stock_ = Json::parse(*ReadFile(kAnswers / player / "game_inventory.json"));
        // Answers spell the key in two ways, and both land under the inventory document's own
        // spelling. The replacement goes by kind: an answer that names one kind swaps that kind's
        // whole item list and leaves the other kinds alone, so an item missing from a named kind
        // is gone.
        for (const char* key : {"resource_inventories", "resourceInventories"})
            if (answer.contains(key) && answer[key].is_object())
                for (const auto& [kind, items] : answer[key].items())
                    stock_["resource_inventories"][kind] = items;
    }
    // Cuts the inventory down to the requested top-level keys. Keys ending in "_updated_at" are
    // sent whether asked for or not, and a requested key that the document lacks is left out
    // rather than sent as null.
    static std::string InventoryParts(const Json& all, const std::string& words) {
        std::set<std::string> wanted;
        std::stringstream list(words);
        for (std::string word; std::getline(list, word, ',');) {
            wanted.insert(word);
            // The request word and the document key differ for this part, so the word "building"
            // also selects "building_inventories".
            if (word == "building") wanted.insert("building_inventories");
        }
        Json parts = Json::object();
        for (const auto& [key, value] : all.items())
            if (wanted.count(key) || key.ends_with("_updated_at")) parts[key] = value;
        return parts.dump();
    }
    // Matches the method and the full path exactly, so "POST /gacha/draw" does not count "POST
    // /gacha/draw/first". It takes the lock because Serve fills the list while it answers.
    size_t Sent(const std::string& request) {
        std::lock_guard lock(requestsMutex_);
        return std::count(requests_.begin(), requests_.end(), request);
    }
    std::string Unanswered() {
        std::lock_guard lock(requestsMutex_);
        std::string out;
        for (const auto& r : unanswered_) out += r + "\n";
        return out;
    }

    // Boots as the executable does and walks from the hub into the home
    // space, leaving the pack the hub offers at once (`offer`: its price).
    void EnterHomeSpace(const std::string& offer = "US$1.99") {
        // A failed ASSERT inside a helper returns from that helper only. The wrapper makes the
        // caller stop too, instead of walking on from a scene that was never reached.
        ASSERT_NO_FATAL_FAILURE(EnterHub());
        ASSERT_NO_FATAL_FAILURE(DismissPackOffer(offer));
        ASSERT_NO_FATAL_FAILURE(WalkHome());
    }
    void WalkHome() {
        hub_->Publish(Quillmoor::ConnectHomeSpaceEvent{{}});
        // An active scene is not enough: its manager must have started and its view must exist
        // before a tap can land. Each lookup may be null on early frames, which just means waiting
        // for another one.
        ASSERT_TRUE(Pump([&] {
            if (!Active("HomeScene")) return false;
            auto* object = engine.scenes().GetActiveScene()->FindByName("HomeSpaceManager");
            auto* manager = object ? object->GetComponent<Quillmoor::Home::HomeSpaceManager>() : nullptr;
            return manager && manager->isStarted() && driver.Exists("HomeSpaceView_Mobile");
        })) << Unanswered();
        engine.RunFrames(5);
    }
    // Boots as the executable does into the hub, whose start fetches the
    // player's data and the check-in table and opens the home screen.
    void EnterHub() {
        hub_ = Boot();
        ASSERT_NE(hub_, nullptr);
        // Subscribed before any frame is pumped here, so the login's event is caught. The flag is
        // never reset, so it marks the first arrival only; later walks check the active scene
        // instead.
        tokens_.push_back(hub_->Subscribe<Quillmoor::ConnectSocialHubEvent>([this] { loggedIn_ = true; }));
        tokens_.push_back(hub_->Subscribe<Quillmoor::GenericPopupStartLogEvent>(
            [this](const Quillmoor::GenericPopupStartLogEvent& e) {
                // Title and content are joined by "/" so that a test can compare the whole list of
                // popups, or require that it is empty.
                popups.push_back(e.Title + "/" + e.Content);
            }));
        ASSERT_TRUE(Pump([&] {
            return loggedIn_ && Active("SocialHubScene") && driver.Exists("HomeSpaceView_Mobile");
        })) << Unanswered();
    }
    // The home screen offers a pack as it opens; `price` is its test-store price.
    void DismissPackOffer(const std::string& price) {
        const std::string offer = "HomeSpaceView_Mobile/StarterPack";
        // The offer appears some frames after the view, so it is waited for rather than expected
        // at once. The offer hangs below the home view; a test that skips this step leaves it over
        // the buttons it wants to tap.
        ASSERT_TRUE(Pump([&] { return driver.Exists(offer) && driver.IsShown(offer); })) << driver.Dump();
        EXPECT_EQ(driver.Text(offer + "/BuyButton/title"), price);
        ASSERT_TRUE(driver.Click(offer + "/BackButton"));
        // Removed and merely hidden both count as dismissed, unlike Closed, which needs the object
        // to be gone.
        ASSERT_TRUE(Pump([&] { return !driver.Exists(offer) || !driver.IsShown(offer); })) << driver.Dump();
    }
    bool Active(const char* name) {
        auto* scene = engine.scenes().GetActiveScene();
        return scene && scene->name() == name;
    }
    // Runs frames until `path` is shown and nothing loads under `loading`.
    bool Opened(const std::string& path, const std::string& loading = {}) {
        // Without `loading` this is true as soon as the view shows, even if its content is still
        // being fetched. Pass the name of the loading cover, relative to `path`, before reading
        // anything that an answer fills in.
        return Pump([&] {
            if (!driver.Exists(path) || !driver.IsShown(path)) return false;
            return loading.empty() || !driver.IsShown(path + "/" + loading);
        });
    }
    // Waits until the view no longer exists. Pointers and references into the view must not be
    // used after this succeeds.
    bool Closed(const std::string& path) {
        return Pump([&] { return !driver.Exists(path); });
    }
    // A tap on a pooled list entry, which the driver finds by the name given here.
    bool ClickEntry(loom::ui::UIObject* entry, const std::string& listPath, const std::string& button) {
        if (!entry) return false;
        // Entries of such a list have no lasting name to address them by. The new name stays after
        // the tap, so a second call on the same list could leave two entries called "tapped".
        entry->SetName("tapped");
        return driver.Click(listPath + "/tapped/" + button);
    }

    static Quillmoor::Inventory::InventoryManager& Inventory() {
        return *Quillmoor::Inventory::InventoryManager::Instance();
    }
    // A missing stack reads as 0, the same as an empty one. To prove that an id was never stored,
    // use Find and compare with null.
    static int Amount(const Quillmoor::Inventory::ResourceDictionary& stock, const std::string& id) {
        const auto* stack = stock.Find(id);
        return stack ? stack->Amount() : 0;
    }
    // Ask again on each frame of a wait instead of holding the reference, since an answer may put
    // a new profile in place.
    static const Quillmoor::APIProfile& Profile() {
        return *Quillmoor::UserRuntimeData::Instance->playerProfile.Profile();
    }

    // Names the folder under kAnswers. It must be set before the boot: stock_ and kept_ are loaded
    // from it once and are not reloaded when it changes.
    std::string player = "returning";
    // Changes a served document (by its name) before it is answered.
    std::function<void(const std::string& name, Json& document)> change;
    // Collects from the hub's boot onward. The test with the backend off clears it before each
    // screen so that the list holds only that screen's popups.
    std::vector<std::string> popups;
    loom::ui::UIDriver driver{loom::ui::UIRoot::inst()};
    Quillmoor::IMessageHub* hub_ = nullptr;
    Quillmoor::TokenList tokens_;
    bool loggedIn_ = false;

private:
    // Guards the four fields below, which Serve changes while the test body asks for counts.
    // `player` and `change` are outside it, and the tests set them before the boot.
    std::mutex requestsMutex_;
    // Null until the first inventory fetch or the first object answer to a POST, then the player's
    // full inventory with later changes applied.
    Json stock_;
    // Holds only documents that an answer has changed, by document name. Everything else is read
    // from disk for each request.
    std::map<std::string, Json> kept_;
    std::vector<std::string> requests_;
    std::set<std::string> unanswered_;
};

// Both prefixes end in "/" and are plain character pointers, so each use wraps them in std::string
// before a literal is appended; two pointers cannot be added.
constexpr const char* kBar = "HomeSpaceView_Mobile/TopBar/";
constexpr const char* kMenu = "HomeSpaceView_Mobile/HomeMenuPanel/HomeMenuButtonList/";

TEST_F(EconomyBoot, TheBootPlacesBothItemManagersWithTheShippedItemTemplateAndFoodTable) {
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace());
    // Kept to compare after the scene change: the same address proves that the manager lived on
    // and was not built anew.
    auto* items = Quillmoor::DataManager::Instance();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->_addressablesDataManagerAssetReference, Quillmoor::App::kItemTemplateKey);
    ASSERT_NE(items->GetAddressablesDataManager(), nullptr) << "the home space loaded the item template";
    ASSERT_NE(Quillmoor::Inventory::InventoryManager::Instance(), nullptr);
    std::vector<std::string> foods;
    // The table is compared as an ordered list of "chain id, item id" pairs, so a changed order
    // fails as well as a changed pairing.
    for (const auto& row : Inventory().onChainIdItemReferences)
        foods.push_back(row.OnChainId + " " + row.ReferenceItem->ItemID());
    EXPECT_EQ(foods, (std::vector<std::string>{"1001 BUN_001", "1002 BUN_002", "1003 BUN_003"}));
    // The returning player's stocks reached the manager.
    EXPECT_EQ(Amount(Inventory().FishyResourceItems(), "FISHY_001"), 5);
    EXPECT_EQ(Amount(Inventory().UtilitiesResourceItems(), "FUEL_001"), 3);
    EXPECT_EQ(Amount(Inventory().EssenceResourceItems(), "ESSENCE_Fire"), 3);
    EXPECT_EQ(Amount(Inventory().FragmentResourceItems(), "FRAGMENT_Mirel"), 12);
    EXPECT_EQ(Inventory().OnChainItems().size(), 3u);
    // Both outlive the scene changes.
    hub_->Publish(Quillmoor::ConnectSocialHubEvent{{}});
    ASSERT_TRUE(Pump([&] { return Active("SocialHubScene"); }));
    EXPECT_EQ(Quillmoor::DataManager::Instance(), items);
    EXPECT_NE(Quillmoor::Inventory::InventoryManager::Instance(), nullptr);
}

// One long session on purpose: each screen starts from the balances that the one before it left.
// Moving a block changes the numbers that later blocks expect, except where amounts are read first
// and compared by difference.
TEST_F(EconomyBoot, AReturningPlayerShopsDrawsReadsAchievementsClaimsMailAndReadsTheNews) {
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace());

    // Both packs in the top bar (the one new to this player was offered in the hub).
    EXPECT_EQ(driver.Get<loom::ui::UIList>(std::string(kBar) + "IAPPackList")->numChildren(), 2)
        << driver.Dump();

    // The shop: the test store's prices, the daily shop from the backend.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "ShopButton"));
    ASSERT_TRUE(Opened("ShopView", "Loading")) << driver.Dump();
    // The reference belongs to the open view and ends with it; nothing below the closing of the
    // shop may touch `shop`, `gamma` or `daily`.
    auto& shop = *driver.Get<Quillmoor::Shop::UI_ShopView>("ShopView");
    // Expected prices are read from the shipped catalog, so a price change there needs no change
    // here. The list is in product order: entry 0 is checked against the product ending in
    // "item1", entry 7 against "item8".
    const Json catalog =
        Json::parse(*ReadFile(fs::path(QUILLMOOR_SOURCE_DIR) / "content/Resources/IAPProductCatalog.json"));
    auto* gamma = shop.m_SableGammaPanel->m_SmallShopItemList;
    ASSERT_EQ(gamma->numChildren(), 8);
    for (int i = 0; i < 8; ++i) {
        auto* item = dynamic_cast<Quillmoor::Shop::UI_SmallShopItem*>(gamma->GetChildAt(i));
        const std::string id = "com.brannock.quillmoor.iap.sable.gamma.item" + std::to_string(i + 1);
        EXPECT_EQ(item->m_BuyButton->title(), catalog["localPrices"][id].get<std::string>()) << id;
    }
    EXPECT_EQ(shop.m_NewPlayerDiscountPanel->m_NewPlayerDiscount1->m_BuyButton->title(), "US$0.99");
    EXPECT_EQ(shop.m_NewPlayerDiscountPanel->m_NewPlayerDiscount2->m_BuyButton->title(), "US$4.99");
    EXPECT_EQ(shop.m_DaliyShopPanel->m_DailyShopItemList->numChildren(), 4)
        << "the free shop's item, then the paid";
    // Entry 0 is the free shop's item, so index 1 is the first one with a price to pay.
    auto* daily = dynamic_cast<Quillmoor::Shop::UI_DailyShopItem*>(
        shop.m_DaliyShopPanel->m_DailyShopItemList->GetChildAt(1));
    EXPECT_EQ(daily->m_BuyButton->title(), "60");
    ASSERT_TRUE(driver.Click("ShopView/SideButtonList/Daily"));
    ASSERT_TRUE(ClickEntry(daily, "ShopView/DaliyShopPanel/DailyShopItemList", "BuyButton"));
    ASSERT_TRUE(Pump([&] { return shop.m_Popup_Result->visible(); }));
    EXPECT_EQ(Profile().nPhoton, 1140);
    EXPECT_EQ(Amount(Inventory().FruitResourceItems(), "FRUIT_002"), 3) << "the bought fruit";
    ASSERT_TRUE(driver.Click("ShopView/Popup_Result"));
    EXPECT_FALSE(shop.m_Popup_Result->visible());
    // A premium pack through the local test store and the credit.
    ASSERT_TRUE(driver.Click("ShopView/SideButtonList/SableGamma"));
    ASSERT_TRUE(ClickEntry(gamma->GetChildAt(0), "ShopView/SableGammaPanel/SmallShopItemList", "BuyButton"));
    // Both sides are needed: the panel shows that the client finished, and the count shows that
    // the credit was asked for once. A second credit request would keep the condition from
    // holding.
    ASSERT_TRUE(
        Pump([&] { return shop.m_PurchaseResultPanel->visible() && Sent("POST /iap/purchase") == 1; }));
    // The tap-anywhere area over the result draws nothing that hides what was bought.
    auto* tapArea = shop.m_PurchaseResultPanel->m_ContinueButton;
    ASSERT_NE(tapArea, nullptr);
    for (int i = 0; i < tapArea->numChildren(); ++i) {
        // A child that is not a graph gives a null cast and fails as well, because text or an
        // image there would cover the result just as a filled shape would.
        auto* drawn = dynamic_cast<loom::ui::UIGraph*>(tapArea->GetChildAt(i));
        EXPECT_TRUE(drawn && drawn->fillColor.a == 0.0f)
            << tapArea->GetChildAt(i)->name() << " covers the result";
    }
    // The button takes taps only after a while, and a loading cover may still lie above it. A tap
    // before both conditions hold would not close the panel.
    ASSERT_TRUE(Pump([&] {
        return shop.m_PurchaseResultPanel->m_ContinueButton->touchable() &&
               !driver.IsShown("ShopView/Loading");
    }));
    ASSERT_TRUE(driver.Click("ShopView/PurchaseResultPanel/ContinueButton"));
    ASSERT_TRUE(driver.Click("ShopView/BackButton"));
    ASSERT_TRUE(Closed("ShopView"));

    // The gacha station: a draw paid with a ticket lowers the ticket count.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "Gacha/TouchAreaButton"));
    ASSERT_TRUE(Opened("GachaStationView", "Loading")) << driver.Dump();
    auto& gacha = *driver.Get<Quillmoor::GachaStation::UI_GachaStationView>("GachaStationView");
    // The selector has index 0 for ordinary draws and 1 while the free first draw is open, as the
    // new player's test sees it.
    EXPECT_EQ(gacha.m_DrawGacha->m_IsFirstDraw->selectedIndex(), 0) << "the first draw is made";
    EXPECT_EQ(gacha.m_DrawGacha->m_FishTicketBalance->m_balance->text(), "5");
    EXPECT_EQ(gacha.m_DrawGacha->m_DrawButton_Single->m_currency->selectedPage(), "ticket");
    // The pages run from DrawGacha to FeedCat to SingleGachaResult to GachaResult. The middle two
    // are waited for, because the answer and the animation take frames; the last follows the tap
    // directly and is checked at once.
    ASSERT_TRUE(driver.Click("GachaStationView/DrawGacha/DrawButton_Single"));
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "FeedCat"; })) << driver.Dump();
    ASSERT_TRUE(driver.Drag("GachaStationView/FeedCatComponent/Fish", loom::Vector2{320, -170}));
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "SingleGachaResult"; }));
    EXPECT_EQ(Sent("POST /gacha/draw"), 1u);
    ASSERT_TRUE(driver.Click("GachaStationView/GachaSingleResult"));
    ASSERT_EQ(driver.Page("GachaStationView", "Page"), "GachaResult");
    // Five tickets were shown before the draw and one was paid. The count comes from the
    // inventory, not from the label, so the answer's stocks must have reached the manager.
    EXPECT_EQ(Amount(Inventory().FishyResourceItems(), "FISHY_001"), 4)
        << "the answer's ticket count: one fewer";
    // Closed through the toggle that governs the view, which needs no button on the result page.
    Quillmoor::UIToggleMediator::ToggleOff(Quillmoor::EUIToggle::GachaStation);
    ASSERT_TRUE(Closed("GachaStationView"));

    // Achievements: three categories, each titled, with its stage.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "HomeMenuButton"));
    ASSERT_TRUE(driver.Click(std::string(kMenu) + "AchieveButton")) << driver.Dump();
    ASSERT_TRUE(Opened("AchievementView", "Loading")) << driver.Dump();
    struct Category {
        const char* side;
        const char* id;
        const char* title;
        const char* points;
    };
    // Rows are named by achievement id, so the side button "MOBS" leads to the path ending in
    // "ACH_MOBS_01". The number in the title is the stage: the two rows at stage 2 carry 20
    // points, the one at stage 1 carries 10.
    for (const Category& c : {Category{"MOBS", "ACH_MOBS_01", "Monster Hunter 2", "20"},
                              Category{"BATTLE", "ACH_BATTLE_01", "Battle Veteran 2", "20"},
                              Category{"COMMENDER", "ACH_COMMENDER_01", "Commender 1", "10"}}) {
        ASSERT_TRUE(driver.Click(std::string("AchievementView/SideButtonList/") + c.side));
        const std::string row = std::string("AchievementView/AchievementList/") + c.id;
        ASSERT_TRUE(driver.Exists(row)) << c.side << "\n" << driver.Dump();
        EXPECT_EQ(driver.Text(row + "/title"), c.title) << c.side;
        EXPECT_EQ(driver.Text(row + "/AchievementPointsText"), c.points) << c.side << ": the stage's points";
    }
    EXPECT_EQ(driver.Text("AchievementView/CompletedText"), "2/9");
    ASSERT_TRUE(driver.Click("AchievementView/BackButton"));
    ASSERT_TRUE(Closed("AchievementView"));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/HomeMenuPanel/CloseHomeMenuButton"));

    // Mail: claiming the supplies grows the fuel and the glass.
    const int fuel = Amount(Inventory().UtilitiesResourceItems(), "FUEL_001");
    const int glass = Amount(Inventory().CommonResourceItems(), "R_Glass");
    ASSERT_TRUE(driver.Click(std::string(kBar) + "MailButton"));
    ASSERT_TRUE(Opened("MailView", "Loading")) << driver.Dump();
    ASSERT_TRUE(driver.Click("MailView/ButtonList/mail-supplies-0601"));
    EXPECT_EQ(driver.Text("MailView/MailInfoPanel/title"), "Supplies for the road");
    EXPECT_TRUE(driver.Exists("MailView/MailInfoPanel/ItemList/FUEL_001"));
    ASSERT_TRUE(driver.Click("MailView/MailInfoPanel/ClaimButton"));
    // The count alone would be too early, as the request is recorded before the client has its
    // answer. The stocks are read only once the loading cover is gone too.
    ASSERT_TRUE(Pump([&] {
        return Sent("POST /mail/mail-supplies-0601/claim-rewards") == 1 &&
               !driver.IsShown("MailView/Loading");
    }));
    EXPECT_EQ(Amount(Inventory().UtilitiesResourceItems(), "FUEL_001"), fuel + 2);
    EXPECT_EQ(Amount(Inventory().CommonResourceItems(), "R_Glass"), glass + 10);
    ASSERT_TRUE(driver.Click("MailView/RewardDisplay/ConfirmButton"));
    ASSERT_TRUE(driver.Click("MailView/BackButton"));
    ASSERT_TRUE(Closed("MailView"));

    // News: the two posts.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "HomeMenuButton"));
    ASSERT_TRUE(driver.Click(std::string(kMenu) + "NotesButton"));
    ASSERT_TRUE(Opened("NewsView", "Loading")) << driver.Dump();
    EXPECT_EQ(driver.Get<loom::ui::UIList>("NewsView/NewsMenu")->numChildren(), 2);
    EXPECT_EQ(driver.Text("NewsView/NewsCell/title"), "The outpost opens its gates");
    ASSERT_TRUE(driver.Click("NewsView/BackButton"));
    ASSERT_TRUE(Closed("NewsView"));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/HomeMenuPanel/CloseHomeMenuButton"));
    // Covers the whole session: an error popup on any of the screens above would be listed here
    // with its text.
    EXPECT_TRUE(popups.empty()) << ::testing::PrintToString(popups);
}

TEST_F(EconomyBoot, AReturningPlayerBuysARefillUsesFuelAndFeedsTheCompanion) {
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace());
    EXPECT_EQ(Profile().energy, 0);

    // The fuel popup: a refill for premium currency, then one fuel cell.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "EnergyBalance/BuyButton"));
    ASSERT_TRUE(Opened("UseItemPopupView/RestoreFuelPanel")) << driver.Dump();
    auto& fuel =
        *driver.Get<Quillmoor::UseItemPopup::UI_RestoreFuelPanel>("UseItemPopupView/RestoreFuelPanel");
    // The panel is shown before its labels are filled, so a non-empty amount marks the point from
    // which they can be read.
    ASSERT_TRUE(Pump([&] { return !fuel.m_OwnedFuelAmount->text().empty(); })) << "the panel is set up";
    EXPECT_EQ(fuel.m_OwnedFuelAmount->text(), "3");
    EXPECT_EQ(fuel.m_PurchaseRemainCount->text(), "6") << "yesterday's refills do not count";
    EXPECT_EQ(fuel.m_BuyButton->m_Amount->text(), "50") << "the day's first price";
    ASSERT_TRUE(driver.Click("UseItemPopupView/RestoreFuelPanel/BuyButton"));
    // The energy goes from 0 to 60. The remaining count and the next price can change only because
    // Serve files the answer's refill under the current UTC day; under the stored day the count
    // would stay at 6.
    ASSERT_TRUE(Pump([&] { return Profile().energy == 60; })) << Unanswered();
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("UseItemPopupView/Loading"); }));
    EXPECT_EQ(Profile().nGammaFree, 450);
    EXPECT_EQ(fuel.m_PurchaseRemainCount->text(), "5");
    EXPECT_EQ(fuel.m_BuyButton->m_Amount->text(), "80") << "the second price";
    // One tap selects one cell, as the stock afterwards shows: 3 becomes 2, and the energy rises
    // by 60 to 120. Using fuel without this tap would have no amount chosen.
    ASSERT_TRUE(driver.Click("UseItemPopupView/RestoreFuelPanel/IncreaseAmountButton"));
    ASSERT_TRUE(driver.Click("UseItemPopupView/RestoreFuelPanel/UseFuelButton"));
    ASSERT_TRUE(Pump([&] { return Profile().energy == 120; })) << "+60";
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("UseItemPopupView/Loading"); }));
    EXPECT_EQ(Amount(Inventory().UtilitiesResourceItems(), "FUEL_001"), 2);
    EXPECT_EQ(fuel.m_OwnedFuelAmount->text(), "2");
    EXPECT_EQ(driver.Text(std::string(kBar) + "EnergyBalance/balance"), "120/120");
    ASSERT_TRUE(driver.Click("UseItemPopupView/RestoreFuelPanel/CloseButton"));
    ASSERT_TRUE(Closed("UseItemPopupView"));

    // The companion screen, opened by the incubator's toggle: the food slots
    // count the buns on chain and in the slots; a bun raises the level by the table.
    Quillmoor::UIToggleMediator::ToggleOn(Quillmoor::EUIToggle::SableBean);
    ASSERT_TRUE(Opened("SableBeansView")) << driver.Dump();
    std::vector<std::string> slots;
    // The fourth slot has no food and shows an empty text, not "0". The first three add up two
    // sources each: 4 + 1, 2 + 1 and 1 + 0.
    for (int i = 0; i < 4; ++i)
        slots.push_back(
            driver.Text("SableBeansView/FoodList/listButton/Slot" + std::to_string(i) + "/amount"));
    EXPECT_EQ(slots, (std::vector<std::string>{"5", "3", "1", ""}))
        << "on chain 4 + toolbar 1, 2 + backpack 1, 1";
    const auto* levels = Quillmoor::AgentDataManager::Instance()->SableBeanLevel();
    ASSERT_NE(levels, nullptr);
    // The levels are looked up in the game's own table for the experience before and after the
    // bun, 2150 and 2230. The check that they differ by one keeps the wait below meaningful: with
    // equal levels it would pass without any feeding.
    const int before = levels->GetSableBeanLevel(2150), after = levels->GetSableBeanLevel(2230);
    EXPECT_EQ(after, before + 1) << "the bun crosses a threshold of the table";
    EXPECT_EQ(driver.Text("SableBeansView/Level"), "Lv " + std::to_string(before));
    ASSERT_TRUE(driver.Click("SableBeansView/FoodList/listButton/Slot0"));
    ASSERT_TRUE(driver.Click("SableBeansView/FeedEvolveButton"));
    ASSERT_TRUE(Pump([&] { return driver.Text("SableBeansView/Level") == "Lv " + std::to_string(after); }));
    EXPECT_EQ(Sent("POST /game/feed_sablebean_test"), 1u);
    EXPECT_EQ(driver.Text("SableBeansView/FoodList/listButton/Slot0/amount"), "4");
    // The level label could move by other means; the stored experience shows that the answer's
    // value itself was taken over.
    EXPECT_EQ(Quillmoor::UserRuntimeData::Instance->playerProfile.SableBeanNFTs().front().details->exp, 2230);
    ASSERT_TRUE(driver.Click("SableBeansView/BackButton"));
    ASSERT_TRUE(Closed("SableBeansView"));
    EXPECT_TRUE(popups.empty()) << ::testing::PrintToString(popups);
}

TEST_F(EconomyBoot, ANewPlayerChecksInOnDayOneAndMakesTheFirstDraw) {
    player = "new";
    // Stops at the hub instead of going straight home, because this player's check-in panel comes
    // first and the pack offer can only be dismissed after it.
    ASSERT_NO_FATAL_FAILURE(EnterHub());
    // The check-in opens by itself on the home screen and claims day 1.
    ASSERT_TRUE(Pump([&] {
        return Sent("POST /check-in-reward/check-in/d7ac7cd1-2e17-4b23-8093-7fe002408fcf") == 1;
    })) << driver.Dump();
    // The request has been received, but the profile changes only when the answer is applied. The
    // progress map is optional and may lack the table's id, so both are tested before at() is
    // called.
    ASSERT_TRUE(Pump([&] {
        const auto& p = Profile().details->checkInProgress;
        return p && p->count(Quillmoor::PlayerProfile::DailyBonusId) &&
               p->at(Quillmoor::PlayerProfile::DailyBonusId).checkInCount == 1;
    }));
    ASSERT_TRUE(Pump([&] { return driver.IsShown("HomeSpaceView_Mobile/DailyBonusPanel"); }));
    // The page is a dark backdrop its cream texts read on, and the tap
    // catcher laid over it while the day is shown hides none of it.
    auto* backdrop = driver.Get<loom::ui::UIGraph>("HomeSpaceView_Mobile/DailyBonusPanel/Bg");
    auto* itemName = driver.Get<loom::ui::UITextField>("HomeSpaceView_Mobile/DailyBonusPanel/ItemName");
    auto* catcher = driver.Get<loom::ui::UIGraph>("HomeSpaceView_Mobile/DailyBonusPanel/InputBlock");
    ASSERT_TRUE(backdrop && itemName && catcher);
    // Weighted brightness of the colour channels, from 0 for black to 1 for white. A cream text
    // near 0.9 on a backdrop near 0.1 differs by 0.8 and passes the 0.5 asked for below; a light
    // text on a light page would not.
    auto luminance = [](loom::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    EXPECT_GT(backdrop->fillColor.a, 0.5f);
    EXPECT_GT(luminance(itemName->color()) - luminance(backdrop->fillColor), 0.5f)
        << "the received item's name is drawn on a page as light as itself";
    // The catcher must take taps and still be invisible, so its fill is fully transparent while
    // the backdrop's alpha has to be above one half.
    EXPECT_EQ(catcher->fillColor.a, 0.0f);
    auto* day1 =
        driver.Get<loom::ui::UIList>("HomeSpaceView_Mobile/DailyBonusPanel/small_icon_list")->GetChildAt(0);
    ASSERT_NE(day1, nullptr);
    EXPECT_EQ(
        dynamic_cast<Quillmoor::HomeSpace::UI_SmallDailyBonusItem*>(day1)->m_isReceived->selectedIndex(), 1);
    // The received day is shown until a tap; then the panel closes.
    auto* block = driver.Get<loom::ui::UIObject>("HomeSpaceView_Mobile/DailyBonusPanel/InputBlock");
    // Taps on every frame until the catcher hides, because a tap that comes too early has no
    // effect. The result of a single click is ignored for that reason.
    ASSERT_TRUE(Pump([&] {
        driver.Click("HomeSpaceView_Mobile/DailyBonusPanel/InputBlock");
        return !block->visible();
    }));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/DailyBonusPanel/CloseBtn"));
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("HomeSpaceView_Mobile/DailyBonusPanel"); }));
    ASSERT_NO_FATAL_FAILURE(DismissPackOffer("US$4.99"));
    // Home again, the day is claimed: no second check-in.
    ASSERT_NO_FATAL_FAILURE(WalkHome());
    ASSERT_NO_FATAL_FAILURE(DismissPackOffer("US$1.99")) << "the other pack, offered at the next screen";
    // There is no event to wait for when nothing should happen. The extra frames give an unwanted
    // second check-in time to be sent before the count is read.
    engine.RunFrames(30);
    EXPECT_EQ(Sent("POST /check-in-reward/check-in/d7ac7cd1-2e17-4b23-8093-7fe002408fcf"), 1u);

    // The first draw: free, fed and confirmed.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "Gacha/TouchAreaButton"));
    ASSERT_TRUE(Opened("GachaStationView", "Loading")) << driver.Dump();
    auto& gacha = *driver.Get<Quillmoor::GachaStation::UI_GachaStationView>("GachaStationView");
    EXPECT_EQ(gacha.m_DrawGacha->m_IsFirstDraw->selectedIndex(), 1);
    ASSERT_TRUE(driver.Click("GachaStationView/DrawGacha/DrawButton_FirstDraw")) << driver.Dump();
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "FeedCat"; })) << driver.Dump();
    ASSERT_TRUE(driver.Drag("GachaStationView/FeedCatComponent/Fish", loom::Vector2{320, -170}));
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "SingleGachaResult"; }));
    ASSERT_TRUE(driver.Click("GachaStationView/GachaSingleResult"));
    ASSERT_EQ(driver.Page("GachaStationView", "Page"), "GachaResult");
    // The first draw takes effect in two steps: the draw itself, then this confirmation with its
    // own popup. Only the confirm answer carries the user that sets the flag and adds the cat.
    ASSERT_TRUE(driver.Click("GachaStationView/GachaResultPanel/ConfirmFirstDrawButton"));
    ASSERT_TRUE(driver.Click("GachaStationView/GachaResultPanel/ConfirmPopup/YesButton"));
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "DrawGacha"; }))
        << driver.Dump();
    // Sent compares whole paths, so the draw and its confirmation are counted apart although one
    // path begins with the other.
    EXPECT_EQ(Sent("POST /gacha/draw/first/confirm"), 1u);
    EXPECT_EQ(Sent("POST /gacha/draw/first"), 1u);
    EXPECT_TRUE(Profile().details->claimedFirstDraw);
    EXPECT_EQ(Quillmoor::UserRuntimeData::Instance->playerProfile.Characters().count("C_1002"), 1u)
        << "the drawn cat";
    EXPECT_EQ(gacha.m_DrawGacha->m_IsFirstDraw->selectedIndex(), 0) << "the ordinary draws from now on";
    EXPECT_TRUE(popups.empty()) << ::testing::PrintToString(popups);
}

TEST_F(EconomyBoot, IdsThisBuildDoesNotKnowAreSkippedWithALogLineAndTheScreensStillWork) {
    // Each answer that names items gets one more this build lacks.
    change = [](const std::string& name, Json& document) {
        const Json stranger = {{"itemID", "NOPE_MAIL"}, {"quantity", 1}};
        // The prefix also covers fetches of single parts, whose names continue after it. The
        // contains checks matter there: indexing a missing part would create it and send the
        // client something it did not ask for.
        if (name.rfind("game_inventory", 0) == 0) {
            if (document.contains("resource_inventories"))
                document["resource_inventories"]["CommonReward"]["NOPE_STOCK"] = {{"itemID", "NOPE_STOCK"},
                                                                                  {"quantity", 2}};
            if (document.contains("on_chain_inventory")) document["on_chain_inventory"]["9999"] = 3;
        } else if (name == "player_shop") {
            // Copied from a real entry so that every other field is valid and only the unknown
            // item id can be the reason for skipping it. The second shop in the list is the one
            // extended.
            Json item = document[1]["items"][0];
            item["uuid"] = "u-nope";
            item["itemID"] = "NOPE_SHOP";
            document[1]["items"].push_back(item);
        } else if (name == "mail" || name.ends_with("_claim-rewards")) {
            // The list wraps its mails in "data", while the claim answers with a bare array, so
            // the first mail sits at a different place in each.
            Json& mail = name == "mail" ? document["data"][0] : document[0];
            mail["rewards"]["items"].push_back(stranger);
        }
    };
    // Starts before the boot, because the inventory's log lines are written on the way into the
    // home space.
    loom::ScopedLogCapture capture;
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace());
    EXPECT_TRUE(capture->Contains("NOPE_STOCK"));
    EXPECT_TRUE(capture->Contains("on-chain id 9999"));
    // The unknown chain id brings no entry: three known foods go in and three come out, though
    // four were sent.
    EXPECT_EQ(Inventory().OnChainItems().size(), 3u);
    EXPECT_EQ(Inventory().CommonResourceItems().Find("NOPE_STOCK"), nullptr);

    ASSERT_TRUE(driver.Click(std::string(kBar) + "ShopButton"));
    ASSERT_TRUE(Opened("ShopView", "Loading"));
    // Five items were sent, four are listed. The log line checked below shows that the fifth was
    // dropped for its id.
    EXPECT_EQ(driver.Get<Quillmoor::Shop::UI_ShopView>("ShopView")
                  ->m_DaliyShopPanel->m_DailyShopItemList->numChildren(),
              4);
    EXPECT_TRUE(capture->Contains("NOPE_SHOP"));
    ASSERT_TRUE(driver.Click("ShopView/BackButton"));
    ASSERT_TRUE(Closed("ShopView"));

    const int fuel = Amount(Inventory().UtilitiesResourceItems(), "FUEL_001");
    ASSERT_TRUE(driver.Click(std::string(kBar) + "MailButton"));
    ASSERT_TRUE(Opened("MailView", "Loading"));
    ASSERT_TRUE(driver.Click("MailView/ButtonList/mail-supplies-0601"));
    EXPECT_TRUE(driver.Exists("MailView/MailInfoPanel/ItemList/FUEL_001"));
    EXPECT_FALSE(driver.Exists("MailView/MailInfoPanel/ItemList/NOPE_MAIL"));
    ASSERT_TRUE(driver.Click("MailView/MailInfoPanel/ClaimButton"));
    ASSERT_TRUE(Pump([&] {
        return Sent("POST /mail/mail-supplies-0601/claim-rewards") == 1 &&
               !driver.IsShown("MailView/Loading");
    }));
    EXPECT_EQ(Amount(Inventory().UtilitiesResourceItems(), "FUEL_001"), fuel + 2)
        << "the known rewards still arrive";
    EXPECT_TRUE(capture->Contains("NOPE_MAIL"));
    ASSERT_TRUE(driver.Click("MailView/RewardDisplay/ConfirmButton"));
    ASSERT_TRUE(driver.Click("MailView/BackButton"));
    ASSERT_TRUE(Closed("MailView"));

    // A food that had been accepted would take the fourth slot, the one that is empty for this
    // player.
    Quillmoor::UIToggleMediator::ToggleOn(Quillmoor::EUIToggle::SableBean);
    ASSERT_TRUE(Opened("SableBeansView"));
    EXPECT_EQ(driver.Text("SableBeansView/FoodList/listButton/Slot3/amount"), "")
        << "no slot for the unknown food";
}

TEST_F(EconomyBoot, WithTheBackendSwitchedOffTheScreensOpenAndShowTheirAbsentAnswers) {
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace());
    // Switched off only after the home space is reached, so the profile, the stocks and the
    // definitions are already loaded. What the screens lack below is just what they would fetch
    // themselves.
    API::EnableIgnoreBackend(Quillmoor::APIs::EIgnoreBackendSource::GameInit);
    // Clears the popups first, so a later comparison sees only what this screen raised. The
    // click's own result is not looked at; a missed click shows up as a view that never opens.
    const auto ask = [&](const std::function<void()>& open, const std::string& view) {
        popups.clear();
        open();
        return Opened(view);
    };
    // The shop keeps the store's products and drops the daily page.
    ASSERT_TRUE(ask([&] { driver.Click(std::string(kBar) + "ShopButton"); }, "ShopView"));
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("ShopView/Loading"); }));
    // The button itself is missing, not just the page behind it, while the eight store products
    // remain because they do not come from the backend.
    EXPECT_FALSE(driver.Exists("ShopView/SideButtonList/Daily"));
    EXPECT_EQ(driver.Get<Quillmoor::Shop::UI_ShopView>("ShopView")
                  ->m_SableGammaPanel->m_SmallShopItemList->numChildren(),
              8);
    ASSERT_TRUE(driver.Click("ShopView/BackButton"));
    ASSERT_TRUE(Closed("ShopView"));

    // The gacha station has no table.
    ASSERT_TRUE(ask([&] { driver.Click(std::string(kBar) + "Gacha/TouchAreaButton"); }, "GachaStationView"));
    // The popup follows the failed fetch some frames after the view opens, so it is waited for
    // before the list is compared.
    ASSERT_TRUE(Pump([&] { return !popups.empty(); })) << driver.Dump();
    EXPECT_EQ(popups,
              (std::vector<std::string>{
                  "Unable to Check Content/The gacha station could not be loaded. Please try again later."}));
    // Its confirmation closes the station.
    ASSERT_TRUE(driver.Click("GenericPopUpView/EnterButton"));
    ASSERT_TRUE(Closed("GachaStationView"));

    // Achievements, mail and news open empty.
    ASSERT_TRUE(driver.Click(std::string(kBar) + "HomeMenuButton"));
    ASSERT_TRUE(ask([&] { driver.Click(std::string(kMenu) + "AchieveButton"); }, "AchievementView"));
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("AchievementView/Loading"); }));
    EXPECT_EQ(driver.Get<loom::ui::UIList>("AchievementView/AchievementList")->numChildren(), 0);
    ASSERT_TRUE(driver.Click("AchievementView/BackButton"));
    ASSERT_TRUE(Closed("AchievementView"));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/HomeMenuPanel/CloseHomeMenuButton"));
    ASSERT_TRUE(ask([&] { driver.Click(std::string(kBar) + "MailButton"); }, "MailView"));
    // The loading cover and the popup may change on different frames; both must be settled before
    // the page and the text are compared.
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("MailView/Loading") && !popups.empty(); }));
    EXPECT_EQ(driver.Page("MailView", "hasMails"), "None");
    // A missing mail list is a failure: the standard error popup.
    EXPECT_EQ(
        popups,
        (std::vector<std::string>{"Something went wrong/Something went wrong. Please try again later."}));
    ASSERT_TRUE(driver.Click("GenericPopUpView/EnterButton"));
    ASSERT_TRUE(driver.Click("MailView/BackButton")) << driver.Dump();
    ASSERT_TRUE(Closed("MailView"));
    ASSERT_TRUE(driver.Click(std::string(kBar) + "HomeMenuButton"));
    ASSERT_TRUE(ask([&] { driver.Click(std::string(kMenu) + "NotesButton"); }, "NewsView"));
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("NewsView/Loading"); }));
    EXPECT_EQ(driver.Get<loom::ui::UIList>("NewsView/NewsMenu")->numChildren(), 0);
    ASSERT_TRUE(driver.Click("NewsView/BackButton"));
    ASSERT_TRUE(Closed("NewsView"));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/HomeMenuPanel/CloseHomeMenuButton"));

    // The fuel popup: a refill without an answer changes nothing.
    ASSERT_TRUE(ask([&] { driver.Click(std::string(kBar) + "EnergyBalance/BuyButton"); },
                    "UseItemPopupView/RestoreFuelPanel"));
    ASSERT_TRUE(
        Pump([&] { return !driver.Text("UseItemPopupView/RestoreFuelPanel/OwnedFuelAmount").empty(); }));
    // The panel can still be used from the stocks already in memory. With no answer the loading
    // cover must go away again and the energy must stay at 0.
    ASSERT_TRUE(driver.Click("UseItemPopupView/RestoreFuelPanel/BuyButton"));
    ASSERT_TRUE(Pump([&] { return !driver.IsShown("UseItemPopupView/Loading"); }));
    EXPECT_EQ(Profile().energy, 0);
    ASSERT_TRUE(driver.Click("UseItemPopupView/RestoreFuelPanel/CloseButton"));
    ASSERT_TRUE(Closed("UseItemPopupView"));

    // The companion screen: a feeding without an answer gives the screen back.
    Quillmoor::UIToggleMediator::ToggleOn(Quillmoor::EUIToggle::SableBean);
    ASSERT_TRUE(Opened("SableBeansView"));
    const std::string level = driver.Text("SableBeansView/Level");
    ASSERT_TRUE(driver.Click("SableBeansView/FoodList/listButton/Slot0"));
    ASSERT_TRUE(driver.Click("SableBeansView/FeedEvolveButton"));
    // Nothing visible should change, so there is no condition to wait on. Thirty frames give the
    // failed request time to come back before the level and the button's state are read.
    engine.RunFrames(30);
    EXPECT_EQ(driver.Text("SableBeansView/Level"), level);
    EXPECT_EQ(driver.Page("SableBeansView/FeedEvolveButton", "Loading"), "idle") << "not left loading";
    ASSERT_TRUE(driver.Click("SableBeansView/BackButton"));
    ASSERT_TRUE(Closed("SableBeansView"));
}

// ---- the documents themselves

// Reads `text` as T strictly and answers the written form of what was read.
template <class T>
Json ReadBack(const std::string& text) {
    // FromJson throws on text that does not fit the type, and ToJson writes what the type kept.
    // Parsed again, the result can be compared with the document key by key.
    return Json::parse(Quillmoor::ToJson(Quillmoor::FromJson<T>(text)));
}
using Reader = std::function<Json(const std::string&)>;

// A document name's pattern: the name itself, or "<prefix>*<suffix>" for
// names with an id in between (the id holds no "_").
bool Matches(const std::string& name, const std::string& pattern) {
    const auto star = pattern.find('*');
    if (star == std::string::npos) return name == pattern;
    const std::string prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
    // The strict size comparison demands at least one character in place of the star, so
    // "gacha_detail_" on its own does not match "gacha_detail_*".
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    // This keeps patterns apart that share a prefix: "check-in-reward_*" rejects a name that goes
    // on with "check-in_" and an id, because the rest holds a "_", and leaves it to the longer
    // pattern.
    const std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return id.find('_') == std::string::npos;
}

// The record of each document, by its name's pattern.
const std::vector<std::pair<std::string, Reader>>& Records() {
    using namespace Quillmoor;
    using APIs::API;
    // Built once and kept for the program's life, so a pointer to one of its readers stays valid.
    // Each new answer document needs a row here, or the test below fails for want of a record.
    static const std::vector<std::pair<std::string, Reader>> records = {
        {"profile_game", ReadBack<APIProfile>},
        {"character_data", ReadBack<std::vector<APICharacterData>>},
        {"game_data_last-update", ReadBack<APIGameDataLastUpdateResponse>},
        {"map_drop_gamemode_*", ReadBack<APIs::APIMap::MissionDrops>},
        {"game_config", ReadBack<APIGameConfigResponse>},
        {"game_inventory", ReadBack<APIInventorySchemaV2>},
        {"game_update-energy", ReadBack<API::UpdateEnergyResponse>},
        {"game_restore-energy-with-SableGamma", ReadBack<APIRestoreEnergyWithSableGammaResponse>},
        {"game_restore-energy-with-item", ReadBack<APIRestoreEnergyWithItemResponse>},
        {"game_feed_sablebean_test", ReadBack<FeedSableBeanResponse>},
        {"gacha", ReadBack<std::vector<APIGachaData>>},
        {"gacha_detail_*", ReadBack<APIGachaData>},
        {"gacha_draw", ReadBack<APIGachaResultData>},
        {"gacha_draw_first", ReadBack<APIGachaData::Item>},
        {"gacha_draw_first_confirm", ReadBack<ConfirmFirstGachaResult>},
        {"player_shop", ReadBack<std::vector<APIs::APIShop::APIPlayerShop>>},
        {"player_shop_*", ReadBack<APIs::APIShop::APIShopPurchaseItemResponse>},
        {"iap_purchase", ReadBack<Store::IAPCreditAnswer>},
        {"achievement", ReadBack<std::vector<APIAchievementData>>},
        {"achievement_player", ReadBack<std::vector<APIPlayerAchievement>>},
        {"achievement_player_claim", ReadBack<APIPlayerClaimAchievement>},
        {"ap-rewards_details", ReadBack<std::vector<APRewardDetail>>},
        {"ap-rewards_player", ReadBack<std::vector<PlayerAPDetail>>},
        {"mail", ReadBack<APIMailBoxData>},
        {"mail_*_read", ReadBack<std::vector<MailBoxData>>},
        {"mail_*_claim-rewards", ReadBack<std::vector<MailBoxData>>},
        {"check-in-reward_check-in_*", ReadBack<API::CheckInRewardResponse>},
        {"check-in-reward_*", ReadBack<DailyBonusData>},
        {"news", ReadBack<std::vector<NewsData>>},
    };
    return records;
}

// The key paths of `document` that `written` lacks: keys the record does not know.
void UnknownKeys(const Json& document, const Json& written, const std::string& path,
                 std::vector<std::string>& out) {
    if (document.is_object()) {
        for (const auto& [key, value] : document.items()) {
            // A missing key is reported once and not entered, so an unknown object gives one line
            // instead of one for each of its members.
            if (!written.is_object() || !written.contains(key)) {
                out.push_back(path + "." + key);
                continue;
            }
            UnknownKeys(value, written[key], path + "." + key, out);
        }
    } else if (document.is_array() && written.is_array()) {
        // Elements are compared by position up to the shorter length. Only keys are checked: a
        // value that reads back differently, or an array that comes back shorter, is not reported.
        // A finding in the first mail would read "mail.data[0].key".
        for (size_t i = 0; i < document.size() && i < written.size(); ++i)
            UnknownKeys(document[i], written[i], path + "[" + std::to_string(i) + "]", out);
    }
}

std::vector<fs::path> Documents() {
    std::vector<fs::path> out;
    for (const char* player : {"new", "returning"})
        for (const auto& entry : fs::directory_iterator(kAnswers / player))
            if (entry.path().extension() == ".json") out.push_back(entry.path());
    // The directory iterator gives no fixed order; sorting makes failures come out in the same
    // order on every run.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(EconomyAnswers, EveryDocumentIsItsRecordsOwnFormReadStrictlyWithNoKeyTheRecordLacks) {
    const auto documents = Documents();
    // Guards against a check that passes because it had nothing to read, for instance after the
    // folders moved.
    ASSERT_GE(documents.size(), 40u);
    for (const fs::path& file : documents) {
        SCOPED_TRACE(file.string());
        const std::string name = file.stem().string();
        const Reader* reader = nullptr;
        // The loop does not stop at the first hit, so the last matching row would win. The
        // patterns must therefore stay disjoint.
        for (const auto& [pattern, read] : Records())
            if (Matches(name, pattern)) reader = &read;
        ASSERT_NE(reader, nullptr) << "no record answers " << name;
        const std::string text = *ReadFile(file);
        Json written;
        ASSERT_NO_THROW(written = (*reader)(text));
        std::vector<std::string> unknown;
        UnknownKeys(Json::parse(text), written, name, unknown);
        EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown);
    }
}

// ---- ids and definitions

TEST_F(EconomyBoot, EveryIdTheAnswersTheCodeAndTheContentNameResolvesToExactlyOneShippedDefinition) {
    // The item definitions are loaded by the home space, so this check needs the full boot
    // although most of what it reads are files.
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace());
    using namespace Quillmoor;
    auto* data = DataManager::Instance();
    auto* agents = AgentDataManager::Instance();
    ASSERT_TRUE(data && data->GetAddressablesDataManager() && agents && agents->_addressablesDataManager);

    // Collects each id with the place that names it, and all of them are checked together further
    // down, so a failure can say where the id came from.
    Quillmoor::test::Named named;
    // The answer documents.
    for (const fs::path& file : Documents()) {
        named.WalkAnswer(Json::parse(*ReadFile(file)), file.filename().string());
    }
    // The code's constants.
    for (const char* id :
         {"FUEL_001", "FISHY_001", "EXP_001", "EXP_002", "EXP_003", "SableGamma", "SablePhoton"})
        named.Id(id, "code");
    // Cats and weapons are plain numbers in code; their shipped ids put "C_" or "G_" in front, so
    // 1002 is looked up as "C_1002".
    named.Id("C_" + std::to_string(TutorialRewardClaimViewLogic::RewardCatID), "the tutorial reward");
    named.Id("G_" + std::to_string(TutorialRewardClaimViewLogic::RewardWeaponID), "the tutorial reward");
    named.Id("C_" + std::to_string(TutorialLoadout::OnboardingRunCatId), "the onboarding run");
    // The content that names items, cats and weapons by id.
    const fs::path content = fs::path(QUILLMOOR_SOURCE_DIR) / "content";
    const Json catalog = Json::parse(*ReadFile(content / "Resources/IAPProductCatalog.json"));
    for (const auto& product : catalog["products"])
        for (const auto& payout : product["payouts"]) {
            // Store payouts hold bare numbers for characters and weapons, which get the same
            // prefixes, and full ids for items and pulls. Payouts of other subtypes are passed
            // over and not checked.
            const std::string subtype = payout["subtype"], id = payout["data"];
            const std::string where = "the store product " + product["id"].get<std::string>();
            if (subtype == "Character")
                named.Id("C_" + id, where);
            else if (subtype == "Weapon")
                named.Id("G_" + id, where);
            else if (subtype == "Item" || subtype == "Pull")
                named.Id(id, where);
        }
    // The upgrade tables are stored as JSON text inside a JSON string, so the outer document is
    // parsed first and each table a second time.
    const Json settings = Json::parse(*ReadFile(content / "Data/AgentDataManager.json"));
    for (const char* table :
         {"_bigBoneUpgradeRequirements", "_musketUpgradeRequirements", "_machineGunUpgradeRequirements"})
        for (const auto& step : Json::parse(settings[table].get<std::string>()))
            for (const auto& material : step["items"]) named.Id(material["ItemID"], table);
    // Item documents a content document refers to are the listed ones.
    const Json assets = Json::parse(*ReadFile(content / "catalog.json"));
    // Filled in a first pass over all assets, because an asset may depend on an item that is
    // listed after it. The second pass turns each dependency key that belongs to an item into that
    // item's id; other dependencies are ignored.
    std::map<std::string, std::string> itemFiles;  // key -> item id
    for (const auto& asset : assets["assets"])
        if (asset["type"] == "ItemDataSO") {
            const Json item = Json::parse(*ReadFile(content / asset["file"].get<std::string>()));
            itemFiles[asset["key"]] = item["itemId"];
            EXPECT_TRUE(item.contains("_itemType")) << asset["key"] << " has no item type";
        }
    for (const auto& asset : assets["assets"])
        for (const auto& dependency : asset.value("dependencies", Json::array()))
            if (auto it = itemFiles.find(dependency); it != itemFiles.end())
                named.Id(it->second, asset["key"]);

    Quillmoor::test::ExpectEveryNamedIdIsShipped(named);

    // Each kind in its own list.
    using Inventory::Models::EItemType;
    auto* lists = data->GetAddressablesDataManager();
    // Pairs each list with the item types it may hold. Four lists take a single type; the last is
    // shared by currencies, fuel, experience, fruit and tickets, so a new type there must be added
    // to its set.
    const std::pair<std::vector<ItemDataSO*>, std::set<EItemType>> kinds[] = {
        {lists->CommonResourceReferences(), {EItemType::CommonReward}},
        {lists->OriginResourceReferences(), {EItemType::Orb}},
        {lists->EssenceReferences(), {EItemType::Essence}},
        {lists->FragmentReferences(), {EItemType::Fragment}},
        {lists->ItemReferences(),
         {EItemType::Currency, EItemType::FUEL, EItemType::EXPReward, EItemType::Fruit, EItemType::Fishy}}};
    for (const auto& [list, allowed] : kinds)
        for (const ItemDataSO* item : list)
            EXPECT_TRUE(allowed.count(item->ItemType())) << item->ItemID() << " is listed with another kind";

    // The pools, shops and check-in table the code names are the ones answered.
    const Json pools = Json::parse(*ReadFile(kAnswers / "returning/gacha.json"));
    std::set<std::string> poolIds;
    for (const auto& pool : pools) poolIds.insert(pool["id"]);
    // Compared as whole sets, so a pool that the code does not name fails just like a named one
    // that is missing.
    EXPECT_EQ(poolIds, (std::set<std::string>{GachaStationLogic::GACHA_NORMAL_POOL_ID,
                                              GachaStationLogic::GACHA_FIRST_DRAW_POOL_ID}));
    for (const char* player : {"new", "returning"}) {
        std::set<std::string> shopIds;
        for (const auto& shop : Json::parse(*ReadFile(kAnswers / player / "player_shop.json")))
            shopIds.insert(shop["shop_id"]);
        EXPECT_EQ(shopIds, (std::set<std::string>{ShopLogic::DailyFreeShopID, ShopLogic::DailyPaidShopID}))
            << player;
        // The constant becomes part of the request path and so of the document's name. Checking
        // that the file exists for both players ties the code's id to what Serve can answer.
        EXPECT_TRUE(fs::exists(kAnswers / player /
                               ("check-in-reward_" + std::string(PlayerProfile::DailyBonusId) + ".json")));
        for (const char* pool :
             {GachaStationLogic::GACHA_NORMAL_POOL_ID, GachaStationLogic::GACHA_FIRST_DRAW_POOL_ID})
            EXPECT_TRUE(fs::exists(kAnswers / player / ("gacha_detail_" + std::string(pool) + ".json")))
                << player;
    }
}

}  // namespace
