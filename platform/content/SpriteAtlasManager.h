#pragma once
// The engine's hook for sprite atlases that are not loaded: whoever draws a
// sprite of an unknown atlas asks by name and passes a callback that takes
// the atlas (or null). The content layer of the game answers the requests.

#include <functional>
#include <string>

#include "platform/content/Asset.h"

namespace loom::content {

class SpriteAtlasManager {
public:
    using Callback = std::function<void(SpriteAtlas*)>;
    using Handler = std::function<void(const std::string& atlasName, Callback callback)>;

    // One handler at a time; registering replaces the earlier one.
    static void RegisterHandler(Handler handler);
    static void UnregisterHandler();
    static bool HasHandler();
    // Without a handler the callback gets null at once.
    static void RequestAtlas(const std::string& atlasName, Callback callback);
};

}  // namespace loom::content
