/*
 * Turns authored presets into placed map things in three ways: by rolling for the cells of an
 * area, by picking among authored children, or by growing pieces from one another through matching
 * connectors. Picking and placing are separate steps: PickMapResources settles on a scratch grid
 * which objects stay, then PlacePicked looks up their cell offsets and hands them to PlaceMember.
 * The jigsaw runs both steps for a piece and then recurses into the pieces it attaches. Many early
 * exits sit between RNG draws, so moving a check or a draw shifts the results that follow it. The
 * helper at the end mirrors objects and snaps them to the cell grid.
 */
#include "maps/resources/ResourcePresets.h"

#include <algorithm>
#include <cmath>

#include "agents/CharacterAgent.h"
#include "core/util/DeterministicMath.h"
#include "core/util/RNG.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/steps/HeartShapeSteps.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;
using loom::Vector2Int;
using loom::Vector3Int;

// ---- characters as templates ----

std::string CharacterPlaceable::GetAssetID() const {
    // The methods here test _character on each call, so a wrapper without a character still
    // answers: the name "null", a zero position, a null object, and no effect from the setters.
    return _character ? _character->gameObject()->name() : std::string("null");
}
// The GUID is dropped: a character receives the coordinate and a fixed 0. The sprinkler passes a
// rounded spawn position here, not a map cell.
void CharacterPlaceable::PlaceAndInit(Vector3Int coordinate, const loom::Guid&) {
    if (auto* character = _character.Get()) character->PlaceAndInit(coordinate, 0);
}
loom::Vector3 CharacterPlaceable::TransformPosition() const {
    return _character ? _character->TransformPosition() : loom::Vector3{};
}
void CharacterPlaceable::SetTransformPosition(loom::Vector3 position) {
    if (auto* character = _character.Get()) character->SetTransformPosition(position);
}
void CharacterPlaceable::SetActive(bool active) {
    if (auto* character = _character.Get()) character->SetActive(active);
}
loom::GameObject* CharacterPlaceable::PlaceableGameObject() const {
    return _character ? _character->gameObject() : nullptr;
}

// The result is borrowed. It is either a component of the object or a wrapper owned by `keep`, so
// `keep` must outlive each use of the pointer. Later push_backs do no harm, because the vector
// moves the unique_ptrs and not the wrappers they own. Null comes back for a null object or one
// that is neither a placeable nor a character.
IPlaceable* PlaceableOf(loom::GameObject* object, std::vector<std::unique_ptr<IPlaceable>>& keep) {
    if (!object) return nullptr;
    if (auto* placeable = object->GetComponent<IPlaceable>()) return placeable;
    if (auto* character = object->GetComponent<Agents::CharacterAgent>()) {
        keep.push_back(std::make_unique<CharacterPlaceable>(character));
        return keep.back().get();
    }
    return nullptr;
}

// ---- shared preset answers ----

std::string PresetBase::GetAssetID() const {
    return gameObject()->name();
}
loom::Vector3 PresetBase::TransformPosition() const {
    return transform()->position();
}
void PresetBase::SetTransformPosition(loom::Vector3 position) {
    transform()->SetPosition(position);
}
void PresetBase::SetActive(bool active) {
    gameObject()->SetActive(active);
}

// Finds room for one member of a preset, using the preset's own ValidTiles, and initialises it
// when it is a MapResource. False means the placement was refused and the member was left
// untouched. The caller draws the GUID beforehand, so a refusal still uses one up.
bool PresetBase::PlaceMember(IPlaceable& member, Vector3Int cell, const loom::Guid& guid, bool isForcePlace) {
    const Vector2Int size = member.GetSize();
    std::optional<PlacedObjectData> record;
    // Both sides are narrowed to uint8_t, so a member's footprint must stay within 255 cells a
    // side; 256 would wrap to 0.
    if (!ResourcePlacerUtilities::Local_TryPlaceResourceAtPosition(static_cast<uint8_t>(size.x),
                                                                   static_cast<uint8_t>(size.y), cell, record,
                                                                   &ValidTiles, isForcePlace))
        return false;
    if (auto* resource = dynamic_cast<MapResource*>(&member))
        resource->PlaceAndInitAndReturnInstance(record, guid);
    return true;
}

void PresetBase::Reflect(loom::Fields<PresetBase>& f) {
    f.Add("Weighting", &PresetBase::Weighting)
        .Add("Size", &PresetBase::Size)
        .Add("cellIndications", &PresetBase::cellIndications)
        .Add("showGrid", &PresetBase::showGrid)
        .Add("Offset", &PresetBase::Offset)
        .Add("ValidTiles", &PresetBase::ValidTiles)
        .Add("Notes", &PresetBase::Notes);
}

// ---- sprinkler ----

void MapResourcePresetSprinkler::Reflect(loom::Fields<MapResourcePresetSprinkler>& f) {
    f.Inherit<PresetBase>()
        .Add("SprinkleArea", &MapResourcePresetSprinkler::SprinkleArea)
        .Add("Density", &MapResourcePresetSprinkler::Density)
        .Add("Sigma", &MapResourcePresetSprinkler::Sigma)
        .Add("MapResourceRatio", &MapResourcePresetSprinkler::MapResourceRatio)
        .Add("SmallMapResources", &MapResourcePresetSprinkler::SmallMapResources)
        .Add("MediumMapResources", &MapResourcePresetSprinkler::MediumMapResources)
        .Add("LargeMapResources", &MapResourcePresetSprinkler::LargeMapResources);
}

// Maps a roll of 0 to 100 to a size class by cumulative shares. With ratios x = 0.5 and y = 0.25,
// rolls 0 to 50 give class 1, 51 to 75 give class 2 and 76 to 100 give class 3. Both bounds are
// inclusive, and the large class takes whatever the first two leave.
int32_t MapResourcePresetSprinkler::SizeClassOf(int32_t r) const {
    const float share = static_cast<float>(r) / 100.0f;
    if (share <= MapResourceRatio.x) return 1;
    if (share <= MapResourceRatio.x + MapResourceRatio.y) return 2;
    return 3;
}

// Visits the cells of SprinkleArea, centred on the preset's footprint, and tries one randomly
// chosen member per cell. The cheap geometric checks come before the density and falloff rolls, so
// a cell they reject uses no more than the two draws for class and index. The checks therefore
// have to give the same answer on every peer.
void MapResourcePresetSprinkler::PlaceAndInit(Vector3Int P, const loom::Guid&) {
    smallCount = mediumCount = largeCount = 0;
    // Filled on the first placement and kept afterwards. The entries point at this object's own
    // three lists, so later changes to those lists are seen here too.
    if (MapResources.empty())
        MapResources = {{1, &SmallMapResources}, {2, &MediumMapResources}, {3, &LargeMapResources}};
    const Vector2Int S = Size, A = SprinkleArea;
    if (A.x <= 0 || A.y <= 0) return;
    // One flag per cell of the sprinkle area, indexed from the area's corner and not from the
    // preset's origin. It keeps the members of this one placement from overlapping each other.
    std::vector<std::vector<bool>> taken(static_cast<size_t>(A.x),
                                         std::vector<bool>(static_cast<size_t>(A.y), false));
    // `from` and `to` give the half-open range that centres a length `a` on a footprint of length
    // `s`. For s = 4 and a = 10 they give -3 and 7, which is ten cells reaching three past the
    // footprint on either side. For a = 9 they give -2 and 7, which is nine cells.
    const auto from = [](int32_t s, int32_t a) {
        return static_cast<int32_t>(std::ceil(static_cast<float>(s - a) * 0.5f));
    };
    const auto to = [](int32_t s, int32_t a) {
        return static_cast<int32_t>(std::ceil(static_cast<float>(a - s) * 0.5f + static_cast<float>(s)));
    };
    const float centreX = static_cast<float>(S.x) * 0.5f, centreY = static_cast<float>(S.y) * 0.5f;
    const float radius = static_cast<float>(std::min(A.x, A.y)) * 0.5f;
    std::vector<std::unique_ptr<IPlaceable>> keep;
    for (int32_t i = from(S.x, A.x); i < to(S.x, A.x); ++i) {
        for (int32_t j = from(S.y, A.y); j < to(S.y, A.y); ++j) {
            // The counters record the size classes rolled, not the members placed: they go up
            // before any check can reject the cell.
            const int32_t sizeClass = SizeClassOf(RNG::Next(0, 101));
            (sizeClass == 1 ? smallCount : sizeClass == 2 ? mediumCount : largeCount) += 1;
            const auto& list = *MapResources[sizeClass];
            const int32_t index = RNG::Next(0, static_cast<int32_t>(list.size()));
            // An empty list ends up here, since no index from 0 up is below a size of 0. The index
            // draw has already been spent by then.
            if (index >= static_cast<int32_t>(list.size())) {
                Log::Error(
                    loom::Format("Error getting map resource. ErrorLog:(Index {0} is outside the list of {1} "
                                 "members of size class {2})",
                                 index, static_cast<int32_t>(list.size()), sizeClass));
                continue;
            }
            IPlaceable* member = PlaceableOf(list[static_cast<size_t>(index)].Get(), keep);
            if (!member) continue;
            const Vector2Int wd = member->GetSize();
            // Shifts the preset-relative cell to an index into `taken`. With a footprint of 4 and
            // an area of 10, i = -3 becomes 0 and i = 6 becomes 9. The next line rejects a member
            // that would stick out of the area, which also keeps the indexing of `taken` in
            // bounds.
            const int32_t ox = i + (A.x - S.x) / 2, oy = j + (A.y - S.y) / 2;
            if (ox < 0 || oy < 0 || ox + wd.x > A.x || oy + wd.y > A.y) continue;
            bool blocked = false;
            for (int32_t a = 0; a < wd.x && !blocked; ++a)
                for (int32_t b = 0; b < wd.y && !blocked; ++b)
                    blocked = taken[static_cast<size_t>(ox + a)][static_cast<size_t>(oy + b)];
            if (blocked) continue;
            const Vector3Int C{P.x + i, P.y + j, P.z};
            if (!ResourcePlacerUtilities::IsAreaValid(C, wd, &ValidTiles)) continue;
            const float dx = centreX - static_cast<float>(i), dy = centreY - static_cast<float>(j);
            // Keeps cells within a circle as wide as the shorter side of the area. For a 10 × 10
            // area around a 4 × 4 footprint the centre is (2, 2) and the radius 5, so cell (-3, 2)
            // just passes and (-3, 1) does not. Only the member's first cell is measured, so a
            // larger footprint may reach past the circle.
            if (std::sqrt(dx * dx + dy * dy) > radius) continue;
            const float gx = static_cast<float>(i) - centreX, gy = static_cast<float>(j) - centreY;
            // Gaussian falloff: 1 at the centre and smaller with distance. With Sigma = 2, a cell
            // two steps away gets exp(-4 / 8), about 0.61. The value decides whether a GUID is
            // drawn below, so Exp has to return identical results on every peer or their RNG
            // sequences would part.
            const float falloff =
                Common::Utilities::DeterministicMath::Exp(-(gx * gx + gy * gy) / (2.0f * Sigma * Sigma));
            // Density 0.5 lets rolls 0 to 50 through. A cell rejected here skips the falloff roll,
            // so it uses one draw fewer than a cell that reaches the next line.
            if (static_cast<float>(RNG::Next(0, 101)) / 100.0f > Density) continue;
            if (static_cast<float>(RNG::Next(0, 101)) / 100.0f >= falloff) continue;
            // Drawn before the placement is attempted, so the GUID is used up even when the member
            // ends up not placed.
            const loom::Guid guid = RNG::NextGuid();
            bool placed = false;
            if (dynamic_cast<MapResource*>(member)) {
                placed = PlaceMember(*member, C, guid, false);
            } else if (dynamic_cast<CharacterPlaceable*>(member)) {
                const loom::Vector3 pos = ResourcePlacerUtilities::GetSpawnPosition(C);
                member->PlaceAndInit(
                    Vector3Int{loom::Mathf::RoundToInt(pos.x), loom::Mathf::RoundToInt(pos.y), 0}, guid);
                placed = true;
            }
            // Only a member that was really placed blocks its cells; after a refusal they stay
            // free for the cells visited later.
            if (!placed) continue;
            for (int32_t a = 0; a < wd.x; ++a)
                for (int32_t b = 0; b < wd.y; ++b)
                    taken[static_cast<size_t>(ox + a)][static_cast<size_t>(oy + b)] = true;
        }
    }
}

// ---- picking ----

void MapResourceGroups::Reflect(loom::Fields<MapResourceGroups>& f) {
    f.Add("MapResourceSet", &MapResourceGroups::MapResourceSet);
}
void SelectiveResourceGroup::Reflect(loom::Fields<SelectiveResourceGroup>& f) {
    f.Add("Title", &SelectiveResourceGroup::Title)
        .Add("AmountRange", &SelectiveResourceGroup::AmountRange)
        .Add("MapResourcesGroups", &SelectiveResourceGroup::MapResourcesGroups);
}
void DecorativeResourceGroup::Reflect(loom::Fields<DecorativeResourceGroup>& f) {
    f.Add("Title", &DecorativeResourceGroup::Title)
        .Add("DependentResources", &DecorativeResourceGroup::DependentResources)
        .Add("AmountRange", &DecorativeResourceGroup::AmountRange)
        .Add("MapResources", &DecorativeResourceGroup::MapResources);
}

// ChildPositionKeys and ChildPositionValues are parallel lists: entry k of the second is the cell
// offset of object k in the first. PlacePicked depends on both keeping the same order and length.
void PickingPreset::Reflect(loom::Fields<PickingPreset>& f) {
    f.Inherit<PresetBase>()
        .Add("UsePadding", &PickingPreset::UsePadding)
        .Add("UpperPadding", &PickingPreset::UpperPadding)
        .Add("BottomPadding", &PickingPreset::BottomPadding)
        .Add("DefaultResources", &PickingPreset::DefaultResources)
        .Add("SelectiveResources", &PickingPreset::SelectiveResources)
        .Add("DecorativeResources", &PickingPreset::DecorativeResources)
        .Add("ChildPositionKeys", &PickingPreset::ChildPositionKeys)
        .Add("ChildPositionValues", &PickingPreset::ChildPositionValues);
}

namespace {
// n = RNG.Next(min, max + 1) first, then n draws without replacement unless
// n takes everything or nothing.
template <class T>
std::vector<T> PickByCount(const std::vector<T>& list, int32_t max, int32_t min) {
    // The count is drawn before the list is looked at, so even an empty list costs one draw.
    // Picking 2 from 5 costs three draws in all: one for the count, then one from 5 and one from
    // the remaining 4.
    const int32_t n = RNG::Next(min, max + 1);
    if (n <= 0 || list.empty()) return {};
    // The whole list comes back in its own order, whereas the loop below returns items in the
    // order they were drawn. That order matters later, because the first object to claim a tile
    // keeps it.
    if (n >= static_cast<int32_t>(list.size())) return list;
    std::vector<T> left = list, out;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t at = RNG::Next(0, static_cast<int32_t>(left.size()));
        out.push_back(left[static_cast<size_t>(at)]);
        left.erase(left.begin() + at);
    }
    return out;
}
}  // namespace

void MapResourceSubGroup::Reflect(loom::Fields<MapResourceSubGroup>& f) {
    f.Add("MaxCount", &MapResourceSubGroup::MaxCount)
        .Add("MinCount", &MapResourceSubGroup::MinCount)
        .Add("MapResources", &MapResourceSubGroup::MapResources);
}

std::vector<std::string> MapResourcePickByCount::PickMapResources() const {
    return PickByCount(ResourcePicker.MapResources, ResourcePicker.MaxCount, ResourcePicker.MinCount);
}

void MapResourcePickByCount::Reflect(loom::Fields<MapResourcePickByCount>& f) {
    f.Inherit<DataAsset>().Add("ResourcePicker", &MapResourcePickByCount::ResourcePicker);
}

// The maximum comes before the minimum, here as in PickByCount. Both are plain ints, so swapped
// arguments would still compile.
ObjectList PickingPreset::PickDecorativeResources(const ObjectList& list, int32_t max, int32_t min) {
    return PickByCount(list, max, min);
}

// Picks indices and not the groups themselves, so that PickSelectiveResources can go back to the
// group list with them.
std::vector<int32_t> PickingPreset::PickSelectiveResourcesGroups(const std::vector<MapResourceGroups>& groups,
                                                                 int32_t max, int32_t min) {
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < static_cast<int32_t>(groups.size()); ++i) indices.push_back(i);
    return PickByCount(indices, max, min);
}

// Collects the topmost placeables under `parent`, in child order. A placeable ends the descent, so
// nothing nested inside it is listed. The preset's own object is exempt from that test, otherwise
// the search would stop at its root. A null parent means the preset itself.
ObjectList PickingPreset::GetAllPlaceableObjects(loom::Transform* parent) const {
    if (!parent) parent = transform();
    ObjectList out;
    if (parent != transform() && parent->gameObject()->GetComponent<IPlaceable>())
        return {parent->gameObject()};
    for (int c = 0; c < parent->childCount(); ++c) {
        const ObjectList more = GetAllPlaceableObjects(parent->GetChild(c));
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// Draws one alternative from each chosen group and gathers the placeables it holds. A group with
// an empty set costs no draw; a null alternative has already cost one and adds nothing.
ObjectList PickingPreset::PickSelectiveResources(const std::vector<MapResourceGroups>& groups,
                                                 const std::vector<int32_t>& indices) {
    ObjectList out;
    for (int32_t index : indices) {
        const auto& set = groups[static_cast<size_t>(index)].MapResourceSet;
        if (set.empty()) continue;
        loom::Transform* alternative =
            set[static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(set.size())))].Get();
        if (!alternative) continue;
        // Every placeable under the alternative, the alternative itself when it is one.
        if (alternative->gameObject()->GetComponent<IPlaceable>()) {
            out.push_back(alternative->gameObject());
            continue;
        }
        std::vector<loom::Transform*> stack;
        // Children are pushed last to first, so they pop off the stack first to last.
        for (int c = alternative->childCount() - 1; c >= 0; --c) stack.push_back(alternative->GetChild(c));
        // Depth first in child order.
        while (!stack.empty()) {
            loom::Transform* t = stack.back();
            stack.pop_back();
            if (t->gameObject()->GetComponent<IPlaceable>()) {
                out.push_back(t->gameObject());
                continue;
            }
            for (int c = t->childCount() - 1; c >= 0; --c) stack.push_back(t->GetChild(c));
        }
    }
    return out;
}

// Converts an isometric position, relative to the preset, to a cell. Position (1, 1.5) gives x = 1
// + 3 = 4 and y = 3 - 1 = 2, so cell (4, 2).
Vector2Int PickingPreset::GetCoordinateFromPosition(loom::Vector2 position) {
    return {loom::Mathf::RoundToInt(position.x + 2.0f * position.y),
            loom::Mathf::RoundToInt(2.0f * position.y - position.x)};
}

// Adds candidates in order, at most one per centre tile. A later candidate on a claimed tile is
// dropped silently, so the order of calls sets the priority. Just the single tile under the
// object's position is claimed, not its whole footprint.
void PickingPreset::TryAddPickedResources(ObjectList& picked, const ObjectList& candidates) {
    const Vector2Int pad = bottomPadding();
    for (loom::GameObject* candidate : candidates) {
        if (!candidate || !candidate->GetComponent<IPlaceable>()) continue;
        const loom::Vector3 local = candidate->transform()->position() - transform()->position();
        const Vector2Int c = GetCoordinateFromPosition({local.x, local.y});
        // The bottom padding shifts negative cells into the grid. With a size of 4, bottom padding
        // 2 and upper padding 1 the grid is 7 wide, so cell -2 becomes index 0 and cell 4 becomes
        // index 6.
        const int32_t gx = c.x + pad.x, gy = c.y + pad.y;
        if (gx < 0 || gy < 0 || gx >= static_cast<int32_t>(_occupiedCenterTiles.size()) ||
            gy >= static_cast<int32_t>(_occupiedCenterTiles[static_cast<size_t>(gx)].size())) {
            Log::Error(loom::Format("{0}: {1} lies outside the pick grid at {2}, {3}! Dropping it...",
                                    gameObject()->name(), candidate->name(), gx, gy),
                       gameObject()->name());
            continue;
        }
        // `auto` yields the proxy reference of std::vector<bool>, so the assignment below writes
        // into the grid. With another element type, plain `auto` would copy the value and the
        // claim would be lost.
        auto cell = _occupiedCenterTiles[static_cast<size_t>(gx)][static_cast<size_t>(gy)];
        if (cell) continue;
        cell = true;
        picked.push_back(candidate);
    }
}

// Chooses the objects for one placement. Default resources claim their tiles first, then selective
// groups, then decorative ones, so a default wins over a selective object on the same tile. The
// grid is rebuilt on each call, which keeps earlier placements of the same preset from affecting
// this one.
ObjectList PickingPreset::PickMapResources() {
    const Vector2Int up = upperPadding(), bottom = bottomPadding();
    const int32_t w = std::max(0, Size.x + up.x + bottom.x), d = std::max(0, Size.y + up.y + bottom.y);
    _occupiedCenterTiles.assign(static_cast<size_t>(w), std::vector<bool>(static_cast<size_t>(d), false));
    ObjectList picked;
    ObjectList defaults;
    for (const auto& h : DefaultResources) defaults.push_back(h.Get());
    TryAddPickedResources(picked, defaults);
    for (const SelectiveResourceGroup& group : SelectiveResources) {
        const auto indices =
            PickSelectiveResourcesGroups(group.MapResourcesGroups, group.MaxCount(), group.MinCount());
        TryAddPickedResources(picked, PickSelectiveResources(group.MapResourcesGroups, indices));
    }
    for (const DecorativeResourceGroup& group : DecorativeResources) {
        // Each dependent must already be in `picked`, which may include objects from an earlier
        // decorative group. An empty dependent is looked up as null, and `picked` holds no nulls,
        // so it counts as unmet. A skipped group makes no draws.
        bool dependsMet = true;
        for (const auto& dependent : group.DependentResources) {
            loom::GameObject* object = dependent ? dependent->gameObject() : nullptr;
            if (std::find(picked.begin(), picked.end(), object) == picked.end()) dependsMet = false;
        }
        if (!dependsMet) continue;
        ObjectList list;
        for (const auto& h : group.MapResources) list.push_back(h.Get());
        TryAddPickedResources(picked, PickDecorativeResources(list, group.MaxCount(), group.MinCount()));
    }
    return picked;
}

// Walks the key list and not `picked`, so the authored key order decides which member gets which
// GUID. A picked object without a key is not placed.
void PickingPreset::PlacePicked(const ObjectList& picked, Vector3Int P, bool isForcePlace) {
    for (size_t k = 0; k < ChildPositionKeys.size(); ++k) {
        loom::GameObject* key = ChildPositionKeys[k].Get();
        if (!key || std::find(picked.begin(), picked.end(), key) == picked.end()) continue;
        // Drawn as soon as a picked key matches, so keys skipped by the checks below use up a GUID
        // as well.
        const loom::Guid guid = RNG::NextGuid();
        auto* member = key->GetComponent<IPlaceable>();
        if (!member) continue;
        if (k >= ChildPositionValues.size()) {
            Log::Error(loom::Format("{0}: the key {1} has no cell offset! Skipping it...",
                                    gameObject()->name(), key->name()),
                       gameObject()->name());
            continue;
        }
        const Vector2Int offset = ChildPositionValues[k];
        PlaceMember(*member, {P.x + offset.x, P.y + offset.y, P.z}, guid, isForcePlace);
    }
}

void MapResourcePresetVariater::Reflect(loom::Fields<MapResourcePresetVariater>& f) {
    f.Inherit<PickingPreset>();
}

void MapResourcePresetVariater::PlaceAndInit(Vector3Int P, const loom::Guid&) {
    PlacePicked(PickMapResources(), P, false);
}

// ---- jigsaw ----

void Connector::Reflect(loom::Fields<Connector>& f) {
    f.Add("ownerJigsawPiece", &Connector::ownerJigsawPiece)
        .Add("type", &Connector::type)
        .Add("color", &Connector::color)
        .Add("offset", &Connector::offset);
}

void JigsawPieceContainer::Reflect(loom::Fields<JigsawPieceContainer>& f) {
    // mapResourcePresetJigsaws is not among the fields listed here, so it has to be filled by code
    // before a jigsaw grows. With an empty list no piece is ever attached.
    f.Inherit<DataAsset>()
        .Add("ValidTiles", &JigsawPieceContainer::ValidTiles)
        .Add("_maxPieceCount", &JigsawPieceContainer::_maxPieceCount);
}

int32_t JigsawPieceContainer::scaledMaxPieceCount() const {
    return loom::Mathf::RoundToInt(static_cast<float>(_maxPieceCount) * MapSizeScalingFactor());
}

void MapResourcePresetJigsaw::Reflect(loom::Fields<MapResourcePresetJigsaw>& f) {
    f.Inherit<PickingPreset>()
        .Add("JigsawPieceContainer", &MapResourcePresetJigsaw::JigsawPieceContainerRef)
        .Add("Connectors", &MapResourcePresetJigsaw::Connectors);
}

// The Container pointer takes precedence over the asset reference. The const_cast hands out a
// mutable pointer to the referenced asset, though the two callers here only read through it. Null
// is possible, and Initiation checks for it.
JigsawPieceContainer* MapResourcePresetJigsaw::Family() const {
    if (Container) return Container;
    return const_cast<JigsawPieceContainer*>(JigsawPieceContainerRef.Get());
}

bool JigsawOccupiedCells::IsRectOccupied(Vector2Int bottomLeft, Vector2Int size) const {
    for (int32_t i = 0; i < size.x; ++i)
        for (int32_t j = 0; j < size.y; ++j) {
            const Vector2Int cell{bottomLeft.x + i, bottomLeft.y + j};
            if (std::find(occupiedTiles.begin(), occupiedTiles.end(), cell) != occupiedTiles.end())
                return true;
        }
    return false;
}

void JigsawOccupiedCells::SetRectAsOccupied(Vector2Int bottomLeft, Vector2Int size) {
    for (int32_t i = 0; i < size.x; ++i)
        for (int32_t j = 0; j < size.y; ++j) occupiedTiles.push_back({bottomLeft.x + i, bottomLeft.y + j});
}

ConnectorSide OppositeSide(ConnectorSide side) {
    switch (side) {
        case ConnectorSide::Left:
            return ConnectorSide::Right;
        case ConnectorSide::Right:
            return ConnectorSide::Left;
        case ConnectorSide::Up:
            return ConnectorSide::Down;
        case ConnectorSide::Down:
            return ConnectorSide::Up;
    }
    return ConnectorSide::Left;
}

// The step from the open connector's cell to the matching connector's cell on the new piece, given
// the side the new connector is on. A piece that connects on its Left sits one cell further along
// +x.
Vector2Int ConnectorStep(ConnectorSide side) {
    switch (side) {
        case ConnectorSide::Left:
            return {1, 0};
        case ConnectorSide::Right:
            return {-1, 0};
        case ConnectorSide::Up:
            return {0, -1};
        case ConnectorSide::Down:
            return {0, 1};
    }
    return {0, 0};
}

// Returns the index of a random connector with the same colour on the opposite side, or -1. No
// match costs no draw, while a single match still costs one.
int32_t PickMatchingConnector(const std::vector<std::pair<ConnectorSide, ConnectorColor>>& connectors,
                              ConnectorSide side, ConnectorColor color) {
    std::vector<int32_t> matches;
    for (int32_t i = 0; i < static_cast<int32_t>(connectors.size()); ++i) {
        const auto& [type, kind] = connectors[static_cast<size_t>(i)];
        if (kind == color && type == OppositeSide(side)) matches.push_back(i);
    }
    if (matches.empty()) return -1;
    return matches[static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(matches.size())))];
}

// Fisher-Yates shuffle running forwards: position i swaps with a random position from i to the
// end, possibly itself. Four items take three draws, from 4, 3 and 2 positions; zero or one item
// takes none.
void ShuffleForward(size_t count, const std::function<void(size_t, size_t)>& swap) {
    const int32_t n = static_cast<int32_t>(count);
    for (int32_t i = 0; i < n - 1; ++i) swap(static_cast<size_t>(i), static_cast<size_t>(RNG::Next(i, n)));
}

int32_t MapResourcePresetJigsaw::CanConnect(const Connector& other) const {
    return PickMatchingConnector(Connectors, other);
}

void MapResourcePresetJigsaw::ShuffleList(std::vector<MapResourcePresetJigsaw*>& list) {
    ShuffleForward(list);
}

// Places this piece and then grows others from it. The picks are made first, so their draws are
// spent even when the piece limit or a missing family stops the placement.
void MapResourcePresetJigsaw::Initiation(Vector3Int P, const loom::Guid& guid, int32_t pieceCount) {
    const ObjectList picked = PickMapResources();
    JigsawPieceContainer* family = Family();
    if (!family) {
        Log::Error(gameObject()->name() + ": no jigsaw family! Placing nothing...", gameObject()->name());
        return;
    }
    // pieceCount is the depth of the chain leading here, not a total: it is passed by value, so
    // pieces attached to the same parent receive the same number. With a scaled maximum of 5,
    // depths 0 to 3 are placed and depth 4 stops. This check also bounds the recursion.
    if (pieceCount + 1 >= family->scaledMaxPieceCount()) return;
    Placement placement;
    placement.validConnectors = Connectors;
    PlacePicked(picked, P, true);
    Propogation(placement, P, guid, pieceCount + 1);
}

// Makes shuffled passes over the family and attaches each candidate at most once per pass. Another
// pass needs an attachment in the last one, and each attachment removes an open connector, so the
// loop must end. Initiation has already made sure that the family is not null.
void MapResourcePresetJigsaw::Propogation(Placement& placement, Vector3Int P, const loom::Guid& guid,
                                          int32_t pieceCount) {
    JigsawPieceContainer* family = Family();
    for (;;) {
        std::vector<MapResourcePresetJigsaw*> candidates;
        for (const auto& piece : family->mapResourcePresetJigsaws) candidates.push_back(piece.Get());
        ShuffleList(candidates);
        int32_t attached = 0, visited = 0;
        for (MapResourcePresetJigsaw* Q : candidates) {
            // This leaves the whole method and not just the pass, so a family with more pieces
            // than CandidatesPerPass gets a single pass. Null entries count as visited too.
            if (++visited > CandidatesPerPass) return;
            if (placement.validConnectors.empty()) return;
            if (!Q) continue;
            // The loop reads a copy because the live list loses an entry below. Index m fits both
            // lists, since the loop breaks right after the erase.
            const std::vector<Connector> open = placement.validConnectors;
            for (size_t m = 0; m < open.size(); ++m) {
                const Connector& o = open[m];
                const int32_t k = Q->CanConnect(o);
                if (k == -1) continue;
                const Connector& q = Q->Connectors[static_cast<size_t>(k)];
                const Vector2Int step = ConnectorStep(q.type);
                const int32_t dx = step.x, dy = step.y;
                // Lines the new piece up so that the two connectors end on neighbouring cells.
                // With P at (10, 10), an open Right connector at offset (3, 1) and a Left one at
                // (0, 1), B is (10 + 3 - 0 + 1, 10 + 1 - 1 + 0) = (14, 10). The connectors then
                // sit at (13, 11) and (14, 11).
                const Vector3Int B{P.x + o.offset.x - q.offset.x + dx, P.y + o.offset.y - q.offset.y + dy,
                                   SPAWN_Z_POSITION};
                if (!ResourcePlacerUtilities::IsAreaValid(B, Q->Size, &family->ValidTiles) ||
                    placement.IsRectOccupied({B.x, B.y}, Q->Size))
                    continue;
                // The cells and the connector are claimed before the piece is started and stay
                // claimed if Initiation stops at the piece limit. `attached` therefore counts
                // attempts that found room.
                placement.SetRectAsOccupied({B.x, B.y}, Q->Size);
                placement.validConnectors.erase(placement.validConnectors.begin() +
                                                static_cast<std::ptrdiff_t>(m));
                ++attached;
                Q->Initiation(B, guid, pieceCount);
                break;
            }
        }
        if (attached == 0 || placement.validConnectors.empty()) return;
    }
}

}  // namespace Quillmoor::Maps

namespace Quillmoor::Maps {

// Mirrors the object left to right; a second call restores it. The size has to swap with the flip
// because negating x exchanges the two cell axes: position (1, 1.5) is cell (4, 2), and (-1, 1.5)
// is cell (2, 4).
void ResourceCellHelper::FlipMapResource() {
    if (auto* resource = gameObject()->GetComponent<MapResource>()) resource->xFlip = !resource->xFlip;
    loom::Vector3 scale = transform()->localScale();
    scale.x = -scale.x;
    transform()->SetLocalScale(scale);
    std::swap(_size.x, _size.y);
}

// Snaps the direct children of a preset to the grid, and for a cluster their children too. Each
// child is moved before the positions of its own children are read. Nothing deeper is snapped.
void ResourceCellHelper::SetPresetPosition() {
    if (!isPreset) return;
    loom::Transform* root = transform();
    for (int c = 0; c < root->childCount(); ++c) {
        loom::Transform* child = root->GetChild(c);
        child->SetPosition(PosToCell(child->position()));
        if (!isCluster) continue;
        for (int g = 0; g < child->childCount(); ++g) {
            loom::Transform* member = child->GetChild(g);
            member->SetPosition(PosToCell(member->position()));
        }
    }
}

// Rounds along the two isometric axes and converts back, leaving z alone. Position (1.1, 1.4)
// gives u = -1.7, rounded to -2, and v = 3.9, rounded to 4, so the result is (1, 1.5). Rounding x
// and y directly would not land on the cell grid.
loom::Vector3 ResourceCellHelper::PosToCell(loom::Vector3 position) {
    const float u = loom::Mathf::Round(position.x - 2.0f * position.y);
    const float v = loom::Mathf::Round(position.x + 2.0f * position.y);
    return {(u + v) * 0.5f, (v - u) * 0.25f, position.z};
}

void ResourceCellHelper::Reflect(loom::Fields<ResourceCellHelper>& f) {
    f.Add("cellIndications", &ResourceCellHelper::cellIndications)
        .Add("isCluster", &ResourceCellHelper::isCluster)
        .Add("isPreset", &ResourceCellHelper::isPreset)
        .Add("isCentered", &ResourceCellHelper::isCentered)
        .Add("_size", &ResourceCellHelper::_size)
        .Add("offset", &ResourceCellHelper::offset);
}

}  // namespace Quillmoor::Maps
