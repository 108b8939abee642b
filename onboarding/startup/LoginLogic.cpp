#include "onboarding/startup/LoginLogic.h"

#include "backend/facade/APIManager.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/ui/UIService.h"
#include "onboarding/startup/LoginManager.h"

namespace Quillmoor {

using APIs::APIManager;

LoginLogic::LoginLogic(UserRuntimeData* data, IMessageHub* hub) : SystemLogic(data, hub) {
    _instance = this;
}

LoginLogic::~LoginLogic() {
    if (_instance.get() == this) _instance = nullptr;
}

loom::Task<bool> LoginLogic::Login(std::string account, std::string password) {
    _retryLoginCount = 0;
    auto login =
        APIManager::Login(account, std::move(password), [this](std::string message) { LoginError(message); });
    bool ok = co_await login;
    if (ok) {
        // An account login is not a guest's.
        Publish(LoginSuccessEvent{account, false});
        Publish(ExistingAccountLoginEvent{});
    }
    co_return ok;
}

loom::Task<bool> LoginLogic::PlayAsGuest() {
    _retryLoginCount = 0;
    auto guest = APIManager::PlayAsGuest([this](std::string message) { LoginError(message); },
                                         _retryLoginCount, MaxRetryGuestLogin);
    bool ok = co_await guest;
    if (ok) Publish(LoginSuccessEvent{std::string(), true});
    co_return ok;
}

void LoginLogic::LoginError(const std::string& errorMessage) {
    Publish(LoginErrorEvent{errorMessage});
}

void LoginLogic::LoginByGoogle() {
    (void)LoginManager::SignInGoogle([this](const SignInResult& user) { OnGoogleLoginSuccessEvent(user); });
}

void LoginLogic::OnGoogleLoginSuccessEvent(const SignInResult& user) {
    (void)APIManager::FetchOAuth(APIs::OAuthAction::login, APIs::OAuthProvider::external, user.idToken);
}

void LoginLogic::RegisterByOAuth(APIs::OAuthProvider provider, std::string token) {
    (void)APIManager::FetchOAuth(APIs::OAuthAction::signup, provider, std::move(token));
}

// No reset request exists: claiming success would tell the player a password
// was changed when nothing happened, so each step reports its failure.
void LoginLogic::SendResetEmail(const std::string&) {
    Publish(SendResetEmailFailEvent{ResetNotAvailable});
}
void LoginLogic::SendResetCode(const std::string&) {
    Publish(SendResetCodeFailEvent{ResetNotAvailable});
}
void LoginLogic::SendResetPassword(const std::string&) {
    Publish(SendResetPasswordFailEvent{ResetNotAvailable});
}

void RegisterLoginLogic() {
    UIService::SetLogicFactory("LoginLogic", [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
        return std::make_shared<LoginLogic>(data, hub);
    });
}

}  // namespace Quillmoor
