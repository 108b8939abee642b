/*
 * Saves and loads whole text files under the persistent-data folder, in a subfolder per user or
 * directly in it when no user is named. Both directions build the path in the same way, so a file
 * is found again only under the same name and user. Failed saves are logged and answered with
 * false, failed loads with none.
 */
#include "backend/player/FileService.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "backend/links/CoreLink.h"
#include "platform/engine/Application.h"
#include "platform/http/Url.h"

namespace Quillmoor {

namespace fs = std::filesystem;

std::string FileService::UserFolderName(std::string_view userName) {
    // The path-segment encoding keeps "." and "~"; a folder name may hold
    // neither "." nor "..", so dots are encoded too.
    std::string encoded = loom::http::EncodePathSegment(userName);
    // As an example, "a.b~" becomes "a%2Eb%7E", and ".." becomes "%2E%2E", an ordinary folder
    // name.
    std::string out;
    out.reserve(encoded.size());
    for (char c : encoded) {
        if (c == '.') out += "%2E";
        else if (c == '~') out += "%7E";
        else out.push_back(c);
    }
    return out;
}

std::string FileService::PathOf(const std::string& fileName, const Nullable<std::string>& userName) {
    fs::path folder = loom::Application::persistentDataPath();
    // None and an empty name both mean the shared folder.
    if (userName && !userName->empty()) folder /= UserFolderName(*userName);
    return (folder / fileName).string();
}

bool FileService::SaveFile(const std::string& fileName, const std::string& text, const Nullable<std::string>& userName) {
    const std::string path = PathOf(fileName, userName);
    // The text goes to a neighbour file first, so a failed write leaves the previous save
    // untouched. Being in the same folder, it can be renamed into place without a copy.
    const std::string temporary = path + ".tmp";
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        BackendLink::Log(BackendLink::LogLevel::Error, "Failed to save file " + path + ", message: " + ec.message(),
                         BackendLink::LogCategory::NoCategory);
        return false;
    }
    {
        // The block closes the stream before the rename, since some platforms refuse to rename an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            BackendLink::Log(BackendLink::LogLevel::Error, "Failed to save file " + path + ", message: write failed",
                             BackendLink::LogCategory::NoCategory);
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        BackendLink::Log(BackendLink::LogLevel::Error, "Failed to save file " + path + ", message: " + ec.message(),
                         BackendLink::LogCategory::NoCategory);
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

Nullable<std::string> FileService::LoadFile(const std::string& fileName, const Nullable<std::string>& userName) {
    const std::string path = PathOf(fileName, userName);
    std::error_code ec;
    // A missing file is expected, for instance before the first save, so it gets a warning and not
    // an error. A folder of that name counts as missing too.
    if (!fs::is_regular_file(path, ec)) {
        BackendLink::Log(BackendLink::LogLevel::Warning, "File not found: " + path, BackendLink::LogCategory::NoCategory);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that couldn't be opened has the fail bit without the end-of-file bit and ends here.
    // An empty file passes and gives an empty string.
    if (!in.good() && !in.eof()) {
        LogLoadFailure(path, "read failed");
        return std::nullopt;
    }
    return text.str();
}

void FileService::LogLoadFailure(const std::string& path, const std::string& message) {
    BackendLink::Log(BackendLink::LogLevel::Error, "Failed to load file: " + path + ", message: " + message,
                     BackendLink::LogCategory::NoCategory);
}

}  // namespace Quillmoor
