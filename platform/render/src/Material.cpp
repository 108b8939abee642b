/*
 * Looks up named floats and colors, with 0 and white for unknown names, and makes renamed copies
 * of materials.
 */
#include "platform/render/Material.h"

namespace loom::render {

std::shared_ptr<Material> Material::Instantiate() const {
    // Copies everything, then adds the suffix, so an instance of an instance carries it twice.
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    return m;
}

// Tells a stored 0 or white from the fallback that GetFloat and GetColor return.
bool Material::HasProperty(std::string_view name) const {
    return floats_.find(name) != floats_.end() || colors_.find(name) != colors_.end();
}

float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

Color Material::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it != colors_.end() ? it->second : Color::white();
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it != colors_.end() ? it->second : Color::white();
}

}  // namespace loom::render
