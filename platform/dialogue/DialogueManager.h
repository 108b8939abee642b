#pragma once
// The dialogue and quest system of one process (or of one peer's scene): the
// loaded databases, the running conversations and barks, the message system,
// the script sandbox, the player's quest journal and the quest givers.
//
// Conversations advance in Tick (the Update phase once attached to an
// engine): a line stays up for its display time, or until Continue when the
// subtitle settings ask for a continue; a line with responses waits for the
// dialogue UI's selected-response event. Everything runs on the main thread.
//
// Scripts of entries can call, besides what the game registers:
//   GetQuestState(quest), SetQuestState(quest, state),
//   GetQuestNodeState(quest, node), SetQuestNodeState(quest, node, state),
//   GetQuestCounter(quest, counter), SetQuestCounter(quest, counter, value),
//   GiveQuest(quest), SendMessage(message, parameter, values...),
//   SetQuestIndicatorState(giver, quest, "none" | "offer" | "talk"),
//   ShowAlert(message[, seconds])
// The quest functions act on the player's journal.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogue/BarkHistory.h"
#include "platform/dialogue/DialogueDatabase.h"
#include "platform/dialogue/DialogueUI.h"
#include "platform/dialogue/LuaSandbox.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Signal.h"

namespace loom::dialogue {

class QuestGiver;
class QuestIndicatorManager;
class QuestJournal;

struct SubtitleSettings {
    enum class ContinueButton { Never, Always };
    ContinueButton continueButton = ContinueButton::Never;
    // The last line of a conversation waits for Continue even when the others
    // advance by themselves (the tutorial's closing line).
    bool continueOnLastLine = false;
    float charactersPerSecond = 30.0f;
    float minimumSubtitleSeconds = 2.0f;
    float responseTimeout =
        0.0f;  // seconds; 0 waits for a choice. On time-out the first enabled response is taken.
};

enum class DialogueDebugLevel { None, Error, Warning, Info };

class ActiveConversation {
public:
    uint64_t id() const { return id_; }
    const std::string& title() const { return conversation_->title; }
    GameObject* actor() const { return actor_.Get(); }
    GameObject* conversant() const { return conversant_.Get(); }
    IDialogueUI* dialogueUI() const { return ui_; }
    bool paused() const { return paused_; }
    bool waitingForResponse() const { return waiting_ == Waiting::Response; }
    bool waitingForContinue() const { return waiting_ == Waiting::Line && needsContinue_; }
    const std::optional<Subtitle>& currentSubtitle() const { return subtitle_; }
    const std::vector<Response>& currentResponses() const { return responses_; }
    bool ended() const { return ended_; }

private:
    friend class DialogueManager;
    enum class Waiting { Nothing, Line, Response };

    uint64_t id_ = 0;
    const Conversation* conversation_ = nullptr;
    std::string database_;
    Handle<GameObject> actor_;
    Handle<GameObject> conversant_;
    IDialogueUI* ui_ = nullptr;
    SignalConnection uiConnection_ = 0;
    Waiting waiting_ = Waiting::Nothing;
    bool needsContinue_ = false;
    int next_ = -1;  // entry after the current line, -1 at the end
    float timer_ = 0.0f;
    bool paused_ = false;
    bool ended_ = false;
    std::optional<Subtitle> subtitle_;
    std::vector<Response> responses_;
    std::string lastLine_;
};

struct ConversationEnd {
    std::string title;
    Handle<GameObject> actor;
    Handle<GameObject> conversant;
    std::string lastLine;  // text of the last line shown, empty if none
    bool stopped = false;  // stopped from outside rather than run to its end
};

class DialogueManager {
public:
    explicit DialogueManager(SandboxLimits limits = {});
    ~DialogueManager();
    DialogueManager(const DialogueManager&) = delete;
    DialogueManager& operator=(const DialogueManager&) = delete;

    // Databases. A database whose name, conversation titles or quest ids
    // clash with a loaded one is refused with an error; nothing is lost.
    bool AddDatabase(DialogueDatabase database);
    bool LoadDatabase(const std::string& path);
    bool LoadDatabaseText(std::string_view json, std::string_view source);
    // Running conversations of the database are stopped first.
    bool RemoveDatabase(std::string_view name);
    const std::vector<std::unique_ptr<DialogueDatabase>>& databases() const { return databases_; }
    const Conversation* FindConversation(std::string_view title) const;
    const QuestDefinition* FindQuestAsset(std::string_view id) const;
    const Actor* FindActor(std::string_view name) const;
    // Stops every conversation and clears the variables; keeps the loaded
    // databases unless `keepLoaded` is false.
    void ResetDatabase(bool keepLoaded = true);

    void SetLanguage(std::string code) { language_ = std::move(code); }
    const std::string& language() const { return language_; }
    std::string Localize(const std::string& text, const LocalizedText& localized) const;

    // Conversations.
    void SetDefaultDialogueUI(IDialogueUI* ui) { defaultUI_ = ui; }
    IDialogueUI* defaultDialogueUI() const { return defaultUI_; }
    // Null (logged) when the title is unknown or there is no dialogue UI, and
    // null too when the conversation ended at once. The pointer is valid until
    // conversationEnded is raised for it. The UI must outlive the
    // conversation (or stop it first).
    ActiveConversation* StartConversation(std::string_view title, GameObject* actor, GameObject* conversant,
                                          IDialogueUI* ui = nullptr);
    std::vector<ActiveConversation*> activeConversations() const;
    bool isConversationActive() const { return !active_.empty(); }
    // Advances past the current line. With `fromUI`, only a conversation shown
    // on that UI advances. False when nothing advanced.
    bool Continue(ActiveConversation* conversation, IDialogueUI* fromUI = nullptr);
    void StopConversation(ActiveConversation* conversation);
    void StopAllConversations();
    void Pause(ActiveConversation* conversation);
    void Resume(ActiveConversation* conversation);
    SubtitleSettings& subtitleSettings() { return settings_; }
    // On the running conversation's UI, else the default one; false when
    // there is none. Scripts call it as ShowAlert(message[, seconds]).
    bool ShowAlert(const std::string& message, float duration = 3.0f);

    Signal<ActiveConversation&> conversationStarted;
    Signal<ActiveConversation&, const Subtitle&> lineShown;
    Signal<const ConversationEnd&> conversationEnded;

    // Barks: one line of a bark conversation (the links of its start entry
    // whose conditions hold), chosen by the speaker's history.
    std::optional<Subtitle> Bark(std::string_view title, GameObject* speaker, GameObject* listener,
                                 BarkHistory& history, IBarkUI& ui);
    void BarkSubtitle(const Subtitle& subtitle, IBarkUI& ui) { ui.Bark(subtitle); }
    void SetRandomSeed(uint32_t seed) { random_.seed(seed); }

    // Time, in unscaled seconds.
    void Tick(float deltaSeconds);
    double time() const { return time_; }
    // Ticks in the Update phase of `engine` until Detach or destruction.
    void AttachTo(Engine& engine);
    void Detach();

    MessageSystem& messages() { return messages_; }
    LuaSandbox& scripts() { return scripts_; }

    // The player's journal: the default quester of the quest functions
    // (QuestJournal::Register sets it and clears it when the journal goes).
    void SetPlayerJournal(QuestJournal* journal) { playerJournal_ = journal; }
    QuestJournal* playerJournal() const { return playerJournal_; }
    void RegisterQuestGiver(QuestGiver* giver);
    void UnregisterQuestGiver(QuestGiver* giver);
    QuestGiver* FindQuestGiver(std::string_view id) const;
    void RegisterIndicatorManager(QuestIndicatorManager* manager);
    void UnregisterIndicatorManager(QuestIndicatorManager* manager);

    void SetDebugLevel(DialogueDebugLevel level) { debugLevel_ = level; }
    DialogueDebugLevel debugLevel() const { return debugLevel_; }
    bool logsInfo() const { return debugLevel_ >= DialogueDebugLevel::Info; }
    bool logsErrors() const { return debugLevel_ >= DialogueDebugLevel::Error; }

private:
    std::shared_ptr<ActiveConversation> Find(const ActiveConversation* conversation) const;
    void ShowFrom(const std::shared_ptr<ActiveConversation>& c, int entryId);
    int FirstValidLink(const ActiveConversation& c, const DialogueEntry& entry);
    bool Holds(const ActiveConversation& c, const DialogueEntry& entry);
    void RunScript(const ActiveConversation& c, const DialogueEntry& entry);
    void Advance(const std::shared_ptr<ActiveConversation>& c);
    void OnResponse(uint64_t conversationId, IDialogueUI* sender, const Response& response);
    void End(const std::shared_ptr<ActiveConversation>& c, bool stopped);
    Subtitle MakeSubtitle(const Conversation& conversation, const DialogueEntry& entry, GameObject* actor,
                          GameObject* conversant) const;
    CharacterInfo MakeCharacter(const std::string& name, GameObject* object) const;
    void RegisterQuestFunctions();

    MessageSystem messages_;
    LuaSandbox scripts_;
    std::vector<std::unique_ptr<DialogueDatabase>> databases_;
    std::vector<std::shared_ptr<ActiveConversation>> active_;
    uint64_t nextConversationId_ = 0;
    const ActiveConversation* running_ = nullptr;  // whose script runs now
    IDialogueUI* defaultUI_ = nullptr;
    SubtitleSettings settings_;
    std::string language_;
    std::mt19937 random_{12345u};
    double time_ = 0.0;
    Engine* engine_ = nullptr;
    HookId hook_ = 0;
    QuestJournal* playerJournal_ = nullptr;
    std::vector<QuestGiver*> givers_;
    std::vector<QuestIndicatorManager*> indicators_;
    DialogueDebugLevel debugLevel_ = DialogueDebugLevel::Warning;
};

}  // namespace loom::dialogue
