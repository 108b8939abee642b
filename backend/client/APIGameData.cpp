// Game configuration and data stamps, energy, news and rewards.

#include "backend/client/API.h"
#include "backend/links/Neighbours.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using loom::http::EncodePathSegment;

loom::Task<Nullable<APIGameConfigResponse>> API::FetchGameConfig() {
    co_return co_await Fetch<APIGameConfigResponse>(
        "/game/config", "GET", "", nullptr,
        [] { return Nullable<APIGameConfigResponse>(APIGameConfigResponse::CreateDefault()); }, "", "");
}

loom::Task<Nullable<APIGameDataLastUpdateResponse>> API::FetchGameDataLastUpdate() {
    RequireLogin();
    co_return co_await Fetch<APIGameDataLastUpdateResponse>(
        "/game/data/last-update", "GET", "", nullptr,
        [] { return Nullable<APIGameDataLastUpdateResponse>(APIGameDataLastUpdateResponse{}); }, "", "");
}

loom::Task<Nullable<std::vector<API::GameVersionData>>> API::FetchGameVersions() {
    RequireLogin();
    co_return co_await Fetch<std::vector<GameVersionData>>("/game/versions", "GET", "", nullptr, nullptr, "", "");
}

loom::Task<Nullable<APISimpleOffChainSablePhotonResponse>> API::FetchSimpleOffChainSablePhoton() {
    RequireLogin();
    co_return co_await Fetch<APISimpleOffChainSablePhotonResponse>(
        "/sablephoton/simple", "GET", "", nullptr,
        [] { return Nullable<APISimpleOffChainSablePhotonResponse>(APISimpleOffChainSablePhotonResponse{}); }, "",
        "");
}

loom::Task<Nullable<API::UpdateEnergyResponse>> API::UpdateEnergy() {
    RequireLogin();
    co_return co_await Fetch<UpdateEnergyResponse>(
        "/game/update-energy", "POST", "", nullptr,
        [] { return Nullable<UpdateEnergyResponse>(UpdateEnergyResponse{120, 0}); }, "", "");
}

loom::Task<Nullable<std::vector<NewsData>>> API::FetchNewsList() {
    co_return co_await Fetch<std::vector<NewsData>>("/news", "GET", "", nullptr, nullptr, "", "");
}

loom::Task<Nullable<RedeemCodeData>> API::FetchRedeemCode(std::string RedeemCodeText) {
    RequireLogin();
    APIRedeemCode body;
    body.code = RedeemCodeText;
    if (APIProfile* profile = Neighbours().currentProfile()) body.address = profile->address;
    std::string message;
    try {
        co_return co_await Fetch<RedeemCodeData>("/redeem/game", "POST", ToJson(body), nullptr, nullptr, "", "");
    } catch (const std::exception& e) {
        message = e.what();
    }
    BackendLink::Log(BackendLink::LogLevel::Error, "FetchRedeemCode: Error: " + message);
    co_return std::nullopt;
}

loom::Task<Nullable<DailyBonusData>> API::FetchDailyBonus(std::string id) {
    RequireLogin();
    co_return co_await Fetch<DailyBonusData>("/check-in-reward/" + EncodePathSegment(id), "GET", "", nullptr, nullptr,
                                             "/check-in-reward/{id}", "");
}

loom::Task<Nullable<APIProfile::APIProfileCheckInProgress>> API::FetchCheckInReward(std::string id) {
    RequireLogin();
    Nullable<CheckInRewardResponse> answer;
    try {
        answer = co_await Fetch<CheckInRewardResponse>("/check-in-reward/check-in/" + EncodePathSegment(id), "POST",
                                                       "{}", nullptr, nullptr, "/check-in-reward/check-in/{id}", "");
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
