// Replays the seed corpus of the packet fuzz target (real packets of a
// session and mutations of them) against both runners. A decoder that
// trusts a length or a count fails here under the sanitizers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../tools/PacketFuzzHarness.h"

namespace {

TEST(UdpFuzzReplay, EveryCorpusPacketIsHandledWithoutFault) {
    std::filesystem::path dir = std::filesystem::path(QUILLMOOR_TEST_DATA) / "packets";
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // Real packets of every message kind, in both directions, and their mutations.
    ASSERT_GE(files.size(), 40u);
    loom::net::fuzz::PacketHarness harness;
    for (auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(harness.Run(bytes.data(), bytes.size())) << file;
    }
}

}  // namespace
