/*
 * Saves and loads files in the persistent data folder, and fetches the bytes of remote or shipped
 * files. The JSON save ends in TrySaveText and the JSON load starts in TryLoadText, so the name
 * checks and the disk access sit in those two. Failures there are logged and returned as false or
 * none. The asynchronous reads of DownloadHelper all meet in the file-local Fetch, which chooses
 * the HTTP client or a worker-thread file read by the start of the URL. IsTrustedHttpsUrl is
 * separate: no download here calls it, so a caller that needs the check makes it first.
 */
#include "core/content/FileService.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/content/BundleFiles.h"
#include "platform/content/Downloader.h"
#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"

namespace Quillmoor {

namespace fs = std::filesystem;

namespace {
// One plain name: no separators, no "." or "..", no control characters.
bool IsPlainName(const std::string& name) {
    // An empty name passes, since the loop then never runs. Callers test for it themselves,
    // because it is an error for a file but means "no subfolder" for a folder.
    if (name == "." || name == "..") return false;
    for (char c : name) {
        // Without the cast, a signed char would make every UTF-8 byte from 0x80 up negative, hence
        // below 0x20, and a name with an accented letter would be refused.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}
}  // namespace

// Joins without checking. The path operator drops its left side when the right side is absolute,
// so code that opens the result must run IsPlainName first.
std::string FileService::PathOf(const std::string& fileName, const std::string& folderName) {
    fs::path folder(loom::Application::persistentDataPath());
    if (!folderName.empty()) folder /= folderName;
    return (folder / fileName).string();
}

// The whole document becomes text in memory before any file is touched, so a failed dump leaves
// the existing file as it was.
bool FileService::TrySaveFile(const std::string& fileName, const nlohmann::json* data,
                              const std::string& folderName) {
    if (!data) {
        loom::Log::Error("FileService.TrySaveFile: data cannot be null!");
        return false;
    }
    std::string text;
    try {
        text = data->dump();
    } catch (const std::exception& e) {  // text that is not UTF-8
        loom::Log::Error("Failed to save file " + PathOf(fileName, folderName) + ", message: " + e.what());
        return false;
    }
    return TrySaveText(fileName, text, folderName);
}

bool FileService::TrySaveText(const std::string& fileName, std::string_view text,
                              const std::string& folderName) {
    if (fileName.empty()) {
        loom::Log::Error("FileService.TrySaveFile: fileName cannot be null or empty!");
        return false;
    }
    if (!IsPlainName(fileName) || (!folderName.empty() && !IsPlainName(folderName))) {
        loom::Log::Error("FileService.TrySaveFile: '" + folderName + "/" + fileName +
                         "' is not a file name inside the persistent data folder!");
        return false;
    }
    std::string path = PathOf(fileName, folderName);
    std::error_code ec;
    // A folder that already exists is no error here. With no folder name the call is skipped and
    // ec stays clear, so the one test below serves both cases.
    if (!folderName.empty()) fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        loom::Log::Error("Failed to save file " + path + ", message: " + ec.message());
        return false;
    }
    if (auto error = loom::WriteFileAtomically(path, text)) {
        loom::Log::Error("Failed to save file " + path + ", message: " + *error);
        return false;
    }
    return true;
}

bool FileService::TryLoadJson(const std::string& fileName, std::optional<nlohmann::json>& data,
                              const std::string& folderName) {
    // Cleared before anything can fail, so a caller never sees an older document next to a false
    // result.
    data.reset();
    std::optional<std::string> text = TryLoadText(fileName, folderName);
    if (!text) return false;
    // The last argument turns exceptions off, so bad text gives a discarded value instead. The
    // text "null" is valid JSON: it returns true with data holding a JSON null.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        loom::Log::Error("Failed to load file: " + PathOf(fileName, folderName) +
                         ", message: the file is not a JSON document");
        return false;
    }
    data = std::move(j);
    return true;
}

std::optional<std::string> FileService::TryLoadText(const std::string& fileName,
                                                    const std::string& folderName) {
    if (fileName.empty()) {
        loom::Log::Error("FileService.TryLoadFile: fileName cannot be null or empty!");
        return std::nullopt;
    }
    if (!IsPlainName(fileName) || (!folderName.empty() && !IsPlainName(folderName))) {
        loom::Log::Error("FileService.TryLoadFile: '" + folderName + "/" + fileName +
                         "' is not a file name inside the persistent data folder!");
        return std::nullopt;
    }
    std::string path = PathOf(fileName, folderName);
    std::error_code ec;
    // This overload reports through ec instead of throwing. A directory, or a path whose status
    // cannot be read, also ends in the warning.
    if (!fs::is_regular_file(path, ec)) {
        loom::Log::Warning("File not found: " + path);
        return std::nullopt;
    }
    auto text = loom::content::ReadWholeFile(path);
    if (!text) loom::Log::Error("Failed to load file: " + path + ", message: the file cannot be read");
    return text;
}

namespace {
// Not a coroutine itself: the worker job is built outside any co_await
// expression, so its capture lives in a plain frame.
loom::Task<std::optional<std::string>> ReadOnWorker(std::string path) {
    return loom::RunOnWorker([path = std::move(path)] { return loom::content::ReadWholeFile(path); });
}

// http and https URLs go through the HTTP client; anything else is a path.
loom::Task<std::optional<std::string>> Fetch(std::string url) {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
        auto fetching = loom::content::Fetch(url);
        loom::content::FetchResult r = co_await fetching;
        if (!r.ok) {
            loom::Log::Info(r.error + ", URL:" + url);
            co_return std::nullopt;
        }
        co_return std::move(r.body);
    }
    // Passes a copy, because url is still needed for the log line after the wait.
    auto reading = ReadOnWorker(url);
    std::optional<std::string> text = co_await reading;
    if (!text) loom::Log::Info("Cannot read the file, URL:" + url);
    co_return text;
}
}  // namespace

loom::Task<std::optional<std::string>> DownloadHelper::GetRemoteTexture(std::string url) {
    auto fetching = Fetch(std::move(url));
    co_return co_await fetching;
}

bool DownloadHelper::IsTrustedHttpsUrl(const std::string& url, const std::vector<std::string>& hosts) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = url.substr(scheme.size());
    size_t end = rest.find_first_of("/?#");
    // With no "/", "?" or "#", end is npos and the whole rest is the authority.
    std::string authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos) return false;
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    // The port is cut off before the comparison: "CDN.test:8443" is compared as "cdn.test".
    const std::string host = lower(authority.substr(0, authority.find(':')));
    if (host.empty()) return false;
    // The whole host must be equal, so a subdomain needs an entry of its own. An empty list
    // matches nothing.
    return std::any_of(hosts.begin(), hosts.end(),
                       [&](const std::string& trusted) { return lower(trusted) == host; });
}

loom::Task<std::optional<std::string>> DownloadHelper::GetStreamingAssetsTextFile(std::string filePath) {
    auto fetching = GetStreamingAssetsTextFileViaWebRequest(std::move(filePath));
    co_return co_await fetching;
}

loom::Task<std::optional<std::string>> DownloadHelper::GetStreamingAssetsTextFileViaWebRequest(
    std::string filePath) {
    // The root may be a URL or a folder path, since Fetch decides by the prefix of the joined
    // string.
    auto fetching = Fetch(loom::Application::streamingAssetsPath() + filePath);
    co_return co_await fetching;
}

}  // namespace Quillmoor
