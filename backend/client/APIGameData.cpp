// Game configuration and data stamps, energy, news and rewards.

#include "backend/client/API.h"
#include "backend/links/Neighbours.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using loom::http::EncodePathSegment;

loom::Task<Nullable<APIGameConfigResponse>> API::FetchGameConfig() {
    auto request = Fetch<APIGameConfigResponse>(
        "/game/config", "GET", "", nullptr,
        [] { return Nullable<APIGameConfigResponse>(APIGameConfigResponse::CreateDefault()); }, "", "");
    co_return co_await request;
}

loom::Task<Nullable<APIGameDataLastUpdateResponse>> API::FetchGameDataLastUpdate() {
    RequireLogin();
    auto request = Fetch<APIGameDataLastUpdateResponse>(
        "/game/data/last-update", "GET", "", nullptr,
        [] { return Nullable<APIGameDataLastUpdateResponse>(APIGameDataLastUpdateResponse{}); }, "", "");
    co_return co_await request;
}

loom::Task<Nullable<std::vector<API::GameVersionData>>> API::FetchGameVersions() {
    RequireLogin();
    auto request = Fetch<std::vector<GameVersionData>>("/game/versions", "GET", "", nullptr, nullptr, "", "");
    co_return co_await request;
}

loom::Task<Nullable<APISimpleOffChainSablePhotonResponse>> API::FetchSimpleOffChainSablePhoton() {
    RequireLogin();
    auto request = Fetch<APISimpleOffChainSablePhotonResponse>(
        "/sablephoton/simple", "GET", "", nullptr,
        [] { return Nullable<APISimpleOffChainSablePhotonResponse>(APISimpleOffChainSablePhotonResponse{}); },
        "", "");
    co_return co_await request;
}

loom::Task<Nullable<API::UpdateEnergyResponse>> API::UpdateEnergy() {
    RequireLogin();
    auto request = Fetch<UpdateEnergyResponse>(
        "/game/update-energy", "POST", "", nullptr,
        [] {
            return Nullable<UpdateEnergyResponse>(UpdateEnergyResponse{120, 0});
        },
        "", "");
    co_return co_await request;
}

loom::Task<Nullable<std::vector<NewsData>>> API::FetchNewsList() {
    auto request = Fetch<std::vector<NewsData>>("/news", "GET", "", nullptr, nullptr, "", "");
    co_return co_await request;
}

loom::Task<Nullable<RedeemCodeData>> API::FetchRedeemCode(std::string RedeemCodeText) {
    RequireLogin();
    APIRedeemCode body;
    body.code = RedeemCodeText;
    if (APIProfile* profile = Neighbours().currentProfile()) body.address = profile->address;
    std::string message;
    try {
        // The code is as good as a voucher: neither it nor the answer is logged.
        auto request = Fetch<RedeemCodeData>("/redeem/game", "POST", ToJson(body), nullptr, nullptr, "", "",
                                             RequestOptions{.credentials = true});
        co_return co_await request;
    } catch (const std::exception& e) {
        message = e.what();
    }
    BackendLink::Log(BackendLink::LogLevel::Error, "FetchRedeemCode: Error: " + message);
    co_return std::nullopt;
}

loom::Task<Nullable<DailyBonusData>> API::FetchDailyBonus(std::string id) {
    RequireLogin();
    auto request = Fetch<DailyBonusData>("/check-in-reward/" + EncodePathSegment(id), "GET", "", nullptr,
                                         nullptr, "/check-in-reward/{id}", "");
    co_return co_await request;
}

loom::Task<Nullable<APIProfile::APIProfileCheckInProgress>> API::FetchCheckInReward(std::string id) {
    RequireLogin();
    Nullable<CheckInRewardResponse> answer;
    try {
        auto request =
            Fetch<CheckInRewardResponse>("/check-in-reward/check-in/" + EncodePathSegment(id), "POST", "{}",
                                         nullptr, nullptr, "/check-in-reward/check-in/{id}", "");
        answer = co_await request;
    } catch (const std::exception&) {
        // the caller learns of a failed check-in from the missing answer
    }
    if (!answer) co_return std::nullopt;
    APIProfile::APIProfileCheckInProgress progress;
    progress.checkInCount = answer->check_in_count;
    progress.lastCheckInTS = answer->last_check_in_ts;
    co_return progress;
}

}  // namespace Quillmoor::APIs
