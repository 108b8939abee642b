#include "campaigns/zones/CountdownDisplays.h"

#include <algorithm>

#include "agents/player/PlayerManager.h"
#include "campaigns/zones/PlayerZone.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/render/Material.h"

namespace Quillmoor::Campaigns {

namespace {
void ShowImage(loom::render::Image* image, bool shown) {
    if (image) image->SetEnabled(shown);
}
void ColourImage(loom::render::Image* image, loom::Color color) {
    if (image) image->SetColor(color);
}
void SetShapeColor(loom::render::Renderer* renderer, loom::Color color) {
    if (!renderer) return;
    if (const auto& material = renderer->material())
        material->SetColor(ZoneCountdownBoundary::kShapeColor, color);
}
}  // namespace

// ---- ZoneCountdownBoundary

void ZoneCountdownBoundary::Start() {
    SetSituation(RED, _noPlayersInZone);
}

void ZoneCountdownBoundary::SetSituation(loom::Color lineColor, loom::Color situationColor) {
    if (_boundaryLines) _boundaryLines->startColor = _boundaryLines->endColor = lineColor;
    SetShapeColor(_lineRenderer, situationColor);
    loom::Color floor = situationColor;
    floor.a = kAreaAlpha;
    SetShapeColor(_areaRenderer, floor);
}

void ZoneCountdownBoundary::OnAgentEnterZone(Agents::Agent*, const AgentList&, const AgentList&,
                                             bool areAllAgentsInTheZone) {
    if (!areAllAgentsInTheZone) SetSituation(YELLOW, _somePlayersInZone);
}

void ZoneCountdownBoundary::OnAgentExitZone(Agents::Agent*, const AgentList&,
                                            const AgentList& targetAgentsCurrentlyInZone) {
    if (targetAgentsCurrentlyInZone.empty())
        SetSituation(RED, _noPlayersInZone);
    else
        SetSituation(YELLOW, _somePlayersInZone);
}

void ZoneCountdownBoundary::OnCountdownStart(loom::net::NetworkRunner*, const loom::net::TickTimer&, float) {
    SetSituation(ORANGE, _allPlayersInZoneCountdownStart);
}

void ZoneCountdownBoundary::OnCountdownEnd() {
    SetSituation(GREEN, _allPlayersInZoneCountdownEnd);
}

// ---- CountdownUI

void CountdownUI::Display::CatHead::DisplayPlayerInZone() {
    ShowImage(stroke, false);
    ShowImage(fill, true);
    ColourImage(fill, WHITE);
}

void CountdownUI::Display::CatHead::DisplayPlayerNotInZone() {
    ShowImage(fill, false);
    ShowImage(stroke, true);
    ColourImage(stroke, WHITE);
}

void CountdownUI::Display::DisplayAllPlayersInZone() {
    ShowImage(container, true);
    ColourImage(container, BLUE);
    for (CatHead& head : catHeads) {
        ShowImage(head.stroke, false);
        ShowImage(head.fill, true);
        ColourImage(head.fill, BLUE);
    }
}

void CountdownUI::Display::DisplayNumberOfPlayersInZone(int numberOfPlayersInZone) {
    ShowImage(container, true);
    ColourImage(container, RED);
    for (size_t i = 0; i < catHeads.size(); ++i) {
        if (static_cast<int>(i) + 1 <= numberOfPlayersInZone)
            catHeads[i].DisplayPlayerInZone();
        else
            catHeads[i].DisplayPlayerNotInZone();
    }
}

void CountdownUI::Start() {
    _playerDisplays = {&_onePlayerDisplay, &_twoPlayersDisplay, &_threePlayersDisplay, &_fourPlayersDisplay};
    SwitchOffAllDisplays();
    ResetCountdown();
    if (_loadingBar) _loadingBar->SetFillAmount(0.0f);
}

void CountdownUI::Update() {
    if (!_isCountingDown || !_runner || !_loadingBar) return;
    const float remaining = _tickTimer.RemainingTime(*_runner).value_or(0.0f);
    _loadingBar->SetFillAmount((_totalCountdownTime - remaining) / _totalCountdownTime);
}

void CountdownUI::SwitchOffAllDisplays() {
    if (_textGroup) _textGroup->SetActive(false);
    if (_loadingBarGroup) _loadingBarGroup->SetActive(false);
    for (Display* display : _playerDisplays)
        if (display) display->SetActive(false);
}

void CountdownUI::ResetCountdown() {
    _runner = nullptr;
    _tickTimer = loom::net::TickTimer::None();
    _totalCountdownTime = std::numeric_limits<float>::infinity();
    _isCountingDown = false;
}

void CountdownUI::OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&, bool) {
    if (_textGroup) _textGroup->SetActive(true);
    if (_loadingBarGroup) _loadingBarGroup->SetActive(true);
    if (IsPlayerCharacter(enteredAgent)) _playerAgentsInCountdownZone.push_back(enteredAgent);
    if (_requireAllPlayers) UpdateUI(static_cast<int>(_playerAgentsInCountdownZone.size()));
}

void CountdownUI::OnAgentExitZone(Agents::Agent* exitedAgent, const AgentList&, const AgentList&) {
    if (IsPlayerCharacter(exitedAgent)) {
        auto it =
            std::find(_playerAgentsInCountdownZone.begin(), _playerAgentsInCountdownZone.end(), exitedAgent);
        if (it != _playerAgentsInCountdownZone.end()) _playerAgentsInCountdownZone.erase(it);
    }
    if (_playerAgentsInCountdownZone.empty()) {
        SwitchOffAllDisplays();
        return;
    }
    if (_requireAllPlayers) UpdateUI(static_cast<int>(_playerAgentsInCountdownZone.size()));
}

void CountdownUI::UpdateUI(int numberOfPlayersInZone) {
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    const int total = players ? players->GetPlayerCount() : 0;
    Logger::Log(loom::Format("CountdownUI.UpdateUI(): numberOfPlayersInZone: {0}, _totalPlayerCount: {1}",
                             numberOfPlayersInZone, total));
    if (numberOfPlayersInZone < 1) return;
    SelectDisplay(total);
    Display* shown = nullptr;
    for (Display* display : _playerDisplays)
        if (display && display->activeSelf()) {
            shown = display;
            break;
        }
    if (!shown) return;
    if (numberOfPlayersInZone == total)
        shown->DisplayAllPlayersInZone();
    else
        shown->DisplayNumberOfPlayersInZone(numberOfPlayersInZone);
}

void CountdownUI::SelectDisplay(int totalPlayerCount) {
    if (totalPlayerCount < 1 || totalPlayerCount > MAXIMUM_NUMBER_OF_PLAYERS) {
        Logger::LogError(loom::Format(
            "CountdownUI.SelectDisplay(): _totalPlayerCount < 1 || _totalPlayerCount > {0}.........",
            MAXIMUM_NUMBER_OF_PLAYERS));
        return;
    }
    for (int i = 0; i < MAXIMUM_NUMBER_OF_PLAYERS; ++i) {
        Display* display = _playerDisplays[static_cast<size_t>(i)];
        if (!display) continue;
        const bool wanted = i == totalPlayerCount - 1;
        if (display->activeSelf() != wanted) display->SetActive(wanted);
    }
}

void CountdownUI::OnCountdownStart(loom::net::NetworkRunner* runner, const loom::net::TickTimer& timer,
                                   float totalCountdownTime) {
    _runner = runner;
    _tickTimer = timer;
    _totalCountdownTime = totalCountdownTime;
    _isCountingDown = true;
}

void CountdownUI::OnCountdownCancelled() {
    ResetCountdown();
    if (_loadingBar) _loadingBar->SetFillAmount(0.0f);
}

void CountdownUI::OnCountdownEnd() {
    ResetCountdown();
}

}  // namespace Quillmoor::Campaigns
