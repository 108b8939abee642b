/*
 * Fills the hub avatar's networked values from the local account before the spawn, and turns them
 * back into plain data once the object is live. OnBeforeSpawn and SetupTraitData write through the
 * setters; Spawned then copies the companion's codes, publishes the spawn event and starts the
 * icon download. A later change of the address starts the download again through the callback set
 * in the constructor. The download is a coroutine that can outlast the object, so it shares the
 * _alive flag with the destructor.
 */
#include "social/hub/SocialHubPlayer.h"

#include "agents/records/PlayerUtilities.h"
#include "backend/player/UserRuntimeData.h"
#include "core/content/FileService.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/render/Image.h"

namespace Quillmoor {

namespace {
using Text8 = loom::net::NetworkString<8>;

std::string OrDefault(const Text8& text, const char* fallback) {
    return text.IsEmpty() ? std::string(fallback) : text.Value();
}
}  // namespace

SocialHubPlayer::SocialHubPlayer() {
    _imageUrl.OnChanged([this](const Text64&, const Text64&) { DownloadPlayerIcon(); });
}

void SocialHubPlayer::SetNames(const std::string& username, const std::string& name) {
    _username = Text32(username);
    _name = Text32(name);
}

void SocialHubPlayer::SetCatTraits(const Quillmoor::PlayerMirelDisplayData& d) {
    CatTraitData t;
    t.HH = Text8(d.HH);
    t.HA = Text8(d.HA);
    t.NE = Text8(d.NE);
    t.CLF = Text8(d.CLF);
    t.FA = Text8(d.FA);
    t.E = Text8(d.E);
    t.M = Text8(d.M);
    t.W = Text8(d.W);
    t.B = Text8(d.B);
    t.T = Text8(d.T);
    t.IB = Text8(d.IB);
    // Assigned once as a whole struct, so the networked value goes from the old look to the new
    // one without a half-filled step.
    _catTraitData = t;
}

void SocialHubPlayer::SetBean(const Quillmoor::PlayerSableBeanDisplayData& d, int32_t level) {
    BeanData b;
    b.B = Text8(d.B);
    b.H = Text8(d.H);
    b.IB = Text8(d.IB);
    b.T = Text8(d.T);
    b.F = Text8(d.F);
    b.Level = level;
    _beanData = b;
}

void SocialHubPlayer::OnBeforeSpawn() {
    UserRuntimeData* runtime = UserRuntimeData::Instance.get();
    if (!runtime) return;
    PlayerProfile& profile = runtime->playerProfile;
    // Without a profile the names stay as they were; a profile that lacks one of them writes an
    // empty string for it.
    if (const auto& p = profile.Profile()) SetNames(p->username.value_or(""), p->display_name.value_or(""));
    SetPlayerState(PlayerStateNetworkData::Create(runtime->playerStateData.PlayerState(),
                                                  profile.CurrentCatCharacter()));
    if (profile.HasCatNFT()) {
        const APINFT* nft = profile.CurrentCatNFT();
        // The two arms differ in type, so the result is a temporary copy, which the const
        // reference keeps alive to the end of the block. No NFT or no details gives nullopt, and
        // the address becomes empty.
        const auto& metadata = nft && nft->details ? nft->details->metadata : std::nullopt;
        SetImageUrl(metadata ? metadata->image.value_or("") : std::string());
        SetupTraitData();
    }
}

// The cat and the companion are handled apart: a cat without details still lets the companion be
// written. OnBeforeSpawn calls this only for a profile with a cat NFT.
void SocialHubPlayer::SetupTraitData() {
    UserRuntimeData* runtime = UserRuntimeData::Instance.get();
    if (!runtime) return;
    PlayerProfile& profile = runtime->playerProfile;
    if (const APINFT* nft = profile.CurrentCatNFT(); nft && nft->details)
        SetCatTraits(PlayerUtilities::AttributesToPlayerMirelDisplayData(*nft->details));
    if (!profile.HasBeanNFT()) return;
    const APINFT* bean = runtime->EquippedSableBeanNFT();
    if (!bean || !bean->details) return;
    // A companion without experience data gets the level for 0.
    SetBean(PlayerUtilities::AttributesToPlayerSableBeanDisplayData(*bean->details),
            Networking::SableBeanLevelFor(bean->details->exp.value_or(0)));
}

void SocialHubPlayer::Spawned() {
    const BeanData bean = _beanData.Get();
    // An empty B stands for "no companion": the optional then stays unset. The copy is made before
    // the event below, so its subscribers can already read it.
    if (!bean.B.IsEmpty()) {
        Quillmoor::PlayerSableBeanDisplayData d;
        d.B = bean.B.Value();
        d.H = bean.H.Value();
        d.IB = bean.IB.Value();
        d.T = bean.T.Value();
        d.F = bean.F.Value();
        playerSableBeanDisplayData = d;
    }
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(SocialHubPlayerSpawnedEvent{object()});
    loom::GameObject::DontDestroyOnLoad(gameObject());
    // A value set before the spawn, or arriving with it, raises no change.
    DownloadPlayerIcon();
}

Quillmoor::PlayerMirelDisplayData SocialHubPlayer::PlayerMirelDisplayData() const {
    const CatTraitData t = _catTraitData.Get();
    Quillmoor::PlayerMirelDisplayData d;
    d.HH = t.HH.Value();
    d.HA = t.HA.Value();
    d.NE = t.NE.Value();
    d.CLF = t.CLF.Value();
    d.FA = t.FA.Value();
    d.IB = t.IB.Value();
    d.E = OrDefault(t.E, "E0");
    d.M = OrDefault(t.M, "M0");
    d.W = OrDefault(t.W, "W0");
    d.B = OrDefault(t.B, "B0");
    d.T = OrDefault(t.T, "T0");
    return d;
}

void SocialHubPlayer::DownloadPlayerIcon() {
    // Leaves early calls to Spawned, which calls again once the object is live.
    if (!IsSpawned()) return;
    const std::string url = ImageUrl();
    if (url.empty()) return;
    // The address comes from another peer: only verified HTTPS on a listed host.
    if (!Networking::RoomPlayer::IsTrustedIconUrl(url)) {
        loom::Log::Warning("Failed to download texture. Reason: the icon is not on a trusted HTTPS host: " +
                           url);
        return;
    }
    // Everything the coroutine needs is a parameter, because parameters are copied into its frame.
    // Captures would live in the temporary lambda, which is gone after this statement, while the
    // coroutine still waits.
    [](SocialHubPlayer* self, std::shared_ptr<bool> alive, std::string url) -> loom::Task<void> {
        co_await loom::NextFrame();
        if (!*alive) co_return;
        auto fetching = DownloadHelper::GetRemoteTexture(url);
        std::optional<std::string> bytes = co_await fetching;
        // The object may have been destroyed during the fetch, so the flag is read again before
        // self is used; no wait lies between here and that use.
        if (!*alive || !bytes) co_return;
        // The limit is 2 × 1,048,576 = 2,097,152 bytes: a picture of exactly that size passes, one
        // byte more is dropped before decoding.
        if (bytes->size() > kMaxIconBytes) {
            loom::Log::Warning("Failed to download texture. Reason: the icon is larger than the limit: " +
                               url);
            co_return;
        }
        if (auto texture = loom::render::LoadImage("PlayerIcon", *bytes)) {
            self->_playerIcon = std::move(texture);
        } else {
            loom::Log::Warning("Failed to download texture. Reason: not a picture: " + url);
        }
        co_await loom::NextFrame();
    }(this, _alive, url);
}

}  // namespace Quillmoor
