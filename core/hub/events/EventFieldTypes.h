#pragma once
// Field types of the hub events that belong to other layers. Each is the
// thinnest stand-in that lets an event be declared here without pulling those
// layers in: an opaque enumeration, a forward declaration held by pointer, or
// a small value. The owning layer completes or replaces them.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/PlayerRef.h"

namespace loom::net {
class NetworkObject;
class NetworkRunner;
}  // namespace loom::net

namespace Quillmoor {

// Screen ids; the screen registry defines the values.
enum class EViewLogicID : int32_t;

// The parameters of a screen, by name.
using ViewInfo = std::map<std::string, std::any, std::less<>>;

using Callback = std::function<void()>;
template <class T>
using CallbackOf = std::function<void(T)>;

// The networking service's player of a session, spawned objects and session runners.
using PlayerRef = loom::net::PlayerRef;
using NetworkObject = loom::net::NetworkObject;
using NetworkRunner = loom::net::NetworkRunner;

// Presentation assets, held by pointer.
class Sprite;
class Texture2D;

// Definitions (data assets) of other subsystems, held by pointer.
class CatCharacterSO;
class BaseWeaponSO;
class ItemDataSO;
class LootDataSO;

enum class OAuthAction : int32_t { login = 0, signup = 1, link = 2 };
enum class OAuthProvider : int32_t { external = 0, secondExternal = 1 };

enum class EGameSessionType : int32_t { HomeSpace = 0, MainGame = 1, SocialHub = 2, Lobby = 3 };

enum class EBlockLocalInputSource : int32_t {
    Default = 0,
    ChatBox = 1,
    Pause = 2,
    Cutscene = 3,
    SearchFriend = 4,
    Lobby = 5,
    Tutorial = 6,
    FullScreenUI = 7,
    MatchMaking = 8,
};
enum class ESkillType : int32_t {
    MainSkill = 0,
    AugmentSkill = 1,
    PrimaryCharacterSkill = 2,
    SecondaryCharacterSkill = 3,
    WeaponBasicAttack = 4,
};
// The kind of a rewarded advert; analytics keys carry its name.
enum class AdRewardType : int32_t {
    None = 0,
    LocalPlayerRevive = 1,
    AdEnergyRefill = 2,
    DoubleMapReward = 3
};
enum class ESkillAimMode : int32_t { NoAim = 0, Aimable = 1 };
enum class EAttribute : int32_t { Strength = 0, Tech = 1, Occult = 2 };
enum class EPauseSource : int32_t { WaveEvent = 0, GameSettings = 1, RevivePanel = 2 };

}  // namespace Quillmoor
