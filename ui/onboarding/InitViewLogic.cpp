/*
 * Drives the start screen from its first frame to the choice of a login route. `CreateView`
 * subscribes to the hub, then starts a timed fill of the bar and the content initialisation side
 * by side. The content announcement leads through `WaitForFirebaseInitialized` to
 * `OnAddressableLoadedEvent`, which hands `CompletionRoutine` to the loading bar to run once no
 * fill is in progress. That routine looks at the stored token and the saved accounts and leaves
 * for the game or the login screen. Static hooks, when set, take the place of the platform and
 * service calls.
 */
#include "ui/onboarding/InitViewLogic.h"

#include <algorithm>
#include <cmath>

#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsProviders.h"
#include "backend/client/API.h"
#include "backend/facade/PopupText.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/content/AddressablesManager.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocaleFont.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/PackageManager.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/Init.h"
#include "onboarding/startup/LoginUtilities.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor {

namespace {

void Quit() {
    if (InitViewLogic::quitApplication) {
        InitViewLogic::quitApplication();
    } else {
        loom::Application::Quit();
    }
}

// A null parent yields a null span and `End` accepts null, so callers can trace their steps
// without first testing for a transaction.
std::shared_ptr<loom::tracing::Span> Step(const std::shared_ptr<loom::tracing::Span>& parent,
                                          const char* name) {
    return parent ? parent->StartChild(name) : nullptr;
}

void End(const std::shared_ptr<loom::tracing::Span>& span) {
    if (span && !span->IsFinished()) span->Finish();
}

}  // namespace

InitViewLogic::InitViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _addressablesManager(in.addressablesManager) {}

// Maps seconds to a percentage: 7.5 s gives 50. Under the default rounding mode ties go to the
// even neighbour, so 1.875 s (12.5) gives 12 and 5.625 s (37.5) gives 38. Times past the duration
// stay at 100.
int InitViewLogic::FakeProgressValue(float elapsed) {
    float t = std::clamp(elapsed / FakeProgressDuration, 0.0f, 1.0f);
    // Rounded half to even, as the progress figures are everywhere.
    return static_cast<int>(std::nearbyint(0.0 + static_cast<double>(t) * (100.0 - 0.0)));
}

void InitViewLogic::CreateView(const ViewInfo* viewInfo) {
    ViewLogic::CreateView(viewInfo);
    _view = RootAs<Init::UI_InitView>();
    // A missing progress widget is allowed: the bar object then records values without animating
    // them.
    _loadingBar = InitLoadingBar(_view ? _view->m_LoadingProgress : nullptr);
    _completionStarted = false;
    _loadEventHandled = false;
    if (!_addressablesManager) _addressablesManager = MyAddressables::AddressablesManager::Instance();

    // The subscriptions come before the content start below, so that its announcement finds a
    // listener.
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<MessageHubEvents::BeforeInitAddressableLoadedEvent>([this] {
            // The lambda captures nothing and takes the screen as a parameter. Parameters are kept
            // in the coroutine frame, while captures would sit in the lambda object, which is gone
            // once this handler returns with the wait still suspended.
            auto wait = [](InitViewLogic* self) -> loom::Task<void> {
                auto ready = self->WaitForFirebaseInitialized();
                if (co_await ready) self->OnAddressableLoadedEvent();
            };
            (void)wait(this);
        }));
        tokenList.push_back(messageHub->Subscribe<MessageHubEvents::ShowLoadingProgressEvent>([] {}));
        tokenList.push_back(messageHub->Subscribe<ToggleToastMessageEvent>(
            [this](const ToggleToastMessageEvent& e) { ToggleToastMessage(e); }));
    }
    AudioService::SetState("ChooseBGM", "MainLoop");
    // The handle is kept so that `FirstLoginInitAsync` and `OnBeforeRemove` can stop the fill.
    if (CoroutineHelper::Instance())
        _fakeProgress = CoroutineHelper::HelpStartCoroutine(FakeDownloadProgress());
    (void)FirstLoginInitAsync();
    if (isIOS ? isIOS() : loom::Application::platform() == loom::RuntimePlatform::IPhonePlayer) {
        if (CoroutineHelper::Instance()) CoroutineHelper::HelpStartCoroutine(ATTrackingPopup());
    }
    if (_view) {
        if (const auto* font =
                Localization::LocalizationManager::GetFontAsset(Localization::FontType::Loading)) {
            for (auto* text : {_view->m_GreetingText, _view->m_LoadingText}) {
                if (!text) continue;
                text->SetFont(font->SourceFontName());
                text->ApplyFormat();
            }
        }
        if (_view->m_AddressableMessage) _view->m_AddressableMessage->SetVisible(false);
    }
    if (tryShowMaintenancePopup) {
        tryShowMaintenancePopup();
    } else {
        Analytics::AnalyticsManager::TryShowPopupIfInServerMaintenanceMode();
    }
}

// The value is set before the frame time is added, so the last one shown belongs to a time short
// of the duration. If that was 14.9 s, the bar stays at 99 until something else sets it.
loom::Routine InitViewLogic::FakeDownloadProgress() {
    float elapsed = 0.0f;
    while (elapsed < FakeProgressDuration) {
        _loadingBar.SetValue(FakeProgressValue(elapsed));
        elapsed += loom::Time::deltaTime();
        co_await loom::NextFrame();
    }
}

loom::Task<void> InitViewLogic::FirstLoginInitAsync() {
    co_await loom::NextFrame();
    auto init = initContent ? initContent() : MyAddressables::AddressablesManager::InitAsync();
    bool ok = co_await init;
    // A failed start leaves the bar to its timed fill.
    if (!ok) co_return;
    // The timed fill is stopped first, as its next frame would otherwise put a lower value over
    // the 100.
    if (CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(_fakeProgress);
    _loadingBar.SetValue(100);
}

// Polls once a second in real time, so a paused or slowed game clock does not stretch the wait.
// With a limit of 20 there are at most 20 waits; at counter 21 the popup is shown whatever the
// provider answers. False tells the caller not to go on, since the popup's callback quits.
loom::Task<bool> InitViewLogic::WaitForFirebaseInitialized() {
    int counter = 1;
    while (true) {
        bool ready =
            analyticsProviderReady
                ? analyticsProviderReady()
                : Analytics::AnalyticsManager::IsProviderInitialized<Analytics::ParameterAnalyticsProvider>();
        if (counter > AnalyticsWaitLimit || ready) break;
        co_await loom::WaitForSecondsRealtime(1.0f);
        ++counter;
    }
    if (counter > AnalyticsWaitLimit) {
        auto popup = std::make_shared<GenericPopupData>();
        popup->SetupPopup(APIs::PopupText::Get("ServerUnreachable"),
                          APIs::PopupText::Get("ServerUnreachableContext"), [] { Quit(); });
        GenericPopUpHelper::ShowPopup(popup);
        co_return false;
    }
    co_return true;
}

void InitViewLogic::OnAddressableLoadedEvent() {
    // The content start announces itself once a run; a second announcement
    // must not start a second login.
    if (_loadEventHandled) return;
    _loadEventHandled = true;
    // The span hangs under the boot trace when there is one and otherwise starts a transaction of
    // its own. It stays open past this method, and `CompletionRoutine` closes it.
    if (auto trace = GameInit::GetInitTrace()) {
        _transaction = trace->StartChild("OnAddressableLoadedEvent");
    } else {
        _transaction = loom::tracing::Tracer::StartTransaction("InitViewLogic", "OnAddressableLoadedEvent");
    }
    {
        auto step = Step(_transaction, "PackageManager.AddEssentialLocalPackages");
        PackageManager::AddEssentialLocalPackages();
        End(step);
    }
    if (_view && _view->m_AddressableMessage) _view->m_AddressableMessage->SetVisible(false);
    // The callback runs inside this call when no fill is running, otherwise later from the tween's
    // completion.
    _loadingBar.CompleteLoading([this] {
        if (_completionStarted) return;
        _completionStarted = true;
        (void)CompletionRoutine();
    });
}

// Common exit of the routes that go straight on into the game. The step is closed before the
// transaction that contains it.
void InitViewLogic::Finish(const std::shared_ptr<loom::tracing::Span>& step) {
    CallRemoveSelf();
    LoginUtilities::GoToTutorialOrSocialHub();
    End(step);
    End(_transaction);
}

// Tests the token first: a placeholder means the guest tutorial, another stored token the
// automatic login. Without a token the editor goes to the login screen unless the tutorial is
// forced, and elsewhere the saved accounts decide. Each path ends `_transaction`, so a new path
// has to do the same.
loom::Task<void> InitViewLogic::CompletionRoutine() {
    {
        auto step = Step(_transaction, "InitAPI");
        APIs::API::SetBuildKey(GameInit::BuildKey());
        APIs::API::SetGameVersion(loom::Application::version());
        End(step);
    }
    auto token = LoginUtilities::StoredAccessToken();
    if (token) {
        if (LoginUtilities::IsPlaceholderToken(token)) {
            auto step = Step(_transaction, "dummy guest account login");
            LoginUtilities::SetupGuestLoginTutorialAPI();
            auto fetch = LoginUtilities::FetchProfileAndInventory();
            co_await fetch;
            Finish(step);
            co_return;
        }
        auto step = Step(_transaction, "Auto login last account");
        auto login = LoginLastAc([this](std::exception_ptr e) { OnLoginLastAcFailed(e); });
        Nullable<APIProfile> profile = co_await login;
        // The move to the login screen after a failed fetch belongs to `OnLoginLastAcFailed`,
        // passed in as the callback, so this branch just closes the spans.
        if (!profile) {
            End(step);
            End(_transaction);
            co_return;
        }
        if (messageHub) messageHub->Publish(LateInitAnalytics(profile->username.value_or("")));
        auto check = LoginUtilities::NonGuestLoginCheckOnboarding(*profile);
        co_await check;
        Finish(step);
        co_return;
    }
    bool editor = isEditor ? isEditor() : loom::Application::isEditor();
    if (editor && !GameInit::FORCE_START_TUTORIAL_IN_EDITOR()) {
        CallRemoveSelf();
        ViewHelper::ChangeView(EViewLogicID::Login);
        End(_transaction);
        co_return;
    }
    // Both entries must be empty for the tutorial to start. An empty `GuestAccount` with a filled
    // `NFTAccount` leads to the login screen below.
    if (loom::PlayerPrefs::GetString("GuestAccount", "").empty() &&
        loom::PlayerPrefs::GetString("NFTAccount", "").empty()) {
        auto step = Step(_transaction, "Start Tutorial");
        LoginUtilities::SetupGuestLoginTutorialAPI();
        auto fetch = LoginUtilities::FetchProfileAndInventory();
        co_await fetch;
        Finish(step);
        co_return;
    }
    auto step = Step(_transaction, "Guest login or NFT login");
    CallRemoveSelf();
    ViewHelper::ChangeView(EViewLogicID::Login);
    End(step);
    End(_transaction);
}

// The key has to match `LoginViewLogic::ViewInfoKey::LoginLastAcFailed` and the value has to stay
// a `std::exception_ptr`, because `LoginViewLogic::Init` reads it back by that name and type to
// show the error.
void InitViewLogic::OnLoginLastAcFailed(std::exception_ptr e) {
    CallRemoveAll(false);
    ViewHelper::ChangeView(EViewLogicID::Login, {{"LoginLastAcFailed", e}});
}

loom::Task<Nullable<APIProfile>> InitViewLogic::LoginLastAc(
    std::function<void(std::exception_ptr)> onLoginLastAcFailed) {
    APIs::API::AccessToken = LoginUtilities::StoredAccessToken();
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return std::nullopt;
    auto fetch = data->playerProfile.FetchGameProfileForLastLoginAsync(std::move(onLoginLastAcFailed));
    Nullable<APIProfile> profile = co_await fetch;
    co_return profile;
}

// The one-frame wait lets `CreateView` finish before the event goes out.
loom::Routine InitViewLogic::ATTrackingPopup() {
    co_await loom::NextFrame();
    if (messageHub) messageHub->Publish<ATTrackingPopupEvent>();
}

// The text is set for hiding as well as for showing; `IsActive` decides which transition plays.
void InitViewLogic::ToggleToastMessage(const ToggleToastMessageEvent& e) {
    if (!_view || !_view->m_ToastPopup) return;
    auto* toast = _view->m_ToastPopup;
    if (toast->m_ToastMessage) toast->m_ToastMessage->SetText(e.Message);
    if (auto* transition = e.IsActive ? toast->m_ShowToast : toast->m_HideToast) transition->Play();
}

void InitViewLogic::GoToNextScene() {
    CallRemoveSelf();
    LoginUtilities::GoToTutorialOrSocialHub();
}

// The fill routine writes to this object's bar, so it is stopped when the screen goes.
void InitViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    if (CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(_fakeProgress);
    if (forceLogEvent) {
        forceLogEvent("first_LoadingView_end");
    } else {
        Analytics::AnalyticsManager::ForceLogEvent("first_LoadingView_end");
    }
}

}  // namespace Quillmoor
