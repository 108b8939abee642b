#pragma once
// The base of the rendering components. Nothing is drawn yet; a renderer keeps
// the state that game logic reads and writes: enabled, material, sorting, and
// whether a camera sees it.

#include <memory>
#include <string>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class Renderer : public Component {
public:
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Renderer>& f);
    // The renderer's own material, copied from the shared one on first use.
    const std::shared_ptr<Material>& material();
    void SetMaterial(std::shared_ptr<Material> material);
    // The material in use: the renderer's copy once it has one.
    const std::shared_ptr<Material>& sharedMaterial() const { return instance_ ? instance_ : shared_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // World-space box of what the renderer shows (a point at its position by
    // default).
    virtual Bounds bounds() const;
    // Whether an enabled camera of its scene sees it (culling mask and view).
    bool isVisible() const;

private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> instance_;
    MaterialPropertyBlock block_;
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
};

}  // namespace loom::render
