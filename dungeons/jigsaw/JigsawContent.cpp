/*
 * Builds a small jigsaw set in code, with no documents or template assets involved. One function
 * makes a single piece template as a game object with its connectors and child slots; the other
 * calls it for a centre and three link pieces and stores the results in the generator. The
 * generator holds only handles, so the template objects must stay alive as long as it grows
 * clusters from them.
 */
#include "dungeons/jigsaw/JigsawContent.h"

#include <tuple>

#include "platform/engine/GameObject.h"

namespace Quillmoor::DungeonGeneration {

JigsawPiece* MakeJigsawPiece(
    loom::GameObject* templates, const char* name, loom::Vector2Int size,
    const std::vector<std::tuple<ConnectorSide, ConnectorColor, loom::Vector2Int>>& connectors,
    int children) {
    auto* object = loom::GameObject::Create(name, templates);
    auto* piece = object->AddComponent<JigsawPiece>();
    piece->Size = size;
    for (const auto& [side, color, offset] : connectors) {
        // The owner stays unset on a template; JigsawAlgorithm::AddedNewPiece fills it in on the
        // placed clone.
        JigsawConnector c;
        c.type = side;
        c.color = color;
        c.offset = offset;
        piece->Connectors.push_back(c);
    }
    for (int i = 0; i < children; ++i) {
        piece->ChildPositionKeys.emplace_back(loom::GameObject::Create("Resource", object));
        // Slots fill a row before moving up: in a piece 3 wide, child 4 gets (4 % 3, 4 / 3) = (1,
        // 1). size.x must not be zero when there are children.
        piece->ChildPositionValues.push_back({i % size.x, i / size.x});
    }
    return piece;
}

void ShippedJigsawSet(JigsawGenerator& g, loom::GameObject* templates) {
    RegisterJigsawComponents();
    // The centre counts too, so an unscaled cluster has at most nine link pieces.
    g._maxPieceCount = 10;
    // The handle lists are filled directly and the template name lists stay untouched, which makes
    // LinkDefinition keep these pieces.
    g._centerPieces = {MakeJigsawPiece(templates, "Centre", {4, 4},
                                       {{ConnectorSide::Left, ConnectorColor::Red, {0, 1}},
                                        {ConnectorSide::Right, ConnectorColor::Red, {3, 2}},
                                        {ConnectorSide::Up, ConnectorColor::Blue, {1, 3}},
                                        {ConnectorSide::Down, ConnectorColor::Blue, {2, 0}}},
                                       2)};
    // The bars carry one colour from end to end, while Corner has a Red and a Blue connector, so a
    // chain can change colour there.
    g._linkPieces = {MakeJigsawPiece(templates, "RedBar", {3, 2},
                                     {{ConnectorSide::Left, ConnectorColor::Red, {0, 0}},
                                      {ConnectorSide::Right, ConnectorColor::Red, {2, 1}}},
                                     1),
                     MakeJigsawPiece(templates, "BlueBar", {2, 3},
                                     {{ConnectorSide::Down, ConnectorColor::Blue, {0, 0}},
                                      {ConnectorSide::Up, ConnectorColor::Blue, {1, 2}}},
                                     0),
                     MakeJigsawPiece(templates, "Corner", {2, 2},
                                     {{ConnectorSide::Left, ConnectorColor::Red, {0, 0}},
                                      {ConnectorSide::Up, ConnectorColor::Blue, {1, 1}}},
                                     1)};
}

}  // namespace Quillmoor::DungeonGeneration
