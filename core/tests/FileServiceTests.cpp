/*
 * Runs the file service and the download helper against real files in a temporary folder. The
 * fixture points the persistent data path at a data folder inside it before a test and empties
 * both application paths afterwards, since they are global. Saving and loading answer at once with
 * true or false, while downloads are tasks that Await brings to an end by running engine frames.
 * The second test serves its files from a local content server and then reads others through the
 * streaming assets path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/content/FileService.h"
#include "platform/content/ContentServer.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/testing/TempFolder.h"

using namespace Quillmoor;
namespace fs = std::filesystem;

namespace {

struct Cache {
    std::string owner;
    int count = 0;
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array, so
    // owner and count are stored as keys.
    friend void to_json(nlohmann::json& j, const Cache& c) { j = {{"owner", c.owner}, {"count", c.count}}; }
    friend void from_json(const nlohmann::json& j, Cache& c) {
        // A missing key gives the default, so an object without count loads as 0.
        c.owner = j.value("owner", std::string());
        c.count = j.value("count", 0);
    }
};

class Files : public ::testing::Test {
protected:
    loom::TempFolder scratch;
    loom::Engine engine;
    // Initialised from scratch, so it has to be declared after it: members are built in
    // declaration order.
    fs::path folder = scratch.path();
    void SetUp() override {
        fs::create_directories(folder / "data");
        loom::Application::SetPersistentDataPath((folder / "data").string());
    }
    void TearDown() override {
        loom::Application::SetPersistentDataPath({});
        loom::Application::SetStreamingAssetsPath({});
    }
    // Gives up after 20000 turns of at least 300 microseconds, so no sooner than about 6 seconds.
    // A task still unfinished then fails the test and gives nullopt, because its result is not
    // read before completion.
    template <class T>
    std::optional<T> Await(loom::Task<T> t) {
        for (int i = 0; i < 20000 && !t.IsCompleted(); ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        EXPECT_TRUE(t.IsCompleted());
        return t.IsCompleted() ? std::optional<T>(t.Result()) : std::nullopt;
    }
};

TEST_F(Files, SavesAndLoadsJsonPerFolderAndRefusesBadInputWithoutFailing) {
    Cache c{"mirel", 3};
    EXPECT_TRUE(FileService::TrySaveFile("Gears.txt", &c, "account1"));  // the folder is created
    EXPECT_TRUE(fs::exists(folder / "data" / "account1" / "Gears.txt"));
    EXPECT_TRUE(FileService::TrySaveFile("APITimestamp.txt", &c, ""));
    EXPECT_TRUE(fs::exists(folder / "data" / "APITimestamp.txt"));
    std::optional<Cache> back;
    ASSERT_TRUE(FileService::TryLoadFile("Gears.txt", back, "account1"));
    EXPECT_EQ(back->owner, "mirel");
    EXPECT_EQ(back->count, 3);

    loom::ScopedLogCapture capture;
    EXPECT_FALSE(FileService::TryLoadFile("Missing.txt", back, "account1"));
    // back still held the cat's values from the load above, so this shows that a failed load
    // empties the result.
    EXPECT_FALSE(back);
    EXPECT_EQ(capture->Count(loom::LogLevel::Warning), 1u);
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), 0u);

    // The temporary stream is destroyed at the end of this statement, which writes the text out
    // before the load reads it.
    std::ofstream(folder / "data" / "Broken.txt") << "{not json";
    EXPECT_FALSE(FileService::TryLoadFile("Broken.txt", back, ""));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Failed to load file: "));

    EXPECT_FALSE(FileService::TrySaveFile("", &c, ""));
    EXPECT_FALSE(FileService::TrySaveFile("x.txt", static_cast<const Cache*>(nullptr), ""));
    // Names from outside (an account name) never reach outside the folder.
    EXPECT_FALSE(FileService::TrySaveFile("x.txt", &c, ".."));
    EXPECT_FALSE(FileService::TrySaveFile("../x.txt", &c, "account1"));
    // With the folder name "..", data/../x.txt would be exactly this file.
    EXPECT_FALSE(fs::exists(folder / "x.txt"));
}

TEST_F(Files, DownloadsAnswerNoneOnFailureAndStreamingPathsAreAppendedAsGiven) {
    fs::create_directories(folder / "served");
    std::ofstream(folder / "served" / "icon.png") << "PNG";
    loom::content::ContentServer server((folder / "served").string());
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Await(DownloadHelper::GetRemoteTexture(server.url() + "/icon.png"))->value(), "PNG");
    loom::ScopedLogCapture capture;
    // The outer optional says whether the task finished, the inner one whether the download
    // brought anything.
    EXPECT_EQ(Await(DownloadHelper::GetRemoteTexture(server.url() + "/missing.png"))->has_value(), false);
    EXPECT_TRUE(capture->Contains(", URL:" + server.url() + "/missing.png"));

    fs::create_directories(folder / "streaming");
    std::ofstream(folder / "streaming" / "SK.key") << "key-text";
    // The path and the name are joined without a separator: "streaming" and "SK.key" give this
    // file beside the folder, while "/SK.key" gives the one inside it.
    std::ofstream(folder / "streamingSK.key") << "another file";
    loom::Application::SetStreamingAssetsPath((folder / "streaming").string());
    EXPECT_EQ(Await(DownloadHelper::GetStreamingAssetsTextFile("/SK.key"))->value(), "key-text");
    EXPECT_EQ(Await(DownloadHelper::GetStreamingAssetsTextFile("SK.key"))->value(), "another file");
}

}  // namespace
