#pragma once
// The sixth chapter's script: it only equips the local player with the
// chapter's hero and weapons when the game view opens (on a dedicated
// server, every player once the round has loaded); it listens to the
// quest's messages without acting on them yet.

#include <vector>

#include "campaigns/chapters/CampaignUtilities.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Campaigns {

class Campaign006 final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(Campaign006)

    // Scene data; each may be empty.
    const Quillmoor::CatCharacterSO* _characterSO = nullptr;
    const BaseWeaponSO* _baseWeaponSO = nullptr;
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;

    // The same settings as the scene's document names them; resolved when
    // spawned into the fields above that code left empty.
    loom::AssetRef<Quillmoor::CatCharacterSO> _characterSOReference;
    loom::AssetRef<BaseWeaponSO> _baseWeaponSOReference, _augmentSkillWeaponSOReference;
    static void Reflect(loom::Fields<Campaign006>& f) {
        f.Add("_characterSO", &Campaign006::_characterSOReference)
            .Add("_baseWeaponSO", &Campaign006::_baseWeaponSOReference)
            .Add("_augmentSkillWeaponSO", &Campaign006::_augmentSkillWeaponSOReference);
    }

    void OnMessage(const loom::dialogue::MessageArgs&) override {}

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    std::vector<SubscriptionToken> _tokens;
    ChapterMessageListener _messages;
};

}  // namespace Quillmoor::Campaigns
