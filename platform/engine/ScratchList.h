#pragma once
// A list borrowed for one call and handed back emptied when the call ends,
// its room kept: a search made every tick (a shot's hits, an effect's
// children) fills it instead of a fresh list that costs the heap each time.
// A call made from inside another (a hit whose receiver fires again, an
// effect started from a child's callback) borrows a list of its own, so no
// caller sees its list change under it. Lists are kept per thread.

#include <memory>
#include <utility>
#include <vector>

namespace loom {

template <class T>
class ScratchList {
public:
    ScratchList() {
        auto& free = Free();
        if (free.empty()) {
            list_ = std::make_unique<std::vector<T>>();
        } else {
            list_ = std::move(free.back());
            free.pop_back();
        }
    }
    ~ScratchList() {
        list_->clear();
        Free().push_back(std::move(list_));
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    std::vector<T>& operator*() { return *list_; }
    std::vector<T>* operator->() { return list_.get(); }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Free() {
        thread_local std::vector<std::unique_ptr<std::vector<T>>> free;
        return free;
    }
    std::unique_ptr<std::vector<T>> list_;
};

}  // namespace loom
