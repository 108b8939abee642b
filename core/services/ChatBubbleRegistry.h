#pragma once
// The chat bubbles of the visible players, by user name: the player agent
// registers one when it sets up a player's name and removes it when it goes;
// the chat client shows public lines in them. One registry per device.

#include <functional>
#include <map>
#include <string>

#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

class ChatBubbleRegistry {
public:
    using Bubble = std::function<void(const std::string& text)>;

    // An empty user name is ignored; a later bubble replaces an earlier one.
    static void Register(const std::string& username, Bubble bubble) {
        if (username.empty()) return;
        std::map<std::string, Bubble>& all = bubbles_;
        all[username] = std::move(bubble);
    }
    static void Unregister(const std::string& username) {
        std::map<std::string, Bubble>& all = bubbles_;
        all.erase(username);
    }
    static const Bubble* Find(const std::string& username) {
        const std::map<std::string, Bubble>& all = bubbles_;
        auto it = all.find(username);
        return it == all.end() ? nullptr : &it->second;
    }

private:
    static inline loom::DeviceValue<std::map<std::string, Bubble>> bubbles_;
};

}  // namespace Quillmoor
