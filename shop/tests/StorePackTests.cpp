// Time-limited store packs on a stand-in home-space top bar: offers, ends,
// purchases and the account's save file.

#include <memory>

#include "backend/player/UserDataFiles.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/data/ShopDefinitions.h"
#include "core/ui/ActionQueue.h"
#include "shop/store/IAPPackManager.h"

using namespace Quillmoor;

namespace {

// Plays repeated visits to the home space against the pack manager, with a fake top bar, packs
// built by the test and a clock that starts at kNow and moves only when a test moves it. Each
// visit gets an empty bar and a new manager, so what lasts from one to the next is the account's
// save file and the fixture's pack list. The manager takes buttons from the bar and gives each a
// pack, a save entry and a purchase callback. Tests then read the ids on the bar and the saved
// text.
constexpr int64_t kNow = 1'800'000'000;

// Borrows the pack and the save entry it is given. It reads the end time through the entry, so a
// changed end is seen at once, but the button must not be asked after the entry's owner is gone.
struct StandInButton : IAPPackButton {
    const IAPPackSO* pack = nullptr;
    IAPPackSaveDetail* entry = nullptr;
    std::function<void(IAPPackSaveDetail&)> onPurchased;
    bool popped = false;
    void Init(const IAPPackSO& p, IAPPackSaveDetail& e, std::function<void(IAPPackSaveDetail&)> cb) override {
        pack = &p;
        entry = &e;
        onPurchased = std::move(cb);
    }
    // True means the time is up, which is the manager's sign to take the button back.
    bool UpdateRemainingTime() override { return IAPPackManager::IsPackExpired(*entry); }
    void AutoPopup(ActionQueue& queue) override {
        // Only queued here: popped turns true when the queue runs the action, so the button has to
        // live until then.
        queue.AddAction([this] { popped = true; });
    }
    const IAPPackSaveDetail* Entry() const override { return entry; }
};

struct StandInTopBar : IAPPackButtonList {
    // Held by pointer so that a button's address stays valid while the vector grows.
    std::vector<std::unique_ptr<StandInButton>> shown;
    IAPPackButton* AddItemFromPool() override {
        shown.push_back(std::make_unique<StandInButton>());
        return shown.back().get();
    }
    int numChildren() const override { return static_cast<int>(shown.size()); }
    IAPPackButton* GetChildAt(int i) override { return shown[i].get(); }
    void RemoveChildToPool(IAPPackButton* b) override {
        // Erasing destroys the button, so a pointer taken from the bar must not be used
        // afterwards.
        std::erase_if(shown, [b](const auto& s) { return s.get() == b; });
    }
    // An id ends in "*" if its button has popped up, as in "pack.a*".
    std::vector<std::string> Ids() const {
        std::vector<std::string> out;
        for (const auto& b : shown) out.push_back(b->pack->ProductID() + (b->popped ? "*" : ""));
        return out;
    }
};

struct StorePacks : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        // Both hooks read the fixture at each call, so a test can change now or packs between
        // visits without setting them again.
        IAPPackManager::nowSeconds = [this] { return now; };
        IAPPackManager::packSource = [this] {
            std::vector<IAPPackSO*> out;
            for (auto& p : packs) out.push_back(p.get());
            return out;
        };
        SetProfile(EOnboardingState::Completed);
    }
    void TearDown() override {
        IAPPackManager::nowSeconds = nullptr;
        IAPPackManager::packSource = nullptr;
        FacadeTest::TearDown();
    }
    void SetProfile(EOnboardingState state, std::string mission = "1-1") {
        APIProfile profile;
        // The name holds path characters on purpose of the check that the save file's path has no
        // "/../" in it.
        profile.username = "../alice";
        profile.missionId = mission;
        profile.skipTutorial.emplace();
        profile.skipTutorial->OnboardingState = state;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // A duration of -1 minutes means no end. The returned reference stays valid when more packs
    // are added, since the vector holds pointers.
    IAPPackSO& AddPack(std::string id, int32_t minutes, EFirstShowCondition condition,
                       std::string mission = "") {
        packs.push_back(std::make_unique<IAPPackSO>());
        auto& p = *packs.back();
        p._productID = std::move(id);
        p._packDuration = minutes;
        p._firstShowCondition = condition;
        p._afterCompleteMissionID = std::move(mission);
        return p;
    }
    // One run of the home space: its manager over a fresh top bar, the
    // start queue run.
    std::unique_ptr<IAPPackManager> SetUpHome() {
        bar = std::make_unique<StandInTopBar>();
        // The queue is initialised before the manager gets it and started after, so popups have
        // already run when this returns and tests can check them directly.
        queue.Init();
        auto manager = std::make_unique<IAPPackManager>(bar.get(), &queue);
        queue.StartActionQueue();
        return manager;
    }
    Nullable<std::string> SaveText() {
        return UserDataFiles::LoadFile(IAPPackManager::SaveFileName, "../alice");
    }

    int64_t now = kNow;
    std::vector<std::unique_ptr<IAPPackSO>> packs;
    // The manager points to the bar and the queue. It is a local of the test, so it is destroyed
    // before these members.
    std::unique_ptr<StandInTopBar> bar;
    ActionQueue queue;
};

}  // namespace

TEST(StorePackTime, ExpiryAndTheTimerTextFollowTheEnd) {
    // There is no fixture here, so the clock is set and cleared by hand. IsPackExpired reads it,
    // while RemainingTimeText is given the time.
    IAPPackManager::nowSeconds = [] { return kNow; };
    struct Row {
        int64_t end;
        bool expired;
        std::optional<std::string> text;
    } rows[] = {
        {-1, false, "-"},
        {kNow, true, std::nullopt},
        {kNow + 1, false, "0h 0m"},
        {kNow + 60 * 60, false, "1h 0m"},
        {kNow + 30 * 3600 + 59, false, "30h 0m"},
        {kNow - 5, true, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IAPPackManager::IsPackExpired(IAPPackSaveDetail{"p", row.end, 0}), row.expired)
            << row.end - kNow;
        EXPECT_EQ(IAPPackManager::RemainingTimeText(row.end, kNow), row.text) << row.end - kNow;
    }
    IAPPackManager::nowSeconds = nullptr;
}

TEST_F(StorePacks, BeforeOnboardingCompletesNothingIsOfferedNorSaved) {
    AddPack("pack.a", 60, EFirstShowCondition::EnterSocialHub);
    SetProfile(EOnboardingState::SelectMission);
    auto manager = SetUpHome();
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_TRUE(bar->shown.empty());
    EXPECT_FALSE(SaveText());
}

TEST_F(StorePacks, OneMissingPackIsOfferedAndPoppedUpPerSetUpAndTheSaveKeepsItsEnd) {
    AddPack("pack.mission", 60, EFirstShowCondition::AfterCompleteMission, "1-1");
    AddPack("pack.a", 60, EFirstShowCondition::EnterSocialHub);
    AddPack("pack.b", -1, EFirstShowCondition::EnterSocialHub);

    auto first = SetUpHome();
    EXPECT_EQ(bar->Ids(), (std::vector<std::string>{"pack.mission", "pack.a*"}))
        << "the pack available by mission enters without a popup; one more pack with it";
    // The end is 1800000000 + 60 * 60 = 1800003600. Entries are written in id order, so pack.a
    // precedes pack.mission although it was added later.
    EXPECT_EQ(
        *SaveText(),
        R"({"Username":"../alice","PackSaveDetails":{"pack.a":{"PackID":"pack.a","PackEndTimestamp":1800003600,"PurchaseCount":0},)"
        R"("pack.mission":{"PackID":"pack.mission","PackEndTimestamp":1800003600,"PurchaseCount":0}}})");
    EXPECT_TRUE(std::filesystem::exists(UserDataFiles::PathOf(IAPPackManager::SaveFileName, "../alice")));
    EXPECT_EQ(UserDataFiles::PathOf(IAPPackManager::SaveFileName, "../alice").find("/../"),
              std::string::npos);
    first.reset();

    now += 600;
    auto second = SetUpHome();
    // pack.a is in the save by now, so pack.b takes this visit's one place for a new pack and its
    // popup.
    EXPECT_EQ(bar->Ids(), (std::vector<std::string>{"pack.mission", "pack.a", "pack.b*"}));
    EXPECT_EQ(second->PackSave().PackSaveDetails.at("pack.a").PackEndTimestamp, kNow + 3600)
        << "the end is kept";
    EXPECT_EQ(second->PackSave().PackSaveDetails.at("pack.b").PackEndTimestamp, -1);
    second.reset();

    // A pack whose duration became -1 loses its end; no new pack means no popup.
    packs[1]->_packDuration = -1;
    // Now 7800 seconds past the first visit, beyond the 3600 of both timed packs. pack.a survives
    // because its end is replaced by -1 before it is judged expired.
    now += 7200;
    auto third = SetUpHome();
    EXPECT_EQ(bar->Ids(), (std::vector<std::string>{"pack.a", "pack.b"})) << "the mission pack has expired";
    EXPECT_EQ(third->PackSave().PackSaveDetails.at("pack.a").PackEndTimestamp, -1);
}

TEST_F(StorePacks, APurchaseCountsWritesAndRemovesTheButtonAtOnceAndTheLoopDropsExpiredOnes) {
    AddPack("pack.a", 60, EFirstShowCondition::EnterSocialHub);
    auto manager = SetUpHome();
    ASSERT_EQ(bar->Ids(), (std::vector<std::string>{"pack.a*"}));
    auto* button = bar->shown[0].get();
    button->onPurchased(*button->entry);
    EXPECT_TRUE(bar->shown.empty()) << "removed within the same call";
    EXPECT_NE(SaveText()->find(R"("PurchaseCount":1)"), std::string::npos);
    manager.reset();
    AddPack("pack.b", 1, EFirstShowCondition::EnterSocialHub);
    manager = SetUpHome();
    // pack.a's hour is not over, so the purchase count alone keeps it away.
    EXPECT_EQ(bar->Ids(), (std::vector<std::string>{"pack.b*"})) << "a bought pack never shows again";

    // One second past pack.b's single minute; the pumped frames let the manager's loop notice.
    now += 61;
    ASSERT_TRUE(Pump([&] { return bar->shown.empty(); }, 40))
        << "the refresh loop returns the expired button";
    manager->Reset();
}

TEST_F(StorePacks, ANewPackOfDurationZeroGetsNoButtonAndTheNextButtonPopsUp) {
    AddPack("pack.a", 60, EFirstShowCondition::EnterSocialHub);
    // This visit only puts pack.a into the save, so that it is no longer new in the next one.
    SetUpHome();
    AddPack("pack.zero", 0, EFirstShowCondition::EnterSocialHub);
    // Moves pack.zero to the front and drops the emptied slot, so the manager meets it before
    // pack.a. Its end equals the current time, which already counts as expired.
    packs.insert(packs.begin(), std::move(packs.back()));
    packs.pop_back();
    auto manager = SetUpHome();
    EXPECT_EQ(bar->Ids(), (std::vector<std::string>{"pack.a*"}));
    // The pack is recorded although it never got a button.
    EXPECT_TRUE(manager->PackSave().PackSaveDetails.count("pack.zero"));
}
