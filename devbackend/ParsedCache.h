#pragma once
// Parsed player documents kept by account beside the stored text they stand
// for. A request still reads the text from its own snapshot (or inside the
// writer's transaction) and takes the parsed copy only when that text is the
// one kept, so it always works on what is stored: a write rolled back, or a
// document changed elsewhere, leaves an entry no stored text matches, and the
// text is parsed again. It spares the parse, which costs far more than the
// read, on the one writer and on every read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Quillmoor::DevBackend {

// `Text` is what the document is read from (a text, or the texts of its parts).
template <class Value, class Text>
class ParsedCache {
public:
    explicit ParsedCache(size_t capacity) : capacity_(capacity) {}

    // A copy of the value kept for `account` when it was parsed from `text`.
    std::optional<Value> Find(int64_t account, const Text& text) const {
        std::shared_ptr<const Entry> entry;
        {
            std::lock_guard lock(mutex_);
            auto it = entries_.find(account);
            if (it == entries_.end()) return std::nullopt;
            entry = it->second;
        }
        if (entry->text != text) return std::nullopt;
        return entry->value;
    }

    void Keep(int64_t account, Text text, const Value& value) {
        auto entry = std::make_shared<const Entry>(Entry{std::move(text), value});
        std::lock_guard lock(mutex_);
        // Bounded the simple way: past the capacity everything is parsed anew.
        if (entries_.size() >= capacity_ && !entries_.count(account)) entries_.clear();
        entries_[account] = std::move(entry);
    }

private:
    struct Entry {
        Text text;
        Value value;
    };
    const size_t capacity_;
    mutable std::mutex mutex_;
    std::unordered_map<int64_t, std::shared_ptr<const Entry>> entries_;
};

}  // namespace Quillmoor::DevBackend
