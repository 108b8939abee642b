/*
 * Turns a countdown zone's callbacks into colours, heads and a filling bar. The boundary keeps no
 * state: each callback that matters picks a line colour and a situation colour and paints them at
 * once. The panel keeps its own list of the player agents inside, picks the layout from the total
 * player count, and holds a copy of the timer so that its Update can move the bar between
 * callbacks. Its Start has to run before a layout can be selected, because it fills the table of
 * layouts. The field readers at the end check what a document supplies before it reaches either
 * display.
 */
#include "campaigns/zones/CountdownDisplays.h"

#include <algorithm>

#include "agents/player/PlayerManager.h"
#include "campaigns/zones/PlayerZone.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/render/Material.h"

namespace Quillmoor::Campaigns {

namespace {
// Images are optional in a layout, so a missing one is skipped here and the callers need no
// checks.
void ShowImage(loom::render::Image* image, bool shown) {
    if (image) image->SetEnabled(shown);
}
void ColourImage(loom::render::Image* image, loom::Color color) {
    if (image) image->SetColor(color);
}
// A renderer without a material is passed over in the same way as a missing renderer.
void SetShapeColor(loom::render::Renderer* renderer, loom::Color color) {
    if (!renderer) return;
    if (const auto& material = renderer->material())
        material->SetColor(ZoneCountdownBoundary::kShapeColor, color);
}
}  // namespace

// ---- ZoneCountdownBoundary

void ZoneCountdownBoundary::Reflect(loom::Fields<ZoneCountdownBoundary>& f) {
    f.Add("_boundaryLines", &ZoneCountdownBoundary::_boundaryLines)
        .Add("_lineRenderer", &ZoneCountdownBoundary::_lineRenderer)
        .Add("_areaRenderer", &ZoneCountdownBoundary::_areaRenderer)
        .Add("_noPlayersInZone", &ZoneCountdownBoundary::_noPlayersInZone)
        .Add("_somePlayersInZone", &ZoneCountdownBoundary::_somePlayersInZone)
        .Add("_allPlayersInZoneCountdownStart", &ZoneCountdownBoundary::_allPlayersInZoneCountdownStart)
        .Add("_allPlayersInZoneCountdownEnd", &ZoneCountdownBoundary::_allPlayersInZoneCountdownEnd);
}

void ZoneCountdownBoundary::Start() {
    SetSituation(RED, _noPlayersInZone);
}

// The outline gets lineColor at both ends, while its shape and the floor get situationColor. The
// floor's own alpha is replaced by 10/255, about 0.04, so it stays faint whatever alpha the
// document gave.
void ZoneCountdownBoundary::SetSituation(loom::Color lineColor, loom::Color situationColor) {
    if (_boundaryLines) _boundaryLines->startColor = _boundaryLines->endColor = lineColor;
    SetShapeColor(_lineRenderer, situationColor);
    loom::Color floor = situationColor;
    floor.a = kAreaAlpha;
    SetShapeColor(_areaRenderer, floor);
}

void ZoneCountdownBoundary::OnAgentEnterZone(Agents::Agent*, const AgentList&, const AgentList&,
                                             bool areAllAgentsInTheZone) {
    // With everybody inside nothing is painted here; that colour comes from OnCountdownStart.
    if (!areAllAgentsInTheZone) SetSituation(YELLOW, _somePlayersInZone);
}

// This also takes the boundary out of its countdown colour after a cancellation, since the
// boundary's OnCountdownCancelled does nothing.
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

void CountdownUI::Display::CatHead::Reflect(loom::Fields<CatHead>& f) {
    f.Add("fill", &CatHead::fill).Add("stroke", &CatHead::stroke);
}

void CountdownUI::Display::Reflect(loom::Fields<Display>& f) {
    f.Add("parent", &Display::parent)
        .Add("container", &Display::container)
        .Add("catHeads", &Display::catHeads);
}

void CountdownUI::Reflect(loom::Fields<CountdownUI>& f) {
    f.Add("_requireAllPlayers", &CountdownUI::_requireAllPlayers)
        .Add("_textGroup", &CountdownUI::_textGroup)
        .Add("_loadingBarGroup", &CountdownUI::_loadingBarGroup)
        .Add("_loadingBar", &CountdownUI::_loadingBar)
        .Add("_onePlayerDisplay", &CountdownUI::_onePlayerDisplay)
        .Add("_twoPlayersDisplay", &CountdownUI::_twoPlayersDisplay)
        .Add("_threePlayersDisplay", &CountdownUI::_threePlayersDisplay)
        .Add("_fourPlayersDisplay", &CountdownUI::_fourPlayersDisplay);
}

// Fill and stroke exclude each other, so each of the two methods must switch one off as well as
// the other on; a head is reused as players come and go.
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

// Fills every head of the layout without counting, so it fits only when the number inside equals
// the layout's player count.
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
        // The index is zero-based: with 2 players inside a layout of 3, heads 0 and 1 are filled
        // and head 2 is outlined.
        if (static_cast<int>(i) + 1 <= numberOfPlayersInZone)
            catHeads[i].DisplayPlayerInZone();
        else
            catHeads[i].DisplayPlayerNotInZone();
    }
}

// The table points at this component's own members, so it has to be built per instance. It comes
// first because SwitchOffAllDisplays walks it, and the bar is emptied separately because
// ResetCountdown leaves it alone.
void CountdownUI::Start() {
    _playerDisplays = {&_onePlayerDisplay, &_twoPlayersDisplay, &_threePlayersDisplay, &_fourPlayersDisplay};
    SwitchOffAllDisplays();
    ResetCountdown();
    if (_loadingBar) _loadingBar->SetFillAmount(0.0f);
}

void CountdownUI::Update() {
    if (!_isCountingDown || !_runner || !_loadingBar) return;
    // A timer that gives no remaining time counts as run out and fills the bar. With 3 s in total
    // and 0.75 s left, the fill is (3 - 0.75) / 3 = 0.75.
    const float remaining = _tickTimer.RemainingTime(*_runner).value_or(0.0f);
    _loadingBar->SetFillAmount((_totalCountdownTime - remaining) / _totalCountdownTime);
}

void CountdownUI::SwitchOffAllDisplays() {
    if (_textGroup) _textGroup->SetActive(false);
    if (_loadingBarGroup) _loadingBarGroup->SetActive(false);
    for (Display* display : _playerDisplays)
        if (display) display->SetActive(false);
}

// Clearing the flag and the runner stops Update from touching the bar. The infinite total stands
// for "no countdown known".
void CountdownUI::ResetCountdown() {
    _runner = nullptr;
    _tickTimer = loom::net::TickTimer::None();
    _totalCountdownTime = std::numeric_limits<float>::infinity();
    _isCountingDown = false;
}

// Any agent's entry brings up the text and the bar, but only player characters are listed and
// counted for the heads.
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
    // The panel goes dark once no player is left, even if other agents are still inside. Returning
    // here keeps UpdateUI from being asked to show zero players.
    if (_playerAgentsInCountdownZone.empty()) {
        SwitchOffAllDisplays();
        return;
    }
    if (_requireAllPlayers) UpdateUI(static_cast<int>(_playerAgentsInCountdownZone.size()));
}

// The total is fetched anew on each call, so the layout follows players joining or leaving at the
// next entry or exit. Without a player manager it is 0, which SelectDisplay refuses. With 2 of 3
// inside, the three-player layout appears in red with two heads filled.
void CountdownUI::UpdateUI(int numberOfPlayersInZone) {
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    const int total = players ? players->GetPlayerCount() : 0;
    Logger::Log(loom::Format("CountdownUI.UpdateUI(): numberOfPlayersInZone: {0}, _totalPlayerCount: {1}",
                             numberOfPlayersInZone, total));
    if (numberOfPlayersInZone < 1) return;
    SelectDisplay(total);
    Display* shown = nullptr;
    // The choice is read back from the objects' active state. A layout without a parent object
    // never counts as active, and then nothing is painted.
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

// A count outside 1 to 4 is logged and leaves the layouts as they were. Otherwise exactly the
// entry at count - 1 is wanted, so 3 players pick index 2, and SetActive is called only where the
// state differs.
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

// The total is kept beside the timer because Update needs it as the divisor for the fill.
void CountdownUI::OnCountdownStart(loom::net::NetworkRunner* runner, const loom::net::TickTimer& timer,
                                   float totalCountdownTime) {
    _runner = runner;
    _tickTimer = timer;
    _totalCountdownTime = totalCountdownTime;
    _isCountingDown = true;
}

// A cancelled countdown empties the bar, whereas OnCountdownEnd leaves it at its last fill.
// Neither hides the panel; that happens when the last player leaves.
void CountdownUI::OnCountdownCancelled() {
    ResetCountdown();
    if (_loadingBar) _loadingBar->SetFillAmount(0.0f);
}

void CountdownUI::OnCountdownEnd() {
    ResetCountdown();
}

}  // namespace Quillmoor::Campaigns

bool loom::FieldTraits<Quillmoor::Campaigns::DisplayColour>::Read(const Json& j,
                                                                  Quillmoor::Campaigns::DisplayColour& out,
                                                                  FieldReadContext& ctx) {
    // The colour is read into a local first, so a failed read leaves out unchanged.
    loom::Color colour;
    if (!detail::ReadColor(j, colour, ctx)) return false;
    // Written as a negated range test so that NaN is refused too, as it fails both comparisons.
    for (float channel : {colour.r, colour.g, colour.b, colour.a})
        if (!(channel >= 0.0f && channel <= 1.0f)) {
            ctx.Error("a display colour's channels lie between 0 and 1");
            return false;
        }
    out = colour;
    return true;
}

bool loom::FieldTraits<std::vector<Quillmoor::Campaigns::CountdownUI::Display::CatHead>>::Read(
    const Json& j, Heads& out, FieldReadContext& ctx) {
    using Quillmoor::Campaigns::CountdownUI;
    using Head = CountdownUI::Display::CatHead;
    if (!detail::IsArray(j)) {
        ctx.Error("expects an array");
        return false;
    }
    const size_t count = detail::ArraySize(j);
    // The count is checked before out is resized, so a list that is too long leaves the old heads
    // in place.
    if (count > static_cast<size_t>(CountdownUI::MAXIMUM_NUMBER_OF_PLAYERS)) {
        ctx.Error("a layout holds at most " + std::to_string(CountdownUI::MAXIMUM_NUMBER_OF_PLAYERS) +
                  " heads, not " + std::to_string(count));
        return false;
    }
    out.assign(count, Head{});
    bool ok = true;
    const std::string where = ctx.where;
    for (size_t i = 0; i < count; ++i) {
        ctx.where = where + "[" + std::to_string(i) + "]";
        // Read stands before "&& ok" so that the heads after a faulty one are still read and can
        // report their own errors. The path in ctx.where gains the index, such as "[2]", and is
        // restored after the loop.
        ok = FieldTraits<Head>::Read(detail::ArrayAt(j, i), out[i], ctx) && ok;
    }
    ctx.where = where;
    return ok;
}

void loom::FieldTraits<std::vector<Quillmoor::Campaigns::CountdownUI::Display::CatHead>>::Copy(
    const Heads& source, Heads& copy, const CloneContext& ctx) {
    using Head = Quillmoor::Campaigns::CountdownUI::Display::CatHead;
    copy.resize(source.size());
    // Each head is copied through its own traits so that the clone context reaches its fields; a
    // plain vector assignment would bypass it.
    for (size_t i = 0; i < source.size(); ++i) FieldTraits<Head>::Copy(source[i], copy[i], ctx);
}
