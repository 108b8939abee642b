#pragma once
// What the scripted campaign chapters share: the "mm:ss" timer text, the
// authoring of seed texts, the chapter's tick arithmetic, the answers to the
// quest, the hero and weapons the chapter hands the local player, and the
// way chapters spawn one enemy.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agents/AgentManager.h"
#include "core/hub/SubscriptionToken.h"
#include "core/util/RNG.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace loom::net {
class NetworkRunner;
}
namespace Quillmoor {
class BuffData;
class CatCharacterSO;
class BaseWeaponSO;
class GearSkillSO;
}  // namespace Quillmoor
namespace Quillmoor::Agents {
class Agent;
class CharacterAgent;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Common {
class ObjectPool;
}

namespace Quillmoor::Campaigns {

class CampaignUtilities : public loom::Component {
public:
    LOOM_COMPONENT(CampaignUtilities)

    // The 92 characters a seed text is drawn from, in their fixed order.
    static constexpr std::string_view kSeedAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@#$%^&*()-_=+[]{};':\"\\|,.<>/?";

    // Minutes and seconds truncated toward zero, each at least two digits
    // with its own sign: 75 → "01:15", 6000 → "100:00", -5 → "00:-05".
    static std::string ModifiedFromSecondToMinutes(int32_t totalTime);
    // `length` characters drawn uniformly from the alphabet by a generator
    // seeded from the clock; empty for 0 or less. Authoring only: a chapter
    // seeds its own generator from the text it stores.
    static std::string GenerateRandomSeedString(int32_t length);
};

// Tick arithmetic of the chapters: counts start at the next tick.
namespace ChapterTicks {
// t + 1 + ⌈seconds × rate⌉.
int32_t EndTick(int32_t tick, float seconds, int32_t tickRate);
// seconds × rate rounded half to even, plus 1.
int32_t SpawnInterval(float seconds, int32_t tickRate);
}  // namespace ChapterTicks

// The hero and weapons a chapter equips the local player with.
struct ChapterLoadout {
    const CatCharacterSO* hero = nullptr;
    const BaseWeaponSO* primaryWeapon = nullptr;
    const BaseWeaponSO* augmentSkillWeapon = nullptr;  // may be empty
    const GearSkillSO* characterSkill = nullptr;       // only chapters with a character skill
};

namespace ChapterFrame {

// The quest messages of this device, through the campaigns' slot.
loom::dialogue::MessageSystem* Messages();
// The local player's agent (a dedicated server's stand-in included), or null.
Agents::Agent* LocalPlayer();
loom::Transform* LocalPlayerTransform();
// "Common"/`parameter` with the local player's transform as the sender.
void SendCommon(std::string_view parameter);

// Gives a player's cat model the hero's look; the home layer installs it on
// devices that draw cats, and without it the look stays as it is.
inline loom::DeviceValue<std::function<void(Agents::Agent&, const CatCharacterSO&)>> applyCatLook;

// Fades a player's held weapon out or in; the home layer installs it on
// devices that draw cats, and without it the weapon stays as it is.
inline loom::DeviceValue<std::function<void(Agents::Agent&, bool fadeIn)>> fadeWeaponDisplay;
// The local player's cat leaving ("FadeOut" on every animator of its cat
// display, the held weapon faded out) or coming back ("FadeIn", faded in).
void FadeLocalCat(bool fadeIn);
// One effect taken from `pool`, placed at `at` and shown; the longest main
// duration of its particle systems in seconds (0 without any). Nothing and
// 0 without a pool or when the pool gives nothing.
float ShowPooledEffect(Common::ObjectPool* pool, loom::Vector3 at);
// Where effects at the local player appear: its prop display, else its
// position; zero without a local player.
loom::Vector3 LocalPlayerPropDisplayPosition();

// Cat stats, skills and look from the hero, the primary weapon at level 0
// as the default and active weapon, the augment weapon when set and the
// character skill in its slot when set. Parts left empty are skipped.
void EquipLocalPlayer(const ChapterLoadout& loadout);
// The same for every player's cat, on the peer that holds the round's state
// without a player of its own (a dedicated server); nothing elsewhere. The
// number of cats equipped.
int EquipPlayersWithoutLocalPlayer(const ChapterLoadout& loadout);
// On that peer, equips the cats already there, each player's cat as it is
// spawned and every cat again once the round has loaded with all of them, so
// no cat ever fights the chapter with its account's own cat and gear: a
// player's device may start its round, and its blows reach the server,
// before the server's round has loaded. The loadout is read when a cat comes.
void EquipPlayersWithoutLocalPlayerFromTheirSpawn(std::vector<SubscriptionToken>& tokens,
                                                  std::function<ChapterLoadout()> loadout);
// The cats a chapter's step on "the player" acts on: a device's own cat; on
// the peer that holds the round's state without a cat of its own (a
// dedicated server) every player's; none elsewhere.
std::vector<Agents::Agent*> PlayersConcerned();
// Adds `buff` to (on) or takes it off (not on) each of those cats; nothing
// without a buff.
void SetBuffOnPlayersConcerned(const BuffData* buff, bool on);

// One enemy the way the chapters spawn them: at (x, y, 2), running the tree
// named after the session's quest, "IsHostile" set to `autoPursuit`, the
// death callback chained after the health's own, then `beforeActivation`.
// State authority only; null elsewhere or when the spawn fails.
struct EnemySpawn {
    Agents::CharacterAgent* characterTemplate = nullptr;
    loom::Vector2 position{};
    float z = 2.0f;
    bool autoPursuit = false;
    std::shared_ptr<Agents::AgentList> targetAgents;  // the tree's "TargetAgents" when set
    std::function<void(Agents::CharacterAgent*)> beforeActivation;
    std::function<void(Agents::CharacterAgent*)> onDead;
    std::function<void()> onDespawned;
};
Agents::CharacterAgent* SpawnEnemy(const EnemySpawn& spawn);

// A crossing: the route at a drawn index in configured order, then a drawn
// bit that swaps its ends. False, drawing nothing, without routes.
using RouteTable = std::vector<std::pair<loom::Vector2, loom::Vector2>>;
bool DrawRoute(SubtractiveRandom& random, const RouteTable& routes, loom::Vector2& start, loom::Vector2& end);

// One crossing as a scene document writes it.
struct ChapterRoute {
    loom::Vector2 Start{};
    loom::Vector2 End{};
    static void Reflect(loom::Fields<ChapterRoute>& f) {
        f.Add("Start", &ChapterRoute::Start).Add("End", &ChapterRoute::End);
    }
};
// The document's crossings into `routes` unless code filled them already.
void ResolveRoutes(RouteTable& routes, const std::vector<ChapterRoute>& document);

// A definition the scene's document names, unless code set one already.
template <class T>
void Resolve(const T*& field, const loom::AssetRef<T>& reference) {
    if (!field && !reference.empty()) field = reference.Get();
}
// An enemy template the document names: the spawns only need the template's
// name, so the chapter keeps a hidden child named after it that carries an
// agent, made once, unless code set the agent already.
void Resolve(Agents::CharacterAgent*& field, loom::GameObject& owner, const loom::TemplateRef& reference);

// The chapters' configuration checks: the agent data manager is there, the
// hero (and its character skill) and each configured weapon are in its local
// lists. Each failure is logged as an error naming the chapter's object
// path and returned as a line; run while laying out a scene, never while
// playing.
std::vector<std::string> CheckConfiguration(const loom::GameObject* context, const ChapterLoadout& loadout);

}  // namespace ChapterFrame

// A chapter's listener registration with this device's message system,
// released only from the system it was made with (one that went first has
// forgotten its listeners already).
// The hero of the chapter a campaign quest ("camp001" … "camp005") plays:
// the one its most recently spawned script keeps; null for other quests or
// before the chapter spawned on this device.
const CatCharacterSO* ChapterHero(std::string_view questId);

// The chapter scripts as scene components, so scene documents can name them.
void RegisterCampaignChapterTypes();

class ChapterMessageListener {
public:
    void Register(loom::dialogue::IMessageHandler* handler,
                  std::initializer_list<std::pair<const char*, const char*>> pairs);
    void Release(loom::dialogue::IMessageHandler* handler);

private:
    loom::dialogue::MessageSystem* _registeredWith = nullptr;
};

}  // namespace Quillmoor::Campaigns
