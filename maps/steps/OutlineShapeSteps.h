#pragma once
// Island outlines traced from a Fourier-style curve whose coefficients are
// jittered by the shared RNG, and scaled copies of the pattern already laid
// (optionally shifted by a random offset kept on its own asset). Both run on
// every peer and spawn nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "maps/steps/FloodAlgorithm.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Maps {

// One frequency's base coefficients and the half-width of its jitter.
class ShapeParamRange {
public:
    int32_t Distrib = 0;
    float XSin = 0.0f, XCos = 0.0f, YSin = 0.0f, YCos = 0.0f;
    static void Reflect(loom::Fields<ShapeParamRange>& f) {
        f.Add("Distrib", &ShapeParamRange::Distrib)
            .Add("XSin", &ShapeParamRange::XSin)
            .Add("XCos", &ShapeParamRange::XCos)
            .Add("YSin", &ShapeParamRange::YSin)
            .Add("YCos", &ShapeParamRange::YCos);
    }
};

class ShapeParam {
public:
    ShapeParam(float xSin, float xCos, float ySin, float yCos)
        : XSin(xSin), XCos(xCos), YSin(ySin), YCos(yCos) {}
    float XSin, XCos, YSin, YCos;
};

// The curve x(t), y(t): entry k of ShapeParams is frequency k + 1.
class ParametricParameters final : public DataAsset {
public:
    loom::Vector2 Offset{0.0f, 0.0f};
    loom::Vector2 Size{1.0f, 1.0f};
    std::vector<ShapeParamRange> ShapeParams;
    // The jittered coefficients of the last SetRandomizedShapeParams.
    std::vector<ShapeParam> RandomizedShapeParams;

    static void Reflect(Fields<ParametricParameters>& f) {
        f.Inherit<DataAsset>()
            .Add("Offset", &ParametricParameters::Offset)
            .Add("Size", &ParametricParameters::Size)
            .Add("ShapeParams", &ParametricParameters::ShapeParams);
    }

    // Four draws per entry in [−10·Distrib, 10·Distrib), each divided as
    // integers by 10 (toward zero): x-sine, x-cosine, y-sine, y-cosine.
    void SetRandomizedShapeParams();
    // The curve point at t, each coordinate truncated toward zero.
    loom::Vector2Int GetParametricPosition(float t, bool useRandomizeParams) const;
};

// Traces the curve as a chain of ground rectangles on layer 0, then turns
// every EMPTY pocket that does not reach the border into ground.
class GenerateParametricShape final : public MapAlgorithm {
public:
    float DrawRange = 0.0f;
    int32_t DrawSegments = 32;
    float Tolerance = 1.0f;                            // kept with the definition; unused
    std::shared_ptr<ParametricParameters> parameters;  // set in code, else the definition's
    loom::AssetRef<ParametricParameters> ParametricParametersAsset;

    std::vector<IslandData> _islandsData;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateParametricShape"; }
    static void Reflect(Fields<GenerateParametricShape>& f) {
        using S = GenerateParametricShape;
        f.Inherit<MapAlgorithm>()
            .Add("DrawRange", &S::DrawRange)
            .Add("DrawSegments", &S::DrawSegments)
            .Add("Tolerance", &S::Tolerance)
            .Add("ParametricParameters", &S::ParametricParametersAsset);
    }

    void GenerateOutline();
    void FillEmptyHoles();

private:
    ParametricParameters& Parameters() const;
};

// Draws an offset in hundredths of the map's width and depth and keeps it.
class GenerateRandomPosition final : public MapAlgorithm {
public:
    loom::Vector2Int HorizontalRange;
    loom::Vector2Int VerticalRange;
    loom::Vector2 Offset{0.0f, 0.0f};

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateRandomPosition"; }
    static void Reflect(Fields<GenerateRandomPosition>& f) {
        f.Inherit<MapAlgorithm>()
            .Add("HorizontalRange", &GenerateRandomPosition::HorizontalRange)
            .Add("VerticalRange", &GenerateRandomPosition::VerticalRange)
            .Add("Offset", &GenerateRandomPosition::Offset);
    }
    void TryGenerateRandomPosition();
};

// Paints a copy of the cells matching FromTileTypes, scaled by Scale about a
// centre shifted by two draws (and by RandomPosition's last offset), with
// ToTileType. The whole pattern is read before any tile is written.
class GenerateProjectionShape final : public MapAlgorithm {
public:
    GenerateRandomPosition* randomPosition = nullptr;  // set in code, else the definition's
    loom::AssetRef<GenerateRandomPosition> RandomPositionAsset;
    float Scale = 1.0f;
    int32_t Offset = 0;
    std::vector<CoreTileInfo> FromTileTypes;
    CoreTileInfo ToTileType;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateProjectionShape"; }
    static void Reflect(Fields<GenerateProjectionShape>& f) {
        using S = GenerateProjectionShape;
        f.Inherit<MapAlgorithm>()
            .Add("RandomPosition", &S::RandomPositionAsset)
            .Add("Scale", &S::Scale)
            .Add("Offset", &S::Offset)
            .Add("FromTileTypes", &S::FromTileTypes)
            .Add("ToTileType", &S::ToTileType);
    }

private:
    void Project();
    GenerateRandomPosition* RandomPosition() const {
        return randomPosition ? randomPosition
                              : (RandomPositionAsset.empty() ? nullptr : RandomPositionAsset.Get());
    }
};

}  // namespace Quillmoor::Maps
