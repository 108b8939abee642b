#pragma once
// A folder of one test's own under the system's temporary folder (TMPDIR, else
// /tmp): tests that run side by side never share a file through it, and
// nothing a test writes lands in the checkout or in the working folder. The
// folder goes when the test passed; when it failed, it stays and its path is
// printed, so what the test wrote can be looked at.

#include <filesystem>
#include <string>
#include <string_view>

namespace loom {

class TempFolder {
public:
    // The folder's name starts with `label`, or with the running test's name
    // when `label` is empty; a random end keeps it apart from every other.
    explicit TempFolder(std::string_view label = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace loom
