#pragma once
// The base of every asset the content system loads and owns: data assets,
// text assets, sprite atlases, object templates. One object per loaded key;
// others refer to it by pointer while they hold a load handle, or by
// AssetRef<T> (its key).

#include <string>
#include <vector>

namespace loom::content {

class Asset {
public:
    virtual ~Asset() = default;
    // The content key the asset was loaded under.
    const std::string& key() const { return key_; }
    // The last path segment of the key without its extension.
    std::string name() const;

private:
    friend class ContentSystem;
    std::string key_;
};

// The raw text of a file (CSV tables, JSON word lists, UI package files).
class TextAsset : public Asset {
public:
    std::string text;
};

// A named group of sprites; the sprites themselves belong to a drawing
// backend, so a headless run only knows the names.
class SpriteAtlas : public Asset {
public:
    std::string atlasName;
    std::vector<std::string> sprites;
    int spriteCount() const { return static_cast<int>(sprites.size()); }
};

// An object template loaded from content: the template document is
// registered with the engine's template registry under `templateName`
// (the key), so Instantiate builds it.
class TemplateAsset : public Asset {
public:
    std::string templateName;
};

// A scene listed in a catalog; loading it asks the engine's scene manager
// for the registered scene of `sceneName`.
class SceneAsset : public Asset {
public:
    std::string sceneName;
};

}  // namespace loom::content
