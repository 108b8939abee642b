#pragma once
// Replaces a file so that a crash or power loss leaves either the old or the
// new content, never a mix: the text goes to a temporary file beside it, which
// reaches the disk before it is renamed over the old one.

#include <optional>
#include <string>
#include <string_view>

namespace loom {

// Writes `text` to `path` with the permission bits `mode` (owner only by
// default). Answers none on success, else the reason; the old file is then
// untouched and no temporary file is left behind.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view text,
                                               unsigned mode = 0600);

}  // namespace loom
