#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace loom {

namespace {

// The label as a file name: the names of parameterised tests carry slashes.
std::string FileNameOf(std::string_view label) {
    std::string name;
    for (char c : label.substr(0, 80)) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        name.push_back(plain ? c : '-');
    }
    return name.empty() ? "quillmoor-test" : name;
}

std::string RunningTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return {};
    return std::string(test->test_suite_name()) + "." + test->name();
}

// Within a test its own failures count; outside one (a folder of the whole
// program) any failure of the run does.
bool Failed() {
    if (::testing::UnitTest::GetInstance()->current_test_info()) return ::testing::Test::HasFailure();
    return ::testing::UnitTest::GetInstance()->Failed();
}

}  // namespace

TempFolder::TempFolder(std::string_view label) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern =
        (base / (FileNameOf(label.empty() ? RunningTestName() : label) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern + ": " +
                                 std::generic_category().message(errno));
    path_ = pattern;
}

TempFolder::~TempFolder() {
    if (Failed()) {
        std::cerr << "The test failed; its folder is kept: " << path_.string() << std::endl;
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace loom
