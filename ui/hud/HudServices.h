#pragma once
// What the mission screen reads from and asks of the subsystems around it.
// Each entry is a replaceable function: the defaults read the game context,
// the mission room and the constants; later subsystems (inventory, gear
// skills, the HUD widgets) and tests put their own in. One switch answers
// whether this is a phone, so tests can take both the phone and the desktop
// road in a desktop build.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Signal.h"

namespace loom::ui {
class UIObject;
}
namespace loom::render {
class Sprite;
}

namespace Quillmoor {

struct UI_BuffProps;

// One player of the mission room as the friend list shows it.
struct HudRoomPlayer {
    PlayerRef ref;
    std::string displayName;
    int32_t ping = 0;
    std::string iconUrl;  // empty: the player has no picture
    // The room player's ping-changed signal; none for a player without one.
    loom::Signal<PlayerRef, int32_t>* pingChanged = nullptr;
};

// The aim telegraph of the local player's gear for a skill type.
class ISkillTelegraph {
public:
    virtual ~ISkillTelegraph() = default;
    virtual void OnTouchStart(ESkillType type) = 0;
    virtual void OnTouchMove(ESkillType type, float x, float y, float maxRadius) = 0;
    virtual void OnTouchEnd(ESkillType type) = 0;
};

struct HudUseItemContent {
    std::string iconUrl;
    int32_t amount = 0;
};

struct HudServices {
    std::function<bool()> isMobile;
    std::function<bool()> isTutorialMap;
    std::function<bool()> isOnboardingMap;
    std::function<bool()> isMissionMap;
    std::function<bool()> isSingleQuickMatch;
    std::function<std::string()> questId;
    std::function<std::vector<HudRoomPlayer>()> roomPlayers;
    std::function<PlayerRef()> localPlayer;
    // The health of a player's agent as (maximum, current); none without an agent.
    std::function<std::optional<std::pair<int32_t, int32_t>>(PlayerRef)> agentHealth;
    std::function<bool()> hasAugmentSkillWeapon;
    // Asks the local player agent to republish its skill icons and stacks.
    std::function<void()> refreshSkillUI;
    std::function<ISkillTelegraph*()> telegraph;
    // The local player's aim lock of the shoot stick.
    std::function<void(bool locked)> setShootAimLock;
    // The first fruit stack of the inventory; none when it has none.
    std::function<std::optional<HudUseItemContent>()> useItemContent;
    // Calls `changed` whenever the usable items change; the token ends it.
    std::function<SubscriptionToken(IMessageHub&, std::function<void()> changed)> subscribeUseItemChanged;
    std::function<void()> completeOnboarding;
    std::function<bool()> hasRoguelikeManager;
    std::function<void()> followNextPlayer;
    // The content address of a sprite, for the skill icons.
    std::function<std::string(const loom::AssetRef<loom::render::Sprite>&)> spriteUrl;
    std::function<void(const std::string& scene)> loadScene;
    std::function<void(loom::ui::UIObject* popup, const std::string& content, float duration)> showWarning;
    std::function<std::string(const std::string& table, const std::string& key)> localize;

    // The services as the running game has them.
    static HudServices& Current();
    // Back to the defaults.
    static void Reset();
};

// The HUD widgets (player panel, quest tracker, dialogue panel, chat box, …)
// come with their own subsystems. The screen calls them by the name of their
// part of the layout; a widget nobody has registered is a placeholder that
// does nothing.
class HudWidgets {
public:
    struct Entry {
        std::function<void(loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub)> init;
        std::function<void(loom::ui::UIObject* part)> reset;
    };
    // A row of buff icons showing a player's buffs in order.
    using BuffRow = std::function<void(loom::ui::UIObject* buffList, const std::vector<UI_BuffProps>& props)>;
    static void Register(std::string name, Entry entry);
    static void SetBuffRow(BuffRow show);
    static void Clear();
    static void Init(std::string_view name, loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub);
    static void Reset(std::string_view name, loom::ui::UIObject* part);
    static void ShowBuffs(loom::ui::UIObject* buffList, const std::vector<UI_BuffProps>& props);

private:
    static std::map<std::string, Entry, std::less<>>& Entries();
    static BuffRow& Row();
};

}  // namespace Quillmoor
