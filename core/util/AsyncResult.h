#pragma once

#include <string>

namespace Quillmoor::Common::Utilities {

// The outcome of an asynchronous operation that reports a reason instead of throwing.
struct AsyncResult {
    bool IsSuccess = false;
    std::string ErrorMessage;

    bool IsError() const { return !IsSuccess; }
    static AsyncResult Success() { return {true, {}}; }
    static AsyncResult Error(std::string errorMessage) { return {false, std::move(errorMessage)}; }
};

}  // namespace Quillmoor::Common::Utilities
