#pragma once
// File helpers of the content layer: SHA-256 of files and texts, whole-file
// reads, and writes that never leave a torn file (a temporary file renamed
// over the old one).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom::content {

std::string Sha256Hex(std::string_view data);
// Null when the file cannot be read.
std::optional<std::string> Sha256HexOfFile(const std::string& path);
std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteFileAtomically(const std::string& path, std::string_view data);
// True when the file has exactly `size` bytes and the SHA-256 `hash`.
bool FileMatches(const std::string& path, int64_t size, std::string_view hash);

}  // namespace loom::content
