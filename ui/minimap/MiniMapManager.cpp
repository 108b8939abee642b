/*
 * Drives the minimap camera, uncovers the map's fog around the players and shows or hides the
 * markers on it. Awake subscribes to the events that add markers, toggle the map and change its
 * zoom; Init needs the current map, paints it and then starts the repeating fog pass. A marker
 * sits in the hidden or the uncovered list, and the fog pass moves it from the first to the
 * second. While the map is closed the camera follows the local player; while it is open, input
 * moves it within the limits of the player's area.
 */
#include "ui/minimap/MiniMapManager.h"

#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/CharacterEvents.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/settings/Const.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/MouseCursor.h"
#include "maps/paint/TileSetData.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

using loom::Vector3;
using loom::Vector3Int;
using Maps::IMiniMapObject;
using Maps::MiniMapDisplayType;

namespace {

const char* DisplayTypeName(MiniMapDisplayType type) {
    switch (type) {
        case MiniMapDisplayType::NONE:
            return "NONE";
        case MiniMapDisplayType::VelkStone:
            return "VelkStone";
        case MiniMapDisplayType::OtherResource:
            return "OtherResource";
        case MiniMapDisplayType::Ground:
            return "Ground";
        case MiniMapDisplayType::Entrance:
            return "Entrance";
        case MiniMapDisplayType::Boss:
            return "Boss";
    }
    // Reached by a value outside the enum, so that the log line still has a text.
    return "?";
}

// Null without a player manager or before there is a local player, so callers have to check.
Agents::Agent* LocalPlayer() {
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    return players ? players->LocalPlayer.Get() : nullptr;
}

bool Holds(const std::vector<IMiniMapObject*>& list, const IMiniMapObject* obj) {
    return std::find(list.begin(), list.end(), obj) != list.end();
}

}  // namespace

void MiniMapManager::Awake() {
    Maps::IMiniMapManager::Register(this);
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(
            hub->Subscribe<Maps::MiniMapObjectSpawnEvent>([this](Maps::MiniMapObjectSpawnEvent& e) {
                // A marker is kept in one list at most. A repeated spawn event is ignored, even if
                // its Show differs from the first.
                if (!e.MiniMapObject || Holds(_hidedMiniMapObjects, e.MiniMapObject) ||
                    Holds(_unhidedMiniMapObjects, e.MiniMapObject))
                    return;
                (e.Show ? _unhidedMiniMapObjects : _hidedMiniMapObjects).push_back(e.MiniMapObject);
                SetObjectDisplay(*e.MiniMapObject, e.Show);
            }));
        _tokenList.push_back(
            hub->Subscribe<Maps::MiniMapObjectRemoveEvent>([this](Maps::MiniMapObjectRemoveEvent& e) {
                // A hidden marker is just forgotten. One already uncovered also has its cell
                // recoloured, or its mark would stay on the map.
                std::erase(_hidedMiniMapObjects, e.MiniMapObject);
                if (e.MiniMapObject && Holds(_unhidedMiniMapObjects, e.MiniMapObject)) {
                    std::erase(_unhidedMiniMapObjects, e.MiniMapObject);
                    RemoveObjectDisplay(*e.MiniMapObject);
                }
            }));
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayBossCutsceneEvent>(
            [](MessageHubEvents::PlayBossCutsceneEvent& e) {
                // The map is closed first and its toggle locked after that. The same event with
                // Visible false closes it too, but allows the toggle again.
                UIToggleMediator::ToggleOff(EUIToggle::MiniMap);
                UIToggleMediator::SetIsAllowedToToggle(EUIToggle::MiniMap, !e.Visible);
            }));
        _tokenList.push_back(
            hub->Subscribe<ZoomMiniMapEvent>([this](ZoomMiniMapEvent& e) { MinimapCameraZoom(e.IsZoomIn); }));
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>([this] {
            ForceToggleMiniMapOff();
            UIToggleMediator::SetIsAllowedToToggle(EUIToggle::Backpack, false);
        }));
        _tokenList.push_back(hub->Subscribe<OnIsPlayerDeadLocalEvent>([this] { ForceToggleMiniMapOff(); }));
        // The other handlers here go through UIToggleMediator; this answer is what calls
        // ToggleMinimap, opening the map when CanToggleOn is true and closing it otherwise.
        _tokenList.push_back(hub->Subscribe<ResponseUIToggleEvent>([this](ResponseUIToggleEvent& e) {
            if (e.UIToggle == EUIToggle::MiniMap) ToggleMinimap(e.CanToggleOn);
        }));
        _tokenList.push_back(
            hub->Subscribe<Agents::RegisterMiniMapCallback>([](Agents::RegisterMiniMapCallback& e) {
                // The owner is stored beside the callback because unregistering looks for it. One
                // event may add to both lists.
                if (e.OnCameraZoomInOut) OnMiniMapZoomInOut.Get().push_back({e.Owner, e.OnCameraZoomInOut});
                if (e.OnToggleMiniMap) OnToggleMiniMap.Get().push_back({e.Owner, e.OnToggleMiniMap});
            }));
        _tokenList.push_back(
            hub->Subscribe<Agents::UnregisterMiniMapCallback>([](Agents::UnregisterMiniMapCallback& e) {
                // Callbacks are told apart by who handed them over.
                if (!e.Owner) return;
                // The callback in the event only tells which list to clean; everything that owner
                // put into the list goes.
                if (e.OnCameraZoomInOut)
                    std::erase_if(OnMiniMapZoomInOut.Get(),
                                  [&](const ZoomCallback& c) { return c.owner == e.Owner; });
                if (e.OnToggleMiniMap)
                    std::erase_if(OnToggleMiniMap.Get(),
                                  [&](const ToggleCallback& c) { return c.owner == e.Owner; });
            }));
        _tokenList.push_back(hub->Subscribe<EnableMiniMapCameraEvent>([this](EnableMiniMapCameraEvent& e) {
            if (auto* camera = _miniMapCamera.Get()) camera->SetEnabled(e.IsEnabled);
        }));
    }
}

void MiniMapManager::Start() {
    // The target starts at the camera, so the first drag moves on from there and not from a
    // default position.
    if (auto* camera = _miniMapCamera.Get()) _targetPosition = camera->transform()->position();
}

void MiniMapManager::OnDestroy() {
    // The handlers above capture this, so they must be gone before the object is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // These callbacks are not members of this object and would outlive it, so they are emptied by
    // hand.
    OnUpdatePlayerMinimapEdgeIcons.Get() = nullptr;
    OnMiniMapZoomInOut.Get().clear();
    OnToggleMiniMap.Get().clear();
    Maps::IMiniMapManager::Unregister(this);
}

loom::Routine MiniMapManager::Init() {
    _map = Maps::Models::GameContext::CurrentMap();
    if (!_map || !_baseTilemap || !_grid || !_miniMapCamera) {
        loom::Log::Error(
            "MiniMapManager.Init(): no current map, or the minimap's tilemap, grid or camera is missing");
        // Leaving here also means that the fog pass never starts and the zoom values are not taken
        // from the camera.
        co_return;
    }
    loom::Log::Info("MiniMap width:" + std::to_string(_map->MainArea().Width()) +
                    " height:" + std::to_string(_map->MainArea().Depth()) + " Created");
    // The map's tiles start fully transparent; the fog uncovers them. The
    // tutorial map shows whole.
    if (!Maps::Models::GameContext::IsTutorialMap()) {
        auto* data = _baseTilemap->GetComponent<Maps::TileMapData>();
        if (data && data->tileSetData) {
            for (const Maps::TileSet& set : data->tileSetData->tileSets) {
                // Tile sets are matched to the display records by their tile. A tile set without a
                // record keeps its colour.
                auto found = std::find_if(
                    _miniMapObjectData.begin(), _miniMapObjectData.end(),
                    [&](const MiniMapObjectData& r) { return r.Tile && r.Tile == set.tileBase; });
                if (found == _miniMapObjectData.end()) continue;
                auto* rule = dynamic_cast<Maps::BetterRandomRuleTile*>(set.tileBase.get());
                if (!rule) continue;
                // The record itself is changed, so later reads of its colour start transparent
                // too.
                found->DisplayColor.a = 0.0f;
                rule->SetColor({found->DisplayColor});
            }
        }
    }
    if (Maps::ATilePainter* painter = _tilePainter.Get()) {
        loom::Routine paint = painter->Paint(*_map, *_grid);
        // Painting has to finish first: InitBoundary reads the bounds of the tilemap, and
        // InitAllObjectPosition puts marker tiles into cells the painter may have filled.
        co_await paint;
    }
    InitBoundary();
    InitAllObjectPosition();
    // The camera's size at this point becomes the zoom that ToggleMinimap returns to.
    _targetZoom = _orginalZoom = _miniMapCamera->orthographicSize();
    StartCoroutine(CheckFOG(), "CheckFOG");
}

loom::Routine MiniMapManager::CheckFOG() {
    const loom::WaitForSecondsRealtime interval(checkFOWInterval);
    while (true) {
        // The first pass comes before the first wait, so the players' surroundings show without a
        // delay. The loop has no exit of its own.
        ClearFOW();
        co_await interval;
    }
}

// Turns four cell corners into world limits. The first corner replaces the old limits, which would
// otherwise stay in the comparison. Taking the smallest and largest of all four keeps the limits
// in order even if the grid is turned or mirrored. With unit cells at the origin, corners up to 30
// by 20 give x from 0 to 30 and y from 0 to 20.
void MiniMapManager::SetLimits(const Vector3Int (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        const Vector3 w = _baseTilemap->CellToWorld(corners[i]);
        minX = i == 0 ? w.x : std::min(minX, w.x);
        maxX = i == 0 ? w.x : std::max(maxX, w.x);
        minY = i == 0 ? w.y : std::min(minY, w.y);
        maxY = i == 0 ? w.y : std::max(maxY, w.y);
    }
}

void MiniMapManager::InitBoundary() {
    if (!_baseTilemap) return;
    const loom::BoundsInt bounds = _baseTilemap->cellBounds();
    // The far edge is the start plus the size: bounds from 2 with a size of 30 end at 32. The near
    // corner is cell 0, not the start of the bounds.
    const int32_t mx = bounds.position.x + bounds.size.x;
    const int32_t my = bounds.position.y + bounds.size.y;
    // The zoom limit grows with the longer side and is at least 10, so a small map can still be
    // zoomed out.
    _zoomMax = std::max(_zoomFactor * static_cast<float>(std::max(mx, my)), 10.0f);
    SetLimits({Vector3Int(0, 0, 0), Vector3Int(0, my, 0), Vector3Int(mx, 0, 0), Vector3Int(mx, my, 0)});
}

// Markers that spawned before the map was ready get their tile and transparent colour now, on top
// of the painted cells.
void MiniMapManager::InitAllObjectPosition() {
    for (IMiniMapObject* obj : _hidedMiniMapObjects) SetObjectDisplay(*obj, false);
}

// Reduces the players to positions plus a flag for the one with input authority, so the overload
// below works without agents.
void MiniMapManager::ClearFOW() {
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    if (!players) return;
    std::vector<FogViewer> viewers;
    for (Agents::Agent* agent : players->GetPlayers())
        if (agent) viewers.push_back({agent->transform()->position(), agent->HasInputAuthority()});
    ClearFOW(viewers);
}

void MiniMapManager::ClearFOW(const std::vector<FogViewer>& viewers) {
    if (!_baseTilemap) return;
    constexpr int32_t range = visionRangeHalf;
    constexpr float rangeSquared = static_cast<float>(range * range);
    for (const FogViewer& viewer : viewers) {
        const Vector3 p = viewer.position;
        // The height is dropped so that the cell is looked up on the map's plane.
        const Vector3Int c = _baseTilemap->WorldToCell(Vector3(p.x, p.y, 0.0f));
        // This runs with every fog pass, so the camera limits follow the local player from area to
        // area.
        if (viewer.isLocal) UpdateLocalPlayerCameraBoundary(c);
        for (int32_t dy = -range; dy <= range; ++dy) {
            // Rows get shorter away from the centre, which makes a diamond: the centre row spans
            // the full range both ways, and the top and bottom rows are a single cell.
            const int32_t reach = range - std::abs(dy);
            for (int32_t dx = -reach; dx <= reach; ++dx) {
                const Vector3Int cell(c.x + dx, c.y + dy, 0);
                loom::Color colour = _baseTilemap->GetColor(cell);
                // Brightness falls with the squared distance. With a range of 10, the viewer's
                // cell gets 1 and a cell 3 across and 4 up gets 1 - 25/100 = 0.75; the diamond's
                // tips get 0.
                const float alpha = 1.0f - static_cast<float>(dx * dx + dy * dy) / rangeSquared;
                // The alpha can only rise, so places seen before stay uncovered when the player
                // leaves and the brightest view of a cell wins. Cells without a tile are passed
                // over.
                if (alpha <= colour.a || !_baseTilemap->HasTile(cell)) continue;
                colour.a = alpha;
                _baseTilemap->SetColor(cell, colour);
            }
        }
        // Collected first and moved afterwards, because erasing from the hidden list during the
        // loop would invalidate its iterator.
        std::vector<IMiniMapObject*> uncovered;
        for (IMiniMapObject* obj : _hidedMiniMapObjects) {
            loom::render::SpriteRenderer* renderer = obj->DisplayRenderer();
            // A marker whose renderer is already on needs no uncovering and stays in its list.
            if (renderer && renderer->enabled()) continue;
            const Vector3 m = obj->Position();
            // Markers are measured in world units from the viewer's exact position, so their reach
            // is a circle and not the diamond of cells above.
            const float d2 = (m.x - p.x) * (m.x - p.x) + (m.y - p.y) * (m.y - p.y);
            if (d2 < rangeSquared) {
                obj->Show(true);
                uncovered.push_back(obj);
            }
        }
        for (IMiniMapObject* obj : uncovered) {
            std::erase(_hidedMiniMapObjects, obj);
            _unhidedMiniMapObjects.push_back(obj);
        }
    }
}

void MiniMapManager::UpdateLocalPlayerCameraBoundary(Vector3Int c) {
    if (!_map || !_baseTilemap) return;
    loom::Vector2Int o(0, 0);
    int32_t w = 0, d = 0;
    // An area holds the cells from its origin on, its first row and column
    // included.
    for (const auto& [id, area] : _map->MapAreasData()) {
        if (area->Position.x <= c.x && area->Position.y <= c.y) {
            // A later match replaces an earlier one, so the iteration order of the areas decides
            // where several match.
            o = area->Position;
            w = area->Width();
            d = area->Depth();
        }
    }
    // SetLimits overwrites minX, so the old value is kept to notice a change of area.
    const float oldMinX = minX;
    SetLimits({Vector3Int(o.x, o.y, 0), Vector3Int(o.x, o.y + d, 0), Vector3Int(o.x + w, o.y, 0),
               Vector3Int(o.x + w, o.y + d, 0)});
    _zoomMax = std::max(_zoomFactor * static_cast<float>(std::max(w, d)), 10.0f);
    // Without this check each fog pass would pull the camera back to the centre and undo the
    // player's dragging.
    if (minX != oldMinX) {
        _targetPosition.x = (minX + maxX) / 2.0f;
        _targetPosition.y = (minY + maxY) / 2.0f;
        if (auto* camera = _miniMapCamera.Get()) {
            loom::Transform* t = camera->transform();
            // The camera keeps its own z, since only its place above the map changes.
            t->SetPosition(Vector3(_targetPosition.x, _targetPosition.y, t->position().z));
        }
    }
}

float MiniMapManager::_moveSpeed() const {
    return Settings::Const::IsMobile ? _mobileMoveSpeed : _pcMoveSpeed;
}

// The sensitivity rises with the visible size, so a wide view is dragged faster than a close one.
// With limits 1 and 5, a zoom span of 20 and a size of 10 it is 1 + 10 * 4 / 20 = 3. A span of
// zero would divide by zero and gives the lower limit instead.
float MiniMapManager::_currentMoveSensitivity() const {
    const float lo = Settings::Const::IsMobile ? _mobileMoveSensitivityMin : _pcMoveSensitivityMin;
    const float hi = Settings::Const::IsMobile ? _mobileMoveSensitivityMax : _pcMoveSensitivityMax;
    const float size = _miniMapCamera ? _miniMapCamera->orthographicSize() : 0.0f;
    const float span = _zoomMax - _zoomMin;
    return span == 0.0f ? lo : lo + size * (hi - lo) / span;
}

void MiniMapManager::CameraZooming(float z) {
    auto* camera = _miniMapCamera.Get();
    if (!camera) return;
    const float dt = loom::Time::deltaTime();
    // Input changes the target and not the camera. A positive z makes the target size smaller,
    // which brings the map closer.
    _targetZoom -= _zoomSensitivity * z * dt;
    _targetZoom = std::max(_targetZoom, _isOpened ? _zoomMin : _largeMinimapZoomMin);
    // The upper limit is applied last, so it wins if the two limits ever cross.
    _targetZoom = std::min(_targetZoom, _zoomMax);
    // The camera approaches the target by at most the zoom speed times the frame time, so a jump
    // of the target shows as a glide.
    camera->SetOrthographicSize(
        loom::Mathf::MoveTowards(camera->orthographicSize(), _targetZoom, _zoomSpeed * dt));
}

void MiniMapManager::CameraMoving(loom::Vector2 m) {
    auto* camera = _miniMapCamera.Get();
    if (!camera) return;
    const float dt = loom::Time::deltaTime();
    const float s = _currentMoveSensitivity();
    // The picture follows the finger: the target moves against the input.
    _targetPosition.x = loom::Mathf::Clamp(_targetPosition.x - m.x * s * dt, minX, maxX);
    // The target is clamped, not the camera, so a long drag cannot pile up distance beyond the
    // edge that would have to be dragged back.
    _targetPosition.y = loom::Mathf::Clamp(_targetPosition.y - m.y * s * dt, minY, maxY);
    loom::Transform* t = camera->transform();
    // The target got its z from the camera, so this step keeps the height.
    t->SetPosition(Vector3::MoveTowards(t->position(), _targetPosition, _moveSpeed() * dt));
}

void MiniMapManager::Update() {
    if (!Agents::PlayerManager::Instance()) return;
    auto* camera = _miniMapCamera.Get();
    if (!camera) return;
    // The closed map locks onto the player every frame and reads no input, so dragging and smooth
    // zooming need the open map.
    if (!_isOpened) {
        if (Agents::Agent* local = LocalPlayer()) {
            const Vector3 p = local->transform()->position();
            loom::Transform* t = camera->transform();
            t->SetPosition(Vector3(p.x, p.y, t->position().z));
        }
        return;
    }
    if (const Agents::PlayerInputAction* input = _inputAction.Get()) {
        const Agents::PlayerInputState& state = input->State();
        // Called without a check for input, because the camera may still be gliding to its target
        // after the input has ended.
        CameraZooming(state.MapZoom.y);
        // The camera moves only while the button is held; on release it stops, even short of its
        // target.
        if (state.IsMapMoveTogglePressed) CameraMoving(state.MapMove);
    }
}

void MiniMapManager::LateUpdate() {
    // Update has moved the camera by now, so the icons at the edge are placed against this frame's
    // position.
    if (const auto& edgeIcons = OnUpdatePlayerMinimapEdgeIcons.Get()) edgeIcons();
}

void MiniMapManager::ToggleMinimap(bool on) {
    _isOpened = on;
    // A callback may register or unregister others while it runs, so the loop goes over a copy of
    // the list.
    for (const ToggleCallback& c : std::vector<ToggleCallback>(OnToggleMiniMap.Get())) c.callback(on);
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(MiniMapToggleEvent{on});
    if (auto* camera = _miniMapCamera.Get()) {
        loom::Transform* t = camera->transform();
        if (Agents::Agent* local = LocalPlayer()) {
            const Vector3 p = local->transform()->position();
            t->SetPosition(Vector3(p.x, p.y, t->position().z));
        }
        // The target is reset along with the camera, or the next drag would head for the place
        // left at the last closing.
        _targetPosition = t->position();
        camera->SetOrthographicSize(_orginalZoom);
    }
    _currentMinimapCameraZoomZIndex = 0;
    // Without this, CameraZooming would pull the camera from the original size back to the earlier
    // target.
    _targetZoom = _orginalZoom;
    if (on) {
        MouseCursor::ToHand();
    } else {
        MouseCursor::ToCrosshair();
    }
}

void MiniMapManager::ForceToggleMiniMapOff() {
    UIToggleMediator::ToggleOff(EUIToggle::MiniMap);
}

// Steps through a list of fixed sizes: zooming in lowers the index down to 0, zooming out raises
// it up to the last entry. With sizes 5, 8 and 12 and index 0, zooming out sets 8.
void MiniMapManager::MinimapCameraZoom(bool isZoomIn) {
    auto* camera = _miniMapCamera.Get();
    if (!camera || _minimapZoomSizes.empty()) return;
    const float before = camera->orthographicSize();
    const int32_t last = static_cast<int32_t>(_minimapZoomSizes.size()) - 1;
    if (isZoomIn) {
        _currentMinimapCameraZoomZIndex = std::max(_currentMinimapCameraZoomZIndex - 1, 0);
    } else if (_currentMinimapCameraZoomZIndex < last) {
        ++_currentMinimapCameraZoomZIndex;
    }
    _currentMinimapCameraZoomZIndex = std::min(_currentMinimapCameraZoomZIndex, last);
    camera->SetOrthographicSize(_minimapZoomSizes[static_cast<size_t>(_currentMinimapCameraZoomZIndex)]);
    // Listeners get the difference in size, negative when the camera came closer. At the end of
    // the list they are still called, with a change of 0 if the camera already had that size.
    const float change = camera->orthographicSize() - before;
    for (const ZoomCallback& c : std::vector<ZoomCallback>(OnMiniMapZoomInOut.Get())) c.callback(change);
}

// The pointer leads into the record vector, so it must not be kept across a change of that vector.
// It is null for a type without a record.
MiniMapObjectData* MiniMapManager::RecordOf(MiniMapDisplayType type) {
    auto found = std::find_if(_miniMapObjectData.begin(), _miniMapObjectData.end(),
                              [&](const MiniMapObjectData& r) { return r.DisplayType == type; });
    return found == _miniMapObjectData.end() ? nullptr : &*found;
}

// A marker is drawn in one of two ways: a record with an icon uses the marker's own sprite
// renderer, and one without colours a cell of the tilemap. The marker's own Show comes first and
// happens even when its type has no record.
void MiniMapManager::SetObjectDisplay(IMiniMapObject& obj, bool show) {
    obj.Show(show);
    const MiniMapObjectData* r = RecordOf(obj.DisplayType());
    if (!r) return;
    if (!r->Icon) {
        if (!_baseTilemap || !_grid) return;
        // Only this marker's cell is hidden: the record serves every marker
        // of its type, and those already uncovered stay visible.
        loom::Color colour = r->DisplayColor;
        if (!show) colour.a = 0.0f;
        const Vector3Int cell = _grid->WorldToCell(obj.Position());
        // The tile goes in before the colour, so the colour applies to the tile just set.
        if (r->Tile) _baseTilemap->SetTile(cell, r->Tile);
        _baseTilemap->SetColor(cell, colour);
    } else if (loom::render::SpriteRenderer* renderer = obj.DisplayRenderer()) {
        // A sprite the marker already has is kept; the record's icon only fills an empty renderer.
        if (!renderer->sprite()) renderer->SetSprite(r->Icon);
    }
}

void MiniMapManager::RemoveObjectDisplay(IMiniMapObject& obj) {
    const MiniMapObjectData* r = RecordOf(obj.DisplayType());
    if (!r) {
        loom::Log::Error(std::string("cannot find MiniMapObjectData: ") + DisplayTypeName(obj.DisplayType()));
        return;
    }
    // An icon marker left nothing in the tilemap, so there is no cell to restore.
    if (r->Icon || !_baseTilemap || !_grid) return;
    const MiniMapObjectData* ground = RecordOf(MiniMapDisplayType::Ground);
    // The tile stays in its cell and only takes the ground's colour, or white when there is no
    // ground record.
    _baseTilemap->SetColor(_grid->WorldToCell(obj.Position()),
                           ground ? ground->DisplayColor : loom::Color::white());
}

}  // namespace Quillmoor
