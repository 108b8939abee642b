/*
 * Equips players from the chapter's resolved hero and weapon fields when hub events arrive.
 * Spawned fills those fields first, then registers for messages and subscribes to the hub;
 * Despawned undoes both. Each callback builds its loadout from the fields when it runs, not when
 * it is subscribed.
 */
#include "campaigns/chapters/Campaign006.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"

namespace Quillmoor::Campaigns {

void Campaign006::Spawned() {
    ChapterFrame::Resolve(_characterSO, _characterSOReference);
    ChapterFrame::Resolve(_baseWeaponSO, _baseWeaponSOReference);
    ChapterFrame::Resolve(_augmentSkillWeaponSO, _augmentSkillWeaponSOReference);
    _messages.Register(this,
                       {{"Tutorial", nullptr}, {"Common", nullptr}, {"EnterZone", "TutorialDestination"}});
    auto* hub = MessageHubSingleton::Instance();
    // Without a hub nobody is equipped, but the message registration above stands until Despawned
    // releases it.
    if (!hub) return;
    _tokens.push_back(hub->Subscribe<GameViewCreatedEvent>([this] {
        ChapterFrame::EquipLocalPlayer({_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, nullptr});
    }));
    // A dedicated server has no game view: it equips every player's cat as
    // it comes and once more when the round has loaded.
    ChapterFrame::EquipPlayersWithoutLocalPlayerFromTheirSpawn(_tokens, [this] {
        return ChapterLoadout{_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, nullptr};
    });
    _tokens.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
        [] { Logger::LogError("Did not implement OnGameCompleteEvent for Campaign006!"); }));
}

void Campaign006::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // The equip callbacks capture this, so they must be unsubscribed before the chapter goes away.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokens);
    _tokens.clear();
    _messages.Release(this);
}

}  // namespace Quillmoor::Campaigns
