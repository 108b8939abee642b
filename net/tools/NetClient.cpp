// A client of a mission room on the game's own libraries, for the main-road
// test and for trying a dedicated server by hand:
//
//   QUILLMOOR_DIRECTORY_URL=udp://127.0.0.1:P quillmoor_netclient --session ID
//       [--seconds N] [--account ADDRESS] [--play 1] [--walk 0] [--players N]
//       [--fruit-after S] [--silent-build 1] [--ping 1] [--game-view 1]
//       [--latency MS --jitter MS] [--script fight|fall] [--fight-until NAME] [--eat-after S]
//       [--room-code CODE]
//   QUILLMOOR_DIRECTORY_URL=udp://127.0.0.1:P quillmoor_netclient --quick-match 1 [...]
//   QUILLMOOR_DIRECTORY_URL=udp://127.0.0.1:P quillmoor_netclient --host-mission MISSION [...]
//
// It joins the room of session id ID through the runner host, as a device
// joining from a room list does, then reports what it holds. With
// --quick-match 1 (in place of --session) it finds its room as the home's
// quick match button does: the first open quick-match room listed, else a
// room it hosts itself; it says "quick match joined NAME" (the session's
// name) or "quick match hosted NAME", and, with --play, leaves the countdown
// to the room's server. With --host-mission MISSION (in place of --session)
// this device hosts the room of that mission ("1-1" … "2-3") and is its
// state authority while it also plays: the game parameters are those the map
// selection's Play builds for the mission, and the room is opened as the
// team room's host opens one (listed under a random name with a hint of its
// code, seating only who typed the code). It says "mission hosted ID code
// CODE" (the session id its joiners' --session names, and the code their
// --room-code carries), or "mission unknown MISSION" and exit code 2 when
// the shipped map list has no such mission. It stops by itself after N seconds (default 30), or
// on SIGTERM / SIGINT. ADDRESS is the account its room player carries. With
// --play it readies and, when it leads the room (the one it hosts, or in a
// dedicated server's room the first player still in it), starts the countdown
// as the team panel does; a player who does not lead it waits for the
// leader's start. It then follows the game start into the game scene, whose content
// it reads from the streaming assets (QUILLMOOR_STREAMING_ASSETS, as the
// executable does).
//
// Output, one line each: "joined 1" (or "joined 0" and exit code 1),
// "props {...}" (the room's properties), "objects N" (networked objects it
// holds, once the session and the team manager arrived), with --play "ready",
// "countdown", "started" (the server's game start acknowledged to it) and
// "scene NAME" (each scene it enters); in "GameScene", once its player agent
// has spawned, "agent spawned", then its scripted keyboard holds W for two
// seconds ("released W") and, with the agent at rest, "agent at X Y" (its
// position) and "rollbacks N" (how often it reconciled with the server);
// then, once the server's test character reached it, "target at X Y hit
// points H", it walks up or down to the target's height (the target stands
// to its left, where it aims), says "agent rests at X Y", clicks the fire
// button once and says "fired N with ID" (the shots its agent's weapon
// confirmed, and the weapon's id); each change of the target's hit points
// it holds says "target hit points H"; the first enemy of the server's
// waves that reaches it says "enemy NAME level L" (the level the server gave
// it); then "bye".
//
// --walk 0 leaves out the walk and the shot. --players N readies only once
// the room lists N players. --fruit-after S keeps this device's inventory
// empty until S seconds after its agent spawned, then loads two "FRUIT_001"
// into it as an account fetch does, and a second later eats one: "fruit
// applied A remaining R" (the state authority's answer). --silent-build 1
// enters the game scene without the round's objects, so it never reports a
// build stage. --ping 1 says "own ping N" at each change of its own room
// player's ping. --game-view 1 answers the round's game screen as a device
// showing it does, so its build goes on to the start ("round started"; on a
// map with a secret base also "secret base WxD entrance X Y zones Z chest C
// keeper K lamp L", what this device holds of it).
// With it, the revive panel offered when its own cat falls is quit, as a
// player giving the mission up does ("revive offered"), and a lost round's
// failure display ends at once ("mission failed shown"), after which it sends
// the state authority its end of the round, as a device does. An offer that
// comes while its own cat stands (a fallen tower's) also says "cat standing
// at the offer". --take-revive 1 takes the first offer instead, as a player
// who watches the advert does ("revive taken"); later ones are quit.
// --latency and --jitter delay what it sends (milliseconds).
// --fight 1, in place of the walk and the shot, keeps its agent fighting
// for the rest of its time, as a player in a busy round does: the fire
// button held, walking the four ways in turn (a second and a half each)
// and dashing every three seconds; every five seconds it says "fired N"
// (the shots its weapon confirmed so far), and every second "snapshots
// applied A late L newest T without_baseline B" (its runner's count of
// snapshots taken in, of those that came too late to be drawn, the newest
// one's tick, and the deltas dropped against a baseline it no longer held).
// QUILLMOOR_NET_LINK simulates a link on what it sends, as in the game.
// QUILLMOOR_ACCESS_TOKEN is its signed-in backend token, with which it asks
// the backend (QUILLMOOR_API_PROD_URL, its certificate trusted through
// QUILLMOOR_CA_FILE, as the executable reads them) for the join ticket its
// Connect carries for the server to redeem (from the environment, so that no
// process list shows it). With it and --account, it first fetches its
// account's inventory as a device does at sign-in, so its room player's
// record and its own agent carry the account's cat, stats and weapon set,
// and says "account cat C strength S weapon W" (the selected cat, 0 for
// none, its strength and its first weapon).
// QUILLMOOR_JOIN_TICKET, when set, is the ticket its Connect carries instead
// of one it asks for: a forged, spent or expired one, as a cheating client
// would send.
// --script fight plays the round as a player clearing it: once its agent has
// spawned it turns the aim lock on (the lock aims at the nearest hostile in
// reach), walks up to the nearest wave enemy it holds (a bombs' nest first;
// round the walls, over its map's ground tiles, rims included; to where its
// weapon's shots meet it: close in for an area box such as the starter
// weapon's, a few steps off for a flying shot; right up to a boss that
// waits unhurt for its battle, into its room; off an enemy that came down on
// the cat's own place, one way after another; a quarter turned each second
// while its walk gets nowhere; getting no nearer to one for ten seconds, it
// says "no nearer to NAME, fighting the others a while" and leaves that one
// for fifteen) and keeps the fire button down while one is in reach. Once a portal home is
// open (the way out a fallen boss leaves) it says "way home open", walks into
// it and waits there for its countdown.
// In the training chapter a fighter also walks onto each armed portal of the
// chapter ("training portal armed" at the first), and, with no enemy standing
// and no portal seen yet, up to the fruit bush ("at the training fruit"),
// where it is gathered, and eats a fruit four seconds later and every six
// after, three at most, until the portal comes.
// --fight-until NAME, with --script fight, fights only until the first
// hostile named NAME shows up ("fighting no more, NAME seen"), then plays as
// --script fall: a player who got through a chapter's lessons and then
// misses its trial.
// With --game-view 1 a buff offer is answered at once with its first card:
// "buff offered N, chose ID".
// --script fall walks into the enemies and never shoots. Both leave out the walk above, and say "enemy seen
// N" for each new hostile it holds, "enemy down N" for each that fell or went, "agent down" when its own
// agent falls, "agent teleporting" and "agent arrived" as its cat is taken somewhere (a portal, the
// round's start), and at the round's end "game won" or "game lost" (the judge's verdict as every peer hears
// it). The round's results the server sends it say "results exp E valor P to C rewards ID N ID N ..." (the
// character experience, the valor before and after, and each reward item's id and amount). Each map
// resource whose collection it sees end says "collected ID" (the resource's asset id).
// Every five seconds they say where the agent and the nearest enemy stand and their hit points, the runner's
// tick and snapshot counts, the shots fired, the hit points of the other cats on the players' side, the keys
// it holds and the way it walks; and, when it changed, "player cats P:S ..." (the strength each player's cat
// this device simulates fights with, by player id). When the session drops it, it says "session ended".
// --eat-after S, with --script, eats one "FRUIT_001" S seconds after its
// agent spawned, as the use button asks: "fruit applied A remaining R".
// --claim-beyond 1 claims more than its account holds before it readies
// (net/tools/ClaimsBeyondAccount.h): a record with its weapons at level 255,
// strength 9,999 and valor level 0, a hand-over of 9,999 fruit, and 9,999
// fruit left in its report at the round's end; it says each record the
// server gives it.
// --room-code CODE is the team-room code its player typed: its Connect
// carries it, as a device's join by code does.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/AgentServices.h"
#include "agents/AgentStateTypes.h"
#include "agents/AgentTemplates.h"
#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "agents/player/Collection.h"
#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerEffectController.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/SignedInPlayer.h"
#include "agents/records/CharacterData.h"
#include "backend/client/API.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/SignInInventory.h"
#include "backend/player/UserRuntimeData.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "campaigns/chapters/Campaign005.h"
#include "campaigns/chapters/Campaign005TeleportPortal.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "campaigns/curse/CurseRoom.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/portals/MissionExits.h"
#include "campaigns/roguelike/RoguelikeActions.h"
#include "combat/hits/HitReceivers.h"
#include "combat/projectiles/LobAndAreaProjectiles.h"
#include "core/content/AddressablesManager.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/Global.h"
#include "core/util/DirectionHelper.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "enemies/content/EnemyContent.h"
#include "inventory/InventoryManager.h"
#include "inventory/RoundItemLedger.h"
#include "maps/model/Map.h"
#include "maps/pathfinding/GroundRoute.h"
#include "maps/tiles/ResourceDataSO.h"
#include "missions/MissionRoundPlacement.h"
#include "missions/RoundSteps.h"
#include "net/GameHandler.h"
#include "net/MainGameConnectionManager.h"
#include "net/MatchmakingUtilities.h"
#include "net/NetworkTemplates.h"
#include "net/PlayerVerification.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/SessionCountdownService.h"
#include "net/SessionMatchmakingService.h"
#include "net/SessionTeamRoomService.h"
#include "net/context/GameContext.h"
#include "net/tools/ClaimsBeyondAccount.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedDevice.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetComponents.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/udp/UdpNetwork.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tilemap/TilemapComponents.h"
#include "ui/effects/PresentationContent.h"
#include "ui/missions/MissionSelection.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/AgentDataLoading.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/AgentSkillController.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// What this device holds of the secret base its map build made beside the
// map, once the round is loaded: the base's size, the entrance cell its own
// build cut, and how many of the base's objects it holds (the two teleport
// zones, the chest and the keeper from the state authority, its own lamp).
void SaySecretBase(loom::Scene* scene) {
    Quillmoor::Maps::Map* map = Quillmoor::Maps::Models::GameContext::CurrentMap();
    if (!scene || !map) return;
    Quillmoor::Maps::MapAreaData* base = map->MapAreasData().Find(Quillmoor::Maps::SecretBaseMapAreaId);
    Quillmoor::Maps::MapAreaData* main = map->MapAreasData().Find(Quillmoor::Maps::MainMapAreaId);
    if (!base || !main) return;
    std::string entrance = "none";
    const Quillmoor::Maps::TileGrid& g = *main->TileData;
    for (int32_t x = 0; x < main->Width(); ++x)
        for (int32_t y = 0; y < main->Depth(); ++y)
            if (g(x, y, 0).AreaType == Quillmoor::Maps::AreaType::SecretBase &&
                g(x, y, 0).TileAreaType == Quillmoor::Maps::TileAreaType::Entrance)
                entrance = std::to_string(x) + " " + std::to_string(y);
    auto placed = [scene](const std::string& name) {
        int n = 0;
        for (auto* object : scene->FindObjectsOfType<loom::net::NetworkObject>())
            if (object->templateName() == "Templates/Maps/SecretBase/" + name + ".json") ++n;
        return n;
    };
    int lamps = 0;
    for (auto* art : scene->FindObjectsOfType<loom::render::SpriteRenderer>())
        if (art->art() == "SecretBaseLamp") ++lamps;
    Say("secret base " + std::to_string(base->Width()) + "x" + std::to_string(base->Depth()) + " entrance " +
        entrance + " zones " + std::to_string(placed("TeleportZone")) + " chest " +
        std::to_string(placed("SecretBaseChest")) + " keeper " + std::to_string(placed("SecretBaseKeeper")) +
        " lamp " + std::to_string(lamps));
}

// Eats one fruit as the use button asks: the state authority decides by the
// count it holds, and the answer is said.
void UseOneFruit(Quillmoor::Agents::PlayerAgent& agent) {
    if (auto* effects = agent.GetComponent<Quillmoor::Agents::PlayerEffectController>())
        effects->Local_RequestItemUsageEffect("FRUIT_001", Quillmoor::Inventory::Models::EItemUsageType::Use,
                                              [](bool applied, int32_t left) {
                                                  Say(std::string("fruit applied ") + (applied ? "1" : "0") +
                                                      " remaining " + std::to_string(left));
                                              });
}

// How near a fighter holds its enemy. A flying shot needs room to fly; an
// area box (the starter weapon's) lands just ahead of the cat and harms only
// what stands inside it, so from farther than the box reaches every shot
// falls short and the enemy keeps all its hit points. The band is where the
// box meets the enemy's hitbox whichever way the cat aims: the shot leaves
// from the hand of the aim's quadrant, which stands ahead of the cat for some
// aims and behind it for others.
struct HoldBand {
    float nearest = 1.5f, farthest = 2.5f;
};

HoldBand HoldBandOf(const Quillmoor::Weapons::AgentWeaponController* weapons, float enemyHalfSize) {
    using Quillmoor::Core::Projectiles::BoxAreaOfEffectProjectile;
    const Quillmoor::Core::Weapons::Weapon* weapon = weapons ? weapons->ActiveWeaponModel() : nullptr;
    if (!weapon || !weapon->Properties()) return {};
    const Quillmoor::Core::Weapons::IndexedProjectile shot = weapon->Properties()->GetDefaultProjectile();
    const auto& prefabs = weapons->RuntimeProjectilePrefabList();
    if (!shot.Projectile || shot.Index < 0 || shot.Index >= static_cast<int>(prefabs.size())) return {};
    const auto* box =
        dynamic_cast<const BoxAreaOfEffectProjectile*>(prefabs[static_cast<size_t>(shot.Index)]);
    if (!box) return {};
    // How far ahead along the aim the hand stands, at its most and its least.
    float mostAhead = 0.0f, leastAhead = 0.0f;
    const auto& hands = weapons->_gunPointWeaponPositions;
    if (hands.size() == 4) {
        mostAhead = -1e9f;
        leastAhead = 1e9f;
        for (int step = 0; step < 32; ++step) {
            const float angle = static_cast<float>(step) * 6.2831853f / 32.0f;
            const loom::Vector2 aim{std::cos(angle), std::sin(angle)};
            const loom::Vector3 hand =
                hands[static_cast<size_t>(Quillmoor::DirectionHelper::DirectionToIndex(aim))];
            const float ahead = hand.x * aim.x + hand.y * aim.y;
            mostAhead = std::max(mostAhead, ahead);
            leastAhead = std::min(leastAhead, ahead);
        }
    }
    // Down the aim, the box's centre stands this far from the hand.
    const float centre = shot.Projectile->Fire().OffsetDistance() + box->_boxOffset.x;
    // A box that turns with the aim lies along it, its length down the aim;
    // one that does not turn may meet the aim with its narrower side.
    const float depth =
        (box->_freezeRotation ? std::min(box->_boxExtents.x, box->_boxExtents.y) : box->_boxExtents.x) / 2.0f;
    // A margin of a tenth on each side keeps an enemy that steps a little.
    HoldBand band;
    band.nearest = mostAhead + centre - depth - enemyHalfSize + 0.1f;
    band.farthest = leastAhead + centre + depth + enemyHalfSize - 0.1f;
    if (band.farthest <= band.nearest) band.nearest = band.farthest = (band.nearest + band.farthest) / 2.0f;
    return band;
}

// The half size of a character's hitbox, across its narrower side.
float HitboxHalfSize(const Quillmoor::Agents::CharacterAgent& character) {
    float half = 0.0f;
    for (const loom::net::Hitbox* hitbox :
         character.gameObject()->GetComponentsInChildren<loom::net::Hitbox>())
        half = std::max({half, std::min(hitbox->boxExtents.x, hitbox->boxExtents.y)});
    return half;
}

// The scripted player of --script: it clears the round (fight) or walks into
// its enemies unarmed (fall), and tells what it saw of the enemies.
class RoundScript {
public:
    explicit RoundScript(std::string fightUntil) : _fightUntil(std::move(fightUntil)) {}
    void Step(Quillmoor::Agents::PlayerAgent& agent, loom::Scene& scene, loom::input::ScriptedDevice& keys,
              bool fight) {
        using Quillmoor::Agents::CharacterAgent;
        const auto now = std::chrono::steady_clock::now();
        if (fight && !_locked) {
            // The aim lock turns the aim to the nearest hostile in reach each frame.
            if (auto* aim = agent.AimDirectionInput()) {
                aim->Local_ToggleAimLock(true);
                _locked = true;
            }
        }
        const loom::Vector3 at = agent.transform()->position();
        std::vector<uint32_t> held;
        CharacterAgent* nearest = nullptr;
        float nearestSqr = 0;
        CharacterAgent* nest = nullptr;
        float nestSqr = 0;
        // The nearest enemy it has not given up on for a while (below).
        CharacterAgent* nearestOpen = nullptr;
        float nearestOpenSqr = 0;
        for (CharacterAgent* character : scene.FindObjectsOfType<CharacterAgent>()) {
            auto* member = character->FactionMember();
            if (!character->runner() || !character->object() || !member || !member->IsHostileToPlayers())
                continue;
            const uint32_t id = static_cast<uint32_t>(character->object()->id());
            if (std::find(_seen.begin(), _seen.end(), id) == _seen.end()) {
                _seen.push_back(id);
                Say("enemy seen " + std::to_string(_seen.size()) + " " + character->gameObject()->name());
                if (!_fightUntil.empty() && !_foughtEnough &&
                    character->gameObject()->name() == _fightUntil) {
                    _foughtEnough = true;
                    Say("fighting no more, " + _fightUntil + " seen");
                }
            }
            Quillmoor::Agents::IHealth* health = character->GetHealth();
            if (health && health->IsDead()) continue;
            held.push_back(id);
            const loom::Vector3 to = character->transform()->position();
            const float sqr = (to.x - at.x) * (to.x - at.x) + (to.y - at.y) * (to.y - at.y);
            if (!nearest || sqr < nearestSqr) {
                nearest = character;
                nearestSqr = sqr;
            }
            const auto aside = _setAside.find(id);
            if (aside != _setAside.end() && now < aside->second) continue;
            if (!nearestOpen || sqr < nearestOpenSqr) {
                nearestOpen = character;
                nearestOpenSqr = sqr;
            }
            if (character->GetComponent<Quillmoor::Enemies::MotherBombAttack>() && (!nest || sqr < nestSqr)) {
                nest = character;
                nestSqr = sqr;
            }
        }
        if (_foughtEnough) fight = false;
        // Each enemy seen that is no longer standing here fell (or was taken away).
        for (uint32_t id : _seen)
            if (std::find(held.begin(), held.end(), id) == held.end() &&
                std::find(_down.begin(), _down.end(), id) == _down.end()) {
                _down.push_back(id);
                Say("enemy down " + std::to_string(_down.size()));
            }
        Quillmoor::Agents::IHealth* own = agent.GetHealth();
        const bool dead = own && own->IsDead();
        if (dead != _dead) {
            _dead = dead;
            Say(dead ? "agent down" : "agent up");
        }
        // A cat being taken somewhere (a portal, a cave) neither walks nor shoots.
        Quillmoor::Agents::AgentFSM* fsm = agent.GetAgentFSM();
        const bool teleporting =
            fsm && fsm->Network_IsInState(Quillmoor::Agents::EAgentState::IsTeleporting, false);
        if (teleporting != _teleporting) {
            _teleporting = teleporting;
            Say(teleporting ? "agent teleporting" : "agent arrived");
        }
        // Where it stands and the nearest enemy, every five seconds; then the
        // ticks (its own, the newest snapshot's), the shots its weapon
        // confirmed and the hit points of the other cats on its side, so a
        // stalled round shows which of them stopped.
        if (now - _toldAt >= std::chrono::seconds(5)) {
            _toldAt = now;
            // The strength each player's cat this device simulates fights
            // with, by player, when it changed: on the room's host, what the
            // state authority plays.
            std::string cats;
            for (auto* player : scene.FindObjectsOfType<Quillmoor::Agents::PlayerAgent>())
                if (player->runner() && player->CatCharacterStat())
                    cats += " " + std::to_string(player->inputAuthority().playerId()) + ":" +
                            std::to_string(player->CatCharacterStat()->Strength());
            if (cats != _cats) {
                _cats = cats;
                Say("player cats" + cats);
            }
            char line[200];
            std::snprintf(line, sizeof line,
                          "agent at %.2f %.2f hit points %d, %zu enemies, nearest %s at %.2f", at.x, at.y,
                          own ? own->CurrentHP() : -1, held.size(),
                          nearest ? nearest->gameObject()->name().c_str() : "none",
                          nearest ? std::sqrt(nearestSqr) : 0.0f);
            Say(line);
            if (nearest) {
                Quillmoor::Agents::IHealth* health = nearest->GetHealth();
                const loom::Vector3 to = nearest->transform()->position();
                std::snprintf(line, sizeof line, "nearest at %.2f %.2f hit points %d", to.x, to.y,
                              health ? health->CurrentHP() : -1);
                Say(line);
                Say("walking '" + _walking + "', " + _route.Told());
            }
            auto* weapons = agent.GetComponent<Quillmoor::Weapons::AgentWeaponController>();
            std::string side;
            for (const loom::Handle<Quillmoor::Agents::Agent>& cat :
                 Quillmoor::Agents::AgentManager::PlayerSideCats())
                if (cat && cat.Get() != &agent) {
                    Quillmoor::Agents::IHealth* health = cat->GetHealth();
                    side += " " + cat->gameObject()->name() + " " +
                            std::to_string(health ? health->CurrentHP() : -1);
                }
            const loom::net::NetworkRunner* runner = agent.runner();
            Say("tick " + std::to_string(runner ? runner->tick() : -1) + " newest " +
                std::to_string(runner ? runner->stats().newestSnapshotTick : -1) + " applied " +
                std::to_string(runner ? runner->stats().snapshotsApplied : 0) + " late " +
                std::to_string(runner ? runner->stats().snapshotsLate : 0) + " without_baseline " +
                std::to_string(runner ? runner->stats().snapshotsWithoutBaseline : 0) + " rollbacks " +
                std::to_string(runner ? runner->stats().rollbacks : 0) + " fired " +
                std::to_string(weapons ? weapons->Network_FireCount() : -1) + " side" + side);
        }
        // A nest refills its bombs for as long as it stands: a fighter makes
        // for the nest and fells the bombs that come at it on the way.
        const float closestSqr = nearestSqr;
        if (fight && nest) {
            nearest = nest;
            nearestSqr = nestSqr;
        } else if (fight && nearestOpen) {
            nearest = nearestOpen;
            nearestSqr = nearestOpenSqr;
        }
        // Fighting, it keeps the nearest enemy where its weapon's shots meet
        // it (HoldBandOf); falling, it walks into it.
        std::string want;
        if (nearest && !dead) {
            const loom::Vector3 to = nearest->transform()->position();
            float dx = to.x - at.x, dy = to.y - at.y;
            const float distance = std::sqrt(nearestSqr);
            const HoldBand band = HoldBandOf(agent.GetComponent<Quillmoor::Weapons::AgentWeaponController>(),
                                             HitboxHalfSize(*nearest));
            // A boss that waits unhurt for its battle (the queen in her
            // walled room, which her battle starts in) is walked up to, into
            // its room, as a player does to start the fight: from outside,
            // across the wall, no shot would ever harm it.
            Quillmoor::Agents::IHealth* health = nearest->GetHealth();
            const bool waits = fight && health && !health->IsDamageable();
            const bool away = fight && !waits && distance < band.nearest;
            if (away) {
                dx = -dx;
                dy = -dy;
            }
            // An enemy that stands on the cat itself (one that wraps its
            // victim comes down on the victim's very place) gives no way
            // away from it: the cat steps off one way, another each second,
            // as a player steps out from under it.
            if (away && distance < 0.05f) {
                const auto second =
                    std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
                static const float offWays[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
                dx = offWays[second % 4][0];
                dy = offWays[second % 4][1];
            }
            const bool walking = away || distance > (fight && !waits ? band.farthest : 0.2f);
            // Walking up to it and getting no nearer for a while (other
            // enemies' bodies packed in the way), it fights the others for a
            // while and then tries again, as a player does who cannot get
            // through.
            if (fight) {
                const uint32_t id = static_cast<uint32_t>(nearest->object()->id());
                if (id != _goal || !walking || away || distance < _goalNearest - 0.5f) {
                    _goal = id;
                    _goalNearest = distance;
                    _goalSince = now;
                } else if (now - _goalSince >= std::chrono::seconds(10)) {
                    _setAside[id] = now + std::chrono::seconds(15);
                    _goal = 0;
                    Say("no nearer to " + nearest->gameObject()->name() + ", fighting the others a while");
                }
            }
            // Out of reach, it walks the way round the walls between them, as
            // a player does who sees the whole room: straight at an enemy
            // across a wall it would press into the wall for good. Falling
            // too: a boss waiting in its room lies behind the room's walls.
            if (walking && !away) {
                if (const std::optional<loom::Vector3> step = _route.NextStep(at, to)) {
                    dx = step->x - at.x;
                    dy = step->y - at.y;
                }
            }
            // Walking and getting nowhere (a wall behind it, a body in the
            // way), it turns a quarter each second to slip along, as a
            // player held against a wall does.
            const float moved = std::hypot(at.x - _stuckAt.x, at.y - _stuckAt.y);
            if (!fight || !walking || moved > 0.1f) {
                _stuckAt = at;
                _stuckSince = now;
            } else if (now - _stuckSince >= std::chrono::seconds(1)) {
                const auto quarters =
                    std::chrono::duration_cast<std::chrono::seconds>(now - _stuckSince).count() % 4;
                for (int turn = 0; turn < quarters; ++turn) {
                    const float was = dx;
                    dx = -dy;
                    dy = was;
                }
            }
            if (walking) want = KeysToward(dx, dy);
        }
        // With the way home open (the portal a fallen boss leaves), a fighter
        // walks into it round the walls and waits there for its countdown, as
        // a player leaving the round does.
        if (fight && !dead)
            if (const std::optional<loom::Vector3> home = OpenWayHome(scene)) {
                want.clear();
                float dx = home->x - at.x, dy = home->y - at.y;
                if (std::hypot(dx, dy) > 0.3f) {
                    if (const std::optional<loom::Vector3> step = _route.NextStep(at, *home)) {
                        dx = step->x - at.x;
                        dy = step->y - at.y;
                    }
                    want = KeysToward(dx, dy);
                }
                if (!_toldWayHome) {
                    _toldWayHome = true;
                    Say("way home open");
                }
            }
        // The training chapter's ways on: an armed portal (to its boss, or
        // out once the boss fell) is walked onto; with no enemy standing and
        // no portal yet, the fruit bush is walked up to, gathered and its
        // fruit eaten, as the chapter's lesson asks.
        if (fight && !dead && !OpenWayHome(scene))
            if (const std::optional<loom::Vector3> goal = TrainingChapterGoal(scene, nearest != nullptr)) {
                want.clear();
                float dx = goal->x - at.x, dy = goal->y - at.y;
                const bool toFruit = !_trainingPortalSeen;
                if (std::hypot(dx, dy) > (toFruit ? 0.9f : 0.3f)) {
                    if (const std::optional<loom::Vector3> step = _route.NextStep(at, *goal)) {
                        dx = step->x - at.x;
                        dy = step->y - at.y;
                    }
                    want = KeysToward(dx, dy);
                    _atFruitSince.reset();
                } else if (toFruit) {
                    // Gathered in a second and a half; eaten once gathered, and
                    // again a while later while the lesson waits.
                    if (!_atFruitSince) {
                        _atFruitSince = now;
                        Say("at the training fruit");
                    }
                    if (now - *_atFruitSince >= std::chrono::seconds(4) && _fruitsEaten < 3 &&
                        now - _ateAt >= std::chrono::seconds(6)) {
                        _ateAt = now;
                        ++_fruitsEaten;
                        UseOneFruit(agent);
                    }
                }
            }
        for (char key : std::string("wasd")) {
            const bool down = want.find(key) != std::string::npos;
            if (down == (_walking.find(key) != std::string::npos)) continue;
            const std::string path = std::string("<Keyboard>/") + key;
            down ? keys.Press(path) : keys.Release(path);
        }
        _walking = want;
        // The fire button in short presses while an enemy is within the aim lock's reach.
        const float reach = Quillmoor::Agents::AgentAutoAim::AUTO_AIM_SEARCH_RADIUS - 0.25f;
        const bool shoot = fight && !dead && nearest && closestSqr <= reach * reach;
        if (_firing && now - _pressedAt >= std::chrono::milliseconds(200)) {
            keys.Release("<Mouse>/leftButton");
            _firing = false;
            _releasedAt = now;
        } else if (!_firing && shoot && now - _releasedAt >= std::chrono::milliseconds(100)) {
            keys.Press("<Mouse>/leftButton");
            _firing = true;
            _pressedAt = now;
        }
    }

private:
    // The movement keys a player holds to walk along (dx, dy): a diagonal
    // only where the smaller part is more than 0.3 of the larger.
    static std::string KeysToward(float dx, float dy) {
        std::string keys;
        const float deadZone = 0.3f * std::max(std::fabs(dx), std::fabs(dy));
        if (dy > deadZone) keys += 'w';
        if (dy < -deadZone) keys += 's';
        if (dx > deadZone) keys += 'd';
        if (dx < -deadZone) keys += 'a';
        return keys;
    }
    // Where the open portal home stands, if one is open.
    static std::optional<loom::Vector3> OpenWayHome(loom::Scene& scene) {
        for (Quillmoor::Campaigns::ExtractionPortal* portal :
             scene.FindObjectsOfType<Quillmoor::Campaigns::ExtractionPortal>())
            if (portal->toHomeSpace && portal->IsPortalActive()) return portal->transform()->position();
        return std::nullopt;
    }

    // In the training chapter: an armed portal of its to walk onto; else,
    // with no enemy standing and no portal seen yet, its fruit bush.
    std::optional<loom::Vector3> TrainingChapterGoal(loom::Scene& scene, bool enemyStanding) {
        Quillmoor::Campaigns::Campaign005* chapter = nullptr;
        for (auto* found : scene.FindObjectsOfType<Quillmoor::Campaigns::Campaign005>()) chapter = found;
        if (!chapter) return std::nullopt;
        for (auto* portal : scene.FindObjectsOfType<Quillmoor::Campaigns::Campaign005TeleportPortal>())
            if (portal->IsSpawned() && portal->IsRaycastingForPlayers()) {
                if (!_trainingPortalSeen) Say("training portal armed");
                _trainingPortalSeen = true;
                return portal->transform()->position();
            }
        if (enemyStanding || _trainingPortalSeen) return std::nullopt;
        return chapter->_fruitSpawnPosition;
    }

    bool _trainingPortalSeen = false;
    int _fruitsEaten = 0;
    std::optional<std::chrono::steady_clock::time_point> _atFruitSince;
    std::chrono::steady_clock::time_point _ateAt;
    bool _locked = false, _dead = false, _teleporting = false, _firing = false, _toldWayHome = false;
    std::string _walking, _cats;
    // The hostile whose sight ends the fight, and whether it showed up.
    std::string _fightUntil;
    bool _foughtEnough = false;
    std::vector<uint32_t> _seen, _down;
    std::chrono::steady_clock::time_point _pressedAt, _releasedAt, _toldAt, _stuckSince;
    loom::Vector3 _stuckAt;
    Quillmoor::Maps::GroundRoute _route;
    // The enemy it walks up to, the nearest it got and since when; the
    // enemies it gave up on, each until when.
    uint32_t _goal = 0;
    float _goalNearest = 0;
    std::chrono::steady_clock::time_point _goalSince;
    std::map<uint32_t, std::chrono::steady_clock::time_point> _setAside;
};

}  // namespace

int main(int argc, char** argv) {
    std::string session;
    std::string account;
    bool play = false, walkScript = true, silentBuild = false, sayPing = false, gameView = false,
         fight = false, claimBeyond = false, takeRevive = false;
    double seconds = 30, fruitAfter = -1, eatAfter = -1;
    int players = 1, latencyMs = 0, jitterMs = 0;
    std::string script, roomCode, hostMission, fightUntil;
    bool quickMatch = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view key = argv[i];
        if (key == "--session") session = argv[i + 1];
        if (key == "--seconds") seconds = std::atof(argv[i + 1]);
        if (key == "--account") account = argv[i + 1];
        if (key == "--play") play = std::string_view(argv[i + 1]) == "1";
        if (key == "--walk") walkScript = std::string_view(argv[i + 1]) != "0";
        if (key == "--players") players = std::atoi(argv[i + 1]);
        if (key == "--fruit-after") fruitAfter = std::atof(argv[i + 1]);
        if (key == "--eat-after") eatAfter = std::atof(argv[i + 1]);
        if (key == "--silent-build") silentBuild = std::string_view(argv[i + 1]) == "1";
        if (key == "--ping") sayPing = std::string_view(argv[i + 1]) == "1";
        if (key == "--game-view") gameView = std::string_view(argv[i + 1]) == "1";
        if (key == "--fight") fight = std::string_view(argv[i + 1]) == "1";
        if (key == "--latency") latencyMs = std::atoi(argv[i + 1]);
        if (key == "--jitter") jitterMs = std::atoi(argv[i + 1]);
        if (key == "--script") script = argv[i + 1];
        if (key == "--fight-until") fightUntil = argv[i + 1];
        if (key == "--claim-beyond") claimBeyond = std::string_view(argv[i + 1]) == "1";
        if (key == "--room-code") roomCode = argv[i + 1];
        if (key == "--quick-match") quickMatch = std::string_view(argv[i + 1]) == "1";
        if (key == "--host-mission") hostMission = argv[i + 1];
        if (key == "--take-revive") takeRevive = std::string_view(argv[i + 1]) == "1";
    }
    const char* directory = std::getenv("QUILLMOOR_DIRECTORY_URL");
    if (!script.empty() && script != "fight" && script != "fall") {
        std::fprintf(stderr, "quillmoor_netclient: --script is fight or fall, not '%s'\n", script.c_str());
        return 2;
    }
    if (!script.empty()) walkScript = false;
    const int roads = (session.empty() ? 0 : 1) + (quickMatch ? 1 : 0) + (hostMission.empty() ? 0 : 1);
    if (roads != 1 || !directory || !*directory || seconds <= 0) {
        std::fprintf(stderr,
                     "usage: QUILLMOOR_DIRECTORY_URL=udp://host:port quillmoor_netclient "
                     "{--session ID | --quick-match 1 | --host-mission MISSION} [--seconds N]\n");
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    loom::Engine engine;
    // A hosting device spawns the players of its room, with the spawner the
    // executable's boot puts on every runner.
    Quillmoor::Networking::RegisterNetworkTemplates(
        hostMission.empty() ? std::function<void(loom::GameObject&)>() : Quillmoor::Agents::AddPlayerSpawner);
    // The player's object as the server builds it: its hitbox receivers and
    // buffs are networked words of the agent.
    Quillmoor::Core::Projectiles::InstallPlayerHitboxReceivers();
    Quillmoor::Core::Projectiles::InstallTestCharacterHitReceivers();
    Quillmoor::Weapons::RegisterWeaponDefinitionTypes();
    Quillmoor::Weapons::InstallPlayerWeaponController();
    Quillmoor::Weapons::InstallPlayerSkillController();
    Quillmoor::Agents::RegisterAgentTemplates();
    // The round object and the map it builds, as the executable reads them.
    loom::net::RegisterComponents();
    loom::tilemap::RegisterComponents();
    loom::render::RegisterComponents();
    // The map's resources, chests and pickable items have colliders and obstacles.
    loom::physics::RegisterComponents();
    loom::pathfinding::RegisterComponents();
    Quillmoor::Missions::RegisterMissionTypes();
    // The enemies the waves send and the mission's ways out, as the
    // executable registers them.
    Quillmoor::Enemies::RegisterEnemyContentTypes();
    Quillmoor::Enemies::RegisterEnemyTemplates();
    Quillmoor::Campaigns::RegisterMissionExitTemplates();
    // The kinds of the common content's templates, which the round loads and
    // a map's steps spawn by name (a boss mission's battle, its room's portal
    // and the caves with their countdown displays, a chapter's scene, the
    // curse room, the roguelike round, the tutorial's objects), as the
    // executable registers them.
    Quillmoor::Campaigns::RegisterCampaignChapterTypes();
    Quillmoor::Campaigns::InstallBossBattleServices();
    Quillmoor::Campaigns::RegisterCurseRoomTypes();
    Quillmoor::RoguelikeMode::RegisterRoguelikeTypes();
    Quillmoor::RegisterTutorialTypes();
    // The presentation kinds the common templates carry (a shot's look, a
    // rotating wall's motion).
    Quillmoor::RegisterPresentationComponents();
    loom::net::udp::UdpNetworkSettings settings;
    settings.directory.address = directory;
    // The game's own setting, as the executable reads it; --latency and
    // --jitter, when given, take the place of its delay.
    if (const char* link = std::getenv("QUILLMOOR_NET_LINK"); link && *link) {
        std::string error;
        auto parsed = loom::net::udp::ParseSimulatedLink(link, error);
        if (!parsed) {
            std::fprintf(stderr, "QUILLMOOR_NET_LINK '%s': %s\n", link, error.c_str());
            return 2;
        }
        settings.transport.SimulateSending(*parsed);
    }
    if (latencyMs > 0 || jitterMs > 0) {
        settings.transport.simulatedLatencyMs = static_cast<uint32_t>(std::max(0, latencyMs));
        settings.transport.simulatedJitterMs = static_cast<uint32_t>(std::max(0, jitterMs));
    }
    loom::net::udp::UdpNetwork network(settings);
    Quillmoor::Networking::GameHandler::network = &network;
    engine.scenes().CreateScene("Client");
    // The executable's scenes in its order (a runner names a scene by its build
    // index); of these it places only the mission's networked objects and its round.
    for (const char* name : {"GameInit", "HomeScene", "SocialHubScene", "ChangeSceneHelperScene"})
        engine.scenes().RegisterScene(name, [](loom::Scene&) {});
    engine.scenes().RegisterScene("GameScene", [silentBuild](loom::Scene& scene) {
        // A device stuck loading the mission: it holds the scene, and nothing of the round.
        if (silentBuild) return;
        Quillmoor::Agents::PlaceMissionSceneObjects(scene);
        Quillmoor::Campaigns::PlaceMissionExit(scene);
        Quillmoor::Missions::PlaceMissionRound(scene);
    });
    // The player's controls on a scripted keyboard, read by its agent each frame.
    loom::input::InputSystem input;
    for (const char* device : {"Keyboard", "Mouse", "Gamepad", "Touchscreen"}) input.AddDevice(device);
    loom::input::ScriptedDevice keyboard(input);
    input.AttachTo(engine);
    Quillmoor::Agents::PlayerInputAction* controls = nullptr;
    if (play) {
        std::string error;
        auto actions = Quillmoor::Agents::InputActionBased::FromFile(
            input, loom::Application::streamingAssetsPath() + "/Input/InputActionBased.json", &error);
        if (!actions) {
            std::fprintf(stderr, "quillmoor_netclient: no controls: %s\n", error.c_str());
            return 2;
        }
        actions->PlayerActions().Enable();
        auto* object = loom::GameObject::Create("PlayerInputAction");
        loom::GameObject::DontDestroyOnLoad(object);
        controls = object->AddComponent<Quillmoor::Agents::PlayerInputAction>();
        controls->SetActions(std::move(actions));
        Quillmoor::Agents::PlayerAgent::localControls = Quillmoor::Agents::PlayerAgent::ControlsSource(
            &Quillmoor::Agents::PlayerInputAction::ReadInstance);
    }
    // The services host with the factions of the design, as the boot builds it:
    // without it every character reads as neutral, so no wave enemy is a
    // hostile to aim at.
    auto* services = loom::GameObject::Create("Global");
    loom::GameObject::DontDestroyOnLoad(services);
    auto* factions = services->AddComponent<Quillmoor::Agents::FactionManager>();
    factions->SetDesignTimeFactions(Quillmoor::Agents::ShippedDesignTimeFactions());
    services->AddComponent<Quillmoor::Global>(factions);
    // The mission's scenes come as content, from the streaming assets.
    loom::GameObject::Create("Addressables")->AddComponent<Quillmoor::MyAddressables::AddressablesManager>();
    auto* hub = loom::GameObject::Create("Hub")->AddComponent<Quillmoor::MessageHubSingleton>();
    loom::GameObject::DontDestroyOnLoad(hub->gameObject());
    // The definitions its player's weapons are built from, as the boot loads them.
    auto* agentData = Quillmoor::Weapons::CreateAgentDataManager();
    auto agentDataLoad = Quillmoor::Weapons::LoadAgentDataManagerAsync(
        Quillmoor::MyAddressables::AddressablesManager::Content());
    // The item data manager, which the boot places on every device: a map's
    // size and its jigsaw's piece limit take the room's player-count scaling
    // only while it exists, so without it this device would build a smaller
    // map than the server's for a room of several players, and its cat would
    // walk over tiles the server never laid.
    auto* itemData = loom::GameObject::Create("DataManager")->AddComponent<Quillmoor::DataManager>();
    loom::GameObject::DontDestroyOnLoad(itemData->gameObject());
    bool started = false;
    hub->GetMessageHub().Subscribe<Quillmoor::StartGameEvent>([&started] { started = true; });
    // The judge's verdict, sent to every peer of the round.
    hub->GetMessageHub().Subscribe<Quillmoor::MessageHubEvents::GameCompleteEvent>(
        [](Quillmoor::MessageHubEvents::GameCompleteEvent& e) { Say(e.IsWin ? "game won" : "game lost"); });
    // Each map resource whose collection this device saw end, by its asset id.
    hub->GetMessageHub().Subscribe<Quillmoor::CollectedResourceLocalEvent>(
        [](Quillmoor::CollectedResourceLocalEvent& e) {
            Say("collected " + (e.ResourceData ? e.ResourceData->AssetID : std::string("none")));
        });
    // What the server says this player's round earned, as its account's end answered.
    hub->GetMessageHub().Subscribe<Quillmoor::MessageHubEvents::ReceiveGameEndResultFromServerEvent>(
        [](Quillmoor::MessageHubEvents::ReceiveGameEndResultFromServerEvent& e) {
            std::string items;
            for (const auto& item : e.RewardItems)
                items += " " + item.itemID + " " + std::to_string(item.amount);
            Say("results exp " + std::to_string(e.CharacterExp) + " valor " +
                std::to_string(e.PrevValorStat.valor) + " to " + std::to_string(e.CurrentValorStat.valor) +
                " rewards" + items);
        });
    // The game screen a device opens once the round is loaded; it says it is
    // there a frame later, as the screen does once built.
    bool screenDue = false;
    if (gameView) {
        hub->GetMessageHub().Subscribe<Quillmoor::LoadGameCompleteEvent>([&screenDue] { screenDue = true; });
        hub->GetMessageHub().Subscribe<Quillmoor::MessageHubEvents::GameManagerCompletedLoadingEvent>(
            [&engine] {
                Say("round started");
                SaySecretBase(engine.scenes().GetActiveScene());
            });
        // The revive panel a device whose own cat fell is offered: its player
        // quits it, as one who gives the mission up does (the state authority,
        // a hosting device or the dedicated server that offered it, waits for
        // that answer before it judges a loss).
        // A lost round's failure display, which the game screen plays before
        // the device sends the state authority its end of the round (the
        // state authority ends the round with the backend once every player
        // has): its end comes at once.
        hub->GetMessageHub().Subscribe<Quillmoor::MessageHubEvents::DisplayMissionFailedInGameViewEvent>(
            [](Quillmoor::MessageHubEvents::DisplayMissionFailedInGameViewEvent& e) {
                Say("mission failed shown");
                if (e.OnDisplayMissionFailedFinished) e.OnDisplayMissionFailedFinished();
            });
        // A buff offer (a curse room's level-up) is answered at once with
        // its first card, as a player who taps one does.
        hub->GetMessageHub().Subscribe<Quillmoor::ShowBuffOptionsEvent>(
            [](Quillmoor::ShowBuffOptionsEvent& e) {
                if (e.BuffOptionPropsList.empty() || !e.OnClickCallback) return;
                const uint8_t chosen = e.BuffOptionPropsList.front().OptionID;
                Say("buff offered " + std::to_string(e.BuffOptionPropsList.size()) + ", chose " +
                    std::to_string(chosen));
                e.OnClickCallback(chosen);
            });
        // A weapon offer (a roguelike round's weapon wave) is answered at
        // once with its first card in the first open slot.
        hub->GetMessageHub().Subscribe<Quillmoor::ShowWeaponOptionsEvent>(
            [](Quillmoor::ShowWeaponOptionsEvent& e) {
                if (e.WeaponOptionPropsList.empty()) return;
                const Quillmoor::UI_WeaponSlotProps& slot =
                    e.PrimaryWeaponSlotProps.IsLocked ? e.SecondaryWeaponSlotProps : e.PrimaryWeaponSlotProps;
                if (slot.IsLocked || !slot.OnSelected) return;
                const Quillmoor::UI_WeaponOptionProps chosen = e.WeaponOptionPropsList.front();
                Say("weapon offered " + std::to_string(e.WeaponOptionPropsList.size()) + ", chose " +
                    (chosen.WeaponSO ? std::to_string(chosen.WeaponSO->baseWeaponID) : std::string("none")));
                slot.OnSelected(chosen);
            });
        hub->GetMessageHub().Subscribe<Quillmoor::ShowRevivePanelEvent>(
            [hub, takeRevive, taken = false](Quillmoor::ShowRevivePanelEvent& e) mutable {
                Say("revive offered");
                // An offer while its own cat stands is for the room's towers.
                auto* players = Quillmoor::Agents::PlayerManager::HasInstance()
                                    ? Quillmoor::Agents::PlayerManager::Instance()
                                    : nullptr;
                Quillmoor::Agents::Agent* own = players ? players->LocalPlayer.Get() : nullptr;
                if (own && own->GetHealth() && !own->GetHealth()->IsDead()) Say("cat standing at the offer");
                if (takeRevive && !taken) {
                    taken = true;
                    Say("revive taken");
                    if (e.OnWatchedAdCallback) e.OnWatchedAdCallback();
                    hub->GetMessageHub().Publish<Quillmoor::RevivePanelContinueMissionEvent>();
                    return;
                }
                if (e.OnExitRevivePanelCallback) e.OnExitRevivePanelCallback();
                hub->GetMessageHub().Publish<Quillmoor::FailMissionEvent>();
            });
    }
    if (const char* token = std::getenv("QUILLMOOR_ACCESS_TOKEN"); token && *token)
        Quillmoor::APIs::API::AccessToken = std::string(token);
    // The backend it asks for its tickets, trusted as the executable trusts it.
    if (const char* ca = std::getenv("QUILLMOOR_CA_FILE"); ca && *ca)
        loom::http::Client::Shared().SetCaFile(ca);
    if (const char* ticket = std::getenv("QUILLMOOR_JOIN_TICKET"); ticket && *ticket) {
        Quillmoor::Networking::GameHandler::adjustStartArgs = [given = std::string(ticket),
                                                               roomCode](loom::net::StartGameArgs& args) {
            if (args.gameMode == loom::net::GameMode::Client)
                args.credentials = Quillmoor::Networking::EncodeConnectCredentials({given, roomCode});
        };
    }
    if (!account.empty()) {
        Quillmoor::APIProfile profile;
        profile.username = account;
        profile.display_name = account;
        profile.address = account;
        auto* signedIn = Quillmoor::UserRuntimeData::Initialize();
        signedIn->playerProfile.UpdateAPIProfile(profile);
        // Its agent plays the signed-in player as the device's boot has it play.
        Quillmoor::Agents::PlayerAgent::localPlayerData = Quillmoor::Agents::SignedInPlayerData;
        // Signed in to a backend, it fetches its account's inventory as a
        // device does at sign-in, so its room player's record and its agent
        // are the account's. The selected cat's definition comes from the
        // agent data with its catalogue of every cat, so, as the hub does
        // before its fetch, that is loaded first.
        if (Quillmoor::APIs::API::AccessToken.Get()) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            auto pump = [&until] {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                return !g_stop && std::chrono::steady_clock::now() < until;
            };
            while (!agentDataLoad.IsCompleted() && pump()) engine.RunFrame();
            if (auto* agents = Quillmoor::AgentDataManager::Instance()) {
                auto catalogue = agents->LoadAddressablesDataManager();
                while (!catalogue.IsCompleted() && pump()) engine.RunFrame();
            }
            auto fetch = Quillmoor::FetchSignInInventoryAsync(*signedIn);
            while (!fetch.IsCompleted() && pump()) engine.RunFrame();
            const auto held = Quillmoor::Agents::SignedInPlayerData();
            Say("account cat " + std::to_string(held && held->cat ? held->cat->ID() : 0) + " strength " +
                std::to_string(held ? held->strength : 0) + " weapon " +
                std::to_string(held ? held->primaryWeapon.weaponID : 0));
        }
    }
    // The device's inventory, empty until its account's fetch; it hands its
    // fruit over to the round's state authority as the game does.
    Quillmoor::Inventory::InventoryManager* inventory = nullptr;
    std::optional<loom::content::Operation<Quillmoor::ItemDataSO*>> fruitLoad;
    if (fruitAfter >= 0) {
        inventory = loom::GameObject::Create("InventoryManager")
                        ->AddComponent<Quillmoor::Inventory::InventoryManager>();
        Quillmoor::Inventory::InstallRoundItemLedger();
        fruitLoad =
            Quillmoor::MyAddressables::AddressablesManager::Content().LoadAssetAsync<Quillmoor::ItemDataSO>(
                "Data/Items/FRUIT_001.json");
    }
    std::optional<Quillmoor::Tools::ClaimsBeyondAccount> claims;
    if (claimBeyond) {
        claims.emplace();
        Quillmoor::Tools::ClaimsBeyondAccount::ClaimEveryFruit();
    }
    auto* handler =
        loom::GameObject::Create("GameHandler")->AddComponent<Quillmoor::Networking::GameHandler>();
    engine.RunFrame();

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto frame = [&] {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        return !g_stop && std::chrono::steady_clock::now() < end;
    };
    Quillmoor::SessionProps props;
    props.SessionId = session;
    std::optional<Quillmoor::Networking::TypedRoomCode> typed;
    if (!roomCode.empty()) typed.emplace(roomCode);
    std::string hostedCode;
    std::optional<loom::Task<bool>> join;
    if (!hostMission.empty()) {
        // The map selection reads the mission's map, profile and quest from
        // the map list the boot holds.
        auto mapList =
            Quillmoor::MyAddressables::AddressablesManager::Content().LoadAssetAsync<Quillmoor::MapListSO>(
                Quillmoor::Missions::kMapListAsset);
        while (!mapList.IsDone() && frame()) {
        }
        if (!mapList.IsDone() || !mapList.Result()) {
            std::fprintf(stderr, "quillmoor_netclient: no map list: %s\n", mapList.ErrorMessage().c_str());
            return 2;
        }
        auto* maps = loom::GameObject::Create("MapDataManager")->AddComponent<Quillmoor::MapDataManager>();
        loom::GameObject::DontDestroyOnLoad(maps->gameObject());
        maps->_mapList =
            loom::AssetRef<Quillmoor::MapListSO>(std::string(Quillmoor::Missions::kMapListAsset));
        auto parameters = Quillmoor::MissionSelectionViewLogic::GenerateCreateGameParameters(hostMission);
        if (!parameters) {
            Say("mission unknown " + hostMission);
            return 2;
        }
        // Opened as the team room's host opens its room: a random listed
        // name, a hint of the code, and a lock that seats only who typed it.
        using Quillmoor::Networking::MatchmakingUtilities;
        hostedCode = MatchmakingUtilities::GenerateRandomRoomCode();
        parameters->WithRoomName(MatchmakingUtilities::RandomRoomId())
            .WithTeamRoomHint(MatchmakingUtilities::TeamRoomHint(hostedCode))
            .WithGameMode(loom::net::GameMode::Host);
        Quillmoor::Networking::TeamRoomLock::Set(hostedCode);
        join = Quillmoor::Networking::GameHandler::TryCreateGameAsync(*parameters);
    } else if (quickMatch) {
        join = Quillmoor::Networking::SessionMatchmakingService::Local_TryStartQuickMatchAsync("");
    } else {
        join = handler->TryConnectSessionAsync(loom::net::GameMode::Client, props);
    }
    while (!join->IsCompleted() && frame()) {
    }
    bool joined = join->IsCompleted() && join->Result();
    if (joined && !hostMission.empty()) {
        auto* service = Quillmoor::Networking::SessionTeamRoomService::Instance();
        if (service)
            service->Server_InitializeAfterSpawned(hostedCode);
        else
            joined = false;
    }
    Say(std::string("joined ") + (joined ? "1" : "0"));
    if (joined && !hostMission.empty()) {
        const auto& hosted = Quillmoor::Maps::Models::GameContext::SessionProps();
        Say("mission hosted " + (hosted ? hosted->SessionId.value_or("") : std::string()) + " code " +
            hostedCode);
    }
    if (joined && quickMatch) {
        auto* found = handler->mainGame()->Runner();
        const bool hosted = found && found->gameMode() != loom::net::GameMode::Client;
        Say(std::string("quick match ") + (hosted ? "hosted " : "joined ") +
            (found ? found->sessionInfo().name : std::string("none")));
    }
    int code = joined ? 0 : 1;
    if (joined) {
        const auto& held = Quillmoor::Maps::Models::GameContext::SessionProps();
        Say("props " + (held ? held->DEBUG_PROP_VALUES() : std::string("none")));
        auto* runner = handler->mainGame()->Runner();
        bool reported = false, readied = false, counting = false, saidStarted = false;
        std::string scene;
        // The walk of its agent: 0 not spawned, 1 holding W, 2 released, 3
        // looking for the target, 4 walking to its height, 5 at rest, 6 and 7
        // the click of the fire button, 8 done, 9 fighting.
        int walk = 0;
        int fightWay = 0;
        bool dashing = false;
        std::chrono::steady_clock::time_point wayStep, dashStep, statsStep;
        loom::Handle<Quillmoor::Agents::CharacterAgent> target;
        std::string walkKey;
        std::chrono::steady_clock::time_point walkStep;
        bool saidAgentData = false;
        bool pingConnected = false;
        // The late inventory: 0 waiting, 1 loaded, 2 eaten.
        int fruitStep = 0;
        bool sawEnemy = false;
        RoundScript round(fightUntil);
        std::chrono::steady_clock::time_point spawnedAt, fruitLoadedAt;
        while (frame()) {
            if (screenDue) {
                screenDue = false;
                hub->GetMessageHub().Publish<Quillmoor::GameViewCreatedEvent>();
            }
            if (!saidAgentData && agentDataLoad.IsCompleted()) {
                Say(std::string("agent data ") + (agentDataLoad.Result() ? "loaded" : "failed"));
                saidAgentData = true;
                // The test character a mission may hold reads its definition at spawn.
                Quillmoor::MyAddressables::AddressablesManager::Content()
                    .LoadAssetAsync<Quillmoor::Agents::CharacterData>(
                        std::string(Quillmoor::Agents::TestCharacterData));
            }
            runner = handler->mainGame()->Runner();
            if (!runner) {
                Say("session ended");
                break;
            }
            // The session, the team manager and this client's room player.
            if (!reported && runner->objects().size() >= 3) {
                Say("objects " + std::to_string(runner->objects().size()));
                reported = true;
            }
            loom::Scene* active = engine.scenes().GetActiveScene();
            if (active && active->name() != scene) {
                scene = active->name();
                if (reported) Say("scene " + scene);
            }
            if (!play || !reported || !Quillmoor::Networking::Session::HasInstance()) continue;
            auto* room = Quillmoor::Networking::Session::Instance();
            Quillmoor::Networking::RoomPlayer* mine = nullptr;
            if (!room->TryGetLocalRoomPlayer(mine) || !mine) continue;
            if (claims && !claims->Step(*mine)) continue;
            if (sayPing && !pingConnected) {
                mine->OnPingChangedCallback.Connect(
                    [](loom::net::PlayerRef, int32_t ping) { Say("own ping " + std::to_string(ping)); });
                pingConnected = true;
            }
            if (!readied && static_cast<int>(room->RoomPlayerCount()) < players) continue;
            if (!readied) {
                mine->RPC_SetIsReady(true);
                Say("ready");
                readied = true;
            }
            // The panel offers the start to the room's leader once its readiness is back from the
            // server; the others wait for the leader's, which the server alone would take. A
            // quick-match room counts down by itself.
            if (!counting && !quickMatch && room->IsLocalPlayerHost() && mine->IsReadyToEnterGame() &&
                room->CountdownService()) {
                room->CountdownService()->StartCountDown();
                Say("countdown");
                counting = true;
            }
            if (started && !saidStarted) {
                Say(std::string("started") + (mine->FetchedGameStartAPI() ? " fetched" : ""));
                saidStarted = true;
            }
            if (scene == "GameScene" && !sawEnemy && active) {
                // The first enemy of the server's waves that reached this peer.
                for (auto* character : active->FindObjectsOfType<Quillmoor::Agents::CharacterAgent>()) {
                    auto* member = character->FactionMember();
                    // A wave's enemy has the level the server gave it; a
                    // quest's target (a drill) has none.
                    const auto* level =
                        character->gameObject()->GetComponent<Quillmoor::Agents::IRuntimeLevelService>();
                    if (character->runner() && member && member->IsHostileToPlayers() && level) {
                        Say("enemy " + character->gameObject()->name() + " level " +
                            std::to_string(level->CurrentLevel()));
                        sawEnemy = true;
                        break;
                    }
                }
            }
            if (!script.empty() && scene == "GameScene" && active && walk == 8) {
                using Quillmoor::Agents::PlayerManager;
                auto* agent = PlayerManager::HasInstance() ? dynamic_cast<Quillmoor::Agents::PlayerAgent*>(
                                                                 PlayerManager::Instance()->LocalPlayer.Get())
                                                           : nullptr;
                if (agent && eatAfter >= 0 && fruitStep == 0 &&
                    std::chrono::steady_clock::now() - spawnedAt >= std::chrono::duration<double>(eatAfter)) {
                    // The use button's request; the state authority decides by what it counts.
                    UseOneFruit(*agent);
                    fruitStep = 2;
                }
                if (agent) round.Step(*agent, *active, keyboard, script == "fight");
                continue;
            }
            if (scene != "GameScene" || (walk == 8 && (!inventory || fruitStep == 2))) continue;
            using Quillmoor::Agents::PlayerManager;
            auto* agent = PlayerManager::HasInstance() ? dynamic_cast<Quillmoor::Agents::PlayerAgent*>(
                                                             PlayerManager::Instance()->LocalPlayer.Get())
                                                       : nullptr;
            if (!agent) continue;
            const auto now = std::chrono::steady_clock::now();
            if (walk == 0) {
                Say("agent spawned");
                spawnedAt = now;
                // The mission's loading is over: the agent lets its player move.
                Quillmoor::MessageHubEvents::GameManagerCompletedLoadingEvent loaded;
                hub->GetMessageHub().Publish(loaded);
                if (fight) {
                    Say("fighting");
                    keyboard.Press("<Mouse>/leftButton");
                    keyboard.Press("<Keyboard>/w");
                    walk = 9;
                    wayStep = dashStep = now;
                } else if (walkScript) {
                    keyboard.Press("<Keyboard>/w");
                    walk = 1;
                } else {
                    walk = 8;
                }
                walkStep = now;
            }
            if (inventory && fruitStep == 0 && walk != 0 &&
                now - spawnedAt >= std::chrono::duration<double>(fruitAfter) && fruitLoad &&
                fruitLoad->IsDone()) {
                // The account's fetch arrives: two fruit.
                if (auto* fruit = fruitLoad->Result())
                    Quillmoor::DataManager::Instance()->_localItems.push_back(fruit);
                auto document = std::make_shared<Quillmoor::APIInventorySchemaV2>();
                document->resource_inventories.emplace();
                (*document->resource_inventories)["Fruit"]["FRUIT_001"] =
                    Quillmoor::ResourceInventoryItem{"FRUIT_001", 2};
                inventory->OnInventoryListUpdateFromServer(Quillmoor::InventoryListUpdateFromServerEvent{
                    document, {Quillmoor::APIInventorySchemaV2::InventoryType::resource_inventories}});
                Say("fruit loaded");
                fruitStep = 1;
                fruitLoadedAt = now;
            } else if (fruitStep == 1 && now - fruitLoadedAt >= std::chrono::seconds(1)) {
                UseOneFruit(*agent);
                fruitStep = 2;
            }
            if (walk == 9) {
                static const char* const ways[4] = {"<Keyboard>/w", "<Keyboard>/d", "<Keyboard>/s",
                                                    "<Keyboard>/a"};
                if (now - wayStep >= std::chrono::milliseconds(1500)) {
                    keyboard.Release(ways[fightWay]);
                    fightWay = (fightWay + 1) % 4;
                    keyboard.Press(ways[fightWay]);
                    wayStep = now;
                }
                if (now - statsStep >= std::chrono::seconds(1)) {
                    const auto& stats = runner->stats();
                    Say("snapshots applied " + std::to_string(stats.snapshotsApplied) + " late " +
                        std::to_string(stats.snapshotsLate) + " newest " +
                        std::to_string(stats.newestSnapshotTick) + " without_baseline " +
                        std::to_string(stats.snapshotsWithoutBaseline));
                    statsStep = now;
                }
                if (now - walkStep >= std::chrono::seconds(5)) {
                    auto* weapons = agent->GetComponent<Quillmoor::Weapons::AgentWeaponController>();
                    Say("fired " + std::to_string(weapons ? weapons->Network_FireCount() : -1));
                    walkStep = now;
                }
                if (!dashing && now - dashStep >= std::chrono::seconds(3)) {
                    keyboard.Press("<Keyboard>/space");
                    dashing = true;
                    dashStep = now;
                } else if (dashing && now - dashStep >= std::chrono::milliseconds(60)) {
                    keyboard.Release("<Keyboard>/space");
                    dashing = false;
                }
            } else if (walk == 1 && now - walkStep >= std::chrono::seconds(2)) {
                keyboard.Release("<Keyboard>/w");
                Say("released W");
                walk = 2;
                walkStep = now;
            } else if (walk == 2 && now - walkStep >= std::chrono::milliseconds(1500)) {
                const loom::Vector3 at = agent->transform()->position();
                char line[96];
                std::snprintf(line, sizeof line, "agent at %.4f %.4f", at.x, at.y);
                Say(line);
                Say("rollbacks " + std::to_string(runner->stats().rollbacks));
                walk = 3;
                walkStep = now;
            } else if (walk == 3) {
                // The test character, once the server's spawn reached this
                // peer; the round's wave enemies are networked characters too.
                Quillmoor::Agents::CharacterAgent* found = nullptr;
                if (active)
                    for (auto* character : active->FindObjectsOfType<Quillmoor::Agents::CharacterAgent>())
                        if (character->runner() && character->gameObject()->name().rfind(
                                                       Quillmoor::Agents::TestCharacterTemplate, 0) == 0)
                            found = character;
                if (found) {
                    target = loom::Handle<Quillmoor::Agents::CharacterAgent>(found);
                    Quillmoor::Agents::IHealth* health = found->GetHealth();
                    const loom::Vector3 to = found->transform()->position();
                    char line[128];
                    std::snprintf(line, sizeof line, "target at %.4f %.4f hit points %d", to.x, to.y,
                                  health ? health->CurrentHP() : -1);
                    Say(line);
                    if (health)
                        health->SetLocal_OnAgentHPChanged([](Quillmoor::OnChanged<int32_t> change) {
                            Say("target hit points " + std::to_string(change.NewValue));
                        });
                    // Up or down to the target's height; it stands to the left,
                    // where the agent aims while nothing turns it.
                    walkKey = to.y >= agent->transform()->position().y ? "<Keyboard>/w" : "<Keyboard>/s";
                    keyboard.Press(walkKey);
                    walk = 4;
                    walkStep = now;
                } else if (now - walkStep >= std::chrono::seconds(5)) {
                    Say("no target");
                    walk = 5;
                    walkStep = now;
                }
            } else if (walk == 4) {
                const float y = agent->transform()->position().y;
                const float goal = target ? target->transform()->position().y : y;
                const bool up = walkKey == "<Keyboard>/w";
                if ((up ? y >= goal : y <= goal) || now - walkStep >= std::chrono::seconds(10)) {
                    keyboard.Release(walkKey);
                    walk = 5;
                    walkStep = now;
                }
            } else if (walk == 5 && now - walkStep >= std::chrono::milliseconds(1000)) {
                const loom::Vector3 at = agent->transform()->position();
                char line[96];
                std::snprintf(line, sizeof line, "agent rests at %.4f %.4f", at.x, at.y);
                Say(line);
                // One click of the fire button.
                keyboard.Press("<Mouse>/leftButton");
                walk = 6;
                walkStep = now;
            } else if (walk == 6 && now - walkStep >= std::chrono::milliseconds(60)) {
                // Well inside the weapon's cooldown, so one press is one shot.
                keyboard.Release("<Mouse>/leftButton");
                walk = 7;
                walkStep = now;
            } else if (walk == 7 && now - walkStep >= std::chrono::milliseconds(1500)) {
                // The confirmed count: the server's, once the client has reconciled.
                auto* weapons = agent->GetComponent<Quillmoor::Weapons::AgentWeaponController>();
                Say("fired " + std::to_string(weapons ? weapons->Network_FireCount() : -1) + " with " +
                    std::to_string(weapons ? weapons->Network_ActiveWeaponID() : 0));
                walk = 8;
            }
        }
    }
    // The controls hold the input system's actions; they go before it.
    if (controls) controls->SetActions(nullptr);
    input.Detach();
    Quillmoor::Agents::PlayerAgent::localControls = Quillmoor::Agents::PlayerAgent::ControlsSource();
    Quillmoor::Networking::GameHandler::network = nullptr;
    loom::Object::Destroy(handler->gameObject());
    loom::Object::Destroy(agentData);
    engine.RunFrame();
    if (!account.empty()) Quillmoor::UserRuntimeData::Shutdown();
    Say("bye");
    return code;
}
