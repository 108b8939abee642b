#pragma once
// The wrapper of the external sign-in: one scene component for the whole
// run that configures the provider with the game's web client id, runs an
// interactive sign-in, hands a success to the caller's callback, and turns a
// cancellation or fault into one `ProviderLoginFailEvent` and one popup. The
// account's tokens never reach a log.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "onboarding/startup/SignInProvider.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class LoginManager : public loom::Component {
public:
    LOOM_COMPONENT(LoginManager)

    // Editor-set; empty by default.
    std::string googleWebClientID;
    std::function<void(const SignInResult&)> OnGoogleSignInSuccess;

    static LoginManager* Instance() { return _instance; }

    void Awake() override;
    void OnDestroy() override;

    void GoogleInit();
    static loom::Task<void> SignInGoogle(std::function<void(const SignInResult&)> onSuccess);
    static void OnGoogleAuthenticationFinished(const SignInCompletion& completion);
    static void SignOutGoogle();
    static void DisconnectGoogle();
    static void SignOut() { SignOutGoogle(); }

    // The provider of this device; the local stand-in unless one is set.
    static ISignInProvider& Provider();
    static void SetProvider(std::shared_ptr<ISignInProvider> provider) { provider_ = std::move(provider); }
    // Ends the application (the confirmation of the missing-id popup).
    static inline std::function<void()> quitApplication;

private:
    static void Fail();
    static inline loom::DeviceSlot<LoginManager> _instance;
    static inline loom::DeviceValue<std::shared_ptr<ISignInProvider>> provider_;
};

}  // namespace Quillmoor
