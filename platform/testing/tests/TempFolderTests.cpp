/*
 * Checks how temporary folders are named, removed and kept, and that the test main gives each
 * process its own device folder. What happens on failure can't be seen from a passing test, so
 * those cases run a disabled case of this same program as a child and examine its output and the
 * folders it left.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The status is what pclose reports, 0 only when the child exited with 0; it stays -1 when the
// child could not be started.
struct ChildRun {
    int status = -1;
    std::string output;
};

// Runs one disabled case of this program in a child process whose TMPDIR is
// `tmp`, which is where its folders go.
ChildRun RunChild(const std::string& test, const fs::path& tmp) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Standard error is merged in because TempFolder prints the path of a kept folder there.
    const std::string command = "TMPDIR='" + tmp.string() + "' '" + self +
                                "' --gtest_also_run_disabled_tests" + " --gtest_filter=TempFolderChild." +
                                test + " 2>&1";
    ChildRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    // Waits for the child to end, so its folders are already removed or kept when the caller
    // looks.
    run.status = ::pclose(pipe);
    return run;
}

// The folders a child left in `tmp`.
std::vector<fs::path> Left(const fs::path& tmp) {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path());
    return left;
}

}  // namespace

TEST(TempFolder, IsAFreshFolderOfTheTestsOwnThatGoesWhenTheTestPasses) {
    fs::path kept;
    {
        // The inner scope runs both destructors before the check that the folder is gone. An
        // expectation that fails in here makes that last check fail too, since a failed test keeps
        // its folders.
        loom::TempFolder a;
        loom::TempFolder b("labelled");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        EXPECT_EQ(a.path().parent_path(), fs::temp_directory_path());
        // Finding the prefix at position 0 means the name starts with it. This test's full name
        // has 63 characters, within the 80 that a folder name keeps of its label.
        EXPECT_EQ(a.path().filename().string().rfind(
                      "TempFolder.IsAFreshFolderOfTheTestsOwnThatGoesWhenTheTestPasses-", 0),
                  0u)
            << a.path();
        EXPECT_EQ(b.path().filename().string().rfind("labelled-", 0), 0u) << b.path();
        fs::create_directories(a / "deep" / "er");
        std::ofstream(a / "deep" / "er" / "file.txt") << "written";
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, LabelsThatAreNoFileNameAreMadeOne) {
    loom::TempFolder folder("Suite/Param/0 with spaces");
    EXPECT_EQ(folder.path().parent_path(), fs::temp_directory_path());
    EXPECT_EQ(folder.path().filename().string().rfind("Suite-Param-0-with-spaces-", 0), 0u) << folder.path();
}

TEST(TempFolder, StaysWithItsPathPrintedWhenTheTestFails) {
    loom::TempFolder tmp;
    const ChildRun run = RunChild("DISABLED_FailsAfterWriting", tmp.path());
    EXPECT_NE(run.status, 0) << run.output;
    const std::string said = "its folder is kept: ";
    // The first match is the folder of the case itself: it is destroyed inside the test, before
    // main destroys the device folder and prints a second such line.
    const size_t at = run.output.find(said);
    ASSERT_NE(at, std::string::npos) << run.output;
    const size_t from = at + said.size();
    const fs::path kept = run.output.substr(from, run.output.find('\n', from) - from);
    EXPECT_EQ(kept.parent_path(), tmp.path());
    EXPECT_TRUE(fs::exists(kept / "written.txt")) << run.output;
}

TEST(TestMain, GivesEachProcessADeviceFolderOfItsOwn) {
    const char* device = std::getenv("QUILLMOOR_DATA_DIR");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(fs::is_directory(device));
    EXPECT_NE(fs::path(device), fs::current_path());

    // A passing child's device folder lived in the child's TMPDIR and is gone
    // once it ends; a failing child's stays.
    loom::TempFolder tmp;
    // The passing child goes first, as the failing one leaves folders in the same place and the
    // check for an empty folder would no longer hold.
    const ChildRun passed = RunChild("DISABLED_WritesToItsDevice", tmp.path());
    EXPECT_EQ(passed.status, 0) << passed.output;
    EXPECT_NE(passed.output.find("device: " + tmp.string() + "/quillmoor-device-"), std::string::npos)
        << passed.output;
    EXPECT_TRUE(Left(tmp.path()).empty()) << passed.output;

    const ChildRun failed = RunChild("DISABLED_FailsAfterWriting", tmp.path());
    EXPECT_NE(failed.status, 0);
    bool deviceKept = false;
    // The failing child leaves its case's folder as well, so the device folder is picked out by
    // its prefix.
    for (const fs::path& left : Left(tmp.path()))
        deviceKept = deviceKept || left.filename().string().rfind("quillmoor-device-", 0) == 0;
    EXPECT_TRUE(deviceKept) << failed.output;
}

// The children of the cases above; disabled, so only those cases run them.
TEST(TempFolderChild, DISABLED_FailsAfterWriting) {
    loom::TempFolder folder;
    std::ofstream(folder / "written.txt") << "kept for a look";
    ADD_FAILURE() << "fails on purpose";
}

TEST(TempFolderChild, DISABLED_WritesToItsDevice) {
    const fs::path device = std::getenv("QUILLMOOR_DATA_DIR");
    std::ofstream(device / "save.json") << "{}";
    std::printf("device: %s\n", device.c_str());
}
