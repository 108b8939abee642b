/*
 * Turns each logging call into at most one entry in the engine's log. The Log, LogWarning and
 * LogError overloads all end in Write, which applies the threshold, the instance check and the two
 * masks before it builds the prefix and redacts the message; LogException takes a shorter way of
 * its own. Redact first blanks the registered secrets, then the values after credential words,
 * then web tokens. The secret list is shared by the whole process under one mutex, while the masks
 * belong to the Logger in the slot.
 */
#include "core/services/Logger.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {

std::mutex secretsMutex;
std::vector<std::string>& Secrets() {
    static std::vector<std::string> secrets;
    return secrets;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool StartsWithWord(std::string_view text, size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != word[i]) return false;
    return true;
}

bool IsTokenChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '+' || c == '/' || c == '=' ||
           c == '~';
}

// Words after which a value is a credential: "AccessToken: abc", "password=abc",
// "\"idToken\":\"abc\"", "Authorization: Bearer abc".
constexpr std::string_view kCredentialWords[] = {"token",    "password", "passwd",        "secret",
                                                 "apikey",   "api_key",  "authorization", "credential",
                                                 "authcode", "bearer"};

// Masks the value after a credential word followed by ':' or '=' (quotes and
// blanks allowed around the separator), and after "bearer ".
std::string MaskCredentialValues(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        size_t matched = 0;
        for (std::string_view w : kCredentialWords) {
            if (StartsWithWord(in, i, w)) {
                matched = w.size();
                break;
            }
        }
        if (!matched) {
            out.push_back(in[i++]);
            continue;
        }
        // The rest of the key (idToken, AccessTokenValue, password_hash ...).
        size_t j = i + matched;
        while (j < in.size() && (std::isalnum(static_cast<unsigned char>(in[j])) || in[j] == '_')) ++j;
        // The key is written out now, so the exits below that find no value only set i to j and
        // let what follows be copied as ordinary text. In "token expired" no ':' or '=' comes
        // after the word, and the text stays whole.
        out.append(in.substr(i, j - i));
        size_t k = j;
        while (k < in.size() && (in[k] == '"' || in[k] == '\'' || in[k] == ' ')) ++k;
        // True for the bare word only; a longer one such as bearers has j beyond i + 6 and needs a
        // ':' or '=' like the other keys.
        bool bearer = StartsWithWord(in, i, "bearer") && j == i + 6;
        if (bearer && k > j) {
            // "Bearer <value>"
        } else if (k < in.size() && (in[k] == ':' || in[k] == '=')) {
            ++k;
            while (k < in.size() && (in[k] == ' ' || in[k] == '"' || in[k] == '\'')) ++k;
            // "Authorization: Bearer <value>": keep the scheme word, mask what follows.
            if (StartsWithWord(in, k, "bearer ")) {
                k += 7;
                while (k < in.size() && in[k] == ' ') ++k;
            }
        } else {
            i = j;
            continue;
        }
        // For password=abc, j is 8, k is 9 (past the '=') and v stops at 12, giving password=***.
        // A closing quote is not a token character, so it ends the value and is kept.
        size_t v = k;
        while (v < in.size() && IsTokenChar(in[v])) ++v;
        // No token character follows, for example because Redact has already blanked the value:
        // '*' is not one, so token=*** passes through unchanged.
        if (v == k) {
            i = j;
            continue;
        }
        out.append(in.substr(j, k - j));
        out.append("***");
        i = v;
    }
    return out;
}

// Signed web tokens: three base64url parts, the first starting with "eyJ".
std::string MaskWebTokens(std::string out) {
    size_t pos = 0;
    while ((pos = out.find("eyJ", pos)) != std::string::npos) {
        size_t end = pos;
        int dots = 0;
        while (end < out.size() && (std::isalnum(static_cast<unsigned char>(out[end])) || out[end] == '-' ||
                                    out[end] == '_' || out[end] == '.')) {
            if (out[end] == '.') ++dots;
            ++end;
        }
        // A run starting with eyJ is masked once it holds two dots: eyJa.b.c becomes ***, while
        // eyJa.b is passed over. In both branches pos moves past the mask or the run, so the
        // search advances and ends.
        if (dots >= 2) {
            out.replace(pos, end - pos, "***");
            pos += 3;
        } else {
            pos = end;
        }
    }
    return out;
}

const char* LevelTag(ELogLevel level) {
    switch (level) {
        case ELogLevel::Error:
            return "[Error] ";
        case ELogLevel::Warning:
            return "[Warning] ";
        default:
            return "[Verbose] ";
    }
}

void Write(std::string_view message, ELogLevel level, ELogCategory category,
           const loom::GameObject* context) {
    if (!Logger::PassesThreshold(level)) return;
    if (!Logger::Instance()) return;
    if (!Logger::IsCategoryEnabled(category) || !Logger::IsLevelEnabled(level)) return;
    // Only a message that got past all the filters is built and redacted. A warning in category
    // Game becomes "[Game][Warning] text"; with NoCategory the first bracket is left out.
    std::string line;
    if (category != ELogCategory::NoCategory) {
        line += '[';
        line += ToString(category);
        line += ']';
    }
    line += LevelTag(level);
    line += Logger::Redact(message);
    const std::string_view about = context ? std::string_view(context->name()) : std::string_view();
    if (level == ELogLevel::Error) {
        loom::Log::Error(line, about);
    } else if (level == ELogLevel::Warning) {
        loom::Log::Warning(line, about);
    } else {
        loom::Log::Info(line, about);
    }
}

}  // namespace

const char* ToString(ELogCategory category) {
    switch (category) {
        case ELogCategory::None:
            return "None";
        case ELogCategory::NoCategory:
            return "NoCategory";
        case ELogCategory::Addressable:
            return "Addressable";
        case ELogCategory::Animation:
            return "Animation";
        case ELogCategory::Analytics:
            return "Analytics";
        case ELogCategory::API:
            return "API";
        case ELogCategory::DEBUG:
            return "DEBUG";
        case ELogCategory::IAP:
            return "IAP";
        case ELogCategory::Game:
            return "Game";
        case ELogCategory::All:
            return "All";
    }
    return "Unknown";
}

const char* ToString(ELogThreshold threshold) {
    switch (threshold) {
        case ELogThreshold::Error:
            return "error";
        case ELogThreshold::Warning:
            return "warning";
        case ELogThreshold::Info:
            return "info";
        case ELogThreshold::Verbose:
            return "verbose";
    }
    return "error";
}

std::optional<ELogThreshold> ParseLogThreshold(std::string_view text) {
    std::string lower;
    for (char c : text) lower.push_back(Lower(c));
    // Comparing with ToString keeps the accepted words and the printed ones the same. A new
    // threshold has to join this list to be parsed, and blanks around a word make it fail.
    for (ELogThreshold t :
         {ELogThreshold::Error, ELogThreshold::Warning, ELogThreshold::Info, ELogThreshold::Verbose})
        if (lower == ToString(t)) return t;
    return std::nullopt;
}

// Each level has a lowest threshold that lets it through: at Info (2) a warning passes because 2
// >= 1, but a Verbose line is dropped because 2 < 3. None, All and combined levels do not pass.
bool Logger::PassesThreshold(ELogLevel level) {
    const ELogThreshold threshold = Threshold();
    switch (level) {
        case ELogLevel::Error:
            return true;
        case ELogLevel::Warning:
            return threshold >= ELogThreshold::Warning;
        case ELogLevel::Verbose:
            return threshold >= ELogThreshold::Verbose;
        default:
            return false;
    }
}

Logger::~Logger() {
    if (_instance == this) _instance = nullptr;
}

void Logger::Awake() {
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

// The slot is cleared only by its holder, so a duplicate destroyed from Awake leaves the first
// Logger in place.
void Logger::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void Logger::Log(std::string_view m) {
    Write(m, ELogLevel::Verbose, ELogCategory::NoCategory, nullptr);
}
void Logger::Log(std::string_view m, ELogCategory c) {
    Write(m, ELogLevel::Verbose, c, nullptr);
}
void Logger::LogWarning(std::string_view m) {
    Write(m, ELogLevel::Warning, ELogCategory::NoCategory, nullptr);
}
void Logger::LogWarning(std::string_view m, ELogCategory c) {
    Write(m, ELogLevel::Warning, c, nullptr);
}
void Logger::LogError(std::string_view m) {
    Write(m, ELogLevel::Error, ELogCategory::NoCategory, nullptr);
}
void Logger::LogError(std::string_view m, const loom::GameObject* ctx) {
    Write(m, ELogLevel::Error, ELogCategory::NoCategory, ctx);
}
void Logger::LogError(std::string_view m, ELogCategory c) {
    Write(m, ELogLevel::Error, c, nullptr);
}
void Logger::Log(std::string_view m, ELogLevel level, ELogCategory c, const loom::GameObject* ctx) {
    Write(m, level, c, ctx);
}

// Bypasses Write: the text carries no category or level tag, and the category serves only as a
// filter. No threshold test is needed, because Error passes at every threshold.
void Logger::LogException(const std::exception& exception, ELogCategory category) {
    if (!_instance || !IsCategoryEnabled(category) || !IsLevelEnabled(ELogLevel::Error)) return;
    loom::Log::Write(loom::LogLevel::Exception, Redact(exception.what()));
}

// A category passes when it shares a bit with the mask: API | Game is 144, and 144 & 128 is not
// zero, so Game passes. None has no bits and is refused even when the mask is All.
bool Logger::IsCategoryEnabled(ELogCategory category) {
    return _instance && (static_cast<int32_t>(_instance->categoryMask) & static_cast<int32_t>(category)) != 0;
}

bool Logger::IsLevelEnabled(ELogLevel level) {
    return _instance && (static_cast<int32_t>(_instance->levelMask) & static_cast<int32_t>(level)) != 0;
}

void Logger::RegisterSecret(std::string_view secret) {
    // Besides sparing ordinary text from tiny matches, the length check keeps out the empty text,
    // which the search in Redact would find again after each replacement without end.
    if (secret.size() < 4) return;
    std::lock_guard lock(secretsMutex);
    auto& s = Secrets();
    if (std::find(s.begin(), s.end(), secret) == s.end()) s.emplace_back(secret);
}

void Logger::ForgetSecret(std::string_view secret) {
    std::lock_guard lock(secretsMutex);
    auto& s = Secrets();
    s.erase(std::remove(s.begin(), s.end(), secret), s.end());
}

// Registered secrets are matched exactly, case included, and anywhere in the text. The lock covers
// only this pass; the two pattern passes work on the local copy.
std::string Logger::Redact(std::string_view text) {
    std::string out(text);
    {
        std::lock_guard lock(secretsMutex);
        for (const auto& secret : Secrets()) {
            size_t pos = 0;
            while ((pos = out.find(secret, pos)) != std::string::npos) {
                out.replace(pos, secret.size(), "***");
                pos += 3;
            }
        }
    }
    return MaskWebTokens(MaskCredentialValues(out));
}

}  // namespace Quillmoor
