#pragma once
// Presets: templates that the resource placement gives one cell, and that
// then place several members around it, each on its own cell with its own
// GUID, every draw from the shared RNG in a fixed order. The sprinkler
// scatters size classes with a Gaussian falloff; the variater keeps its
// default members and draws optional groups and dependent decorations at
// recorded offsets; the jigsaw is a variater that grows by attaching pieces of
// its family at matching connectors.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agents/CharacterAgent.h"
#include "core/data/DataAssetBase.h"
#include "maps/model/TileInfo.h"
#include "maps/resources/IPlaceable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

class MapResource;
class MapResourcePresetJigsaw;

inline constexpr const char* PresetNotes = "A space for artist to take notes. Does not tide with any code";

enum class CellIndications : int32_t {
    BASE = 1,
    LEVEL1 = 2,
    LEVEL2 = 4,
    LEVEL3 = 8,
    BOUNDARY = 16,
    ALL = -1
};

// A character as a placement template: placing it asks the spawner for it.
class CharacterPlaceable final : public IPlaceable {
public:
    explicit CharacterPlaceable(Agents::CharacterAgent* character) : _character(character) {}
    const std::optional<PlacedObjectData>& GetPlacedObjectData() const override { return _placed; }
    void SetPlacedObjectData(std::optional<PlacedObjectData> data) override { _placed = std::move(data); }
    int32_t GetWeight() const override { return 1; }
    loom::Vector2Int GetSize() const override { return {1, 1}; }
    std::string GetAssetID() const override;
    void PlaceAndInit(loom::Vector3Int coordinate, const loom::Guid& instanceGuid) override;
    void PlaceAndInit(const PlacedObjectData&, const loom::Guid&) override {}
    loom::Vector3 TransformPosition() const override;
    void SetTransformPosition(loom::Vector3 position) override;
    void SetActive(bool active) override;
    loom::GameObject* PlaceableGameObject() const override;

private:
    loom::Handle<Agents::CharacterAgent> _character;
    std::optional<PlacedObjectData> _placed;
};

// The placement template of a scene object: its IPlaceable component, or a
// character's stand-in (kept by `keep`).
IPlaceable* PlaceableOf(loom::GameObject* object, std::vector<std::unique_ptr<IPlaceable>>& keep);

// Shared by the presets' IPlaceable answers about their own object.
class PresetBase : public loom::Component, public IPlaceable {
public:
    int32_t Weighting = 1;
    loom::Vector2Int Size{1, 1};
    CellIndications cellIndications = CellIndications::BASE;
    bool showGrid = true;
    loom::Vector2 Offset{0, -0.5f};
    std::vector<CoreTileInfo> ValidTiles;
    std::string Notes = PresetNotes;
    static void Reflect(loom::Fields<PresetBase>& f);

    const std::optional<PlacedObjectData>& GetPlacedObjectData() const override { return _placedObjectData; }
    void SetPlacedObjectData(std::optional<PlacedObjectData> data) override {
        _placedObjectData = std::move(data);
    }
    int32_t GetWeight() const override { return Weighting; }
    loom::Vector2Int GetSize() const override { return Size; }
    std::string GetAssetID() const override;
    void PlaceAndInit(const PlacedObjectData&, const loom::Guid&) override {}
    loom::Vector3 TransformPosition() const override;
    void SetTransformPosition(loom::Vector3 position) override;
    void SetActive(bool active) override;
    loom::GameObject* PlaceableGameObject() const override { return gameObject(); }
    using IPlaceable::PlaceAndInit;

protected:
    // Places a copy of a map-resource member on `cell` (or only reserves the
    // footprint for another kind): true when the map took the footprint.
    bool PlaceMember(IPlaceable& member, loom::Vector3Int cell, const loom::Guid& guid, bool isForcePlace);
    std::optional<PlacedObjectData> _placedObjectData;
};

class MapResourcePresetSprinkler final : public PresetBase {
public:
    LOOM_COMPONENT(MapResourcePresetSprinkler)
    static void Reflect(loom::Fields<MapResourcePresetSprinkler>& f);

    loom::Vector2Int SprinkleArea{1, 1};
    float Density = 1;
    float Sigma = 1;
    loom::Vector2 MapResourceRatio;
    std::vector<loom::Handle<loom::GameObject>> SmallMapResources, MediumMapResources, LargeMapResources;
    int32_t smallCount = 0, mediumCount = 0, largeCount = 0;

    loom::Vector2Int GetArea() const { return SprinkleArea; }
    // The size class of a draw r in [0, 100]: 1 small, 2 medium, 3 large.
    int32_t SizeClassOf(int32_t r) const;
    void PlaceAndInit(loom::Vector3Int placeCoordinates, const loom::Guid& instanceGuid) override;

private:
    std::map<int32_t, std::vector<loom::Handle<loom::GameObject>>*> MapResources;
};

struct MapResourceGroups {
    std::vector<loom::Handle<loom::Transform>> MapResourceSet;
    static void Reflect(loom::Fields<MapResourceGroups>& f);
};

struct SelectiveResourceGroup {
    std::string Title;
    loom::Vector2Int AmountRange;
    std::vector<MapResourceGroups> MapResourcesGroups;
    int32_t MinCount() const { return AmountRange.x; }
    int32_t MaxCount() const { return AmountRange.y; }
    static void Reflect(loom::Fields<SelectiveResourceGroup>& f);
};

struct DecorativeResourceGroup {
    std::string Title;
    std::vector<loom::Handle<MapResource>> DependentResources;
    loom::Vector2Int AmountRange;
    std::vector<loom::Handle<loom::GameObject>> MapResources;
    int32_t MinCount() const { return AmountRange.x; }
    int32_t MaxCount() const { return AmountRange.y; }
    static void Reflect(loom::Fields<DecorativeResourceGroup>& f);
};

using ObjectList = std::vector<loom::GameObject*>;

// The picking rules of the variater and the jigsaw: every default member, n
// of each selective group's alternatives and of each decorative group whose
// dependencies were picked, at most one member per anchor cell.
class PickingPreset : public PresetBase {
public:
    bool UsePadding = false;
    loom::Vector2Int UpperPadding, BottomPadding;
    std::vector<loom::Handle<loom::GameObject>> DefaultResources;
    std::vector<SelectiveResourceGroup> SelectiveResources;
    std::vector<DecorativeResourceGroup> DecorativeResources;
    std::vector<loom::Handle<loom::GameObject>> ChildPositionKeys;
    std::vector<loom::Vector2Int> ChildPositionValues;

    loom::Vector2Int upperPadding() const { return UsePadding ? UpperPadding : loom::Vector2Int{0, 0}; }
    loom::Vector2Int bottomPadding() const { return UsePadding ? BottomPadding : loom::Vector2Int{0, 0}; }

    ObjectList PickMapResources();
    static ObjectList PickDecorativeResources(const ObjectList& list, int32_t max, int32_t min);
    static std::vector<int32_t> PickSelectiveResourcesGroups(const std::vector<MapResourceGroups>& groups,
                                                             int32_t max, int32_t min);
    static ObjectList PickSelectiveResources(const std::vector<MapResourceGroups>& groups,
                                             const std::vector<int32_t>& indices);
    ObjectList GetAllPlaceableObjects(loom::Transform* parent) const;
    static loom::Vector2Int GetCoordinateFromPosition(loom::Vector2 position);

    static void Reflect(loom::Fields<PickingPreset>& f);

protected:
    void TryAddPickedResources(ObjectList& picked, const ObjectList& candidates);
    // Each picked key on its offset from `cell`, a GUID drawn first.
    void PlacePicked(const ObjectList& picked, loom::Vector3Int cell, bool isForcePlace);

    std::vector<std::vector<bool>> _occupiedCenterTiles;
};

class MapResourcePresetVariater final : public PickingPreset {
public:
    LOOM_COMPONENT(MapResourcePresetVariater)
    static void Reflect(loom::Fields<MapResourcePresetVariater>& f);
    void PlaceAndInit(loom::Vector3Int placeCoordinates, const loom::Guid& instanceGuid) override;
};

enum class ConnectorSide : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class ConnectorColor : int32_t {
    White = 0,
    Red = 1,
    Yellow = 2,
    Green = 3,
    Blue = 4,
    Cyan = 5,
    Magenta = 6,
    Black = 7
};

// What the two kinds of jigsaw share: the side a connector meets, the step
// from an open connector's cell to the cell of the one that meets it, the
// pick among a piece's fitting connectors and the shuffle of the candidates.
ConnectorSide OppositeSide(ConnectorSide side);
loom::Vector2Int ConnectorStep(ConnectorSide side);
// The index of one of `connectors` of `color` on the side opposite `side`,
// drawn from RNG when there are several; −1 without a draw when none.
int32_t PickMatchingConnector(const std::vector<std::pair<ConnectorSide, ConnectorColor>>& connectors,
                              ConnectorSide side, ConnectorColor color);
template <class C>
int32_t PickMatchingConnector(const std::vector<C>& connectors, const C& other) {
    std::vector<std::pair<ConnectorSide, ConnectorColor>> kinds;
    kinds.reserve(connectors.size());
    for (const C& c : connectors) kinds.emplace_back(c.type, c.color);
    return PickMatchingConnector(kinds, other.type, other.color);
}
// Entry k swapped with one drawn from k to the end, k from the front; no
// draw for fewer than two entries.
void ShuffleForward(size_t count, const std::function<void(size_t, size_t)>& swap);
template <class T>
void ShuffleForward(std::vector<T>& list) {
    ShuffleForward(list.size(), [&](size_t a, size_t b) { std::swap(list[a], list[b]); });
}

// The cells a cluster of jigsaw pieces covers, in the order they were taken
// (x outer, y inner per piece).
struct JigsawOccupiedCells {
    std::vector<loom::Vector2Int> occupiedTiles;
    bool IsRectOccupied(loom::Vector2Int bottomLeft, loom::Vector2Int size) const;
    void SetRectAsOccupied(loom::Vector2Int bottomLeft, loom::Vector2Int size);
};

struct Connector {
    loom::Handle<MapResourcePresetJigsaw> ownerJigsawPiece;
    ConnectorSide type = ConnectorSide::Left;
    ConnectorColor color = ConnectorColor::White;
    loom::Vector2Int offset;
    static void Reflect(loom::Fields<Connector>& f);
};

// Content-side pickers of map resources (templates by key): the base picks
// none; by count, n = a draw in [min, max], then n draws without
// replacement (everything when n reaches the list's length).
struct MapResourceSubGroup {
    int32_t MaxCount = 0;
    int32_t MinCount = 0;
    std::vector<std::string> MapResources;
    static void Reflect(loom::Fields<MapResourceSubGroup>& f);
};
class MapResourcePicker : public DataAsset {
public:
    virtual std::vector<std::string> PickMapResources() const { return {}; }
};
class MapResourcePickByCount final : public MapResourcePicker {
public:
    MapResourceSubGroup ResourcePicker;
    std::vector<std::string> PickMapResources() const override;
    static void Reflect(loom::Fields<MapResourcePickByCount>& f);
};

// The editor's helper on a resource or preset: flipping a resource, and
// snapping a preset's members (and a cluster's members' members) onto the
// anchors of the cells they lie in.
class ResourceCellHelper : public loom::Component {
public:
    LOOM_COMPONENT(ResourceCellHelper)
    bool cellIndications = false;
    bool isCluster = false;
    bool isPreset = false;
    bool isCentered = false;
    loom::Vector2 _size{1.0f, 1.0f};
    loom::Vector2 offset{0.0f, -0.5f};

    // Toggles the resource's flip, mirrors the object and swaps the size's
    // x and y.
    void FlipMapResource();
    void SetPresetPosition();
    // The anchor of the cell `position` lies in (z kept).
    static loom::Vector3 PosToCell(loom::Vector3 position);
    static void Reflect(loom::Fields<ResourceCellHelper>& f);
};

// A family of jigsaw pieces, the tiles they may cover and the piece limit.
class JigsawPieceContainer : public DataAsset {
public:
    std::vector<loom::Handle<MapResourcePresetJigsaw>> mapResourcePresetJigsaws;
    std::vector<CoreTileInfo> ValidTiles;
    int32_t _maxPieceCount = 5;
    // The limit times the map-size scaling, rounded half to even.
    int32_t scaledMaxPieceCount() const;
    static void Reflect(loom::Fields<JigsawPieceContainer>& f);
};

class MapResourcePresetJigsaw final : public PickingPreset {
public:
    LOOM_COMPONENT(MapResourcePresetJigsaw)
    static constexpr int32_t SPAWN_Z_POSITION = 2;
    static constexpr int32_t CandidatesPerPass = 100;
    static void Reflect(loom::Fields<MapResourcePresetJigsaw>& f);

    loom::AssetRef<JigsawPieceContainer> JigsawPieceContainerRef;
    // Tests and tools may give the family directly.
    JigsawPieceContainer* Container = nullptr;
    std::vector<Connector> Connectors;

    void PlaceAndInit(loom::Vector3Int placeCoordinates, const loom::Guid& instanceGuid) override {
        Initiation(placeCoordinates, instanceGuid, 0);
    }
    void Initiation(loom::Vector3Int placeCoordinates, const loom::Guid& instanceGuid, int32_t pieceCount);
    // One of this piece's connectors that fits `other` (same colour, opposite
    // side), drawn when there are several; −1 without a draw when none.
    int32_t CanConnect(const Connector& other) const;
    static void ShuffleList(std::vector<MapResourcePresetJigsaw*>& list);

private:
    // What one placement of a piece works with; each placement has its own,
    // so a piece attached again deeper cannot close this one's connectors.
    struct Placement : JigsawOccupiedCells {
        std::vector<Connector> validConnectors;
    };
    JigsawPieceContainer* Family() const;
    void Propogation(Placement& placement, loom::Vector3Int placeCoordinates, const loom::Guid& instanceGuid,
                     int32_t pieceCount);
};

}  // namespace Quillmoor::Maps
