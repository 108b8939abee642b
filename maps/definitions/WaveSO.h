#pragma once
// A map's enemy waves as data: normal waves in sequence, each made of timed
// sub-waves, and standalone waves on a timetable of their own. The server's
// enemy generator runs a definition by simulation ticks and asks it when a
// wave ends, when the next sub-wave or standalone wave starts and around
// which position each enemy appears; the wave events run on every peer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/CharacterAgent.h"
#include "core/data/DataAssetBase.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector3.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Maps {

struct WaveData;
struct StandaloneWaveData;

// What a definition needs of the round's enemy generator.
class IWaveGenerator {
public:
    virtual ~IWaveGenerator() = default;
    // The tick at which the generator started the definition.
    virtual int32_t WaveStartTick() const = 0;
    // The tick at which the current normal wave actually started; absent when
    // the generator does not record it.
    virtual std::optional<int32_t> CurrentWaveStartTick() const = 0;
    // Living enemies of normal waves.
    virtual int32_t CurrentTotalNormalWaveEnemyCount() const = 0;
    virtual void StartNewWave() = 0;
};

// One event of a wave, run on every peer.
class WaveEvent {
public:
    virtual ~WaveEvent() = default;
    virtual void Local_Execute(loom::net::NetworkRunner* runner, IWaveGenerator* generator,
                               WaveData& currentWave) = 0;
    virtual void Local_Execute(loom::net::NetworkRunner* runner, IWaveGenerator* generator,
                               StandaloneWaveData& currentWave) = 0;
};

// The event that starts a boss battle; a wave whose start events hold one is
// a boss wave. Its battle is the round's.
class BossBattleWaveEvent : public WaveEvent {};

// The kinds a definition's wave events name. In a document an event is an
// object whose "type" is its kind's tag and whose other members are the
// kind's fields; a tag no kind has, or a kind's check that fails, is an
// error of the document, which then does not load. Layers above register
// their kinds at boot.
class WaveEventKinds {
public:
    using Factory =
        std::function<std::shared_ptr<WaveEvent>(const loom::Json& fields, loom::FieldReadContext& ctx)>;
    static void Register(std::string tag, Factory factory);
    // A kind read by its reflected fields, then checked by its
    // `std::string CheckValues() const` (empty when usable).
    template <class T>
    static void RegisterReflected(std::string tag) {
        Register(tag,
                 [tag](const loom::Json& fields, loom::FieldReadContext& ctx) -> std::shared_ptr<WaveEvent> {
                     auto event = std::make_shared<T>();
                     if (!loom::ReadFields(loom::FieldsOf<T>(), tag.c_str(), event.get(), fields, ctx))
                         return nullptr;
                     if (std::string problem = event->CheckValues(); !problem.empty()) {
                         ctx.Error(tag + ": " + problem);
                         return nullptr;
                     }
                     return event;
                 });
    }
    static bool Has(std::string_view tag);
    static std::vector<std::string> Tags();
    // The event a document's value describes; null, with an error on `ctx`,
    // when it describes none.
    static std::shared_ptr<WaveEvent> Read(const loom::Json& value, loom::FieldReadContext& ctx);
};

enum class EWaveStartCondition : int32_t { None = 0, StartWhenAllEnemiesInPreviousWavesAreCleared = 1 };
enum class ESpawnMethod : int32_t { SpawnAroundPlayer = 0, SpawnAroundPosition = 1 };

// The enemy a wave entry names. Inside a template it is an object there (a
// path from the template's root); a definition file has no objects to point
// at, so there it names the enemy's template by its key, and the spawner
// spawns that template.
struct WaveEnemyRef {
    loom::Handle<Agents::CharacterAgent> object;
    std::string templateKey;

    WaveEnemyRef() = default;
    WaveEnemyRef(Agents::CharacterAgent* agent) : object(agent) {}  // NOLINT: stands in for the object
    WaveEnemyRef& operator=(Agents::CharacterAgent* agent) {
        object = agent;
        templateKey.clear();
        return *this;
    }
    Agents::CharacterAgent* Get() const { return object.Get(); }
    // True when the entry names an enemy either way.
    bool Names() const { return object.Get() != nullptr || !templateKey.empty(); }
};

// One enemy kind of a wave (or of another spawn list).
struct WaveEnemyData {
    WaveEnemyRef CharacterAgent;
    int32_t Amount = 1;
    bool IsAutoPursuit = true;
    std::string ExternalBehaviorTree = {};  // a tree asset's key; empty keeps the enemy's own
    static void Reflect(Fields<WaveEnemyData>& f);
};

struct SpawnMethodInfo {
    ESpawnMethod SpawnMethod = ESpawnMethod::SpawnAroundPlayer;
    float MinSpawnAroundPlayerRadius = 0;
    float MaxSpawnAroundPlayerRadius = 1;
    std::string SpawnAroundPositionKey;
    float MinSpawnAroundPositionRadius = 0;
    float MaxSpawnAroundPositionRadius = 1;

    // Around which position enemy `currentCountInWaveEnemyData` of entry
    // `waveEnemyDataListIndex` appears: a named position of the current map,
    // else the named list's entries in turn, else a random player's position
    // (the engine's random, on the server). False when there is none.
    bool GetSpawnPosition(const std::vector<WaveEnemyData>& entries, int32_t waveEnemyDataListIndex,
                          int32_t currentCountInWaveEnemyData, loom::Vector3& position) const;
    // The same for a boss battle: an entry of a named list is drawn.
    bool GetSpawnPosition(loom::Vector3& position) const;
    float GetMinSpawnRadius() const;
    float GetMaxSpawnRadius() const;
    static void Reflect(Fields<SpawnMethodInfo>& f);
};

class WaveSO;

struct SubWaveData {
    std::vector<WaveEnemyData> WaveEnemyDataList;
    float SubWaveStartTime = 0;
    float SubWaveEndTime = 0;
    float SpawnTimeBetweenEnemy = 0;
    bool OverrideSpawnMethod = false;
    Maps::SpawnMethodInfo SpawnMethodInfo;
    int32_t SubWaveTotalEnemyCount = 0;

    // The spawn method this sub-wave's enemies follow: its own when it
    // overrides, else its wave's when that overrides, else the waves'.
    const Maps::SpawnMethodInfo& SpawnMethod(const WaveSO& waveSO, const WaveData& wave) const;
    bool GetSpawnPosition(const WaveSO& waveSO, const WaveData& wave, int32_t waveEnemyDataListIndex,
                          int32_t currentCountInWaveEnemyData, loom::Vector3& position) const;
    void UpdateWaveEnemy(Agents::CharacterAgent* characterAgent, int32_t index, int32_t amount);
    static void Reflect(Fields<SubWaveData>& f);
};

struct WaveData {
    int32_t WaveNumber = 0;
    std::vector<SubWaveData> SubWaveList;
    EWaveStartCondition WaveStartCondition = EWaveStartCondition::None;
    bool OverrideWaveDuration = false;
    float WaveDuration = 0;
    bool OverrideSpawnMethod = false;
    Maps::SpawnMethodInfo SpawnMethodInfo;
    int32_t WaveTotalEnemyCount = 0;
    std::vector<std::shared_ptr<WaveEvent>> OnWaveStartEvents;
    std::vector<std::shared_ptr<WaveEvent>> OnWaveEndEvents;

    void Local_ExecuteOnWaveStartEvents(loom::net::NetworkRunner* runner, IWaveGenerator* generator);
    void Local_ExecuteOnWaveEndEvents(loom::net::NetworkRunner* runner, IWaveGenerator* generator);
    static void Reflect(Fields<WaveData>& f);
};

struct StandaloneWaveData {
    std::vector<WaveEnemyData> WaveEnemyDataList;
    float WaveStartTime = 0;
    float WaveEndTime = 0;
    float SpawnTimeBetweenEnemy = 0;
    bool OverrideSpawnMethod = false;
    Maps::SpawnMethodInfo SpawnMethodInfo;
    int32_t TotalEnemyCount = 0;
    std::vector<std::shared_ptr<WaveEvent>> WaveEvents;

    // Its own spawn method when it overrides, else the waves'.
    const Maps::SpawnMethodInfo& SpawnMethod(const WaveSO& waveSO) const;
    bool GetSpawnPosition(const WaveSO& waveSO, int32_t waveEnemyDataListIndex,
                          int32_t currentCountInWaveEnemyData, loom::Vector3& position) const;
    void Local_ExecuteWaveEvents(loom::net::NetworkRunner* runner, IWaveGenerator* generator);
    static void Reflect(Fields<StandaloneWaveData>& f);
};

class WaveSO : public DataAsset {
public:
    int32_t TotalNormalWaveEnemyCount = 0;
    int32_t TotalStandaloneWaveEnemyCount = 0;
    bool HasBoss = false;
    int32_t TotalWaveCountWithoutBoss = 0;
    float _waveDuration = 0;
    Maps::SpawnMethodInfo _spawnMethodInfo;
    int32_t _maxTotalEnemyCount = -1;
    int32_t _valorLevel = 0;
    bool _isLoop = false;
    std::vector<WaveData> _waveDataList;
    std::vector<StandaloneWaveData> _standaloneWaveDataList;

    std::vector<WaveData>& WaveDataList() { return _waveDataList; }
    const std::vector<WaveData>& WaveDataList() const { return _waveDataList; }
    const std::vector<StandaloneWaveData>& StandaloneWaveDataList() const { return _standaloneWaveDataList; }
    const Maps::SpawnMethodInfo& SpawnMethodInfo() const { return _spawnMethodInfo; }
    bool IsLoop() const { return _isLoop; }
    int32_t ValorLevel() const { return _valorLevel; }
    void SetValorLevel(int32_t value) { _valorLevel = value; }
    float WaveDuration() const { return _waveDuration; }
    void SetWaveDuration(float value) { _waveDuration = value; }
    bool HasNoMaxTotalEnemyCount() const { return _maxTotalEnemyCount < 0; }
    int32_t GetMaxTotalEnemyCount() const { return _maxTotalEnemyCount; }

    // A read definition: enemies that name registered templates (see
    // `isKnownTemplate`), at most 256 of a kind, at most 64 waves, sub-waves
    // and standalone waves a list, radii ordered and not negative, times not
    // negative with each start no later than its end.
    std::string CheckValues() const;
    // Whether a template of this name exists; by default the template registry's answer.
    static inline std::function<bool(const std::string&)> isKnownTemplate;

    static int32_t GetTickRate(const loom::net::NetworkRunner* runner);
    // Each takes the tick rate of `runner` and the current tick where it needs one.
    bool TryGetWaveEndTick(const loom::net::NetworkRunner* runner, IWaveGenerator& generator,
                           int32_t currentWaveIndex, int32_t& waveEndTick) const;
    bool TryGetTickToStartNextSubWave(const loom::net::NetworkRunner* runner, const IWaveGenerator& generator,
                                      int32_t currentWaveIndex, int32_t currentSubWaveIndex,
                                      int32_t& tickToStartNextSubWave) const;
    bool TryStartNextStandaloneWave(const loom::net::NetworkRunner* runner, const IWaveGenerator& generator,
                                    int32_t newWaveIndex, int32_t& tickToStartNextStandaloneWave) const;
    // The same with the tick rate and the current tick given.
    bool TryGetWaveEndTick(int32_t tickRate, int32_t currentTick, IWaveGenerator& generator,
                           int32_t currentWaveIndex, int32_t& waveEndTick) const;
    bool TryGetTickToStartNextSubWave(int32_t tickRate, const IWaveGenerator& generator,
                                      int32_t currentWaveIndex, int32_t currentSubWaveIndex,
                                      int32_t& tickToStartNextSubWave) const;
    bool TryStartNextStandaloneWave(int32_t tickRate, const IWaveGenerator& generator, int32_t newWaveIndex,
                                    int32_t& tickToStartNextStandaloneWave) const;

    static bool IsBossWave(const WaveData& wave);
    // Recomputes the derived fields; errors are logged and the values still computed.
    void ValidateValue();

    static void Reflect(Fields<WaveSO>& f);

private:
    float DurationOf(const WaveData& wave) const {
        return wave.OverrideWaveDuration ? wave.WaveDuration : _waveDuration;
    }
};

}  // namespace Quillmoor::Maps

template <>
struct loom::FieldTraits<Quillmoor::Maps::WaveEnemyRef> {
    using Ref = Quillmoor::Maps::WaveEnemyRef;
    using ObjectTraits = loom::FieldTraits<loom::Handle<Quillmoor::Agents::CharacterAgent>>;
    static const char* Name() { return "enemy (object path or template key)"; }
    static bool Read(const Json& j, Ref& out, FieldReadContext& ctx) {
        out.templateKey.clear();
        if (ctx.root()) return ObjectTraits::Read(j, out.object, ctx);
        out.object.Reset();
        return detail::ReadOptionalText(j, out.templateKey, ctx);
    }
    static void Copy(const Ref& source, Ref& copy, const CloneContext& ctx) {
        ObjectTraits::Copy(source.object, copy.object, ctx);
        copy.templateKey = source.templateKey;
    }
};

template <>
struct loom::FieldTraits<std::shared_ptr<Quillmoor::Maps::WaveEvent>> {
    using Ptr = std::shared_ptr<Quillmoor::Maps::WaveEvent>;
    static const char* Name() { return "wave event (an object with its kind's \"type\")"; }
    static bool Read(const Json& j, Ptr& out, FieldReadContext& ctx) {
        out = Quillmoor::Maps::WaveEventKinds::Read(j, ctx);
        return out != nullptr;
    }
    // Events hold no round state: a clone shares them.
    static void Copy(const Ptr& source, Ptr& copy, const CloneContext&) { copy = source; }
};
