// The gacha station through its toggle on a stand-in home menu, with the two
// draw clips on the shared video players, a loopback backend for the pools,
// draws and the first draw, and the device's inventory holding 9 tickets.

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/services/VideoService.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Dialog.h"
#include "generated/ui/GachaStation.h"
#include "inventory/InventoryManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIPackage.h"
#include "shop/tests/GachaTestSupport.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/shop/GachaStationViewLogic.h"
#include "ui/tests/RecordingParticles.h"

using namespace Quillmoor;
using Pool = GachaStationLogic;

namespace {

constexpr const char* kGachaStationView = "GachaStationView";

// Puts a scene object into the holder, as the real manager does, so that
// its disposal shows.
struct PlacingParticles : Quillmoor::testing::RecordingParticles {
    // The call is recorded first, so one without a holder is still counted; with a holder, a real
    // object is put on it whose destruction a handle can detect.
    void CreateParticle(ParticleID id, loom::ui::UIGraph* holder, float scale) override {
        RecordingParticles::CreateParticle(id, holder, scale);
        if (holder) holder->SetNativeObject(loom::GameObject::Create("effect"));
    }
};

// Drives the real station screen over local routes, with hand-made definitions. The starting stock
// decides the prices: 9 tickets cover a single draw but not ten, and 200 free plus 100 paid gamma
// make exactly the 300 that ten draws cost.
struct GachaStation : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            return gacha.Serve(req, res);
        };
        UIService::Shutdown();
        RegisterGachaStationScreen();
        UIService::Initialize(nullptr, nullptr);
        loom::ui::UIPackage::AddPackage("ui/GachaStation/GachaStation");
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        UIToggleMediator::Register(EUIToggle::GachaStation);
        // Registered without a screen, so that the shop popup's test can see the toggle turn on.
        UIToggleMediator::Register(EUIToggle::Shop);
        // The stand-in home menu opens the station when its toggle turns on.
        auto& h = hub->GetMessageHub();
        tokens.push_back(h.Subscribe<ResponseUIToggleEvent>([](const ResponseUIToggleEvent& e) {
            if (e.UIToggle == EUIToggle::GachaStation && e.CanToggleOn)
                ViewHelper::AddPopup(EViewLogicID::GachaStation);
        }));
        // Titles and contents are kept in order as `title/content`, which lets a test check the
        // sequence of popups after they have closed.
        tokens.push_back(h.Subscribe<GenericPopupStartLogEvent>(
            [this](const GenericPopupStartLogEvent& e) { popups.push_back(e.Title + "/" + e.Content); }));
        tokens.push_back(h.Subscribe<FirstDrawDragFishEvent>([this] { ++fishEvents; }));
        definitions.Install();
        auto* clips = loom::GameObject::Create("Clips")->AddComponent<AddressablesDataManager>();
        clips->_drawSRVideoClip = "Video/DrawSR";
        clips->_drawNVideoClip = "Video/DrawN";
        definitions.data->_addressablesDataManager = clips;
        inventory = loom::GameObject::Create("Inventory")->AddComponent<Inventory::InventoryManager>();
        SetTickets(9);
        APIProfile profile;
        profile.nGammaFree = 200;
        profile.nGammaPaid = 100;
        // Puts the station in its ordinary mode; the first-draw tests set this to false before
        // they open it.
        profile.details.emplace().claimedFirstDraw = true;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        VideoService::MainVideoService = Player("Main");
        VideoService::VideoService1 = Player("Rare");
        VideoService::VideoService2 = Player("Normal");
    }
    void TearDown() override {
        hub->GetMessageHub().Unsubscribe(tokens);
        UIToggleMediator::ResetAll();
        // The players are static and their objects belong to this test, so the pointers are
        // cleared for the next one.
        VideoService::MainVideoService = nullptr;
        VideoService::VideoService1 = nullptr;
        VideoService::VideoService2 = nullptr;
        definitions.Uninstall();
        FacadeTest::TearDown();
    }
    static std::shared_ptr<VideoService> Player(const char* name) {
        auto* object = loom::GameObject::Create(name);
        auto* play = object->AddComponent<VideoLoadAndPlay>();
        play->_audioSource = object->AddComponent<loom::audio::AudioSource>();
        return VideoService::InitializeStatic(play);
    }
    // What the home space does when it opens: both draw clips prepared.
    void PrepareClips() {
        auto rare = VideoService::VideoService1.Get()->PrepareVideoCoroutine(
            std::make_shared<loom::video::VideoClip>(loom::video::VideoClip{"Video/DrawSR", 3.0f}));
        auto normal = VideoService::VideoService2.Get()->PrepareVideoCoroutine(
            std::make_shared<loom::video::VideoClip>(loom::video::VideoClip{"Video/DrawN", 2.0f}));
        ASSERT_TRUE(Pump([&] { return rare.IsCompleted() && normal.IsCompleted(); }));
    }
    void SetTickets(int count) {
        ResourceInventories stock;
        stock["Fishy"]["FISHY_001"] = ResourceInventoryItem{"FISHY_001", count};
        inventory->UpdateResourceInventories(stock);
    }
    std::string P(const std::string& rest) const { return std::string(kGachaStationView) + "/" + rest; }
    bool Loading() const { return driver.Get<loom::ui::UIObject>(P("Loading"))->visible(); }
    std::string Page() const { return driver.Page(kGachaStationView, "Page"); }
    ::Quillmoor::GachaStation::UI_GachaStationView& View() {
        return *driver.Get<::Quillmoor::GachaStation::UI_GachaStationView>(kGachaStationView);
    }
    void Open() {
        // Without this the wait below would not end, as the overlay stays up until both clips are
        // prepared.
        PrepareClips();
        UIToggleMediator::ToggleOn(EUIToggle::GachaStation);
        ASSERT_TRUE(Pump([&] { return driver.Exists(kGachaStationView) && !Loading(); })) << driver.Dump();
    }
    // The fish dragged onto the open mouth; `elsewhere` drops it beside.
    void Feed(bool elsewhere = false) {
        // The fish can be dragged once the feeding page is up, so the helper waits for it.
        ASSERT_TRUE(Pump([&] { return Page() == "FeedCat"; })) << driver.Dump();
        ASSERT_TRUE(driver.Drag(P("FeedCatComponent/Fish"),
                                elsewhere ? loom::Vector2{20, -300} : loom::Vector2{320, -170}));
    }
    bool VideoShown() const { return driver.IsShown(P("GachaVideo")); }
    std::vector<std::string> RowIcons() {
        std::vector<std::string> out;
        for (auto& child : View().m_GachaResultPanel->m_GachaResultList->children()) {
            auto* row = dynamic_cast<::Quillmoor::GachaStation::UI_GachaResultItem*>(child.get());
            // Page `C` means a character row, which has its own icon field; other rows use the
            // item icon.
            out.push_back(row->m_Type->selectedPage() == "C" ? row->m_CharacterIcon->url()
                                                             : row->m_ItemIcon->url());
        }
        return out;
    }
    // A first draw from the draw page to its result panel.
    void FirstDraw() {
        ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_FirstDraw")));
        Feed();
        // No click on the video, so this also runs the path where the clip plays to its end.
        ASSERT_TRUE(Pump([&] { return Page() == "SingleGachaResult"; })) << "the clip ends by itself";
        ASSERT_TRUE(driver.Click(P("GachaSingleResult")));
        ASSERT_EQ(Page(), "GachaResult");
    }
    // The balances are totals after the draw, not changes: 100 paid, 200 free and 8 tickets leave
    // exactly that.
    static Json Answer(const std::vector<std::string>& ids, int paid, int free, int tickets) {
        Json gear = Json::object();
        // Gear is an object keyed by id, so a weapon drawn twice in one answer has a single entry
        // here.
        for (const auto& id : ids)
            if (id[0] == 'G') gear[id] = {{"itemID", id}};
        return {{"drawingResults", Quillmoor::testing::GachaTestBackend::Drawn(ids)},
                {"nGammaPaid", paid},
                {"nGammaFree", free},
                {"gear", gear},
                {"resource_inventories",
                 {{"Fishy", {{"FISHY_001", {{"itemID", "FISHY_001"}, {"quantity", tickets}}}}}}}};
    }
    const APIProfile& Profile() const { return *UserRuntimeData::Instance->playerProfile.Profile(); }
    int Tickets() const {
        auto* stack = inventory->FishyResourceItems().Find("FISHY_001");
        // -1 marks a missing stack, so it can't be mistaken for a count of 0.
        return stack ? stack->Amount() : -1;
    }

    Quillmoor::testing::GachaDefinitions definitions;
    Quillmoor::testing::GachaTestBackend gacha;
    Inventory::InventoryManager* inventory = nullptr;
    std::vector<std::string> popups;
    int fishEvents = 0;
    TokenList tokens;
};

// Goes through a whole single draw: waiting for the clips, the prices, a missed and a good drop,
// the video, the revealed item, the list and the credit. The guide's two calls frame it.
TEST_F(GachaStation, ASingleDrawIsFedRevealedAndCreditedFromTheAnswer) {
    struct Guide : OnboardingScreenHooks {
        std::vector<std::string> calls;
        void EnterGachaStationView(ViewLogic*, loom::ui::UIComponent& root) override {
            auto& view = dynamic_cast<::Quillmoor::GachaStation::UI_GachaStationView&>(root);
            calls.push_back("enter " + view.m_DrawGacha->m_DrawButton_FirstDraw->name());
        }
        void ExitGachaStationView() override { calls.push_back("exit"); }
    } guide;
    // The hook is static and returns a local object. `Uninstall` is declared after `guide`, so it
    // is destroyed first and clears the hook even when an assertion ends the test early.
    OnboardingScreenHooks::provider = [&guide] { return &guide; };
    struct Uninstall {
        ~Uninstall() { OnboardingScreenHooks::provider = nullptr; }
    } uninstall;
    // Not `Open`, which would prepare the clips; here the screen has to be seen waiting for them.
    UIToggleMediator::ToggleOn(EUIToggle::GachaStation);
    ASSERT_TRUE(Pump([&] { return driver.Exists(kGachaStationView); }));
    auto& view = View();
    // Twenty idle steps, so the overlay is seen to stay up rather than caught before it went.
    Pump([] { return false; }, 20);
    EXPECT_TRUE(Loading()) << "the buttons wait for both clips";
    EXPECT_TRUE(view.m_DrawGacha->m_DrawButton_Single->onClick.isEmpty());
    PrepareClips();
    ASSERT_TRUE(Pump([&] { return !Loading(); }));
    EXPECT_EQ(view.m_DrawGacha->m_IsFirstDraw->selectedIndex(), 0);
    // The shown gamma is paid and free together, 100 + 200. A single draw is priced at one ticket;
    // for ten, 9 tickets fall short and the price turns to gamma, 10 times 30.
    EXPECT_EQ(view.m_DrawGacha->m_GammaBalance->m_balance->text(), "300");
    EXPECT_EQ(view.m_DrawGacha->m_FishTicketBalance->m_balance->text(), "9");
    EXPECT_EQ(view.m_DrawGacha->m_DrawButton_Single->m_currency->selectedPage(), "ticket");
    EXPECT_EQ(view.m_DrawGacha->m_DrawButton_Single->m_photonAmount->text(), "1");
    EXPECT_EQ(view.m_DrawGacha->m_DrawButton_Multiple->m_currency->selectedPage(), "gamma");
    EXPECT_EQ(view.m_DrawGacha->m_DrawButton_Multiple->m_photonAmount->text(), "300");

    gacha.drawAnswers = {Answer({"G_11036"}, 100, 200, 8)};
    ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_Single")));
    Feed(/*elsewhere=*/true);
    EXPECT_EQ(Page(), "FeedCat") << "a drop beside the mouth keeps the feeding armed";
    EXPECT_EQ(view.m_FeedCatComponent->m_Fish->xy(), (loom::Vector2{200, 420}));
    EXPECT_FALSE(VideoShown());
    Feed();
    ASSERT_TRUE(VideoShown());
    auto sent = RequestsTo("POST", "/gacha/draw");
    // Two drops, one request: the miss must not send another.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body), (Json{{"id", Pool::GACHA_NORMAL_POOL_ID}, {"drawCount", 1}}));
    EXPECT_EQ(fishEvents, 0) << "only a first draw reports the fish";
    ASSERT_TRUE(driver.Click(P("GachaVideo")));
    Pump([] { return false; }, 20);
    EXPECT_TRUE(VideoShown()) << "a single click does nothing";
    // The double click ends the video and brings up the single result at once, with no `Pump`
    // between.
    ASSERT_TRUE(driver.DoubleClick(P("GachaVideo")));
    ASSERT_EQ(Page(), "SingleGachaResult");
    auto* single = view.m_GachaSingleResult;
    EXPECT_EQ(single->m_Rarity->selectedPage(), "SSR");
    EXPECT_EQ(single->m_GachaResult_SSR->m_ItemIcon->url(), "icons/weapon-11036");
    EXPECT_EQ(single->m_GachaResult_SSR->m_OriginList->numChildren(), 1);
    ASSERT_TRUE(Pump([&] { return single->m_holder->visible(); })) << "the aura of a rare result";
    EXPECT_TRUE(Profile().nGammaPaid == 100 && Profile().nGammaFree == 200);

    ASSERT_TRUE(driver.Click(P("GachaSingleResult")));
    ASSERT_EQ(Page(), "GachaResult");
    EXPECT_EQ(RowIcons(), (std::vector<std::string>{"icons/weapon-11036"}));
    auto* row = dynamic_cast<::Quillmoor::GachaStation::UI_GachaResultItem*>(
        view.m_GachaResultPanel->m_GachaResultList->GetChildAt(0));
    EXPECT_EQ(row->m_StarList->numChildren(), 5);
    EXPECT_EQ(row->m_Rarity->selectedPage(), "SSR");
    EXPECT_EQ(row->m_origin->selectedIndex(), 1);
    EXPECT_TRUE(row->m_Attribute1->visible() && row->m_Attribute2->visible());
    // The answer's 8 replaces the 9, and both the inventory and the label in the panel follow.
    EXPECT_EQ(Tickets(), 8);
    EXPECT_TRUE(UserRuntimeData::Instance->playerProfile.Gears().contains("G_11036"));
    EXPECT_EQ(view.m_GachaResultPanel->m_FishTicketBalance->m_balance->text(), "8");

    // The continue button gets its handler some time after the list appears; a click before that
    // would do nothing.
    ASSERT_TRUE(Pump([&] { return !view.m_GachaResultPanel->m_ContinueButton->onClick.isEmpty(); }));
    ASSERT_TRUE(driver.Click(P("GachaResultPanel/ContinueButton")));
    EXPECT_EQ(Page(), "DrawGacha");
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kGachaStationView); }));
    EXPECT_EQ(guide.calls, (std::vector<std::string>{"enter DrawButton_FirstDraw", "exit"}));
}

// Covers the skip button, rows for repeated and unknown items, a balance left out of the answer,
// and row effects that must be gone when the rows are used again.
TEST_F(GachaStation, ASkippedDrawOfTenShowsEveryRowAndARepeatedWeaponsFragment) {
    // Declared before `reset`, so the services let go of it before it is destroyed.
    PlacingParticles particles;
    struct ResetServices {
        ~ResetServices() { LoadingScreenServices::Reset(); }
    } reset;
    LoadingScreenServices::Current().particleManager = [&]() -> IParticleManager* { return &particles; };
    Open();
    // Repeats are counted within the ten: `G_11036` stands at 0 and 3, `G_11048` first at 1 and
    // `C_1003` first at 2, so 3, 5 and 6 are repeats. `X_9` at 4 has no definition.
    auto ids = std::vector<std::string>{"G_11036", "G_11048", "C_1003",  "G_11036", "X_9",
                                        "G_11048", "C_1003",  "G_11048", "G_11048", "G_11048"};
    Json answer = Answer(ids, 0, 0, 9);
    // The player starts with 100 paid gamma; with the field missing, the stored balance must
    // become 0, not stay.
    answer.erase("nGammaPaid");
    gacha.drawAnswers = {answer};
    ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_Multiple")));
    Feed();
    ASSERT_TRUE(VideoShown());
    EXPECT_EQ(Json::parse(RequestsTo("POST", "/gacha/draw").at(0).body).at("drawCount"), 10);
    // The skip leads straight to the list, past the single result.
    ASSERT_TRUE(driver.Click(P("SkipButton")));
    ASSERT_EQ(Page(), "GachaResult");
    const auto icons = RowIcons();
    ASSERT_EQ(icons.size(), 10u);
    EXPECT_EQ(icons[0], "icons/weapon-11036");
    EXPECT_EQ(icons[3], "icons/fragment-11036") << "the repeat shows the fragment";
    EXPECT_EQ(icons[5], "icons/fragment-11048");
    EXPECT_EQ(icons[6], "icons/essence-1003");
    EXPECT_EQ(icons[4], "") << "an item the game does not know has no icon";
    size_t highlights = 0;
    for (const auto& p : particles.placed) highlights += p.id == IParticleManager::ParticleID::GachaSSR;
    EXPECT_EQ(highlights, 2u) << "one per SSR row";
    // Handles, not plain pointers: they turn empty when the object is destroyed, which the last
    // loop checks.
    std::vector<loom::Handle<loom::GameObject>> effects;
    for (const auto& p : particles.placed)
        if (p.id == IParticleManager::ParticleID::GachaSSR) effects.emplace_back(p.holder->nativeObject());
    // The clip still running and clicks after the skip change nothing.
    Pump([] { return false; }, 80);
    driver.Click(P("GachaSingleResult"));
    EXPECT_EQ(Page(), "GachaResult");
    EXPECT_EQ(Profile().nGammaFree, 0);
    EXPECT_EQ(Profile().nGammaPaid, 0) << "a missing balance counts as 0";

    // The next draw's panel pools the rows without their effects.
    gacha.drawAnswers = {Answer({"G_11036"}, 0, 0, 8)};
    auto& view = View();
    ASSERT_TRUE(Pump([&] { return !view.m_GachaResultPanel->m_ContinueButton->onClick.isEmpty(); }));
    ASSERT_TRUE(driver.Click(P("GachaResultPanel/ContinueButton")));
    ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_Single")));
    Feed();
    ASSERT_TRUE(Pump([&] { return Page() == "SingleGachaResult"; }));
    ASSERT_TRUE(driver.Click(P("GachaSingleResult")));
    ASSERT_EQ(Page(), "GachaResult");
    // The destruction takes effect with the next frame, so one is run before the handles are read.
    engine.RunFrame();
    for (const auto& effect : effects)
        EXPECT_FALSE(effect) << "disposed before the row went back to the pool";
}

// The clips are held back for the first opening, and the station closes while it waits. Preparing
// them afterwards must do nothing to the closed screen, and a second opening must work as usual.
TEST_F(GachaStation, WithoutClipsTheButtonsStayUnboundAndClosingEndsTheWait) {
    SetTickets(0);
    UIToggleMediator::ToggleOn(EUIToggle::GachaStation);
    ASSERT_TRUE(Pump([&] { return driver.Exists(kGachaStationView); }));
    Pump([] { return false; }, 20);
    EXPECT_TRUE(Loading());
    EXPECT_TRUE(View().m_DrawGacha->m_DrawButton_Multiple->onClick.isEmpty());
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kGachaStationView); }));
    PrepareClips();
    // Time for a wait that had outlived the screen to act on the clips now ready.
    Pump([] { return false; }, 10);
    Open();
    auto& page = *View().m_DrawGacha;
    EXPECT_EQ(page.m_FishTicketBalance->m_balance->text(), "0") << "no ticket stack";
    EXPECT_EQ(page.m_DrawButton_Single->m_currency->selectedPage(), "gamma");
    // With no ticket to spend, the single draw is priced in gamma, 30, instead of one ticket.
    EXPECT_EQ(page.m_DrawButton_Single->m_photonAmount->text(), "30");
    // Two openings, one request: the pool from the first is used again.
    EXPECT_EQ(RequestsTo("GET", "/gacha/detail/").size(), 1u) << "the ordinary pool once per run";
}

// Each case closes the station at its end and the next opens it anew, so the balance set at the
// top of the loop is the one the screen starts from.
TEST_F(GachaStation, RefusedAndFailedDrawsShowTheirPopupsAndChangeNothing) {
    struct Case {
        const char* name;
        int premium;
        // Above 0 it is the error status sent with `body`; -1 goes with the case where no request
        // is expected.
        int status;  // 0: the backend answers without results
        const char* body;
        std::vector<std::string> popups;
        size_t posts;
    };
    // The first case stops on the device: 299 gamma is one short of 300, so no request goes out. A
    // 400 gets the balance popup ahead of the general one just when its message is about the
    // balance; the other 400 gets the general one alone, and the 500 shows an error popup first.
    const Case cases[] = {
        {"refused by the client", 299, -1, "", {"ErrorTitle/NotEnoughSableGamma"}, 0},
        {"refused by the backend",
         300,
         400,
         R"({"statusCode":400,"message":"not enough balance to draw gacha"})",
         {"ErrorTitle/NotEnoughSableGamma", "Draw Failed/Failed to draw."},
         1},
        {"another 400",
         300,
         400,
         R"({"statusCode":400,"message":"pool closed"})",
         {"Draw Failed/Failed to draw."},
         1},
        {"no results", 300, 0, "", {"Draw Failed/Failed to draw."}, 1},
        {"a server failure",
         300,
         500,
         R"({"statusCode":500,"message":"down"})",
         {"FancyErrorTitle/Error 500", "Draw Failed/Failed to draw."},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& stored = *UserRuntimeData::Instance->playerProfile.Profile();
        stored.nGammaFree = c.premium;
        stored.nGammaPaid = 0;
        popups.clear();
        // Requests add up over the cases, so each is judged by the difference.
        const size_t before = RequestsTo("POST", "/gacha/draw").size();
        // The failure of the case before would otherwise still answer this one.
        ClearFailures();
        if (c.status > 0) FailPath("/gacha/draw", c.status, c.body);
        // With the queue empty, the backend answers the draw without results, which the case with
        // status 0 relies on.
        gacha.drawAnswers.clear();
        Open();
        ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_Multiple")));
        for (size_t i = 0; i < c.popups.size(); ++i) {
            // Popups are taken one at a time: the next is awaited after the one before has closed.
            ASSERT_TRUE(Pump([&] { return popups.size() > i && PopupOpen(); })) << i;
            ClosePopup();
            ASSERT_TRUE(Pump([&] { return !PopupOpen(); }));
        }
        // Ten more steps would bring up a popup too many, which the list comparison then shows.
        Pump([] { return false; }, 10);
        EXPECT_EQ(popups, c.popups);
        EXPECT_EQ(RequestsTo("POST", "/gacha/draw").size() - before, c.posts);
        EXPECT_EQ(Page(), "DrawGacha");
        EXPECT_FALSE(Loading());
        // A draw that failed costs nothing: neither the gamma nor the 9 tickets move.
        EXPECT_EQ(Profile().nGammaFree, c.premium);
        EXPECT_EQ(Tickets(), 9);
        UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
        ASSERT_TRUE(Pump([&] { return !driver.Exists(kGachaStationView); }));
    }
}

// The request outlives the screen: the answer comes 300 ms late, after the close, and still has to
// reach the player's profile.
TEST_F(GachaStation, ADrawAnsweredAfterTheStationClosedIsStillCredited) {
    Open();
    gacha.drawAnswers = {Answer({"G_11036"}, 70, 200, 9)};
    gacha.drawDelay = std::chrono::milliseconds(300);
    ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_Single")));
    // Closing waits until the backend has the request; otherwise the draw might not have been sent
    // at all.
    ASSERT_TRUE(Pump([&] { return RequestsTo("POST", "/gacha/draw").size() == 1; }));
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kGachaStationView); }));
    ASSERT_TRUE(Pump([&] { return Profile().nGammaPaid == 70; }));
    EXPECT_TRUE(UserRuntimeData::Instance->playerProfile.Gears().contains("G_11036"));
    // Clips prepared for the first opening are still ready, so the toggle is enough.
    UIToggleMediator::ToggleOn(EUIToggle::GachaStation);
    ASSERT_TRUE(Pump([&] { return driver.Exists(kGachaStationView) && !Loading(); }));
    // The credited 70 paid and 200 free, added together.
    EXPECT_EQ(View().m_DrawGacha->m_GammaBalance->m_balance->text(), "270");
}

TEST_F(GachaStation, TheStationsDialogueBoxShowsAConversationsLinesUntilItEnds) {
    Open();
    // The panel comes from another package and is held under a general type; the cast gives null
    // if it was not built as that package's class.
    auto* dialog = dynamic_cast<::Quillmoor::Dialog::UI_Dialog*>(View().m_Dialog);
    ASSERT_NE(dialog, nullptr) << "the dialogue package's panel";
    EXPECT_FALSE(dialog->visible());
    hub->Publish(DialogLineUpdateEvent{"", "Feed the cat."});
    EXPECT_TRUE(dialog->visible() && dialog->m_DialogBox->visible());
    EXPECT_EQ(dialog->m_DialogBox->m_Content->text(), "Feed the cat.");
    hub->Publish(DialogExitEvent{});
    EXPECT_FALSE(dialog->visible());
}

// Ten draws with no gamma and 9 tickets are refused on the device, and the popup offers the shop.
// Its button has to turn one toggle off and the other on; no shop screen is registered here, so
// the toggles are what is checked.
TEST_F(GachaStation, TheShopPopupsButtonLeavesForTheShop) {
    UserRuntimeData::Instance->playerProfile.Profile()->nGammaFree = 0;
    UserRuntimeData::Instance->playerProfile.Profile()->nGammaPaid = 0;
    Open();
    ASSERT_TRUE(driver.Click(P("DrawGacha/DrawButton_Multiple")));
    ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
    ASSERT_TRUE(driver.Click("GenericPopUpView/EnterButton")) << driver.Dump();
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kGachaStationView); }));
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::GachaStation));
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::Shop));
}

// Nothing is kept from a first draw until it is confirmed: the draw and two redraws leave the gear
// empty, and the confirmation credits, sets the claimed flag and returns the page to ordinary
// mode.
TEST_F(GachaStation, AFirstDrawIsRedrawnUntilConfirmedAndCreditedOnlyThen) {
    UserRuntimeData::Instance->playerProfile.Profile()->details->claimedFirstDraw = false;
    // A rate of 0.25 prints as 25.00%, which marks the table as that of the first-draw pool.
    for (auto& item : gacha.firstPool["details"]["items"]) item["probability"] = 0.25;
    // Served in this order: the first draw, then the two redraws.
    gacha.firstDrawItems = {"G_11048", "C_1003", "G_11036"};
    PlacingParticles particles;
    struct ResetServices {
        ~ResetServices() { LoadingScreenServices::Reset(); }
    } reset;
    LoadingScreenServices::Current().particleManager = [&]() -> IParticleManager* { return &particles; };
    Open();
    auto& view = View();
    // Taken while the effects exist, to see later that the first draw destroyed them.
    loom::Handle<loom::GameObject> buttonEffect =
        view.m_DrawGacha->m_DrawButton_FirstDraw->m_holder->nativeObject();
    loom::Handle<loom::GameObject> starEffect = view.m_DrawGacha->m_StarHolder->nativeObject();
    ASSERT_TRUE(buttonEffect && starEffect) << "the first-draw button shows its effects";
    // The onboarding listens on the yes button from the station's opening:
    // the confirmation joins it rather than replacing it.
    int onboardingHeardYes = 0;
    view.m_GachaResultPanel->m_ConfirmPopup->m_YesButton->onClick.Add(
        std::function<void()>([&] { ++onboardingHeardYes; }));
    EXPECT_EQ(view.m_DrawGacha->m_IsFirstDraw->selectedIndex(), 1);
    ASSERT_TRUE(driver.Click(P("DrawGacha/InfoButton")));
    auto* table = view.m_GachaInfoPanel->m_GachaProbabilityList;
    ASSERT_EQ(table->numChildren(), 10);
    EXPECT_EQ(dynamic_cast<::Quillmoor::GachaStation::UI_ItemDetailProbability*>(table->GetChildAt(0))
                  ->m_Probability->text(),
              "25.00%")
        << "first-draw mode shows the first-draw pool's table";
    ASSERT_TRUE(driver.Click(P("GachaInfoPanel/CloseButton")));

    FirstDraw();
    engine.RunFrame();
    EXPECT_FALSE(buttonEffect || starEffect) << "made, the first draw's button effects go";
    EXPECT_EQ(fishEvents, 1);
    auto sent = RequestsTo("POST", "/gacha/draw/first");
    ASSERT_EQ(sent.size(), 1u);
    // Drawing names the ordinary pool, while the confirmation below names the first-draw pool.
    EXPECT_EQ(Json::parse(sent[0].body), (Json{{"id", Pool::GACHA_NORMAL_POOL_ID}}));
    EXPECT_EQ(view.m_GachaResultPanel->m_IsFirstDraw->selectedIndex(), 1);
    EXPECT_TRUE(view.m_GachaResultPanel->m_RedrawPanel->visible());
    EXPECT_TRUE(UserRuntimeData::Instance->playerProfile.Gears().empty())
        << "nothing before the confirmation";

    const char* redrawn[] = {"icons/cat-1003", "icons/weapon-11036"};
    for (const char* icon : redrawn) {
        // A redraw skips feeding and video, so the loop waits for the result page directly.
        ASSERT_TRUE(driver.Click(P("GachaResultPanel/RedrawButton")));
        ASSERT_TRUE(Pump([&] { return Page() == "SingleGachaResult"; }));
        EXPECT_FALSE(VideoShown()) << "a redraw shows the item at once";
        ASSERT_TRUE(driver.Click(P("GachaSingleResult")));
        ASSERT_EQ(Page(), "GachaResult");
        EXPECT_EQ(RowIcons(), (std::vector<std::string>{icon}));
    }
    EXPECT_EQ(RequestsTo("POST", "/gacha/draw/first").size(), 3u);
    EXPECT_TRUE(UserRuntimeData::Instance->playerProfile.Gears().empty());

    ASSERT_TRUE(driver.Click(P("GachaResultPanel/ConfirmFirstDrawButton")));
    EXPECT_TRUE(view.m_GachaResultPanel->m_ConfirmPopup->visible());
    EXPECT_EQ(view.m_GachaResultPanel->m_ConfirmPopup->m_Content->text(), "ConfirmFirstDraw");
    ASSERT_TRUE(driver.Click(P("GachaResultPanel/ConfirmPopup/YesButton")));
    ASSERT_TRUE(Pump([&] { return Page() == "DrawGacha"; }));
    EXPECT_EQ(onboardingHeardYes, 1);
    auto confirm = RequestsTo("POST", "/gacha/draw/first/confirm");
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_EQ(Json::parse(confirm[0].body), (Json{{"id", Pool::GACHA_FIRST_DRAW_POOL_ID}}));
    EXPECT_TRUE(Profile().details->claimedFirstDraw);
    EXPECT_TRUE(UserRuntimeData::Instance->playerProfile.Gears().contains("G_11048"));
    EXPECT_EQ(view.m_DrawGacha->m_IsFirstDraw->selectedIndex(), 0);
    EXPECT_FALSE(Loading());
}

// The draw itself works and the confirmation is answered with a 500. The claimed flag stays false
// and no gear is added, yet this opening of the station goes back to the ordinary draw page.
TEST_F(GachaStation, AFailedConfirmationCreditsNothingAndLeavesFirstDrawMode) {
    UserRuntimeData::Instance->playerProfile.Profile()->details->claimedFirstDraw = false;
    FailPath("/gacha/draw/first/confirm", 500, R"({"statusCode":500,"message":"down"})");
    Open();
    FirstDraw();
    ASSERT_TRUE(driver.Click(P("GachaResultPanel/ConfirmFirstDrawButton")));
    ASSERT_TRUE(driver.Click(P("GachaResultPanel/ConfirmPopup/YesButton")));
    ASSERT_TRUE(Pump([&] { return PopupOpen() && Page() == "DrawGacha"; }));
    EXPECT_FALSE(Profile().details->claimedFirstDraw);
    EXPECT_TRUE(UserRuntimeData::Instance->playerProfile.Gears().empty());
    EXPECT_EQ(View().m_DrawGacha->m_IsFirstDraw->selectedIndex(), 0);
    EXPECT_FALSE(Loading());
}

}  // namespace
