/*
 * Shows spoken lines and answer choices in one of two boxes, the ordinary dialog box or the
 * mission-control box, and sends the player's choice over the network. Init subscribes to the hub
 * and looks up the session's runner; after that, events drive the panel. A line event reveals the
 * panel and swaps the boxes, and a responses event fills the option list for the speaker of the
 * last line. Clicks and hovers leave as calls carrying the option's index, and hover states come
 * back as events that show or hide the icon on that option.
 */
#include "ui/dialog/DialogPanel.h"

#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/events/HudEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "generated/ui/Dialog.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "ui/hud/DialogueChoiceCalls.h"
#include "ui/hud/HudServices.h"
#include "ui/particles/ParticleManager.h"

namespace Quillmoor {

using Attribute::EGameState;
using Maps::Models::GameContext;

namespace {

// Null for a missing sprite or one without a texture, so callers can pass on the result of a
// failed lookup unchecked.
std::shared_ptr<loom::ui::Texture> TextureOf(const loom::render::Sprite* sprite) {
    return sprite && sprite->texture() ? loom::ui::Texture::Of(sprite->texture()) : nullptr;
}

void SetFont(loom::ui::UITextField* field, Localization::FontType type) {
    if (!field) return;
    const auto* font = Localization::LocalizationManager::GetFontAsset(type);
    if (!font) return;
    // Works on a copy of the whole format and changes only the font, so size, colour and the rest
    // stay as designed. Without a font asset the field keeps the one it has.
    auto format = field->textFormat();
    format.font = font->SourceFontName();
    field->SetTextFormat(format);
}

// The localized name of a speaker key, or the key itself (with the error) when the table has none.
std::string SpeakerName(const std::string& key) {
    // A missing entry and an empty one are treated alike, so the name shown is blank only if the
    // key itself is.
    std::string name =
        Localization::LocalizationManager::GetLocaleString("CharacterLocalization", key).value_or("");
    if (name.empty()) {
        Logger::LogError("UpdateSpeakerInfo: Unable to find localized name for " + key);
        return key;
    }
    return name;
}

const NPCProfile* FindProfile(const std::string& name) {
    auto* agents = AgentDataManager::Instance();
    return agents ? agents->FindNPCProfile(name) : nullptr;
}

const loom::render::Sprite* ProfileIcon(const NPCProfile* profile) {
    if (!profile || profile->NPCIcon.empty()) return nullptr;
    // A loaded asset is preferred.
    if (const auto* loaded = loom::AssetRef<loom::render::Sprite>(profile->NPCIcon).Get()) return loaded;
    // Else the art set's portrait at that path; art sprites live as long as the process.
    return loom::render::ArtSprite(profile->NPCIcon + ".png").get();
}

}  // namespace

// Returns the panel bound to a view, making it on first use. The view's data field holds the
// shared pointer, so later calls with the same view get the same panel and its state, and the view
// keeps it alive. A part that is not a dialog view gives null.
std::shared_ptr<UI_Dialog> UI_Dialog::Of(loom::ui::UIObject* part) {
    auto* view = dynamic_cast<Dialog::UI_Dialog*>(part);
    if (!view) return nullptr;
    // The pointer form of any_cast returns null on an empty or differently typed value instead of
    // throwing.
    if (auto* bound = std::any_cast<std::shared_ptr<UI_Dialog>>(&view->data)) return *bound;
    auto made = std::make_shared<UI_Dialog>(view);
    view->data = made;
    return made;
}

void UI_Dialog::InstallHudWidget() {
    HudWidgets::Register("Dialog", {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                                        if (auto panel = Of(part)) panel->Init(tokens, hub);
                                    },
                                    nullptr});
}

// The subscriptions come before the view check, so each handler tests _view for itself. Their
// tokens go to the caller's list while the handlers capture this, so the caller has to drop the
// subscriptions before the panel is destroyed.
void UI_Dialog::Init(TokenList& tokenList, IMessageHub* messageHub) {
    Hide();
    _lastSpeakerName.clear();
    _isOverAChoice = false;
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<MissionControlDialogLineUpdateEvent>(
            [this](MissionControlDialogLineUpdateEvent& e) { OnMissionControlDialogLineUpdateEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<DialogExitEvent>([this] { Hide(); }));
        tokenList.push_back(messageHub->Subscribe<DialogLineUpdateEvent>(
            [this](DialogLineUpdateEvent& e) { OnDialogLineUpdateEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<DialogResponsesUpdateEvent>(
            [this](DialogResponsesUpdateEvent& e) { OnDialogResponsesUpdateEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<ClientReceiveServerDialogHoverChoiceEvent>(
            [this](ClientReceiveServerDialogHoverChoiceEvent& e) {
                OnClientReceiveServerDialogHoverChoiceEvent(e);
            }));
    }
    if (!_view) return;
    auto* box = _view->m_DialogBox;
    auto* control = _view->m_MissionControlDialog;
    if (box) {
        SetFont(box->m_Speaker, Localization::FontType::HeaderDecorative);
        SetFont(box->m_Content, Localization::FontType::Dialog);
    }
    if (control) {
        SetFont(control->m_Speaker, Localization::FontType::HeaderDecorative);
        SetFont(control->m_Content, Localization::FontType::Dialog);
    }
    // The tutorial's closing line waits for the player.
    if (setContinueOnLastLine)
        setContinueOnLastLine(GameContext::CurrentGameState() == EGameState::MainGame &&
                              GameContext::IsTutorialMap());
    if (control) {
        auto* agents = AgentDataManager::Instance();
        // Without a character entry the name is set to empty text and the avatar to no texture;
        // each mission-control line sets both again.
        const CatCharacterSO* speaker = agents ? agents->GetCharacterSO(kMissionControlCharacterID) : nullptr;
        if (control->m_Speaker)
            control->m_Speaker->SetText(speaker ? speaker->LocalizedCharacterName() : std::string());
        if (control->m_SpeakerAvatar && control->m_SpeakerAvatar->m_SpeakerIcon)
            control->m_SpeakerAvatar->m_SpeakerIcon->SetTexture(
                TextureOf(speaker ? speaker->Icon() : nullptr));
        if (auto* container = control->m_DialogContainer) {
            MaterialManager::CreateMaterial(MaterialManager::MaterialID::HologramEffect2,
                                            container->m_DialogBase);
            MaterialManager::CreateMaterial(MaterialManager::MaterialID::HologramEffect2,
                                            container->m_DialogFrame);
        }
    }
    // Cleared first, so a failed lookup or another game state leaves null and not the runner of an
    // earlier session.
    _runner = nullptr;
    GameContext::Runner* runner = nullptr;
    switch (GameContext::CurrentGameState()) {
        case EGameState::MainGame:
            if (GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner)) _runner = runner;
            break;
        case EGameState::HomeSpace:
        // The social hub uses the same session type as the home space.
        case EGameState::SocialHub:
            if (GameContext::TryGetGameSessionRunner(EGameSessionType::HomeSpace, runner)) _runner = runner;
            break;
        default:
            break;
    }
    Hide();
}

// Hides both boxes as well as the view. The next line event then finds its box hidden and takes
// the path that shows it and hides the other.
void UI_Dialog::Hide() {
    if (!_view) return;
    if (_view->m_DialogBox) _view->m_DialogBox->SetVisible(false);
    if (_view->m_MissionControlDialog) _view->m_MissionControlDialog->SetVisible(false);
    _view->SetVisible(false);
}

// Needs a non-null _view, which both callers check. The show transition plays only when the panel
// goes from hidden to visible, not again for each further line.
void UI_Dialog::ShowPanel() {
    if (_view->visible()) return;
    if (_view->m_Show) _view->m_Show->Play();
    _view->SetVisible(true);
}

void UI_Dialog::OnDialogLineUpdateEvent(const DialogLineUpdateEvent& e) {
    if (!_view || !_view->m_DialogBox) return;
    ShowPanel();
    auto* box = _view->m_DialogBox;
    if (!box->visible()) {
        box->SetVisible(true);
        if (_view->m_MissionControlDialog) _view->m_MissionControlDialog->SetVisible(false);
    }
    // Stored before UpdateSpeakerInfo, which reads it. The responses handler sets no speaker of
    // its own and shows this one again.
    _lastSpeakerName = e.SpeakerName;
    // Page 0 is the box without choices; the responses handler switches to page 1.
    if (box->m_HasChoices) box->m_HasChoices->SetSelectedIndex(0);
    UpdateSpeakerInfo();
    if (box->m_Content) box->m_Content->SetText(e.DialogLine);
}

void UI_Dialog::UpdateSpeakerInfo() {
    if (!_view || !_view->m_DialogBox) return;
    auto* box = _view->m_DialogBox;
    const NPCProfile* profile = FindProfile(_lastSpeakerName);
    // A profile supplies the localization key; a speaker without one is looked up by the name in
    // the event.
    const std::string name = SpeakerName(profile ? profile->NPCName : _lastSpeakerName);
    if (box->m_Speaker) box->m_Speaker->SetText(name);
    // The portrait changes only when an icon is found, so a speaker without one leaves the present
    // texture in place.
    if (const auto* icon = ProfileIcon(profile); icon && box->m_SpeakerIcon)
        box->m_SpeakerIcon->SetTexture(TextureOf(icon));
}

// The buttons are kept for reuse, not destroyed, which is why CreateResponseButton has to reset
// them.
void UI_Dialog::ReturnChoicesToPool() {
    if (_view && _view->m_DialogBox && _view->m_DialogBox->m_OptionList)
        _view->m_DialogBox->m_OptionList->RemoveChildrenToPool();
}

void UI_Dialog::OnDialogResponsesUpdateEvent(const DialogResponsesUpdateEvent& e) {
    if (!_view || !_view->m_DialogBox) return;
    auto* box = _view->m_DialogBox;
    UpdateSpeakerInfo();
    if (box->m_Content) box->m_Content->SetText(e.DialogLine);
    if (box->m_HasChoices) box->m_HasChoices->SetSelectedIndex(1);
    // Only the room host chooses; a client's box is for reading. Receivers
    // check the sender of every choice call whatever this shows.
    if (GameContext::CurrentGameState() == EGameState::MainGame && Networking::Session::HasInstance() &&
        !Networking::Session::Instance()->IsLocalPlayerHost()) {
        box->SetGrayed(true);
        box->SetTouchable(false);
    }
    // The list must be empty before the new buttons go in: the index sent with a choice is the
    // button's place in the list, so leftovers would shift it.
    ReturnChoicesToPool();
    for (const DialogResponse& response : e.ResponseList) CreateResponseButton(response);
}

// Fills one pooled button and returns it, or null when there is no list or the pooled item is of
// another type. The caller adds responses in order, so a button's index equals the response's
// index.
Dialog::UI_ChoiceButton* UI_Dialog::CreateResponseButton(const DialogResponse& response) {
    auto* list = _view && _view->m_DialogBox ? _view->m_DialogBox->m_OptionList : nullptr;
    if (!list) return nullptr;
    auto* item = dynamic_cast<Dialog::UI_ChoiceButton*>(list->AddItemFromPool());
    if (!item) return nullptr;
    if (item->m_word) item->m_word->SetText(response.ResponseText);
    if (Networking::Session::HasInstance() && item->m_playerIcon) {
        // The icon is the room host's, since the host is the one who chooses. Whether it is
        // visible is decided by the hover event.
        if (auto* host = Networking::Session::Instance()->RoomHostPlayer(); host && host->PlayerIcon())
            item->m_playerIcon->SetTexture(TextureOf(host->PlayerIcon().get()));
    }
    // Pooled items come back with the handlers of their earlier use.
    item->onClick.Clear();
    item->onRollOver.Clear();
    item->onRollOut.Clear();
    // An option that cannot be clicked keeps its text but gets no handlers. It still takes up an
    // index: with A, a non-clickable B and C, choosing C sends 2.
    if (!response.IsClickable) return item;
    const int32_t choiceIndex = list->GetChildIndex(item);
    // The index is captured by value because the button goes back to the pool in this same
    // handler. The choice is sent first; emptying the list then takes the other options away.
    item->onClick.Add([this, choiceIndex] {
        DialogueChoiceCalls::RPC_SelectDialogChoice(_runner, choiceIndex);
        ReturnChoicesToPool();
    });
    item->onRollOver.Add([this, choiceIndex] {
        // Sends one hover call until a roll-out clears the flag, so repeated roll-over events do
        // not repeat the call.
        if (_isOverAChoice) return;
        _isOverAChoice = true;
        DialogueChoiceCalls::RPC_HoverDialogChoice(_runner, choiceIndex);
    });
    item->onRollOut.Add([this, choiceIndex] {
        _isOverAChoice = false;
        DialogueChoiceCalls::RPC_NotHoverDialogChoice(_runner, choiceIndex);
    });
    return item;
}

void UI_Dialog::OnClientReceiveServerDialogHoverChoiceEvent(
    const ClientReceiveServerDialogHoverChoiceEvent& e) {
    auto* list = _view && _view->m_DialogBox ? _view->m_DialogBox->m_OptionList : nullptr;
    // The list may have been emptied by a click before the call came back.
    if (!list || e.choice < 0 || e.choice >= list->numChildren()) return;
    auto* item = dynamic_cast<Dialog::UI_ChoiceButton*>(list->GetChildAt(e.choice));
    // The icon marks the option being hovered, and it is hidden again when the event says the
    // hover ended.
    if (item && item->m_playerIcon) item->m_playerIcon->SetVisible(e.isHover);
}

// The counterpart of OnDialogLineUpdateEvent for the other box. It resolves the speaker from the
// event alone and does not touch _lastSpeakerName.
void UI_Dialog::OnMissionControlDialogLineUpdateEvent(const MissionControlDialogLineUpdateEvent& e) {
    if (!_view || !_view->m_MissionControlDialog) return;
    ShowPanel();
    auto* control = _view->m_MissionControlDialog;
    // Swaps the boxes only when this one is hidden, so the two are not shown together.
    if (!control->visible()) {
        if (_view->m_DialogBox) _view->m_DialogBox->SetVisible(false);
        control->SetVisible(true);
    }
    std::string speaker = e.SpeakerName;
    // These two object names are not used as profile names; both speak as the warrior.
    if (speaker == "MissionControl(Clone)" || speaker == "NPC") speaker = "warrior";
    Logger::Log("UI_Dialog.OnMissionControlDialogLineUpdateEvent(): e.SpeakerName: " + e.SpeakerName +
                ", speakerName: " + speaker + ", text: " + e.DialogueLine);
    const NPCProfile* profile = FindProfile(speaker);
    std::string name;
    if (!profile) {
        Logger::LogError("UI_Dialog.OnMissionControlDialogLineUpdateEvent(): Cannot find speaker " + speaker +
                         ", using default speaker warrior");
        // An unknown speaker borrows the warrior's portrait and the plain name "warrior", which is
        // not localized. This lookup may also give null; ProfileIcon and TextureOf accept that,
        // and the avatar is then set to no texture.
        profile = FindProfile("warrior");
        name = "warrior";
    } else {
        name = profile->LocalizedName();
    }
    // Reached with an empty name only when a profile was found but has no localized name; the
    // speaker key is shown instead.
    if (name.empty()) {
        Logger::Log("UpdateSpeakerInfo: Unable to find localized name for " + speaker);
        name = speaker;
    }
    if (control->m_Speaker) control->m_Speaker->SetText(name);
    if (control->m_SpeakerAvatar && control->m_SpeakerAvatar->m_SpeakerIcon)
        control->m_SpeakerAvatar->m_SpeakerIcon->SetTexture(TextureOf(ProfileIcon(profile)));
    if (control->m_Content) control->m_Content->SetText(e.DialogueLine);
}

}  // namespace Quillmoor
