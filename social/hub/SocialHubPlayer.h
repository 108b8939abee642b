#pragma once
// The networked identity of one player's avatar in the social hub: names, the
// icon's address, the player's state record, the cat hero's appearance codes
// and the companion's codes and level. Every peer that holds the object reads
// them; the hub files the object by its input authority as it goes live, and
// the player agent of a hub avatar takes its names and record from it. The
// object outlives scene loads once spawned.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/records/PlayerSableBeanDisplayData.h"
#include "agents/records/PlayerStateNetworkData.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "core/net/SocialHubPlayers.h"
#include "net/RoomPlayer.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Networked.h"

namespace loom::render {
class Texture2D;
}

namespace Quillmoor {

class SocialHubPlayer final : public loom::net::NetworkBehaviour, public ISocialHubPlayer {
public:
    LOOM_COMPONENT(SocialHubPlayer)
    using Text32 = loom::net::NetworkString<32>;
    using Text64 = loom::net::NetworkString<64>;
    using CatTraitData = Networking::CatTraitData;
    using BeanData = Networking::BeanData;

    // The largest icon picture taken from another player's address.
    static constexpr size_t kMaxIconBytes = 2u << 20;

    SocialHubPlayer();

    // On the spawning peer, before the object goes live: the local player's
    // names, state record, and, with a cat NFT, its icon address and looks.
    void OnBeforeSpawn();
    void SetupTraitData();

    void Spawned() override;

    // ISocialHubPlayer.
    std::string Username() const override { return _username.Get().Value(); }
    std::string DisplayName() const override { return _name.Get().Value(); }

    std::string ImageUrl() const { return _imageUrl.Get().Value(); }
    PlayerStateNetworkData PlayerState() const { return _playerStateNetworkData.Get(); }
    CatTraitData CatTraits() const { return _catTraitData.Get(); }
    BeanData Bean() const { return _beanData.Get(); }

    // The cat's look: empty eyes, mouth, wings, body and tail take the default
    // codes "E0", "M0", "W0", "B0", "T0"; the other empty parts stay empty.
    Quillmoor::PlayerMirelDisplayData PlayerMirelDisplayData() const;
    const std::optional<Quillmoor::PlayerSableBeanDisplayData>& PlayerSableBeanDisplayData() const {
        return playerSableBeanDisplayData;
    }
    int32_t SableBeanLevel() const { return _beanData.Get().Level; }
    // The downloaded icon; none until a trusted address has been fetched.
    const std::shared_ptr<loom::render::Texture2D>& PlayerIcon() const { return _playerIcon; }

    // Writers for the spawning peer (the before-spawn callback) and tests.
    void SetNames(const std::string& username, const std::string& name);
    void SetImageUrl(const std::string& url) { _imageUrl = Text64(url); }
    void SetPlayerState(const PlayerStateNetworkData& state) { _playerStateNetworkData = state; }
    void SetCatTraits(const Quillmoor::PlayerMirelDisplayData& look);
    void SetBean(const Quillmoor::PlayerSableBeanDisplayData& bean, int32_t level);

private:
    void DownloadPlayerIcon();

    loom::net::Networked<Text32> _username{this, "Username"};
    loom::net::Networked<Text32> _name{this, "Name"};
    loom::net::Networked<Text64> _imageUrl{this, "ImageUrl"};
    loom::net::Networked<Quillmoor::PlayerStateNetworkData> _playerStateNetworkData{this,
                                                                                    "PlayerStateNetworkData"};
    loom::net::Networked<CatTraitData> _catTraitData{this, "_catTraitData"};
    loom::net::Networked<BeanData> _beanData{this, "_beanData"};

    std::optional<Quillmoor::PlayerSableBeanDisplayData> playerSableBeanDisplayData;
    std::shared_ptr<loom::render::Texture2D> _playerIcon;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~SocialHubPlayer() override { *_alive = false; }
};

}  // namespace Quillmoor
