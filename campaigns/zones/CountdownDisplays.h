#pragma once
// What every peer shows of a countdown zone: the zone's outline and floor
// coloured by how many of the awaited agents stand inside and by the
// countdown, and a panel with one head per player (filled for those inside)
// and a bar that fills while the countdown runs. Both listen to the zone
// through its listener list; neither changes networked state. A document
// places both: its colours keep their channels between 0 and 1, and a layout
// holds at most one head per player of a full room.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/net/TickTimer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/widgets/Image.h"

namespace Quillmoor::Campaigns {

// A colour a document gives a display; its channels lie between 0 and 1.
struct DisplayColour : loom::Color {
    using loom::Color::Color;
    constexpr DisplayColour() = default;
    constexpr DisplayColour(loom::Color color) : loom::Color(color) {}
};

class ZoneCountdownBoundary final : public loom::Component, public IZoneCountdownCallbacks {
public:
    LOOM_COMPONENT(ZoneCountdownBoundary)

    loom::Handle<loom::render::LineRenderer> _boundaryLines;
    const loom::Color RED{1.0f, 107.0f / 255.0f, 107.0f / 255.0f, 1.0f};
    const loom::Color ORANGE{1.0f, 180.0f / 255.0f, 107.0f / 255.0f, 1.0f};
    const loom::Color YELLOW{1.0f, 1.0f, 107.0f / 255.0f, 1.0f};
    const loom::Color GREEN{107.0f / 255.0f, 1.0f, 107.0f / 255.0f, 1.0f};
    loom::Handle<loom::render::Renderer> _lineRenderer;
    loom::Handle<loom::render::Renderer> _areaRenderer;
    DisplayColour _noPlayersInZone = loom::Color::white();
    DisplayColour _somePlayersInZone = loom::Color::white();
    DisplayColour _allPlayersInZoneCountdownStart = loom::Color::white();
    DisplayColour _allPlayersInZoneCountdownEnd = loom::Color::white();

    static void Reflect(loom::Fields<ZoneCountdownBoundary>& f);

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
            loom::Handle<loom::render::Image> fill;
            loom::Handle<loom::render::Image> stroke;
            void DisplayPlayerInZone();
            void DisplayPlayerNotInZone();
            static void Reflect(loom::Fields<CatHead>& f);
        };
        loom::Handle<loom::GameObject> parent;
        loom::Handle<loom::render::Image> container;
        std::vector<CatHead> catHeads;
        static void Reflect(loom::Fields<Display>& f);

        bool activeSelf() const { return parent && parent->activeSelf(); }
        void SetActive(bool isActive) {
            if (parent) parent->SetActive(isActive);
        }
        void DisplayAllPlayersInZone();
        void DisplayNumberOfPlayersInZone(int numberOfPlayersInZone);
    };

    bool _requireAllPlayers = true;
    loom::Handle<loom::GameObject> _textGroup;
    loom::Handle<loom::GameObject> _loadingBarGroup;
    loom::Handle<loom::render::Image> _loadingBar;
    Display _onePlayerDisplay, _twoPlayersDisplay, _threePlayersDisplay, _fourPlayersDisplay;

    static void Reflect(loom::Fields<CountdownUI>& f);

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

// A display colour in a document: a colour whose channels lie between 0 and 1.
template <>
struct loom::FieldTraits<Quillmoor::Campaigns::DisplayColour>
    : loom::ValueCopy<Quillmoor::Campaigns::DisplayColour> {
    static const char* Name() { return "display colour"; }
    static bool Read(const Json& j, Quillmoor::Campaigns::DisplayColour& out, FieldReadContext& ctx);
};

// A layout's heads in a document: at most one per player of a full room.
template <>
struct loom::FieldTraits<std::vector<Quillmoor::Campaigns::CountdownUI::Display::CatHead>> {
    using Heads = std::vector<Quillmoor::Campaigns::CountdownUI::Display::CatHead>;
    static std::string Name() { return "list of heads"; }
    static bool Read(const Json& j, Heads& out, FieldReadContext& ctx);
    static void Copy(const Heads& source, Heads& copy, const CloneContext& ctx);
};
