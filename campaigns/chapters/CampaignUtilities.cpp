/*
 * Gives the chapter scripts their shared services: time formatting and tick arithmetic, access to
 * players, equipping, enemy spawning, effects, configuration checks and message registration.
 * Equipping ends in EquipChapterLoadout, reached through EquipLocalPlayer for a peer's own cat and
 * through the EquipPlayersWithoutLocalPlayer functions on a peer that has none. Helpers that need
 * the player manager, hub, spawner or message system check for it first and return early without
 * it. RegisterCampaignChapterTypes makes the component types known to the registry.
 */
#include "campaigns/chapters/CampaignUtilities.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/IPlayerAgent.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/CharacterData.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "campaigns/bosses/BossRoomPieces.h"
#include "campaigns/chapters/Campaign001.h"
#include "campaigns/chapters/Campaign002.h"
#include "campaigns/chapters/Campaign003.h"
#include "campaigns/chapters/Campaign004.h"
#include "campaigns/chapters/Campaign005.h"
#include "campaigns/chapters/Campaign005TeleportPortal.h"
#include "campaigns/chapters/Campaign006.h"
#include "campaigns/portals/CaveEntrance.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/zones/CampaignServices.h"
#include "campaigns/zones/CountdownDisplays.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"
#include "campaigns/zones/PlayerZone.h"
#include "campaigns/zones/TeleportZone.h"
#include "campaigns/zones/ZoneCountdown.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/services/ObjectPool.h"
#include "core/util/CommonUtilities.h"
#include "enemies/components/EnemySpawnRequest.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Campaigns {

namespace {
// The number format "00": two digits at least, the sign in front.
std::string TwoDigits(int32_t value) {
    // The width is a minimum, not a limit: 7 gives "07", 123 stays "123" and -5 gives "-05".
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value < 0 ? -value : value);
    return value < 0 ? "-" + std::string(text) : std::string(text);
}
}  // namespace

// Minutes are not folded into hours: 125 seconds give "02:05" and 3600 give "60:00".
std::string CampaignUtilities::ModifiedFromSecondToMinutes(int32_t totalTime) {
    return TwoDigits(totalTime / 60) + ":" + TwoDigits(totalTime % 60);
}

// Draws each character independently, so characters can repeat. A length of zero or less gives an
// empty string.
std::string CampaignUtilities::GenerateRandomSeedString(int32_t length) {
    if (length <= 0) return {};
    // The clock reading is mixed with a random_device value, so the seed does not rest on either
    // source alone.
    std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        std::random_device{}());
    // Both bounds are inclusive, hence size() - 1 as the last valid index.
    std::uniform_int_distribution<size_t> pick(0, kSeedAlphabet.size() - 1);
    std::string text;
    text.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) text += kSeedAlphabet[pick(random)];
    return text;
}

// Rounds a partial tick up and adds one more, so the span is not cut short. From tick 100 at 30
// ticks per second, 1.5 seconds end at 100 + 1 + 45 = 146, and 0.51 seconds (15.3 ticks) at 100 +
// 1 + 16 = 117. Widening to double keeps the float's own rounding error: 0.1f is slightly above
// 0.1, so at 30 ticks per second it counts as 4 ticks, not 3.
int32_t ChapterTicks::EndTick(int32_t tick, float seconds, int32_t tickRate) {
    return tick + 1 + static_cast<int32_t>(std::ceil(static_cast<double>(seconds) * tickRate));
}

// Rounds to the nearest tick, unlike EndTick, then adds one, so zero seconds still give an
// interval of 1. In the default rounding mode halves go to the even number: at 10 ticks per
// second, 0.25 seconds (2.5) give 2 + 1 = 3 and 0.75 seconds (7.5) give 8 + 1 = 9.
int32_t ChapterTicks::SpawnInterval(float seconds, int32_t tickRate) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(seconds) * tickRate)) + 1;
}

loom::dialogue::MessageSystem* ChapterFrame::Messages() {
    return QuestMessages();
}

// Null both when there is no player manager and when the manager has no local player, so callers
// have to check the result.
Agents::Agent* ChapterFrame::LocalPlayer() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    return Agents::PlayerManager::Instance()->LocalPlayer.Get();
}

// Prefers the local player and falls back to the manager's DedicatedServerPlayer object, so a peer
// without a cat can still have a position to send from. Null when neither exists.
loom::Transform* ChapterFrame::LocalPlayerTransform() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    auto* manager = Agents::PlayerManager::Instance();
    if (Agents::Agent* agent = manager->LocalPlayer.Get()) return agent->transform();
    if (loom::GameObject* standIn = manager->DedicatedServerPlayer.Get()) return standIn->transform();
    return nullptr;
}

// The message is dropped when there is no message system. The sender is built from
// LocalPlayerTransform, which may be null here.
void ChapterFrame::SendCommon(std::string_view parameter) {
    loom::dialogue::MessageSystem* messages = Messages();
    if (!messages) return;
    messages->Send(loom::dialogue::MessageSender(LocalPlayerTransform()), "Common", std::string(parameter));
}

namespace {
// Declared ahead because the equip functions below call it before its definition. Unnamed
// namespace blocks in one source file are the same namespace, so the later definition matches this
// declaration.
void EquipChapterLoadout(Agents::PlayerAgent* player, const ChapterLoadout& loadout);
}  // namespace

void ChapterFrame::EquipLocalPlayer(const ChapterLoadout& loadout) {
    // A dynamic_cast of null yields null, so the one check below covers both a missing local
    // player and an agent of another type.
    auto* player = dynamic_cast<Agents::PlayerAgent*>(LocalPlayer());
    if (!player) {
        Logger::LogWarning("Campaign chapter: no local player to equip.");
        return;
    }
    EquipChapterLoadout(player, loadout);
}

namespace {
// A device equips its own cat when its game view opens; only a peer that
// holds the round without a cat of its own (a dedicated server) equips the
// others', so that what their weapons and stats do is decided once. Its
// player manager, or null elsewhere.
Agents::PlayerManager* ManagerOfAPeerWithoutACat() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::PlayerManager* manager = Agents::PlayerManager::Instance();
    // Authority is asked only of a manager that has spawned; the short-circuit order keeps it that
    // way.
    if (manager->LocalPlayer.Get() || !manager->IsSpawned() || !manager->HasStateAuthority()) return nullptr;
    return manager;
}
}  // namespace

// Returns how many players were handed the loadout, and 0 on a peer that has its own cat or lacks
// authority. Agents that are not a PlayerAgent are skipped and not counted.
int ChapterFrame::EquipPlayersWithoutLocalPlayer(const ChapterLoadout& loadout) {
    Agents::PlayerManager* manager = ManagerOfAPeerWithoutACat();
    if (!manager) return 0;
    int equipped = 0;
    for (Agents::Agent* agent : manager->GetPlayers())
        if (auto* player = dynamic_cast<Agents::PlayerAgent*>(agent)) {
            EquipChapterLoadout(player, loadout);
            ++equipped;
        }
    return equipped;
}

// Takes a function instead of a finished loadout, so the assets are read anew at each event. The
// subscriptions are appended to the caller's tokens, and the caller must unsubscribe them before
// anything the function captures is destroyed. A player can be equipped more than once, at its
// spawn and again after loading, so applying a loadout has to tolerate repetition.
void ChapterFrame::EquipPlayersWithoutLocalPlayerFromTheirSpawn(std::vector<SubscriptionToken>& tokens,
                                                                std::function<ChapterLoadout()> loadout) {
    auto* hub = MessageHubSingleton::Instance();
    // An empty function would throw when called, so it is refused here, before anything is
    // subscribed.
    if (!hub || !loadout) return;
    tokens.push_back(hub->Subscribe<MessageHubEvents::PlayerAgentSpawnedEvent>(
        [loadout](const MessageHubEvents::PlayerAgentSpawnedEvent& e) {
            auto* player = e.Player ? e.Player->GetComponent<Agents::PlayerAgent>() : nullptr;
            // The peer's role is checked at each event, not at subscription, because the manager
            // may spawn or gain a local player in between.
            if (player && ManagerOfAPeerWithoutACat()) EquipChapterLoadout(player, loadout());
        }));
    tokens.push_back(hub->Subscribe<MessageHubEvents::GameManagerCompletedLoadingEvent>(
        [loadout] { EquipPlayersWithoutLocalPlayer(loadout()); }));
    // The cats already there when the chapter comes.
    EquipPlayersWithoutLocalPlayer(loadout());
}

// A peer with its own cat answers for that cat alone, a spawned authority without one answers for
// all players, and any other peer gets an empty list.
std::vector<Agents::Agent*> ChapterFrame::PlayersConcerned() {
    if (!Agents::PlayerManager::HasInstance()) return {};
    Agents::PlayerManager* manager = Agents::PlayerManager::Instance();
    if (Agents::Agent* local = manager->LocalPlayer.Get()) return {local};
    if (!manager->IsSpawned() || !manager->HasStateAuthority()) return {};
    return manager->GetPlayers();
}

// Adds or removes the buff on the players PlayersConcerned picks for this peer. A null buff does
// nothing, and players without a buff controller are passed over.
void ChapterFrame::SetBuffOnPlayersConcerned(const BuffData* buff, bool on) {
    if (!buff) return;
    for (Agents::Agent* player : PlayersConcerned())
        if (auto* buffs = player ? player->CharacterBuffController() : nullptr) {
            if (on)
                buffs->Network_TryAddBuff(*buff);
            else
                buffs->Network_TryRemoveBuff(*buff);
        }
}

namespace {
// Each null entry in the loadout leaves that part of the player untouched, so a chapter can change
// only the weapons or only the hero.
void EquipChapterLoadout(Agents::PlayerAgent* player, const ChapterLoadout& loadout) {
    if (loadout.hero) {
        player->InitCatCharacterStatAndSkill(loadout.hero);
        // The look is an optional hook; when it is unset the hero's stats and skill are still
        // applied.
        if (const auto& look = ChapterFrame::applyCatLook.Get()) look(*player, *loadout.hero);
    }
    if (Agents::IAgentWeaponController* weapons = player->WeaponController()) {
        // The weapon is set first and only then made default and active, since the second call
        // names no weapon. The ID is narrowed to 16 bits, so it has to fit in 0 to 65535.
        if (loadout.primaryWeapon) {
            weapons->Network_SetNewPrimaryWeaponAndMainSkill(
                static_cast<uint16_t>(loadout.primaryWeapon->baseWeaponID), 0);
            weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
        }
        if (loadout.augmentSkillWeapon)
            weapons->Network_SetNewAugmentSkillWeaponAndAugmentSkill(
                static_cast<uint16_t>(loadout.augmentSkillWeapon->baseWeaponID), 0);
    }
    // Comes after the hero's initialisation, so nothing later in this function can replace the
    // skill the chapter chose.
    if (loadout.characterSkill)
        if (Agents::IAgentSkillController* skills = player->SkillController())
            skills->Network_SetSkill(ESkillType::PrimaryCharacterSkill, loadout.characterSkill->gearSkillID);
}
}  // namespace

// Spawns one enemy, and only on the peer whose spawner has state authority. Elsewhere, or without
// a template, the result is null, so callers must be ready for that.
Agents::CharacterAgent* ChapterFrame::SpawnEnemy(const EnemySpawn& spawn) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !spawner->HasStateAuthority() || !spawn.characterTemplate) return nullptr;
    // The request only carries the chapter's choices to the shared
    // before-spawn step; the spawner is handed the agent spawn data.
    auto request = std::make_shared<Agents::SpawnEnemyData>(spawn.characterTemplate);
    request->WithSpawnAmount(1).WithAutoPursuit(spawn.autoPursuit);
    // Optional callbacks are passed on only when set, which leaves the request's own defaults in
    // place otherwise.
    if (spawn.onDead) request->WithOnEnemyDeadCallback(spawn.onDead);
    if (spawn.targetAgents) request->WithTargetAgents(spawn.targetAgents);
    if (spawn.beforeActivation) request->WithOnBeforeSpawned(spawn.beforeActivation);
    auto data = Enemies::EnemyGeneratorUtilities::CreateAgentSpawnData(request, spawn.position);
    // Depth is written last, over whatever CreateAgentSpawnData put there, so spawn.z decides it.
    data->SpawnPosition.z = spawn.z;
    if (spawn.onDespawned) data->WithServerOnDespawned(spawn.onDespawned);
    const loom::net::NetworkObject* object = spawn.characterTemplate->object();
    // The network object's template name is preferred; the game object's name serves when there is
    // no network object or its template name is empty.
    const std::string name = object && !object->templateName().empty()
                                 ? object->templateName()
                                 : spawn.characterTemplate->gameObject()->name();
    return spawner->SpawnCharacter(name, data);
}

// Picks a route and then its direction. With three routes, draws of 2 and 1 give the third route
// run from its end to its start. A successful call takes two numbers from random and an empty
// table takes none, so adding or reordering draws shifts the results of a seeded generator. On
// false, start and end are left as they were.
bool ChapterFrame::DrawRoute(SubtractiveRandom& random, const RouteTable& routes, loom::Vector2& start,
                             loom::Vector2& end) {
    if (routes.empty()) return false;
    // The upper bound has to be exclusive, as the result is used directly as an index.
    const auto& route = routes[static_cast<size_t>(random.Next(0, static_cast<int32_t>(routes.size())))];
    start = route.first;
    end = route.second;
    if (random.Next(0, 2) == 1) std::swap(start, end);
    return true;
}

// Triggers the cat's animators and then the optional weapon hook. The two are independent: a
// player without a cat display still has its weapons faded.
void ChapterFrame::FadeLocalCat(bool fadeIn) {
    Agents::Agent* player = LocalPlayer();
    if (!player) return;
    if (auto* cat = dynamic_cast<Agents::IPlayerAgent*>(player))
        if (Agents::ICatDisplay* display = cat->CatDisplay())
            display->Local_SetAllAnimatorTrigger(fadeIn ? "FadeIn" : "FadeOut");
    if (fadeWeaponDisplay.Get()) fadeWeaponDisplay.Get()(*player, fadeIn);
}

// Returns the particle duration, and 0 when there is no pool, no object to be had or no particle
// system. A result of 0 therefore does not tell whether something was shown. The effect is not
// handed back to the pool here.
float ChapterFrame::ShowPooledEffect(Common::ObjectPool* pool, loom::Vector3 at) {
    loom::GameObject* effect = pool ? pool->GetObjectFromPool(nullptr) : nullptr;
    if (!effect) return 0.0f;
    // Placed before it is activated, so it does not show at the position of its previous use.
    effect->transform()->SetPosition(at);
    effect->SetActive(true);
    const auto* particles = effect->GetComponent<loom::render::ParticleSystem>();
    return particles ? particles->Duration() : 0.0f;
}

// Falls back to the player's own position when it has no prop display, and to a default vector
// when there is no local player.
loom::Vector3 ChapterFrame::LocalPlayerPropDisplayPosition() {
    Agents::Agent* player = LocalPlayer();
    if (!player) return {};
    loom::Transform* display = player->PropDisplay();
    return display ? display->position() : player->transform()->position();
}

void ChapterFrame::ResolveRoutes(RouteTable& routes, const std::vector<ChapterRoute>& document) {
    // Routes already set by code win over the document's; the two lists are not merged.
    if (!routes.empty()) return;
    for (const ChapterRoute& route : document) routes.emplace_back(route.Start, route.End);
}

// Fills an empty field with an inactive object created from the reference's key and the owner,
// carrying a CharacterAgent. A field that is already set is kept, so calling this twice creates no
// second object.
void ChapterFrame::Resolve(Agents::CharacterAgent*& field, loom::GameObject& owner,
                           const loom::TemplateRef& reference) {
    if (field || reference.empty()) return;
    loom::GameObject* standIn = loom::GameObject::Create(reference.key, &owner);
    standIn->SetActive(false);
    field = standIn->AddComponent<Agents::CharacterAgent>();
}

// Returns one line for each asset missing from the AgentDataManager's local lists, and an empty
// list when all are found. Each failure is also raised as an assertion without the path prefix.
std::vector<std::string> ChapterFrame::CheckConfiguration(const loom::GameObject* context,
                                                          const ChapterLoadout& loadout) {
    std::vector<std::string> failures;
    const std::string path = CommonUtilities::GetParentGameObjectNameRecursively(context);
    auto fail = [&](const std::string& line) {
        CommonUtilities::AssertIsTrue(context, false, line);
        failures.push_back(path + ": " + line);
    };
    AgentDataManager* manager = AgentDataManager::Instance();
    // Without the manager no list can be searched, so this one failure ends the check.
    if (!manager) {
        CommonUtilities::AssertIsNotNull(context, manager, "AgentDataManager");
        failures.push_back(path + ": AgentDataManager is null!");
        return failures;
    }
    // Compares addresses, not names: a second copy of an asset with the same name counts as
    // missing. Taking a void pointer lets one lambda serve the hero, skill and weapon lists.
    auto contains = [](const auto& list, const void* item) {
        for (const auto* entry : list)
            if (entry == item) return true;
        return false;
    };
    if (loadout.hero) {
        if (!contains(manager->LocalCatCharacterSOList(), loadout.hero))
            fail("AgentDataManager does not contain " + loadout.hero->assetName + " in local list!");
        // The skill looked up is the one in the hero's own character data, not
        // loadout.characterSkill. A hero without character data or without a skill passes.
        const GearSkillSO* skill = nullptr;
        if (const Agents::CharacterData* data = loadout.hero->CharacterData()) {
            Agents::CharacterSkillData* skillData = nullptr;
            if (data->TryGetDataComponent(skillData) && skillData) skill = skillData->CharacterSkillSO.Get();
        }
        if (skill && !contains(manager->LocalGearSkillSOList(), skill))
            fail("AgentDataManager does not contain character skill " + skill->assetName + " in local list!");
    }
    for (const BaseWeaponSO* weapon : {loadout.primaryWeapon, loadout.augmentSkillWeapon})
        if (weapon && !contains(manager->LocalBaseWeaponSOList(), weapon))
            fail("AgentDataManager does not contain " + weapon->assetName + " in local list!");
    return failures;
}

// A null parameter is passed on as an empty string, which also avoids building a string from a
// null pointer.
void ChapterMessageListener::Register(loom::dialogue::IMessageHandler* handler,
                                      std::initializer_list<std::pair<const char*, const char*>> pairs) {
    loom::dialogue::MessageSystem* messages = ChapterFrame::Messages();
    if (!messages) return;
    for (const auto& [message, parameter] : pairs)
        messages->AddListener(handler, message, parameter ? parameter : "");
    // Remembered so that Release can tell whether the current system is still the one that holds
    // the handler.
    _registeredWith = messages;
}

void ChapterMessageListener::Release(loom::dialogue::IMessageHandler* handler) {
    // The stored pointer is used only while it equals the current system. If that has been
    // replaced or is gone, the old one may no longer exist, and there is nothing to remove from
    // the new one.
    if (_registeredWith && ChapterFrame::Messages() == _registeredWith)
        _registeredWith->RemoveListener(handler);
    // Cleared in either case, so a second Release does nothing.
    _registeredWith = nullptr;
}

// Reads the chapter's static field at the time of the call, so the result can be null even for a
// known id if that field is unset. Other ids give null; Campaign006, for one, keeps its character
// in an instance field.
const CatCharacterSO* ChapterHero(std::string_view questId) {
    if (questId == "camp001") return Campaign001::CatCharacterSO;
    if (questId == "camp002") return Campaign002::CatCharacterSO;
    if (questId == "camp003") return Campaign003::CatCharacterSO;
    if (questId == "camp004") return Campaign004::CatCharacterSO;
    if (questId == "camp005") return Campaign005::CatCharacterSO;
    return nullptr;
}

void RegisterCampaignChapterTypes() {
    // A local static is initialised once, even with concurrent callers, so repeated calls do not
    // register the chapters twice.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<Campaign001>();
        components.Register<Campaign002>();
        components.Register<Campaign003>();
        components.Register<Campaign004>();
        components.Register<Campaign005>();
        components.Register<Campaign005TeleportPortal>();
        components.Register<Campaign006>();
        // A boss map places its battle from a template of its own, and its
        // room's battle trigger, caves and exit portal from theirs.
        if (!components.Has(BossBattleManager::StaticTypeName())) components.Register<BossBattleManager>();
        if (!components.Has(BossBattleTrigger::StaticTypeName())) components.Register<BossBattleTrigger>();
        if (!components.Has(CaveEntrance::StaticTypeName())) components.Register<CaveEntrance>();
        if (!components.Has(ExtractionPortal::StaticTypeName())) components.Register<ExtractionPortal>();
        // The countdown zones of the portal and the caves, and the relay that
        // hands their trigger contacts over.
        if (!components.Has(ZoneCountdown::StaticTypeName())) components.Register<ZoneCountdown>();
        if (!components.Has(PickableItemZone::StaticTypeName())) components.Register<PickableItemZone>();
        // The secret base's teleport zones: a plain zone that tells its teleport.
        if (!components.Has(PlayerZone::StaticTypeName())) components.Register<PlayerZone>();
        if (!components.Has(TeleportZone::StaticTypeName())) components.Register<TeleportZone>();
        // What every peer shows of those zones: the outline and the heads with the bar.
        if (!components.Has(ZoneCountdownBoundary::StaticTypeName()))
            components.Register<ZoneCountdownBoundary>();
        if (!components.Has(CountdownUI::StaticTypeName())) components.Register<CountdownUI>();
        if (!components.Has(OnTrigger2DCallbacks::StaticTypeName()))
            components.Register<OnTrigger2DCallbacks>();
        // The training chapter hosts its own projectile spawner for the boss's lob.
        if (!components.Has(Core::Projectiles::ProjectileSpawner::StaticTypeName()))
            components.Register<Core::Projectiles::ProjectileSpawner>();
        if (!components.Has(Core::Projectiles::ProjectileSpawnerStore_32::StaticTypeName()))
            components.Register<Core::Projectiles::ProjectileSpawnerStore_32>();
        if (!components.Has(Common::ObjectPool::StaticTypeName())) components.Register<Common::ObjectPool>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Campaigns
