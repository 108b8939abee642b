#include "missions/EscortObjective.h"

#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/util/CoroutineHelper.h"
#include "missions/DialogueBridges.h"
#include "platform/content/AssetTypes.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions {

int32_t RandomlySpawnQuestNPC::GetTotalNPCAmount() const {
    int32_t total = 0;
    for (const auto& entry : _spawnCharacterAgentData) total += entry.Amount;
    return total;
}

std::vector<std::string> RandomlySpawnQuestNPC::GetNPCIDs() const {
    std::vector<std::string> ids;
    for (const auto& entry : _spawnCharacterAgentData) ids.push_back(entry.NpcId);
    return ids;
}

loom::Routine EscortQuestObjective::Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> completed,
                                         Maps::Map* roundMap, QuestRunner* questRunner) {
    co_await GeneralQuestObjective::Init(questGiver, std::move(completed), roundMap, questRunner);
    const RandomlySpawnQuestNPC* characters = _randomlySpawnQuestNPC.Get();
    _currentAliveNPC = characters ? characters->GetTotalNPCAmount() : 0;
    _grabberWave = _baseGrabberWave;
    loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages();
    if (messages) {
        messages->AddListener(this, "Interact", ESCAPE_POD_CONTROL);
        messages->AddListener(this, "Common", ESCAPE_ZONE_FINISHED_COUNTDOWN);
        messages->AddListener(this, "Located");
    }
    _escortNPCIds = characters ? characters->GetNPCIDs() : std::vector<std::string>{};
    if (messages)
        for (const std::string& id : _escortNPCIds) {
            messages->AddListener(this, "EnterZone", "EscapeZone");
            messages->AddListener(this, "ExitZone", "EscapeZone");
            messages->AddListener(this, "Dead", id);
        }
    SendSetQuestCounter(_escortAmountCounterName, 0);
    SendSetQuestCounter(_escapeZoneNPCAmountCounterName, 0);
    SendSetQuestCounter(_aliveNPCAmountCounterName, _currentAliveNPC);
    if (IMessageHub* hub = Hub())
        tokenList.push_back(hub->Subscribe<KilledEnemyServerEvent>(
            [this](KilledEnemyServerEvent& e) { OnKilledEnemyServerEvent(e.EnemyName); }));
    _isQuestCompleted = false;
    _totalEnemyCount = 0;
    _currentZoneNPC = 0;
}

void EscortQuestObjective::OnMessage(const loom::dialogue::MessageArgs& args) {
    const std::string& m = args.message;
    const std::string& p = args.parameter;
    if (m == "Common" && p == ESCAPE_ZONE_FINISHED_COUNTDOWN) {
        if (_currentAliveNPC == 1) PublishEvent<EscortQuest_EscapeZoneFinishedWithOneNPCEvent>();
        if (_currentAliveNPC == 2) PublishEvent<EscortQuest_EscapeZoneFinishedWithTwoNPCEvent>();
        _isQuestCompleted = true;
        if (onCompleted) onCompleted();
        StopGrabbers();
        return;
    }
    if (m == "Interact" && p == ESCAPE_POD_CONTROL) {
        PublishEvent<EscortQuest_InteractWithEscapePodEvent>();
        if (runner && runner->isServer() && serverGrabberWaves && !_generateGrabberCoroutine)
            _generateGrabberCoroutine = CoroutineHelper::HelpStartCoroutine(serverGrabberWaves(*this));
        return;
    }
    if (m == "Dead") {
        if (_currentAliveNPC == 2) PublishEvent<EscortQuest_FirstNPCIsDeadEvent>();
        if (_currentAliveNPC == 1) PublishEvent<EscortQuest_SecondNPCIsDeadEvent>();
        --_currentAliveNPC;
        CheckCanInteractEscapePodControl();
        return;
    }
    if (m == "EnterZone") {
        if (!args.sender.IsText()) return;
        for (const std::string& id : _escortNPCIds)
            if (id == args.sender.text) {
                ++_currentZoneNPC;
                PublishEvent<EscortQuest_NPCEnterExitZoneEvent>();
            }
        CheckCanInteractEscapePodControl();
        return;
    }
    if (m == "ExitZone") {
        if (!args.sender.IsText()) return;
        for (const std::string& id : _escortNPCIds)
            if (id == args.sender.text) {
                --_currentZoneNPC;
                PublishEvent<EscortQuest_NPCLeftExitZoneEvent>();
            }
        return;
    }
    if (m == "Located" && std::find(_escortNPCIds.begin(), _escortNPCIds.end(), p) != _escortNPCIds.end()) {
        const int32_t z = QuestCounter(_escapeZoneNPCAmountCounterName);
        const int32_t n = QuestCounter(_aliveNPCAmountCounterName);
        if (n >= 2) ShowProgressAlert(z, n);
    }
}

void EscortQuestObjective::CheckCanInteractEscapePodControl() {
    if (_currentAliveNPC == _currentZoneNPC) SendMessage("Common", PREPARE_ESCAPE_POD_CONTROL);
}

void EscortQuestObjective::OnKilledEnemyServerEvent(const std::string& enemyName) {
    if (!runner || !runner->isServer() || enemyName != _grabber) return;
    _totalEnemyCount = std::max(_totalEnemyCount - 1, 0);
}

void EscortQuestObjective::StopGrabbers() {
    if (_generateGrabberCoroutine) CoroutineHelper::HelpStopCoroutine(_generateGrabberCoroutine);
    _generateGrabberCoroutine = {};
}

void EscortQuestObjective::Reset() {
    GeneralQuestObjective::Reset();
    if (loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages()) messages->RemoveListener(this);
    StopGrabbers();
}

void EscortQuestObjective::Reflect(Fields<EscortQuestObjective>& f) {
    f.Inherit<GeneralQuestObjective>()
        .Add("_grabber", &EscortQuestObjective::_grabber)
        .Add("_randomlySpawnQuestNPC", &EscortQuestObjective::_randomlySpawnQuestNPC)
        .Add("_baseGrabberWave", &EscortQuestObjective::_baseGrabberWave)
        .Add("_escortAmountCounterName", &EscortQuestObjective::_escortAmountCounterName)
        .Add("_escapeZoneNPCAmountCounterName", &EscortQuestObjective::_escapeZoneNPCAmountCounterName)
        .Add("_aliveNPCAmountCounterName", &EscortQuestObjective::_aliveNPCAmountCounterName);
}

}  // namespace Quillmoor::Missions
