/*
 * Maps a category and a label to a sprite and keeps sprite renderers in step with that choice. A
 * resolver holds the two names, asks a library at or above it for the sprite, and hands the result
 * to the renderer beside it. Changing the library's asset makes the resolvers below it look up
 * again.
 */
#include "platform/render/SpriteLibrary.h"

#include "platform/engine/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace loom::render {

void SpriteLibraryAsset::AddCategoryLabel(std::shared_ptr<Sprite> sprite, std::string category,
                                          std::string label) {
    // Creates the category on first use; a label that already exists gets the new sprite in place
    // of the old.
    entries_[std::move(category)][std::move(label)] = std::move(sprite);
}

std::shared_ptr<Sprite> SpriteLibraryAsset::GetSprite(std::string_view category,
                                                      std::string_view label) const {
    auto c = entries_.find(category);
    if (c == entries_.end()) return nullptr;
    auto l = c->second.find(label);
    return l != c->second.end() ? l->second : nullptr;
}

std::vector<std::string> SpriteLibraryAsset::GetCategoryNames() const {
    std::vector<std::string> out;
    for (auto& [name, _] : entries_) out.push_back(name);
    return out;
}

std::vector<std::string> SpriteLibraryAsset::GetCategoryLabelNames(std::string_view category) const {
    std::vector<std::string> out;
    auto c = entries_.find(category);
    if (c == entries_.end()) return out;
    for (auto& [label, _] : c->second) out.push_back(label);
    return out;
}

void SpriteLibrary::SetSpriteLibraryAsset(std::shared_ptr<SpriteLibraryAsset> asset) {
    asset_ = std::move(asset);
    // Sprites already handed out came from the previous asset, so each resolver has to repeat its
    // lookup.
    for (SpriteResolver* r : GetComponentsInChildren<SpriteResolver>(true))
        r->ResolveSpriteToSpriteRenderer();
}

std::shared_ptr<Sprite> SpriteLibrary::GetSprite(std::string_view category, std::string_view label) const {
    return asset_ ? asset_->GetSprite(category, label) : nullptr;
}

bool SpriteResolver::SetCategoryAndLabel(std::string category, std::string label) {
    // Both names are stored before the lookup, so a new category is never paired with the old
    // label.
    category_ = std::move(category);
    label_ = std::move(label);
    return ResolveSpriteToSpriteRenderer();
}

bool SpriteResolver::ResolveSpriteToSpriteRenderer() {
    auto* renderer = GetComponent<SpriteRenderer>();
    if (!renderer) return false;
    std::shared_ptr<Sprite> sprite;
    if (!category_.empty() && !label_.empty()) {
        if (auto* library = GetComponentInParent<SpriteLibrary>(true))
            sprite = library->GetSprite(category_, label_);
    }
    // A failed lookup passes on a null sprite too. The result is false then, as it is with no
    // renderer, but the names are kept for a later try.
    renderer->SetSprite(sprite);
    return sprite != nullptr;
}

}  // namespace loom::render
