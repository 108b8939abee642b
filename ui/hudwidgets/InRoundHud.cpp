#include "ui/hudwidgets/InRoundHud.h"

#include "platform/ui/UIText.h"
#include "ui/hud/HudServices.h"
#include "ui/hudwidgets/BuffRow.h"
#include "ui/hudwidgets/HomeButtons.h"
#include "ui/hudwidgets/PlayerPanel.h"
#include "ui/hudwidgets/QuestViews.h"
#include "ui/hudwidgets/SkillButton.h"
#include "ui/hudwidgets/WaveWidgets.h"

namespace Quillmoor {

void InstallInRoundHudWidgets() {
    InstallPlayButton();
    InstallQuestViews();
    HudWidgets::SetBuffRow([](loom::ui::UIObject* buffList, const std::vector<UI_BuffProps>& props) {
        if (auto row = UI_BuffList::Of(buffList)) row->UpdateBuffIcon(props);
    });
    HudWidgets::Register("PlayerPanel",
                         {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                              auto panel = UI_PlayerPanel::Of(part);
                              if (!panel) return;
                              // The HP text belongs to the enclosing top-left block.
                              loom::ui::UITextField* hpValue =
                                  part->parent() ? part->parent()->GetChild<loom::ui::UITextField>("HpValue") : nullptr;
                              auto& texture = PlayerPanelServices::Current().miniMapTexture;
                              panel->Init(tokens, hub, texture ? texture() : nullptr, hpValue);
                          },
                          [](loom::ui::UIObject* part) {
                              if (auto panel = UI_PlayerPanel::Of(part)) panel->Reset();
                          }});
    HudWidgets::Register("EnemyWaveBar", {[](loom::ui::UIObject* part, TokenList&, IMessageHub*) {
                                              if (auto bar = UI_EnemyWaveBar::Of(part)) bar->Init();
                                          },
                                          [](loom::ui::UIObject* part) {
                                              if (auto bar = UI_EnemyWaveBar::Of(part)) bar->Reset();
                                          }});
    const std::pair<const char*, ESkillType> skills[] = {{"MainSkill", ESkillType::MainSkill},
                                                         {"AugmentSkill", ESkillType::AugmentSkill},
                                                         {"PrimaryCharacterSkill", ESkillType::PrimaryCharacterSkill},
                                                         {"SecondaryCharacterSkill", ESkillType::SecondaryCharacterSkill}};
    for (auto [name, type] : skills) {
        HudWidgets::Register(std::string("SkillButton:") + name,
                             {[type](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                  if (auto button = UI_SkillButton::Of(part)) button->Init(tokens, hub, type);
                              },
                              nullptr});
    }
    for (bool roguelike : {false, true}) {
        HudWidgets::Register(roguelike ? "WaveActionPanel+Roguelike" : "WaveActionPanel",
                             {[roguelike](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                  if (auto panel = UI_WaveActionPanel::Of(part)) panel->Init(tokens, hub, roguelike);
                              },
                              [](loom::ui::UIObject* part) {
                                  if (auto panel = UI_WaveActionPanel::Of(part)) panel->Reset();
                              }});
    }
}

}  // namespace Quillmoor
