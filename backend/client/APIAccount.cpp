// Sign-in, guest creation and the player's profile.

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/links/Neighbours.h"
#include "platform/crypto/Keccak256.h"
#include "platform/securestore/SecureStore.h"

namespace Quillmoor::APIs {

namespace {

constexpr RequestOptions kCredentials{.credentials = true};

// Keeps the new credential for this run and, in secure storage, for the next.
void AcceptCredential(const std::string& jwt) {
    BackendLink::RegisterSecret(jwt);
    API::AccessToken = jwt;
    if (!loom::securestore::SecureStore::Default().Set("AccessToken", jwt)) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "API: the access token could not be saved; the next start will need a new sign-in");
    }
}

}  // namespace

loom::Task<void> API::FetchAuth(std::string username, std::string password) {
    Json body = Json::object();
    body["username"] = username;
    body["password"] = loom::crypto::Keccak256Hex(password);
    auto request = Fetch<FetchAuthResponse>("/profile/auth_pw", "POST", body.dump(), nullptr, nullptr, "", "",
                                            kCredentials);
    Nullable<FetchAuthResponse> answer = co_await request;
    // A sign-in that answers without a credential has not signed anybody in.
    if (!answer || !answer->jwt || answer->jwt->empty())
        throw InvalidOperationException("auth response null!");
    AcceptCredential(*answer->jwt);
}

loom::Task<void> API::FetchOAuth(OAuthAction action, OAuthProvider provider, std::string token) {
    std::string path = std::string("/profile/") + ToString(action) + "/oauth_token?game_auth=1";
    Json body = Json::object();
    body["type"] = ToString(provider);
    body["idToken"] = token;
    if (action == OAuthAction::link && (!AccessToken || AccessToken->empty())) {
        throw InvalidOperationException("Cannot link without being logged in.");
    }
    auto request =
        Fetch<FetchAuthResponse>(path, "POST", body.dump(), nullptr, nullptr, "", "", kCredentials);
    Nullable<FetchAuthResponse> answer = co_await request;
    if (!answer || !answer->jwt || answer->jwt->empty())
        throw InvalidOperationException("oauth response null!");
    AcceptCredential(*answer->jwt);
}

loom::Task<Nullable<API::NewGuestResponse>> API::FetchNewGuest() {
    std::string body;
    if (!IgnoreBackend()) {
        auto builder = JWTHelper::GetJwtBuilder();
        builder.AddClaim("new_guest", "true");
        body = JWTHelper::ToJWTJSON(builder);
    }
    auto request =
        Fetch<NewGuestResponse>("/profile/guest", "POST", body, nullptr, nullptr, "", "", kCredentials);
    co_return co_await request;
}

loom::Task<void> API::UpdateProfile(DataForUpdateProfile data) {
    RequireLogin();
    auto request = Fetch("/profile", "POST", ToJson(data), nullptr, "", "");
    co_await request;
}

loom::Task<void> API::DeleteAcBinding(std::string address) {
    RequireLogin();
    auto request = Fetch("/admin/profile", "DELETE", Json(address).dump(), nullptr, "", "");
    co_await request;
}

loom::Task<Nullable<APIProfile>> API::FetchGameProfile() {
    RequireLogin();
    auto& neighbours = Neighbours();
    if (neighbours.onboardingHasInstance()) co_return neighbours.loadLocalProfile();
    auto request = Fetch<APIProfile>(
        "/profile/game", "GET", "", nullptr,
        [] { return Nullable<APIProfile>(APIProfile::CreatePlaceholder()); }, "", "");
    Nullable<APIProfile> profile = co_await request;
    if (profile && profile->nfts) {
        for (auto& nft : *profile->nfts) nft.ProcessAttributes();
    }
    co_return profile;
}

loom::Task<void> API::UpdateTutorialSave(TutorialSave save) {
    RequireLogin();
    auto storeLocally = [] {
        APIProfile* profile = Neighbours().currentProfile();
        if (!profile) {
            BackendLink::Log(BackendLink::LogLevel::Error,
                             "API.UpdateTutorialSave: there is no player profile to store locally");
            return;
        }
        Neighbours().setPreference("LocalProfileSave", ToJson(*profile));
    };
    auto request =
        Fetch("/profile/updateSkipTutorial", "POST", ToJson(TutorialSaveRequest(save)), storeLocally, "", "");
    co_await request;
}

}  // namespace Quillmoor::APIs
