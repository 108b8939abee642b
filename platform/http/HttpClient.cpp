/*
 * Sends HTTP requests from one background thread per client, which drives all open transfers
 * through a single libcurl multi handle. Send queues a Transfer under the mutex and wakes the
 * thread; Run takes it over, Prepare sets it up, the curl callbacks collect the answer, and Finish
 * posts the result to the main-thread queue of the engine that was current at Send. Once taken
 * from the queue, a Transfer is touched by that thread alone. Destroying the client ends open
 * transfers as aborted and joins the thread.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/engine/Assert.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace loom::http {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Line breaks are cut only at the end, where header lines from curl carry them. A text of blanks
// gives an empty string, as the first loop then runs up to the end.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// A header name or value with a line break would smuggle further headers in.
bool IsSafeHeaderText(std::string_view s) {
    // A zero character is refused too, because the header is handed to curl as a C string and
    // would end there.
    return s.find_first_of("\r\n") == std::string_view::npos && s.find('\0') == std::string_view::npos;
}

// libcurl wants its global setup before other use, and clients may be created on several threads,
// so call_once makes sure that it runs a single time.
void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

const char* ToString(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Delete:
            return "DELETE";
    }
    return "GET";
}

const char* ToString(RequestState state) {
    switch (state) {
        case RequestState::Done:
            return "Done";
        case RequestState::ConnectionError:
            return "ConnectionError";
        case RequestState::TimedOut:
            return "TimedOut";
        case RequestState::Aborted:
            return "Aborted";
    }
    return "Aborted";
}

// A header already present keeps its place and the spelling of its name, and only the value
// changes, so this method adds no duplicates.
void Request::SetHeader(std::string name, std::string value) {
    auto it = std::find_if(headers.begin(), headers.end(),
                           [&](const auto& h) { return EqualsIgnoreCase(h.first, name); });
    if (it != headers.end()) {
        it->second = std::move(value);
    } else {
        headers.emplace_back(std::move(name), std::move(value));
    }
}

// Gives the first match only. Headers sent several times, such as Set-Cookie, have to be read from
// the list itself.
std::optional<std::string> Response::Header(std::string_view name) const {
    for (const auto& h : headers) {
        if (EqualsIgnoreCase(h.first, name)) return h.second;
    }
    return std::nullopt;
}

// HTTP/2 and later send no reason phrase, so the text then comes from the table, and for a code
// not listed from the number: 418 gives "HTTP 418".
std::string Response::StatusText() const {
    if (!reason.empty()) return reason;
    static const std::pair<int, const char*> standard[] = {
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {422, "Unprocessable Content"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto& [code, text] : standard) {
        if (code == statusCode) return text;
    }
    return "HTTP " + std::to_string(statusCode);
}

struct Client::Impl {
    // Owns everything curl points to during a transfer: the body, the header list, the error
    // buffer and the object itself as callback data. It must not change its address while the
    // transfer runs, which is why it is held by unique_ptr and only the pointer is moved.
    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        Request request;
        Response response;
        char errorText[CURL_ERROR_SIZE] = {};
        std::function<void(Result)> done;
        // Weak, so that an open request does not keep the queue of a finished engine alive.
        std::weak_ptr<MainThreadQueue> queue;

        ~Transfer() {
            // The easy handle goes first because it still refers to the header list.
            if (easy) curl_easy_cleanup(easy);
            if (headerList) curl_slist_free_all(headerList);
        }
    };

    // Guards caFile, incoming and stopping, which callers and the transfer thread share.
    mutable std::mutex mutex;
    std::string caFile;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::vector<std::unique_ptr<Transfer>> running;  // transfer thread only
    // Atomic because Send raises it on the calling thread while Finish lowers it on the transfer
    // thread.
    std::atomic<size_t> inFlight{0};
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread thread;

    Impl() {
        GlobalInitOnce();
        multi = curl_multi_init();
        LOOM_ASSERT(multi != nullptr, "curl_multi_init failed");
        // Started last, since Run uses the multi handle at once.
        thread = std::thread([this] { Run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        // Without the wake-up the thread could sit in its poll for up to a second before it sees
        // the flag.
        curl_multi_wakeup(multi);
        // Run uses the multi handle until it returns, so the join has to come before the cleanup.
        thread.join();
        curl_multi_cleanup(multi);
    }

    // Called once for each piece of the body as it arrives. Returning anything but the number of
    // bytes received would make curl fail the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        t->response.body.append(data, size * count);
        return size * count;
    }

    // curl passes one complete header line per call. The blank line that ends the headers has no
    // colon and is dropped.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers.clear();  // a new response (after 100 Continue) starts over
            // "HTTP/1.1 500 Internal Server Error": the phrase after the code.
            size_t code = line.find(' ');
            // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose the code, so the phrase
            // starts at 13. Without a second space the reason stays empty and StatusText falls
            // back to its table.
            size_t phrase = code == std::string_view::npos ? code : line.find(' ', code + 1);
            t->response.reason =
                phrase == std::string_view::npos ? std::string() : Trim(line.substr(phrase + 1));
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return size * count;
    }

    // Transfer thread. Returns false when the request can't be set up; the
    // transfer then ends at once as a connection error.
    bool Prepare(Transfer& t, const std::string& ca) {
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is returned as an ordinary answer: a 302 ends as Done with that status, and
        // the caller decides what follows.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for time-outs, which does not work well in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 requires the certificate to match the host name, in addition to the check of
        // its issuer above.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
        // This limit covers the whole transfer, connecting included. To curl, zero here means no
        // limit, while zero for the connect limit below means its default.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.timeout.count()));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.request.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // Answers are read as they are sent: no transparent decompression.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);

        // libcurl sends a request again by itself when a reused connection
        // ends before any answer, which would carry out a purchase or a draw
        // twice. A request that is not safe to repeat therefore goes out on a
        // connection of its own, where an end before the answer is a failure.
        if (t.request.method != Method::Get) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);

        switch (t.request.method) {
            case Method::Get:
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case Method::Post:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                break;
            case Method::Put:
                // Changes only the method word; the body of a PUT or DELETE is sent because of the
                // POSTFIELDS option below.
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                break;
            case Method::Delete:
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        if (!t.request.body.empty()) {
            // curl keeps this pointer and makes no copy, so the body has to stay unchanged in the
            // Transfer. The explicit size lets a body contain zero bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        } else if (t.request.method == Method::Post) {
            // A POST without any data set would make curl read the body from its read callback, by
            // default standard input.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        }

        // curl adds headers of its own; an empty "Name:" entry removes one, so
        // only the headers the caller set (and the request line's own) go out.
        bool hasContentType = false;
        for (const auto& [name, value] : t.request.headers) {
            // The request ends before anything is sent. The list built so far is released with the
            // Transfer.
            if (!IsSafeHeaderText(name) || !IsSafeHeaderText(value) || name.empty()) return false;
            if (EqualsIgnoreCase(name, "Content-Type")) hasContentType = true;
            // "Name;" is curl's way to send a header with an empty value, as "Name:" would remove
            // it.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t.headerList = curl_slist_append(t.headerList, line.c_str());
        }
        if (!hasContentType) t.headerList = curl_slist_append(t.headerList, "Content-Type:");
        t.headerList = curl_slist_append(t.headerList, "Accept:");
        // Otherwise curl may announce a larger body with "Expect: 100-continue" and wait for the
        // server's word before sending it.
        t.headerList = curl_slist_append(t.headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        return true;
    }

    // Every transfer ends here, whether refused, finished or aborted, so the count raised in Send
    // is lowered once. It drops before the callback runs on the main thread. If the queue is gone,
    // the result is dropped and the callback is not called.
    void Finish(std::unique_ptr<Transfer> t, Result result) {
        inFlight.fetch_sub(1);
        auto queue = t->queue.lock();
        if (!queue) return;
        queue->Post(
            [done = std::move(t->done), result = std::move(result)]() mutable { done(std::move(result)); });
    }

    // Done means that an answer arrived, whatever its status, so a 500 is Done as well. When the
    // transfer fails, any part of the body already received is left out of the result.
    static Result ResultOf(Transfer& t, CURLcode code) {
        Result r;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            r.state = RequestState::Done;
            t.response.statusCode = static_cast<int>(status);
            r.response = std::move(t.response);
            return r;
        }
        r.state = code == CURLE_OPERATION_TIMEDOUT ? RequestState::TimedOut : RequestState::ConnectionError;
        // The buffer has the more exact message, but curl does not fill it for every error.
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        return r;
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> added;
            std::string ca;
            bool stop;
            {
                std::lock_guard lock(mutex);
                // Swapping takes the whole queue in one short step, so the lock is not held during
                // setup or network work and Send does not wait for either.
                added.swap(incoming);
                ca = caFile;
                stop = stopping;
            }
            if (stop) {
                // Requests that were queued but never set up are aborted like the running ones;
                // they have no easy handle yet, hence the check below.
                for (auto& t : added) running.push_back(std::move(t));
                for (auto& t : running) {
                    if (t->easy) curl_multi_remove_handle(multi, t->easy);
                    Result r;
                    r.state = RequestState::Aborted;
                    r.error = "the HTTP client was shut down";
                    Finish(std::move(t), std::move(r));
                }
                running.clear();
                return;
            }
            for (auto& t : added) {
                if (!Prepare(*t, ca)) {
                    Result r;
                    r.state = RequestState::ConnectionError;
                    r.error = "the request could not be set up";
                    Finish(std::move(t), std::move(r));
                    continue;
                }
                curl_multi_add_handle(multi, t->easy);
                running.push_back(std::move(t));
            }

            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // The handle and the result are copied out first because the message is no longer
                // valid once the handle is removed.
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                curl_multi_remove_handle(multi, easy);
                auto it = std::find_if(running.begin(), running.end(),
                                       [&](const auto& t) { return t->easy == easy; });
                if (it == running.end()) continue;
                // Taken out of the list before the erase, which would otherwise leave nothing to
                // read the result from.
                std::unique_ptr<Transfer> t = std::move(*it);
                running.erase(it);
                Result r = ResultOf(*t, code);
                Finish(std::move(t), std::move(r));
            }
            // Returns on network activity, on a wake-up or after a second at most. curl remembers
            // a wake-up sent before the poll starts, so a request queued since the swap above is
            // not left waiting.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr needs its full type to delete it.
Client::~Client() = default;

// Created at the first call, which C++ guards against several threads, and destroyed at program
// exit.
Client& Client::Shared() {
    static Client client;
    return client;
}

// Applies to transfers set up from now on; those already running keep the path they started with.
void Client::SetCaFile(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->caFile = std::move(path);
}

std::string Client::caFile() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->caFile;
}

// Needs a current engine, as its queue is where the callback will run. The call returns without
// waiting for the network.
void Client::Send(Request request, std::function<void(Result)> done) {
    LOOM_ASSERT(done != nullptr, "Client::Send needs a completion callback");
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    t->queue = Engine::Current().mainThreadQueue();
    // Counted before the transfer thread can see the request; otherwise a quick Finish could lower
    // the unsigned count below zero.
    impl_->inFlight.fetch_add(1);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(impl_->multi);
}

// The callback shares ownership of the source, which therefore lives until the result is
// delivered. The result is set on the main thread, so code awaiting the task goes on there.
Task<Result> Client::SendAsync(Request request) {
    auto tcs = std::make_shared<TaskCompletionSource<Result>>();
    Send(std::move(request), [tcs](Result r) { tcs->TrySetResult(std::move(r)); });
    return tcs->GetTask();
}

// Includes requests still waiting in the queue, not just those already on the network.
size_t Client::InFlight() const {
    return impl_->inFlight.load();
}

}  // namespace loom::http
