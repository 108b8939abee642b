#pragma once
// The minimap: a top-down picture of the mission map on a tilemap of its own,
// filmed by an orthographic camera that the HUD shows in a small frame and a
// full-screen view. During the map build it paints the map once, every tile
// transparent, then every second of real time uncovers the cells around every
// player (the fog is shared: each peer uncovers all players' surroundings)
// and shows hidden markers near them. Closed, the camera follows the local
// player; open, it zooms and pans by input. Nothing here is networked.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "maps/minimap/IMiniMapManager.h"
#include "maps/minimap/MiniMapObject.h"
#include "maps/model/Map.h"
#include "maps/paint/TilePainter.h"
#include "maps/tiles/RuleTiles.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor::Agents {
class PlayerInputAction;
}

namespace Quillmoor {

struct MiniMapToggleEvent {
    QM_EVENT(MiniMapToggleEvent);
    bool IsMiniMapOpened = false;
};
// The HUD player panel's zoom buttons.
struct ZoomMiniMapEvent {
    QM_EVENT(ZoomMiniMapEvent);
    bool IsZoomIn = false;
};

// How one kind of marker is drawn: by its own sprite when the record has an
// icon, otherwise as a coloured cell of the minimap tilemap. Records are
// shared by every marker of their type.
struct MiniMapObjectData {
    Maps::MiniMapDisplayType DisplayType = Maps::MiniMapDisplayType::NONE;
    std::string DisplayName;
    loom::Color DisplayColor = loom::Color::white();
    bool IsDisplayInTile = false;
    std::shared_ptr<Maps::BetterRandomRuleTile> Tile;
    std::shared_ptr<loom::render::Sprite> Icon;
};

// One player the fog pass uncovers around.
struct FogViewer {
    loom::Vector3 position;
    bool isLocal = false;
};

class MiniMapManager : public loom::Component, public Maps::IMiniMapManager {
public:
    LOOM_COMPONENT(MiniMapManager)

    static constexpr uint8_t visionRangeHalf = 8;
    static constexpr float checkFOWInterval = 1.0f;

    // Run after the frame update, once a frame.
    static inline loom::DeviceValue<std::function<void()>> OnUpdatePlayerMinimapEdgeIcons;
    // The callbacks of the player agents' minimap components, by owner.
    struct ZoomCallback {
        const void* owner = nullptr;
        std::function<void(float)> callback;
    };
    struct ToggleCallback {
        const void* owner = nullptr;
        std::function<void(bool)> callback;
    };
    static inline loom::DeviceValue<std::vector<ZoomCallback>> OnMiniMapZoomInOut;
    static inline loom::DeviceValue<std::vector<ToggleCallback>> OnToggleMiniMap;

    loom::Routine Init() override;

    void ToggleMinimap(bool isToggleOn);
    void ForceToggleMiniMapOff();
    void MinimapCameraZoom(bool isZoomIn);
    void SetObjectDisplay(Maps::IMiniMapObject& obj, bool show);
    void RemoveObjectDisplay(Maps::IMiniMapObject& obj);
    void InitBoundary();
    void InitAllObjectPosition();
    // One pass over the player manager's agents (nothing without one).
    void ClearFOW();
    // One pass around the given players.
    void ClearFOW(const std::vector<FogViewer>& viewers);
    void UpdateLocalPlayerCameraBoundary(loom::Vector3Int coord);
    void CameraZooming(float inputZoom);
    void CameraMoving(loom::Vector2 inputMove);

    // Scene data.
    loom::Handle<Agents::PlayerInputAction> _inputAction;
    loom::Handle<loom::render::Camera> _miniMapCamera;
    loom::Handle<Maps::ATilePainter> _tilePainter;
    loom::Handle<loom::tilemap::Grid> _grid;
    loom::Handle<loom::tilemap::Tilemap> _baseTilemap;
    float _zoomSpeed = 50.0f;
    float _zoomSensitivity = 1.0f;
    float _zoomMin = 3.0f;
    float _largeMinimapZoomMin = 5.0f;
    std::vector<float> _minimapZoomSizes{6.0f, 9.0f, 12.0f};
    float _zoomFactor = 0.25f;
    float _pcMoveSensitivityMin = 2.0f, _pcMoveSensitivityMax = 4.0f, _pcMoveSpeed = 100.0f;
    float _mobileMoveSensitivityMin = 0.4f, _mobileMoveSensitivityMax = 0.8f, _mobileMoveSpeed = 80.0f;
    std::vector<MiniMapObjectData> _miniMapObjectData;

    // State, readable for the HUD and tests.
    float _zoomMax = 10.0f;
    float _targetZoom = 0.0f;
    float _orginalZoom = 0.0f;
    loom::Vector3 _targetPosition;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    int32_t _currentMinimapCameraZoomZIndex = 0;
    bool _isOpened = false;
    Maps::Map* _map = nullptr;
    std::vector<Maps::IMiniMapObject*> _hidedMiniMapObjects, _unhidedMiniMapObjects;

    float _currentMoveSensitivity() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    loom::Routine CheckFOG();
    MiniMapObjectData* RecordOf(Maps::MiniMapDisplayType type);
    void SetLimits(const loom::Vector3Int (&corners)[4]);
    float _moveSpeed() const;
    TokenList _tokenList;
};

}  // namespace Quillmoor
