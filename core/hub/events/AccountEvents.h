#pragma once
// Hub events of the account and the player's profile.

#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

struct LogoutEvent {
    QM_EVENT(LogoutEvent);
    bool DeleteAccessToken = false;
};
struct LoginSuccessEvent {
    QM_EVENT(LoginSuccessEvent);
    std::string Account;
    bool PlayAsGuest = false;
};
struct LoginErrorEvent {
    QM_EVENT(LoginErrorEvent);
    std::string ErrorMessage;
};
struct OAuthSuccessEvent {
    QM_EVENT(OAuthSuccessEvent);
    OAuthAction action{};
    OAuthProvider provider{};
};
// `token` is the provider's token: receivers pass it on and never log it.
struct OAuthFailEvent {
    QM_EVENT(OAuthFailEvent);
    int32_t errorCode = 0;
    std::string ErrorMessage;
    OAuthAction action{};
    OAuthProvider provider{};
    std::string token;
};
struct ProviderLoginFailEvent {
    QM_EVENT(ProviderLoginFailEvent);
};
struct SendResetEmailSuccessEvent {
    QM_EVENT(SendResetEmailSuccessEvent);
};
struct SendResetEmailFailEvent {
    QM_EVENT(SendResetEmailFailEvent);
    std::string ErrorMessage;
};
struct SendResetCodeSuccessEvent {
    QM_EVENT(SendResetCodeSuccessEvent);
};
struct SendResetCodeFailEvent {
    QM_EVENT(SendResetCodeFailEvent);
    std::string ErrorMessage;
};
struct SendResetPasswordSuccessEvent {
    QM_EVENT(SendResetPasswordSuccessEvent);
};
struct SendResetPasswordFailEvent {
    QM_EVENT(SendResetPasswordFailEvent);
    std::string ErrorMessage;
};
struct UpdateDisplayNameEvent {
    QM_EVENT(UpdateDisplayNameEvent);
    std::string NewDisplayName;
};
struct UpdateEnergyEvent {
    QM_EVENT(UpdateEnergyEvent);
};
struct UpdateCurrencyEvent {
    QM_EVENT(UpdateCurrencyEvent);
};

namespace MessageHubEvents {
struct GameProfileFetchSuccessEvent {
    QM_EVENT(GameProfileFetchSuccessEvent);
};
// A request: the agent data manager calls the callback with the definition of
// the cat character `ID`.
struct RequestCatCharacterSOEvent {
    QM_EVENT(RequestCatCharacterSOEvent);
    int32_t ID = 0;
    CallbackOf<const CatCharacterSO*> ResponseCatCharacterSO;
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
