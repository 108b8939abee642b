#pragma once
// What a player may choose at a roguelike level-up. Each action asset serves
// every player: it is always handed the choosing player's context. The state
// authority asks whether an action can be offered, fixes what it will give
// just before the offer is sent, and executes it; the choosing player's peer
// only describes it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "platform/localization/LocalizedString.h"

namespace loom::render {
class Sprite;
}
namespace Quillmoor {
class AgentDataManager;
class CharacterBuffController;
}  // namespace Quillmoor
namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::RoguelikeMode {

class RoguelikeState;
class RoguelikeWeaponState;

// The view of one player that an action works on.
class IRoguelikeActionContext {
public:
    virtual ~IRoguelikeActionContext() = default;
    virtual Agents::Agent* PlayerAgent() const = 0;
    virtual RoguelikeWeaponState* WeaponState() const = 0;
    virtual RoguelikeMode::RoguelikeState* RoguelikeState() const = 0;
};

class RoguelikeActionSO : public DataAsset {
public:
    uint8_t _actionID = 0;
    uint8_t ActionID() const { return _actionID; }

    // The content check; every problem is logged as an error naming the
    // asset, and returned.
    virtual std::vector<std::string> OnValidate() const;
    // The name rule alone: "<id>_…" whose id equals the field.
    static std::vector<std::string> CheckName(const std::string& assetName, uint8_t actionID);
    std::string AssetName() const { return assetName.empty() ? name() : assetName; }

    virtual bool Server_IsActionExecutable(const IRoguelikeActionContext&) const { return true; }
    virtual void Server_OnBeforeSelection(const IRoguelikeActionContext&) const {}
    virtual loom::render::Sprite* Local_GetIcon(const IRoguelikeActionContext&) const { return nullptr; }
    virtual std::string Local_GetName(const IRoguelikeActionContext&) const { return {}; }
    virtual std::string Local_GetDescription(const IRoguelikeActionContext&) const { return {}; }
    virtual void Server_ExecuteAction(const IRoguelikeActionContext&) const {}
    virtual void Server_OnRestartQuest(const IRoguelikeActionContext&) const {}

    static void Reflect(Fields<RoguelikeActionSO>& f) {
        f.Inherit<DataAsset>().Add("_actionID", &RoguelikeActionSO::_actionID);
    }
};

class AddOneBuffActionSO : public RoguelikeActionSO {
public:
    static constexpr int32_t MAX_LEVEL = 5;
    AssetRef<BuffData> _buff;
    const BuffData* Buff() const { return _buff.Get(); }

    // The level of the agent's first buff with this id; 0 without one.
    static int32_t GetCurrentLevel(CharacterBuffController* controller, const BuffData* buff);
    // Whether the buff can still rise one level on this controller.
    static bool IsExecutable(CharacterBuffController* controller, const BuffData* buff);
    // Warns, and answers false, when the data manager does not hold the buff.
    bool ValidateBuff(const AgentDataManager& agentDataManager) const;

    std::vector<std::string> OnValidate() const override;
    bool Server_IsActionExecutable(const IRoguelikeActionContext& context) const override;
    loom::render::Sprite* Local_GetIcon(const IRoguelikeActionContext& context) const override;
    std::string Local_GetName(const IRoguelikeActionContext& context) const override;
    std::string Local_GetDescription(const IRoguelikeActionContext& context) const override;
    void Server_ExecuteAction(const IRoguelikeActionContext& context) const override;
    void Server_OnRestartQuest(const IRoguelikeActionContext& context) const override;

    static void Reflect(Fields<AddOneBuffActionSO>& f) {
        f.Inherit<RoguelikeActionSO>().Add("_buff", &AddOneBuffActionSO::_buff);
    }
};

class HealOreActionSO : public RoguelikeActionSO {
public:
    AssetRef<loom::render::Sprite> _icon;
    float _healPercentage = 0.0f;
    float _decreasedOreHealthPercentageToTriggerAction = 0.0f;
    loom::localization::LocalizedString _actionName;
    loom::localization::LocalizedString _description;

    bool Server_IsActionExecutable(const IRoguelikeActionContext& context) const override;
    loom::render::Sprite* Local_GetIcon(const IRoguelikeActionContext& context) const override;
    std::string Local_GetName(const IRoguelikeActionContext& context) const override;
    std::string Local_GetDescription(const IRoguelikeActionContext& context) const override;
    void Server_ExecuteAction(const IRoguelikeActionContext& context) const override;

    static void Reflect(Fields<HealOreActionSO>& f) {
        f.Inherit<RoguelikeActionSO>()
            .Add("_icon", &HealOreActionSO::_icon)
            .Add("_healPercentage", &HealOreActionSO::_healPercentage)
            .Add("_decreasedOreHealthPercentageToTriggerAction",
                 &HealOreActionSO::_decreasedOreHealthPercentageToTriggerAction)
            .Add("_actionName", &HealOreActionSO::_actionName)
            .Add("_description", &HealOreActionSO::_description);
    }
};

class IncreaseEXPGainActionSO : public RoguelikeActionSO {
public:
    AssetRef<loom::render::Sprite> _icon;
    std::vector<float> _expGainMultiplier;
    loom::localization::LocalizedString _actionName;
    loom::localization::LocalizedString _description;

    bool Server_IsActionExecutable(const IRoguelikeActionContext& context) const override;
    loom::render::Sprite* Local_GetIcon(const IRoguelikeActionContext& context) const override;
    std::string Local_GetName(const IRoguelikeActionContext& context) const override;
    std::string Local_GetDescription(const IRoguelikeActionContext& context) const override;
    void Server_ExecuteAction(const IRoguelikeActionContext& context) const override;

    static void Reflect(Fields<IncreaseEXPGainActionSO>& f) {
        f.Inherit<RoguelikeActionSO>()
            .Add("_icon", &IncreaseEXPGainActionSO::_icon)
            .Add("_expGainMultiplier", &IncreaseEXPGainActionSO::_expGainMultiplier)
            .Add("_actionName", &IncreaseEXPGainActionSO::_actionName)
            .Add("_description", &IncreaseEXPGainActionSO::_description);
    }
};

class UpgradePrimaryWeaponActionSO : public RoguelikeActionSO {
public:
    bool Server_IsActionExecutable(const IRoguelikeActionContext& context) const override;
    void Server_OnBeforeSelection(const IRoguelikeActionContext& context) const override;
    loom::render::Sprite* Local_GetIcon(const IRoguelikeActionContext& context) const override;
    std::string Local_GetName(const IRoguelikeActionContext& context) const override;
    std::string Local_GetDescription(const IRoguelikeActionContext& context) const override;
    void Server_ExecuteAction(const IRoguelikeActionContext& context) const override;
    static void Reflect(Fields<UpgradePrimaryWeaponActionSO>& f) { f.Inherit<RoguelikeActionSO>(); }
};

class UpgradeSecondaryWeaponActionSO : public RoguelikeActionSO {
public:
    bool Server_IsActionExecutable(const IRoguelikeActionContext& context) const override;
    void Server_OnBeforeSelection(const IRoguelikeActionContext& context) const override;
    loom::render::Sprite* Local_GetIcon(const IRoguelikeActionContext& context) const override;
    std::string Local_GetName(const IRoguelikeActionContext& context) const override;
    std::string Local_GetDescription(const IRoguelikeActionContext& context) const override;
    void Server_ExecuteAction(const IRoguelikeActionContext& context) const override;
    static void Reflect(Fields<UpgradeSecondaryWeaponActionSO>& f) { f.Inherit<RoguelikeActionSO>(); }
};

class UpgradeWeaponActionUtilities {
public:
    static constexpr const char* LOCALIZATION_TABLE = "UpgradeLocalization";
    static bool Server_IsActionExecutable(uint16_t weaponID);
    static loom::render::Sprite* Local_GetIcon(uint16_t weaponID);
    static std::string Local_GetName(uint16_t weaponID, int32_t currentUpgradeLevel, int32_t buffID);
    static std::string Local_GetDescription(uint16_t weaponID, int32_t currentUpgradeLevel, int32_t buffID);
};

// The context player's components; none when the agent lacks them.
CharacterBuffController* BuffControllerOf(const IRoguelikeActionContext& context);

// The asset types of this mode, once per process.
void RegisterRoguelikeTypes();

}  // namespace Quillmoor::RoguelikeMode
