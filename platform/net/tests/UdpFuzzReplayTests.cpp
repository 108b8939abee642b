// Replays the seed corpus of the packet fuzz target (real packets of a
// session and mutations of them) against both runners, and that of the
// session list page target. A decoder that trusts a length or a count fails
// here under the sanitizers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../tools/PacketFuzzHarness.h"
#include "../tools/PageFuzzCheck.h"

namespace {

std::vector<std::vector<uint8_t>> Corpus(const char* name) {
    std::filesystem::path dir = std::filesystem::path(QUILLMOOR_TEST_DATA) / name;
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> out;
    for (auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
}

TEST(UdpFuzzReplay, EveryCorpusPacketIsHandledWithoutFault) {
    auto corpus = Corpus("packets");
    // Real packets of every message kind, in both directions, and their mutations.
    ASSERT_GE(corpus.size(), 40u);
    loom::net::fuzz::PacketHarness harness;
    for (size_t i = 0; i < corpus.size(); ++i)
        EXPECT_TRUE(harness.Run(corpus[i].data(), corpus[i].size())) << "input " << i;
}

TEST(UdpFuzzReplay, EverySessionListPageDecodesAndComesBackTheSame) {
    auto corpus = Corpus("pages");
    ASSERT_GE(corpus.size(), 10u);
    for (size_t i = 0; i < corpus.size(); ++i)
        EXPECT_TRUE(loom::net::fuzz::CheckListPage(corpus[i].data(), corpus[i].size())) << "input " << i;
}

TEST(UdpFuzzReplay, EveryDirectoryStatusDecodesAndComesBackTheSame) {
    auto corpus = Corpus("pages");
    for (size_t i = 0; i < corpus.size(); ++i)
        EXPECT_TRUE(loom::net::fuzz::CheckStatus(corpus[i].data(), corpus[i].size())) << "input " << i;
}

}  // namespace
