/*
 * Turns the networking enums into fixed text, and 16-byte GUIDs into text and back. Formatting and
 * parsing walk the same group table, so what one writes the other reads. Template ids fill the
 * same 16 bytes by hashing a name, so they need no registry and print through the GUID formatter.
 */
#include "platform/net/Types.h"

namespace loom::net {

const char* ToString(GameMode mode) {
    switch (mode) {
        case GameMode::Single:
            return "Single";
        case GameMode::Shared:
            return "Shared";
        case GameMode::Server:
            return "Server";
        case GameMode::Host:
            return "Host";
        case GameMode::Client:
            return "Client";
    }
    // Reached by a number outside the enumerators, such as one cast from an integer; the result is
    // a literal, so callers neither free it nor test for null.
    return "Unknown";
}

const char* ToString(ShutdownReason reason) {
    switch (reason) {
        case ShutdownReason::Ok:
            return "Ok";
        case ShutdownReason::Error:
            return "Error";
        case ShutdownReason::IncompatibleConfiguration:
            return "IncompatibleConfiguration";
        case ShutdownReason::ServerAlreadyInRoom:
            return "ServerAlreadyInRoom";
        case ShutdownReason::DisconnectedByServerLogic:
            return "DisconnectedByServerLogic";
        case ShutdownReason::GameClosed:
            return "GameClosed";
        case ShutdownReason::GameNotFound:
            return "GameNotFound";
        case ShutdownReason::MaxConcurrentUsersReached:
            return "MaxConcurrentUsersReached";
        case ShutdownReason::InvalidRegion:
            return "InvalidRegion";
        case ShutdownReason::GameIdAlreadyExists:
            return "GameIdAlreadyExists";
        case ShutdownReason::GameIsFull:
            return "GameIsFull";
        case ShutdownReason::InvalidAuthentication:
            return "InvalidAuthentication";
        case ShutdownReason::AuthenticationFailed:
            return "AuthenticationFailed";
        case ShutdownReason::AuthenticationTicketExpired:
            return "AuthenticationTicketExpired";
        case ShutdownReason::CloudTimeout:
            return "CloudTimeout";
        case ShutdownReason::AlreadyRunning:
            return "AlreadyRunning";
        case ShutdownReason::InvalidArguments:
            return "InvalidArguments";
        case ShutdownReason::HostMigration:
            return "HostMigration";
        case ShutdownReason::ConnectionTimeout:
            return "ConnectionTimeout";
        case ShutdownReason::ConnectionRefused:
            return "ConnectionRefused";
        case ShutdownReason::OperationTimeout:
            return "OperationTimeout";
        case ShutdownReason::OperationCanceled:
            return "OperationCanceled";
    }
    return "Unknown";
}

namespace {
// Bytes per hyphen-separated group. They must add up to 16, the size of the array both loops
// index; 32 digits and 4 hyphens then make 36 characters.
constexpr int kGroups[] = {4, 2, 2, 2, 6};
// Gives 0 to 15 for a digit of either case and -1 for anything else, which the parser relies on to
// reject text.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string NetworkGuid::ToString() const {
    static const char* digits = "0123456789abcdef";
    std::string out;
    int b = 0;
    for (int g = 0; g < 5; ++g) {
        if (g) out.push_back('-');
        for (int k = 0; k < kGroups[g]; ++k, ++b) {
            // High half first: byte 0xA7 is written as "a7".
            out.push_back(digits[bytes[b] >> 4]);
            out.push_back(digits[bytes[b] & 15]);
        }
    }
    return out;
}

bool NetworkGuid::TryParse(std::string_view text, NetworkGuid& out) {
    // Cleared before any check, and the result is built in a local, so a failure halfway never
    // leaves a partly filled GUID.
    out = {};
    // This length check is what keeps the unchecked text[i] and text[i + 1] reads below in range.
    if (text.size() != 36) return false;
    NetworkGuid g;
    size_t i = 0;
    int b = 0;
    for (int grp = 0; grp < 5; ++grp) {
        if (grp) {
            if (text[i] != '-') return false;
            ++i;
        }
        for (int k = 0; k < kGroups[grp]; ++k, ++b) {
            int hi = Hex(text[i]), lo = Hex(text[i + 1]);
            if (hi < 0 || lo < 0) return false;
            g.bytes[b] = static_cast<uint8_t>(hi * 16 + lo);
            i += 2;
        }
    }
    out = g;
    return true;
}

NetworkTemplateId NetworkTemplateId::FromName(std::string_view templateName) {
    // Two 64-bit FNV-1a hashes with different starting values, little-endian.
    auto hash = [&](uint64_t h) {
        // The unsigned char matters: a signed one would sign-extend bytes above 127 and change the
        // hash between platforms.
        for (unsigned char c : templateName) {
            h ^= c;
            h *= 0x100000001B3ull;
        }
        return h;
    };
    uint64_t parts[2] = {hash(0xCBF29CE484222325ull), hash(0x84222325CBF29CE4ull)};
    NetworkTemplateId id;
    // Shifting, not copying memory, fixes the byte order on every machine: i = 9 takes bits 8 to
    // 15 of the second hash.
    for (int i = 0; i < 16; ++i) id.guid.bytes[i] = static_cast<uint8_t>(parts[i / 8] >> (8 * (i % 8)));
    return id;
}

}  // namespace loom::net
