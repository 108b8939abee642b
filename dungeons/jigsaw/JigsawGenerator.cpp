/*
 * Grows clusters of jigsaw pieces on the map, starting at a centre piece and joining link pieces
 * to its open connectors. JigsawGenerator resolves its shape step and templates, takes a centre
 * cell from the shape, and hands JigsawAlgorithm the callbacks that check and position pieces on
 * the map. JigsawAlgorithm keeps the placed pieces, the occupied rectangles and the list of open
 * connectors, which each placement updates. Initiation must come before Propogation, since it
 * creates the algorithm and places the first piece. JigsawParallelGenerator runs several
 * generators in two passes, all centres first and then the growth. Random choices go through the
 * shared RNG, so the order of calls is part of the result.
 */
#include "dungeons/jigsaw/JigsawGenerator.h"

#include <algorithm>
#include <cmath>

#include "core/data/DataManager.h"
#include "core/util/RNG.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/ResourcePlacer.h"
#include "net/context/GameContext.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration {

using Common::Services::RNG;
using loom::Vector2Int;
using loom::Vector3Int;
using Maps::ResourcePlacerUtilities;

// ---- pieces ----

void JigsawConnector::Reflect(loom::Fields<JigsawConnector>& f) {
    f.Add("ownerJigsawPiece", &JigsawConnector::ownerJigsawPiece)
        .Add("type", &JigsawConnector::type)
        .Add("color", &JigsawConnector::color)
        .Add("offset", &JigsawConnector::offset);
}

void JigsawPiece::Reflect(loom::Fields<JigsawPiece>& f) {
    f.Add("Connectors", &JigsawPiece::Connectors)
        .Add("Size", &JigsawPiece::Size)
        .Add("ChildPositionKeys", &JigsawPiece::ChildPositionKeys)
        .Add("ChildPositionValues", &JigsawPiece::ChildPositionValues)
        .Add("Notes", &JigsawPiece::Notes)
        .Add("_bottomLeftTile", &JigsawPiece::_bottomLeftTile)
        .Add("_offset", &JigsawPiece::_offset);
}

// The result is an index into this piece's Connectors, or -1 when none fits; Propogation uses it
// both to align the piece and to keep that connector out of the open list.
int32_t JigsawPiece::CanConnect(const JigsawConnector& other) const {
    return Maps::PickMatchingConnector(Connectors, other);
}

// Draws once per key, null keys included, so the number of draws depends only on the length of the
// list.
void JigsawPiece::InitializeChildrenResources() {
    // The GUIDs keep every peer's draws in step; the children are the
    // piece's own objects and need none of them yet.
    for (size_t i = 0; i < ChildPositionKeys.size(); ++i) (void)RNG::NextGuid();
}

loom::Color JigsawPiece::GetColor(ConnectorColor color) {
    switch (color) {
        case ConnectorColor::White:
            return {1, 1, 1, 1};
        case ConnectorColor::Red:
            return {1, 0, 0, 1};
        case ConnectorColor::Yellow:
            return {1, 0.92156863f, 0.015686275f, 1};
        case ConnectorColor::Green:
            return {0, 1, 0, 1};
        case ConnectorColor::Blue:
            return {0, 0, 1, 1};
        case ConnectorColor::Cyan:
            return {0, 1, 1, 1};
        case ConnectorColor::Magenta:
            return {1, 0, 1, 1};
        case ConnectorColor::Black:
            return {0, 0, 0, 1};
    }
    // Reached only by a value outside the enumerators, which is shown as white.
    return {1, 1, 1, 1};
}

void JigsawPiece::SnapChildToCell() {
    loom::Transform* self = transform();
    // The piece moves to the origin first, so the child positions read below are offsets from the
    // piece and not places in the world.
    self->SetPosition({0, 0, 0});
    auto isResource = [](const loom::Handle<loom::GameObject>& key) {
        return key && key->GetComponent<Maps::MapResource>() != nullptr;
    };
    // The key list is rebuilt only when its length differs from the number of children. Listed
    // resources keep their order, while null, duplicate and non-resource entries drop out;
    // resource children not yet listed are then appended.
    if (self->childCount() != static_cast<int>(ChildPositionKeys.size())) {
        std::vector<loom::Handle<loom::GameObject>> keys;
        auto listed = [&keys](loom::GameObject* object) {
            return std::any_of(keys.begin(), keys.end(),
                               [object](const auto& k) { return k.Get() == object; });
        };
        for (const auto& key : ChildPositionKeys) {
            if (isResource(key) && !listed(key.Get())) keys.push_back(key);
        }
        for (int i = 0; i < self->childCount(); ++i) {
            loom::GameObject* child = self->GetChild(i)->gameObject();
            if (child->GetComponent<Maps::MapResource>() != nullptr && !listed(child))
                keys.emplace_back(child);
        }
        ChildPositionKeys = std::move(keys);
        // Old values may no longer line up with the rebuilt keys; the loop below writes each one
        // anew.
        ChildPositionValues.resize(ChildPositionKeys.size());
    }
    for (size_t i = 0; i < ChildPositionKeys.size(); ++i) {
        if (!ChildPositionKeys[i]) continue;
        loom::Transform* child = ChildPositionKeys[i]->transform();
        const loom::Vector3 p = child->position();
        // The default rounding mode rounds halves to even.
        const int32_t cx = static_cast<int32_t>(std::nearbyint(p.x + 2 * p.y));
        // The two roundings invert the isometric projection and the next line applies it again,
        // which puts the child exactly on its cell. A child at (0.6, 0.7) gives cx = 2 and cy =
        // round(0.8) = 1, so it moves to (0.5, 0.75) and stores cell (2, 1).
        const int32_t cy = static_cast<int32_t>(std::nearbyint(2 * p.y - p.x));
        child->SetPosition({(cx - cy) * 0.5f, (cx + cy) * 0.25f, p.z});
        ChildPositionValues[i] = {cx, cy};
    }
}

void JigsawHelper::Reflect(loom::Fields<JigsawHelper>& f) {
    f.Add("_seed", &JigsawHelper::_seed);
}

// Both RegisterDungeonTypes and ShippedJigsawSet call this, so it can run more than once in a
// process.
void RegisterJigsawComponents() {
    loom::ComponentRegistry::Instance().Register<JigsawPiece>();
    loom::ComponentRegistry::Instance().Register<JigsawHelper>();
}

// ---- the growth ----

void JigsawAlgorithm::ERROR(const std::string& error) {
    // Only logs; callers must leave by themselves afterwards.
    loom::Log::Error("Jigsaw algorithm error: " + error);
}

// Shuffles the caller's own list and returns that same list, not a copy.
std::vector<JigsawPiece*>& JigsawAlgorithm::ShuffleList(std::vector<JigsawPiece*>& list) {
    Maps::ShuffleForward(list);
    return list;
}

JigsawPiece* JigsawAlgorithm::Place(JigsawPiece& templatePiece, Vector2Int bottomLeft,
                                    loom::Transform* parent, const GetSpawnPosition& position) {
    // The rectangle is taken before the clone is made and stays taken if no piece comes of it.
    SetRectAsOccupied(bottomLeft, templatePiece.Size);
    loom::GameObject* copy =
        loom::Instantiate(templatePiece.gameObject(), position(bottomLeft), loom::Quaternion::identity(),
                          parent ? parent->gameObject() : nullptr);
    auto* piece = copy ? copy->GetComponent<JigsawPiece>() : nullptr;
    // The clone learns its cell here. Propogation later reads BottomLeftTile to work out where
    // neighbours go, so a piece must be initialised before its connectors are opened.
    if (piece) piece->Init(bottomLeft);
    return piece;
}

// Places the first piece with its bottom-left tile at b. Each failure returns null before anything
// is marked or added, which leaves no open connectors, so a later Propogation ends after one round
// with nothing placed.
JigsawPiece* JigsawAlgorithm::InitiationWithCenterPiece(loom::Transform* parent, Vector2Int b,
                                                        const IsPlacementValid& valid,
                                                        const GetSpawnPosition& position) {
    JigsawPiece* t = _jigsawGenerator ? _jigsawGenerator->GetRandomCenterPiece() : nullptr;
    if (!t) {
        ERROR("there is no center piece");
        return nullptr;
    }
    if (!valid(b, t->Size)) {
        ERROR("position of center piece is invalid");
        return nullptr;
    }
    if (IsRectOccupied(b, t->Size)) {
        ERROR("position of center piece is occupied");
        return nullptr;
    }
    JigsawPiece* instance = Place(*t, b, parent, position);
    // With -1 for both indices no connector counts as used, so all of the centre's connectors
    // become open.
    if (instance) AddedNewPiece(instance, -1, -1);
    return instance;
}

// A variant without a map: any cell is accepted and the centre stands at cell (0, 0) and the world
// origin.
JigsawPiece* JigsawAlgorithm::InitiationWithCenterPiece(loom::Transform* parent) {
    return InitiationWithCenterPiece(
        parent, {0, 0}, [](Vector2Int, Vector2Int) { return true; },
        [](Vector2Int) { return loom::Vector3{}; });
}

void JigsawAlgorithm::Propogation(loom::Transform* parent) {
    Propogation(
        parent, [](Vector2Int, Vector2Int) { return true; },
        [](Vector2Int c) {
            // The same projection SnapChildToCell uses: cell (2, 1) lands at (0.5, 0.75).
            return loom::Vector3{static_cast<float>(c.x - c.y) * 0.5f, static_cast<float>(c.x + c.y) * 0.25f,
                                 0};
        },
        {});
}

// Grows in rounds. Each round tries every link template, in shuffled order, against every
// connector that was open when the round began, and one template may be placed several times.
// Growth ends at the piece limit, after a round that placed nothing, or when no connector is open.
// An empty onInstantiate is allowed.
void JigsawAlgorithm::Propogation(loom::Transform* parent, const IsPlacementValid& valid,
                                  const GetSpawnPosition& position,
                                  const OnInstantiateJigsawPiece& onInstantiate) {
    if (!_jigsawGenerator) return;
    for (;;) {
        if (static_cast<int32_t>(_placedPieces.size()) >= _jigsawGenerator->ScaledMaxPieceCount()) return;
        // LinkPieces returns a new vector, so the shuffle leaves the generator's own order alone.
        std::vector<JigsawPiece*> pieces = _jigsawGenerator->LinkPieces();
        ShuffleList(pieces);
        // A copy is needed because AddedNewPiece erases from and appends to _validConnectors
        // during the loops. It also means that connectors of pieces placed in this round wait for
        // the next one.
        const std::vector<JigsawConnector> open = _validConnectors;
        bool placedAny = false;
        for (JigsawPiece* t : pieces) {
            if (open.empty() || !t) continue;
            for (const JigsawConnector& o : open) {
                const int32_t i = t->CanConnect(o);
                if (i == -1) continue;
                const JigsawConnector& c = t->Connectors[static_cast<size_t>(i)];
                JigsawPiece* owner = o.ownerJigsawPiece.Get();
                // Owners are held by handle; a connector whose piece has been destroyed is passed
                // over.
                if (!owner) continue;
                const Vector2Int d = Maps::ConnectorStep(c.type);
                // Lines up the two connector cells, then shifts by one step so they lie side by
                // side instead of on top of each other. With the owner at (0, 0), an open
                // connector at (3, 2), the new one at (0, 0) and a step of (1, 0), the new piece
                // starts at (4, 2).
                const Vector2Int b{owner->BottomLeftTile().x + o.offset.x - c.offset.x + d.x,
                                   owner->BottomLeftTile().y + o.offset.y - c.offset.y + d.y};
                // This also rejects connectors used earlier in the round, which are still in the
                // copy: the cell next to them is already covered by the piece that joined there,
                // as long as connector offsets lie inside their pieces.
                if (!valid(b, t->Size) || IsRectOccupied(b, t->Size)) continue;
                JigsawPiece* instance = Place(*t, b, parent, position);
                if (!instance) continue;
                if (onInstantiate) onInstantiate(*instance);
                // The open connector's place now: earlier matches of this
                // round have removed entries before it.
                int32_t at = -1;
                // A connector has no identity of its own, so it is found by owner, side, colour
                // and offset together. If nothing matches, at stays -1 and AddedNewPiece removes
                // nothing.
                for (size_t k = 0; k < _validConnectors.size(); ++k)
                    if (_validConnectors[k].ownerJigsawPiece.Get() == owner &&
                        _validConnectors[k].type == o.type && _validConnectors[k].color == o.color &&
                        _validConnectors[k].offset == o.offset) {
                        at = static_cast<int32_t>(k);
                        break;
                    }
                AddedNewPiece(instance, i, at);
                placedAny = true;
                // At the limit the growth stops, within the round too: the
                // cluster never holds more pieces than the limit.
                if (static_cast<int32_t>(_placedPieces.size()) >= _jigsawGenerator->ScaledMaxPieceCount())
                    return;
            }
        }
        // Without the placedAny test, connectors that no piece can fit would keep the loop running
        // forever.
        if (!(static_cast<int32_t>(_placedPieces.size()) < _jigsawGenerator->ScaledMaxPieceCount() &&
              placedAny && !_validConnectors.empty()))
            return;
    }
}

// Records the piece and updates the open connectors: the one it joined goes, its own remaining
// ones come in. An index of -1 means there is none. A centre with four connectors opens four;
// joining a bar with two removes one and adds one, so four stay open.
void JigsawAlgorithm::AddedNewPiece(JigsawPiece* newPiece, int32_t matchedNewConnectorIndex,
                                    int32_t matchedValidConnectorIndex) {
    _placedPieces.emplace_back(newPiece);
    if (matchedValidConnectorIndex >= 0 &&
        matchedValidConnectorIndex < static_cast<int32_t>(_validConnectors.size()))
        _validConnectors.erase(_validConnectors.begin() + matchedValidConnectorIndex);
    for (int32_t k = 0; k < static_cast<int32_t>(newPiece->Connectors.size()); ++k) {
        if (k == matchedNewConnectorIndex) continue;
        JigsawConnector& connector = newPiece->Connectors[static_cast<size_t>(k)];
        // The owner must be set before the copy is pushed, because Propogation finds the owner's
        // position through the copy.
        connector.ownerJigsawPiece = newPiece;
        _validConnectors.push_back(connector);
    }
}

// ---- the generator ----

int32_t JigsawGenerator::ScaledMaxPieceCount() const {
    const MapScaling* scaling = MapScaling::Instance();
    // Without scaling or game data the configured count applies as it is. Otherwise it is
    // multiplied and rounded: 10 at a scale of 1.24 gives 12.
    if (!scaling || !DataManager::Instance()) return _maxPieceCount;
    return loom::Mathf::RoundToInt(static_cast<float>(_maxPieceCount) *
                                   scaling->GetScaledData(MapScalingDataKey::MapSizeScaling));
}

std::vector<JigsawPiece*> JigsawGenerator::LinkPieces() const {
    std::vector<JigsawPiece*> pieces;
    // Null handles stay in the list as null pointers, and Propogation skips them.
    for (const auto& piece : _linkPieces) pieces.push_back(piece.Get());
    return pieces;
}

JigsawPiece* JigsawGenerator::GetRandomCenterPiece() const {
    // An empty list returns before the draw and so leaves the random sequence untouched.
    if (_centerPieces.empty()) return nullptr;
    return _centerPieces[static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(_centerPieces.size())))].Get();
}

bool JigsawGenerator::IsPlacementValid(Vector2Int cell, Vector2Int size) {
    return ResourcePlacerUtilities::IsAreaValid({cell.x, cell.y, SPAWN_Z_POSITION}, size, nullptr);
}

// Records the piece's rectangle on the current map, in addition to the algorithm's own occupancy.
// It does nothing without a current map or before that map's placement is initialised. Sides are
// passed as 8-bit values, so they must not exceed 255.
void JigsawGenerator::HoldFootprint(const JigsawPiece& piece) {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    if (!map || !map->IsRegionalPlaceObjectAlgorithmInitialized()) return;
    std::optional<Maps::PlacedObjectData> record;
    const Vector2Int b = piece.BottomLeftTile();
    if (map->TryPlaceObjectAtPosition(static_cast<uint8_t>(piece.Size.x), static_cast<uint8_t>(piece.Size.y),
                                      {b.x, b.y, SPAWN_Z_POSITION}, nullptr, record, false) &&
        record)
        _footprints.push_back(*record);
}

// Turns the names from the document into usable objects. It runs at every Initiation and keeps
// whatever is already set, so a shape or pieces assigned in code stay in place.
void JigsawGenerator::LinkDefinition() {
    if (!GenerateShape && !GenerateShapeAsset.empty())
        if (MapAlgorithm* shape = GenerateShapeAsset.Get())
            GenerateShape = std::shared_ptr<MapAlgorithm>(std::shared_ptr<MapAlgorithm>(), shape);
    if (_centerPieceTemplates.empty() && _linkPieceTemplates.empty()) return;
    // Templates from an earlier run are reused; if their holder has been destroyed, they are built
    // again.
    if (_templateHolder && !_centerPieces.empty()) return;
    // The placement clones these; under an inactive holder they never wake.
    loom::GameObject* holder = loom::GameObject::Create("JigsawTemplates_" + AlgorithmName());
    // The holder must be inactive before the first template is instantiated under it, or the
    // templates would wake.
    holder->SetActive(false);
    _templateHolder = loom::Handle<loom::GameObject>(holder);
    auto build = [holder](const std::vector<loom::TemplateRef>& refs,
                          std::vector<loom::Handle<JigsawPiece>>& out) {
        out.clear();
        for (const loom::TemplateRef& ref : refs) {
            loom::GameObject* object = loom::Instantiate(ref.key, holder);
            JigsawPiece* piece = object ? object->GetComponent<JigsawPiece>() : nullptr;
            // A bad template is logged and left out, and the others still load.
            if (!piece)
                JigsawAlgorithm::ERROR("the template '" + ref.key + "' is no jigsaw piece");
            else
                out.emplace_back(piece);
        }
    };
    build(_centerPieceTemplates, _centerPieces);
    build(_linkPieceTemplates, _linkPieces);
}

void JigsawGenerator::Reflect(loom::Fields<JigsawGenerator>& f) {
    // The document names bind to the asset and template references, not to the run-time members
    // GenerateShape, _centerPieces and _linkPieces, which LinkDefinition fills from them.
    f.Inherit<MapAlgorithm>()
        .Add("GenerateShape", &JigsawGenerator::GenerateShapeAsset)
        .Add("_centerPieces", &JigsawGenerator::_centerPieceTemplates)
        .Add("_linkPieces", &JigsawGenerator::_linkPieceTemplates)
        .Add("_maxPieceCount", &JigsawGenerator::_maxPieceCount);
}

// Returns the reason for the first value out of range, or an empty string when all are accepted.
// At least one centre piece is required, but link pieces may be absent, in which case the cluster
// is just its centre.
std::string JigsawGenerator::CheckValues() const {
    if (GenerateShapeAsset.empty()) return "GenerateShape names no shape step";
    if (_centerPieceTemplates.empty() || _centerPieceTemplates.size() > MaxPieceTemplates)
        return "it names " + std::to_string(_centerPieceTemplates.size()) + " centre pieces, not 1 to " +
               std::to_string(MaxPieceTemplates);
    if (_linkPieceTemplates.size() > MaxPieceTemplates)
        return "it names " + std::to_string(_linkPieceTemplates.size()) + " link pieces, more than " +
               std::to_string(MaxPieceTemplates);
    for (const auto* list : {&_centerPieceTemplates, &_linkPieceTemplates})
        for (const loom::TemplateRef& ref : *list)
            if (ref.empty()) return "it holds an unnamed piece";
    if (_maxPieceCount < 1 || _maxPieceCount > MaxPieceCount)
        return "_maxPieceCount is " + std::to_string(_maxPieceCount) + ", not within [1, " +
               std::to_string(MaxPieceCount) + "]";
    return {};
}

void JigsawParallelGenerator::Reflect(loom::Fields<JigsawParallelGenerator>& f) {
    f.Inherit<MapAlgorithm>().Add("_jigsawGenerators", &JigsawParallelGenerator::_jigsawGeneratorAssets);
}

std::string JigsawParallelGenerator::CheckValues() const {
    if (_jigsawGeneratorAssets.empty() || _jigsawGeneratorAssets.size() > 8)
        return "it names " + std::to_string(_jigsawGeneratorAssets.size()) + " generators, not 1 to 8";
    for (const auto& ref : _jigsawGeneratorAssets)
        if (ref.empty()) return "it holds an unnamed generator";
    return {};
}

// Starts a fresh run: links the definition, replaces the algorithm and with it the previous run's
// pieces and connectors, then places the centre on a random centre cell of the shape.
void JigsawGenerator::Initiation(Maps::IMap* map) {
    LinkDefinition();
    _jigsawAlgorithm = std::make_unique<JigsawAlgorithm>(this);
    _footprints.clear();
    loom::tilemap::Grid* grid = map ? map->GetGrid() : nullptr;
    // Without a grid the parent is null and the pieces are created without one.
    _parentTransform = grid ? grid->transform() : nullptr;
    if (!GenerateShape || GenerateShape->ScaledCenterPositions.empty()) {
        JigsawAlgorithm::ERROR("the shape step has no centre cell");
        return;
    }
    auto& centres = GenerateShape->ScaledCenterPositions;
    const auto index = static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(centres.size())));
    // Copied by value, since the erase below would invalidate a reference into the list.
    const Vector3Int c = centres[index];
    // Another generator over the same shape step gets another centre.
    centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(index));
    JigsawPiece* centre = _jigsawAlgorithm->InitiationWithCenterPiece(
        _parentTransform, {c.x, c.y}, [this](Vector2Int b, Vector2Int s) { return IsPlacementValid(b, s); },
        [](Vector2Int b) {
            return ResourcePlacerUtilities::GetSpawnPosition({b.x, b.y, SPAWN_Z_POSITION});
        });
    if (centre) {
        // The same two steps, in the same order, follow each link piece in Propogation.
        HoldFootprint(*centre);
        centre->InitializeChildrenResources();
    }
}

void JigsawGenerator::Propogation() {
    // Nothing to grow until Initiation has created the algorithm.
    if (!_jigsawAlgorithm) return;
    _jigsawAlgorithm->Propogation(
        _parentTransform, [this](Vector2Int b, Vector2Int s) { return IsPlacementValid(b, s); },
        [](Vector2Int b) {
            return ResourcePlacerUtilities::GetSpawnPosition({b.x, b.y, SPAWN_Z_POSITION});
        },
        [this](JigsawPiece& piece) {
            HoldFootprint(piece);
            piece.InitializeChildrenResources();
        });
}

loom::Routine JigsawGenerator::GenerateAsyn(Maps::IMap* map) {
    // The centre and the growth run in separate frames, which spreads the work.
    Initiation(map);
    co_await loom::NextFrame();
    Propogation();
    co_await loom::NextFrame();
}

loom::Routine JigsawGenerator::ExecuteAsyn(Maps::IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await GenerateAsyn(map);
}

loom::Routine JigsawParallelGenerator::GenerateAsyn(Maps::IMap* map) {
    // Assets are resolved once, and only when no generators were set in code. The pointers own
    // nothing, so the loaded assets must outlive them; references that do not resolve are left
    // out.
    if (_jigsawGenerators.empty())
        for (const auto& ref : _jigsawGeneratorAssets)
            if (JigsawGenerator* loaded = ref.Get())
                _jigsawGenerators.emplace_back(std::shared_ptr<JigsawGenerator>(), loaded);
    // Every centre is placed before any cluster grows, so an early cluster cannot cover the spot
    // of a later centre. Generators sharing a shape step use up its centres: with two centres, a
    // third generator logs an error and places nothing.
    for (const auto& generator : _jigsawGenerators) {
        if (!generator) continue;
        generator->Initiation(map);
        co_await loom::NextFrame();
    }
    // Clusters grow one after another, each to its end, so earlier generators get first claim on
    // the free space.
    for (const auto& generator : _jigsawGenerators) {
        if (!generator) continue;
        generator->Propogation();
        co_await loom::NextFrame();
    }
    // One more frame after both passes: two generators take 2 + 2 + 1 = 5 frames.
    co_await loom::NextFrame();
}

loom::Routine JigsawParallelGenerator::ExecuteAsyn(Maps::IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    // The listed generators are driven through Initiation and Propogation directly, so their own
    // ExecuteAsyn does not run.
    co_await GenerateAsyn(map);
}

}  // namespace Quillmoor::DungeonGeneration
