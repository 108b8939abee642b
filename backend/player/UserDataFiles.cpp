/*
 * Maps an account name to a folder name and passes it to FileService for paths, saves and loads.
 * All three go through FolderOf, so a file is looked for where it was saved.
 */
#include "backend/player/UserDataFiles.h"

#include "backend/links/CoreLink.h"
#include "core/content/FileService.h"
#include "platform/http/Url.h"

namespace Quillmoor {

// Dots and tildes are replaced after the general encoding, so its percent signs are not encoded
// twice: "a.b" becomes "a%2Eb" and ".." becomes "%2E%2E".
std::string UserDataFiles::UserFolderName(std::string_view userName) {
    // The path-segment encoding keeps "." and "~"; a folder name may hold
    // neither "." nor "..", so dots are encoded too.
    std::string encoded = loom::http::EncodePathSegment(userName);
    std::string out;
    out.reserve(encoded.size());
    for (char c : encoded) {
        if (c == '.')
            out += "%2E";
        else if (c == '~')
            out += "%7E";
        else
            out.push_back(c);
    }
    return out;
}

namespace {
// A missing name and an empty one both give an empty folder, which stands for the root.
std::string FolderOf(const Nullable<std::string>& userName) {
    return userName && !userName->empty() ? UserDataFiles::UserFolderName(*userName) : std::string();
}
}  // namespace

std::string UserDataFiles::PathOf(const std::string& fileName, const Nullable<std::string>& userName) {
    return FileService::PathOf(fileName, FolderOf(userName));
}

bool UserDataFiles::SaveFile(const std::string& fileName, const std::string& text,
                             const Nullable<std::string>& userName) {
    return FileService::TrySaveText(fileName, text, FolderOf(userName));
}

Nullable<std::string> UserDataFiles::LoadFile(const std::string& fileName,
                                              const Nullable<std::string>& userName) {
    return FileService::TryLoadText(fileName, FolderOf(userName));
}

// Called by LoadJson when a file was read but its text could not be parsed.
void UserDataFiles::LogLoadFailure(const std::string& path, const std::string& message) {
    BackendLink::Log(BackendLink::LogLevel::Error, "Failed to load file: " + path + ", message: " + message,
                     BackendLink::LogCategory::NoCategory);
}

}  // namespace Quillmoor
