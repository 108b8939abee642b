// quillmoor_devbackend: the development backend, over HTTPS, until SIGTERM
// or SIGINT. For development and testing only: no money moves and nothing
// here is run as a production service. `--help` lists the settings.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "devbackend/Auth.h"
#include "devbackend/DataFolder.h"
#include "devbackend/HttpsFront.h"
#include "devbackend/Rules.h"
#include "devbackend/Service.h"
#include "platform/engine/Log.h"

using namespace Quillmoor::DevBackend;

namespace {

// An empty string here means the setting was not given. main then picks a default for the data,
// rules, answers and key files, and skips the port file, the seeding and the identity token.
struct Settings {
    std::string host = "127.0.0.1";
    int port = 8443;
    std::string data, rules, answers, cert, key, certNames = "IP:127.0.0.1,DNS:localhost", sharedKeyFile,
                                                 serverKeyFile, portFile, seedReturning, identitySubject;
    double tokenHours = 720, rate = 50, burst = 200;
    long bodyLimit = 64 * 1024, threads = 128, passwordCost = 15;
    bool quiet = false, checkRules = false;
};

const char* const kHelp =
    "usage: quillmoor_devbackend [SETTING VALUE]... \n"
    "The development backend: the game's REST contract over HTTPS on SQLite storage, for\n"
    "development and testing only. Runs until SIGTERM or SIGINT.\n"
    "\n"
    "  --port N                 port to listen on (default 8443; 0: any free port)\n"
    "  --host ADDRESS           address to listen on (default 127.0.0.1)\n"
    "  --data DIR               data folder: database, secrets, certificates\n"
    "                           (default ~/.local/share/quillmoor/devbackend)\n"
    "  --rules DIR              rule files (default: the ones built beside this program)\n"
    "  --answers DIR            the players' answer documents the new and the returning\n"
    "                           player start from (DIR/new, DIR/returning; default: the\n"
    "                           ones built beside this program)\n"
    "  --cert FILE --key FILE   TLS certificate and key; without them the data folder's own\n"
    "                           authority (DIR/ca.pem, which clients trust) signs one\n"
    "  --cert-names NAMES       names of that certificate (default IP:127.0.0.1,DNS:localhost)\n"
    "  --shared-key-file FILE   the key the client signs bodies with (default DIR/shared.key,\n"
    "                           made on first start)\n"
    "  --server-key-file FILE   the dedicated servers' key (default DIR/dedicated-server.key,\n"
    "                           made on first start)\n"
    "  --token-hours H          lifetime of access tokens (default 720)\n"
    "  --rate N                 requests a second per account, sustained (default 50)\n"
    "  --burst N                requests per account at once (default 200)\n"
    "  --body-limit BYTES       largest request body (default 65536)\n"
    "  --threads N              connections served at once (default 128)\n"
    "  --password-cost N        log2 of scrypt's work factor for new hashes (default 15)\n"
    "  --port-file FILE         write the port once listening (for scripts)\n"
    "  --quiet                  no log line per request\n"
    "  --check-rules            read and check the rules, then exit\n"
    "  --seed-returning NAME    make the returning player under the account name NAME,\n"
    "                           print its new password once, then exit\n"
    "  --issue-id-token SUBJECT print an identity token of the local sign-in for SUBJECT\n"
    "                           (QUILLMOOR_SIGNIN_ID_TOKEN), then exit\n"
    "  --help                   this text\n";

// strtod stops at the first character it cannot use, so the whole text is a number only if it
// stopped at the terminator: "1.5" passes, "1.5x" does not. Empty text leaves the end pointer at a
// terminator as well, so it needs its own test. The result is written even on failure; use it only
// after true.
bool Number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// Works like Number, in base 10, so "010" is ten and "1.5" is refused. A number too large for a
// long comes back clamped to the largest long, which the upper bounds for port, threads and
// password cost then turn away.
bool Whole(const std::string& text, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

// False with a message for a setting that is unknown or whose value is wrong.
bool Parse(int argc, char** argv, Settings& s, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Exits inside the loop, so arguments after --help are not looked at, while a bad one
        // before it has already ended the parse with an error.
        if (flag == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        }
        if (flag == "--quiet") {
            s.quiet = true;
            continue;
        }
        if (flag == "--check-rules") {
            s.checkRules = true;
            continue;
        }
        // From here on a setting takes a value. An unknown word in last place also ends here, so
        // it is reported as lacking a value, not as unknown.
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like: "--data --quiet" names a folder
        // "--quiet" and does not silence the log.
        const std::string value = argv[++i];
        long whole = 0;
        double number = 0;
        // Settings taken as plain text, each with the field it fills. Their values are not checked
        // here; a wrong path shows up only when main uses it.
        std::map<std::string, std::string*> texts = {{"--host", &s.host},
                                                     {"--data", &s.data},
                                                     {"--rules", &s.rules},
                                                     {"--answers", &s.answers},
                                                     {"--cert", &s.cert},
                                                     {"--key", &s.key},
                                                     {"--cert-names", &s.certNames},
                                                     {"--shared-key-file", &s.sharedKeyFile},
                                                     {"--server-key-file", &s.serverKeyFile},
                                                     {"--port-file", &s.portFile},
                                                     {"--seed-returning", &s.seedReturning},
                                                     {"--issue-id-token", &s.identitySubject}};
        // Each numeric branch has its range test in its condition. A value that fails it matches
        // no other branch and falls through to the last else, so an unknown flag and a bad value
        // share one message.
        if (auto it = texts.find(flag); it != texts.end()) {
            *it->second = value;
        } else if (flag == "--port" && Whole(value, whole) && whole >= 0 && whole <= 65535) {
            // The range 0 to 65535 was tested on the long, so the cast loses nothing.
            s.port = static_cast<int>(whole);
        } else if (flag == "--token-hours" && Number(value, number) && number > 0) {
            s.tokenHours = number;
        } else if (flag == "--rate" && Number(value, number) && number > 0) {
            s.rate = number;
        } else if (flag == "--burst" && Number(value, number) && number >= 1) {
            s.burst = number;
        } else if (flag == "--body-limit" && Whole(value, whole) && whole >= 1024) {
            s.bodyLimit = whole;
        } else if (flag == "--threads" && Whole(value, whole) && whole >= 1 && whole <= 4096) {
            s.threads = whole;
        } else if (flag == "--password-cost" && Whole(value, whole) && whole >= 10 && whole <= 20) {
            s.passwordCost = whole;
        } else {
            error = "unknown setting or bad value: " + flag + " " + value;
            return false;
        }
    }
    // Tested after the loop because the two may come in either order. Exactly one of them being
    // empty is the error; both empty selects the data folder's own authority in main.
    if (s.cert.empty() != s.key.empty()) {
        error = "--cert and --key go together";
        return false;
    }
    return true;
}

// XDG_DATA_HOME wins, then HOME, then the current directory. A variable that is set but empty
// counts as unset. With only HOME=/home/dev the result is
// /home/dev/.local/share/quillmoor/devbackend.
std::string DefaultData() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/quillmoor/devbackend";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quillmoor/devbackend";
}

// This and the two makers below are handed to LoadOrCreateSecret as functions, not as finished
// keys.
std::string MakeSharedKey() {
    return RandomAlphanumeric(47);
}
std::string MakeServerKey() {
    return RandomAlphanumeric(47);
}
std::string MakeSigningKey() {
    return RandomHex(32);
}

}  // namespace

// Exit status 2 means a bad command line, 1 a failure while starting or running, and 0 a normal
// stop or a finished one-off task. The one-off tasks return before a port is opened.
int main(int argc, char** argv) {
    Settings s;
    std::string error;
    if (!Parse(argc, argv, s, error)) {
        std::fprintf(stderr, "quillmoor_devbackend: %s\n(--help lists the settings)\n", error.c_str());
        return 2;
    }
    // Every line carries its UTC time; info unless the operator says otherwise.
    if (const std::string complaints = loom::Log::ConfigureFromEnvironment(loom::LogLevel::Info);
        !complaints.empty())
        loom::Log::Error("devbackend: " + complaints.substr(0, complaints.size() - 1));
    // Signals are taken by sigwait below, not by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // sigwait needs its signals blocked, and new threads inherit the mask of the thread that makes
    // them. Blocking here, before the server starts, keeps a server thread from taking SIGTERM and
    // ending the process. A signal that arrives during start-up stays pending until sigwait
    // collects it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed raises SIGPIPE, which by default ends the
    // process. Ignored, the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);
    try {
        // Loaded before the data folder is touched, so --check-rules needs no folder and creates
        // no secrets.
        Rules rules = Rules::Load(s.rules.empty() ? DefaultRulesFolder() : s.rules,
                                  s.answers.empty() ? DefaultAnswersFolder() : s.answers);
        // Load reports bad rules by throwing, so getting this far is the result of the check.
        if (s.checkRules) {
            std::printf("the rules are sound\n");
            return 0;
        }
        if (s.data.empty()) s.data = DefaultData();
        // Must come before the secrets and certificates, whose default places are inside this
        // folder.
        EnsureFolder(s.data);
        ServiceSettings settings;
        settings.dataFolder = s.data;
        settings.sharedKey = LoadOrCreateSecret(
            s.sharedKeyFile.empty() ? s.data + "/shared.key" : s.sharedKeyFile, MakeSharedKey);
        settings.serverKey = LoadOrCreateSecret(
            s.serverKeyFile.empty() ? s.data + "/dedicated-server.key" : s.serverKeyFile, MakeServerKey);
        // The two signing keys are separate files, so each gets its own random value, and no
        // setting moves them out of the data folder.
        settings.tokenKey = LoadOrCreateSecret(s.data + "/token-signing.key", MakeSigningKey);
        settings.identityKey = LoadOrCreateSecret(s.data + "/identity-signing.key", MakeSigningKey);
        // Hours may be fractional: 720 gives 2592000 seconds and 0.5 gives 1800. The cast drops
        // any part of a second.
        settings.tokenLifetimeSeconds = static_cast<int64_t>(s.tokenHours * 3600);
        settings.passwordCost.costLog2 = static_cast<int>(s.passwordCost);
        settings.requestsPerSecond = s.rate;
        settings.requestBurst = s.burst;
        // Parse accepts nothing under 1024, so the conversion to unsigned cannot wrap. The HTTPS
        // front below gets the same limit.
        settings.bodyLimit = static_cast<size_t>(s.bodyLimit);
        // Both arguments are moved from and must not be read after this line; later code takes its
        // values from s.
        Service service(std::move(rules), std::move(settings));

        // Seeding comes first, so if an identity token is asked for as well, only the seeding
        // happens.
        if (!s.seedReturning.empty()) {
            auto made = service.SeedReturningPlayer(s.seedReturning);
            std::printf("account %s\npassword %s\n", made.username.c_str(), made.password.c_str());
            return 0;
        }
        if (!s.identitySubject.empty()) {
            // The token is issued for thirty days, 2592000 seconds, whatever --token-hours says.
            std::printf("%s\n", service.IssueIdentityToken(s.identitySubject, 30 * 24 * 3600).c_str());
            return 0;
        }

        HttpsFront::Options front;
        front.host = s.host;
        front.port = s.port;
        front.threads = static_cast<size_t>(s.threads);
        front.bodyLimit = static_cast<size_t>(s.bodyLimit);
        front.logRequests = !s.quiet;
        // The file a client has to trust, named in the log line below: the authority's certificate
        // when the data folder signs, or the operator's own certificate when one was given.
        std::string trust;
        if (s.cert.empty()) {
            auto files = EnsureCertificates(s.data, s.certNames);
            front.certFile = files.certFile;
            front.keyFile = files.keyFile;
            trust = files.caFile;
        } else {
            front.certFile = s.cert;
            front.keyFile = s.key;
            trust = s.cert;
        }
        // Declared after the service it uses, so it is destroyed first on every way out of this
        // block.
        HttpsFront server(service, front);
        if (!server.Start()) {
            loom::Log::Error("devbackend: cannot listen on " + s.host + ":" + std::to_string(s.port) +
                             " with that certificate and key");
            return 1;
        }
        // Written only after Start, because with --port 0 the real port is not known earlier.
        // Reading server.port() instead of s.port covers both cases.
        if (!s.portFile.empty()) {
            const std::string temporary = s.portFile + ".tmp";
            // The unnamed stream is closed at the end of this statement, so the text is complete
            // before the rename. A script waiting for the file sees either no new file or the
            // whole line, never half of it.
            std::ofstream(temporary) << server.port() << "\n";
            std::rename(temporary.c_str(), s.portFile.c_str());
        }
        loom::Log::Info("devbackend: listening on " + server.baseUrl() +
                        " (for development and testing only); data in " + s.data + "; clients trust " +
                        trust);
        int received = 0;
        // The main thread sleeps here while the server answers requests on other threads. Only the
        // two signals blocked above can wake it.
        sigwait(&signals, &received);
        loom::Log::Info(std::string("devbackend: ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") +
                        ", finishing the requests in progress");
        server.Stop();
        loom::Log::Info("devbackend: stopped");
        return 0;
    } catch (const std::exception& e) {
        // Failures in loading rules, making folders, reading secrets or building the service
        // arrive here as exceptions and become one log line and status 1.
        loom::Log::Error(std::string("devbackend: ") + e.what());
        return 1;
    }
}
