#pragma once
// The login screen: account and password, play as guest, the external
// sign-in (on Android), the password-reset pages, the language choice, the
// version text and the news button. One guard serves every login button: a
// login under way ignores further taps until it fails or the screen goes.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "backend/records/APIProfile.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

namespace Login {
class UI_LoginView;
}
class LoginLogic;
struct OAuthSuccessEvent;
struct OAuthFailEvent;

class LoginViewLogic : public ViewLogic {
public:
    struct ViewInfoKey {
        static constexpr const char* IsLogout = "IsLogout";
        static constexpr const char* LoginLastAcFailed = "LoginLastAcFailed";
    };
    static constexpr const char* SignUpQuestion =
        "We found an existing account on your device. Creating this new account will not share the same "
        "progress as "
        "the existing account. Are you sure to proceed and create a new account?";

    explicit LoginViewLogic(const ScreenInputs& in);

    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void Init();
    loom::Task<void> LoginByAcPwClick();
    loom::Task<void> PlayAsGuestOnClick();
    void LoginByGoogleAc();
    void GoToNextScene();
    void OnNewsButtonClicked();
    void LoginLastAcFailed(std::exception_ptr e);

    void OnEmailInputConfirmClicked();
    void OnResetCodeFocusOut();
    void OnResendEmailClicked();
    void OnResetPasswordClicked();

    static bool hasClickedLogin() { return _hasClickedLogin; }

    // The platform the provider buttons follow (the application's unless a test sets it).
    static inline std::function<loom::RuntimePlatform()> platform;

private:
    void ClearGuard();
    void SetLoading(bool shown);
    void ShowError(const std::string& message);
    loom::Task<void> OnOAuthSuccess(OAuthSuccessEvent e);
    void OnOAuthFail(const OAuthFailEvent& e);
    loom::Task<void> AfterExternalLogin();

    std::shared_ptr<LoginLogic> _logic;
    std::shared_ptr<Login::UI_LoginView> _view;
    std::string _inputEmail;
    static inline loom::DeviceValue<bool> _hasClickedLogin;
};

}  // namespace Quillmoor
