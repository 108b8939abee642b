#pragma once
// Island outlines from closed-form curves on layer 0 of the main area: a ring
// of hearts whose sizes, proportions and turns are drawn from the shared RNG,
// a five-petal blossom that draws nothing, and the straight bridges that chain
// the hearts' centres. Every peer lays the same tiles; nothing is spawned.

#include <cstdint>
#include <map>
#include <vector>

#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Maps {

// The map-size scaling factor of the running session (1 without one).
float MapSizeScalingFactor();

// The editor's centre cells scaled by `factor`, each product rounded half to
// even, written into `out` (emptied first, the same list object).
void PublishScaledCenters(const std::vector<loom::Vector2Int>& centers, float factor,
                          std::vector<loom::Vector3Int>& out);

// One drawn heart.
class ShapeData {
public:
    ShapeData(int32_t index, int32_t heartOverallSize, float heartWidth, float heartHeight,
              float heartShapeStrength, float heartRotationOffset);
    int32_t Index;
    int32_t HeartOverallSize;
    float HeartWidth;
    float HeartHeight;
    float HeartShapeStrength;
    float HeartRotationOffset;  // degrees
};

// Five draws per heart (the size with an exclusive end, then four one-decimal
// floats with both ends) before any tile changes. A cell is claimed by the
// lowest-numbered heart whose value is below `tolerance`; higher hearts are
// not evaluated there.
class GenerateFlowerShape final : public MapAlgorithm {
public:
    static constexpr int32_t CenterDirection = 225;

    loom::Vector2Int HeartOverallSizeRange;
    loom::Vector2 HeartWidthRange;
    loom::Vector2 HeartHeightRange;
    loom::Vector2 HeartShapeStrengthRange;
    loom::Vector2 HeartRotationOffsetRange;
    int32_t _distanceFromCenter = 0;
    int32_t GenerateHeartAmount = 0;
    float tolerance = 0.0f;
    std::vector<loom::Vector2Int> CenterPositions;

    // Rebuilt by every run and read by the bridge step after it.
    std::vector<ShapeData> _shapeData;
    std::map<int32_t, loom::Vector2Int> HeartCenterPositions;
    std::map<int32_t, loom::Vector2> _centerPositionCheckList;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateFlowerShape"; }
    static void Reflect(Fields<GenerateFlowerShape>& f) {
        using S = GenerateFlowerShape;
        f.Inherit<MapAlgorithm>()
            .Add("HeartOverallSizeRange", &S::HeartOverallSizeRange)
            .Add("HeartWidthRange", &S::HeartWidthRange)
            .Add("HeartHeightRange", &S::HeartHeightRange)
            .Add("HeartShapeStrengthRange", &S::HeartShapeStrengthRange)
            .Add("HeartRotationOffsetRange", &S::HeartRotationOffsetRange)
            .Add("_distanceFromCenter", &S::_distanceFromCenter)
            .Add("GenerateHeartAmount", &S::GenerateHeartAmount)
            .Add("tolerance", &S::tolerance)
            .Add("CenterPositions", &S::CenterPositions);
    }

    void Generate();
    void Init();
    void GenerateHearts();
    ShapeData RNGShape(int32_t index) const;
    // The heart equation of heart i (1..N) at pos minus the heart's size;
    // throws std::out_of_range when no heart i was drawn.
    float GetHeartEquationResult(loom::Vector2 pos, int32_t i);

    float GetCurrentAngle(int32_t i) const;
    float GetCenterPositionX(float xpos, int32_t i) const;
    float GetCenterPositionY(float ypos, int32_t i) const;
    float GetCenterDirection(int32_t i, float offset) const;

private:
    // A heart's per-run constants: the turn of its centre and of its shape.
    struct Frame {
        float centerCos, centerSin;  // cos a, sin a
        float cosTheta, sinTheta;
    };
    Frame FrameOf(int32_t i) const;
    float Evaluate(const Frame& frame, const ShapeData& s, loom::Vector2 pos, int32_t i);
    std::vector<Frame> _frames;
};

// A central disc of radius depth / 5 and five turned copies of a wavy petal;
// only TileType changes.
class GenerateSakuraShape final : public MapAlgorithm {
public:
    static constexpr int32_t MAP_PEDAL_COUNT = 5;

    float tolerance = 0.0f;
    std::vector<loom::Vector2Int> CenterPositions;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateSakuraShape"; }
    static void Reflect(Fields<GenerateSakuraShape>& f) {
        f.Inherit<MapAlgorithm>()
            .Add("tolerance", &GenerateSakuraShape::tolerance)
            .Add("CenterPositions", &GenerateSakuraShape::CenterPositions);
    }

    void Generate();
    void Init();
    void CircleMap(float size);
    void WavyPadelMap();

private:
    loom::Routine SakuraShapedFillMapAsyn();
};

// Bridges of ground between the centres of the flower step's hearts: K drawn
// from RandomBridgeAmount (both ends inclusive) whatever follows, the chain
// 1–2, …, then back to heart 1. Only EMPTY cells become Ground / Bridge /
// Normal. A failure while bridging is logged and stops the bridges.
class ConnectHeartIslands final : public MapAlgorithm {
public:
    // The flower step of the same list: set in code, else the definition's.
    GenerateFlowerShape* flowerShape = nullptr;
    loom::AssetRef<GenerateFlowerShape> GenerateFlowerShapeAsset;
    int32_t BridgeWidth = 0;
    loom::Vector2Int RandomBridgeAmount;

    int32_t _currentRandomBridgeAmount = 0;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "ConnectHeartIslands"; }
    static void Reflect(Fields<ConnectHeartIslands>& f) {
        using S = ConnectHeartIslands;
        f.Inherit<MapAlgorithm>()
            .Add("GenerateFlowerShape", &S::GenerateFlowerShapeAsset)
            .Add("BridgeWidth", &S::BridgeWidth)
            .Add("RandomBridgeAmount", &S::RandomBridgeAmount);
    }
    // What the editor does to an edited width: it is made even, toward zero.
    void OnBridgeWidthEdited() { BridgeWidth = (BridgeWidth / 2) * 2; }

    // Bresenham's line between the two cells, both ends included, each point
    // widened to a square of −(w / 2)..w / 2 (overlaps appended again).
    std::vector<loom::Vector2Int> GetLineCoordinates(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

private:
    void Init();
    loom::Routine TryConnectIslands();
    void ConnectIslands();
    loom::Vector2Int HeartCentre(const GenerateFlowerShape& flower, int32_t heart) const;
    GenerateFlowerShape* Flower() const { return flowerShape ? flowerShape : GenerateFlowerShapeAsset.Get(); }
};

}  // namespace Quillmoor::Maps
