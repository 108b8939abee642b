#pragma once
// Failures of the content system. Every failed operation holds one of these
// as its exception, so callers can tell an unreachable server from a key the
// catalogs do not know.

#include <stdexcept>
#include <string>

namespace loom::content {

enum class ContentErrorKind {
    // The content server could not be reached or answered with a failure.
    RemoteProviderFailure,
    // No catalog knows the key, or it names an asset of another type.
    InvalidKey,
    // A bundle failed its size or hash check, or its document is malformed.
    InvalidBundle,
    // The content system has not been initialised.
    NotInitialized,
    // A local file could not be read or written.
    Storage,
};

const char* ToString(ContentErrorKind kind);

class ContentException : public std::runtime_error {
public:
    ContentException(ContentErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    ContentErrorKind kind() const { return kind_; }

private:
    ContentErrorKind kind_;
};

}  // namespace loom::content
