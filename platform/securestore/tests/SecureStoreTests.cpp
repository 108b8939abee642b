/*
 * Checks the store against real files in a scratch folder. An instance reads its file only once,
 * so what reached the disk is checked through a second instance on the same path. The log is
 * captured throughout, both for the messages that must appear and for the secrets that must not.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/securestore/SecureStore.h"
#include "platform/testing/TempFolder.h"

using namespace loom;
using loom::securestore::SecureStore;

namespace {
struct SecureStoreTest : ::testing::Test {
    loom::TempFolder scratch;
    // Declared after scratch because it is initialised from it.
    std::filesystem::path folder = scratch.path();
    static unsigned Mode(const std::filesystem::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // Drops the file type and keeps the permission bits. A missing file leaves st zeroed and
        // gives 0, which fails the comparison with 0600.
        return st.st_mode & 0777;
    }
};
}  // namespace

TEST_F(SecureStoreTest, KeepsValuesAcrossInstancesInAnOwnerOnlyFileAndNeverLogsThem) {
    ScopedLogCapture log;
    ::umask(0);  // the widest umask must not widen the file
    // The folder "sub" doesn't exist yet, so the first Set has to create it.
    auto path = folder / "sub" / SecureStore::kFileName;
    {
        SecureStore store(path.string());
        EXPECT_FALSE(store.Get("AccessToken"));
        ASSERT_TRUE(store.Set("AccessToken", "tok-secret-1"));
        ASSERT_TRUE(store.Set("GuestPassword", "pw-secret-2"));
        ASSERT_TRUE(store.Set("AccessToken", "tok-secret-3"));
        ASSERT_TRUE(store.Delete("GuestPassword"));
    }
    ::umask(022);
    EXPECT_EQ(Mode(path), 0600u);
    SecureStore reopened(path.string());
    EXPECT_EQ(reopened.Get("AccessToken"), "tok-secret-3");
    EXPECT_FALSE(reopened.Get("GuestPassword"));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    // Every value stored above contains "secret" and no key does, so one search covers them all.
    for (const auto& r : log->Records()) {
        EXPECT_EQ(r.message.find("secret"), std::string::npos) << r.message;
    }
}

TEST_F(SecureStoreTest, NarrowsWidenedRightsAndSurvivesABrokenFile) {
    auto path = folder / SecureStore::kFileName;
    {
        std::ofstream out(path);
        out << R"({"AccessToken":"t","n":5})";
    }
    ::chmod(path.c_str(), 0644);
    ScopedLogCapture log;
    SecureStore store(path.string());
    EXPECT_EQ(store.Get("AccessToken"), "t");
    EXPECT_FALSE(store.Get("n"));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "owner-only"));

    {
        // Truncating keeps the mode of 0600, so the next store meets broken text only, not widened
        // rights.
        std::ofstream out(path, std::ios::trunc);
        out << "{not json";
    }
    SecureStore broken(path.string());
    EXPECT_FALSE(broken.Get("AccessToken"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "unreadable"));
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".unreadable"));
    EXPECT_TRUE(broken.Set("AccessToken", "again"));
    // The broken file was moved aside, so Set wrote a new one under the original name, and a fresh
    // instance must find the value there.
    EXPECT_EQ(SecureStore(path.string()).Get("AccessToken"), "again");
}

TEST_F(SecureStoreTest, AFailedWriteKeepsTheOldValue) {
    auto blocker = folder / "file";
    std::ofstream(blocker) << "x";
    // The store's folder would have to be a regular file: every write fails.
    SecureStore store((blocker / SecureStore::kFileName).string());
    ScopedLogCapture log;
    EXPECT_FALSE(store.Set("AccessToken", "v"));
    EXPECT_FALSE(store.Get("AccessToken"));
    // One line for the one failed Set. Loading adds none, since a path that can't be examined
    // counts as nothing stored.
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}
