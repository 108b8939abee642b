/*
 * Turns the text of a loaded asset into a typed object, using a registry keyed by type name.
 * Create looks up the factory for a name and runs it on the key and text; data assets go through
 * ReadDataAsset, the built-in types through the lambdas in the constructor. Malformed text leaves
 * as a ContentException, not as a null asset. Factories, blanks and casts share one mutex, and
 * Cast later turns an Asset pointer into the type a caller asks for.
 */
#include "platform/content/AssetTypes.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/engine/TemplateDocument.h"

namespace loom::content {

// The results are string literals, so callers may keep the pointer. The return after the switch
// covers a value outside the enumerators, such as one cast from an integer.
const char* ToString(ContentErrorKind kind) {
    switch (kind) {
        case ContentErrorKind::RemoteProviderFailure:
            return "RemoteProviderException";
        case ContentErrorKind::InvalidKey:
            return "InvalidKeyException";
        case ContentErrorKind::InvalidBundle:
            return "InvalidBundleException";
        case ContentErrorKind::NotInitialized:
            return "NotInitializedException";
        case ContentErrorKind::Storage:
            return "StorageException";
    }
    return "ContentException";
}

// "Data/Cats/Mirel_1001.json" gives "Mirel_1001". A key without a slash or a dot is used whole.
std::string Asset::name() const {
    std::string_view k = key_;
    if (auto slash = k.rfind('/'); slash != std::string_view::npos) k = k.substr(slash + 1);
    // Cuts at the first dot, so "Tips.en.csv" gives "Tips". The folders must be gone by now: in
    // "v1.2/Tips.csv" the first dot would otherwise leave "v1".
    if (auto dot = k.find('.'); dot != std::string_view::npos) k = k.substr(0, dot);
    return std::string(k);
}

namespace {
Json ParseDocument(std::string_view key, std::string_view text) {
    // The false turns parse exceptions off; bad text comes back as a discarded value, which
    // becomes a ContentException naming the key.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        throw ContentException(ContentErrorKind::InvalidBundle,
                               "asset '" + std::string(key) + "' is not a JSON document");
    }
    return j;
}
}  // namespace

// `object` must point to the very type that `fields` describes, since the void pointer carries no
// check. On a throw the object stays with the caller; in RegisterDataAsset a unique_ptr destroys
// it.
void detail::ReadDataAsset(const TypeFields& fields, const char* typeName, void* object, std::string_view key,
                           std::string_view text) {
    Json j = ParseDocument(key, text);
    FieldReadContext ctx;
    ctx.where = std::string(key) + ": " + typeName;
    if (!ReadFields(fields, typeName, object, j, ctx)) {
        std::string message = "asset '" + std::string(key) + "' of type " + typeName + " is malformed:";
        // Puts all collected errors into one message, so an author sees every reported field at
        // once.
        for (auto& e : ctx.errors()) message += " " + e + ";";
        throw ContentException(ContentErrorKind::InvalidBundle, message);
    }
}

AssetTypes& AssetTypes::Instance() {
    // Built on the first call, and C++ makes that initialisation thread-safe. The constructor
    // registers through its own members and must not call Instance(), which would re-enter the
    // unfinished initialisation.
    static AssetTypes types;
    return types;
}

AssetTypes::AssetTypes() {
    // Cast answers null for a type without an entry here, even a base class. DataAsset gets a cast
    // but no factory: it is a base to look assets up by, not a type name a catalog entry can use.
    RegisterCast<Asset>();
    RegisterCast<TextAsset>();
    RegisterCast<SpriteAtlas>();
    RegisterCast<TemplateAsset>();
    RegisterCast<SceneAsset>();
    RegisterCast<DataAsset>();
    // The built-in types use the overload without a blank, so CreateBlank gives null for them. Any
    // text is accepted here, even empty.
    Register("TextAsset", [](std::string_view, std::string_view text) -> std::unique_ptr<Asset> {
        auto a = std::make_unique<TextAsset>();
        a->text = std::string(text);
        return a;
    });
    // {"sprites": ["Icon_A", …]}; the atlas name is the key's last segment.
    Register("SpriteAtlas", [](std::string_view key, std::string_view text) -> std::unique_ptr<Asset> {
        Json j = ParseDocument(key, text);
        auto a = std::make_unique<SpriteAtlas>();
        // Only text that is not JSON fails. A missing or non-array "sprites" gives an empty atlas,
        // and entries that are not strings are skipped.
        if (j.is_object() && j.contains("sprites") && j["sprites"].is_array()) {
            for (auto& s : j["sprites"]) {
                if (s.is_string()) a->sprites.push_back(s.get<std::string>());
            }
        }
        return a;
    });
    // A template document holding one template; registered under the key.
    Register("GameObject", [](std::string_view key, std::string_view text) -> std::unique_ptr<Asset> {
        Json j = ParseDocument(key, text);
        // Must come before the assignment to "name", since indexing a JSON array or number by a
        // string throws the library's own exception instead of a ContentException.
        if (!j.is_object()) {
            throw ContentException(ContentErrorKind::InvalidBundle,
                                   "template asset '" + std::string(key) + "' is not an object");
        }
        // The key replaces any name in the document, so the registered name and templateName
        // agree: a template called "Cat" in "Prefabs/Cat.json" is registered as
        // "Prefabs/Cat.json".
        j["name"] = std::string(key);
        std::vector<std::string> errors;
        if (!TemplateDocument::Register(j.dump(), key, &errors)) {
            std::string message = "template asset '" + std::string(key) + "' was refused:";
            for (auto& e : errors) message += " " + e + ";";
            throw ContentException(ContentErrorKind::InvalidBundle, message);
        }
        auto a = std::make_unique<TemplateAsset>();
        a->templateName = std::string(key);
        return a;
    });
    // {"scene": "HomeScene"}
    Register("Scene", [](std::string_view key, std::string_view text) -> std::unique_ptr<Asset> {
        Json j = ParseDocument(key, text);
        auto a = std::make_unique<SceneAsset>();
        // A missing, non-text or empty "scene" all leave sceneName empty, so the one check below
        // refuses all three.
        if (j.is_object() && j.contains("scene") && j["scene"].is_string()) a->sceneName = j["scene"];
        if (a->sceneName.empty()) {
            throw ContentException(ContentErrorKind::InvalidBundle,
                                   "scene asset '" + std::string(key) + "' names no scene");
        }
        return a;
    });
}

void AssetTypes::Register(std::string typeName, AssetFactory factory) {
    std::lock_guard lock(mutex_);
    // Drops the blank of an earlier registration, which would otherwise build the old type beside
    // the new factory. It has to run before typeName is moved from.
    blanks_.erase(typeName);
    factories_[std::move(typeName)] = std::move(factory);
}

void AssetTypes::Register(std::string typeName, AssetFactory factory,
                          std::function<std::unique_ptr<Asset>()> blank) {
    std::lock_guard lock(mutex_);
    // Copies the name as its key; only the next line may move it.
    blanks_[typeName] = std::move(blank);
    factories_[std::move(typeName)] = std::move(factory);
}

std::vector<std::string> AssetTypes::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(factories_.size());
    for (const auto& [name, factory] : factories_) names.push_back(name);
    // The map has no defined order, so sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<Asset> AssetTypes::CreateBlank(std::string_view typeName) const {
    std::function<std::unique_ptr<Asset>()> blank;
    {
        std::lock_guard lock(mutex_);
        auto it = blanks_.find(std::string(typeName));
        if (it == blanks_.end() || !it->second) return nullptr;
        // Copied under the lock and called after it is released, so a blank may use the registry
        // itself; the mutex is not recursive.
        blank = it->second;
    }
    return blank();
}

bool AssetTypes::Has(std::string_view typeName) const {
    std::lock_guard lock(mutex_);
    return factories_.count(std::string(typeName)) > 0;
}

// An unknown type is reported as InvalidKey, while exceptions from the factory pass through
// unchanged.
std::unique_ptr<Asset> AssetTypes::Create(std::string_view typeName, std::string_view key,
                                          std::string_view text) const {
    AssetFactory factory;
    {
        std::lock_guard lock(mutex_);
        auto it = factories_.find(std::string(typeName));
        if (it == factories_.end()) {
            throw ContentException(
                ContentErrorKind::InvalidKey,
                "asset '" + std::string(key) + "' has the unknown type '" + std::string(typeName) + "'");
        }
        // The copy lets the factory run unlocked, so slow parsing does not block other threads and
        // a factory may call back into the registry.
        factory = it->second;
    }
    return factory(key, text);
}

// `type` is the typeid of the pointer type T*, not of T. The result is already adjusted to T, so
// the caller must convert it back to exactly T*.
void* AssetTypes::Cast(Asset* asset, std::type_index type) const {
    if (!asset) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = casts_.find(type);
    return it == casts_.end() ? nullptr : it->second(asset);
}

}  // namespace loom::content
