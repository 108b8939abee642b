/*
 * Checks that JSON templates become object trees with their fields set, that bad documents are
 * refused whole, that live objects are cloned with their references remapped, and that asset
 * references are looked up by key. The component types at the top name their members in Reflect,
 * and those names are the keys a document may use. The fixture registers the types and enum names
 * before a test parses a document. Templates go into a registry shared by the whole process, so
 * the fixture takes them out again at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/AssetRef.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

using namespace loom;

namespace {

struct WeaponSO {
    std::string displayName;
};

// The values have a gap, so a name has to be mapped to its value and not to its position: "Hard"
// must give 2, not 1.
enum class EDifficulty { Easy = 0, Hard = 2 };

// An element of a list field made of objects. A key left out keeps the default from here, so
// {"item": "coin"} has a count of 1.
struct Drop {
    std::string item;
    int count = 1;
    static void Reflect(Fields<Drop>& f) { f.Add("item", &Drop::item).Add("count", &Drop::count); }
};

class Body : public Component {
public:
    LOOM_COMPONENT(Body)
    float mass = 1.0f;
    static void Reflect(Fields<Body>& f) { f.Add("mass", &Body::mass); }
};

// Has a field of each kind the tests set from JSON, among them numbers, vectors, an enum, a
// colour, lists and handles. The two members ending in InAwake are not in Reflect, so a document
// can't set them and their values come from Awake.
class Mover : public Component {
public:
    LOOM_COMPONENT(Mover)
    bool loop = false;
    int hits = 0;
    float speed = 1.0f;
    double precise = 0.0;
    std::string label;
    EDifficulty difficulty = EDifficulty::Easy;
    Vector2 direction;
    Vector3 offset;
    Vector2Int cell;
    Vector3Int cell3;
    Color tint = Color::white();
    AssetRef<WeaponSO> weapon;
    TemplateRef spawns;
    Handle<GameObject> muzzle;
    Handle<Body> body;
    Handle<GameObject> outside;
    std::vector<int> waves;
    std::vector<Drop> drops;
    std::vector<Handle<Transform>> points;
    // A value that no test gives to speed, so finding -1 later means that Awake has not run.
    float speedInAwake = -1.0f;
    Vector3 positionInAwake;

    // A key in "fields" has to match one of these names exactly; "sped" is refused with an error
    // that names the type and the key.
    static void Reflect(Fields<Mover>& f) {
        f.Add("loop", &Mover::loop)
            .Add("hits", &Mover::hits)
            .Add("speed", &Mover::speed)
            .Add("precise", &Mover::precise)
            .Add("label", &Mover::label)
            .Add("difficulty", &Mover::difficulty)
            .Add("direction", &Mover::direction)
            .Add("offset", &Mover::offset)
            .Add("cell", &Mover::cell)
            .Add("cell3", &Mover::cell3)
            .Add("tint", &Mover::tint)
            .Add("weapon", &Mover::weapon)
            .Add("spawns", &Mover::spawns)
            .Add("muzzle", &Mover::muzzle)
            .Add("body", &Mover::body)
            .Add("outside", &Mover::outside)
            .Add("waves", &Mover::waves)
            .Add("drops", &Mover::drops)
            .Add("points", &Mover::points);
    }

protected:
    // Records what is in place at this moment. Checks made after Instantiate could not tell
    // whether a value was set before or after Awake.
    void Awake() override {
        speedInAwake = speed;
        positionInAwake = transform()->position();
    }
};

class FastMover : public Mover {
public:
    LOOM_COMPONENT(FastMover)
    float boost = 2.0f;
    // Inherit brings in the list of the base, which is how the Boss template can set "speed"
    // beside "boost".
    static void Reflect(Fields<FastMover>& f) { f.Inherit<Mover>().Add("boost", &FastMover::boost); }
};

// The fixture leaves this type out of the registry on purpose of the cloning test, which expects
// it to be reported and skipped.
class Unregistered : public Component {
public:
    LOOM_COMPONENT(Unregistered)
};

class Weapons : public AssetResolver {
public:
    // The type is compared with the pointer type, so a request for another type gets null even if
    // the key exists. The result points into the map, whose entries keep their address while
    // others are added, so one key gives the same object each time. The key is copied because this
    // map can't be searched with a string_view.
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type != std::type_index(typeid(WeaponSO*))) return nullptr;
        auto it = assets.find(std::string(key));
        return it == assets.end() ? nullptr : &it->second;
    }
    std::map<std::string, WeaponSO> assets;
};

struct Templates : ::testing::Test {
    Templates()
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        ComponentRegistry::Instance().Register<Body>();
        ComponentRegistry::Instance().Register<Mover>();
        ComponentRegistry::Instance().Register<FastMover>();
        RegisterEnumNames<EDifficulty>({{"Easy", EDifficulty::Easy}, {"Hard", EDifficulty::Hard}});
    }
    ~Templates() override {
        // The registry outlives the engine of a single test. A "Crate" left behind would break the
        // check that a refused document registers nothing.
        for (auto& n : {"Slime", "Boss", "Crate"}) TemplateRegistry::Instance().Remove(n);
    }
    Engine engine;
};

// Two templates in one document. Paths such as "Body/Muzzle" start at the root of the template and
// name objects, while "." is the root itself; "Body" is therefore a child object in a path but a
// component in "type". Keys left out keep their defaults, as y does in "offset".
const char* kSlime = R"({"templates": [{
  "name": "Slime", "tag": "Enemy", "layer": 10, "scale": 2,
  "components": [
    {"type": "Body", "fields": {"mass": 3}},
    {"type": "Mover", "fields": {
      "loop": true, "hits": -4, "speed": 2.5, "precise": 0.125, "label": "blob",
      "difficulty": "Hard", "direction": [0, 1], "offset": {"x": 1, "z": 3},
      "cell": [2, -3], "cell3": [1, 2, 3], "tint": "#FF000080",
      "weapon": "Weapons/Sword", "spawns": "Crate", "muzzle": "Body/Muzzle", "body": ".",
      "waves": [1, 2, 3], "drops": [{"item": "gem", "count": 2}, {"item": "coin"}],
      "points": ["Body", "Body/Muzzle"]}}
  ],
  "children": [
    {"name": "Body", "position": [0, 0.5], "rotation": 90,
     "children": [{"name": "Muzzle", "position": [0.25, 0], "active": false}]}
  ]
}, {
  "name": "Boss", "components": [{"type": "FastMover", "enabled": false, "fields": {"speed": 4, "boost": 3}}]
}]})";

TEST_F(Templates, DocumentTemplatesBuildTreesWithTheirFields) {
    std::vector<std::string> errors;
    ASSERT_TRUE(TemplateDocument::Register(kSlime, "slime.json", &errors))
        << (errors.empty() ? "" : errors[0]);
    GameObject* slime = Instantiate("Slime", Vector3{5, 6, 0});
    ASSERT_NE(slime, nullptr);
    EXPECT_EQ(slime->tag(), "Enemy");
    EXPECT_EQ(slime->layer(), 10);
    // A single number for "scale" applies to all three axes.
    EXPECT_EQ(slime->transform()->localScale(), Vector3::one() * 2.0f);
    auto* mover = slime->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->speedInAwake, 2.5f) << "fields are set before Awake";
    EXPECT_EQ(mover->positionInAwake, (Vector3{5, 6, 0})) << "and the root is in place";
    EXPECT_TRUE(mover->loop);
    EXPECT_EQ(mover->hits, -4);
    EXPECT_DOUBLE_EQ(mover->precise, 0.125);
    EXPECT_EQ(mover->label, "blob");
    EXPECT_EQ(mover->difficulty, EDifficulty::Hard);
    EXPECT_EQ(mover->direction, (Vector2{0, 1}));
    EXPECT_EQ(mover->offset, (Vector3{1, 0, 3}));
    EXPECT_EQ(mover->cell, (Vector2Int{2, -3}));
    EXPECT_EQ(mover->cell3, (Vector3Int{1, 2, 3}));
    // The last two hex digits are the alpha: 80 is 128, so the alpha is 128/255.
    EXPECT_EQ(mover->tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(mover->weapon.key(), "Weapons/Sword");
    // No Crate template exists in this test. The field stores only the name, so loading the
    // document does not need the target.
    EXPECT_EQ(mover->spawns.key, "Crate");
    GameObject* muzzle = slime->Find("Body/Muzzle");
    ASSERT_NE(muzzle, nullptr);
    EXPECT_EQ(mover->muzzle.Get(), muzzle);
    EXPECT_FALSE(muzzle->activeSelf());
    // The path "." leads to an object, and the type of the handle then picks the Body component on
    // it.
    EXPECT_EQ(mover->body.Get(), slime->GetComponent<Body>());
    EXPECT_FLOAT_EQ(slime->GetComponent<Body>()->mass, 3.0f);
    EXPECT_EQ(mover->waves, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(mover->drops.size(), 2u);
    EXPECT_EQ(mover->drops[1].item, "coin");
    EXPECT_EQ(mover->drops[1].count, 1);
    ASSERT_EQ(mover->points.size(), 2u);
    EXPECT_EQ(mover->points[1].Get(), muzzle->transform());
    // Child offsets are local: Body turned 90° about z carries Muzzle to (0, 0.25) from it.
    EXPECT_EQ(slime->Find("Body")->transform()->position(), (Vector3{5, 7, 0})) << "offset 0.5 at scale 2";
    // The local position stays as written in the document, whatever the rotation and scale of the
    // parents.
    EXPECT_EQ(muzzle->transform()->localPosition(), (Vector3{0.25f, 0, 0}));

    GameObject* boss = Instantiate("Boss");
    auto* fast = boss->GetComponent<FastMover>();
    ASSERT_NE(fast, nullptr);
    EXPECT_FLOAT_EQ(fast->speed, 4.0f) << "a derived type has its base's fields";
    EXPECT_FLOAT_EQ(fast->boost, 3.0f);
    // "enabled" stands beside "type" and not among the fields, since it belongs to every component
    // rather than to the Reflect list.
    EXPECT_FALSE(fast->enabled());
}

TEST_F(Templates, BadDocumentsAreRefusedWithErrorsNamingTheFault) {
    // The error text is only a part of the expected message, so the wording around it may change
    // without breaking the case.
    struct Case {
        const char* json;
        const char* error;
    };
    // The documents here hold a single template as the root object, the other accepted form beside
    // a "templates" list. The expected texts also fix how a place is named: "Crate/Lid" is the
    // path of the object, and "Mover.waves[1]" counts from zero, so it means the second element,
    // "x".
    const Case cases[] = {
        {R"({"name": "Crate", "components": [{"type": "Wobbler"}]})", "no component type named 'Wobbler'"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"sped": 1}}]})",
         "Mover has no field 'sped'"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"speed": "fast"}}]})",
         "Crate: Mover.speed: expects a number, not text"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"hits": 1.5}}]})",
         "Mover.hits: expects a whole number"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"difficulty": "Medium"}}]})",
         "has no value named 'Medium'"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"waves": [1, "x"]}}]})",
         "Mover.waves[1]"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"drops": [{"itme": "gem"}]}}]})",
         "object has no field 'itme'"},
        {R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"tint": "red"}}]})",
         "expects a colour"},
        {R"({"name": "Crate", "children": [{"name": "Lid", "colour": 1}]})",
         "Crate/Lid: unknown key 'colour'"},
        {R"({"name": "Crate", "layer": 40})", "out of range"},
        {R"({"components": []})", "needs a \"name\""},
        {R"({"name": "Crate", "components": [{"type": "Transform"}]})", "the Transform is there already"},
        {R"({"name": "Crate")", "not a JSON document"},
        {R"([1, 2])", "must be a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> errors;
        // The capture and the error list are new for each case, so a message from one case can't
        // satisfy the next.
        ScopedLogCapture log;
        EXPECT_FALSE(TemplateDocument::Register(c.json, "crate.json", &errors));
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // One document may give several errors; it is enough that one of them has the expected
        // text.
        for (auto& e : errors) found = found || e.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << errors[0];
        EXPECT_TRUE(log->Contains(LogLevel::Error, "crate.json"));
        EXPECT_FALSE(TemplateRegistry::Instance().Has("Crate"))
            << "nothing of a refused document is registered";
    }
    // A path that names no object is reported when the template is built; the handle stays null.
    ASSERT_TRUE(TemplateDocument::Register(
        R"({"name": "Crate", "components": [{"type": "Mover", "fields": {"muzzle": "Nowhere"}}]})"));
    // Opened after the document was registered, so the error found below comes from building the
    // template and not from parsing it.
    ScopedLogCapture log;
    GameObject* crate = Instantiate("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(crate->GetComponent<Mover>()->muzzle);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no object 'Nowhere'"));
    EXPECT_FALSE(TemplateDocument::RegisterFile("/nonexistent/templates.json"));
}

TEST_F(Templates, CloningCopiesComponentsAndRemapsInnerReferences) {
    ASSERT_TRUE(TemplateDocument::Register(kSlime));
    GameObject* far = GameObject::Create("Far");
    GameObject* original = Instantiate("Slime", Vector3{1, 1, 0});
    auto* mover = original->GetComponent<Mover>();
    // Points to an object outside the cloned tree, which the clone must keep as it is, unlike the
    // handles to objects inside the tree.
    mover->outside = Handle<GameObject>(far);
    // Set after the original's Awake, which saw 2.5, so that a copy of the live value can be told
    // from a new build of the template.
    mover->speed = 9.0f;
    original->GetComponent<Body>()->SetEnabled(false);
    original->AddComponent<Unregistered>();

    ScopedLogCapture log;
    GameObject* clone = Instantiate(original, Vector3{10, 0, 0}, Quaternion::identity());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "Slime(Clone)");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Unregistered"))
        << "an unregistered type is named and left out";
    EXPECT_EQ(clone->GetComponent<Unregistered>(), nullptr);
    auto* copy = clone->GetComponent<Mover>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, mover);
    EXPECT_FLOAT_EQ(copy->speed, 9.0f);
    // Reading 9 here shows that the clone ran its own Awake, and only after the copied fields were
    // in place.
    EXPECT_FLOAT_EQ(copy->speedInAwake, 9.0f);
    EXPECT_EQ(copy->positionInAwake, (Vector3{10, 0, 0}));
    EXPECT_EQ(copy->label, "blob");
    EXPECT_EQ(copy->drops.size(), 2u);
    // The enabled state is not a reflected field but has to be carried over as well.
    EXPECT_FALSE(clone->GetComponent<Body>()->enabled());
    EXPECT_EQ(copy->muzzle.Get(), clone->Find("Body/Muzzle")) << "inside references point into the clone";
    EXPECT_EQ(copy->body.Get(), clone->GetComponent<Body>());
    EXPECT_EQ(copy->points[0].Get(), clone->Find("Body")->transform());
    EXPECT_EQ(copy->outside.Get(), far) << "outside references stay";
    EXPECT_FALSE(clone->Find("Body/Muzzle")->activeSelf());
    EXPECT_EQ(clone->tag(), "Enemy");

    // Cloning by component gives the copy of that component.
    FastMover* fastOriginal = Instantiate("Boss")->GetComponent<FastMover>();
    // Changed from the 3 in the document, so that 7 in the copy must come from the live component.
    fastOriginal->boost = 7.0f;
    FastMover* fastCopy = Instantiate(fastOriginal, Vector3{}, Quaternion::identity(), far);
    ASSERT_NE(fastCopy, nullptr);
    EXPECT_NE(fastCopy, fastOriginal);
    EXPECT_FLOAT_EQ(fastCopy->boost, 7.0f);
    EXPECT_EQ(fastCopy->gameObject()->parent(), far);

    // An object cloned into its own subtree is copied as it was before.
    GameObject* nested = Instantiate(original, original->Find("Body"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->parent(), original->Find("Body"));
    // The one child is Muzzle. Had the copy been taken with the clone already hanging under Body,
    // there would be a second one.
    EXPECT_EQ(nested->Find("Body")->childCount(), 1) << "the clone does not contain itself";

    // An inactive original gives an inactive clone, which waits for its Awake.
    original->SetActive(false);
    GameObject* sleeping = Instantiate(original);
    EXPECT_FALSE(sleeping->activeSelf());
    // The copied speed is 9, so an Awake during cloning would have left 9 here instead of -1.
    EXPECT_FLOAT_EQ(sleeping->GetComponent<Mover>()->speedInAwake, -1.0f);

    // The cast chooses the overload for objects, as a bare nullptr does not say which kind of
    // pointer is meant.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(Templates, AssetReferencesResolveThroughTheContentLayerKeepingIdentity) {
    Weapons weapons;
    weapons.assets["Weapons/Sword"].displayName = "Sword";
    // The current resolver is shared state and is held here by address, so weapons has to live for
    // as long as it is set.
    AssetResolver::SetCurrent(&weapons);
    AssetRef<WeaponSO> a("Weapons/Sword"), b("Weapons/Sword"), none;
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_EQ(a.Get(), b.Get()) << "two references to one asset are the same object";
    EXPECT_EQ(a->displayName, "Sword");
    // A reference made without a key gives null.
    EXPECT_EQ(none.Get(), nullptr);
    ScopedLogCapture log;
    AssetRef<WeaponSO> missing("Weapons/Axe");
    // Testing a reference as a bool looks the asset up, so the capture has to be open before this
    // line.
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Weapons/Axe"));
    // With no resolver, even a reference that was resolved before must give null, so it can't go
    // on handing out the pointer it found earlier.
    AssetResolver::SetCurrent(nullptr);
    EXPECT_EQ(a.Get(), nullptr);

    // Templates refer to other templates by name.
    ASSERT_TRUE(TemplateDocument::Register(kSlime));
    // A template can also be a function that fills in a root object made for it. It is registered
    // after the document that names it, which works because the name is looked up when the
    // reference is instantiated.
    TemplateRegistry::Instance().Register("Crate", [](GameObject& root) { root.SetTag("Loot"); });
    GameObject* slime = Instantiate("Slime");
    GameObject* crate = Instantiate(slime->GetComponent<Mover>()->spawns, Vector3{1, 0, 0});
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag(), "Loot");
}

}  // namespace
