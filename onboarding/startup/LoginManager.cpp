#include "onboarding/startup/LoginManager.h"

#include <cstdlib>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

loom::Task<SignInCompletion> LocalSignInProvider::SignIn() {
    ++signIns;
    SignInCompletion completion;
    if (!scripted.empty()) {
        completion = scripted.front();
        scripted.pop_front();
        co_return completion;
    }
    const char* token = std::getenv("QUILLMOOR_SIGNIN_ID_TOKEN");
    if (token && *token) {
        completion.status = SignInCompletion::Status::Succeeded;
        completion.result.idToken = token;
        completion.result.userId = "local";
    }
    co_return completion;
}

void LoginManager::Awake() {
    if (_instance && _instance.get() != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

void LoginManager::OnDestroy() {
    if (_instance.get() == this) _instance = nullptr;
}

ISignInProvider& LoginManager::Provider() {
    if (!provider_.Get()) provider_ = std::make_shared<LocalSignInProvider>();
    return *provider_.Get();
}

void LoginManager::GoogleInit() {
    SignInConfiguration configuration;
    configuration.webClientId = googleWebClientID;
    configuration.requestAuthCode = true;
    configuration.requestEmail = true;
    configuration.requestIdToken = true;
    Provider().Configure(configuration);
}

loom::Task<void> LoginManager::SignInGoogle(std::function<void(const SignInResult&)> onSuccess) {
    LoginManager* instance = _instance;
    if (!instance || instance->googleWebClientID.empty()) {
        auto popup = std::make_shared<GenericPopupData>();
        popup->SetupPopup("Null id", "Cannot login due to null web client ID", [] {
            if (quitApplication) {
                quitApplication();
            } else {
                loom::Application::Quit();
            }
        });
        GenericPopUpHelper::ShowPopup(popup);
        co_return;
    }
    if (!Provider().configuration()) {
        loom::Log::Error("Google SignIn: config is null(True) && config is default(True)");
        instance->GoogleInit();
        Provider().ResetDefaultInstance();
    }
    instance->OnGoogleSignInSuccess = std::move(onSuccess);
    auto signIn = Provider().SignIn();
    SignInCompletion completion = co_await signIn;
    OnGoogleAuthenticationFinished(completion);
}

void LoginManager::OnGoogleAuthenticationFinished(const SignInCompletion& completion) {
    switch (completion.status) {
        case SignInCompletion::Status::Faulted:
            if (completion.innerErrorMessage) {
                loom::Log::Error("Got Error: " + completion.statusName + " " + *completion.innerErrorMessage);
            } else {
                loom::Log::Error("Got Unexpected Exception?!?" + completion.errorText);
            }
            Fail();
            return;
        case SignInCompletion::Status::Cancelled:
            Fail();
            return;
        case SignInCompletion::Status::Succeeded:
            // A live credential from here on: mask it in every later line.
            if (!completion.result.idToken.empty()) Logger::RegisterSecret(completion.result.idToken);
            if (LoginManager* instance = _instance; instance && instance->OnGoogleSignInSuccess) {
                instance->OnGoogleSignInSuccess(completion.result);
            }
            return;
    }
}

void LoginManager::Fail() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish<ProviderLoginFailEvent>();
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup("Error", "Signin has been cancelled");
    GenericPopUpHelper::ShowPopup(popup);
}

void LoginManager::SignOutGoogle() {
    loom::Log::Warning("Google SignIn: Logout");
    Provider().SignOut();
    DisconnectGoogle();
}

void LoginManager::DisconnectGoogle() {
    Provider().Disconnect();
}

}  // namespace Quillmoor
