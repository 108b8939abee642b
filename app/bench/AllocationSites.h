#pragma once
// Where a frame's heap allocations come from: while recording, every counted
// allocation keeps a short call stack in a table set aside beforehand (the
// allocator's observer must not allocate); afterwards the stacks are grouped
// and the busiest call sites printed, symbolised by addr2line on this
// executable. For a benchmark's debug option, never for the game.

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/testing/CountingAllocator.h"

namespace loom::bench {

class AllocationSites {
public:
    static constexpr int kDepth = 14;
    // The observer's own frame; the allocator's frames below the caller are
    // dropped by name when printed, since inlining decides how many there are.
    static constexpr int kSkip = 1;
    static constexpr int kShown = 8;

    explicit AllocationSites(size_t capacity) : stacks_(capacity) {
        // backtrace() loads its unwinder on first use, which allocates: before any recording.
        void* warm[4];
        backtrace(warm, 4);
        Self() = this;
    }
    ~AllocationSites() {
        Stop();
        Self() = nullptr;
    }

    void Start() { loom::net::testing::gAllocationObserver.store(&Observe, std::memory_order_relaxed); }
    void Stop() { loom::net::testing::gAllocationObserver.store(nullptr, std::memory_order_relaxed); }
    size_t recorded() const { return std::min(used_.load(), stacks_.size()); }
    size_t lost() const { return used_.load() > stacks_.size() ? used_.load() - stacks_.size() : 0; }

    // The top call stacks by count, and the functions found on most stacks
    // (inclusive), over `frames` recorded frames.
    void Print(int frames, int top, FILE* out) const {
        const size_t n = recorded();
        std::map<std::vector<void*>, int64_t> byStack;
        std::unordered_map<void*, int64_t> byAddress;
        for (size_t i = 0; i < n; ++i) {
            const Stack& s = stacks_[i];
            std::vector<void*> key(s.frames + kSkip, s.frames + std::max(s.depth, kSkip));
            ++byStack[key];
        }
        std::vector<std::pair<int64_t, const std::vector<void*>*>> stacks;
        for (const auto& [key, count] : byStack) stacks.emplace_back(count, &key);
        std::sort(stacks.begin(), stacks.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<void*> wanted;
        for (const auto& [count, key] : stacks) wanted.insert(wanted.end(), key->begin(), key->end());
        const auto names = Symbolise(wanted);
        // Inclusive by function name: each function counted once per stack.
        std::map<std::string, int64_t> byFunction;
        for (const auto& [count, key] : stacks) {
            std::vector<std::string> seen;
            for (void* a : *key) {
                const std::string& name = names.at(a);
                if (Allocator(name)) continue;
                if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
                seen.push_back(name);
                byFunction[name] += count;
            }
        }
        const double per = frames > 0 ? 1.0 / frames : 0.0;
        std::fprintf(out,
                     "allocation sites: %zu allocations in %d frames (%.1f per frame), %zu not recorded\n", n,
                     frames, static_cast<double>(n) * per, lost());
        std::fprintf(out, " top call stacks (per frame, innermost first):\n");
        for (int i = 0; i < top && i < static_cast<int>(stacks.size()); ++i) {
            std::fprintf(out, "  %6.1f\n", static_cast<double>(stacks[i].first) * per);
            int shown = 0;
            for (void* a : *stacks[i].second) {
                const std::string& name = names.at(a);
                if (shown == 0 && Allocator(name)) continue;
                if (++shown > kShown) break;
                std::fprintf(out, "           %s\n", name.c_str());
            }
        }
        std::vector<std::pair<int64_t, std::string>> functions;
        for (const auto& [name, count] : byFunction) functions.emplace_back(count, name);
        std::sort(functions.begin(), functions.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::fprintf(out, " functions on most stacks (per frame, inclusive):\n");
        for (int i = 0; i < top * 2 && i < static_cast<int>(functions.size()); ++i)
            std::fprintf(out, "  %6.1f  %s\n", static_cast<double>(functions[i].first) * per,
                         functions[i].second.c_str());
        std::fflush(out);
    }

private:
    struct Stack {
        void* frames[kDepth + kSkip];
        int depth = 0;
    };

    static AllocationSites*& Self() {
        static AllocationSites* self = nullptr;
        return self;
    }

    static void Observe(std::size_t) {
        // An allocation made by the unwinder itself is not recorded again.
        thread_local bool inside = false;
        AllocationSites* self = Self();
        if (inside || !self) return;
        inside = true;
        const size_t at = self->used_.fetch_add(1, std::memory_order_relaxed);
        if (at < self->stacks_.size()) {
            Stack& s = self->stacks_[at];
            s.depth = backtrace(s.frames, kDepth + kSkip);
        }
        inside = false;
    }

    // Each address as "function (module+offset)"; addr2line reads this
    // executable's symbol table, dladdr the shared libraries'.
    static std::unordered_map<void*, std::string> Symbolise(std::vector<void*> addresses) {
        std::sort(addresses.begin(), addresses.end());
        addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
        std::unordered_map<void*, std::string> out;
        Dl_info self{};
        dladdr(reinterpret_cast<void*>(&Observe), &self);
        std::vector<void*> own;
        for (void* a : addresses) {
            Dl_info info{};
            if (dladdr(a, &info) && info.dli_fbase == self.dli_fbase) {
                own.push_back(a);
                continue;
            }
            std::string name = info.dli_sname ? Demangle(info.dli_sname) : "?";
            out[a] = name + " (" + (info.dli_fname ? info.dli_fname : "?") + ")";
        }
        if (own.empty()) return out;
        const std::string list = "/tmp/quillmoor-allocation-sites-" + std::to_string(getpid());
        if (FILE* f = std::fopen(list.c_str(), "w")) {
            // A return address points after the call: one byte back is inside it.
            for (void* a : own)
                std::fprintf(f, "0x%lx\n",
                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a) -
                                                        reinterpret_cast<uintptr_t>(self.dli_fbase) - 1));
            std::fclose(f);
        }
        const std::string command = "addr2line -f -C -e /proc/" + std::to_string(getpid()) + "/exe < " + list;
        FILE* pipe = popen(command.c_str(), "r");
        char line[4096];
        for (void* a : own) {
            std::string name = "?", where;
            if (pipe && std::fgets(line, sizeof line, pipe)) name = Trim(line);
            if (pipe && std::fgets(line, sizeof line, pipe)) where = Trim(line);
            // Templates' names run long: their head says enough.
            if (name.size() > 160) name = name.substr(0, 157) + "...";
            if (where.rfind("??", 0) != 0 && !where.empty()) name += "  " + where;
            out[a] = name;
        }
        if (pipe) pclose(pipe);
        std::remove(list.c_str());
        return out;
    }

    static bool Allocator(const std::string& name) {
        return name.rfind("operator new", 0) == 0 || name.rfind("loom::net::testing::", 0) == 0 ||
               name.rfind("loom::bench::", 0) == 0;
    }

    static std::string Trim(const char* s) {
        std::string t = s;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        return t;
    }

    static std::string Demangle(const char* name) {
        int status = 0;
        char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        std::string out = status == 0 && d ? d : name;
        std::free(d);
        return out;
    }

    std::vector<Stack> stacks_;
    std::atomic<size_t> used_{0};
};

}  // namespace loom::bench
