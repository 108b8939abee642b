// Every screen the game registers is reached from the start screen by a
// player's taps, or is named in the list below with the reason no tap opens
// it. A returning player of the development backend, a planet further on than
// the shipped one so that every map selection button is open, signs in on a phone, the
// start screen leads on by itself into the hub, and the walk taps, breadth
// first, every pressable widget on stage: a button or an object with a click
// handler (a list item when its list answers clicks), shown, touchable, not
// greyed, and not covered where the tap lands. The taps go through the UI
// root's touch input as a player's pointer does.
//
// A state of the walk is the taps that lead to it from the hub's arrival; a
// state is kept when it shows a pressable widget no earlier state showed,
// and each widget is tapped once, in the first state that showed it, so the
// walk ends after about one tap per widget. To tap in a state the walk goes
// back to the arrival (closing the popups, or booting again when that does
// not give the arrival back) and taps the state's way there again.
//
// A tap that leaves the session (a scene change, the loading or login
// screen, a quit) is not followed: the screens it opened count as reached,
// the tap is never made again, and the game boots anew for the next one.
//
// A screen is what the view manager opens by id: the entries of the screen
// registry. Windows inside a screen (the friend list, the chat) are part of
// the screen that shows them.

#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Boot.h"
#include "app/tests/DevBackendPhone.h"
#include "app/tests/PumpFrames.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewManager.h"
#include "devbackend/tests/DevBackendProgram.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/http/HttpClient.h"
#include "platform/securestore/SecureStore.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor::test::reachability {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The registered screens no tap from the start screen opens, each with why
// and, where another test opens it the way the game does, that test.
struct Unreached {
    const char* screen;
    const char* reason;
};
const Unreached kUnreached[] = {
    // Inside a mission, which the walk does not enter: a start leaves the
    // session, and the returning player has no energy left for one.
    {"MissionStart",
     "a mission's start screen: once its round is set up in the mission's scene "
     "(MissionBoot.TheMarkerStartsTheMission...)"},
    {"Game",
     "the mission screen: once a mission's round starts, in the mission's scene "
     "(MissionBoot.TheMarkerStartsTheMission...)"},
    {"ResultPanel",
     "the round's result: at a mission's end (DevBackendRoad.AMissionsRoundEndIsPaidThere...)"},
    {"Control", "the mission screen's controls popup, inside a mission (HudPopupTest, HudControlsTest)"},
    {"GameSettings", "the pause menu, from the mission screen (PauseMenu.OverTheMissionScreenItPauses...)"},
    {"TeleportTransition",
     "a mission's teleports and quest ends (MissionRoundTests, "
     "ShippedChapter005RunTests)"},
    {"BossCutscene", "a boss battle's wake in a mission (BossBattleTests, HudPopupTest.AVideoCutscene...)"},
    {"GameTutorial",
     "the first tutorial map's lessons, for a new player (TutorialManagerTests, "
     "TutorialHintScreenTests)"},
    {"TutorialRewardClaim",
     "the end of a new player's first tutorial map "
     "(OnboardingBoot.ANewPlayerPlaysTheTutorialOffline..., "
     "DevBackendRoad.ANewPlayersFirstLaunch...)"},
    // Opened by walking to a station in the home space, not by a tap.
    {"SableBeans", "the companion's incubator station in the home space (SableBeansScreen, EconomyBoot)"},
    {"Tutorial", "a home station's help and the pause menu's help (HomeStations, TutorialHintScreenTests)"},
    {"Backpack",
     "the backpack key on a keyboard, in the home space "
     "(HomeScreensBoot.TheBackpackKeyOpensTheBackpack...)"},
    // Opened by a server's message.
    {"GenericAnnouncementTicker",
     "the remote configuration's announcement "
     "(GenericPopupTest.TickerScrollsThreeTimesFadesAndCloses)"},
};

// A widget's path: the names from a child of the UI root down, a name
// followed by "[k]" when it is the k-th sibling of that name (k from 1); at
// the root the top-most of a name comes first, as UIDriver::Find takes it.
std::string Segment(const std::string& name, int index) {
    return index == 0 ? name : name + "[" + std::to_string(index) + "]";
}

std::pair<std::string, int> SplitSegment(const std::string& segment) {
    const auto open = segment.rfind('[');
    if (open == std::string::npos || segment.back() != ']' || open + 2 >= segment.size()) return {segment, 0};
    const std::string digits = segment.substr(open + 1, segment.size() - open - 2);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return {segment, 0};
    return {segment.substr(0, open), std::stoi(digits)};
}

loom::ui::UIObject* Resolve(const std::string& path) {
    auto* root = loom::ui::UIRoot::inst();
    if (!root) return nullptr;
    std::vector<std::string> segments;
    std::stringstream in(path);
    for (std::string s; std::getline(in, s, '/');) segments.push_back(s);
    if (segments.empty()) return nullptr;
    loom::ui::UIObject* current = nullptr;
    {
        auto [name, index] = SplitSegment(segments[0]);
        auto order = root->DrawingOrder();
        for (auto it = order.rbegin(); it != order.rend() && !current; ++it)
            if ((*it)->name() == name && index-- == 0) current = *it;
    }
    for (size_t i = 1; current && i < segments.size(); ++i) {
        auto* component = dynamic_cast<loom::ui::UIComponent*>(current);
        current = nullptr;
        if (!component) break;
        auto [name, index] = SplitSegment(segments[i]);
        for (auto& child : component->children())
            if (child->name() == name && index-- == 0) {
                current = child.get();
                break;
            }
    }
    return current;
}

bool Lands(loom::ui::UIObject* object) {
    for (auto* hit = loom::ui::UIRoot::inst()->HitTest(object->globalRect().center()); hit;
         hit = hit->parent())
        if (hit == object) return true;
    return false;
}

bool IsPressable(loom::ui::UIObject* object) {
    if (!object->onStage() || !object->touchable() || object->grayed()) return false;
    // A text field is typed into, not pressed.
    if (dynamic_cast<loom::ui::UIInput*>(object)) return false;
    auto* list = dynamic_cast<loom::ui::UIList*>(object->parent());
    const bool listItem = list && !list->onClickItem.isEmpty();
    if (!dynamic_cast<loom::ui::UIButton*>(object) && object->onClick.isEmpty() && !listItem) return false;
    return object->width() > 0 && object->height() > 0 && Lands(object);
}

void CollectPressables(loom::ui::UIObject* object, const std::string& path, std::vector<std::string>& out) {
    if (!object->onStage()) return;
    if (IsPressable(object)) out.push_back(path);
    auto* component = dynamic_cast<loom::ui::UIComponent*>(object);
    if (!component) return;
    std::map<std::string, int> seen;
    for (auto& child : component->children())
        CollectPressables(child.get(), path + "/" + Segment(child->name(), seen[child->name()]++), out);
}

std::vector<std::string> Pressables() {
    std::vector<std::string> out;
    auto* root = loom::ui::UIRoot::inst();
    if (!root) return out;
    auto order = root->DrawingOrder();
    std::map<std::string, int> seen;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        CollectPressables(*it, Segment((*it)->name(), seen[(*it)->name()]++), out);
    std::sort(out.begin(), out.end());
    return out;
}

// Whether a transition that ends by itself still plays on stage: what waits
// for its end (the map selection opens after the home space's logo flash)
// has not happened yet. A loop plays until stopped, so it does not count.
bool TransitionPlaying(loom::ui::UIObject* object) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(object);
    if (!component || !object->onStage()) return false;
    for (const auto& transition : component->transitions())
        if (transition->playing() && !transition->playingForever()) return true;
    for (auto& child : component->children())
        if (TransitionPlaying(child.get())) return true;
    return false;
}

std::string Join(const std::vector<std::string>& taps) {
    if (taps.empty()) return "(no tap)";
    std::string text;
    for (auto& t : taps) text += (text.empty() ? "" : " > ") + t;
    return text;
}

class ScreenReachability : public ::testing::Test, protected App::testing::DevBackendPhone {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("quillmoor-reachability"));
        ASSERT_NO_FATAL_FAILURE(SignInReturningPlayer("walker", caFile));
    }
    void TearDown() override {
        ShutDown();
        Close();
        backend.Stop();
        fs::remove_all(folder);
    }

    // The backend's returning player, its sign-in stored on the device. Its
    // progress is a whole planet on from the shipped one, so the map
    // selection's quick match, special modes and team rooms are open to taps.
    void SignInReturningPlayer(const std::string& name, const std::string& caFile) {
        const fs::path answers = fs::path(folder) / "answers";
        fs::copy(fs::path(QUILLMOOR_DEVBACKEND).parent_path() / "devbackend-answers", answers,
                 fs::copy_options::recursive);
        const fs::path profile = answers / "returning" / "profile_game.json";
        Json doc = Json::parse(ReadFile(profile.string()));
        doc["missionId"] = "2-1";
        std::ofstream(profile) << doc.dump(2);
        int exit = -1;
        const std::string made = DevBackend::testing::DevBackendProgram::RunToEnd(
            {"--data", backendData, "--answers", answers.string(), "--seed-returning", name,
             "--password-cost", "10"},
            &exit);
        ASSERT_EQ(exit, 0) << made;
        std::string password = made.substr(made.find("password ") + 9);
        password = password.substr(0, password.find('\n'));
        httplib::SSLClient client("127.0.0.1", backend.port());
        client.set_ca_cert_path(caFile.c_str());
        client.enable_server_certificate_verification(true);
        const Json body = {{"username", name}, {"password", loom::crypto::Keccak256Hex(password)}};
        auto answer = client.Post("/profile/auth_pw", body.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
        token = Json::parse(answer->body)["jwt"].get<std::string>();
    }

    void ShutDown() {
        if (!engine) return;
        App::Shutdown();
        Onboarding::DestroyInstance();
        engine.reset();
    }

    // A fresh boot, on to the hub's arrival.
    bool BootToHub() {
        ShutDown();
        ++boots;
        // Signed in again each time: a tap that signs out has forgotten it.
        loom::securestore::SecureStore::Default().Set("AccessToken", token);
        engine.emplace(Options());
        App::Boot();
        if (!Pump([] { return MessageHubSingleton::Instance() != nullptr; }, 600)) return false;
        hub = &MessageHubSingleton::Instance()->GetMessageHub();
        tokens.clear();  // the last boot's hub is gone, and its subscriptions with it
        tokens.push_back(hub->Subscribe<AddedViewEvent>([this](const AddedViewEvent& e) {
            const std::string name = ToString(e.Id);
            reached.emplace(name, taps);
            if (e.Id == EViewLogicID::HomeSpace && taps.empty()) homeInfo = e.ViewInfo;
            if (name == "Loading" || name == "Login") left = true;
        }));
        tokens.push_back(hub->Subscribe<LogoutEvent>([this] { left = true; }));
        tokens.push_back(hub->Subscribe<ConnectHomeSpaceEvent>([this] { left = true; }));
        taps.clear();
        left = false;
        const bool arrived = Pump(
            [&] {
                return Active("SocialHubScene") && IsOpen(EViewLogicID::HomeSpace) &&
                       loom::ui::UIDriver().IsShown("HomeSpaceView_Mobile");
            },
            6000);
        Settle();
        left = false;
        arrival = Signature();
        if (!arrived && bootFailure.empty())
            bootFailure = "a boot stopped before the hub at the screens " + Stack();
        return arrived;
    }

    // Frames until the screens are still: no request in flight, no transition
    // playing to its end and the same screens and pressable widgets for half a
    // second, so a transition or an answer still to come is not taken for the
    // tap's result.
    void Settle() {
        int quiet = 0, frame = 0;
        std::string last;
        PumpFrames(
            *engine,
            [&] {
                if (loom::http::Client::Shared().InFlight() != 0) quiet = 0;
                if (++frame % 5 == 0) {
                    if (TransitionPlaying(loom::ui::UIRoot::inst())) quiet = 0;
                    std::string now = Signature();
                    if (now != last) quiet = 0;
                    last = std::move(now);
                }
                return ++quiet >= 30;
            },
            900);
    }

    bool Pump(const std::function<bool()>& done, int frames) { return PumpFrames(*engine, done, frames); }
    bool Active(const char* name) {
        auto* scene = engine->scenes().GetActiveScene();
        return scene && scene->name() == name;
    }
    static bool IsOpen(EViewLogicID id) {
        auto* manager = UIService::viewManager();
        if (!manager) return false;
        const auto& open = manager->openedViewLogicIDs();
        return std::find(open.begin(), open.end(), id) != open.end();
    }
    static std::string Stack() {
        std::string text;
        if (auto* manager = UIService::viewManager())
            for (auto id : manager->openedViewLogicIDs()) text += (text.empty() ? "" : " < ") + ToString(id);
        return text.empty() ? "(none)" : text;
    }
    // What a state is told apart by: its open screens and pressable widgets.
    static std::string Signature() { return Stack() + "\n" + Join(Pressables()); }
    bool LeftTheSession() { return left || !Active("SocialHubScene") || engine->quitRequested(); }

    // One tap, as a player's finger gives it, and the screens settling.
    bool Tap(const std::string& path) {
        auto* object = Resolve(path);
        if (!object || !IsPressable(object)) return false;
        taps.push_back(path);
        loom::ui::UIDriver().Click(object);
        ++tapCount;
        Settle();
        return true;
    }

    // Back to the hub's arrival without a boot where it can be had: every
    // window switched off and the popups closed, as the game's own way out of
    // everything does, then the home screen made anew (its side panels
    // closed); a boot when neither gives the arrival back.
    bool BackToArrival() {
        if (!engine || LeftTheSession()) return BootToHub();
        taps.clear();
        UIToggleMediator::ToggleOffAllActiveToggles();
        hub->Publish(RemoveAllViewsEvent{true});
        Settle();
        if (Signature() == arrival) return true;
        hub->Publish(CreateViewEvent{EViewLogicID::HomeSpace, homeInfo});
        Settle();
        if (!LeftTheSession() && Signature() == arrival) return true;
        return BootToHub();
    }

    static loom::EngineOptions Options() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }

    std::optional<loom::Engine> engine;
    std::string token;
    IMessageHub* hub = nullptr;
    TokenList tokens;
    // The taps of the state being walked, and the first taps that opened
    // each screen.
    std::vector<std::string> taps;
    std::map<std::string, std::vector<std::string>> reached;
    std::string arrival;  // the arrival's signature
    ViewInfo homeInfo;    // what the hub opened its home screen with
    bool left = false;
    std::string bootFailure;  // the first boot that never reached the hub
    int boots = 0, tapCount = 0;
};

TEST_F(ScreenReachability, EveryRegisteredScreenIsReachedByTapsFromTheStartScreenOrListedWithItsReason) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(BootToHub()) << "the returning player never reached the hub; screens: " << Stack() << "\n"
                             << ReadFile(backendData + "/devbackend.log");

    struct State {
        std::vector<std::string> taps;
        std::string signature;
        std::vector<std::string> widgets;  // first shown in this state
    };
    std::deque<State> queue;
    std::set<std::string> shown;
    std::set<std::string> leaving;  // taps that leave the session
    std::vector<std::string> notes;
    // Every state of the walk: its taps, its screens and what it showed first.
    std::ostringstream states;
    auto add = [&](State state) {
        states << "  " << Join(state.taps) << "\n    screens: " << Stack() << "\n";
        for (auto& w : state.widgets) states << "    shows " << w << "\n";
        queue.push_back(std::move(state));
    };
    {
        State first{{}, arrival, Pressables()};
        shown.insert(first.widgets.begin(), first.widgets.end());
        add(std::move(first));
    }
    // The state the game is in now, when it is one of the walk's.
    std::optional<std::vector<std::string>> live = std::vector<std::string>{};

    auto enter = [&](const State& state) {
        if (live && *live == state.taps) return true;
        live.reset();
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 0 ? !BackToArrival() : !BootToHub()) continue;
            bool ok = true;
            for (auto& t : state.taps)
                if (!(ok = Tap(t)) || LeftTheSession()) {
                    ok = false;
                    break;
                }
            // A fresh boot is the way in: what the backend keeps may have
            // changed the state since it was first seen (a bought offer).
            if (ok && (attempt == 1 || Signature() == state.signature)) {
                live = state.taps;
                return true;
            }
        }
        notes.push_back("could not enter again: " + Join(state.taps) + "\n    screens now: " + Stack());
        return false;
    };

    while (!queue.empty() && bootFailure.empty()) {
        State state = std::move(queue.front());
        queue.pop_front();
        for (const auto& widget : state.widgets) {
            if (leaving.count(widget) || !enter(state)) continue;
            if (!Tap(widget)) {
                // Once more from a fresh boot before it counts as gone.
                live.reset();
                if (!BootToHub() || !enter(state) || !Tap(widget)) {
                    notes.push_back("not pressable on entering again: " + widget + " after " +
                                    Join(state.taps));
                    live.reset();
                    continue;
                }
            }
            if (LeftTheSession()) {
                leaving.insert(widget);
                notes.push_back("leaves the session: " + Join(taps));
                live.reset();
                continue;
            }
            const std::string signature = Signature();
            if (signature == state.signature) {
                live = state.taps;  // the tap changed nothing a tap could tell
                taps = state.taps;
                continue;
            }
            live = taps;
            std::vector<std::string> fresh;
            for (auto& p : Pressables())
                if (shown.insert(p).second) fresh.push_back(p);
            if (!fresh.empty()) add(State{taps, signature, std::move(fresh)});
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::ostringstream report;
    report << "walked " << shown.size() << " widgets with " << tapCount << " taps and " << boots
           << " boots in " << seconds << " s\nreached:\n";
    for (auto& [screen, path] : reached) report << "  " << screen << ": " << Join(path) << "\n";
    report << "not reached, listed:\n";
    for (const auto& u : kUnreached) report << "  " << u.screen << ": " << u.reason << "\n";
    report << "notes:\n";
    for (auto& n : notes) report << "  " << n << "\n";
    std::cout << report.str();

    EXPECT_TRUE(bootFailure.empty()) << bootFailure << "; the walk stopped there\n" << states.str();
    std::set<std::string> listed;
    for (const auto& u : kUnreached) {
        listed.insert(u.screen);
        EXPECT_TRUE(reached.count(u.screen) == 0)
            << u.screen << " is listed as unreached but the taps " << Join(reached[u.screen])
            << " open it: take it off the list";
    }
    std::string missing;
    for (const auto& entry : UIService::Registry()) {
        const std::string name = ToString(entry.id);
        if (!reached.count(name) && !listed.count(name)) missing += " " + name;
    }
    EXPECT_TRUE(missing.empty()) << "no tap reaches the screens" << missing
                                 << "; reach each from a button, or list it with the reason\n"
                                 << "the screens open at the end: " << Stack() << "\nthe walk's states:\n"
                                 << states.str();
    for (const auto& name : listed) {
        const auto& registry = UIService::Registry();
        EXPECT_TRUE(std::any_of(registry.begin(), registry.end(),
                                [&](const ScreenEntry& e) { return ToString(e.id) == name; }))
            << name << " is listed but is no registered screen";
    }
}

}  // namespace Quillmoor::test::reachability
