/*
 * Describes the render components to the engine's reflection and registers them. Each Reflect
 * pairs field names with pointers to members, and nested parts such as the particle modules and
 * the camera lens describe themselves. RegisterComponents then names the values of two enums and
 * enters the concrete component types in the shared registry. A new component therefore needs both
 * its own Reflect and a line in that list.
 */
#include "platform/render/RenderComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Reflection.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/Camera.h"
#include "platform/render/Light2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/render/widgets/Button.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Image.h"
#include "platform/render/widgets/RectTransform.h"
#include "platform/render/widgets/Slider.h"
#include "platform/render/widgets/Text.h"

namespace loom::render {

// Sprites, materials and textures are assets set by code, not fields here;
// a sprite renderer may name a drawing of the art set instead ("art").

void Renderer::Reflect(Fields<Renderer>& f) {
    // The string is the field's name and the pointer its storage, so a member can be renamed in
    // C++ while the string stays. Private members are within reach because Reflect belongs to the
    // class.
    f.Add("sortingLayerName", &Renderer::sortingLayerName_).Add("sortingOrder", &Renderer::sortingOrder_);
}

void SpriteRenderer::Reflect(Fields<SpriteRenderer>& f) {
    // Brings in the sorting fields of Renderer, which would otherwise be absent from this list.
    f.Inherit<Renderer>()
        .Add("color", &SpriteRenderer::color_)
        .Add("flipX", &SpriteRenderer::flipX_)
        .Add("flipY", &SpriteRenderer::flipY_)
        .Add("drawMode", &SpriteRenderer::drawMode_)
        .Add("size", &SpriteRenderer::size_)
        .Add("art", &SpriteRenderer::art_);
}

// Looks up the drawing named by art_ and replaces whatever sprite_ held. A const method can do so
// only because sprite_ is mutable, so reading code may trigger the lookup.
void SpriteRenderer::ResolveArt() const {
    sprite_ = ArtSprite(art_);
}

void SortingGroup::Reflect(Fields<SortingGroup>& f) {
    // Uses the same two names as Renderer, but for members of its own, so a change to the names
    // there does not carry over.
    f.Add("sortingLayerName", &SortingGroup::sortingLayerName)
        .Add("sortingOrder", &SortingGroup::sortingOrder);
}

void TrailRenderer::Reflect(Fields<TrailRenderer>& f) {
    // The recorded points are left out: LateUpdate builds them up and drops them while the trail
    // runs.
    f.Inherit<Renderer>().Add("time", &TrailRenderer::time_).Add("emitting", &TrailRenderer::emitting_);
}

void LineRenderer::Reflect(Fields<LineRenderer>& f) {
    // Unlike a trail, a line has its points set from outside, so they are listed as a field.
    f.Inherit<Renderer>()
        .Add("positions", &LineRenderer::positions_)
        .Add("startColor", &LineRenderer::startColor)
        .Add("endColor", &LineRenderer::endColor)
        .Add("startWidth", &LineRenderer::startWidth)
        .Add("endWidth", &LineRenderer::endWidth)
        .Add("useWorldSpace", &LineRenderer::useWorldSpace)
        .Add("loop", &LineRenderer::loop);
}

void Light2D::Reflect(Fields<Light2D>& f) {
    f.Add("lightType", &Light2D::lightType)
        .Add("intensity", &Light2D::intensity)
        .Add("color", &Light2D::color)
        .Add("pointLightOuterRadius", &Light2D::pointLightOuterRadius)
        .Add("pointLightInnerRadius", &Light2D::pointLightInnerRadius);
}

void ParticleSystem::MainModule::Reflect(Fields<MainModule>& f) {
    // These are the settings that Advance works from; the delay, duration and lifetime are all
    // measured on a clock that simulationSpeed scales.
    f.Add("duration", &MainModule::duration)
        .Add("loop", &MainModule::loop)
        .Add("startDelay", &MainModule::startDelay)
        .Add("startLifetime", &MainModule::startLifetime)
        .Add("simulationSpeed", &MainModule::simulationSpeed)
        .Add("playOnAwake", &MainModule::playOnAwake);
}

void ParticleSystem::RendererModule::Reflect(Fields<RendererModule>& f) {
    f.Add("sortingLayerName", &RendererModule::sortingLayerName)
        .Add("sortingOrder", &RendererModule::sortingOrder);
}

void ParticleSystem::Reflect(Fields<ParticleSystem>& f) {
    // Adds both modules as whole fields, so their settings sit under "main" and "renderer". The
    // clock and the state flags are not listed; Start decides from playOnAwake whether the effect
    // runs.
    f.Add("main", &ParticleSystem::main).Add("renderer", &ParticleSystem::renderer);
}

// Nothing to list: the asset is handed over by code through SetSpriteLibraryAsset.
void SpriteLibrary::Reflect(Fields<SpriteLibrary>&) {}

void SpriteResolver::Reflect(Fields<SpriteResolver>& f) {
    // A write through these pointers changes the names alone. It does not pass through
    // SetCategoryAndLabel, so the sprite follows only when the resolver next resolves.
    f.Add("category", &SpriteResolver::category_).Add("label", &SpriteResolver::label_);
}

void Camera::Reflect(Fields<Camera>& f) {
    f.Add("orthographicSize", &Camera::orthographicSize_)
        .Add("backgroundColor", &Camera::backgroundColor)
        .Add("depth", &Camera::depth)
        .Add("cullingMask", &Camera::cullingMask)
        .Add("transparencySortMode", &Camera::transparencySortMode)
        .Add("transparencySortAxis", &Camera::transparencySortAxis);
}

void VirtualCamera::Lens::Reflect(Fields<Lens>& f) {
    // VirtualCamera::Apply copies this size to the camera it drives, so it wins over the
    // orthographicSize set on that camera.
    f.Add("orthographicSize", &Lens::orthographicSize);
}

void VirtualCamera::Reflect(Fields<VirtualCamera>& f) {
    // With "camera" left empty, the rig competes for the main camera, and "priority" decides among
    // such rigs. A rig with a camera of its own skips that contest.
    f.Add("follow", &VirtualCamera::follow)
        .Add("lookAt", &VirtualCamera::lookAt)
        .Add("lens", &VirtualCamera::lens)
        .Add("followOffset", &VirtualCamera::followOffset)
        .Add("damping", &VirtualCamera::damping)
        .Add("priority", &VirtualCamera::priority)
        .Add("camera", &VirtualCamera::camera);
}

void RectTransform::Reflect(Fields<RectTransform>& f) {
    // The trailing underscore of a private member stays out of the field name, here as in the
    // other lists.
    f.Add("anchorMin", &RectTransform::anchorMin)
        .Add("anchorMax", &RectTransform::anchorMax)
        .Add("pivot", &RectTransform::pivot)
        .Add("anchoredPosition", &RectTransform::anchoredPosition_)
        .Add("sizeDelta", &RectTransform::sizeDelta_);
}

void Canvas::Reflect(Fields<Canvas>& f) {
    f.Add("renderMode", &Canvas::renderMode)
        .Add("worldCamera", &Canvas::worldCamera)
        .Add("sortingOrder", &Canvas::sortingOrder)
        .Add("sortingLayerName", &Canvas::sortingLayerName);
}

void Graphic::Reflect(Fields<Graphic>& f) {
    // Image and Text take these two over through Inherit, so a field added here shows up in both.
    f.Add("color", &Graphic::color_).Add("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(Fields<Image>& f) {
    f.Inherit<Graphic>()
        .Add("type", &Image::type)
        .Add("fillMethod", &Image::fillMethod)
        .Add("fillAmount", &Image::fillAmount_);
}

void Text::Reflect(Fields<Text>& f) {
    f.Inherit<Graphic>()
        .Add("text", &Text::text)
        .Add("fontSize", &Text::fontSize)
        .Add("font", &Text::font)
        .Add("richText", &Text::richText);
}

void Slider::Reflect(Fields<Slider>& f) {
    f.Add("minValue", &Slider::min_)
        .Add("maxValue", &Slider::max_)
        .Add("value", &Slider::value_)
        .Add("wholeNumbers", &Slider::wholeNumbers_)
        .Add("interactable", &Slider::interactable)
        .Add("fillImage", &Slider::fillImage);
}

void Button::Reflect(Fields<Button>& f) {
    f.Add("interactable", &Button::interactable);
}

void RegisterComponents() {
    // Gives names to the values behind the "drawMode" and "renderMode" fields. A value added to
    // either enum has no name until it is entered here.
    RegisterEnumNames<SpriteDrawMode>({{"Simple", SpriteDrawMode::Simple},
                                       {"Sliced", SpriteDrawMode::Sliced},
                                       {"Tiled", SpriteDrawMode::Tiled}});
    RegisterEnumNames<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                   {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                   {"WorldSpace", RenderMode::WorldSpace}});
    auto& r = ComponentRegistry::Instance();
    // Renderer and Graphic are not entered: they serve as bases, and their fields arrive through
    // Inherit. The particle modules and the lens are parts of a component, not components
    // themselves.
    r.Register<SpriteRenderer>();
    r.Register<SortingGroup>();
    r.Register<TrailRenderer>();
    r.Register<LineRenderer>();
    r.Register<Light2D>();
    r.Register<ParticleSystem>();
    r.Register<SpriteLibrary>();
    r.Register<SpriteResolver>();
    r.Register<Camera>();
    r.Register<VirtualCamera>();
    r.Register<RectTransform>();
    r.Register<Canvas>();
    r.Register<Image>();
    r.Register<Text>();
    r.Register<Slider>();
    r.Register<Button>();
}

}  // namespace loom::render
