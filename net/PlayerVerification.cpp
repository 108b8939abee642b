#include "net/PlayerVerification.h"

#include <charconv>
#include <chrono>
#include <map>
#include <utility>

#include "backend/client/API.h"
#include "platform/crypto/JwtBuilder.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Wire.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Networking {

using loom::net::ConnectVerdict;
using loom::net::ShutdownReason;

namespace {

// The accounts verified in this engine, by address: a player's latest
// connection replaces what an earlier one brought.
struct AccountBook {
    explicit AccountBook(loom::Engine&) {}
    std::map<std::string, VerifiedAccount> accounts;
};
std::map<std::string, VerifiedAccount>& Accounts() {
    static loom::EngineLocal<AccountBook> perEngine;
    return perEngine.Get().accounts;
}

// Whether the token says it has expired. Read without its signature, only
// to name the refusal once the backend has refused the token.
bool SaysExpired(const std::string& token) {
    const size_t first = token.find('.');
    const size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos) return false;
    auto payload =
        loom::crypto::Base64UrlDecode(std::string_view(token).substr(first + 1, second - first - 1));
    if (!payload) return false;
    const auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object() || !claims.contains("exp")) return false;
    // A number, or its decimal text: our tokens carry every claim as text.
    const auto& exp = claims["exp"];
    double expires = 0;
    if (exp.is_number()) {
        expires = exp.get<double>();
    } else if (exp.is_string()) {
        const std::string& text = exp.get_ref<const std::string&>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expires);
        if (error != std::errc() || end != text.data() + text.size()) return false;
    } else {
        return false;
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return expires <= now;
}

loom::Task<void> AskBackend(std::string token, std::function<void(ConnectVerdict)> answer) {
    Nullable<APIProfile> profile;
    bool failed = false;
    try {
        auto request = APIs::API::FetchGameProfileOf(token);
        profile = co_await request;
    } catch (...) {
        failed = true;
    }
    const bool named = !failed && profile && profile->address && !profile->address->empty();
    if (!named) {
        // The log says that a connection was refused, never what it carried.
        const bool expired = SaysExpired(token);
        loom::Log::Warning(std::string("AccountVerifier: refused a connection: the backend did not name the "
                                       "account of its token") +
                           (expired ? " (expired)" : ""));
        answer(ConnectVerdict::Refuse(expired ? ShutdownReason::AuthenticationTicketExpired
                                              : ShutdownReason::AuthenticationFailed));
        co_return;
    }
    VerifiedAccount account;
    account.address = *profile->address;
    account.username = profile->username.value_or("");
    account.displayName = profile->display_name.value_or("");
    account.accessToken = std::move(token);
    const std::string address = account.address;
    Accounts()[address] = std::move(account);
    loom::Log::Info("AccountVerifier: verified account " + address);
    answer(ConnectVerdict::Accept(address));
}

}  // namespace

std::string EncodeConnectCredentials(const ConnectCredentials& credentials) {
    loom::net::WireWriter w;
    w.Text(credentials.accessToken);
    w.Text(credentials.roomCode);
    const auto& bytes = w.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<ConnectCredentials> DecodeConnectCredentials(std::string_view bytes) {
    if (bytes.size() > loom::net::kMaxCredentialBytes) return std::nullopt;
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    loom::net::WireReader r(data);
    ConnectCredentials out;
    out.accessToken = r.Text(loom::net::kMaxCredentialBytes);
    out.roomCode = r.Text(loom::net::kMaxCredentialBytes);
    if (!r.AtEnd()) return std::nullopt;
    return out;
}

std::string ConnectCredentialsOfThisDevice() {
    const Nullable<std::string>& token = APIs::API::AccessToken;
    if (!token || token->empty() || *token == APIs::API::PlaceholderGrant) return {};
    return EncodeConnectCredentials({*token, {}});
}

void AccountVerifier::Verify(loom::net::NetworkRunner&, std::string credentials,
                             std::function<void(ConnectVerdict)> answer) {
    auto decoded = DecodeConnectCredentials(credentials);
    if (!decoded || decoded->accessToken.empty()) {
        loom::Log::Warning("AccountVerifier: refused a connection that carried no token");
        return answer(ConnectVerdict::Refuse(ShutdownReason::InvalidAuthentication));
    }
    AskBackend(std::move(decoded->accessToken), std::move(answer));
}

const VerifiedAccount* AccountVerifier::Of(const loom::net::NetworkRunner& runner,
                                           loom::net::PlayerRef player) {
    const std::string identity = runner.VerifiedIdentity(player);
    if (identity.empty()) return nullptr;
    auto& accounts = Accounts();
    auto found = accounts.find(identity);
    return found == accounts.end() ? nullptr : &found->second;
}

}  // namespace Quillmoor::Networking
