// The daily check-in decision, calendar and request, and the redeem code's
// text handling and request, against a loopback backend.

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "shop/rewards/DailyBonus.h"
#include "shop/rewards/RedeemCode.h"

using namespace Quillmoor;
using namespace Quillmoor::DailyBonus;

namespace {

// Serves both as the end of the check-in route and as the key into the progress map, so the two
// cannot drift apart.
const std::string kCampaign = PlayerProfile::DailyBonusId;

// Builds one campaign's progress. In the tests below 2 of 7 can still check in and 7 of 7 cannot.
Progress Entry(int32_t count, int32_t total) {
    Progress p;
    p.checkInCount = count;
    p.totalCheckInCount = total;
    return p;
}

// Adds the check-in and redeem routes to the loopback backend and records the events that a
// successful check-in publishes. A test can turn the check-in answer into a refusal between two
// calls.
struct Rewards : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/check-in-reward/check-in/" + kCampaign) {
                if (refuseCheckIn) {
                    res.status = 400;
                    res.set_content(R"({"statusCode":400,"message":"already checked in"})",
                                    "application/json");
                } else {
                    // The time lies an hour back, which makes the claim count as consecutive. The
                    // answer carries no total, and the check-in test relies on that when it asks
                    // whether the stored entry can check in again.
                    res.set_content(R"({"check_in_count":3,"last_check_in_ts":)" +
                                        std::to_string(loom::DateTime::UnixNowSeconds() - 3600) + "}",
                                    "application/json");
                }
                return true;
            }
            if (req.path == "/redeem/game") {
                const Json body = Json::parse(req.body);
                // An exact match, so a code sent with its space or line ending still in it would
                // be refused.
                if (body.value("code", "") == "ABC123") {
                    res.set_content(
                        R"({"code":"ABC123","created_at":1,"rewards":{"items":[],"characters":["C_51"],"gears":[]},"nGammaFree":10,"nPhoton":-50})",
                        "application/json");
                } else {
                    res.status = 400;
                    res.set_content(R"({"statusCode":400,"message":"invalid code"})", "application/json");
                }
                return true;
            }
            // Leaves all other paths, such as the inventory and profile refreshes, to the rest of
            // the fake backend.
            return false;
        };
        hub->GetMessageHub().Subscribe<ClaimDailyRewardEvent>(
            [this](ClaimDailyRewardEvent& e) { claims.push_back(e); });
        hub->GetMessageHub().Subscribe<UpdateCurrencyEvent>([this] { ++currencyUpdates; });
    }
    bool refuseCheckIn = false;
    std::vector<ClaimDailyRewardEvent> claims;
    int currencyUpdates = 0;
};

}  // namespace

TEST(DailyBonusCalendar, TheAutomaticCheckInIsQueuedOnlyWhenTheBackendLeavesOneOpen) {
    DailyBonusData campaign;
    DailyBonusData claimed;
    claimed.claimed_today = true;
    using Map = std::map<std::string, Progress>;
    // The campaign is a pointer and the progress is optional, so the rows can tell missing
    // campaign data, a missing map and an empty map apart. A missing or empty map queues the
    // check-in, and an empty one does so even over claimed_today. A map with entries but none for
    // this campaign does not.
    struct Row {
        const DailyBonusData* campaign;
        ProgressMap progress;
        bool queued;
        const char* why;
    } rows[] = {
        {nullptr, std::nullopt, false, "no campaign data"},
        {&campaign, std::nullopt, true, "no progress map"},
        {&claimed, Map{}, true, "an empty map, even when claimed today"},
        {&claimed, Map{{kCampaign, Entry(2, 7)}}, false, "claimed today"},
        {&campaign, Map{{"other", Entry(2, 7)}}, false, "no entry for the campaign"},
        {&campaign, Map{{kCampaign, Entry(7, 7)}}, false, "the entry cannot check in"},
        {&campaign, Map{{kCampaign, Entry(2, 7)}}, true, "the entry can check in"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ShouldQueueAutoCheckIn(row.campaign, row.progress, kCampaign), row.queued) << row.why;
}

TEST(DailyBonusCalendar, DayMarksFollowTheCheckInCount) {
    // Writes the seven days as one string. Received is looked at first, so a day marked both ways
    // would show as R.
    auto marks = [](int32_t count) {
        std::string out;
        for (int i = 0; i < 7; ++i) {
            const Marks m = MarksOf(i, count);
            out += m.received ? 'R' : (m.today ? 'T' : '.');
        }
        return out;
    };
    // Days are counted from 0: those below the count are received and the one equal to it is
    // today. With a count of 6, days 0 to 5 are R and day 6 is T; with 7, no day is left to be
    // today.
    EXPECT_EQ(marks(0), "T......");
    EXPECT_EQ(marks(6), "RRRRRRT");
    EXPECT_EQ(marks(7), "RRRRRRR");
    // Without a progress map the count is 0, which is the calendar of a player who has never
    // checked in.
    EXPECT_EQ(CheckInCount(std::nullopt, kCampaign), 0);
    EXPECT_EQ(CheckInCount(std::map<std::string, Progress>{{kCampaign, Entry(4, 7)}}, kCampaign), 4);
}

TEST(DailyBonusCalendar, AnItemThatIsNotFoundLeavesNoDayAndTheLaterOnesMoveUp) {
    // The look-up is a replaceable global, so the original is kept to be put back.
    auto saved = lookUp;
    lookUp = [](DailyBonusItemType type, const std::string& id) -> std::optional<Look> {
        if (type == DailyBonusItemType::Items) {
            if (id == "O_1") return Look{"ui://Icons/Orb", "Orb"};
            return std::nullopt;
        }
        if (type == DailyBonusItemType::Gear) return Look{"ui://Icons/Gun", "Gun " + id};
        // An empty look still counts as found. Returning nullopt here would drop the currency and
        // character days too.
        return Look{};
    };
    DailyBonusData campaign;
    campaign.rewards.emplace();
    // Seven rewards in, six days out: I_missing is dropped, so SableGamma moves from index 3 to 2
    // and Gear from 4 to 3. The unknown Bananas is kept and takes the SablePhoton type.
    for (auto [type, quantity, item] : std::vector<std::array<std::string, 3>>{{"SablePhoton", "100", ""},
                                                                               {"Items", "2", "O_1"},
                                                                               {"Items", "1", "I_missing"},
                                                                               {"SableGamma", "5", ""},
                                                                               {"Gear", "1", "G_11036"},
                                                                               {"Character", "1", ""},
                                                                               {"Bananas", "9", ""}}) {
        campaign.rewards->push_back({type, quantity, item});
    }
    const auto days = Days(campaign);
    lookUp = saved;
    ASSERT_EQ(days.size(), 6u);
    std::vector<DailyBonusItemType> types;
    for (const auto& d : days) types.push_back(d.type);
    EXPECT_EQ(types,
              (std::vector<DailyBonusItemType>{
                  DailyBonusItemType::SablePhoton, DailyBonusItemType::Items, DailyBonusItemType::SableGamma,
                  DailyBonusItemType::Gear, DailyBonusItemType::Character, DailyBonusItemType::SablePhoton}));
    EXPECT_EQ(days[1].name, "Orb");
    EXPECT_EQ(days[2].quantity, "5") << "the missing item's day is gone";
    EXPECT_EQ(days[3].icon, "ui://Icons/Gun");
    EXPECT_EQ(days[5].quantity, "9") << "an unknown type shows as the first kind";
}

TEST_F(Rewards, ACheckInPublishesTheClaimRefreshesInventoryThenProfileAndStoresTheAnswer) {
    auto result = Await(CheckIn(kCampaign));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->refreshed);
    EXPECT_EQ(result->progress.checkInCount, 3);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].ClaimRewardDay, 3);
    EXPECT_TRUE(claims[0].IsClaimedConsecutively) << "an hour since the check-in";
    // A lower bound, since the number of updates published along the way is not part of the rule.
    EXPECT_GE(currencyUpdates, 1);
    std::vector<std::string> order;
    for (const auto& r : server.Requests())
        order.push_back(r.method + " " + r.target.substr(0, r.target.find('/', 1)));
    EXPECT_EQ(order, (std::vector<std::string>{"POST /check-in-reward", "GET /game", "GET /profile"}));
    const auto& profile = UserRuntimeData::Instance->playerProfile.Profile();
    ASSERT_TRUE(profile && profile->details && profile->details->checkInProgress);
    const auto& stored = profile->details->checkInProgress->at(kCampaign);
    EXPECT_EQ(stored.checkInCount, 3);
    EXPECT_FALSE(stored.CanCheckIn()) << "no total until the profile is fetched again";

    refuseCheckIn = true;
    claims.clear();
    // Counted afresh, so that the difference below belongs to the refused check-in alone.
    const size_t before = server.RequestCount();
    EXPECT_FALSE(Await(CheckIn(kCampaign)));
    EXPECT_TRUE(claims.empty());
    EXPECT_EQ(server.RequestCount(), before + 1) << "nothing is refreshed after a refused check-in";
}

TEST(RedeemCodeText, PastingDropsSpacesAndSendingDropsCarriageReturnLineFeedPairs) {
    struct Row {
        std::string in, pasted, sent;
    } rows[] = {
        {"ABC 123\r\n", "ABC123\r\n", "ABC123"},
        {"   ", "", ""},
        {"A\tB\nC", "A\tB\nC", "A\tB\nC"},
        {"X\r\n\r\nY\r", "X\r\n\r\nY\r", "XY\r"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RedeemCode::PastedText(row.in), row.pasted);
        EXPECT_EQ(RedeemCode::CodeToSend(RedeemCode::PastedText(row.in)), row.sent);
    }
}

TEST_F(Rewards, ARedeemedCodeMirrorsItsRewardsAndARefusedOneAnswersNone) {
    APIProfile profile;
    profile.address = "0xA11CE";
    // Starting values for the mirrored rewards: 1 + 10 free gamma gives 11, and 20 - 50 photon
    // would be -30 and is held at 0.
    profile.nGammaFree = 1;
    profile.nPhoton = 20;
    UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    // Looks the profile up anew on each call, so it follows a profile that has been replaced. A
    // profile must be present, as the optional is dereferenced without a check.
    APIs::Neighbours().currentProfile = [] { return &*UserRuntimeData::Instance->playerProfile.Profile(); };
    // Collects the log messages of both redeem calls, to show at the end that neither code was
    // written to the log.
    struct Lines : loom::LogSink {
        std::vector<std::string> all;
        void Write(const loom::LogRecord& r) override { all.push_back(r.message); }
    };
    auto lines = std::make_shared<Lines>();
    loom::Log::AddSink(lines);

    auto granted = Await(RedeemCode::Redeem(RedeemCode::PastedText("ABC 123\r\n")));
    ASSERT_TRUE(granted);
    auto sent = RequestsTo("POST", "/redeem/game");
    ASSERT_EQ(sent.size(), 1u);
    // Compared as parsed JSON, so the order of the keys in the body does not matter.
    EXPECT_EQ(Json::parse(sent[0].body), (Json{{"code", "ABC123"}, {"address", "0xA11CE"}}));
    const auto& now = *UserRuntimeData::Instance->playerProfile.Profile();
    EXPECT_EQ(now.nGammaFree, 11);
    EXPECT_EQ(now.nPhoton, 0) << "never below 0";
    EXPECT_EQ(RequestsTo("GET", "/game/inventory/").size(), 1u)
        << "a granted character refetches characters and gear";

    EXPECT_FALSE(Await(RedeemCode::Redeem("WRONG")));
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->nGammaFree, 11);
    EXPECT_FALSE(PopupOpen()) << "a refused code is the view's to show";
    // Removed before the lines are read, so nothing is added to the vector during the loop.
    loom::Log::RemoveSink(lines);
    for (const auto& line : lines->all) {
        EXPECT_EQ(line.find("ABC123"), std::string::npos) << line;
        EXPECT_EQ(line.find("WRONG"), std::string::npos) << line;
    }

    // Without a token the call must fail before it reaches the network. The two requests counted
    // below are the accepted code and the refused one.
    APIs::API::AccessToken.reset();
    EXPECT_EQ(FailureOf(RedeemCode::Redeem("ABC123")), "Not Login");
    EXPECT_EQ(RequestsTo("POST", "/redeem/game").size(), 2u) << "nothing sent while nobody is signed in";
}
