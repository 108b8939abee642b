/*
 * Runs backend requests for the game's features and reduces a failure to a popup plus a plain
 * result such as false or an empty value. An operation keeps the exception it catches and, after
 * the try block, passes it to the common handler, which picks the popup by exception type, status
 * code and message tag. The handler returns the message text, which Login forwards to its failure
 * callback. FetchGameDataLastUpdate stores its stamps in the same GameDataLastUpdate that
 * FetchGameConfig asks before using its local file, so a fresh answer there needs the stamps
 * fetched first.
 */
#include "backend/facade/APIManager.h"

#include "backend/links/CoreLink.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/player/UserDataFiles.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/GenericPopUpHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::APIs {

namespace {

template <class T>
void PublishOnHub(T&& e) {
    // Without a hub the event is dropped silently, so no caller may rely on a listener having run.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(std::forward<T>(e));
}

loom::Task<void> NextFrame() {
    loom::WaitForFrames wait(1);
    co_await wait;
}

std::shared_ptr<GenericPopupData> ErrorPopup(std::string content, std::function<void()> onConfirm = {}) {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(APIManager::ErrorTitle(), std::move(content), std::move(onConfirm));
    return popup;
}

// An absent message counts as not containing the tag, so callers need no null check of their own.
bool Contains(const Nullable<std::string>& text, const char* tag) {
    return text && text->find(tag) != std::string::npos;
}

}  // namespace

std::string APIManager::ErrorTitle() {
    return PopupText::Get("FancyErrorTitle");
}
std::string APIManager::DefaultErrorContent() {
    return PopupText::Get("FancyErrorContent");
}
std::string APIManager::DefaultErrorContentWithErrorCode(int32_t errorCode) {
    return loom::Format(PopupText::Get("FancyErrorWithErrorCodeContent"), errorCode);
}

// Rethrows the stored exception to sort it by type, with API failures going to their own handler
// because only they carry a status code and tags. A caller's popup replaces the default one here.
// A null pointer or a thrown value that is no std::exception ends at the last popup and yields an
// empty message.
APIManager::Error APIManager::CommonCatchExceptionAndShowPopup(
    std::exception_ptr e, std::shared_ptr<GenericPopupData> genericPopupData) {
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, hence the test.
        if (e) std::rethrow_exception(e);
    } catch (const APIException& api) {
        return CommonCatchAPIExceptionAndShowPopup(api, std::move(genericPopupData));
    } catch (const std::exception& other) {
        BackendLink::LogException(other);
        GenericPopUpHelper::ShowPopup(genericPopupData ? genericPopupData
                                                       : ErrorPopup(DefaultErrorContent()));
        return Error{other.what()};
    } catch (...) {
        BackendLink::Log(BackendLink::LogLevel::Error, "APIManager: a failure that is not an exception");
    }
    GenericPopUpHelper::ShowPopup(genericPopupData ? genericPopupData : ErrorPopup(DefaultErrorContent()));
    return Error{};
}

APIManager::Error APIManager::CommonCatchAPIExceptionAndShowPopup(
    const APIException& e, std::shared_ptr<GenericPopupData> genericPopupData) {
    BackendLink::LogException(e);
    const auto& message = e.info.message;
    // Both the status and the tag must match: a 410 without the tag falls through to the later
    // branches. The logout is published from the popup's confirm action, not when the popup
    // appears. This branch and the version branch ignore a popup supplied by the caller.
    if (e.info.statusCode == 410 && Contains(message, MultipleLoginTag)) {
        GenericPopUpHelper::ShowPopup(
            ErrorPopup(DefaultErrorContentWithErrorCode(410), [] { PublishOnHub(LogoutEvent{true}); }));
    } else if (Contains(message, VersionUpdateTag)) {
        ShowUpdateGameVersionPopup();
    } else {
        // Without a caller's popup the status code goes into the text, so a status of 500 is shown
        // as error 500.
        GenericPopUpHelper::ShowPopup(genericPopupData
                                          ? genericPopupData
                                          : ErrorPopup(DefaultErrorContentWithErrorCode(e.info.statusCode)));
    }
    return Error{message.value_or("")};
}

void APIManager::ShowUpdateGameVersionPopup() {
    ShowAndroidUpdateGameVersionPopup(PopupText::Get("ErrorTitle"), PopupText::Get("UpdateGameVersion"),
                                      PopupText::Get("ProceedToDownload"));
}

namespace {
// Shared by the update popups, which differ only in what their button does. Closable has to be
// cleared before the popup is handed over for showing.
void ShowUnclosable(std::string title, std::string content, std::string button,
                    std::function<void()> action) {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(std::move(title), std::move(content), std::move(action), std::move(button));
    popup->Closable = false;
    GenericPopUpHelper::ShowPopup(popup);
}
}  // namespace

void APIManager::ShowAndroidUpdateGameVersionPopup(std::string title, std::string contentText,
                                                   std::string buttonTitle) {
    ShowUnclosable(std::move(title), std::move(contentText), std::move(buttonTitle),
                   [] { loom::Application::OpenURL("market://details?id=" + StorePackageId + "&hl=zh-HK"); });
}

void APIManager::ShowiOSUpdateGameVersionPopup(std::string title, std::string contentText,
                                               std::string buttonTitle) {
    ShowUnclosable(std::move(title), std::move(contentText), std::move(buttonTitle),
                   [] { loom::Application::Quit(); });
}

void APIManager::ShowPCUpdateGameVersionPopup(std::string title, std::string contentText,
                                              std::string buttonTitle) {
    ShowUnclosable(std::move(title), std::move(contentText), std::move(buttonTitle),
                   [] { loom::Application::Quit(); });
}

loom::Task<bool> APIManager::Login(std::string account, std::string password,
                                   std::function<void(std::string)> onLoginFailed) {
    // With the backend ignored the login counts as successful, but no request is sent and no
    // account name is stored.
    if (API::IgnoreBackend()) co_return true;
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto auth = API::FetchAuth(account, password);
        co_await auth;
        // Reached only once the authentication has returned without throwing, so a rejected
        // account name never replaces the stored one.
        loom::PlayerPrefs::SetString("NFTAccount", account);
        co_await NextFrame();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    Error error = CommonCatchExceptionAndShowPopup(failure);
    // Runs after the popup was requested; the message can be empty when the backend sent none.
    if (onLoginFailed) onLoginFailed(error.Message);
    co_return false;
}

loom::Task<Nullable<APIInventorySchemaV2>> APIManager::FetchInventoryListAsync(
    std::vector<APIInventorySchemaV2::InventoryType> inventoryTypes) {
    BackendLink::Log(
        BackendLink::LogLevel::Verbose,
        "InventoryServer.FetchInventoryListAsync(List): Fetching... [Debug Info] inventoryTypes: " +
            ToJson(inventoryTypes));
    std::exception_ptr failure;
    try {
        // The validator is passed along for the raw response text. If the request throws, the
        // caller gets an empty value after the popup; an empty answer from the request itself
        // comes back without one.
        auto request = API::FetchInventoryWithType(inventoryTypes, &API::ValidateInventoryResponseText);
        co_return co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    CommonCatchExceptionAndShowPopup(failure);
    co_return std::nullopt;
}

loom::Task<void> APIManager::SaveInventoryListToServerAsync(APIInventorySchemaV2 apiInventory) {
    BackendLink::Log(
        BackendLink::LogLevel::Verbose,
        "InventoryServer.SaveInventoryListToServerAsync(): Saving... [Debug Info] apiInventory: " +
            ToJson(apiInventory));
    // A missing player_state is only logged; the inventory is still sent as it is.
    if (!apiInventory.player_state) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "APIManager.WarnOfUnexpectedData: player_state null! The save goes on without it.");
    }
    bool succeeded = false;
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto request = API::FetchUpdateInventoryWithType(apiInventory);
        co_await request;
        co_await NextFrame();
        // Set last, so the event reports true only when the request and both frame waits went
        // through.
        succeeded = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) CommonCatchExceptionAndShowPopup(failure);
    // Published on success and failure alike, after any error popup, so a listener waiting for the
    // save to finish gets its answer either way.
    PublishOnHub(SaveGameResultEvent{succeeded});
}

loom::Task<bool> APIManager::FetchGameDataLastUpdate() {
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto request = API::FetchGameDataLastUpdate();
        auto stamps = co_await request;
        // Turns an empty answer into an exception so that it takes the same popup path as a failed
        // request and the stored stamps stay untouched.
        if (!stamps) throw APIException("the game-data stamps are empty");
        GameDataLastUpdate::SetNewAPIGameDataLastUpdate(*stamps);
        co_await NextFrame();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    CommonCatchExceptionAndShowPopup(failure);
    co_return false;
}

loom::Task<Nullable<APIGameConfigResponse>> APIManager::FetchGameConfig() {
    // The local file is used only if its stamp is current and it also loads; if either fails,
    // control falls through to the request. The cached path returns without waiting a frame.
    if (GameDataLastUpdate::IsGameConfigUpdated()) {
        if (auto cached = UserDataFiles::LoadJson<APIGameConfigResponse>(GameConfigFile, std::nullopt)) {
            GameConfig::APIGameConfig = cached;
            co_return cached;
        }
    }
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto request = API::FetchGameConfig();
        auto config = co_await request;
        if (config) {
            GameConfig::APIGameConfig = config;
            // The stamp moves forward only after the file was written. Otherwise an older file
            // could pass as current at the next call. A failed write still leaves the fetched
            // configuration in memory and returns it.
            if (UserDataFiles::SaveJson(GameConfigFile, *config, std::nullopt))
                GameDataLastUpdate::UpdateGameConfigLastUpdateTime();
        }
        co_await NextFrame();
        // An empty answer is returned without a popup and leaves the configuration in memory as it
        // was.
        co_return config;
    } catch (...) {
        failure = std::current_exception();
    }
    CommonCatchExceptionAndShowPopup(failure);
    co_return std::nullopt;
}

}  // namespace Quillmoor::APIs
