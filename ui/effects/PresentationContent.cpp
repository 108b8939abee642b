/*
 * Supplies the built-in presentation content and assembles it in code: emotes, minimap records,
 * component registrations, the extra objects on each player, and the cameras and effect objects of
 * a scene. Small tables feed the builders, so an emote's animator state and its asset come from
 * the same row. The mission builder places the gameplay camera itself, and both agree on the
 * minimap's layer through one lookup. The player part works through an extension hook that runs
 * for a player's root object and agent.
 */
#include "ui/effects/PresentationContent.h"

#include <string>

#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "maps/minimap/MiniMapObject.h"
#include "maps/minimap/MiniMapTilePainter.h"
#include "maps/paint/TileSetData.h"
#include "maps/tiles/RuleTiles.h"
#include "platform/animation/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/VirtualCamera.h"
#include "platform/render/widgets/Button.h"
#include "platform/render/widgets/Text.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tilemap.h"
#include "ui/camera/CameraFollow.h"
#include "ui/camera/VirtualCamera.h"
#include "ui/effects/AnimationParameters.h"
#include "ui/effects/DesignerComponents.h"
#include "ui/effects/PlayerHUDText.h"
#include "ui/effects/PostProcessing.h"
#include "ui/effects/SceneComponents.h"
#include "ui/markers/MissionSelection.h"
#include "ui/projectiles/ProjectileVisuals.h"

namespace Quillmoor {

namespace {

// The id serves twice: as the name of the animator state and clip, and as the emote asset's id.
// Reading both from one row keeps them matched.
struct ShippedEmote {
    const char* id;
    const char* displayName;
};
// The default first; the wheel shows the rest in this order.
constexpr ShippedEmote kEmotes[] = {
    {PlayerEmoteController::kShocked, "Shocked"},
    {"sticker-wave", "Wave"},
    {"sticker-heart", "Heart"},
    {"sticker-laugh", "Laugh"},
    {"sticker-cry", "Cry"},
    {"sticker-angry", "Angry"},
};
// Each sticker clip runs one second at twelve frames a second.
constexpr float kEmoteClipLength = 1.0f;

// The rect covers the whole 16 by 16 texture, so the two sizes have to change together.
std::shared_ptr<loom::render::Sprite> PlaceholderSprite(const std::string& name) {
    return loom::render::Sprite::Create(loom::render::Texture2D::Create(name, 16, 16),
                                        loom::Rect(0, 0, 16, 16), {0.5f, 0.5f}, 16, name);
}

// One animator controller for every player: a state per sticker clip.
std::shared_ptr<loom::animation::AnimatorController> EmoteAnimatorController() {
    // Built on the first call and shared from then on, so a change made to it through one player's
    // animator reaches the others.
    static const std::shared_ptr<loom::animation::AnimatorController> controller = [] {
        auto c = std::make_shared<loom::animation::AnimatorController>("Emotes");
        // Idle has no clip and is added before the stickers, which gives the animator a state that
        // shows no emote.
        c->AddState("Idle");
        for (const ShippedEmote& e : kEmotes) {
            loom::animation::AnimationClip clip;
            clip.name = e.id;
            clip.length = kEmoteClipLength;
            c->AddState(e.id, c->AddClip(clip));
        }
        return c;
    }();
    return controller;
}

// The single rule sets no neighbour condition here, and its random output has one sprite to choose
// from, so the picture is the same wherever the rule applies. The collider type is None because
// the tile is only a picture on the minimap.
std::shared_ptr<Maps::BetterRandomRuleTile> MiniMapGroundTile() {
    auto tile = std::make_shared<Maps::BetterRandomRuleTile>("MiniMapGround");
    loom::tilemap::RuleTile::Rule any;
    any.output = loom::tilemap::RuleTile::OutputSprite::Random;
    any.sprites = {PlaceholderSprite("MiniMapGround")};
    any.colliderType = loom::tilemap::ColliderType::None;
    tile->rules = {any};
    return tile;
}

// Expands to one check and registration per tag, in argument order. A name already in the registry
// is left alone, so repeating a call with the same types adds nothing.
void RegisterOnce(loom::ComponentRegistry& registry, auto... types) {
    (
        [&] {
            using T = typename decltype(types)::type;
            if (!registry.Has(T::StaticTypeName())) registry.Register<T>();
        }(),
        ...);
}

// An empty tag that carries a component type as a function argument, so RegisterOnce can read the
// type without constructing the component.
template <class T>
struct Type {
    using type = T;
};

}  // namespace

// Makes new assets on each call, in table order. InstallPlayerPresentation relies on that order:
// the first is the default and the rest fill the list.
std::vector<std::shared_ptr<EmoteSO>> ShippedEmotes() {
    std::vector<std::shared_ptr<EmoteSO>> emotes;
    for (const ShippedEmote& e : kEmotes) {
        auto emote = std::make_shared<EmoteSO>();
        emote->_emoteID = e.id;
        emote->_displayName = e.displayName;
        emotes.push_back(std::move(emote));
    }
    return emotes;
}

// Only the Ground record has a tile, and only Entrance and Boss have a sprite.
// PlaceMissionPresentationObjects builds tile sets from records with a tile, so one of these five
// yields an entry. The ground tile is created anew on each call.
std::vector<MiniMapObjectData> ShippedMiniMapObjectData() {
    using Maps::MiniMapDisplayType;
    return {
        {MiniMapDisplayType::VelkStone, "VelkStone", loom::Color(0.35f, 0.85f, 1.0f, 1.0f), true, nullptr,
         nullptr},
        {MiniMapDisplayType::OtherResource, "OtherResource", loom::Color(0.75f, 0.55f, 0.3f, 1.0f), true,
         nullptr, nullptr},
        {MiniMapDisplayType::Ground, "Ground", loom::Color(0.3f, 0.55f, 0.35f, 1.0f), true,
         MiniMapGroundTile(), nullptr},
        {MiniMapDisplayType::Entrance, "Entrance", loom::Color::white(), false, nullptr,
         PlaceholderSprite("MiniMapEntrance")},
        {MiniMapDisplayType::Boss, "Boss", loom::Color(1.0f, 0.3f, 0.3f, 1.0f), false, nullptr,
         PlaceholderSprite("MiniMapBoss")},
    };
}

// A component added to the list needs a type name that is not taken yet, because RegisterOnce
// skips a name it finds and the new type would stay unregistered.
void RegisterPresentationComponents() {
    RegisterOnce(
        loom::ComponentRegistry::Instance(), Type<MiniMapManager>{}, Type<Maps::MiniMapTilePainter>{},
        Type<Maps::MiniMapObject>{}, Type<Maps::MiniMapNPC>{}, Type<Maps::MiniMapResource>{},
        Type<Maps::MiniMapStation>{}, Type<VirtualCamera>{}, Type<Shake>{}, Type<PlayerEmoteController>{},
        Type<PlayerHUDText>{}, Type<ExtractionPortalIndicator>{}, Type<UIGroupDisplay>{},
        Type<ScreenFeedbackPlayer>{}, Type<PostProcessingManager>{}, Type<UFORuinsCavePostProcessing>{},
        Type<ParticleSystemReturnToPool>{}, Type<ParticleSystemReturnPool>{},
        Type<ParticleSystemFollowTarget>{}, Type<NetworkECdestroyMe>{}, Type<Spawner>{},
        Type<SetParticleSortingLayer>{}, Type<CustomAxisSortCamera>{}, Type<HideTilemapColliderOnPlay>{},
        Type<ToggleHeightLevel>{}, Type<MonoInstance>{}, Type<MissionSelectionComponent>{},
        Type<MissionSelectionPlanet>{}, Type<MissionSelectionData>{});
    Cameras::RegisterCameraFollowComponents();
    RegisterProjectileVisualComponents();
    RegisterAnimationParameterComponents();
    RegisterDesignerComponents();
    // Map profiles name their post-processing script by this template.
    auto& templates = loom::TemplateRegistry::Instance();
    // The name is checked first, so a second call keeps the template that is already registered.
    if (!templates.Has(UFORuinsCavePostProcessingTemplate))
        templates.Register(std::string(UFORuinsCavePostProcessingTemplate),
                           [](loom::GameObject& root) { root.AddComponent<UFORuinsCavePostProcessing>(); });
}

// Wraps the current extension instead of replacing it. Call it once: a second call would chain the
// function to itself and give each player two sets of emote and status objects.
void InstallPlayerPresentation() {
    // The old extension is copied before the assignment below, and the lambda keeps that copy.
    // Reading the global inside the lambda would make it call itself.
    auto previous = Agents::PlayerPresentationExtension;
    Agents::PlayerPresentationExtension = [previous](loom::GameObject& root, Agents::PlayerAgent& agent) {
        if (previous) previous(root, agent);
        // The sticker above the cat, hidden until an emote plays.
        auto* emoteObject = loom::GameObject::Create("Emote", &root);
        emoteObject->transform()->SetLocalPosition({0.0f, 1.2f, 0.0f});
        auto* animator = emoteObject->AddComponent<loom::animation::Animator>();
        // Only the controller is shared; each player has an animator of its own.
        animator->SetRuntimeAnimatorController(EmoteAnimatorController());
        auto* sticker = loom::GameObject::Create("Sticker", emoteObject);
        sticker->AddComponent<loom::render::SpriteRenderer>();
        auto* emotes = root.AddComponent<PlayerEmoteController>();
        emotes->_emoteAnimator = animator;
        emotes->_emoteSprite = sticker;
        std::vector<std::shared_ptr<EmoteSO>> shipped = ShippedEmotes();
        // front() and begin() + 1 need at least one shipped emote. With the six in the table,
        // Shocked becomes the default and the other five go into the list.
        emotes->_defaultEmote = shipped.front();
        emotes->_emoteList.assign(shipped.begin() + 1, shipped.end());
        emotes->_holdDuration = ShippedEmoteHoldDuration;
        // The agent takes ownership of the behaviour, which drives the controller component on the
        // same player's root.
        agent.AddLocalBehavior(std::make_unique<Emote>(emotes));
        // Status texts stack above the sticker; each copies the template text.
        auto* layout = loom::GameObject::Create("HUDTextLayout", &root);
        layout->transform()->SetLocalPosition({0.0f, 1.8f, 0.0f});
        auto* text = loom::GameObject::Create("HUDText", layout);
        text->AddComponent<loom::render::Text>();
        // The template itself must stay hidden; PlayerHUDText activates each copy it makes. The
        // layout needs no such call here, because PlayerHUDText hides it on spawning.
        text->SetActive(false);
        auto* hud = root.AddComponent<PlayerHUDText>();
        hud->_hudTextLayout = layout;
        hud->_hudText = text;
        // Each player gets its own status asset, so the depleted flag and the served text are not
        // shared between players.
        hud->_statusHudList = {std::make_shared<EnergyStatusHUD>()};
    };
}

// Builds the camera, the rig that moves it and the shake players under one root, then links them
// by pointer. Call it once per scene; PlaceMissionPresentationObjects already does so for a
// mission.
void PlaceGameplayCamera(loom::Scene& scene, loom::Color background, float orthographicSize) {
    // The gameplay camera: the rig follows the local player, the game's
    // camera looks and zooms through it.
    loom::BuildObjectTree(*loom::GameObject::Create("GameplayCamera", &scene), [background, orthographicSize](
                                                                                   loom::GameObject& root) {
        auto* cameraObject = loom::GameObject::Create("MainCamera", &root);
        cameraObject->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
        auto* camera = cameraObject->AddComponent<loom::render::Camera>();
        camera->SetOrthographicSize(orthographicSize);
        camera->backgroundColor = background;
        // Takes the minimap's objects out of the main view. Layer 30 clears bit 30 of the mask and
        // leaves the others. A negative layer means there is none, and shifting by it would be
        // undefined.
        if (const int layer = MiniMapLayer(); layer >= 0) camera->cullingMask &= ~(1u << layer);
        auto* rig = loom::GameObject::Create("FollowRig", &root)->AddComponent<loom::render::VirtualCamera>();
        rig->camera = camera;
        // The rig starts with the same size as the camera, so the two agree before any zoom.
        rig->lens.orthographicSize = orthographicSize;
        rig->damping = 0.1f;
        root.AddComponent<VirtualCamera>()->_virtualCamera = rig;
        cameraObject->AddComponent<Cameras::CameraLetterbox>();
        // What the rig follows and the two shake players (hits, surroundings).
        auto* follow =
            loom::GameObject::Create("CameraFollow", &root)->AddComponent<Cameras::BasicCameraFollow>();
        auto* impact =
            loom::GameObject::Create("ImpactShake", &root)->AddComponent<Cameras::CameraFeedbackPlayer>();
        impact->impulse.duration = 0.3f;
        auto* environmental = loom::GameObject::Create("EnvironmentalShake", &root)
                                  ->AddComponent<Cameras::CameraFeedbackPlayer>();
        environmental->impulse.duration = 1.0f;
        // The follow component reaches the shakes through these two references. Hits use the
        // 0.3-second player and the surroundings the 1-second one.
        follow->impactCameraShakePlayer = impact;
        follow->environmentalCameraShakePlayer = environmental;
    });
}

// A fixed camera with no follow rig, letterbox or shake, and with its culling mask left as
// created.
void PlaceSceneCamera(loom::Scene& scene, loom::Color background) {
    auto* cameraObject = loom::GameObject::Create("SceneCamera", &scene);
    cameraObject->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<loom::render::Camera>();
    camera->SetOrthographicSize(8.0f);
    camera->backgroundColor = background;
}

// Looks the layer up by name and, if it is missing, claims slot 30, provided that slot has no
// name. After a successful claim the next call finds it by name. If the slot is taken, the result
// stays negative, and callers must test for that before using it as a layer or a shift.
int MiniMapLayer() {
    constexpr int kFallback = 30;
    int layer = loom::physics::LayerMask::NameToLayer("MiniMap");
    if (layer < 0 && loom::physics::LayerMask::LayerToName(kFallback).empty() &&
        loom::physics::LayerMask::SetLayerName(kFallback, "MiniMap"))
        layer = kFallback;
    return layer;
}

namespace {
// Reaches only children that exist at the time of the call, so it has to run after the tree is
// complete.
void SetLayerOfTree(loom::GameObject& object, int layer) {
    object.SetLayer(layer);
    for (int i = 0; i < object.childCount(); ++i) SetLayerOfTree(*object.GetChild(i), layer);
}
}  // namespace

void PlaceMissionPresentationObjects(loom::Scene& scene) {
    // The minimap: its own grid and fog tilemap, painted by the map build and
    // drawn by its camera into a texture the HUD shows.
    loom::BuildObjectTree(*loom::GameObject::Create("MiniMap", &scene), [](loom::GameObject& root) {
        auto* gridObject = loom::GameObject::Create("MiniMapGrid", &root);
        auto* grid = gridObject->AddComponent<loom::tilemap::Grid>();
        // The tilemap is created under the grid's object, so the grid is its parent.
        auto* fogObject = loom::GameObject::Create("FogOfWar", gridObject);
        auto* fog = fogObject->AddComponent<loom::tilemap::Tilemap>();
        auto* data = fogObject->AddComponent<Maps::TileMapData>();
        data->tileMapDataType = Maps::TileMapDataType::FogOfWar;
        data->tileSetData = std::make_shared<Maps::TileSetData>();
        // One set of records serves both the tile sets and the manager. Asking for the records
        // twice would create two different ground tiles.
        std::vector<MiniMapObjectData> records = ShippedMiniMapObjectData();
        for (const MiniMapObjectData& record : records) {
            if (!record.Tile) continue;
            // Any tile of any map shows as the record's ground.
            Maps::TileSet set;
            set.mapId = {-2, 0};
            set.tileType = Maps::TileType::ALL;
            set.tileBase = record.Tile;
            data->tileSetData->tileSets.push_back(set);
        }
        auto* cameraObject = loom::GameObject::Create("MiniMapCamera", &root);
        cameraObject->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
        auto* camera = cameraObject->AddComponent<loom::render::Camera>();
        camera->SetOrthographicSize(6.0f);
        // With a target texture this camera draws into the texture instead of onto the screen.
        camera->SetTargetTexture(std::make_shared<loom::render::RenderTexture>(512, 512, "MiniMap"));
        auto* painter = root.AddComponent<Maps::MiniMapTilePainter>();
        auto* manager = root.AddComponent<MiniMapManager>();
        manager->_miniMapCamera = camera;
        manager->_tilePainter = painter;
        manager->_grid = grid;
        manager->_baseTilemap = fog;
        // The first zoom size equals the minimap camera's starting size of 6, so the opening view
        // matches a zoom step.
        manager->_minimapZoomSizes = {6.0f, 9.0f, 12.0f};
        manager->_zoomMin = 3.0f;
        manager->_largeMinimapZoomMin = 5.0f;
        // The records are moved away here, so the loop that reads them for tile sets must stay
        // above.
        manager->_miniMapObjectData = std::move(records);
        // Comes last so that the grid, tilemap and camera objects are all covered. The gameplay
        // camera masks out the same layer; without a layer the tree keeps the one it was created
        // with.
        if (const int layer = MiniMapLayer(); layer >= 0) SetLayerOfTree(root, layer);
    });
    PlaceGameplayCamera(scene, {0.12f, 0.14f, 0.19f, 1.0f});
    // Screen effects: the dungeon volume starts active; the face-hug
    // feedbacks play while the buff lasts.
    loom::BuildObjectTree(*loom::GameObject::Create("PostProcessing", &scene), [](loom::GameObject& root) {
        auto* volume = loom::GameObject::Create("GlobalDungeonVolume", &root);
        auto* feedback =
            loom::GameObject::Create("FaceHugFeedback", &root)->AddComponent<ScreenFeedbackPlayer>();
        auto* manager = root.AddComponent<PostProcessingManager>();
        // The manager finds its effects only through these two references; one left null would
        // turn that effect into a log line.
        manager->globalDungeonVolume = volume;
        manager->faceHugPlayer = feedback;
    });
}

// Registers a recipe that builds the planet, its spaceship and five linked mission markers. A name
// already present is kept, so calling it again is harmless.
void RegisterMissionSelectionPlanetTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    const std::string name(MissionSelectionPlanetTemplate);
    if (registry.Has(name)) return;
    registry.Register(name, [](loom::GameObject& root) {
        auto* spaceship = loom::GameObject::Create("Spaceship", &root);
        spaceship->AddComponent<loom::render::SpriteRenderer>();
        auto* planet = root.AddComponent<MissionSelectionPlanet>();
        planet->planetID = 1;
        planet->spaceship = spaceship->transform();
        planet->moveDuration = 3.0f;
        // Five markers around the planet; the spaceship parks beside each.
        const loom::Vector3 places[] = {{-4.0f, -1.0f, 0.0f},
                                        {-2.0f, 1.5f, 0.0f},
                                        {0.0f, -0.5f, 0.0f},
                                        {2.0f, 1.5f, 0.0f},
                                        {4.0f, -1.0f, 0.0f}};
        // The bound must match the number of places above. The index gives both names: 0 makes
        // "Mission1" with id "m01", and 4 makes "Mission5" with id "m05".
        for (int i = 0; i < 5; ++i) {
            auto* object = loom::GameObject::Create("Mission" + std::to_string(i + 1), &root);
            object->transform()->SetLocalPosition(places[i]);
            auto* marker = object->AddComponent<MissionSelectionComponent>();
            marker->missionID = "m0" + std::to_string(i + 1);
            // Marker and planet refer to each other: the marker gets the planet here, and the
            // planet lists the marker at the end of the loop, in mission order.
            marker->missionSelectionPlanet = planet;
            marker->button = object->AddComponent<loom::render::Button>();
            marker->missionTitle =
                loom::GameObject::Create("Title", object)->AddComponent<loom::render::Text>();
            marker->unexploreIcon = PlaceholderSprite("MissionUnexplored");
            marker->exploredIcon = PlaceholderSprite("MissionExplored");
            auto* parking = loom::GameObject::Create("ParkingSpot", object);
            // The spot is a child of the marker and moves with it. For the second marker at (-2,
            // 1.5) it lies at (-2, 2.3) from the root, given unscaled markers.
            parking->transform()->SetLocalPosition({0.0f, 0.8f, 0.0f});
            marker->spaceshipParkingSpot = parking->transform();
            // The handler keeps a plain pointer to the marker. The button sits on the same object
            // as the marker, so the two are destroyed together.
            marker->button->onClick.Connect([marker] { marker->ButtonOnClick(); });
            planet->missionSelectionComponents.push_back(marker);
        }
    });
}

}  // namespace Quillmoor
