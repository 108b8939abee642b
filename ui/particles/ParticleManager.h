#pragma once
// The effects and materials of the screens. `ParticleManager` keeps the
// particle templates by id and puts an instance into a screen's holder, and
// keeps a pool of holders for an effect played again and again at stage
// positions (the touch effect). `MaterialManager` keeps the screens' special
// materials by id. Both live on the boot scene and outlast scene loads; their
// lists come from the shipped content.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/boot/ParticleManager.h"
#include "platform/engine/Component.h"
#include "platform/tween/Tween.h"

namespace loom::ui {
class UIObject;
}
namespace loom::render {
class Material;
}

namespace Quillmoor {

// Holders of pooled effects; a holder is free while it is invisible and is
// never removed.
class ParticleComponentPool {
public:
    bool hasAvailableHolder() const;
    // Shows the last free holder at `position`, on top of its siblings, for
    // `duration` seconds; null when none is free.
    loom::ui::UIGraph* GetFromPool(float duration, loom::Vector3 position);
    // A new holder wrapping `particle`, 100 ÷ s square for the content scale s.
    loom::ui::UIGraph* CreateFromPool(loom::GameObject* particle, float duration,
                                      loom::ui::UIComponent* parent, loom::Vector3 position);
    void ReturnToPool(loom::ui::UIGraph* holder);
    const std::vector<std::shared_ptr<loom::ui::UIGraph>>& holders() const { return _holders; }

private:
    void ReturnAfter(loom::ui::UIGraph* holder, float duration);
    std::vector<std::shared_ptr<loom::ui::UIGraph>> _holders;
};

class ParticleManager final : public loom::Component, public IParticleManager {
public:
    LOOM_COMPONENT(ParticleManager)

    // Template names by particle id; an empty name is an id without effect.
    std::vector<std::string> allParticles;

    static ParticleManager* instance() { return _instance; }
    // Registers the shipped document of effect templates and fills
    // `allParticles` from it by the ids' names; false when it was refused.
    bool LoadTemplates(const std::string& documentPath);

    void CreateHolderPool() override;
    void PlayParticleFromPool(ParticleID particleID, loom::ui::UIComponent* parent, loom::Vector3 position,
                              float customScale) override;
    void CreateParticle(ParticleID particleID, loom::ui::UIGraph* holder, float customScale) override;
    // The longest main duration among the particle systems of the template's
    // tree, in seconds; 0 for an unknown id.
    float GetParticleDuration(ParticleID particleID);
    void SetActiveParticle(bool) {}

    ParticleComponentPool* particleComponentPool() const { return _pool.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    const std::string* Template(ParticleID particleID) const;
    loom::GameObject* Spawn(const std::string& templateName, float customScale) const;

    static inline ParticleManager* _instance = nullptr;
    std::unique_ptr<ParticleComponentPool> _pool;
    std::map<std::string, float> _durations;
};

class MaterialManager final : public loom::Component {
public:
    LOOM_COMPONENT(MaterialManager)
    enum class MaterialID : int32_t {
        HologramEffect = 0,
        HologramEffect2 = 1,
        HologramEffect3 = 2,
        COUNT = 3
    };

    std::vector<std::shared_ptr<loom::render::Material>> allMaterials;

    static MaterialManager* instance() { return _instance; }
    // Reads the shipped materials document ({"materials": [{"name", "shader",
    // "floats", "colors"}]}, in id order); false, keeping the list, when it is
    // malformed.
    bool LoadMaterials(const std::string& documentPath);
    // Gives `object` the material; an unknown id or empty entry leaves it
    // unchanged with a warning.
    static void CreateMaterial(MaterialID materialID, loom::ui::UIObject* object);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline MaterialManager* _instance = nullptr;
};

const char* ToString(IParticleManager::ParticleID id);

}  // namespace Quillmoor
