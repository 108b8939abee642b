// The mailbox cache over a loopback backend: the predicates, the read mark,
// and claims and deletion following the backend's copy of the mail.

#include <gtest/gtest.h>

#include "backend/client/API.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/MessageHubSingleton.h"
#include "social/mail/MailBoxLogic.h"
#include "social/tests/MailTestBackend.h"

namespace Quillmoor::testing {
namespace {

class MailBoxLogicTest : public FacadeTest {
protected:
    // The base goes first because the handler needs its server and the logic needs its hub. A path
    // the mailbox does not serve gets a 404, so a wrong path shows up as a failed request.
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (!backend.Serve(req, res)) res.status = 404;
        });
        logic = std::make_unique<MailBoxLogic>(UserRuntimeData::Instance.get(), &hub->GetMessageHub());
    }
    // Looks the mail up anew on each call, so a test sees the current cache even after a fetch or
    // an answer has changed it. The id must be in the cache, so `MailData()` has to be filled
    // first.
    MailBoxData& Local(const std::string& id) { return *logic->MailData()->at(id); }

    MailTestBackend backend;
    std::unique_ptr<MailBoxLogic> logic;
};

TEST_F(MailBoxLogicTest, ThePredicatesReadTheFlagsRewardsAndCurrencies) {
    using M = MailTestBackend;
    auto with = [](Json mail, Json rewards, int gamma, int photon) {
        // A null argument leaves the "rewards" key out altogether, which is a different case from
        // a reward map with no items in it.
        if (!rewards.is_null()) mail["rewards"] = rewards;
        mail["nGammaFree"] = gamma;
        mail["nPhoton"] = photon;
        return mail;
    };
    const Json items = {{"items", {{{"itemID", "I_1"}, {"quantity", 1}}}}};
    const Json emptyItems = {{"items", Json::array()}};
    const Json otherKey = {{"gears", Json::array()}};
    struct Case {
        const char* name;
        Json mails;
        bool unclaimed, claimed, hasMails;
    };
    // The flags are in the order unclaimed, claimed, has mails. Currency counts only beside an
    // "items" key: 9 gamma with another key gives false, while an empty item list with 5 photons
    // gives true. A deleted mail still counts as claimed but no longer as a mail in the box.
    const Case cases[] = {
        {"an empty box", Json::array(), false, false, false},
        {"a mail with an item", Json::array({with(M::Mail("a", false, false, false), items, 0, 0)}), true,
         false, true},
        {"no \"items\" key, even with premium",
         Json::array({with(M::Mail("a", false, false, false), otherKey, 9, 0)}), false, false, true},
        {"no reward map", Json::array({with(M::Mail("a", false, false, false), nullptr, 9, 9)}), false, false,
         true},
        {"empty items but photons", Json::array({with(M::Mail("a", false, false, false), emptyItems, 0, 5)}),
         true, false, true},
        {"empty items and nothing else",
         Json::array({with(M::Mail("a", false, false, false), emptyItems, 0, 0)}), false, false, true},
        {"claimed and deleted", Json::array({with(M::Mail("a", true, true, true), items, 0, 0)}), false, true,
         false},
    };
    EXPECT_FALSE(logic->HasMails() || logic->IsContainClaimedMail() || logic->IsContainUnclaimedMail())
        << "before the first fetch";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fetch is awaited before the next row replaces the list, so one logic object goes
        // through all rows and must not keep flags from the row before.
        backend.mails = c.mails;
        ASSERT_TRUE(Await(logic->ReceiveMessageFromAPI()));
        EXPECT_EQ(logic->IsContainUnclaimedMail(), c.unclaimed);
        EXPECT_EQ(logic->IsContainClaimedMail(), c.claimed);
        EXPECT_EQ(logic->HasMails(), c.hasMails);
    }
}

TEST_F(MailBoxLogicTest, ReadingMarksAtOnceThenFollowsTheAnswer) {
    ASSERT_TRUE(Await(logic->ReceiveMessageFromAPI()));
    // Makes the answer contradict the local mark. Without that, the mark set at once and the one
    // taken from the answer would look the same.
    backend.answerUnread = true;
    logic->ReadMessage("m-rich");
    EXPECT_TRUE(Local("m-rich").is_read) << "before the answer";
    // ReadMessage gives nothing to await, so frames are pumped until the answer has turned the
    // mark back.
    ASSERT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return !Local("m-rich").is_read; }));
    EXPECT_EQ(RequestsTo("POST", "/mail/m-rich/read").size(), 1u);
    EXPECT_EQ(Json::parse(RequestsTo("POST", "/mail/m-rich/read")[0].body), (Json{{"mail_id", "m-rich"}}));
    logic->ReadMessage("m-unknown");
    EXPECT_TRUE(RequestsTo("POST", "/mail/m-unknown").empty());
}

TEST_F(MailBoxLogicTest, ClaimsAndDeletionTakeTheFlagsFromTheAnswersCopy) {
    ASSERT_TRUE(Await(logic->ReceiveMessageFromAPI()));
    // Unknown ids are answered locally.
    EXPECT_FALSE(Await(logic->DeleteSingleMessage("m-unknown")));
    EXPECT_FALSE(Await(logic->ClaimSingleMailReward("m-unknown")));
    EXPECT_TRUE(RequestsTo("POST", "/mail/m-unknown").empty());

    // An answer without the mail leaves it unclaimed and gives none.
    backend.leaveOutOfAnswers = true;
    // The backend has marked its own m-rich claimed by now, yet the cached mail must stay
    // unclaimed: the cache follows the mail in the answer, not the mere success of the request.
    EXPECT_FALSE(Await(logic->ClaimSingleMailReward("m-rich")));
    EXPECT_FALSE(Local("m-rich").is_claimed);
    EXPECT_FALSE(Await(logic->DeleteSingleMessage("m-plain")));
    EXPECT_FALSE(Local("m-plain").is_deleted);

    backend.leaveOutOfAnswers = false;
    auto claimed = Await(logic->ClaimSingleMailReward("m-plain"));
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(claimed->is_claimed);
    EXPECT_TRUE(Local("m-plain").is_claimed);
    EXPECT_TRUE(Await(logic->DeleteSingleMessage("m-plain")));
    EXPECT_TRUE(Local("m-plain").is_deleted);
    // All three backend mails are claimed at this point, m-rich by the claim whose answer left it
    // out. Nothing is left to grant, so the mail that comes back has an empty item list; the check
    // is only that a mail comes back.
    EXPECT_TRUE(Await(logic->ClaimAllMailRewards())) << "what was granted, as one mail";

    // A failed request reaches the caller; only the list fetch shows the popup.
    backend.failing = true;
    // Deletion passes the error on to its caller and opens no popup. The list fetch further down
    // does the reverse: it opens the popup and returns false.
    EXPECT_NE(FailureOf(logic->DeleteSingleMessage("m-rich")), "");
    EXPECT_FALSE(PopupOpen());
    auto old = logic->MailData();
    EXPECT_FALSE(Await(logic->ReceiveMessageFromAPI()));
    EXPECT_TRUE(PopupOpen());
    EXPECT_EQ(logic->MailData(), old) << "a failed fetch keeps the old map";
}

TEST_F(MailBoxLogicTest, AListNamingAMailTwiceIsRefusedWithThePopup) {
    // The default list already holds m-plain, so this adds a second mail with the same id. The
    // fetch fails as a whole and does not keep one of the two.
    backend.mails.push_back(MailTestBackend::Mail("m-plain", false, false, false));
    EXPECT_FALSE(Await(logic->ReceiveMessageFromAPI()));
    EXPECT_TRUE(PopupOpen());
}

}  // namespace
}  // namespace Quillmoor::testing
