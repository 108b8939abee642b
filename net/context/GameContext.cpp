/*
 * Keeps the device's record of which session runners exist, the current map and the session's
 * properties, and answers questions about the round from them. Adding or removing a runner
 * recomputes the game state and raises the change signal. Most map and quest queries combine that
 * state with the session properties, so they give false when no properties are set.
 * InstallCoreViews hands some of these answers to core code as callbacks.
 */
#include "net/context/GameContext.h"

#include "core/content/SceneSO.h"
#include "core/hub/events/MissionEvents.h"
#include "core/net/Session.h"
#include "core/ui/LoadingViewLogic.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor {
namespace Attribute {

const char* ToString(EGameState state) {
    switch (state) {
        case EGameState::HomeSpace:
            return "HomeSpace";
        case EGameState::HomeSpaceInRoom:
            return "HomeSpaceInRoom";
        case EGameState::MainGame:
            return "MainGame";
        case EGameState::SocialHub:
            return "SocialHub";
        case EGameState::SocialHubInRoom:
            return "SocialHubInRoom";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace Attribute

namespace Maps::Models {

namespace {

const char* TypeName(EGameSessionType type) {
    switch (type) {
        case EGameSessionType::HomeSpace:
            return "HomeSpace";
        case EGameSessionType::MainGame:
            return "MainGame";
        case EGameSessionType::SocialHub:
            return "SocialHub";
        case EGameSessionType::Lobby:
            return "Lobby";
    }
    return "";
}

struct State {
    State() = default;
    explicit State(loom::Engine& engine) : engine_(&engine) {}
    // Valid only on a State built from an engine; the default one has a null engine_.
    loom::Engine& engine() const { return *engine_; }
    loom::Engine* engine_ = nullptr;
    Maps::Map* currentMap = nullptr;
    std::shared_ptr<Networking::Models::SessionProps> sessionProps;
    GameContext::GameSessionRunnerMap runners;
    Attribute::EGameState gameState = Attribute::EGameState::HomeSpace;
    loom::Signal<Attribute::EGameState> changed;
    GameContext::MissionFlags flags;
};

// One context per device: per running engine, and one for code that runs
// without an engine (tools, plain unit tests).
State& state() {
    static loom::EngineLocal<State> perEngine;
    if (loom::Engine::CurrentOrNull()) return perEngine.Get();
    // Shared by all code that runs without an engine and kept for the whole process, so values
    // carry over until ResetForTesting.
    static State withoutEngine;
    return withoutEngine;
}

bool InMission() {
    // True for MainGame alone: while a home space or social hub runner exists beside the main
    // game, the state is one of the InRoom ones and this is false.
    return state().gameState == Attribute::EGameState::MainGame;
}

const Networking::Models::SessionProps* Props() {
    return state().sessionProps.get();
}

bool QuestContains(const char* part) {
    const auto* props = Props();
    // Matches anywhere in the quest id; missing properties or a missing id count as no match.
    return props && props->QuestId && props->QuestId->find(part) != std::string::npos;
}

}  // namespace

GameContext::MissionFlags& GameContext::JustEnded() {
    return state().flags;
}

Maps::Map* GameContext::CurrentMap() {
    return state().currentMap;
}
void GameContext::SetCurrentMap(Maps::Map* map) {
    state().currentMap = map;
}

const std::shared_ptr<Networking::Models::SessionProps>& GameContext::SessionProps() {
    return state().sessionProps;
}
void GameContext::SetSessionProps(std::shared_ptr<Networking::Models::SessionProps> props) {
    state().sessionProps = std::move(props);
}

loom::Signal<Attribute::EGameState>& GameContext::OnCurrentGameSessionChanged() {
    return state().changed;
}

const GameContext::GameSessionRunnerMap& GameContext::GameSessionRunners() {
    return state().runners;
}

void GameContext::AddGameSessionRunner(EGameSessionType type, Runner* runner) {
    loom::Log::Info(loom::Format("GameContext.AddGameSessionRunner: {0}", TypeName(type)));
    // emplace does not overwrite, so on a duplicate type the first runner stays, and neither the
    // state nor the signal is touched.
    if (!state().runners.emplace(type, runner).second) {
        loom::Log::Error(loom::Format(
            "GameContext.AddGameSessionRunner: The key {0} already exists! Ignoring...", TypeName(type)));
        return;
    }
    UpdateCurrentGameState();
}

void GameContext::RemoveGameSessionRunner(EGameSessionType type) {
    loom::Log::Info(loom::Format("GameContext.RemoveGameSessionRunner: {0}", TypeName(type)));
    // erase gives the number of entries removed; 0 means the type was not registered, and
    // listeners are not told.
    if (state().runners.erase(type) == 0) {
        loom::Log::Error(loom::Format(
            "GameContext.RemoveGameSessionRunner: The key {0} does not exist! Ignoring...", TypeName(type)));
        return;
    }
    UpdateCurrentGameState();
}

bool GameContext::TryGetGameSessionRunner(EGameSessionType type, Runner*& runner) {
    auto it = state().runners.find(type);
    const bool found = it != state().runners.end();
    // The out parameter is always written, null when the type is absent, so no old pointer
    // survives a failed lookup.
    runner = found ? it->second : nullptr;
    return found;
}

void GameContext::UpdateCurrentGameState() {
    auto& s = state();
    const bool home = s.runners.contains(EGameSessionType::HomeSpace);
    const bool main = s.runners.contains(EGameSessionType::MainGame);
    const bool hub = s.runners.contains(EGameSessionType::SocialHub);
    using Attribute::EGameState;
    // Home space wins over the social hub. Home and main give HomeSpaceInRoom; removing home then
    // gives MainGame. With none of the three, as when the last runner goes or only a Lobby is
    // there, the previous state stays.
    if (home) {
        s.gameState = main ? EGameState::HomeSpaceInRoom : EGameState::HomeSpace;
    } else if (main) {
        s.gameState = hub ? EGameState::SocialHubInRoom : EGameState::MainGame;
    } else if (hub) {
        s.gameState = EGameState::SocialHub;
    }
    auto flag = [](bool b) { return b ? "True" : "False"; };
    loom::Log::Info(loom::Format(
        "GameContext.UpdateCurrentGameState: {0}. [Debug Info] runnerCount: {1}, hasHomeSpaceRunner: {2}, "
        "hasMainGameRunner: {3}, hasSocialHubRunner: {4}",
        Attribute::ToString(s.gameState), s.runners.size(), flag(home), flag(main), flag(hub)));
    // Raised on every recomputation, even when the state is the same as before, so listeners must
    // cope with repeats.
    s.changed.Raise(s.gameState);
}

Attribute::EGameState GameContext::CurrentGameState() {
    return state().gameState;
}

bool GameContext::IsTutorialMap() {
    if (!InMission() || !Props()) return false;
    auto map = Props()->GetMapId();
    return map && map->PlanetID == EPlanetID::Special && map->SpecialEvents == ESpecialEvents::Tutorial;
}

bool GameContext::IsTutoriaQuickMatchMap() {
    const auto* props = Props();
    // Needs the exact room name and quest id, whereas IsQuickMatch accepts any quest id containing
    // "m00g", this one included.
    return InMission() && props && props->RoomName == "Onboarding" && props->QuestId == "m00g002";
}

bool GameContext::IsQuickMatch() {
    return InMission() && QuestContains("m00g");
}

bool GameContext::IsSingleQuickMatch() {
    // Counts the session's room players, so the answer can change during a round as players join
    // or leave.
    return IsQuickMatch() && Session::HasInstance() && Session::Instance()->RoomPlayers().size() == 1;
}

bool GameContext::IsOnboardingMap() {
    // The callback may be unset, which counts as no onboarding.
    return InMission() && onboardingHasInstance && onboardingHasInstance();
}

bool GameContext::IsCampaignMap() {
    if (!InMission() || !Props()) return false;
    auto map = Props()->GetMapId();
    // Tests the name of the special event, so renaming an enumerator's text can change the result.
    return map && std::string_view(ToString(map->SpecialEvents)).find("Campaign") != std::string_view::npos;
}

bool GameContext::IsMissionMap() {
    const auto* props = Props();
    // Does not ask for the MainGame state, unlike the other map queries, so it already holds while
    // the room exists beside the home space.
    return props && props->MissionId && !props->MissionId->empty();
}

std::string GameContext::SessionMissionId() {
    const auto* props = Props();
    // The id as stored, with its dashes; GetCurrentMissionID changes them.
    return props && props->MissionId ? *props->MissionId : std::string();
}

std::string GameContext::GetCurrentMissionID() {
    const auto* props = Props();
    if (!props) return {};
    // The order decides: a quick match with one player gives its quest id even if a mission id is
    // set. After it come the mission id, a non-empty quest id, and last the name of the map's
    // special event.
    if (IsSingleQuickMatch()) return props->QuestId.value_or("");
    if (IsMissionMap()) {
        std::string id = *props->MissionId;
        for (char& c : id) {
            // Works on a copy, so the session keeps its own spelling: "a-1-2" is returned as
            // "a_1_2".
            if (c == '-') c = '_';
        }
        return id;
    }
    if (props->QuestId && !props->QuestId->empty()) return *props->QuestId;
    auto map = props->GetMapId();
    return map ? ToString(map->SpecialEvents) : std::string();
}

void GameContext::InstallCoreViews() {
    auto& view = GameContextView::Current();
    // The callbacks capture nothing and look the context up when called, so they follow later
    // changes of state and session.
    view.IsMissionMap = [] { return IsMissionMap(); };
    view.CurrentMissionId = [] { return GetCurrentMissionID(); };
    view.IsQuickMatch = [] { return IsQuickMatch(); };
    view.CurrentQuestId = [] {
        const auto* props = Props();
        return props ? props->QuestId.value_or("") : std::string();
    };
    LoadingViewLogic::isMainGame = [] { return CurrentGameState() == Attribute::EGameState::MainGame; };
}

void GameContext::ResetForTesting() {
    auto& s = state();
    s.currentMap = nullptr;
    s.sessionProps.reset();
    s.runners.clear();
    s.gameState = Attribute::EGameState::HomeSpace;
    // Listeners are dropped and the state goes back to HomeSpace without a signal, so a test must
    // connect again afterwards.
    s.changed.DisconnectAll();
    s.flags = {};
}

}  // namespace Maps::Models
}  // namespace Quillmoor
