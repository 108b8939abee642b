/*
 * Fills the HudWidgets registry with pairs of callbacks keyed by the name of a layout part. The
 * first callback of a pair finds the logic bound to the part and starts it, with the screen's
 * token list and hub where it takes them; the second, where there is one, resets it. Nothing is
 * built at install time. Apart from the chat box, the callbacks look their widget up through its
 * Of when they run, so the registry holds no widget pointers and a part that yields no widget is
 * passed over. The chat box is created in its slot and owned by the slot's data.
 */
#include "ui/hudwidgets/InRoundHud.h"

#include <memory>

#include "platform/ui/UIText.h"
#include "ui/hud/HudServices.h"
#include "ui/hudwidgets/BuffRow.h"
#include "ui/hudwidgets/HomeButtons.h"
#include "ui/hudwidgets/PlayerPanel.h"
#include "ui/hudwidgets/QuestViews.h"
#include "ui/hudwidgets/SkillButton.h"
#include "ui/hudwidgets/WaveWidgets.h"
#include "ui/social/ChatBox.h"

namespace Quillmoor {

namespace {

// The round's chat box is the social chat widget, made inside its layout
// slot when the round's screen opens (the chat package comes with the home
// space, so a round without it has no chat) and disposed with the screen.
// Reset ends its subscriptions, saves the conversations and lets the
// widget's logic go; the view stays.
void InstallChatBox() {
    // Calls Reset while the slot still owns the box, then empties the slot's data, which drops
    // that reference. any_cast gives null when the data is empty or holds another type, so Reset
    // is skipped for a slot that got no chat box.
    auto reset = [](loom::ui::UIObject* part) {
        if (!part) return;
        if (auto* bound = std::any_cast<std::shared_ptr<UI_ChatBox>>(&part->data)) (*bound)->Reset();
        part->data.reset();
    };
    // reset is captured by value because both callbacks run after this function has returned.
    HudWidgets::Register("ChatBox", {[reset](loom::ui::UIObject* part, TokenList&, IMessageHub* hub) {
                                         auto* slot = dynamic_cast<loom::ui::UIComponent*>(part);
                                         if (!slot || !hub) return;
                                         // The same slot may be opened again: the earlier box is
                                         // ended first, or it would stay subscribed beside the new
                                         // one.
                                         reset(slot);
                                         if (auto box = UI_ChatBox::InitInSlot(slot, hub))
                                             slot->data = std::move(box);
                                     },
                                     reset});
}

}  // namespace

void InstallInRoundHudWidgets() {
    InstallPlayButton();
    InstallChatBox();
    InstallQuestViews();
    // The buff row has a hook of its own instead of a part name: the caller hands in the list
    // object and the buffs to show.
    HudWidgets::SetBuffRow([](loom::ui::UIObject* buffList, const std::vector<UI_BuffProps>& props) {
        if (auto row = UI_BuffList::Of(buffList)) row->UpdateBuffIcon(props);
    });
    HudWidgets::Register("PlayerPanel",
                         {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                              auto panel = UI_PlayerPanel::Of(part);
                              if (!panel) return;
                              // The HP text belongs to the enclosing top-left block.
                              loom::ui::UITextField* hpValue =
                                  part->parent() ? part->parent()->GetChild<loom::ui::UITextField>("HpValue")
                                                 : nullptr;
                              // The service is read when the screen opens, not at install. An
                              // unset service and a null texture come to the same: Init gets null
                              // and leaves the minimap holder's picture alone.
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
    const std::pair<const char*, ESkillType> skills[] = {
        {"MainSkill", ESkillType::MainSkill},
        {"AugmentSkill", ESkillType::AugmentSkill},
        {"PrimaryCharacterSkill", ESkillType::PrimaryCharacterSkill},
        {"SecondaryCharacterSkill", ESkillType::SecondaryCharacterSkill}};
    // The registered name becomes, for example, "SkillButton:MainSkill". type is copied into the
    // callback because the loop variable is gone by the time a screen opens. There is no reset
    // callback; Init is given the screen's token list.
    for (auto [name, type] : skills) {
        HudWidgets::Register(std::string("SkillButton:") + name,
                             {[type](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                  if (auto button = UI_SkillButton::Of(part)) button->Init(tokens, hub, type);
                              },
                              nullptr});
    }
    // Two layout parts share one widget class; the flag copied into the callback tells Init which
    // of them it serves.
    for (bool roguelike : {false, true}) {
        HudWidgets::Register(roguelike ? "WaveActionPanel+Roguelike" : "WaveActionPanel",
                             {[roguelike](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                  if (auto panel = UI_WaveActionPanel::Of(part))
                                      panel->Init(tokens, hub, roguelike);
                              },
                              [](loom::ui::UIObject* part) {
                                  if (auto panel = UI_WaveActionPanel::Of(part)) panel->Reset();
                              }});
    }
}

}  // namespace Quillmoor
