#pragma once
// What every peer shows of a countdown zone: the zone's outline and floor
// coloured by how many of the awaited agents stand inside and by the
// countdown, and a panel with one head per player (filled for those inside)
// and a bar that fills while the countdown runs. Both listen to the zone
// through its listener list; neither changes networked state.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/net/TickTimer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/widgets/Image.h"

namespace Quillmoor::Campaigns {

class ZoneCountdownBoundary final : public loom::Component, public IZoneCountdownCallbacks {
public:
    LOOM_COMPONENT(ZoneCountdownBoundary)

    loom::render::LineRenderer* _boundaryLines = nullptr;
    const loom::Color RED{1.0f, 107.0f / 255.0f, 107.0f / 255.0f, 1.0f};
    const loom::Color ORANGE{1.0f, 180.0f / 255.0f, 107.0f / 255.0f, 1.0f};
    const loom::Color YELLOW{1.0f, 1.0f, 107.0f / 255.0f, 1.0f};
    const loom::Color GREEN{107.0f / 255.0f, 1.0f, 107.0f / 255.0f, 1.0f};
    loom::render::Renderer* _lineRenderer = nullptr;
    loom::render::Renderer* _areaRenderer = nullptr;
    loom::Color _noPlayersInZone = loom::Color::white();
    loom::Color _somePlayersInZone = loom::Color::white();
    loom::Color _allPlayersInZoneCountdownStart = loom::Color::white();
    loom::Color _allPlayersInZoneCountdownEnd = loom::Color::white();

    // The floor's alpha under every situation colour.
    static constexpr float kAreaAlpha = 10.0f / 255.0f;
    static constexpr const char* kShapeColor = "_Shape2Color";

    void OnAgentEnterZone(Agents::Agent*, const AgentList&, const AgentList&,
                          bool areAllAgentsInTheZone) override;
    void OnAgentExitZone(Agents::Agent*, const AgentList&,
                         const AgentList& targetAgentsCurrentlyInZone) override;
    void OnAllTargetAgentsExitedZone() override {}
    void OnCountdownStart(loom::net::NetworkRunner*, const loom::net::TickTimer&, float) override;
    void OnCountdownCancelled() override {}
    void OnCountdownEnd() override;

protected:
    void Start() override;

private:
    void SetSituation(loom::Color lineColor, loom::Color situationColor);
};

class CountdownUI final : public loom::Component, public IZoneCountdownCallbacks {
public:
    LOOM_COMPONENT(CountdownUI)

    static constexpr int MAXIMUM_NUMBER_OF_PLAYERS = 4;
    static inline const loom::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
    static inline const loom::Color BLUE{50.0f / 255.0f, 1.0f, 1.0f, 1.0f};
    static inline const loom::Color RED{1.0f, 40.0f / 255.0f, 40.0f / 255.0f, 1.0f};

    // One layout of heads for a player count; it is active while its
    // object is.
    struct Display {
        struct CatHead {
            loom::render::Image* fill = nullptr;
            loom::render::Image* stroke = nullptr;
            void DisplayPlayerInZone();
            void DisplayPlayerNotInZone();
        };
        loom::GameObject* parent = nullptr;
        loom::render::Image* container = nullptr;
        std::vector<CatHead> catHeads;

        bool activeSelf() const { return parent && parent->activeSelf(); }
        void SetActive(bool isActive) {
            if (parent) parent->SetActive(isActive);
        }
        void DisplayAllPlayersInZone();
        void DisplayNumberOfPlayersInZone(int numberOfPlayersInZone);
    };

    bool _requireAllPlayers = true;
    loom::GameObject* _textGroup = nullptr;
    loom::GameObject* _loadingBarGroup = nullptr;
    loom::render::Image* _loadingBar = nullptr;
    Display _onePlayerDisplay, _twoPlayersDisplay, _threePlayersDisplay, _fourPlayersDisplay;

    void OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&, bool) override;
    void OnAgentExitZone(Agents::Agent* exitedAgent, const AgentList&, const AgentList&) override;
    void OnAllTargetAgentsExitedZone() override {}
    void OnCountdownStart(loom::net::NetworkRunner* runner, const loom::net::TickTimer& timer,
                          float totalCountdownTime) override;
    void OnCountdownCancelled() override;
    void OnCountdownEnd() override;

    const std::vector<Agents::Agent*>& PlayersInZone() const { return _playerAgentsInCountdownZone; }
    bool IsCountingDown() const { return _isCountingDown; }

protected:
    void Start() override;
    void Update() override;

private:
    void SwitchOffAllDisplays();
    void ResetCountdown();
    void UpdateUI(int numberOfPlayersInZone);
    void SelectDisplay(int totalPlayerCount);

    std::array<Display*, MAXIMUM_NUMBER_OF_PLAYERS> _playerDisplays{};
    loom::net::NetworkRunner* _runner = nullptr;
    loom::net::TickTimer _tickTimer;
    float _totalCountdownTime = std::numeric_limits<float>::infinity();
    bool _isCountingDown = false;
    std::vector<Agents::Agent*> _playerAgentsInCountdownZone;
};

}  // namespace Quillmoor::Campaigns
