// The sign-in and account operations of the facade.

#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/settings/Const.h"
#include "core/ui/GenericPopUpHelper.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Wait.h"
#include "platform/securestore/SecureStore.h"

namespace Quillmoor::APIs {

namespace {

loom::Task<void> NextFrame() {
    loom::WaitForFrames wait(1);
    co_await wait;
}

template <class T>
void PublishOnHub(T&& e) {
    // With no hub present nothing is published and no error is raised.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(std::forward<T>(e));
}

void ShowPlainPopup(std::string title, std::string content) {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(std::move(title), std::move(content));
    GenericPopUpHelper::ShowPopup(popup);
}

}  // namespace

// A stored guest name decides the path: without one a new guest is created and signed in, with one
// the saved password is used. Both paths leave their exception in `failure` and share the popup
// and callback at the end.
loom::Task<bool> APIManager::PlayAsGuest(std::function<void(std::string)> onLoginFailed,
                                         int32_t retryLoginCount, int32_t MaxRetryAmount) {
    const std::string account = loom::PlayerPrefs::GetString("GuestAccount", "");
    std::exception_ptr failure;
    if (account.empty()) {
        if (API::IgnoreBackend()) co_return true;
        try {
            co_await NextFrame();
            auto create = API::FetchNewGuest();
            auto guest = co_await create;
            // An answer lacking either credential is treated like a failed request, before any
            // sign-in is tried.
            if (!guest || !guest->username || !guest->password)
                throw InvalidOperationException("guest response null!");
            auto auth = API::FetchAuth(*guest->username, *guest->password);
            co_await auth;
            if (!loom::securestore::SecureStore::Default().Set("GuestPassword", *guest->password))
                BackendLink::Log(BackendLink::LogLevel::Error,
                                 "APIManager.PlayAsGuest: the guest password could not be stored");
            // Written only after the sign-in succeeded, so an attempt that fails earlier leaves
            // the name empty and the next call creates a guest again.
            loom::PlayerPrefs::SetString("GuestAccount", *guest->username);
            co_await NextFrame();
            co_return true;
        } catch (...) {
            failure = std::current_exception();
        }
        // Placed after the catch block because C++ does not allow co_await inside a handler. Only
        // guest creation on iOS is retried. Starting at 0 with a maximum of 2, the calls run with
        // 0, 1 and 2, three attempts in all. The outer calls just pass the inner result on, so
        // popup and callback come once, from the last attempt.
        if (Settings::Const::IsIOS && retryLoginCount < MaxRetryAmount) {
            auto retry = PlayAsGuest(onLoginFailed, retryLoginCount + 1, MaxRetryAmount);
            co_return co_await retry;
        }
    } else {
        try {
            co_await NextFrame();
            auto password = loom::securestore::SecureStore::Default().Get("GuestPassword");
            // Ends this path before any request is sent; the stored name is kept.
            if (!password) throw InvalidOperationException("the guest password is missing");
            auto auth = API::FetchAuth(account, *password);
            co_await auth;
            co_await NextFrame();
            co_return true;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Error error = CommonCatchExceptionAndShowPopup(failure);
    if (onLoginFailed) onLoginFailed(error.Message);
    co_return false;
}

loom::Task<void> APIManager::UpdateProfile(
    API::DataForUpdateProfile data, std::function<void()> OnUpdateProfileSuccess,
    std::function<void(const APIException*, const std::exception*)> OnUpdateProfileFailed,
    bool showNameExistedPopup) {
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto request = API::UpdateProfile(data);
        co_await request;
        co_await NextFrame();
        // The local name changes only after the backend accepted the update, and the runtime data
        // may not exist yet.
        if (UserRuntimeData::Instance)
            UserRuntimeData::Instance->playerProfile.UpdateDisplayName(data.display_name.value_or(""));
        if (OnUpdateProfileSuccess) OnUpdateProfileSuccess();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Rethrown to tell API failures from others, as the callback takes a separate pointer for
    // each. The pointer refers to the exception being handled, so the callback must not keep it.
    // Unlike in the sign-in methods, the callback runs before the popup.
    try {
        std::rethrow_exception(failure);
    } catch (const APIException& e) {
        BackendLink::LogException(e);
        if (OnUpdateProfileFailed) OnUpdateProfileFailed(&e, nullptr);
        // Status 400 is taken to mean a name already in use and bypasses the common handler; with
        // `showNameExistedPopup` false it shows nothing, leaving the message to the callback.
        if (e.info.statusCode == 400) {
            if (showNameExistedPopup) ShowPlainPopup("Error", "This name already exists.");
        } else {
            CommonCatchAPIExceptionAndShowPopup(e);
        }
    } catch (const std::exception& e) {
        BackendLink::LogException(e);
        if (OnUpdateProfileFailed) OnUpdateProfileFailed(nullptr, &e);
        ShowPlainPopup(ErrorTitle(), e.what());
    }
}

loom::Task<void> APIManager::FetchOAuth(OAuthAction action, OAuthProvider provider, std::string token) {
    // The request and the events use separate enums, and the casts convert by number, so both must
    // keep the same values for the same entries.
    const auto eventAction = static_cast<Quillmoor::OAuthAction>(action);
    const auto eventProvider = static_cast<Quillmoor::OAuthProvider>(provider);
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto request = API::FetchOAuth(action, provider, token);
        co_await request;
        co_await NextFrame();
        PublishOnHub(OAuthSuccessEvent{eventAction, eventProvider});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Filled with what the request was made with, so a listener can tell which action and provider
    // failed; the handlers below add code and text.
    OAuthFailEvent fail;
    fail.action = eventAction;
    fail.provider = eventProvider;
    fail.token = token;
    try {
        std::rethrow_exception(failure);
    } catch (const APIException& e) {
        BackendLink::LogException(e);
        fail.errorCode = e.info.statusCode;
        fail.ErrorMessage = e.info.message.value_or("");
    } catch (const std::exception& e) {
        BackendLink::LogException(e);
        // Marks a failure that has no status code, such as a standard exception raised before any
        // answer came.
        fail.errorCode = -1;
        fail.ErrorMessage = e.what();
    }
    PublishOnHub(fail);
}

loom::Task<void> APIManager::DeleteAccountBinding(std::string address,
                                                  std::function<void()> OnUpdateProfileSuccess,
                                                  std::function<void(std::string)> OnUpdateProfileFailed) {
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto request = API::DeleteAcBinding(address);
        co_await request;
        co_await NextFrame();
        if (OnUpdateProfileSuccess) OnUpdateProfileSuccess();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The popup is requested first, then the callback receives the same failure's message, which
    // is empty if the backend gave none.
    Error error = CommonCatchExceptionAndShowPopup(failure);
    if (OnUpdateProfileFailed) OnUpdateProfileFailed(error.Message);
}

}  // namespace Quillmoor::APIs
