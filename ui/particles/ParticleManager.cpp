/*
 * Puts effect templates into UI holders, either one the caller owns or one from a reusable pool,
 * and gives UI objects their materials by id. The template list has to be filled before any id
 * resolves to an effect. A pooled play looks up the template, measures its duration, then shows a
 * free holder or makes a new one, and a tween hides that holder when the time is up. Visibility is
 * the pool's whole record of which holders are free. Each manager is reachable through a static
 * instance that is set on waking and cleared on destruction.
 */
#include "ui/particles/ParticleManager.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

using ParticleID = IParticleManager::ParticleID;

// LoadTemplates builds template names from these strings, so changing one cuts that id off from
// its template. COUNT and values outside the enum both end at the last return.
const char* ToString(ParticleID id) {
    switch (id) {
        case ParticleID::Logo:
            return "Logo";
        case ParticleID::Hint:
            return "Hint";
        case ParticleID::Hint_Slow:
            return "Hint_Slow";
        case ParticleID::DrawButton:
            return "DrawButton";
        case ParticleID::DrawButtonStars:
            return "DrawButtonStars";
        case ParticleID::TouchScreenEffect:
            return "TouchScreenEffect";
        case ParticleID::HomeSpaceLoadingLightAura:
            return "HomeSpaceLoadingLightAura";
        case ParticleID::GachaSSR:
            return "GachaSSR";
        case ParticleID::RewardAuraEffect:
            return "RewardAuraEffect";
        case ParticleID::ShopBG:
            return "ShopBG";
        case ParticleID::UpgradeEffect_Front:
            return "UpgradeEffect_Front";
        case ParticleID::UpgradeEffect_Back:
            return "UpgradeEffect_Back";
        case ParticleID::COUNT:
            break;
    }
    return "COUNT";
}

// ---- the pool ----

bool ParticleComponentPool::hasAvailableHolder() const {
    return std::any_of(_holders.begin(), _holders.end(), [](const auto& h) { return !h->visible(); });
}

// Hiding the holder is what frees it, so this timer decides how soon it can be reused. The weak
// pointer is tested first, and the raw one is used only while the holder still exists.
void ParticleComponentPool::ReturnAfter(loom::ui::UIGraph* holder, float duration) {
    std::weak_ptr<loom::ui::UIObject> alive = holder->shared_from_this();
    loom::tween::MakeSequence().AppendInterval(duration).AppendCallback([this, alive, holder] {
        if (!alive.expired()) ReturnToPool(holder);
    });
}

// The loop does not stop at the first hit: with holders 0 and 2 free, holder 2 is taken.
loom::ui::UIGraph* ParticleComponentPool::GetFromPool(float duration, loom::Vector3 position) {
    loom::ui::UIGraph* holder = nullptr;
    for (auto& h : _holders)
        if (!h->visible()) holder = h.get();
    if (!holder) return nullptr;
    holder->SetXY(position.x, position.y);
    holder->SetVisible(true);
    // Added again so that it is drawn above what appeared since.
    if (loom::ui::UIComponent* parent = holder->parent()) {
        // The parent was read beforehand because the holder has none to ask after its removal. The
        // shared pointer keeps the holder alive between the two calls.
        auto keep = holder->shared_from_this();
        holder->RemoveFromParent();
        parent->AddChild(keep);
    }
    ReturnAfter(holder, duration);
    return holder;
}

loom::ui::UIGraph* ParticleComponentPool::CreateFromPool(loom::GameObject* particle, float duration,
                                                         loom::ui::UIComponent* parent,
                                                         loom::Vector3 position) {
    auto holder = std::make_shared<loom::ui::UIGraph>();
    // An effect plays under the finger; it must not take the touch from what
    // the finger presses (the touch effect is placed where a touch begins).
    holder->SetTouchable(false);
    // At a content scale of 2 the side is 50 units, at 0.5 it is 200. A scale of 0 or less falls
    // back to 100, which avoids dividing by zero.
    const float s = loom::ui::UIRoot::inst()->contentScaleFactor();
    const float side = s > 0 ? 100.0f / s : 100.0f;
    holder->SetSize(side, side);
    holder->SetNativeObject(particle);
    // The pool shares ownership from here on, so the raw pointer returned stays good while the
    // pool keeps the holder.
    _holders.push_back(holder);
    if (parent) parent->AddChild(holder);
    holder->SetXY(position.x, position.y);
    ReturnAfter(holder.get(), duration);
    return holder.get();
}

// A holder that is not in this pool matches nothing and is left as it is.
void ParticleComponentPool::ReturnToPool(loom::ui::UIGraph* holder) {
    for (auto& h : _holders)
        if (h.get() == holder) h->SetVisible(false);
}

// ---- the particle manager ----

void ParticleManager::Awake() {
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

void ParticleManager::OnDestroy() {
    // Cleared only by the current instance, so that destroying an older one does not unhook its
    // successor.
    if (_instance == this) _instance = nullptr;
}

// A refused document returns before anything is touched, so the earlier list and durations stay in
// use.
bool ParticleManager::LoadTemplates(const std::string& documentPath) {
    std::vector<std::string> errors;
    if (!loom::TemplateDocument::RegisterFile(documentPath, &errors)) return false;
    // One slot for each id, so that an id serves directly as the index. Names from an earlier load
    // are wiped at the same time.
    allParticles.assign(static_cast<size_t>(ParticleID::COUNT), std::string());
    for (int32_t i = 0; i < static_cast<int32_t>(ParticleID::COUNT); ++i) {
        std::string name = std::string("UIParticles/") + ToString(static_cast<ParticleID>(i));
        // Hint, for example, looks for "UIParticles/Hint". If no such template is registered the
        // slot stays empty, which the lookups treat as an id without effect.
        if (loom::TemplateRegistry::Instance().Has(name))
            allParticles[static_cast<size_t>(i)] = std::move(name);
    }
    // The cache is keyed by template name, and a newly loaded document may give the same name
    // another duration.
    _durations.clear();
    return true;
}

void ParticleManager::CreateHolderPool() {
    _pool = std::make_unique<ParticleComponentPool>();
}

// The result points into allParticles, so it must not be kept across a reload. COUNT equals the
// size of a loaded list and is rejected like any other bad id.
const std::string* ParticleManager::Template(ParticleID particleID) const {
    const auto index = static_cast<int32_t>(particleID);
    if (index < 0 || index >= static_cast<int32_t>(allParticles.size()) ||
        allParticles[static_cast<size_t>(index)].empty()) {
        loom::Log::Warning("CreateParticle: no particle_paper");
        return nullptr;
    }
    return &allParticles[static_cast<size_t>(index)];
}

// Gives null when the template yields no instance; CreateParticle then leaves the holder's content
// alone.
loom::GameObject* ParticleManager::Spawn(const std::string& templateName, float customScale) const {
    loom::GameObject* instance = loom::Instantiate(templateName);
    if (instance) instance->transform()->SetLocalScale(loom::Vector3(customScale, customScale, customScale));
    return instance;
}

// Both checks come before the spawn, because an instance made without a holder to take it would be
// left in the scene. The id is looked up first, so a bad one is logged even when the holder is
// null.
void ParticleManager::CreateParticle(ParticleID particleID, loom::ui::UIGraph* holder, float customScale) {
    const std::string* name = Template(particleID);
    if (!name || !holder) return;
    if (loom::GameObject* instance = Spawn(*name, customScale)) holder->SetNativeObject(instance);
}

// Repeats the checks of Template rather than calling it, so that asking about an unknown id gives
// 0 without a warning.
float ParticleManager::GetParticleDuration(ParticleID particleID) {
    const auto index = static_cast<int32_t>(particleID);
    if (index < 0 || index >= static_cast<int32_t>(allParticles.size()) ||
        allParticles[static_cast<size_t>(index)].empty())
        return 0;
    const std::string& name = allParticles[static_cast<size_t>(index)];
    // A stored 0 counts as an answer too: a template without particle systems is probed once and
    // not again.
    if (auto it = _durations.find(name); it != _durations.end()) return it->second;
    // Read once from a throwaway instance: templates are builders, not trees.
    float longest = 0;
    if (loom::GameObject* probe = loom::Instantiate(name)) {
        // Systems of 0.5 and 1.2 seconds give 1.2, so a pooled holder is not hidden while the
        // longer one is still within its duration.
        for (auto* system : probe->GetComponentsInChildren<loom::render::ParticleSystem>(true))
            longest = std::max(longest, system->main.duration);
        loom::Object::Destroy(probe);
    }
    _durations[name] = longest;
    return longest;
}

void ParticleManager::PlayParticleFromPool(ParticleID particleID, loom::ui::UIComponent* parent,
                                           loom::Vector3 position, float customScale) {
    const std::string* name = Template(particleID);
    if (!name) return;
    if (!_pool) CreateHolderPool();
    const float duration = GetParticleDuration(particleID);
    // The pool grows only when every holder is busy. Three effects that overlap leave three
    // holders behind, and later plays share those.
    if (_pool->hasAvailableHolder()) {
        _pool->GetFromPool(duration, position);
        return;
    }
    _pool->CreateFromPool(Spawn(*name, customScale), duration, parent, position);
}

// ---- materials ----

void MaterialManager::Awake() {
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

void MaterialManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

bool MaterialManager::LoadMaterials(const std::string& documentPath) {
    std::ifstream in(documentPath);
    // With exceptions turned off, a missing or broken file gives a discarded value, which is not
    // an object and so fails the check below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("materials") || !doc["materials"].is_array()) {
        loom::Log::Error("MaterialManager: '" + documentPath + "' holds no material list");
        return false;
    }
    std::vector<std::shared_ptr<loom::render::Material>> loaded;
    for (const auto& m : doc["materials"]) {
        // One nameless entry refuses the whole document. Ids are positions in the list, so
        // skipping entry 1 would put entry 2 under id 1.
        if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) {
            loom::Log::Error("MaterialManager: '" + documentPath + "' has a material without a name");
            return false;
        }
        auto material = std::make_shared<loom::render::Material>(m["name"].get<std::string>(),
                                                                 m.value("shader", std::string("UI")));
        const nlohmann::json floats = m.value("floats", nlohmann::json::object());
        const nlohmann::json colors = m.value("colors", nlohmann::json::object());
        // Values that are not numbers are passed over silently, and the rest of the material still
        // loads.
        for (const auto& [key, value] : floats.items())
            if (value.is_number()) material->SetFloat(key, value.get<float>());
        // A colour needs exactly four numbers: [1, 0.5, 0, 1] is set, while a list of three is
        // skipped.
        for (const auto& [key, value] : colors.items())
            if (value.is_array() && value.size() == 4 &&
                std::all_of(value.begin(), value.end(),
                            [](const nlohmann::json& c) { return c.is_number(); }))
                material->SetColor(key, loom::Color(value[0].get<float>(), value[1].get<float>(),
                                                    value[2].get<float>(), value[3].get<float>()));
        loaded.push_back(std::move(material));
    }
    // The list is replaced only after every entry has passed, so a refused document leaves the old
    // materials in place.
    allMaterials = std::move(loaded);
    return true;
}

// Static, so callers need no manager at hand; without a living instance it warns and returns.
// Objects given the same id are handed the same Material, since no copy is made here. A null
// object with a valid id is ignored without a warning.
void MaterialManager::CreateMaterial(MaterialID materialID, loom::ui::UIObject* object) {
    const auto index = static_cast<int32_t>(materialID);
    MaterialManager* self = _instance;
    if (!self || index < 0 || index >= static_cast<int32_t>(self->allMaterials.size()) ||
        !self->allMaterials[static_cast<size_t>(index)]) {
        loom::Log::Warning("CreateMaterial: no Material");
        return;
    }
    if (object) object->SetMaterial(self->allMaterials[static_cast<size_t>(index)]);
}

}  // namespace Quillmoor
