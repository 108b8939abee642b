#include "core/content/FileService.h"

#include <filesystem>
#include <fstream>

#include "platform/content/BundleFiles.h"
#include "platform/content/Downloader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

namespace fs = std::filesystem;

namespace {
// One plain name: no separators, no "." or "..", no control characters.
bool IsPlainName(const std::string& name) {
    if (name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}
}  // namespace

std::string FileService::PathOf(const std::string& fileName, const std::string& folderName) {
    fs::path folder(loom::Application::persistentDataPath());
    if (!folderName.empty()) folder /= folderName;
    return (folder / fileName).string();
}

bool FileService::TrySaveFile(const std::string& fileName, const nlohmann::json* data, const std::string& folderName) {
    if (fileName.empty()) {
        loom::Log::Error("FileService.TrySaveFile: fileName cannot be null or empty!");
        return false;
    }
    if (!data) {
        loom::Log::Error("FileService.TrySaveFile: data cannot be null!");
        return false;
    }
    if (!IsPlainName(fileName) || (!folderName.empty() && !IsPlainName(folderName))) {
        loom::Log::Error("FileService.TrySaveFile: '" + folderName + "/" + fileName +
                         "' is not a file name inside the persistent data folder!");
        return false;
    }
    std::string path = PathOf(fileName, folderName);
    std::string text = data->dump();
    try {
        if (!folderName.empty()) fs::create_directories(fs::path(path).parent_path());
        if (!loom::content::WriteFileAtomically(path, text)) throw std::runtime_error("the file cannot be written");
        return true;
    } catch (const std::exception& e) {
        loom::Log::Error("Failed to save file " + path + ", message: " + e.what());
        return false;
    }
}

bool FileService::TryLoadJson(const std::string& fileName, std::optional<nlohmann::json>& data,
                              const std::string& folderName) {
    data.reset();
    if (fileName.empty()) {
        loom::Log::Error("FileService.TryLoadFile: fileName cannot be null or empty!");
        return false;
    }
    if (!IsPlainName(fileName) || (!folderName.empty() && !IsPlainName(folderName))) {
        loom::Log::Error("FileService.TryLoadFile: '" + folderName + "/" + fileName +
                         "' is not a file name inside the persistent data folder!");
        return false;
    }
    std::string path = PathOf(fileName, folderName);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        loom::Log::Warning("File not found: " + path);
        return false;
    }
    auto text = loom::content::ReadWholeFile(path);
    if (!text) {
        loom::Log::Error("Failed to load file: " + path + ", message: the file cannot be read");
        return false;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        loom::Log::Error("Failed to load file: " + path + ", message: the file is not a JSON document");
        return false;
    }
    data = std::move(j);
    return true;
}

namespace {
// Runs the request on a worker and looks again every 33 ms until it is done.
loom::Task<std::optional<std::string>> Fetch(std::string url) {
    auto result = std::make_shared<std::optional<std::pair<loom::content::FetchResult, std::string>>>();
    auto job = loom::RunOnWorker([url] {
        std::string body;
        loom::content::FetchResult r;
        if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
            r = loom::content::FetchText(url, body);
        } else if (auto text = loom::content::ReadWholeFile(url)) {
            r.ok = true;
            body = std::move(*text);
        } else {
            r.error = "Cannot read the file";
        }
        return std::make_pair(r, body);
    });
    job.state()->OnComplete([result, job] {
        if (!job.IsFaulted()) *result = job.Result();
    });
    while (!job.IsCompleted()) {
        co_await loom::WaitForSecondsRealtime(0.033f);
    }
    if (!*result || !(*result)->first.ok) {
        std::string error = *result ? (*result)->first.error : std::string("the request failed");
        loom::Log::Info(error + ", URL:" + url);
        co_return std::nullopt;
    }
    co_return std::move((*result)->second);
}
}  // namespace

loom::Task<std::optional<std::string>> DownloadHelper::GetRemoteTexture(std::string url) {
    auto fetching = Fetch(std::move(url));
    co_return co_await fetching;
}

loom::Task<std::optional<std::string>> DownloadHelper::GetStreamingAssetsTextFile(std::string filePath) {
    auto fetching = GetStreamingAssetsTextFileViaWebRequest(std::move(filePath));
    co_return co_await fetching;
}

loom::Task<std::optional<std::string>> DownloadHelper::GetStreamingAssetsTextFileViaWebRequest(std::string filePath) {
    auto fetching = Fetch(loom::Application::streamingAssetsPath() + filePath);
    co_return co_await fetching;
}

}  // namespace Quillmoor
