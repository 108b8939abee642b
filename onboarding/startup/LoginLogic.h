#pragma once
// The login operations of the login screen: account and password, guest,
// the external sign-in and its account creation, and the password reset,
// which this game's backend does not offer. Failures become hub events.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "backend/client/API.h"
#include "core/ui/ViewLogic.h"
#include "onboarding/startup/SignInProvider.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class LoginLogic : public SystemLogic {
public:
    static constexpr int32_t MaxRetryGuestLogin = 1;
    // The message of the reset steps: no reset path exists on the backend.
    static constexpr const char* ResetNotAvailable = "Password reset is not available";

    LoginLogic(UserRuntimeData* data, IMessageHub* hub);
    ~LoginLogic() override;

    static LoginLogic* Instance() { return _instance; }

    loom::Task<bool> Login(std::string account, std::string password);
    loom::Task<bool> PlayAsGuest();
    void LoginError(const std::string& errorMessage);
    void LoginByGoogle();
    void OnGoogleLoginSuccessEvent(const SignInResult& user);
    void RegisterByOAuth(APIs::OAuthProvider provider, std::string token);
    void LoginByApple() {}
    void SendResetEmail(const std::string& resetEmail);
    void SendResetCode(const std::string& resetCode);
    void SendResetPassword(const std::string& newPassword);

    int32_t retryLoginCount() const { return _retryLoginCount; }

private:
    template <class T>
    void Publish(T&& event) {
        if (messageHub) messageHub->Publish(std::forward<T>(event));
    }
    static inline loom::DeviceSlot<LoginLogic> _instance;
    int32_t _retryLoginCount = 0;
};

// Puts the login logic in place of its placeholder (before the screen
// framework initialises).
void RegisterLoginLogic();

}  // namespace Quillmoor
