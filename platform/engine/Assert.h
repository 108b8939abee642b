#pragma once
// Assertions guard invariants of our own code and misuse of our own API. They
// always log; builds without NDEBUG (tests) also stop, so a broken invariant
// can never pass a test run unnoticed. Untrusted input is never asserted on:
// it is checked and answered with a value and a log line.

#include <string_view>

namespace loom {
[[noreturn]] void AssertFailed(std::string_view expr, std::string_view message, const char* file, int line);
void AssertLogged(std::string_view expr, std::string_view message, const char* file, int line);
}  // namespace loom

#ifdef NDEBUG
#define LOOM_ASSERT(cond, message)                                               \
    do {                                                                         \
        if (!(cond)) ::loom::AssertLogged(#cond, (message), __FILE__, __LINE__); \
    } while (0)
#else
#define LOOM_ASSERT(cond, message)                                               \
    do {                                                                         \
        if (!(cond)) ::loom::AssertFailed(#cond, (message), __FILE__, __LINE__); \
    } while (0)
#endif
