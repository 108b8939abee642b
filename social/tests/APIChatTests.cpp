// The backend's friend requests: paths and bodies, the answer read, the
// sign-in check, the backend switched off, and the frame-wrapped operations'
// failures.

#include "backend/tests/FacadeTestSupport.h"
#include "social/friends/APIChat.h"
#include "social/friends/FriendListLogic.h"

using namespace Quillmoor;
using namespace Quillmoor::APIs;

namespace {

// The three players differ in what they leave out: bob has null fields, carol has a login time but
// no "random", and dave lacks all the optional fields.
const char* kPlayers =
    R"([{"username":"bob","display_name":"Bob","address":"0xb","last_login_game_at":null,"random":2,"nfts":null},)"
    R"({"username":"carol","display_name":"Carol","address":"0xc","last_login_game_at":"1700000000"},)"
    R"({"username":"dave","display_name":"Dave","address":"0xd"}])";

// Signs in and sets the three players as the answer before a test begins; the answer stays until a
// test sets another.
struct FriendRequests : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        API::AccessToken = std::string("token-abc");
        Answer(200, kPlayers);
    }
    void TearDown() override {
        // The switch is static and would outlast the test that turned it on, so it is cleared here
        // even for tests that never touch it.
        API::DisableIgnoreBackend(EIgnoreBackendSource::Onboarding);
        FacadeTest::TearDown();
    }
    // Runs frames until `done`.
    bool Until(const std::function<bool()>& done) { return loom::http::testing::PumpUntil(engine, done); }
};

// Runs the operations one after another against the loopback server and compares the recorded
// request with its row. The names hold a quote in the search row to show that the body is escaped
// as JSON.
TEST_F(FriendRequests, EachOperationSendsItsPathAndBody) {
    struct Row {
        std::function<loom::Task<void>()> call;
        std::string method, path, body;
    } rows[] = {
        {[]() -> loom::Task<void> { co_await APIChat::FetchFriendList(); }, "GET", "/friends", ""},
        {[]() -> loom::Task<void> { co_await APIChat::FetchPendingFriendList(); }, "GET",
         "/friends/pending_list", ""},
        {[]() -> loom::Task<void> { co_await APIChat::GetRandomPlayers(); }, "GET", "/friends/random_players",
         ""},
        {[]() -> loom::Task<void> { co_await APIChat::SearchPlayerInternal("Bo\"b"); }, "POST",
         "/profile/search", R"({"search":"Bo\"b"})"},
        {[] { return APIChat::SendFriendRequestInternal("0xb"); }, "POST", "/friends/request",
         R"({"receiver_address":"0xb"})"},
        {[] { return APIChat::AcceptFriendRequestInternal("0xb"); }, "POST", "/friends/accept",
         R"({"sender_address":"0xb"})"},
        {[] { return APIChat::RejectFriendRequestInternal("0xb"); }, "POST", "/friends/reject",
         R"({"sender_address":"0xb"})"},
        {[] { return APIChat::DeleteFriendInternal("0xb"); }, "DELETE", "/friends/delete",
         R"({"delete_address":"0xb"})"},
    };
    for (auto& row : rows) {
        const size_t before = server.RequestCount();
        Await(row.call());
        // Exactly one request may be added. Stopping here on a failure also keeps the checks below
        // from reading the request of an earlier row.
        ASSERT_EQ(server.RequestCount(), before + 1) << row.path;
        auto r = LastRequest();
        EXPECT_EQ(r.method, row.method);
        EXPECT_EQ(r.target, row.path);
        EXPECT_EQ(r.body, row.body) << row.path;
        // The token is sent as it is, without a "Bearer" prefix.
        EXPECT_EQ(r.Header("Authorization"), "token-abc");
    }
}

// Reads the fixture's answer through the list fetch, then through the search with a callback,
// where the list is reduced to one player or none.
TEST_F(FriendRequests, AnswersAreReadWithNullTextsAsEmpty) {
    auto list = Await(APIChat::FetchFriendList());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].username, "bob");
    // The answer holds null here, which has to arrive as an empty text and not fail the whole
    // list.
    EXPECT_EQ((*list)[0].last_login_game_at, "");
    EXPECT_EQ((*list)[0].random, 2);
    EXPECT_EQ((*list)[1].last_login_game_at, "1700000000");

    std::optional<FriendData> found;
    bool called = false;
    APIChat::SearchPlayer("x", [&](std::optional<FriendData> p) {
        found = p;
        called = true;
    });
    EXPECT_FALSE(called) << "the action runs in a later frame";
    ASSERT_TRUE(Until([&] { return called; }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->username, "bob") << "only the first match";

    // `found` still holds bob from the first search, so the last check passes only if the callback
    // really handed over none.
    Answer(200, "[]");
    called = false;
    APIChat::SearchPlayer("x", [&](std::optional<FriendData> p) {
        found = p;
        called = true;
    });
    ASSERT_TRUE(Until([&] { return called; }));
    EXPECT_FALSE(found);
}

// Without a token the inner operations fail with an exception the test can read, while the wrapped
// ones turn the same failure into a popup and skip their action.
TEST_F(FriendRequests, NothingIsSentBeforeSignInAndTheWrappedFormsShowTheErrorPopup) {
    API::AccessToken.reset();
    EXPECT_EQ(FailureOf(APIChat::FetchFriendList()), "Not Login");
    EXPECT_EQ(FailureOf(APIChat::DeleteFriendInternal("0xb")), "Not Login");
    bool acted = false;
    APIChat::SendFriendRequest("0xb", [&] { acted = true; });
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    EXPECT_FALSE(acted);
    // Closed so that the next popup check can only be met by TryFetchFriendList.
    ClosePopup();
    auto tried = APIChat::TryFetchFriendList();
    EXPECT_FALSE(Await(tried));
    EXPECT_TRUE(PopupOpen());
    // Covers the whole test: the missing token is noticed before the network is used.
    EXPECT_EQ(server.RequestCount(), 0u);
}

// The same two outcomes with a token present and the server answering 500: the fetch gives none,
// and the request's action stays unrun.
TEST_F(FriendRequests, AFailedFetchGivesNoListAndAFailedRequestRunsNoAction) {
    Answer(500, R"({"message":"down"})");
    EXPECT_FALSE(Await(APIChat::TryFetchPendingFriendList()));
    EXPECT_TRUE(PopupOpen());
    ClosePopup();
    bool acted = false;
    APIChat::AcceptFriendRequest("0xb", [&] { acted = true; });
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    EXPECT_FALSE(acted);
}

// The kinds of operation differ when the backend is ignored: the two friend lists are present but
// empty, random players and the search give none, and a request without an answer counts as done,
// so its action runs.
TEST_F(FriendRequests, WithTheBackendSwitchedOffListsAreEmptyAndRequestsCompleteUnsent) {
    API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    auto friends = Await(APIChat::FetchFriendList());
    ASSERT_TRUE(friends);
    EXPECT_TRUE(friends->empty());
    auto pending = Await(APIChat::FetchPendingFriendList());
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->empty());
    EXPECT_FALSE(Await(APIChat::GetRandomPlayers()));
    EXPECT_FALSE(Await(APIChat::SearchPlayerInternal("Bob")));
    bool acted = false;
    APIChat::DeleteFriend("0xb", [&] { acted = true; });
    ASSERT_TRUE(Until([&] { return acted; }));
    bool searched = false;
    // Starts filled, so that the none checked below must come from the callback.
    std::optional<FriendData> found = FriendData();
    APIChat::SearchPlayer("Bob", [&](std::optional<FriendData> p) {
        found = p;
        searched = true;
    });
    ASSERT_TRUE(Until([&] { return searched; }));
    EXPECT_FALSE(found);
    // Both counts close the test: nothing reached the server and nothing was reported as an error.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FALSE(PopupOpen());
}

// Drives FriendListLogic through the message hub alone, first with good answers and then with
// failing ones. The logic must exist before the first event, since it is the one listening.
TEST_F(FriendRequests, TheFriendLogicsFetchesReplaceTheListsAndFailuresChangeNothing) {
    FriendListLogic logic(nullptr, &hub->GetMessageHub());
    int ran = 0;
    hub->GetMessageHub().Publish(RequestFetchFriendListEvent{[&] { ++ran; }});
    ASSERT_TRUE(Until([&] { return ran == 1; }));
    EXPECT_EQ(FriendRuntimeData::FriendDataList->size(), 3u);
    hub->GetMessageHub().Publish<RequestFetchPendingList>();
    // This event carries no callback, so the test watches the list itself.
    ASSERT_TRUE(Until([&] { return FriendRuntimeData::PendingFriendDataList->size() == 3; }));

    Answer(500, R"({"message":"down"})");
    hub->GetMessageHub().Publish<RequestFetchPendingList>();
    // The third request is the failing one, after one friend fetch and one pending fetch.
    ASSERT_TRUE(Until([&] { return server.RequestCount() == 3; }));
    // The request has been counted but its answer may not be handled yet; these frames give a
    // popup the time to appear if one were shown.
    for (int i = 0; i < 20; ++i) engine.RunFrame();
    EXPECT_FALSE(PopupOpen()) << "the background fetch of requests shows no popup";
    EXPECT_EQ(FriendRuntimeData::PendingFriendDataList->size(), 3u);

    hub->GetMessageHub().Publish(RequestFetchFriendListEvent{[&] { ++ran; }});
    // The fetch of friends, unlike that of pending requests, does report its failure. `ran` stays
    // at 1 because the success callback is skipped.
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(FriendRuntimeData::FriendDataList->size(), 3u);
}

}  // namespace
