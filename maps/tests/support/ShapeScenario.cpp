/*
 * Builds lists of configured shape steps in code, ready to be run in list order. Each function
 * creates its steps through Named, sets their parameters and returns them as shared pointers. Some
 * steps refer to an earlier step by plain pointer, so a list has to be kept whole while it is
 * used.
 */
#include "maps/tests/support/ShapeScenario.h"
#include "maps/tests/support/NamedStep.h"

#include "maps/steps/HeartShapeSteps.h"
#include "maps/steps/OutlineShapeSteps.h"

namespace Quillmoor::Maps::Testing {

std::vector<std::shared_ptr<MapAlgorithm>> FlowerAndBridgesList(int32_t bridges) {
    auto flower = Named<GenerateFlowerShape>("HeartFlower");
    flower->GenerateHeartAmount = 4;
    flower->HeartOverallSizeRange = {8, 12};
    flower->HeartWidthRange = {0.8f, 1.2f};
    flower->HeartHeightRange = {0.8f, 1.2f};
    flower->HeartShapeStrengthRange = {0.8f, 1.2f};
    flower->HeartRotationOffsetRange = {-15.0f, 15.0f};
    flower->_distanceFromCenter = 30;
    flower->tolerance = 0.5f;
    flower->CenterPositions = {{-30, -30}, {30, 30}};
    auto connect = Named<ConnectHeartIslands>("HeartBridges");
    // get() shares no ownership. The returned list keeps the flower step alive, so the bridge step
    // must not be used after that list is gone.
    connect->flowerShape = flower.get();
    connect->BridgeWidth = 2;
    // A positive count gives an equal pair, 3 becoming {3, 3}; zero or a negative count falls back
    // to {2, 4}.
    connect->RandomBridgeAmount = bridges > 0 ? loom::Vector2Int{bridges, bridges} : loom::Vector2Int{2, 4};
    return {flower, connect};
}

namespace {
// Shared by two lists, so a change here alters both.
std::shared_ptr<GenerateSakuraShape> Sakura() {
    auto sakura = Named<GenerateSakuraShape>("Sakura");
    sakura->tolerance = 0.5f;
    sakura->CenterPositions = {{0, 0}};
    return sakura;
}
}  // namespace

std::vector<std::shared_ptr<MapAlgorithm>> SakuraAndParametricList() {
    auto parameters = std::make_shared<ParametricParameters>();
    parameters->assetName = "IslandOutline";
    // The arguments run sine before cosine for x and then for y. entry(0, 70, 70, 0) therefore
    // sets XCos and YSin to 70 and leaves the other two at 0.
    auto entry = [](float xSin, float xCos, float ySin, float yCos) {
        ShapeParamRange r;
        r.Distrib = 1;
        r.XSin = xSin, r.XCos = xCos, r.YSin = ySin, r.YCos = yCos;
        return r;
    };
    parameters->ShapeParams = {entry(0, 70, 70, 0), entry(8, 0, 0, 6), entry(0, 5, 4, 0)};
    auto outline = Named<GenerateParametricShape>("ParametricOutline");
    outline->parameters = parameters;
    outline->DrawSegments = 32;
    outline->DrawRange = 6.2831855f;
    return {Sakura(), outline};
}

// The blossom comes first because the projection takes its source from Ground tiles, and the
// random position precedes the projection that refers to it.
std::vector<std::shared_ptr<MapAlgorithm>> ProjectionList() {
    auto random = Named<GenerateRandomPosition>("LakeOffset");
    random->HorizontalRange = {-10, 10};
    random->VerticalRange = {-10, 10};
    auto projection = Named<GenerateProjectionShape>("Lake");
    projection->randomPosition = random.get();
    projection->Scale = 0.5f;
    projection->Offset = 10;
    // ALL for both area kinds lets Ground of whatever kind the blossom left serve as the source.
    projection->FromTileTypes = {CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL)};
    projection->ToTileType = CoreTileInfo(TileType::Water, AreaType::General, TileAreaType::Normal, 0);
    return {Sakura(), random, projection};
}

}  // namespace Quillmoor::Maps::Testing
