#pragma once
// Sprite libraries: an asset maps a category and a label to a sprite; a
// SpriteLibrary component holds the asset of a rig (assignable at run time),
// and a SpriteResolver on a part of the rig picks its sprite by category and
// label from the nearest library above it.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Sprite.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class SpriteLibraryAsset {
public:
    void AddCategoryLabel(std::shared_ptr<Sprite> sprite, std::string category, std::string label);
    // Null for an unknown category or label.
    std::shared_ptr<Sprite> GetSprite(std::string_view category, std::string_view label) const;
    std::vector<std::string> GetCategoryNames() const;
    std::vector<std::string> GetCategoryLabelNames(std::string_view category) const;

private:
    std::map<std::string, std::map<std::string, std::shared_ptr<Sprite>, std::less<>>, std::less<>> entries_;
};

class SpriteLibrary final : public Component {
public:
    LOOM_COMPONENT(SpriteLibrary)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<SpriteLibrary>& f);

    const std::shared_ptr<SpriteLibraryAsset>& spriteLibraryAsset() const { return asset_; }
    // Resolvers below take the new asset's sprites at once.
    void SetSpriteLibraryAsset(std::shared_ptr<SpriteLibraryAsset> asset);
    std::shared_ptr<Sprite> GetSprite(std::string_view category, std::string_view label) const;

private:
    std::shared_ptr<SpriteLibraryAsset> asset_;
};

class SpriteResolver final : public Component {
public:
    LOOM_COMPONENT(SpriteResolver)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<SpriteResolver>& f);

    // Sets the category and label and resolves at once.
    bool SetCategoryAndLabel(std::string category, std::string label);
    const std::string& GetCategory() const { return category_; }
    const std::string& GetLabel() const { return label_; }
    // Puts the resolved sprite on the SpriteRenderer of this object; an empty
    // category or label, or no match, selects no sprite. False when nothing
    // matched.
    bool ResolveSpriteToSpriteRenderer();

protected:
    void OnEnable() override { ResolveSpriteToSpriteRenderer(); }

private:
    std::string category_;
    std::string label_;
};

}  // namespace loom::render
