#pragma once
// The player data's files through the file service: in the root of the
// persistent data folder, or in the subfolder of one account. The account's
// name is outside text, so the subfolder's name is an encoding of it that can
// never be "", "." or "..", nor hold a separator: no account name reaches a
// file outside its folder.
//
// Main thread only.

#include <string>
#include <string_view>

#include "backend/records/Json.h"

namespace Quillmoor {

class UserDataFiles {
public:
    // Letters, digits, "-" and "_" stay; every other byte becomes "%XX".
    static std::string UserFolderName(std::string_view userName);
    // The file's full path; an empty or missing user name means the root.
    static std::string PathOf(const std::string& fileName, const Nullable<std::string>& userName);

    // Replaced whole, so a failure never leaves a torn file. False (and a log
    // line) on failure.
    static bool SaveFile(const std::string& fileName, const std::string& text,
                         const Nullable<std::string>& userName);
    // None (and a log line) when the file is missing or can't be read.
    static Nullable<std::string> LoadFile(const std::string& fileName, const Nullable<std::string>& userName);

    template <class T>
    static bool SaveJson(const std::string& fileName, const T& value, const Nullable<std::string>& userName) {
        return SaveFile(fileName, ToJson(value), userName);
    }
    // A missing, unreadable or malformed file is a miss.
    template <class T>
    static Nullable<T> LoadJson(const std::string& fileName, const Nullable<std::string>& userName);

private:
    static void LogLoadFailure(const std::string& path, const std::string& message);
};

template <class T>
Nullable<T> UserDataFiles::LoadJson(const std::string& fileName, const Nullable<std::string>& userName) {
    Nullable<std::string> text = LoadFile(fileName, userName);
    if (!text) return std::nullopt;
    try {
        return FromJson<T>(*text);
    } catch (const std::exception& e) {
        LogLoadFailure(PathOf(fileName, userName), e.what());
        return std::nullopt;
    }
}

}  // namespace Quillmoor
