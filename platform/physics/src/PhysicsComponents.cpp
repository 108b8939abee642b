/*
 * Binds the serialized field names of the 2D colliders and the rigidbody to their members, and
 * registers the concrete component types with the engine. Each collider's list starts from the
 * shared Collider2D fields and adds its own shape data. The names are the keys and the member
 * pointers the storage, so a member can be renamed here without changing its key.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace loom::physics {

// Fields are written before the component first joins its world (templates and
// clones set them before Awake), so they go to the members directly.

void Collider2D::Reflect(Fields<Collider2D>& f) {
    f.Add("isTrigger", &Collider2D::isTrigger_)
        .Add("offset", &Collider2D::offset_)
        .Add("friction", &Collider2D::friction_)
        .Add("bounciness", &Collider2D::bounciness_);
}

void BoxCollider2D::Reflect(Fields<BoxCollider2D>& f) {
    // Inherit brings in the four Collider2D fields, so a field added there reaches the box,
    // circle, capsule, polygon and edge lists without edits here.
    f.Inherit<Collider2D>().Add("size", &BoxCollider2D::size_).Add("edgeRadius", &BoxCollider2D::edgeRadius_);
}

void CircleCollider2D::Reflect(Fields<CircleCollider2D>& f) {
    f.Inherit<Collider2D>().Add("radius", &CircleCollider2D::radius_);
}

void CapsuleCollider2D::Reflect(Fields<CapsuleCollider2D>& f) {
    f.Inherit<Collider2D>()
        .Add("size", &CapsuleCollider2D::size_)
        .Add("direction", &CapsuleCollider2D::direction_);
}

void PolygonCollider2D::Reflect(Fields<PolygonCollider2D>& f) {
    f.Inherit<Collider2D>().Add("paths", &PolygonCollider2D::paths_);
}

void EdgeCollider2D::Reflect(Fields<EdgeCollider2D>& f) {
    f.Inherit<Collider2D>().Add("points", &EdgeCollider2D::points_);
}

void Rigidbody2D::Reflect(Fields<Rigidbody2D>& f) {
    // The key and the member differ in name here: "bodyType" is stored in type_.
    f.Add("bodyType", &Rigidbody2D::type_)
        .Add("simulated", &Rigidbody2D::simulated_)
        .Add("mass", &Rigidbody2D::mass_)
        .Add("gravityScale", &Rigidbody2D::gravityScale_)
        .Add("drag", &Rigidbody2D::drag_)
        .Add("angularDrag", &Rigidbody2D::angularDrag_)
        .Add("freezeRotation", &Rigidbody2D::freezeRotation_);
}

void RegisterComponents() {
    // These strings are the names given to the enum values, so they must change together with
    // whatever data spells them. A new enumerator needs its own entry here.
    RegisterEnumNames<RigidbodyType2D>({{"Dynamic", RigidbodyType2D::Dynamic},
                                        {"Kinematic", RigidbodyType2D::Kinematic},
                                        {"Static", RigidbodyType2D::Static}});
    RegisterEnumNames<CapsuleDirection2D>(
        {{"Vertical", CapsuleDirection2D::Vertical}, {"Horizontal", CapsuleDirection2D::Horizontal}});
    auto& r = ComponentRegistry::Instance();
    // Collider2D itself is not registered, as it serves as the shared base; a new collider type
    // needs both a Reflect and a line here.
    r.Register<BoxCollider2D>();
    r.Register<CircleCollider2D>();
    r.Register<CapsuleCollider2D>();
    r.Register<PolygonCollider2D>();
    r.Register<EdgeCollider2D>();
    r.Register<Rigidbody2D>();
}

}  // namespace loom::physics
