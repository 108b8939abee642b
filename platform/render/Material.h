#pragma once
// Materials as data: a name, a shader name and named float and colour
// properties that game logic sets (a dissolve amount, a shape colour). A
// renderer's `material()` is its own copy, made on first use, so changing it
// leaves the shared material alone.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Color.h"

namespace loom::render {

class Material {
public:
    explicit Material(std::string name = "Material", std::string shader = "Sprite")
        : name_(std::move(name)), shader_(std::move(shader)) {}
    // A copy with the same properties, named "<name> (Instance)".
    std::shared_ptr<Material> Instantiate() const;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& shaderName() const { return shader_; }

    bool HasProperty(std::string_view name) const;
    // An unset property reads as 0 / white.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value) { colors_[std::string(name)] = value; }
    // The main colour, "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }

private:
    std::string name_;
    std::string shader_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

// Per-renderer property overrides that leave the material shared.
class MaterialPropertyBlock {
public:
    bool isEmpty() const { return floats_.empty() && colors_.empty(); }
    bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value) { colors_[std::string(name)] = value; }
    void Clear() {
        floats_.clear();
        colors_.clear();
    }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace loom::render
