/*
 * Connects the login screen's widgets to `LoginLogic` and turns the results into page changes,
 * popups or the next screen. Account and guest logins are coroutines that await their result,
 * while the external sign-in and the password reset send a request and continue in the hub
 * handlers set up by `CreateView`. The login paths share the static flag `_hasClickedLogin`: a
 * login takes it before its first wait, and a reported failure gives it back. On success it stays
 * taken through `GoToNextScene`, and `OnBeforeRemove` clears it. The password reset steps do not
 * use the flag.
 */
#include "ui/onboarding/LoginViewLogic.h"

#include "analytics/AnalyticsManager.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Login.h"
#include "onboarding/startup/LoginLogic.h"
#include "onboarding/startup/LoginManager.h"
#include "onboarding/startup/LoginUtilities.h"
#include "platform/engine/Format.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/TextLayout.h"
#include "ui/loading/SplashUI.h"

namespace Quillmoor {

namespace {

// Cuts blanks from both ends and leaves inner ones alone: for two spaces, "abc" and a newline,
// `first` is 2 and `last` is 4, so three characters are kept. Text made of blanks alone has no
// first position and must return early, before the subtraction.
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A missing box reads as an empty string, so the callers' checks for empty input cover it too.
std::string InputText(Login::UI_InputBox* box) {
    return box && box->m_inputBox ? box->m_inputBox->text() : std::string();
}

void SetShown(loom::ui::UIObject* object, bool shown) {
    if (object) object->SetVisible(shown);
}

void Popup(const std::string& title, const std::string& content) {
    auto data = std::make_shared<GenericPopupData>();
    data->SetupPopup(title, content);
    GenericPopUpHelper::ShowPopup(data);
}

void OnClick(loom::ui::UIObject* button, std::function<void()> action) {
    if (button) button->onClick.Set(std::move(action));
}

// The profile of the account just signed in; none when there is no player data.
loom::Task<Nullable<APIProfile>> FetchSignedInProfile() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return Nullable<APIProfile>{};
    auto fetch = data->playerProfile.FetchGameProfile();
    co_return co_await fetch;
}

}  // namespace

LoginViewLogic::LoginViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<LoginLogic>(in.logic)) {}

void LoginViewLogic::CreateView(const ViewInfo* viewInfo) {
    ViewLogic::CreateView(viewInfo);
    _view = RootAs<Login::UI_LoginView>();
    if (messageHub) {
        auto& hub = *messageHub;
        tokenList.push_back(hub.Subscribe<MessageHubEvents::ShowLoadingProgressEvent>([] {}));
        tokenList.push_back(hub.Subscribe<LoginErrorEvent>([this](const LoginErrorEvent& e) {
            ClearGuard();
            SetLoading(false);
            Popup("Error", e.ErrorMessage);
        }));
        // Unlike the login error above, this failure resets the screen without showing a popup.
        tokenList.push_back(hub.Subscribe<ProviderLoginFailEvent>([this] {
            ClearGuard();
            SetLoading(false);
        }));
        tokenList.push_back(hub.Subscribe<OAuthSuccessEvent>(
            [this](const OAuthSuccessEvent& e) { (void)OnOAuthSuccess(e); }));
        tokenList.push_back(
            hub.Subscribe<OAuthFailEvent>([this](const OAuthFailEvent& e) { OnOAuthFail(e); }));
        tokenList.push_back(hub.Subscribe<SendResetEmailSuccessEvent>([this] {
            // `OnResendEmailClicked` sends to this stored address instead of reading the input box
            // again.
            _inputEmail = _view ? InputText(_view->m_EmailInputBox) : std::string();
            if (_view && _view->m_EnterResetCodeDesc)
                _view->m_EnterResetCodeDesc->SetText(
                    loom::Format(_view->m_EnterResetCodeDesc->text(), _inputEmail));
            SetLoading(false);
            if (_view && _view->m_page) _view->m_page->SetSelectedPage("EnterResetCode");
        }));
        tokenList.push_back(hub.Subscribe<SendResetCodeSuccessEvent>([this] {
            SetLoading(false);
            if (_view && _view->m_page) _view->m_page->SetSelectedPage("ResetPassword");
        }));
        tokenList.push_back(hub.Subscribe<SendResetPasswordSuccessEvent>([this] {
            if (_view) {
                // The old account, password and error text are cleared before the login page comes
                // back, so the player starts with empty fields after the reset.
                for (auto* box : {_view->m_LoginInputBox, _view->m_PasswordInputBox})
                    if (box && box->m_inputBox) box->m_inputBox->SetText("");
                SetShown(_view->m_AcPwErrorText, false);
            }
            SetLoading(false);
            Popup("", "Password reset successfully. Please login again.");
            if (_view && _view->m_page) _view->m_page->SetSelectedPage("LoginWithAcPw");
        }));
        // Shared by the three reset failures. It leaves the page as it is, so the player can retry
        // the same step, and it does not touch the login guard because the reset steps never take
        // it.
        auto resetFailed = [this](const std::string& message) {
            SetLoading(false);
            Popup("Error", message);
        };
        tokenList.push_back(hub.Subscribe<SendResetEmailFailEvent>(
            [resetFailed](const SendResetEmailFailEvent& e) { resetFailed(e.ErrorMessage); }));
        tokenList.push_back(hub.Subscribe<SendResetCodeFailEvent>(
            [resetFailed](const SendResetCodeFailEvent& e) { resetFailed(e.ErrorMessage); }));
        tokenList.push_back(hub.Subscribe<SendResetPasswordFailEvent>(
            [resetFailed](const SendResetPasswordFailEvent& e) { resetFailed(e.ErrorMessage); }));
    }
    UIToggleMediator::ResetAll();
    UIToggleMediator::Register(EUIToggle::News);
    AudioService::SetState("ChooseBGM", "MainLoop");
    Init();
    // The lines below use `_view` without further checks. The subscriptions and `Init` come
    // earlier because they cope with a missing view.
    if (!_view) return;
    OnClick(_view->m_AcPwSignInButton, [this] { (void)LoginByAcPwClick(); });
    OnClick(_view->m_PlayAsGuestButton, [this] { (void)PlayAsGuestOnClick(); });
    auto platformNow = platform ? platform() : loom::Application::platform();
    // The iPhone shows neither provider button and Android shows just the Google one. On other
    // platforms both keep the visibility the view gave them, and no click action is set here.
    if (platformNow == loom::RuntimePlatform::IPhonePlayer) {
        SetShown(_view->m_AppleLoginButton, false);
        SetShown(_view->m_GoogleLoginButton, false);
    } else if (platformNow == loom::RuntimePlatform::Android) {
        SetShown(_view->m_AppleLoginButton, false);
        SetShown(_view->m_GoogleLoginButton, true);
        OnClick(_view->m_GoogleLoginButton, [this] { LoginByGoogleAc(); });
    }
    OnClick(_view->m_EmailInputConfirmButton, [this] { OnEmailInputConfirmClicked(); });
    // The reset code has no confirm button here: leaving the input field is what submits it.
    if (_view->m_CodeInputBox && _view->m_CodeInputBox->m_inputBox)
        _view->m_CodeInputBox->m_inputBox->onFocusOut.Set([this] { OnResetCodeFocusOut(); });
    OnClick(_view->m_ResendEmailButton, [this] { OnResendEmailClicked(); });
    OnClick(_view->m_ResetPasswordButton, [this] { OnResetPasswordClicked(); });
    OnClick(_view->m_LoginBackButton, [] { AudioService::PostButtonCloseEvent(); });
    OnClick(_view->m_LoginNewsButton, [this] { OnNewsButtonClicked(); });
    if (auto* list = _view->m_LanguageList) {
        list->items = Localization::LocalizationManager::LanguageNames();
        list->values = Localization::LocalizationManager::LanguageKeys();
        list->SetText(Localization::LocalizationData::GetSelectedLocale().name);
        // What is published is the list's value, taken from the language keys, and not the display
        // name the player sees.
        list->onChanged.Set([this, list] {
            if (messageHub) messageHub->Publish(Localization::OnLanguageChangedEvent{list->value()});
        });
    }
    Analytics::AnalyticsManager::TryShowPopupIfInServerMaintenanceMode();
}

void LoginViewLogic::Init() {
    if (_view && _view->m_VersionCode) _view->m_VersionCode->SetText(loom::Application::version());
    // The presence of the key is what counts, not its value: an entry holding false would still be
    // treated as a logout.
    bool isLogout = viewInfo && viewInfo->count(ViewInfoKey::IsLogout);
    auto* splash = _view ? _view->m_SplashUI : nullptr;
    if (isLogout) {
        LoginManager::SignOutGoogle();
        SplashUI::ShowStartScreen_Logout(splash);
    } else {
        SplashUI::ShowStartScreen(splash);
    }
    if (_view && _view->m_page) _view->m_page->SetSelectedPage("LoginOption");
    // Two tests are needed: the entry may be absent, and a present entry may hold a null
    // exception. `InitViewLogic::OnLoginLastAcFailed` supplies it when the automatic login fails.
    if (auto failed = Info<std::exception_ptr>(ViewInfoKey::LoginLastAcFailed); failed && *failed) {
        APIs::APIManager::CommonCatchExceptionAndShowPopup(*failed);
    }
}

// The flag is static and so outlives this screen object. A path that ended without clearing it
// would make the login buttons of the next login screen ignore taps.
void LoginViewLogic::ClearGuard() {
    _hasClickedLogin = false;
}

void LoginViewLogic::SetLoading(bool shown) {
    if (_view) SetShown(_view->m_LoadingAnim, shown);
}

// The flag is tested and set before the first `co_await`, so a second tap while the login is
// suspended returns at once. Each early exit after that has to clear it again, or the player could
// not retry.
loom::Task<void> LoginViewLogic::LoginByAcPwClick() {
    if (_hasClickedLogin) co_return;
    _hasClickedLogin = true;
    AudioService::PostButtonClickEvent();
    auto view = _view;
    std::string account = view ? Trim(InputText(view->m_LoginInputBox)) : std::string();
    // The password is read as typed, because blanks can be part of it, while the account name is
    // trimmed. An account of two spaces therefore counts as empty, but such a password does not.
    std::string password = view ? InputText(view->m_PasswordInputBox) : std::string();
    if (account.empty() || password.empty()) {
        if (view && view->m_AcPwErrorText) {
            // A missing translation becomes an empty text instead of stopping the login code.
            view->m_AcPwErrorText->SetText(
                Localization::LocalizationManager::GetLocaleString("TranslationTable", "AcPwEmptyError")
                    .value_or(""));
            view->m_AcPwErrorText->SetVisible(true);
        }
        ClearGuard();
        co_return;
    }
    if (view && view->m_AcPwErrorText) {
        view->m_AcPwErrorText->SetVisible(false);
        view->m_AcPwErrorText->SetText("");
    }
    SetLoading(true);
    if (!_logic) {
        ClearGuard();
        SetLoading(false);
        co_return;
    }
    auto login = _logic->Login(account, password);
    if (!co_await login) {
        ClearGuard();
        SetLoading(false);
        co_return;
    }
    // A successful login is not enough to leave the screen: the onboarding check needs the
    // profile, so a null one is handled like a failed login.
    auto fetchProfile = FetchSignedInProfile();
    Nullable<APIProfile> profile = co_await fetchProfile;
    if (!profile) {
        ClearGuard();
        SetLoading(false);
        co_return;
    }
    // The check is awaited before leaving because `GoToNextScene` then routes by onboarding state.
    auto check = LoginUtilities::NonGuestLoginCheckOnboarding(*profile);
    co_await check;
    GoToNextScene();
}

loom::Task<void> LoginViewLogic::PlayAsGuestOnClick() {
    if (_hasClickedLogin) co_return;
    _hasClickedLogin = true;
    AudioService::PostEvent("Play_03002_UI_Confirm01");
    auto token = LoginUtilities::StoredAccessToken();
    bool storedGuest = !loom::PlayerPrefs::GetString("GuestAccount", "").empty();
    // The local tutorial setup is for a placeholder token, or for a device with neither a token
    // nor a saved guest. A saved guest without a token, or a token that is not a placeholder, goes
    // through `_logic->PlayAsGuest` below.
    if (LoginUtilities::IsPlaceholderToken(token) || (!token && !storedGuest)) {
        LoginUtilities::SetupGuestLoginTutorialAPI();
        auto fetch = LoginUtilities::FetchProfileAndInventory();
        co_await fetch;
        GoToNextScene();
        co_return;
    }
    if (!_logic) {
        ClearGuard();
        co_return;
    }
    auto guest = _logic->PlayAsGuest();
    if (!co_await guest) {
        ClearGuard();
        co_return;
    }
    auto fetchProfile = FetchSignedInProfile();
    Nullable<APIProfile> profile = co_await fetchProfile;
    if (!profile) {
        ClearGuard();
        co_return;
    }
    GoToNextScene();
}

// Starts the sign-in and returns without a result. The guard and the loading animation stay on
// until one of the OAuth or provider events arrives on the hub.
void LoginViewLogic::LoginByGoogleAc() {
    if (_hasClickedLogin) return;
    _hasClickedLogin = true;
    SetLoading(true);
    if (_logic) _logic->LoginByGoogle();
}

// The event is taken by value so that the coroutine frame holds its own copy; the reference given
// to the hub handler need not last beyond a suspension.
loom::Task<void> LoginViewLogic::OnOAuthSuccess(OAuthSuccessEvent e) {
    SetLoading(false);
    if (e.action == OAuthAction::login) {
        if (messageHub) messageHub->Publish<ExistingAccountLoginEvent>();
    } else if (e.action == OAuthAction::signup) {
        if (messageHub) messageHub->Publish<FreshAccountLoginEvent>();
    } else {
        // Other actions end here and do not lead to a screen change.
        co_return;
    }
    auto after = AfterExternalLogin();
    co_await after;
}

// Shared by login and signup, which differ just in the event published beforehand. From here it
// follows the account login: profile, onboarding check, next screen.
loom::Task<void> LoginViewLogic::AfterExternalLogin() {
    auto fetchProfile = FetchSignedInProfile();
    Nullable<APIProfile> profile = co_await fetchProfile;
    if (!profile) {
        ClearGuard();
        co_return;
    }
    auto check = LoginUtilities::NonGuestLoginCheckOnboarding(*profile);
    co_await check;
    GoToNextScene();
}

void LoginViewLogic::OnOAuthFail(const OAuthFailEvent& e) {
    // A login that fails with 404 is taken as an account still to be created and goes on to
    // registration. A login failing with 500, or a signup failing with 404, ends in the error
    // popup.
    if (e.action != OAuthAction::login || e.errorCode != 404) {
        ClearGuard();
        SetLoading(false);
        Popup("Error", e.ErrorMessage);
        return;
    }
    auto token = LoginUtilities::StoredAccessToken();
    auto provider = static_cast<APIs::OAuthProvider>(e.provider);
    // The token is copied out of the event because the popup's answer comes after this handler has
    // returned.
    std::string idToken = e.token;
    // A stored token that is not a placeholder means an account is already in use on the device,
    // so the player is asked before a new one is created. The guard stays taken while the question
    // is open, and declining releases it. Without such a token registration starts at once.
    if (token && !LoginUtilities::IsPlaceholderToken(token)) {
        SetLoading(false);
        auto popup = std::make_shared<GenericPopupData>();
        popup->SetupPopupWithYesNo(
            "Confirmation", SignUpQuestion,
            [this, provider, idToken] {
                if (_logic) _logic->RegisterByOAuth(provider, idToken);
            },
            [this] {
                ClearGuard();
                SetLoading(false);
            });
        GenericPopUpHelper::ShowPopup(popup);
        return;
    }
    if (_logic) _logic->RegisterByOAuth(provider, idToken);
}

void LoginViewLogic::OnEmailInputConfirmClicked() {
    if (!_view) return;
    // Trimming comes before the empty check, so an address of blanks gets the error text and no
    // request is sent.
    std::string email = Trim(InputText(_view->m_EmailInputBox));
    if (email.empty()) {
        if (_view->m_EmailInputErrorText) {
            _view->m_EmailInputErrorText->SetText("Please enter your e-mail address");
            _view->m_EmailInputErrorText->SetVisible(true);
        }
        return;
    }
    SetLoading(true);
    SetShown(_view->m_EmailInputErrorText, false);
    if (_logic) _logic->SendResetEmail(email);
}

void LoginViewLogic::OnResetCodeFocusOut() {
    if (!_view) return;
    std::string code = InputText(_view->m_CodeInputBox);
    // The length is counted in decoded characters, not bytes, so five characters that take three
    // bytes each still pass. A code of another length is ignored without a message, as the player
    // may simply not have finished typing.
    if (loom::ui::DecodeUtf8(code).size() != 5) return;
    SetLoading(true);
    if (_logic) _logic->SendResetCode(code);
}

// `_inputEmail` is filled when a reset mail has been sent successfully, so this relies on an
// earlier send from the e-mail page.
void LoginViewLogic::OnResendEmailClicked() {
    SetLoading(true);
    if (_logic) _logic->SendResetEmail(_inputEmail);
}

void LoginViewLogic::OnResetPasswordClicked() {
    if (!_view) return;
    std::string password = InputText(_view->m_NewPasswordInput);
    std::string confirmation = InputText(_view->m_NewPasswordConfirmInput);
    auto* error = _view->m_ResetPasswordErrorText;
    // The empty check has to come before the comparison: two empty fields are equal and would
    // otherwise be sent as a matching pair.
    if (password.empty() || confirmation.empty()) {
        if (error) {
            error->SetText("Password can not be empty");
            error->SetVisible(true);
        }
        return;
    }
    if (password != confirmation) {
        if (error) {
            error->SetText("Passwords are not the same");
            error->SetVisible(true);
        }
        return;
    }
    // An error left from an earlier attempt is hidden once both checks have passed.
    SetShown(error, false);
    SetLoading(true);
    if (_logic) _logic->SendResetPassword(password);
}

void LoginViewLogic::OnNewsButtonClicked() {
    if (messageHub) messageHub->Publish<NotesButtonEvent>();
    ViewHelper::AddPopup(EViewLogicID::News, {}, false);
}

void LoginViewLogic::LoginLastAcFailed(std::exception_ptr e) {
    APIs::APIManager::CommonCatchExceptionAndShowPopup(e);
}

// The loading animation is switched off before the screen is removed, and the routing comes last.
void LoginViewLogic::GoToNextScene() {
    SetLoading(false);
    CallRemoveSelf();
    LoginUtilities::GoToTutorialOrSocialHub();
}

// Frees the guard for the next login screen, which also covers a login that succeeded and left it
// set.
void LoginViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    ClearGuard();
}

}  // namespace Quillmoor
