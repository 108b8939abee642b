/*
 * Reads, writes and hashes whole files for the content layer. Both hash functions feed the same
 * SHA-256 helper, one from memory and one in chunks from disk, so equal bytes give equal text.
 * FileMatches builds on the file hash to check a file against an expected size and hash.
 */
#include "platform/content/BundleFiles.h"

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/engine/AtomicFile.h"

namespace loom::content {

namespace fs = std::filesystem;

namespace {
// Good for one digest: Hex finalises the context, so call it once, after the last Update.
struct Sha256 {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    Sha256() { EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr); }
    void Update(const void* data, size_t n) { EVP_DigestUpdate(ctx.get(), data, n); }
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx.get(), digest, &n);
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < n; ++i) {
            // High four bits first, so byte 0xAF becomes "af"; 32 digest bytes give 64 characters.
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }
};
}  // namespace

std::string Sha256Hex(std::string_view data) {
    Sha256 h;
    h.Update(data.data(), data.size());
    return h.Hex();
}

std::optional<std::string> Sha256HexOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 h;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and ends the loop, so its bytes must be hashed
        // here. A file of 100000 bytes arrives as 65536 and then 34464.
        if (in.gcount() > 0) h.Update(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    return h.Hex();
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file is not an error and gives an empty string, unlike the null for a file that
    // cannot be opened.
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool WriteFileAtomically(const std::string& path, std::string_view data) {
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Bundles and catalogs may be served from the folder: readable by all.
    return !loom::WriteFileAtomically(path, data, 0644);
}

bool FileMatches(const std::string& path, int64_t size, std::string_view hash) {
    std::error_code ec;
    auto actual = fs::file_size(path, ec);
    // The cheap size check comes first, so a file of the wrong length is never hashed.
    if (ec || static_cast<int64_t>(actual) != size) return false;
    auto h = Sha256HexOfFile(path);
    // An exact text comparison, so `hash` must be lower-case hex.
    return h && *h == hash;
}

}  // namespace loom::content
