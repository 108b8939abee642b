#include "ui/hud/DialogueBridge.h"

#include "core/services/Logger.h"

namespace Quillmoor {

using loom::dialogue::Response;
using loom::dialogue::Subtitle;

DialogueHudBridge::DialogueHudBridge(IMessageHub& hub) : _hub(hub) {
    _tokenList.push_back(_hub.Subscribe<ReceiveDialogChoiceEvent>([this](ReceiveDialogChoiceEvent& e) {
        // Choices come from the network: only an index of the offer on show counts.
        if (e.choice < 0 || static_cast<size_t>(e.choice) >= _currentDialogResponses.size()) return;
        auto callback = _currentDialogResponses[static_cast<size_t>(e.choice)].OnClickCallback;
        if (callback) callback();
    }));
    _tokenList.push_back(_hub.Subscribe<EnterCinemaModeEvent>([this] { _isInCinemaMode = true; }));
    _tokenList.push_back(_hub.Subscribe<ExitCinemaModeEvent>([this] { _isInCinemaMode = false; }));
}

DialogueHudBridge::~DialogueHudBridge() { _hub.Unsubscribe(_tokenList); }

void DialogueHudBridge::Info(const std::string& line) const {
    if (infoLogging) Logger::Log(line);
}

void DialogueHudBridge::Open() { Info("DialogueHudBridge.Open()"); }

void DialogueHudBridge::Close() {
    Info("DialogueHudBridge.Close()");
    _hub.Publish<DialogExitEvent>();
}

void DialogueHudBridge::ShowSubtitle(const Subtitle& subtitle) {
    Info("DialogueHudBridge.ShowSubtitle(): " + subtitle.speakerInfo.displayName + " says to " +
         subtitle.listenerInfo.displayName + ", '" + subtitle.formattedText + "'");
    if (_isInCinemaMode) {
        if (bark) bark(subtitle, !playSequence);
        return;
    }
    _hub.Publish(DialogLineUpdateEvent{subtitle.speakerInfo.displayName, subtitle.formattedText});
}

void DialogueHudBridge::HideSubtitle(const Subtitle&) { Info("DialogueHudBridge.HideSubtitle()"); }

void DialogueHudBridge::ShowResponses(const Subtitle& subtitle, const std::vector<Response>& responses, float) {
    Info("DialogueHudBridge.ShowResponses(): " + subtitle.speakerInfo.displayName + " says to " +
         subtitle.listenerInfo.displayName + ", '" + subtitle.formattedText + "'");
    _currentDialogResponses.clear();
    for (const auto& response : responses) {
        Info("DialogueHudBridge.ShowResponses(): Showing response => Text: " + response.formattedText +
             ", isClickable: " + (response.enabled ? "True" : "False"));
        _currentDialogResponses.push_back(
            {response.enabled, response.formattedText, [this, response] { selectedResponse(this, response); }});
    }
    _hub.Publish(DialogResponsesUpdateEvent{subtitle.speakerInfo.displayName, subtitle.formattedText, _currentDialogResponses});
}

void DialogueHudBridge::HideResponses() { Info("DialogueHudBridge.HideResponses()"); }

void DialogueHudBridge::ShowAlert(const std::string& message, float duration) {
    Info("DialogueHudBridge.ShowAlert() => message: " + message + ", duration: " + std::to_string(duration));
}

void DialogueHudBridge::HideAlert() { Info("DialogueHudBridge.HideAlert()"); }

void QuestAlertBridge::ShowAlert(const std::string& message) {
    Logger::Log("QuestAlertBridge.ShowAlert() => message: " + message + ", duration: " + std::to_string(_showAlertDuration));
    _hub.Publish(ShowAlertEvent{message, _showAlertDuration});
}

void QuestAlertBridge::ShowAlert(const std::string&, const std::vector<std::string>* contentTexts) {
    if (!contentTexts) return;
    std::string message;
    for (const auto& text : *contentTexts) message += text;
    ShowAlert(message);
}

}  // namespace Quillmoor
