/*
 * Runs conversations from the loaded databases: StartConversation shows a first line, Tick,
 * Continue or a chosen response moves on from it, and End closes it. ShowFrom does the central
 * work: it runs entry scripts, passes over textless entries and leaves the conversation waiting
 * for a line or a response. UI calls, event handlers and scripts can all re-enter the manager and
 * end the conversation, so ended_ is tested again after such calls. Active conversations point
 * into databases_ and must end before their database goes. The functions registered for Lua reach
 * quests, messages and alerts, with running_ naming the conversation whose script is executing.
 */
#include "platform/dialogue/DialogueManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/dialogue/QuestGiver.h"
#include "platform/dialogue/QuestIndicatorManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {
namespace {

// Entries without text pass straight on; content may chain them into a loop,
// so one advance visits at most this many.
constexpr int kMaxPassThrough = 256;

// Reads a required string argument of a Lua function. The index counts from 0 but the error counts
// from 1, as scripts do: a missing args[1] is reported as "argument 2". A value of another type is
// refused, not converted.
std::string Arg(const std::vector<Value>& args, size_t i, const char* what) {
    if (i >= args.size() || !std::holds_alternative<std::string>(args[i]))
        throw std::runtime_error(std::string("argument ") + std::to_string(i + 1) + " must be the " + what);
    return std::get<std::string>(args[i]);
}

// The conversations held by WaitForMessage(message, parameter): each wait
// listens for its message once, then lets its conversation go on.
class MessageWaits {
public:
    explicit MessageWaits(MessageSystem& messages) : messages_(messages) {}
    // The message system holds raw pointers to the waits, so they are taken off it before waits_
    // frees them. The message system therefore has to outlive this object.
    ~MessageWaits() {
        for (auto& wait : waits_) messages_.RemoveListener(wait.get());
    }
    // Each Wait keeps a raw pointer to its owner, which a copy would leave pointing at the wrong
    // object.
    MessageWaits(const MessageWaits&) = delete;
    MessageWaits& operator=(const MessageWaits&) = delete;

    // `running` tells whether a conversation still runs: the waits of one
    // that ended (stopped while it waited) go with the answered ones.
    void Add(uint64_t conversation, std::string message, std::string parameter,
             std::function<void(uint64_t)> resume, const std::function<bool(uint64_t)>& running) {
        // Answered waits are not freed when their message arrives but stay in waits_ until this
        // sweep or the destructor. Kept are those still unanswered whose conversation runs, and
        // any that is delivering: its OnMessage is on the call stack and still writes to the
        // object after resume returns.
        std::erase_if(waits_, [this, &running](const std::unique_ptr<Wait>& w) {
            if (w->delivering || !(w->answered || !running(w->conversation))) return false;
            messages_.RemoveListener(w.get());
            return true;
        });
        // Held through a unique_ptr so that its address, which the message system keeps, does not
        // change when waits_ grows.
        auto wait = std::make_unique<Wait>();
        wait->owner = this;
        wait->conversation = conversation;
        wait->resume = std::move(resume);
        messages_.AddListener(wait.get(), std::move(message), std::move(parameter));
        waits_.push_back(std::move(wait));
    }

private:
    struct Wait final : IMessageHandler {
        MessageWaits* owner = nullptr;
        uint64_t conversation = 0;
        std::function<void(uint64_t)> resume;
        bool answered = false;
        bool delivering = false;
        void OnMessage(const MessageArgs&) override {
            if (answered) return;
            // Set before resume is called, so that a second message arriving meanwhile does not
            // resume the conversation twice.
            answered = true;
            delivering = true;
            owner->messages_.RemoveListener(this);
            resume(conversation);
            delivering = false;
        }
    };
    MessageSystem& messages_;
    std::vector<std::unique_ptr<Wait>> waits_;
};

}  // namespace

// The functions are registered before any database can be loaded through this manager. They look
// up the journal and the givers when called, so those may be set later.
DialogueManager::DialogueManager(SandboxLimits limits) : scripts_(limits) {
    RegisterQuestFunctions();
}

DialogueManager::~DialogueManager() {
    Detach();
    // The UIs are closed, but listeners are not told: their owners may be
    // going away with this manager.
    conversationStarted.DisconnectAll();
    lineShown.DisconnectAll();
    conversationEnded.DisconnectAll();
    StopAllConversations();
}

// Checks the new database against all loaded ones before storing it, so a refusal changes nothing.
// Names, conversation titles and quest ids must be unique across databases, which makes the first
// hit of FindConversation and FindQuestAsset the only one between databases. Actor names are not
// compared: a shared name resolves to the database added first.
bool DialogueManager::AddDatabase(DialogueDatabase database) {
    auto refuse = [&](const std::string& why) {
        Log::Error("Dialogue database \"" + database.name + "\" refused: " + why);
        return false;
    };
    for (const auto& db : databases_) {
        if (db->name == database.name) return refuse("a database of that name is loaded");
        for (const auto& c : database.conversations)
            if (db->FindConversation(c.title))
                return refuse("the conversation \"" + c.title + "\" is in \"" + db->name + "\" already");
        for (const auto& q : database.quests)
            if (db->FindQuest(q.id))
                return refuse("the quest \"" + q.id + "\" is in \"" + db->name + "\" already");
    }
    if (logsInfo())
        Log::Info("Dialogue database \"" + database.name + "\" added with " +
                  std::to_string(database.conversations.size()) + " conversations");
    // Each database has its own allocation, so pointers to its conversations and quests stay valid
    // when databases_ grows. They end with the removal of that database.
    databases_.push_back(std::make_unique<DialogueDatabase>(std::move(database)));
    return true;
}

// Two stages can refuse, and each logs its own error: LoadFile checks the document by itself, then
// AddDatabase checks it against those already loaded.
bool DialogueManager::LoadDatabase(const std::string& path) {
    std::string error;
    auto db = DialogueDatabase::LoadFile(path, scripts_, &error);
    if (!db) {
        Log::Error("Dialogue database refused: " + error);
        return false;
    }
    return AddDatabase(std::move(*db));
}

bool DialogueManager::LoadDatabaseText(std::string_view json, std::string_view source) {
    std::string error;
    auto db = DialogueDatabase::Parse(json, source, scripts_, &error);
    if (!db) {
        Log::Error("Dialogue database refused: " + error);
        return false;
    }
    return AddDatabase(std::move(*db));
}

bool DialogueManager::RemoveDatabase(std::string_view name) {
    auto it =
        std::find_if(databases_.begin(), databases_.end(), [&](const auto& db) { return db->name == name; });
    if (it == databases_.end()) return false;
    // Conversations of this database hold pointers into it, so they end before it is erased. The
    // loop runs over a copy because End removes from active_.
    for (auto& c : std::vector(active_))
        if (c->database_ == name) End(c, true);
    // Handlers of the ends may have changed the list: look again.
    it = std::find_if(databases_.begin(), databases_.end(), [&](const auto& db) { return db->name == name; });
    if (it != databases_.end()) databases_.erase(it);
    return true;
}

const Conversation* DialogueManager::FindConversation(std::string_view title) const {
    for (const auto& db : databases_)
        if (const Conversation* c = db->FindConversation(title)) return c;
    return nullptr;
}

const QuestDefinition* DialogueManager::FindQuestAsset(std::string_view id) const {
    for (const auto& db : databases_)
        if (const QuestDefinition* q = db->FindQuest(id)) return q;
    return nullptr;
}

const Actor* DialogueManager::FindActor(std::string_view name) const {
    for (const auto& db : databases_)
        if (const Actor* a = db->FindActor(name)) return a;
    return nullptr;
}

// Conversations stop first because they point into the databases. The script variables are cleared
// even when keepLoaded leaves the databases in place.
void DialogueManager::ResetDatabase(bool keepLoaded) {
    StopAllConversations();
    scripts_.ClearVariables();
    if (!keepLoaded) databases_.clear();
}

// Matches the language code exactly: with "fr-CA" set and only "fr" translated, the untranslated
// text is returned. An empty translation counts as missing too.
std::string DialogueManager::Localize(const std::string& text, const LocalizedText& localized) const {
    if (!language_.empty()) {
        if (auto it = localized.find(language_); it != localized.end() && !it->second.empty())
            return it->second;
    }
    return text;
}

CharacterInfo DialogueManager::MakeCharacter(const std::string& name, GameObject* object) const {
    CharacterInfo info;
    info.object = object;
    // An empty name falls back to the name of the game object, which is then also used to look up
    // the actor. A name without an actor serves as its own display name.
    info.name = name.empty() && object ? object->name() : name;
    if (const Actor* actor = FindActor(info.name)) {
        info.displayName = Localize(actor->displayName, actor->localizedName);
        info.isPlayer = actor->isPlayer;
    } else {
        info.displayName = info.name;
    }
    return info;
}

Subtitle DialogueManager::MakeSubtitle(const Conversation& conversation, const DialogueEntry& entry,
                                       GameObject* actor, GameObject* conversant) const {
    // The speaker of a line is the conversant unless the entry names the
    // conversation's actor; the listener is the other one.
    std::string speaker = entry.speaker.empty() ? conversation.conversant : entry.speaker;
    std::string listener = entry.listener.empty() ? (speaker == conversation.actor ? conversation.conversant
                                                                                   : conversation.actor)
                                                  : entry.listener;
    // Decides which game object goes with which name. With actor "Player" and conversant
    // "Warrior", an entry naming nobody has Warrior speak with the conversant object and Player
    // listen with the actor object; an entry with speaker "Player" swaps both. A third speaker
    // also gets the conversant object.
    bool actorSpeaks = !speaker.empty() && speaker == conversation.actor;
    Subtitle s;
    s.speakerInfo = MakeCharacter(speaker, actorSpeaks ? actor : conversant);
    s.listenerInfo = MakeCharacter(listener, actorSpeaks ? conversant : actor);
    s.formattedText = Localize(entry.text, entry.localizedText);
    s.conversationTitle = conversation.title;
    s.entryId = entry.id;
    return s;
}

// Returns null on failure, but also when the conversation began and ended within this call, in
// which case its events were raised. The returned pointer is owned by active_ and is valid until
// the conversation ends. The UI is kept as a raw pointer and must live that long as well.
ActiveConversation* DialogueManager::StartConversation(std::string_view title, GameObject* actor,
                                                       GameObject* conversant, IDialogueUI* ui) {
    const Conversation* conversation = FindConversation(title);
    if (!conversation) {
        Log::Error("Conversation \"" + std::string(title) + "\" is in no loaded dialogue database");
        return nullptr;
    }
    if (!ui) ui = defaultUI_;
    if (!ui) {
        Log::Error("Conversation \"" + std::string(title) + "\" not started: there is no dialogue UI");
        return nullptr;
    }
    auto c = std::make_shared<ActiveConversation>();
    c->id_ = ++nextConversationId_;
    c->conversation_ = conversation;
    for (const auto& db : databases_)
        if (db->FindConversation(title) == conversation) c->database_ = db->name;
    c->actor_ = actor;
    c->conversant_ = conversant;
    c->ui_ = ui;
    uint64_t id = c->id_;
    // The handler captures the id and not the pointer, so the connection does not keep the
    // conversation alive; OnResponse looks it up again.
    c->uiConnection_ = ui->selectedResponse.Connect(
        [this, id](IDialogueUI* sender, const Response& response) { OnResponse(id, sender, response); });
    // Listed before the UI opens and the event is raised, so code called from there can already
    // find, pause or stop it. The local shared_ptr keeps the object alive if that happens.
    active_.push_back(c);
    if (logsInfo()) Log::Info("Conversation \"" + conversation->title + "\" started");
    ui->Open();
    conversationStarted.Raise(*c);
    if (c->ended_) return nullptr;
    // Of entry 0 only the script and the links are used; its text and condition are not looked at.
    // The conversation must have this entry.
    const DialogueEntry* start = conversation->FindEntry(0);
    RunScript(*c, *start);
    if (c->ended_) return nullptr;
    int first = FirstValidLink(*c, *start);
    if (first < 0) {
        End(c, false);
        return nullptr;
    }
    ShowFrom(c, first);
    return c->ended_ ? nullptr : c.get();
}

// An empty condition holds. running_ is saved and restored instead of cleared because evaluations
// nest: a script can send a message whose handler starts another conversation with scripts of its
// own.
bool DialogueManager::Holds(const ActiveConversation& c, const DialogueEntry& entry) {
    if (entry.condition.empty()) return true;
    auto previous = running_;
    running_ = &c;
    bool holds =
        scripts_.IsTrue(entry.condition, c.title() + " entry " + std::to_string(entry.id) + " condition");
    running_ = previous;
    return holds;
}

void DialogueManager::RunScript(const ActiveConversation& c, const DialogueEntry& entry) {
    if (entry.script.empty()) return;
    auto previous = running_;
    running_ = &c;
    ScriptResult r = scripts_.Run(entry.script, c.title() + " entry " + std::to_string(entry.id) + " script");
    running_ = previous;
    // A failing script is content's fault: the conversation goes on.
    if (!r.ok) Log::Error("Dialogue script failed: " + r.error);
}

// Links are tried in their listed order: with links [2, 5] and a failing condition on 2, the
// result is 5. -1 means that no link holds, or that the conversation ended while a condition was
// evaluated.
int DialogueManager::FirstValidLink(const ActiveConversation& c, const DialogueEntry& entry) {
    for (int link : entry.links) {
        const DialogueEntry* next = c.conversation_->FindEntry(link);
        if (next && Holds(c, *next)) return link;
        if (c.ended_) return -1;
    }
    return -1;
}

// Starts at entryId and loops until something is left to wait for or the conversation ends. An
// entry's script runs before its line is shown and before its responses and links are tested, so
// their conditions see what the script changed.
void DialogueManager::ShowFrom(const std::shared_ptr<ActiveConversation>& c, int entryId) {
    for (int step = 0; step < kMaxPassThrough; ++step) {
        const DialogueEntry* entry = c->conversation_->FindEntry(entryId);
        RunScript(*c, *entry);
        if (c->ended_) return;
        // A translation alone makes an entry a line, even if the current language has none and the
        // shown text comes out empty.
        bool hasText = !entry->text.empty() || !entry->localizedText.empty();
        if (!hasText && entry->responses.empty()) {
            entryId = FirstValidLink(*c, *entry);
            if (c->ended_) return;
            if (entryId < 0) return End(c, false);
            continue;
        }
        // Also built for an entry that has responses but no text, since ShowResponses takes a
        // subtitle; the UI then gets one with the speakers filled in and no line to show.
        Subtitle subtitle = MakeSubtitle(*c->conversation_, *entry, c->actor(), c->conversant());
        c->subtitle_.reset();
        c->responses_.clear();
        // While the UI and the lineShown handlers run, nothing is awaited yet, so a Continue
        // called from inside them returns false instead of advancing a half-prepared entry.
        c->waiting_ = ActiveConversation::Waiting::Nothing;
        if (hasText) {
            c->subtitle_ = subtitle;
            c->lastLine_ = subtitle.formattedText;
            c->ui_->ShowSubtitle(subtitle);
            lineShown.Raise(*c, subtitle);
            if (c->ended_) return;
        }
        std::vector<Response> responses;
        for (int id : entry->responses) {
            const DialogueEntry* r = c->conversation_->FindEntry(id);
            bool valid = Holds(*c, *r);
            if (c->ended_) return;
            // A response whose condition fails is dropped, or with showInvalid is listed with
            // enabled set to false, which OnResponse will not accept.
            if (!valid && !r->showInvalid) continue;
            responses.push_back({Localize(r->text, r->localizedText), valid, c->id_, r->id});
        }
        if (!responses.empty()) {
            // State is complete before the UI is called, because the UI may report a choice from
            // within ShowResponses. It is handed the local vector, as such a choice clears
            // responses_ while the UI may still be reading the list.
            c->responses_ = responses;
            c->waiting_ = ActiveConversation::Waiting::Response;
            c->timer_ = settings_.responseTimeout;
            c->ui_->ShowResponses(subtitle, responses, settings_.responseTimeout);
            return;
        }
        // The next entry is picked when the line appears, not when it is left, so changes made
        // while the line is on screen do not alter the path. Knowing it now also tells whether
        // this is the last line.
        c->next_ = FirstValidLink(*c, *entry);
        if (c->ended_) return;
        if (!hasText) {  // every response was hidden and there is no line to read
            if (c->next_ < 0) return End(c, false);
            entryId = c->next_;
            continue;
        }
        bool last = c->next_ < 0;
        c->waiting_ = ActiveConversation::Waiting::Line;
        // When set, Tick does not count this line down and it stays until Continue is called. When
        // not set, Continue still works and cuts the remaining time short.
        c->needsContinue_ = settings_.continueButton == SubtitleSettings::ContinueButton::Always ||
                            (last && settings_.continueOnLastLine);
        float perChar =
            settings_.charactersPerSecond > 0.0f
                ? static_cast<float>(subtitle.formattedText.size()) / settings_.charactersPerSecond
                : 0.0f;
        // The longer of both times counts. At 30 characters per second with a 2 second minimum, a
        // text of size 90 stays 3 seconds, and one of size 15 stays 2 instead of 0.5. A rate of 0
        // or less leaves just the minimum.
        c->timer_ = std::max(settings_.minimumSubtitleSeconds, perChar);
        return;
    }
    Log::Error("Conversation \"" + c->title() + "\" stopped: entries without text loop");
    End(c, true);
}

// Leaves the current line for next_, both after a line and after a chosen response, where the line
// above the choices is still to be hidden. waiting_ is cleared first, so a Continue from within
// HideSubtitle is refused and End does not hide the subtitle a second time.
void DialogueManager::Advance(const std::shared_ptr<ActiveConversation>& c) {
    if (c->ended_) return;
    c->waiting_ = ActiveConversation::Waiting::Nothing;
    if (c->subtitle_) c->ui_->HideSubtitle(*c->subtitle_);
    if (c->ended_) return;
    if (c->next_ < 0) return End(c, false);
    ShowFrom(c, c->next_);
}

// Turns a caller's raw pointer into the owning one. The pointer is compared and not dereferenced,
// and null gives null. The returned shared_ptr keeps the conversation alive while End takes it off
// the list.
std::shared_ptr<ActiveConversation> DialogueManager::Find(const ActiveConversation* conversation) const {
    for (const auto& c : active_)
        if (c.get() == conversation) return c;
    return nullptr;
}

bool DialogueManager::Continue(ActiveConversation* conversation, IDialogueUI* fromUI) {
    auto c = Find(conversation);
    if (!c || c->paused_ || c->waiting_ != ActiveConversation::Waiting::Line) return false;
    // A null fromUI means the call comes from no particular UI and is accepted for any
    // conversation.
    if (fromUI && fromUI != c->ui_) return false;
    Advance(c);
    return true;
}

// Every conversation on a UI is connected to the same signal and hears each choice made there,
// hence the test of the id. The response is read again after responses_ is cleared, so it must not
// refer to an element of that list.
void DialogueManager::OnResponse(uint64_t conversationId, IDialogueUI* sender, const Response& response) {
    if (response.conversationId != conversationId) return;  // another conversation's choice
    std::shared_ptr<ActiveConversation> c;
    for (const auto& a : active_)
        if (a->id_ == conversationId) c = a;
    if (!c || c->ended_) return;
    // Only a choice the conversation offered, through the UI that shows it.
    bool offered = std::any_of(c->responses_.begin(), c->responses_.end(),
                               [&](const Response& r) { return r.entryId == response.entryId && r.enabled; });
    if (sender != c->ui_ || c->waiting_ != ActiveConversation::Waiting::Response || !offered || c->paused_) {
        Log::Warning("Conversation \"" + c->title() + "\": response " + std::to_string(response.entryId) +
                     " was not offered; ignored");
        return;
    }
    c->waiting_ = ActiveConversation::Waiting::Nothing;
    c->responses_.clear();
    c->ui_->HideResponses();
    if (c->ended_) return;
    const DialogueEntry* chosen = c->conversation_->FindEntry(response.entryId);
    RunScript(*c, *chosen);
    if (c->ended_) return;
    // The path continues from the links of the response, not from those of the line that offered
    // it. Its script has run by now, so the link conditions see its effects.
    c->next_ = FirstValidLink(*c, *chosen);
    if (c->ended_) return;
    Advance(c);
}

// Ends a conversation once; later calls return at the first test. `stopped` is false when the
// content ran out and true when the conversation was cut off, including by the loop limit. c must
// not refer to an element of active_, which is why callers pass copies: the erase would change it
// under this function.
void DialogueManager::End(const std::shared_ptr<ActiveConversation>& c, bool stopped) {
    if (c->ended_) return;
    c->ended_ = true;
    // Removed before the UI and the listeners are called, so they no longer see it among the
    // active conversations.
    std::erase(active_, c);
    if (c->waiting_ == ActiveConversation::Waiting::Response) c->ui_->HideResponses();
    if (c->subtitle_ && c->waiting_ == ActiveConversation::Waiting::Line) c->ui_->HideSubtitle(*c->subtitle_);
    c->waiting_ = ActiveConversation::Waiting::Nothing;
    c->ui_->selectedResponse.Disconnect(c->uiConnection_);
    c->ui_->Close();
    if (logsInfo()) Log::Info("Conversation \"" + c->title() + "\" ended");
    // Raised last, with the UI closed and its signal disconnected, so a handler can start the next
    // conversation on the same UI.
    conversationEnded.Raise({c->title(), c->actor_, c->conversant_, c->lastLine_, stopped});
}

std::vector<ActiveConversation*> DialogueManager::activeConversations() const {
    std::vector<ActiveConversation*> out;
    for (const auto& c : active_) out.push_back(c.get());
    return out;
}

void DialogueManager::StopConversation(ActiveConversation* conversation) {
    if (auto c = Find(conversation)) End(c, true);
}

void DialogueManager::StopAllConversations() {
    for (auto& c : std::vector(active_)) End(c, true);
}

void DialogueManager::Pause(ActiveConversation* conversation) {
    // Pausing sets a flag and does not count: one Resume lets the conversation go on however often
    // it was paused. WaitForMessage uses the same flag.
    if (auto c = Find(conversation)) c->paused_ = true;
}

void DialogueManager::Resume(ActiveConversation* conversation) {
    if (auto c = Find(conversation)) c->paused_ = false;
}

bool DialogueManager::ShowAlert(const std::string& message, float duration) {
    // An alert from a script goes to the UI of its conversation. Outside a script, or when the
    // running conversation has no UI, the default one is used.
    IDialogueUI* ui = running_ && running_->ui_ ? running_->ui_ : defaultUI_;
    if (!ui) {
        if (logsErrors()) Log::Error("Alert \"" + message + "\" not shown: there is no dialogue UI");
        return false;
    }
    ui->ShowAlert(message, duration);
    return true;
}

void DialogueManager::Tick(float deltaSeconds) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(deltaSeconds > 0.0f)) return;
    time_ += deltaSeconds;
    // Iterates over a copy, since advancing can end or start conversations. One ended by an
    // earlier step of this loop is skipped by its ended_ flag, and one started here begins its
    // countdown with the next Tick.
    for (auto& c : std::vector(active_)) {
        if (c->ended_ || c->paused_) continue;
        if (c->waiting_ == ActiveConversation::Waiting::Line && !c->needsContinue_) {
            c->timer_ -= deltaSeconds;
            if (c->timer_ <= 0.0f) Advance(c);
        } else if (c->waiting_ == ActiveConversation::Waiting::Response && settings_.responseTimeout > 0.0f) {
            c->timer_ -= deltaSeconds;
            if (c->timer_ > 0.0f) continue;
            auto first = std::find_if(c->responses_.begin(), c->responses_.end(),
                                      [](const Response& r) { return r.enabled; });
            // When time runs out, the first enabled response is chosen for the player. If all
            // listed ones are disabled, the conversation ends as if no link held.
            if (first == c->responses_.end()) {
                End(c, false);
            } else {
                // Copied because OnResponse clears responses_, where `first` points, and reads the
                // response afterwards.
                Response chosen = *first;
                OnResponse(c->id_, c->ui_, chosen);
            }
        }
    }
}

void DialogueManager::AttachTo(Engine& engine) {
    // Removes an earlier hook first; with two hooks, lines would be counted down twice per frame.
    Detach();
    engine_ = &engine;
    hook_ = engine.AddHook(FramePhase::Update, [this] { Tick(engine_->time().unscaledDeltaTime); });
}

void DialogueManager::Detach() {
    // The hook is removed only while the engine is still the current one. Otherwise the pointer is
    // compared and not used, as the engine may be gone. The hook reads engine_, so it goes before
    // engine_ is cleared.
    if (engine_ && Engine::CurrentOrNull() == engine_) engine_->RemoveHook(hook_);
    engine_ = nullptr;
    hook_ = 0;
}

// Each link of entry 0 is a candidate line; those whose conditions hold are collected, and history
// picks one of them by index. The links and responses of the chosen line are not followed. Gives
// nullopt when the title is unknown or no line holds.
std::optional<Subtitle> DialogueManager::Bark(std::string_view title, GameObject* speaker,
                                              GameObject* listener, BarkHistory& history, IBarkUI& ui) {
    const Conversation* conversation = FindConversation(title);
    if (!conversation) {
        Log::Error("Bark conversation \"" + std::string(title) + "\" is in no loaded dialogue database");
        return std::nullopt;
    }
    // A bark is a one-line conversation; conditions and scripts see it as the
    // running one.
    ActiveConversation context;
    // The speaker takes the conversant's place, because lines without a named speaker belong to
    // the conversant. This context is never put in active_, so no conversation events are raised
    // and WaitForMessage refuses to run in a bark.
    context.conversation_ = conversation;
    context.actor_ = listener;
    context.conversant_ = speaker;
    std::vector<const DialogueEntry*> lines;
    for (int link : conversation->FindEntry(0)->links) {
        const DialogueEntry* e = conversation->FindEntry(link);
        if (e && Holds(context, *e)) lines.push_back(e);
    }
    if (lines.empty()) return std::nullopt;
    const DialogueEntry* line = lines[history.Next(lines.size(), random_)];
    RunScript(context, *line);
    Subtitle s = MakeSubtitle(*conversation, *line, listener, speaker);
    ui.Bark(s);
    return s;
}

// Givers and indicator managers are kept as raw pointers and not owned, so they must unregister
// before they are destroyed.
void DialogueManager::RegisterQuestGiver(QuestGiver* giver) {
    givers_.push_back(giver);
}
void DialogueManager::UnregisterQuestGiver(QuestGiver* giver) {
    std::erase(givers_, giver);
}
QuestGiver* DialogueManager::FindQuestGiver(std::string_view id) const {
    for (QuestGiver* g : givers_)
        if (g->id() == id) return g;
    return nullptr;
}
void DialogueManager::RegisterIndicatorManager(QuestIndicatorManager* manager) {
    indicators_.push_back(manager);
}
void DialogueManager::UnregisterIndicatorManager(QuestIndicatorManager* manager) {
    std::erase(indicators_, manager);
}

void DialogueManager::RegisterQuestFunctions() {
    // The journal is looked up at each call, since these functions are registered by the
    // constructor, before a journal can be set. Without one, each function that needs it throws.
    auto journal = [this]() -> QuestJournal& {
        if (!playerJournal_) throw std::runtime_error("there is no player quest journal");
        return *playerJournal_;
    };
    auto quest = [journal](const std::vector<Value>& args) -> Quest& {
        std::string id = Arg(args, 0, "quest id");
        Quest* q = journal().FindQuest(id);
        if (!q) throw std::runtime_error("the journal has no quest \"" + id + "\"");
        return *q;
    };
    // A quest missing from the journal gives an empty string and not an error, so a condition can
    // test for a quest the player does not have yet. The functions that go through `quest` throw
    // in that case.
    scripts_.RegisterFunction("GetQuestState", [journal](const std::vector<Value>& args) -> Value {
        Quest* q = journal().FindQuest(Arg(args, 0, "quest id"));
        return std::string(q ? ToString(q->state()) : "");
    });
    scripts_.RegisterFunction("SetQuestState", [quest](const std::vector<Value>& args) -> Value {
        Quest& q = quest(args);
        auto state = ParseQuestState(Arg(args, 1, "quest state"));
        if (!state) throw std::runtime_error("unknown quest state \"" + AsString(args[1]) + "\"");
        q.SetState(*state);
        return {};
    });
    scripts_.RegisterFunction("GetQuestNodeState", [quest](const std::vector<Value>& args) -> Value {
        const Quest::Node* node = quest(args).FindNode(Arg(args, 1, "node id"));
        return std::string(node ? ToString(node->state) : "");
    });
    scripts_.RegisterFunction("SetQuestNodeState", [quest](const std::vector<Value>& args) -> Value {
        Quest& q = quest(args);
        std::string node = Arg(args, 1, "node id");
        auto state = ParseQuestNodeState(Arg(args, 2, "node state"));
        if (!state) throw std::runtime_error("unknown node state \"" + AsString(args[2]) + "\"");
        if (!q.SetNodeState(node, *state)) throw std::runtime_error("quest has no node \"" + node + "\"");
        return {};
    });
    scripts_.RegisterFunction("GetQuestCounter", [quest](const std::vector<Value>& args) -> Value {
        const Quest::Counter* c = quest(args).FindCounter(Arg(args, 1, "counter name"));
        // An unknown counter gives an empty Value, which keeps it distinct from a counter at 0.
        return c ? Value{c->value} : Value{};
    });
    scripts_.RegisterFunction("SetQuestCounter", [quest](const std::vector<Value>& args) -> Value {
        Quest& q = quest(args);
        std::string name = Arg(args, 1, "counter name");
        if (args.size() < 3 || !std::holds_alternative<int64_t>(args[2]))
            throw std::runtime_error("argument 3 must be an integer");
        if (!q.SetCounter(name, std::get<int64_t>(args[2])))
            throw std::runtime_error("quest has no counter \"" + name + "\"");
        return {};
    });
    scripts_.RegisterFunction("GiveQuest", [this, journal](const std::vector<Value>& args) -> Value {
        std::string id = Arg(args, 0, "quest id");
        QuestJournal& j = journal();
        // Givers are asked in the order they registered, and the first to accept settles it. If
        // none does, the quest comes straight from its definition and is activated only if it is
        // still waiting to start; any other state is kept.
        for (QuestGiver* g : givers_)
            if (g->GiveQuestToJournal(id, j)) return true;
        const QuestDefinition* def = FindQuestAsset(id);
        if (!def) throw std::runtime_error("no loaded database has the quest \"" + id + "\"");
        Quest* q = j.AddQuest(*def);
        if (q->state() == QuestState::WaitingToStart) q->SetState(QuestState::Active);
        return true;
    });
    scripts_.RegisterFunction("SendMessage", [this](const std::vector<Value>& args) -> Value {
        std::string message = Arg(args, 0, "message");
        std::string parameter = args.size() > 1 ? AsString(args[1]) : std::string();
        // Arguments from the third on become the message values: SendMessage("Dead", "Bug", 1)
        // sends message "Dead" with parameter "Bug" and the single value 1. With two arguments or
        // fewer, the range is empty.
        std::vector<Value> values(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
        MessageSender sender("Dialogue");  // a script outside a conversation
        // The conversant is the sender when there is one; a conversation without a conversant also
        // sends as "Dialogue".
        if (running_ && running_->conversant()) sender = MessageSender(running_->conversant());
        messages_.Send(std::move(sender), std::move(message), std::move(parameter), std::move(values));
        return {};
    });
    // WaitForMessage(message[, parameter]): the running conversation holds
    // its current line until that message (with that parameter, when one is
    // given) is sent, then goes on as usual. Call it before the script sends
    // what is answered, so an answer given at once is not missed.
    auto waits = std::make_shared<MessageWaits>(messages_);
    scripts_.RegisterFunction("WaitForMessage", [this, waits](const std::vector<Value>& args) -> Value {
        std::string message = Arg(args, 0, "message");
        std::string parameter = args.size() > 1 ? AsString(args[1]) : std::string();
        auto c = running_ ? Find(running_) : nullptr;
        if (!c) throw std::runtime_error("WaitForMessage runs in a conversation's script only");
        // This does not interrupt the script or keep the line from being shown. It makes Tick,
        // Continue and OnResponse leave the conversation alone until it is resumed.
        c->paused_ = true;
        // Looks up by id because the conversation may have ended and been freed when the message
        // comes; ids are counted upwards, so an old one finds nothing and the message has no
        // effect.
        auto find = [this](uint64_t id) -> ActiveConversation* {
            for (ActiveConversation* active : activeConversations())
                if (active->id() == id) return active;
            return nullptr;
        };
        waits->Add(
            c->id(), std::move(message), std::move(parameter),
            [this, find](uint64_t id) {
                if (ActiveConversation* active = find(id)) Resume(active);
            },
            [find](uint64_t id) { return find(id) != nullptr; });
        return {};
    });
    scripts_.RegisterFunction("ShowAlert", [this](const std::vector<Value>& args) -> Value {
        double seconds = args.size() > 1 ? AsNumber(args[1], 3.0) : 3.0;
        // Phrased so that NaN fails the test as well. Without a second argument the alert lasts 3
        // seconds.
        if (!(seconds >= 0.0 && seconds <= 3600.0))
            throw std::runtime_error("an alert lasts 0 to 3600 seconds");
        return ShowAlert(Arg(args, 0, "message"), static_cast<float>(seconds));
    });
    scripts_.RegisterFunction("SetQuestIndicatorState", [this](const std::vector<Value>& args) -> Value {
        std::string giver = Arg(args, 0, "quest giver id");
        std::string questId = Arg(args, 1, "quest id");
        std::string text = Arg(args, 2, "indicator state");
        QuestIndicatorState state;
        if (text == "none")
            state = QuestIndicatorState::None;
        else if (text == "offer")
            state = QuestIndicatorState::Offer;
        else if (text == "talk")
            state = QuestIndicatorState::Talk;
        else
            throw std::runtime_error("unknown indicator state \"" + text + "\"");
        // Applies to all managers registered under that id. An id that matches none is not an
        // error and changes nothing.
        for (QuestIndicatorManager* m : indicators_)
            if (m->id() == giver) m->SetIndicatorState(questId, state);
        return {};
    });
}

}  // namespace loom::dialogue
