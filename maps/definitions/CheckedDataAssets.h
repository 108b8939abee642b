#pragma once
// Data assets whose values are checked once they are read. A catalog may
// come from the content server, so a kind that sizes, counts or draws from
// its fields declares `std::string CheckValues() const`: the empty text when
// the values are usable, else what is wrong. A document that fails the
// check is refused like a malformed one: its load fails with the key and the
// reason, and nothing of it is used.

#include <memory>
#include <string>
#include <string_view>

#include "platform/content/AssetTypes.h"
#include "platform/content/ContentError.h"

namespace Quillmoor::Maps {

template <class T>
void RegisterCheckedDataAsset(loom::content::AssetTypes& types, std::string typeName) {
    types.RegisterCast<T>();
    types.Register(
        typeName,
        [typeName](std::string_view key, std::string_view text) -> std::unique_ptr<loom::content::Asset> {
            auto asset = std::make_unique<T>();
            loom::content::detail::ReadDataAsset(loom::FieldsOf<T>(), typeName.c_str(), asset.get(), key,
                                                 text);
            if (std::string problem = asset->CheckValues(); !problem.empty())
                throw loom::content::ContentException(
                    loom::content::ContentErrorKind::InvalidBundle,
                    "the " + typeName + " '" + std::string(key) + "': " + problem);
            return asset;
        },
        [] { return std::unique_ptr<loom::content::Asset>(std::make_unique<T>()); });
}

// "field is v, not within [low, high]" when v lies outside; else empty.
template <class V>
std::string OutsideRange(const char* field, V value, V low, V high) {
    if (value >= low && value <= high) return {};
    return std::string(field) + " is " + std::to_string(value) + ", not within [" + std::to_string(low) +
           ", " + std::to_string(high) + "]";
}

}  // namespace Quillmoor::Maps
