/*
 * Supplies the default functions behind the mission screen's services and keeps the registry of
 * HUD widgets. The defaults look up the session, the player manager and the local agent at the
 * moment of the call, so the table can be built before these exist, and they answer with an empty
 * value or do nothing when one is absent. The service table, the widget entries and the buff row
 * are function-local statics shared by the whole process. HudServices::Reset and HudWidgets::Clear
 * are independent: restoring the services leaves registered widgets in place, and the other way
 * round.
 */
#include "ui/hud/HudServices.h"

#include "agents/Agent.h"
#include "agents/IHealth.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "core/localization/LocalizationData.h"
#include "core/settings/Const.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "ui/camera/CameraFollow.h"
#include "ui/popups/OverlayPopups.h"

namespace Quillmoor {

using Maps::Models::GameContext;

namespace {

// The cast gives null both when there is no local player and when its agent is of another type, so
// callers test the result.
Agents::PlayerAgent* LocalPlayerAgent() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    return dynamic_cast<Agents::PlayerAgent*>(Agents::PlayerManager::Instance()->LocalPlayer.Get());
}

// telegraph, useItemContent, subscribeUseItemChanged, completeOnboarding and hasRoguelikeManager
// stay empty here. Calling an empty std::function throws std::bad_function_call, so a caller tests
// these before use.
HudServices Defaults() {
    HudServices s;
    s.isMobile = [] { return Settings::Const::IsMobile; };
    // The cycle-view button moves the spectator view on.
    s.followNextPlayer = [] { Cameras::BasicCameraFollow::ChangeFollowTargetToNextPlayer(); };
    // A sprite's content key is the address the HUD's loaders take.
    s.spriteUrl = [](const loom::AssetRef<loom::render::Sprite>& icon) { return icon.key(); };
    s.isTutorialMap = [] { return GameContext::IsTutorialMap(); };
    s.isOnboardingMap = [] { return GameContext::IsOnboardingMap(); };
    s.isMissionMap = [] { return GameContext::IsMissionMap(); };
    s.isSingleQuickMatch = [] { return GameContext::IsSingleQuickMatch(); };
    s.questId = [] {
        // Missing session properties and a missing quest id both come out as an empty string.
        const auto& props = GameContext::SessionProps();
        return props && props->QuestId ? *props->QuestId : std::string();
    };
    s.roomPlayers = [] {
        std::vector<HudRoomPlayer> players;
        if (!Networking::Session::HasInstance()) return players;
        for (auto& [ref, player] : Networking::Session::Instance()->GetRoomPlayers()) {
            if (!player) continue;
            HudRoomPlayer entry;
            entry.ref = ref;
            entry.displayName = player->DisplayName();
            entry.ping = player->Ping();
            // This points into the room player itself, so whoever connects to it must disconnect
            // before that player is destroyed.
            entry.pingChanged = &player->OnPingChangedCallback;
            players.push_back(std::move(entry));
        }
        return players;
    };
    s.localPlayer = [] {
        return Networking::Session::HasInstance() ? Networking::Session::Instance()->LocalPlayer()
                                                  : PlayerRef::None();
    };
    // The agents of the scene's player manager.
    s.agentHealth = [](PlayerRef player) -> std::optional<std::pair<int32_t, int32_t>> {
        Agents::Agent* agent = nullptr;
        // TryGetPlayer fills `agent`, so the null tests have to follow it. The pair below is
        // maximum first: an agent at 30 of 100 gives {100, 30}.
        if (!Agents::PlayerManager::HasInstance() ||
            !Agents::PlayerManager::Instance()->TryGetPlayer(player, agent) || !agent || !agent->GetHealth())
            return std::nullopt;
        return std::pair{agent->GetHealth()->RuntimeMaxHP(), agent->GetHealth()->CurrentHP()};
    };
    s.refreshSkillUI = [] {
        if (auto* local = LocalPlayerAgent()) local->Local_ForceUpdatePlayerUI();
    };
    s.hasAugmentSkillWeapon = [] {
        auto* local = LocalPlayerAgent();
        // Without an agent or a weapon controller the answer is false, the same as for an empty
        // augment slot.
        auto* weapons = local ? local->WeaponController() : nullptr;
        return weapons && !weapons->Network_AugmentSkillWeapon().IsEmpty();
    };
    s.setShootAimLock = [](bool locked) {
        auto* local = LocalPlayerAgent();
        if (auto* aim = local ? local->AimDirectionInput() : nullptr)
            aim->UpdateMobileAimLock(Agents::EUpdateMobileAimLockSource::ShootButton, locked);
    };
    s.loadScene = [](const std::string& scene) {
        // Without a current engine the request is dropped.
        if (auto* engine = loom::Engine::CurrentOrNull()) engine->scenes().LoadScene(scene);
    };
    s.showWarning = [](loom::ui::UIObject* popup, const std::string& content, float duration) {
        if (auto warning = Quillmoor::UI_WarningPopup::Of(popup)) warning->Show(content, duration);
    };
    s.localize = [](const std::string& table, const std::string& key) {
        return Localization::LocalizationData::GetLocaleString(table, key);
    };
    return s;
}

}  // namespace

HudServices& HudServices::Current() {
    // Handed out by reference, so assigning to one field replaces that service for every later
    // caller.
    static HudServices services = Defaults();
    return services;
}

void HudServices::Reset() {
    // Assigns into the same object: references from Current() stay valid and see the defaults,
    // while functions copied out earlier keep their old target.
    Current() = Defaults();
}

std::map<std::string, HudWidgets::Entry, std::less<>>& HudWidgets::Entries() {
    // std::less<> lets find() take a string_view without building a string.
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

void HudWidgets::Register(std::string name, Entry entry) {
    // A second registration replaces the whole entry. Registering only an init under a known name
    // therefore also drops the earlier reset.
    Entries()[std::move(name)] = std::move(entry);
}

void HudWidgets::Clear() {
    Entries().clear();
    Row() = nullptr;
}

void HudWidgets::Init(std::string_view name, loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
    auto it = Entries().find(name);
    // An entry may have an init without a reset or the reverse, so each function is tested on its
    // own.
    if (it != Entries().end() && it->second.init) it->second.init(part, tokens, hub);
}

HudWidgets::BuffRow& HudWidgets::Row() {
    static BuffRow row;
    return row;
}

void HudWidgets::SetBuffRow(BuffRow show) {
    Row() = std::move(show);
}

void HudWidgets::ShowBuffs(loom::ui::UIObject* buffList, const std::vector<UI_BuffProps>& props) {
    // An empty std::function would throw when called, hence the test for the time before
    // SetBuffRow or after Clear.
    if (buffList && Row()) Row()(buffList, props);
}

void HudWidgets::Reset(std::string_view name, loom::ui::UIObject* part) {
    auto it = Entries().find(name);
    if (it != Entries().end() && it->second.reset) it->second.reset(part);
}

}  // namespace Quillmoor
