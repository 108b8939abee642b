#pragma once
// The external sign-in provider as this game sees it: configured once with
// the game's web client id, an interactive sign-in that succeeds with the
// account's tokens, is cancelled or fails, and sign-out, disconnect and a
// reset of the default instance. No vendor provider ships in this build:
// `LocalSignInProvider` stands in, so the game's own roads stay account and
// guest.

#include <deque>
#include <optional>
#include <string>

#include "platform/engine/Task.h"

namespace Quillmoor {

struct SignInConfiguration {
    std::string webClientId;
    bool requestAuthCode = false;
    bool requestEmail = false;
    bool requestIdToken = false;
};

// The signed-in account: none of these is ever logged.
struct SignInResult {
    std::string idToken;
    std::string authCode;
    std::string userId;
    std::string displayName;
};

struct SignInCompletion {
    enum class Status { Succeeded, Cancelled, Faulted };
    Status status = Status::Cancelled;
    SignInResult result;
    // A fault: the provider's status name and the first inner error, when any.
    std::string statusName;
    std::optional<std::string> innerErrorMessage;
    std::string errorText;
};

class ISignInProvider {
public:
    virtual ~ISignInProvider() = default;
    virtual void Configure(const SignInConfiguration& configuration) = 0;
    virtual const std::optional<SignInConfiguration>& configuration() const = 0;
    virtual loom::Task<SignInCompletion> SignIn() = 0;
    virtual void SignOut() = 0;
    virtual void Disconnect() = 0;
    // Drops the default instance so the next use is built with the current configuration.
    virtual void ResetDefaultInstance() = 0;
};

// Answers the identity of a development setting (QUILLMOOR_SIGNIN_ID_TOKEN,
// an ID token the development backend accepts), is cancelled without one,
// and takes scripted outcomes first (tests).
class LocalSignInProvider final : public ISignInProvider {
public:
    void Configure(const SignInConfiguration& configuration) override { configuration_ = configuration; }
    const std::optional<SignInConfiguration>& configuration() const override { return configuration_; }
    loom::Task<SignInCompletion> SignIn() override;
    void SignOut() override { ++signOuts; }
    void Disconnect() override { ++disconnects; }
    void ResetDefaultInstance() override { ++resets; }

    std::deque<SignInCompletion> scripted;
    int signIns = 0, signOuts = 0, disconnects = 0, resets = 0;

private:
    std::optional<SignInConfiguration> configuration_;
};

}  // namespace Quillmoor
