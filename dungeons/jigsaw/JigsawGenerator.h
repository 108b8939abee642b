#pragma once
// The jigsaw generator: grows a cluster of hand-made map pieces from a centre
// piece by snapping further pieces onto open connectors of matching colour and
// opposite side, until the piece limit is reached or nothing fits. Pieces are
// local objects under the map grid on every peer; every choice is drawn from
// the shared RNG in a fixed order (centre cell, centre template, a GUID per
// child, then per round the shuffle, one draw per fitting template and the
// GUIDs of each placed piece), so every peer grows the same cluster.
//
// A placed piece takes its footprint in the map's placement index, so later
// pieces, other generators and the resources keep off it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "maps/resources/ResourcePresets.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::DungeonGeneration {

using Maps::ConnectorColor;
using Maps::ConnectorSide;
using Maps::MapAlgorithm;

class JigsawPiece;

struct JigsawConnector {
    loom::Handle<JigsawPiece> ownerJigsawPiece;
    ConnectorSide type = ConnectorSide::Left;
    ConnectorColor color = ConnectorColor::White;
    loom::Vector2Int offset;
    static void Reflect(loom::Fields<JigsawConnector>& f);
};

class JigsawPiece final : public loom::Component {
public:
    LOOM_COMPONENT(JigsawPiece)
    static void Reflect(loom::Fields<JigsawPiece>& f);

    std::vector<JigsawConnector> Connectors;
    loom::Vector2Int Size{1, 1};
    std::vector<loom::Handle<loom::GameObject>> ChildPositionKeys;
    std::vector<loom::Vector2Int> ChildPositionValues;
    std::string Notes = Maps::PresetNotes;
    loom::Vector2Int _bottomLeftTile;
    loom::Vector2 _offset{0, -0.5f};

    loom::Vector2Int BottomLeftTile() const { return _bottomLeftTile; }
    void Init(loom::Vector2Int bottomLeftTile) { _bottomLeftTile = bottomLeftTile; }
    // One of this piece's connectors that meets `other`, drawn when several
    // do; −1 without a draw when none.
    int32_t CanConnect(const JigsawConnector& other) const;
    // One GUID from RNG per child entry.
    void InitializeChildrenResources();
    static loom::Color GetColor(ConnectorColor color);
    // Authoring: moves the piece to the origin, brings the child list up to
    // date when the children changed, and snaps each listed child to its
    // isometric cell, remembering the cell.
    void SnapChildToCell();
};

class JigsawGenerator;

// The growth over any validity and position functions; the generator supplies
// the map's.
class JigsawAlgorithm {
public:
    using IsPlacementValid = std::function<bool(loom::Vector2Int bottomLeftTile, loom::Vector2Int size)>;
    using GetSpawnPosition = std::function<loom::Vector3(loom::Vector2Int bottomLeftTile)>;
    using OnInstantiateJigsawPiece = std::function<void(JigsawPiece& piece)>;

    explicit JigsawAlgorithm(JigsawGenerator* jigsawGenerator) : _jigsawGenerator(jigsawGenerator) {}

    JigsawPiece* InitiationWithCenterPiece(loom::Transform* parent, loom::Vector2Int bottomLeftTile,
                                           const IsPlacementValid& valid, const GetSpawnPosition& position);
    JigsawPiece* InitiationWithCenterPiece(loom::Transform* parent);
    void Propogation(loom::Transform* parent, const IsPlacementValid& valid, const GetSpawnPosition& position,
                     const OnInstantiateJigsawPiece& onInstantiate);
    void Propogation(loom::Transform* parent);

    bool IsRectOccupied(loom::Vector2Int bottomLeftTile, loom::Vector2Int size) const {
        return _occupiedTiles.IsRectOccupied(bottomLeftTile, size);
    }
    void SetRectAsOccupied(loom::Vector2Int bottomLeftTile, loom::Vector2Int size) {
        _occupiedTiles.SetRectAsOccupied(bottomLeftTile, size);
    }
    void AddedNewPiece(JigsawPiece* newPiece, int32_t matchedNewConnectorIndex,
                       int32_t matchedValidConnectorIndex);
    static std::vector<JigsawPiece*>& ShuffleList(std::vector<JigsawPiece*>& list);
    static void ERROR(const std::string& error);

    const std::vector<loom::Handle<JigsawPiece>>& PlacedPieces() const { return _placedPieces; }
    const std::vector<JigsawConnector>& ValidConnectors() const { return _validConnectors; }

private:
    JigsawPiece* Place(JigsawPiece& templatePiece, loom::Vector2Int bottomLeft, loom::Transform* parent,
                       const GetSpawnPosition& position);

    JigsawGenerator* _jigsawGenerator;
    std::vector<loom::Handle<JigsawPiece>> _placedPieces;
    std::vector<JigsawConnector> _validConnectors;
    Maps::JigsawOccupiedCells _occupiedTiles;
};

class JigsawGenerator : public MapAlgorithm {
public:
    static constexpr int32_t SPAWN_Z_POSITION = 2;
    // Bounds of a definition's values, which may come with downloaded content.
    static constexpr int32_t MaxPieceCount = 64;
    static constexpr size_t MaxPieceTemplates = 16;

    std::shared_ptr<MapAlgorithm> GenerateShape;
    std::vector<loom::Handle<JigsawPiece>> _centerPieces;
    std::vector<loom::Handle<JigsawPiece>> _linkPieces;
    int32_t _maxPieceCount = 10;
    // A definition names the shape step by key and the pieces by their
    // templates; the templates are built under an inactive holder the first
    // time the generator runs (again once their scene has gone).
    loom::AssetRef<MapAlgorithm> GenerateShapeAsset;
    std::vector<loom::TemplateRef> _centerPieceTemplates;
    std::vector<loom::TemplateRef> _linkPieceTemplates;
    static void Reflect(loom::Fields<JigsawGenerator>& f);
    // Templates named (1 to 16 each, at least one centre), a shape step named
    // and 1 to MaxPieceCount pieces.
    std::string CheckValues() const;

    // The limit times the map-size scaling (while the data manager exists),
    // in single precision rounded half to even; evaluated at every use.
    int32_t ScaledMaxPieceCount() const;
    std::vector<JigsawPiece*> LinkPieces() const;
    JigsawPiece* GetRandomCenterPiece() const;

    loom::Routine ExecuteAsyn(Maps::IMap* map, Runner* runner) override;
    const char* KindName() const override { return "JigsawGenerator"; }
    loom::Routine GenerateAsyn(Maps::IMap* map);
    void Initiation(Maps::IMap* map);
    void Propogation();

    JigsawAlgorithm* Algorithm() const { return _jigsawAlgorithm.get(); }
    // The footprints the pieces hold in the map's placement index.
    const std::vector<Maps::PlacedObjectData>& PlacedFootprints() const { return _footprints; }

private:
    bool IsPlacementValid(loom::Vector2Int cell, loom::Vector2Int size);
    void HoldFootprint(const JigsawPiece& piece);
    // The shape step and pieces a definition names, when code set none.
    void LinkDefinition();
    loom::Handle<loom::GameObject> _templateHolder;

    std::unique_ptr<JigsawAlgorithm> _jigsawAlgorithm;
    loom::Transform* _parentTransform = nullptr;
    std::vector<Maps::PlacedObjectData> _footprints;
};

// Several generators interleaved: every centre first, then every growth.
class JigsawParallelGenerator : public MapAlgorithm {
public:
    std::vector<std::shared_ptr<JigsawGenerator>> _jigsawGenerators;
    // A definition names its generators by key (at most 8).
    std::vector<loom::AssetRef<JigsawGenerator>> _jigsawGeneratorAssets;
    static void Reflect(loom::Fields<JigsawParallelGenerator>& f);
    std::string CheckValues() const;
    loom::Routine ExecuteAsyn(Maps::IMap* map, Runner* runner) override;
    const char* KindName() const override { return "JigsawParallelGenerator"; }
    loom::Routine GenerateAsyn(Maps::IMap* map);
};

// Holds a generator and a seed for authoring a jigsaw in a scene; it runs
// nothing itself.
class JigsawHelper final : public loom::Component {
public:
    LOOM_COMPONENT(JigsawHelper)
    static void Reflect(loom::Fields<JigsawHelper>& f);

    std::shared_ptr<JigsawGenerator> _jigsawGenerator;
    std::string _seed = "123";
};

void RegisterJigsawComponents();

}  // namespace Quillmoor::DungeonGeneration
