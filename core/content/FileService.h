#pragma once
// JSON files in the persistent data folder (the backend caches, their time
// stamps, local saves), and reads of remote pictures and of text files that
// ship in the streaming-assets folder. A file lives at
// <persistent data>/<folderName>/<fileName>, or directly in the persistent
// data folder when folderName is empty. Names must be plain file and folder
// names: one that would reach outside the persistent data folder is refused.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class FileService {
public:
    // Replaces the file with the JSON of `data`; false (logged) for a bad
    // name, no data, or a file that cannot be written.
    static bool TrySaveFile(const std::string& fileName, const nlohmann::json* data,
                            const std::string& folderName);
    template <class T>
    static bool TrySaveFile(const std::string& fileName, const T* data, const std::string& folderName) {
        if (!data) return TrySaveFile(fileName, static_cast<const nlohmann::json*>(nullptr), folderName);
        nlohmann::json j = *data;
        return TrySaveFile(fileName, &j, folderName);
    }

    // The same for a text as it is; the JSON forms are written through it.
    static bool TrySaveText(const std::string& fileName, std::string_view text,
                            const std::string& folderName);
    // The file's text; none when absent (a warning) or unreadable (an error).
    static std::optional<std::string> TryLoadText(const std::string& fileName, const std::string& folderName);

    static bool TryLoadJson(const std::string& fileName, std::optional<nlohmann::json>& data,
                            const std::string& folderName);
    // Reads the file into T (keys matched to fields by T's from_json);
    // false with `data` none when absent (a warning) or unreadable (an error).
    template <class T>
    static bool TryLoadFile(const std::string& fileName, std::optional<T>& data,
                            const std::string& folderName) {
        data.reset();
        std::optional<nlohmann::json> j;
        if (!TryLoadJson(fileName, j, folderName)) return false;
        try {
            data = j->get<T>();
            return true;
        } catch (const std::exception& e) {
            loom::Log::Error("Failed to load file: " + PathOf(fileName, folderName) +
                             ", message: " + e.what());
            return false;
        }
    }

    static std::string PathOf(const std::string& fileName, const std::string& folderName);
};

class DownloadHelper {
public:
    // The bytes of a picture at `url`; none on failure (one log line).
    static loom::Task<std::optional<std::string>> GetRemoteTexture(std::string url);
    // Whether `url` is HTTPS on one of `hosts` (compared without case); a
    // user part, which could make the host read as another one, is refused.
    // For addresses that come from others (the backend, other players).
    static bool IsTrustedHttpsUrl(const std::string& url, const std::vector<std::string>& hosts);
    // The text of "<streaming assets>" + filePath (no separator is added);
    // none on failure.
    static loom::Task<std::optional<std::string>> GetStreamingAssetsTextFile(std::string filePath);
    static loom::Task<std::optional<std::string>> GetStreamingAssetsTextFileViaWebRequest(
        std::string filePath);
};

}  // namespace Quillmoor
