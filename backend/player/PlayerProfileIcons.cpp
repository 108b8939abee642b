// The icons of the profile's NFT cats: their pictures are downloaded once per
// change of the number of cat NFTs and made into sprites.

#include <stdexcept>

#include "backend/links/CoreLink.h"
#include "backend/player/PlayerProfile.h"
#include "core/content/FileService.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "platform/engine/Format.h"
#include "platform/engine/Wait.h"
#include "platform/render/Image.h"

namespace Quillmoor {

// An entry that is absent and an entry holding a null sprite both count as no icon. LoadIcon
// stores a sprite only once its picture has arrived and been decoded, so an index can miss here
// while its download is still running.
PlayerProfile::Image PlayerProfile::GetNFTTextureByIndex(int32_t index) const {
    auto it = icons_->spriteByNFTIndex.find(index);
    if (it == icons_->spriteByNFTIndex.end() || !it->second) {
        BackendLink::Log(
            BackendLink::LogLevel::Error,
            loom::Format("PlayerProfile.GetNFTTextureByIndex: index {0} does not exist!", index));
        return nullptr;
    }
    return it->second;
}

// LoadIcon records the address before it downloads, so this can answer for an index whose sprite
// is still missing.
Nullable<std::string> PlayerProfile::GetNFTTextureUrlByIndex(int32_t index) const {
    auto it = icons_->textureUrlByNFTIndex.find(index);
    if (it == icons_->textureUrlByNFTIndex.end()) {
        BackendLink::Log(
            BackendLink::LogLevel::Error,
            loom::Format("PlayerProfile.GetNFTTextureUrlByIndex: index {0} does not exist!", index));
        return std::nullopt;
    }
    return it->second;
}

loom::Task<void> PlayerProfile::SaveIconTextures(const APIProfile&) {
    totalNfts_ = static_cast<int32_t>(catNFTs_.size());
    // Sprites are counted, not addresses. With 5 cats and one failed download the map holds 4
    // entries, 4 differs from 5, and the next call loads all five again.
    const bool loaded = icons_->spriteByNFTIndex.size() == static_cast<size_t>(totalNfts_);
    if (!loaded && totalNfts_ != 0) {
        // A new set replaces the old one instead of being cleared in place. Downloads still
        // running from an earlier call share the old set and write there, so a late sprite can't
        // land among the new icons.
        icons_ = std::make_shared<Icons>();
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         loom::Format("Total icon textures to load: {0}", totalNfts_));
        std::vector<loom::Task<void>> loads;
        // Each load gets its own copy of the list, so replacing catNFTs_ during the downloads
        // can't pull a record from under them.
        for (int32_t i = 0; i < totalNfts_; ++i) loads.push_back(LoadIcon(icons_, i, catNFTs_));
        auto all = loom::WhenAll(std::move(loads));
        co_await all;
        loom::WaitForFrames frame(1);
        co_await frame;
    }
    // Nothing of this object is used after the loads: the profile may have
    // been replaced meanwhile.
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(MessageHubEvents::GameProfileFetchSuccessEvent{});
}

// Binds the download to the icon set held at the time of the call; a later SaveIconTextures may
// swap icons_ without affecting it.
loom::Task<void> PlayerProfile::GetIconTexture2DFromURL(int32_t index, std::vector<APINFT> nfts) {
    return LoadIcon(icons_, index, std::move(nfts));
}

// Static, with parameters taken by value: the coroutine keeps the icon set and the list alive
// across its suspensions and never touches the profile object.
loom::Task<void> PlayerProfile::LoadIcon(std::shared_ptr<Icons> icons, int32_t index,
                                         std::vector<APINFT> nfts) {
    loom::WaitForFrames first(1);
    co_await first;
    BackendLink::Log(BackendLink::LogLevel::Verbose, loom::Format("Fetching icon texture {0}...", index + 1));
    std::string failure;
    try {
        if (index < 0 || index >= static_cast<int32_t>(nfts.size()))
            throw std::out_of_range(loom::Format("no NFT at index {0}", index));
        const APINFT& nft = nfts[index];
        // Each optional level is tested before the next one is read, so a record without details,
        // metadata or image ends as a logged failure.
        if (!nft.details || !nft.details->metadata || !nft.details->metadata->image)
            throw std::invalid_argument(loom::Format("the NFT at index {0} has no picture address", index));
        // The address comes from the backend: it may only name a picture on
        // the network, fetched over verified HTTPS, never a local file.
        const std::string url = *nft.details->metadata->image + "?s=256";
        if (url.rfind("https://", 0) != 0)
            throw std::invalid_argument(
                loom::Format("the picture address of the NFT at index {0} is not HTTPS", index));
        icons->textureUrlByNFTIndex[index] = url;
        auto downloading = DownloadHelper::GetRemoteTexture(url);
        std::optional<std::string> picture = co_await downloading;
        // No picture, or one that can't be decoded, raises nothing here: the index simply gets no
        // sprite, though its address stays recorded.
        if (picture) {
            auto texture = loom::render::LoadImage(url, *picture);
            if (texture) {
                // The sprite covers the whole texture; a 200 by 100 picture gives the rectangle 0,
                // 0, 200, 100.
                icons->spriteByNFTIndex[index] =
                    loom::render::Sprite::Create(texture,
                                                 loom::Rect(0, 0, static_cast<float>(texture->width()),
                                                            static_cast<float>(texture->height())),
                                                 loom::Vector2(0, 0));
            }
        }
        loom::WaitForFrames last(1);
        co_await last;
        BackendLink::Log(BackendLink::LogLevel::Verbose, loom::Format("Fetched icon texture {0}", index + 1));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The failure ends here as a log line, so one bad picture doesn't make the WhenAll in
    // SaveIconTextures fail for the others.
    if (!failure.empty()) {
        BackendLink::Log(BackendLink::LogLevel::Error, "PlayerProfile.GetIconTexture2DFromURL: " + failure);
    }
}

}  // namespace Quillmoor
