/*
 * Turns textures, package items and picture names into SDL textures, reading and decoding on first
 * use and caching the result. The Of overloads pick a source, find or rebuild a cache entry, and
 * hand it to Decode, which fills its colour or grey slot; render textures go to TargetOf instead.
 * Decode records what it makes in decoded_, and Resized makes copies of those textures alone, so
 * Free must drop a picture's copies together with the picture. Collect is meant to run between
 * uses of the returned pointers, since it destroys textures and copies.
 */
#include "platform/window/Pictures.h"

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/window/Painter.h"

namespace loom::window {
namespace {

// Refuses ".." anywhere in the name, so "a..b" is turned down as well as "../a". Both separators
// are refused whatever the platform, which keeps the result a single path component.
bool SafeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the encoded bytes exactly as stored; text mode may translate line endings
    // on some platforms and spoil a picture.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scale the default readers look for; one client draws at a time.
int& ReadScale() {
    static int scale = 1;
    return scale;
}

// `stem`@2x.png first when double-size pictures are asked for, then `stem`.png.
std::optional<std::string> ReadScaled(const std::filesystem::path& folder, const std::string& stem) {
    if (ReadScale() >= 2)
        if (auto bytes = ReadFile(folder / (stem + "@2x.png"))) return bytes;
    return ReadFile(folder / (stem + ".png"));
}

}  // namespace

Pictures::Pictures(SDL_Renderer* renderer)
    : itemPictures(ReadItemPicture), namedPictures(ReadNamedPicture), renderer_(renderer) {}

// Copies go first, so the Free calls that follow find no copies left to search for. The renderer
// must still exist here, because SDL destroys a renderer's textures along with it.
Pictures::~Pictures() {
    FreeCopies();
    for (auto& [key, entry] : entries_) Free(entry);
    for (auto& [key, entry] : named_) Free(entry);
    for (auto& [key, entry] : paths_) Free(entry);
}

// Erasing from decoded_ tells whether the texture could have copies; render targets are not in the
// set and skip the search. Copies must go with their picture because they are keyed by its
// address, which SDL may give to a later texture that would then match old copies.
void Pictures::Free(Entry& entry) {
    for (SDL_Texture* texture : {entry.color, entry.gray}) {
        if (!texture) continue;
        if (decoded_.erase(texture)) FreeCopiesOf(texture);
        SDL_DestroyTexture(texture);
    }
    entry.color = entry.gray = nullptr;
}

// Covers the same fields as CopyKey's equality, so equal keys hash alike. Multiplying between
// fields makes their order count: a source at 1,2 and one at 2,1 generally land apart.
size_t Pictures::CopyHash::operator()(const CopyKey& k) const {
    size_t h = std::hash<const void*>()(k.picture);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.flip}) h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
}

void Pictures::FreeCopiesOf(SDL_Texture* picture) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->first.picture != picture) {
            ++it;
            continue;
        }
        // Takes back exactly what Resized added for this copy, since the key holds the copy's
        // width and height. A new way of removing copies must do the same or the budget drifts.
        copiedPixels_ -= static_cast<int64_t>(it->first.width) * it->first.height;
        SDL_DestroyTexture(it->second.picture->texture);
        it = copies_.erase(it);
    }
}

void Pictures::FreeCopies() {
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.picture->texture);
    copies_.clear();
    copiedPixels_ = 0;
}

// The returned pointer belongs to copies_ and lasts until the copy is dropped: by a later call
// that passes the budget, by Collect, or by freeing the source picture. Use it at once rather than
// storing it.
const SizedPicture* Pictures::Resized(SDL_Texture* picture, const SDL_Rect& source, int width, int height,
                                      int flip) {
    if (!picture || width <= 0 || height <= 0 || width * height > kLargestCopy || !decoded_.count(picture))
        return nullptr;
    const CopyKey key{picture, source.x, source.y, source.w, source.h, width, height, flip};
    if (auto it = copies_.find(key); it != copies_.end()) {
        // Marks the copy as drawn, which carries it through the next Collect.
        it->second.used = true;
        return it->second.picture.get();
    }
    // The check comes before the new copy is made, so the new one survives the clearing. The
    // budget of 8388608 pixels holds 32 copies of the largest size, 262144 pixels.
    if (copiedPixels_ + static_cast<int64_t>(width) * height > kCopiesBudget) FreeCopies();
    auto sized = std::make_unique<SizedPicture>();
    sized->texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!sized->texture) return nullptr;
    sized->width = width;
    sized->height = height;
    // The picture's own pixels, alpha and all, stretched once into the copy.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    // The picture's blend mode and modulation are state that other drawing relies on. They are
    // saved here, made neutral for the stretch, and put back below together with the render
    // target.
    SDL_BlendMode blend{};
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(picture, &blend);
    SDL_GetTextureColorMod(picture, &r, &g, &b);
    SDL_GetTextureAlphaMod(picture, &a);
    // Without blending, the source's colour and alpha overwrite the new target. Blending would mix
    // them with the target's contents, which start out undefined, and lose the original alpha.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, 255);
    SDL_SetRenderTarget(renderer_, sized->texture);
    const SDL_Rect whole{0, 0, width, height};
    SDL_RenderCopyEx(renderer_, picture, &source, &whole, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    sized->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Reads from the current render target, so it must come before the old target is put back. The
    // row length is width * 4 because ARGB8888 takes four bytes a pixel. If reading fails, pixels
    // is left empty and the texture is still returned.
    if (SDL_RenderReadPixels(renderer_, &whole, SDL_PIXELFORMAT_ARGB8888, sized->pixels.data(), width * 4) ==
        0)
        sized->MakeRuns();
    else
        sized->pixels.clear();
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(picture, blend);
    SDL_SetTextureColorMod(picture, r, g, b);
    SDL_SetTextureAlphaMod(picture, a);
    copiedPixels_ += static_cast<int64_t>(width) * height;
    // Taken before the move below empties the unique_ptr. The SizedPicture itself stays where it
    // is on the heap, even when the map rehashes.
    const SizedPicture* made = sized.get();
    copies_.emplace(key, Copy{std::move(sized), true});
    return made;
}

std::optional<std::string> Pictures::ReadItemPicture(const ui::PackageItem& item) {
    if (!SafeName(item.packageName)) return std::nullopt;
    auto folder = ui::UIPackage::contentRoot() / "ui" / item.packageName;
    std::string file;
    if (item.description.is_object() && item.description.contains("file") &&
        item.description["file"].is_string())
        file = item.description["file"].get<std::string>();
    // An explicit "file" is final: if it cannot be read there is no fall back to the item's name,
    // and no @2x variant is tried.
    if (!file.empty()) {
        if (!SafeName(file)) {
            Log::Error("Pictures: the picture file '" + file + "' of " + item.packageName + "/" + item.name +
                       " leaves its package's folder; drawing a placeholder");
            return std::nullopt;
        }
        return ReadFile(folder / file);
    }
    if (!SafeName(item.name)) return std::nullopt;
    // With no "file", the order is <name>@2x.png at scale 2, then <name>.png, then <name>.jpg.
    if (auto bytes = ReadScaled(folder, item.name)) return bytes;
    return ReadFile(folder / (item.name + ".jpg"));
}

std::optional<std::string> Pictures::ReadNamedPicture(const std::string& name) {
    if (!SafeName(name)) return std::nullopt;
    return ReadScaled(ui::UIPackage::contentRoot() / "art" / "sprites", name);
}

std::optional<std::string> Pictures::ReadPathPicture(const std::string& path) {
    if (!ui::IsContentPicturePath(path)) return std::nullopt;
    const std::filesystem::path full = ui::UIPackage::contentRoot() / path;
    if (ReadScale() >= 2 && full.extension() == ".png")
        if (auto bytes = ReadFile(full.parent_path() / (full.stem().string() + "@2x.png"))) return bytes;
    return ReadFile(full);
}

SDL_Texture* Pictures::PathPicture(const std::string& path, bool gray) {
    // try_emplace adds an entry just the first time, so the disk is read once per path. A miss is
    // remembered too, which keeps the warning and missing_ from repeating at later draws.
    auto [it, added] = paths_.try_emplace(path);
    Entry& entry = it->second;
    if (added) {
        entry.key = path;
        // The readers are static and cannot see scale_, so it is passed through the shared
        // ReadScale. It has to be set right before reading, as another Pictures may have left its
        // own value there.
        ReadScale() = scale_;
        if (auto bytes = ReadPathPicture(path)) {
            entry.bytes = std::make_shared<const std::string>(std::move(*bytes));
        } else {
            entry.failed = true;
            missing_.push_back(path);
            Log::Warning("Pictures: no picture " + path + " in the content; drawing a placeholder");
        }
    }
    return Decode(entry, path, gray);
}

SDL_Texture* Pictures::Named(const std::string& name, bool gray) {
    auto [it, added] = named_.try_emplace(name);
    Entry& entry = it->second;
    if (added) {
        entry.key = name;
        ReadScale() = scale_;
        // namedPictures may be replaced or emptied by the owner; an empty function counts as a
        // miss instead of being called.
        auto bytes = namedPictures ? namedPictures(name) : std::nullopt;
        if (bytes) {
            entry.bytes = std::make_shared<const std::string>(std::move(*bytes));
        } else {
            entry.failed = true;
            missing_.push_back(name);
            Log::Warning("Pictures: no picture named '" + name + "' in the art set; drawing a placeholder");
        }
    }
    return Decode(entry, name, gray);
}

// Returns the cached texture or decodes the entry's bytes into the colour or grey slot. Both slots
// come from the same bytes and are filled independently, so a picture drawn only in colour never
// pays for a grey one. Once failed is set, later calls return null at once without decoding or
// logging again.
SDL_Texture* Pictures::Decode(Entry& entry, const std::string& name, bool gray) {
    if (entry.failed || !entry.bytes) return nullptr;
    SDL_Texture*& slot = gray ? entry.gray : entry.color;
    if (slot) return slot;
    // SDL reads this memory in place without copying, so entry.bytes must stay alive until the
    // load is done. The 1 passed to IMG_Load_RW closes the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(entry.bytes->data(), static_cast<int>(entry.bytes->size()));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    // One fixed 32-bit layout lets the loops below take alpha from the top byte, then red, green
    // and blue.
    SDL_Surface* surface = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (decoded) SDL_FreeSurface(decoded);
    if (!surface) {
        Log::Error("Pictures: cannot decode the picture of '" + name + "' (" + IMG_GetError() +
                   "); drawing a placeholder");
        entry.failed = true;
        return nullptr;
    }
    if (gray) {
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond width
            // * 4.
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                uint32_t p = row[x];
                uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // The weights add up to 256, so the shift by 8 keeps the result within 0 to 255:
                // white stays 255, and pure red gives 255 * 77 >> 8 = 76. Alpha is kept unchanged.
                uint32_t l = (r * 77 + g * 150 + b * 29) >> 8;
                row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
            }
        }
        SDL_UnlockSurface(surface);
    }
    // A single pixel with alpha below 255 ends the scan. The texture is tagged for the Painter
    // only if none is found.
    bool opaque = true;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h && opaque; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(surface);
    slot = SDL_CreateTextureFromSurface(renderer_, surface);
    // Makes the picture eligible for Resized and tells Free to look for its copies.
    if (slot) decoded_.insert(slot);
    if (slot && opaque) SDL_SetTextureUserData(slot, Painter::kOpaque);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (slot)
        SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_BLEND);
    else
        entry.failed = true;
    return slot;
}

SDL_Texture* Pictures::Of(const std::shared_ptr<render::Texture>& texture, bool gray) {
    if (!texture) return nullptr;
    // Render textures are sorted out before bytes or names are considered, so their name never
    // sends them to the picture files.
    if (auto target = std::dynamic_pointer_cast<render::RenderTexture>(texture)) return TargetOf(target);
    if (!texture->encoded() && ui::IsContentPicturePath(texture->name()))
        return PathPicture(texture->name(), gray);
    if (!texture->encoded()) return texture->name().empty() ? nullptr : Named(texture->name(), gray);
    Entry& entry = entries_[texture.get()];
    // Entries are keyed by address, which a new texture may reuse after the old one dies. The weak
    // owner tells them apart: an expired one locks to null and does not match. Changed bytes also
    // rebuild the entry, which clears an earlier failure.
    if (entry.owner.lock() != texture || entry.bytes != texture->encoded()) {
        Free(entry);
        entry = Entry{};
        entry.owner = texture;
        entry.bytes = texture->encoded();
    }
    return Decode(entry, texture->name(), gray);
}

SDL_Texture* Pictures::Of(const std::shared_ptr<ui::Texture>& texture, bool gray) {
    // A wrapped source is resolved as itself, so it shares one entry with direct uses of that
    // render texture.
    if (texture && texture->source) return Of(texture->source, gray);
    if (texture && !texture->encoded && ui::IsContentPicturePath(texture->name))
        return PathPicture(texture->name, gray);
    if (!texture || !texture->encoded) return nullptr;
    Entry& entry = entries_[texture.get()];
    if (entry.owner.lock() != texture || entry.bytes != texture->encoded) {
        Free(entry);
        entry = Entry{};
        entry.owner = texture;
        entry.bytes = texture->encoded;
    }
    return Decode(entry, texture->name, gray);
}

SDL_Texture* Pictures::Of(const ui::PackageItem& item, bool gray) {
    std::string key = item.packageName + "/" + item.name;
    Entry& entry = entries_[&item];
    // The key guards against another item at the same address: package "Main" and item "Icon" give
    // "Main/Icon". It is stored before reading, so an item without a picture is not read again
    // while its key stays the same.
    if (entry.key != key) {
        Free(entry);
        entry = Entry{};
        entry.key = key;
        ReadScale() = scale_;
        auto bytes = itemPictures ? itemPictures(item) : std::nullopt;
        if (bytes) {
            entry.bytes = std::make_shared<const std::string>(std::move(*bytes));
        } else {
            missing_.push_back(key);
            Log::Warning("Pictures: the package item " + key + " has no picture; drawing a placeholder");
        }
    }
    return Decode(entry, key, gray);
}

SDL_Texture* Pictures::TargetOf(const std::shared_ptr<render::RenderTexture>& texture) {
    Entry& entry = entries_[texture.get()];
    // A new size means a new target, and whatever was drawn in the old one is lost with it.
    if (entry.owner.lock() != texture || entry.width != texture->width() ||
        entry.height != texture->height()) {
        Free(entry);
        entry = Entry{};
        entry.owner = texture;
        entry.width = texture->width();
        entry.height = texture->height();
        entry.color = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        texture->width(), texture->height());
        if (entry.color) SDL_SetTextureBlendMode(entry.color, SDL_BLENDMODE_BLEND);
    }
    texture->Create();
    return entry.color;
}

// A copy gets one round of grace: the first Collect after its last use clears the mark, the next
// one frees it. Pictures in named_ and paths_ are not collected and stay until destruction.
void Pictures::Collect() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
            continue;
        }
        copiedPixels_ -= static_cast<int64_t>(it->first.width) * it->first.height;
        SDL_DestroyTexture(it->second.picture->texture);
        it = copies_.erase(it);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Package items have no owner to watch; they stay with their key.
        if (it->second.key.empty() && it->second.owner.expired()) {
            // Entry holds raw texture pointers and has no destructor to release them, so Free must
            // come before erase.
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace loom::window
