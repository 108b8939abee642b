/*
 * Asks a web service for the time in a zone and turns the answer into display text. The zone name
 * becomes a path, the body is searched for its datetime text, that text is checked against a fixed
 * shape and parsed, and the result is formatted. The helpers for the body throw on bad input, and
 * the request method turns this into a log line and none. The service address is shared state,
 * read again for every request.
 */
#include "backend/facade/APIWorldTime.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "backend/client/RequestSpan.h"
#include "backend/links/CoreLink.h"
#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"

using Quillmoor::Nullable;
namespace BackendLink = Quillmoor::BackendLink;

namespace {

// Set up on first use: the environment is read once, and a variable that is set but empty counts
// as unset. Callers get a reference to the one string, so a later change of address applies to the
// next request.
std::string& serviceUrl() {
    static std::string url = [] {
        const char* configured = std::getenv("QUILLMOOR_WORLD_TIME_URL");
        return std::string(configured && *configured ? configured : "https://worldtime.quillmoor.invalid");
    }();
    return url;
}

// A zone name such as "America/Argentina/Buenos_Aires" keeps its slashes; every
// part is encoded, so a name can't add a query or walk up the path.
std::string ZonePath(const std::string& timezone) {
    std::string out;
    size_t start = 0;
    while (true) {
        size_t slash = timezone.find('/', start);
        // For "America/Argentina/Buenos_Aires" the slashes are at 7 and 17, so parts start at 0, 8
        // and 18. In the last round `slash` is npos, and substr cuts the oversized count at the
        // end of the text. An empty name gives one empty part.
        out += loom::http::EncodePathSegment(std::string_view(timezone).substr(start, slash - start));
        if (slash == std::string::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

// The "datetime" value as the service writes it: the text after datetime":"
// up to the next quote followed by a comma.
std::string DateTimeText(const std::string& body) {
    // The match is literal: a space around the colon, or a datetime that is the last member and so
    // has no comma after it, ends in an exception.
    static constexpr std::string_view key = "datetime\":\"";
    size_t start = body.find(key);
    if (start == std::string::npos) throw std::runtime_error("the answer holds no datetime");
    start += key.size();
    size_t end = body.find("\",", start);
    if (end == std::string::npos) throw std::runtime_error("the datetime of the answer is not closed");
    return body.substr(start, end - start);
}

// Exactly "yyyy-MM-ddTHH:mm:ss.ffffffzzz": six fraction digits and an offset of
// sign, hours, colon and minutes.
loom::DateTime ParseExact(const std::string& text) {
    // Each '0' stands for any digit and '+' for either sign; other characters must match as they
    // are. The shape has 32 characters, so a text ending in "Z" instead of an offset has 27 and
    // fails on length alone. Digits aren't checked for range here.
    static constexpr std::string_view shape = "0000-00-00T00:00:00.000000+00:00";
    bool fits = text.size() == shape.size();
    for (size_t i = 0; fits && i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] == '0') {
            fits = std::isdigit(static_cast<unsigned char>(c)) != 0;
        } else if (shape[i] == '+') {
            fits = c == '+' || c == '-';
        } else {
            fits = c == shape[i];
        }
    }
    std::optional<loom::DateTime> parsed;
    if (fits) parsed = loom::DateTime::ParseIso8601(text);
    if (!parsed) throw std::runtime_error("String '" + text + "' was not recognized as a valid DateTime.");
    return *parsed;
}

bool Succeeded(const loom::http::Result& result) {
    return result.state == loom::http::RequestState::Done && result.response &&
           result.response->statusCode >= 200 && result.response->statusCode <= 299;
}

std::string ErrorText(const loom::http::Result& result) {
    // A status outranks the transport error: an answer with 404 reads "HTTP/1.1 404" even if
    // `error` holds text.
    if (result.response) return "HTTP/1.1 " + std::to_string(result.response->statusCode);
    return result.error.empty() ? std::string(loom::http::ToString(result.state)) : result.error;
}

}  // namespace

const std::string& APIWorldTime::ServiceURL() {
    return serviceUrl();
}

void APIWorldTime::SetServiceURL(std::string origin) {
    serviceUrl() = std::move(origin);
}

loom::Task<Nullable<std::string>> APIWorldTime::GetWorldTime(std::string timezone,
                                                             WorldTimeFormat worldTimeFormat) {
    loom::http::Request request;
    request.url = ServiceURL() + "/api/timezone/" + ZonePath(timezone);
    request.method = loom::http::Method::Get;
    // The span copies its name from the URL here, before the request is moved into the client.
    Quillmoor::APIs::detail::RequestSpan span("GET " + request.url);
    std::string message;
    try {
        auto sending = loom::http::Client::Shared().SendAsync(std::move(request));
        loom::http::Result result = co_await sending;
        if (!Succeeded(result)) {
            // This path finishes the span and returns by itself, so it doesn't reach the shared
            // failure exit below.
            span.Finish(loom::tracing::SpanStatus::UnknownError);
            BackendLink::Log(BackendLink::LogLevel::Error, "Error: " + ErrorText(result));
            co_return std::nullopt;
        }
        std::string formatted =
            GetFormattedWorldTime(ParseExact(DateTimeText(result.response->body)), worldTimeFormat);
        span.Finish();
        co_return formatted;
    } catch (const std::exception& e) {
        // Copied because the exception's text may not outlive the handler, and it is logged after
        // it.
        message = e.what();
    } catch (...) {
        message = "unknown exception";
    }
    span.Finish(loom::tracing::SpanStatus::UnknownError);
    BackendLink::Log(BackendLink::LogLevel::Error, "Get WorldTime Error: (" + message + ")");
    co_return std::nullopt;
}

std::string APIWorldTime::GetFormattedWorldTime(const loom::DateTime& currentTime,
                                                WorldTimeFormat worldTimeFormat) {
    switch (worldTimeFormat) {
        case WorldTimeFormat::FULL:
            return currentTime.ToString("MM/dd/yyyy HH:mm:ss");
        case WorldTimeFormat::HOUR:
            return currentTime.ToString("HH");
        case WorldTimeFormat::MINUTES:
            return currentTime.ToString("mm");
        case WorldTimeFormat::TODAY_HOUR:
            return currentTime.ToString("yyyy-MM-dd-HH");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return currentTime.ToString("G") + " " + currentTime.ToString("zzz");
}
