/*
 * Builds the two mission exits from code as object templates and puts the exit portal into a
 * scene. Each builder adds the parts to a bare root object, creates its children and then wires
 * the parts to each other through handles and pointers. Placing an exit registers the templates
 * first, instantiates the portal and creates a generator that holds a handle to it. The generator
 * later moves that same object instead of making a new one.
 */
#include "campaigns/portals/MissionExits.h"

#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/portals/PortalGenerator.h"
#include "campaigns/zones/EscapeZone.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"
#include "campaigns/zones/ZoneCountdown.h"
#include "campaigns/zones/ZoneProgress.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Campaigns {

namespace {

// A trigger box whose contacts reach the listed zone parts of its object.
void TriggerBox(loom::GameObject& object, loom::Vector2 size) {
    // The box is as wide as the zone's size and half as high: size 3 goes with 3.0 × 1.5 and size
    // 4 with 4.0 × 2.0. A change of one needs a change of the other.
    auto* box = object.AddComponent<loom::physics::BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    object.AddComponent<OnTrigger2DCallbacks>();
}

void BuildExitPortal(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    // The state authority places it once a quest opens it.
    root.AddComponent<loom::net::NetworkTransform>();
    auto* portal = root.AddComponent<ExtractionPortal>();
    portal->size = 3;
    portal->toHomeSpace = true;
    auto* items = root.AddComponent<PickableItemZone>();
    TriggerBox(root, {3.0f, 1.5f});
    auto* display = loom::GameObject::Create("Display", &root);
    display->AddComponent<loom::render::SpriteRenderer>();
    auto* zoneObject = loom::GameObject::Create("Zone", &root);
    auto* zone = zoneObject->AddComponent<ZoneCountdown>();
    // The countdown sits on a child, so it is given the root, where the extraction portal is, as
    // its callback target.
    zone->_callbacks = {loom::Handle<loom::GameObject>(&root)};
    zone->_countdownTime = 3.0f;
    zone->_requireAllTargetAgents = true;
    // A second box of the same size: contacts for the item zone come through the root's box, those
    // for the countdown through this one.
    TriggerBox(*zoneObject, {3.0f, 1.5f});
    portal->display = display;
    portal->zoneCountdown = zone;
    // The same countdown fills two fields of the portal; replacing the zone means setting both.
    portal->_playerZone = zone;
    portal->_pickableItemZone = items;
}

void BuildEscapeZone(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* escape = root.AddComponent<EscapeZone>();
    escape->_size = 4;
    auto* progress = root.AddComponent<ZoneProgress>();
    progress->_autoStartCountDown = true;
    progress->_defaultProgressInterval = 0.5f;
    progress->_defaultProgressRatePerAgent = {4.0f, 8.0f, 12.0f};
    auto* ui = loom::GameObject::Create("ProgressUI", &root);
    ui->AddComponent<EscapeZoneProgressUI>();
    // Progress goes to two targets, the root with the escape zone and the child with the progress
    // display, so the child has to exist before this list is made.
    progress->_callbacks = {loom::Handle<loom::GameObject>(&root), loom::Handle<loom::GameObject>(ui)};
    TriggerBox(root, {4.0f, 2.0f});
    loom::GameObject::Create("Display", &root)->AddComponent<loom::render::SpriteRenderer>();
}

}  // namespace

void RegisterMissionExitTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The two templates are registered together, so finding the first is enough to know that both
    // are there.
    if (registry.Has(kExitPortalTemplate)) return;
    registry.Register(kExitPortalTemplate, BuildExitPortal);
    registry.Register(kEscapeZoneTemplate, BuildEscapeZone);
}

void PlaceMissionExit(loom::Scene& scene) {
    // Has to come before Instantiate, which looks the portal up by its template name.
    RegisterMissionExitTemplates();
    loom::GameObject* portal = loom::TemplateRegistry::Instance().Instantiate(
        kExitPortalTemplate, nullptr, {}, loom::Quaternion::identity(), &scene);
    auto* generator = loom::GameObject::Create("PortalGenerator", &scene)->AddComponent<PortalGenerator>();
    // The generator reads this handle whenever it places the portal; while it is empty, placing
    // only logs an error.
    generator->portal = loom::Handle<loom::GameObject>(portal);
}

}  // namespace Quillmoor::Campaigns
